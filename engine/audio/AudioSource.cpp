/*
 * Plays a component's sound through one main voice for Play and a limited set of extra voices for
 * PlayOneShot, all made by the AudioDevice it registers with in Awake. _state records what the
 * game asked for, while OpenAL knows what each voice is really doing; isPlaying brings the two
 * together. _held lists the voices that wait for the listener's global pause to end. Settings live
 * in fields and reach the voices through SyncToDevice, which the device calls every frame and some
 * setters call at once. A position set while nothing plays waits in _pendingTime for the next
 * Play.
 */
#include "engine/audio/AudioSource.h"

#include <AL/al.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioStream.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

namespace engine {

LO_REGISTER_COMPONENT(AudioSource);

namespace {
ALint StateOf(unsigned voice) {
  if (!voice) return AL_STOPPED;
  ALint s = AL_STOPPED;
  alGetSourcei(voice, AL_SOURCE_STATE, &s);
  return s;
}
bool Active(unsigned voice) {
  // Paused counts as active, so a held voice keeps its position and its one-shot slot is not
  // reused.
  ALint s = StateOf(voice);
  return s == AL_PLAYING || s == AL_PAUSED;
}
}  // namespace

void AudioSource::Fields(FieldVisitor &v) {
  v("clip", _clip);
  v("playOnAwake", _playOnAwake);
  v("loop", _loop);
  v("volume", _volume);
  v("pitch", _pitch);
  v("mute", _mute);
  v("ignoreListenerPause", _ignoreListenerPause);
  v("outputAudioMixerGroup", _output);
  v("spatialBlend", spatialBlend);
  v("stereoPan", stereoPan);
  v("minDistance", minDistance);
  v("maxDistance", maxDistance);
  v("rolloffMode", rolloffMode);
  v("dopplerLevel", dopplerLevel);
  v("spread", spread);
  v("reverbZoneMix", reverbZoneMix);
  v("bypassEffects", bypassEffects);
  v("bypassListenerEffects", bypassListenerEffects);
  v("bypassReverbZones", bypassReverbZones);
  v("priority", priority);
  if (v.reading()) _volume = std::clamp(_volume, 0.0f, 1.0f);
}

AudioDevice *AudioSource::Device() const { return _device; }

AudioSource::AudioSource() = default;
AudioSource::~AudioSource() = default;

bool AudioSource::Streaming() const { return _stream && _clip && _clip->streamed(); }

// A streamed voice that ran dry between two refills still plays.
bool AudioSource::StreamVoiceActive() { return Active(_voice) || (Streaming() && !_stream->ended()); }

void AudioSource::SeekStream(int64_t frame) {
  if (!_stream->Start(_voice, _clip, frame, _loop)) return;
  alSourcePlay(_voice);
  // Seeking a paused source must not make it heard, so the freshly started voice is paused again
  // at once.
  if (_state == State::Paused) alSourcePause(_voice);
  std::erase(_held, _voice);
  HoldIfListenerPaused(_voice);
}

void AudioSource::Awake() {
  _device = &Engine::Get().GetSubsystem<AudioDevice>();
  _device->Register(this);
  _voice = _device->CreateVoice();
  _voiceSent = {};
}

void AudioSource::OnEnable() {
  if (_playOnAwake && _clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
  if (!_device) return;
  // OpenAL will not delete a buffer that is still attached to a source, so the voice goes before
  // the stream is released.
  _device->DeleteVoice(_voice);
  if (_stream) _stream->Release();
  for (auto &o : _oneShots) _device->DeleteVoice(o.voice);
  _oneShots.clear();
  _voice = 0;
  _device->Unregister(this);
  _device = nullptr;
}

// Called from the device's destructor. The voice ids are only forgotten, not deleted, as the
// context that owns them is about to go. _clip and the settings stay.
void AudioSource::DeviceLost() {
  _device = nullptr;
  _voice = 0;
  _voiceSent = {};
  if (_stream) _stream->Forget();
  _oneShots.clear();
  _held.clear();
  _boundClip = nullptr;
  _state = State::Stopped;
}

void AudioSource::SetClip(AudioClipPtr clip) {
  if (clip == _clip) return;
  // Stopping comes first because OpenAL refuses to change the buffer of a playing or paused
  // source.
  Stop();
  if (_voice) alSourcei(_voice, AL_BUFFER, 0);
  _boundClip = nullptr;
  _clip = std::move(clip);
}

float AudioSource::EffectiveGain() const { return _mute ? 0.0f : _volume * _output.Gain(); }

// Sends only values that differ from the last ones recorded in sent, sparing OpenAL calls each
// frame; with sent.valid false all are sent. volumeScale is 1 for the main voice and the
// one-shot's own factor otherwise.
void AudioSource::ApplyVoiceSettings(unsigned voice, float volumeScale, VoiceSent &sent) {
  if (!voice) return;
  const bool all = !sent.valid;
  sent.valid = true;
  auto setf = [&](ALenum what, float &was, float now) {
    if (all || was != now) alSourcef(voice, what, now);
    was = now;
  };
  setf(AL_GAIN, sent.gain, EffectiveGain() * volumeScale);
  setf(AL_PITCH, sent.pitch, std::max(_pitch, 0.0f));
  // The blend is a switch, not a mix: 0.5 and above is fully 3D, below is flat.
  const bool spatial = spatialBlend >= 0.5f;
  if (all || sent.relative != !spatial) alSourcei(voice, AL_SOURCE_RELATIVE, spatial ? AL_FALSE : AL_TRUE);
  sent.relative = !spatial;
  Vec3 p;
  if (spatial) {
    p = transform().position();
  } else {
    // A flat sound sits on a circle around the listener: pan -1 left, 1 right.
    float pan = std::clamp(stereoPan, -1.0f, 1.0f);
    // Pan 0.6 gives (0.6, 0, -0.8), one unit from the listener; pan 0 lies straight ahead.
    // AL_SOURCE_RELATIVE makes the point move with the listener.
    p = {pan, 0.0f, -std::sqrt(1.0f - pan * pan)};
  }
  if (all || !(sent.position == p)) alSource3f(voice, AL_POSITION, p.x, p.y, p.z);
  sent.position = p;
  float ref = std::max(minDistance, 0.0001f);
  setf(AL_REFERENCE_DISTANCE, sent.referenceDistance, ref);
  setf(AL_MAX_DISTANCE, sent.maxDistance, std::max(maxDistance, ref));
  setf(AL_ROLLOFF_FACTOR, sent.rolloff, spatial ? 1.0f : 0.0f);
  if (_device && _device->sourceDistanceModel()) {
    const int model =
        rolloffMode == AudioRolloffMode::Linear ? AL_LINEAR_DISTANCE_CLAMPED : AL_INVERSE_DISTANCE_CLAMPED;
    if (all || sent.distanceModel != model) alSourcei(voice, AL_DISTANCE_MODEL, model);
    sent.distanceModel = model;
  }
}

void AudioSource::HoldIfListenerPaused(unsigned voice) {
  // Covers voices started while the global pause is already on, which ApplyListenerPause has not
  // seen. The search keeps a voice from being listed twice.
  if (!voice || !_device || !_device->paused() || _ignoreListenerPause) return;
  alSourcePause(voice);
  if (std::find(_held.begin(), _held.end(), voice) == _held.end()) _held.push_back(voice);
}

void AudioSource::Play() {
  if (!_clip) return;
  // Set even without a voice; isPlaying then finds nothing active and sets it back to Stopped.
  _state = State::Playing;
  if (!_voice || !_device) return;
  alSourceStop(_voice);
  std::erase(_held, _voice);
  if (_clip->streamed()) {
    if (!_stream) _stream = std::make_unique<AudioStream>();
    _boundClip = nullptr;  // the voice holds the stream's queue now
    alSourcei(_voice, AL_LOOPING, AL_FALSE);  // the stream loops in its decoder
    _voiceSent.valid = false;                 // a (re)started voice gets every setting
    ApplyVoiceSettings(_voice, 1.0f, _voiceSent);
    // A pending 0.5 s in a 44100 Hz clip starts the stream at frame 22050.
    int64_t from = std::llround(static_cast<double>(_pendingTime) * _clip->frequency());
    _pendingTime = 0;
    SeekStream(from);
    return;
  }
  unsigned buffer = _device->BufferOf(*_clip);
  if (!buffer) return;
  ALint bound = 0;
  alGetSourcei(_voice, AL_BUFFER, &bound);
  // The buffer is bound again only if the clip or its buffer id changed, or a stream had used the
  // voice.
  if (_boundClip != _clip.get() || static_cast<unsigned>(bound) != buffer) {
    alSourcei(_voice, AL_BUFFER, static_cast<ALint>(buffer));
    _boundClip = _clip.get();
  }
  _voiceSent.valid = false;
  ApplyVoiceSettings(_voice, 1.0f, _voiceSent);
  alSourcei(_voice, AL_LOOPING, _loop ? AL_TRUE : AL_FALSE);
  alSourcePlay(_voice);
  if (_pendingTime > 0) {
    float len = _clip->length();
    // Stays one sample short of the end, since OpenAL rejects an offset past the data.
    alSourcef(_voice, AL_SEC_OFFSET, std::min(_pendingTime, std::max(0.0f, len - 1.0f / _clip->frequency())));
  }
  _pendingTime = 0;
  HoldIfListenerPaused(_voice);
}

void AudioSource::PlayOneShot(const AudioClipPtr &clip, float volumeScale) {
  if (!clip) return;
  if (_state == State::Stopped) _state = State::Playing;
  if (!_device || !_device->HasContext()) return;
  unsigned buffer = _device->BufferOf(*clip);
  if (!buffer) return;
  OneShot *slot = nullptr;
  for (auto &o : _oneShots)
    if (!Active(o.voice)) {
      slot = &o;
      break;
    }
  if (!slot) {
    if (static_cast<int>(_oneShots.size()) < MAX_ONE_SHOTS) {
      unsigned v = _device->CreateVoice();
      if (!v) return;
      _oneShots.push_back({v, 1.0f, nullptr, {}});
      slot = &_oneShots.back();
    } else {
      slot = &_oneShots.front();  // the oldest overlapping one-shot gives way
    }
  }
  alSourceStop(slot->voice);
  std::erase(_held, slot->voice);
  slot->clip = clip;
  slot->volumeScale = std::max(volumeScale, 0.0f);
  alSourcei(slot->voice, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcei(slot->voice, AL_LOOPING, AL_FALSE);
  slot->sent.valid = false;
  ApplyVoiceSettings(slot->voice, slot->volumeScale, slot->sent);
  alSourcePlay(slot->voice);
  HoldIfListenerPaused(slot->voice);
}

void AudioSource::Stop() {
  _state = State::Stopped;
  _pendingTime = 0;
  _held.clear();
  if (_voice) alSourceStop(_voice);
  for (auto &o : _oneShots) {
    alSourceStop(o.voice);
    o.clip.reset();
  }
}

void AudioSource::Pause() {
  if (_state != State::Playing) return;
  _state = State::Paused;
  // Voices held by the listener stay paused but leave the list, so the end of the global pause
  // does not start them; UnPause will.
  _held.clear();
  if (_voice && StateOf(_voice) == AL_PLAYING) alSourcePause(_voice);
  for (auto &o : _oneShots)
    if (StateOf(o.voice) == AL_PLAYING) alSourcePause(o.voice);
}

void AudioSource::UnPause() {
  if (_state != State::Paused) return;
  _state = State::Playing;
  // While the global pause applies, a voice only moves into _held and sounds once that pause ends.
  auto resume = [this](unsigned v) {
    if (!v || StateOf(v) != AL_PAUSED) return;
    if (_device && _device->paused() && !_ignoreListenerPause)
      _held.push_back(v);
    else
      alSourcePlay(v);
  };
  resume(_voice);
  for (auto &o : _oneShots) resume(o.voice);
}

bool AudioSource::AnyVoiceActive() {
  if (StreamVoiceActive()) return true;
  for (auto &o : _oneShots)
    if (Active(o.voice)) return true;
  return false;
}

// A sound that runs out leaves _state at Playing until this is called, so asking also updates the
// state. A paused source reports false, and running one-shots count as playing.
bool AudioSource::isPlaying() {
  if (_state != State::Playing) return false;
  if (!AnyVoiceActive()) {
    _state = State::Stopped;
    _pendingTime = 0;
    return false;
  }
  return true;
}

float AudioSource::time() {
  // Stopped returns the start position set for the next Play; a main voice that is not active
  // while one-shots still run returns 0.
  if (_state == State::Stopped || !Active(_voice)) return _state == State::Stopped ? _pendingTime : 0.0f;
  if (Streaming()) return static_cast<float>(static_cast<double>(_stream->Position(_voice)) / _clip->frequency());
  ALfloat t = 0;
  alGetSourcef(_voice, AL_SEC_OFFSET, &t);
  return t;
}

void AudioSource::SetTime(float seconds) {
  if (!std::isfinite(seconds)) return;
  float len = _clip ? _clip->length() : 0.0f;
  seconds = std::clamp(seconds, 0.0f, len);
  if (_state != State::Stopped && Streaming() && StreamVoiceActive()) {
    SeekStream(std::llround(static_cast<double>(seconds) * _clip->frequency()));
  } else if (_state != State::Stopped && Active(_voice)) {
    float last = std::max(0.0f, len - 1.0f / (_clip ? _clip->frequency() : 1));
    alSourcef(_voice, AL_SEC_OFFSET, std::min(seconds, last));
  } else {
    _pendingTime = seconds;
  }
}

int AudioSource::timeSamples() {
  if (!_clip || !_device) return 0;
  double clipSamples;
  if (_state != State::Stopped && Active(_voice) && Streaming()) {
    clipSamples = static_cast<double>(_stream->Position(_voice));
  } else if (_state != State::Stopped && Active(_voice)) {
    ALint s = 0;
    alGetSourcei(_voice, AL_SAMPLE_OFFSET, &s);
    clipSamples = s;
  } else {
    clipSamples = static_cast<double>(_pendingTime) * _clip->frequency();
  }
  // Positions are counted at the output rate: clip sample 22050 at 44100 Hz becomes 24000 at a
  // 48000 Hz output. SetTimeSamples reverses this.
  return static_cast<int>(std::llround(clipSamples * _device->OutputSampleRate() / _clip->frequency()));
}

void AudioSource::SetTimeSamples(int outputSamples) {
  if (!_clip || !_device || outputSamples < 0) return;
  long long clipSamples =
      std::llround(static_cast<double>(outputSamples) * _clip->frequency() / _device->OutputSampleRate());
  clipSamples = std::min<long long>(clipSamples, std::max<long long>(0, _clip->samples() - 1));
  if (_state != State::Stopped && Streaming() && StreamVoiceActive())
    SeekStream(clipSamples);
  else if (_state != State::Stopped && Active(_voice))
    alSourcei(_voice, AL_SAMPLE_OFFSET, static_cast<ALint>(clipSamples));
  else
    _pendingTime = static_cast<float>(static_cast<double>(clipSamples) / _clip->frequency());
}

void AudioSource::SetLoop(bool v) {
  _loop = v;
  // A stream's voice must not loop its own queue; the stream receives _loop through Start and
  // Update.
  if (_voice && !Streaming()) alSourcei(_voice, AL_LOOPING, v ? AL_TRUE : AL_FALSE);
}

void AudioSource::SetVolume(float v) {
  _volume = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
  SyncToDevice();
}

void AudioSource::SetPitch(float v) {
  if (!std::isfinite(v)) return;
  _pitch = v;
  SyncToDevice();
}

void AudioSource::SetMute(bool v) {
  _mute = v;
  SyncToDevice();
}

void AudioSource::SetIgnoreListenerPause(bool v) {
  if (v == _ignoreListenerPause) return;
  if (_device && _device->paused()) {
    if (v) {
      // ApplyListenerPause does nothing while the flag is set, so held voices are released before
      // setting it, and in the other branch it is cleared before pausing.
      ApplyListenerPause(false);
      _ignoreListenerPause = true;
    } else {
      _ignoreListenerPause = false;
      ApplyListenerPause(true);
    }
  } else {
    _ignoreListenerPause = v;
  }
}

void AudioSource::ApplyListenerPause(bool paused) {
  if (_ignoreListenerPause) return;
  if (paused) {
    // Only voices playing now are listed, so those the game paused itself are not resumed when the
    // global pause ends.
    auto hold = [this](unsigned v) {
      if (v && StateOf(v) == AL_PLAYING) {
        alSourcePause(v);
        _held.push_back(v);
      }
    };
    hold(_voice);
    for (auto &o : _oneShots) hold(o.voice);
  } else {
    if (_state == State::Playing)
      for (unsigned v : _held)
        if (StateOf(v) == AL_PAUSED) alSourcePlay(v);
    _held.clear();
  }
}

void AudioSource::SyncToDevice() {
  if (!_device || !_voice) return;
  ApplyVoiceSettings(_voice, 1.0f, _voiceSent);
  // A stream is refilled only while it should sound: not when paused by the game, nor during a
  // global pause it obeys.
  if (Streaming() && _state == State::Playing && !(_device->paused() && !_ignoreListenerPause))
    _stream->Update(_voice, _loop);
  for (auto &o : _oneShots) {
    if (!Active(o.voice)) {
      o.clip.reset();  // let a finished one-shot's clip go
      continue;
    }
    ApplyVoiceSettings(o.voice, o.volumeScale, o.sent);
  }
}

}  // namespace engine
