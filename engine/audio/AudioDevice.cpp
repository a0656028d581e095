/*
 * Opens one OpenAL context, real or loopback, and keeps the registered sources and listeners in
 * step with it. The constructor runs Open, which falls back to a loopback output and then to no
 * context at all; calls that need a context return early in that case. Each frame EndFrame brings
 * the sources' voices up to date, then the listener's pose, and only then renders, so the rendered
 * audio carries this frame's values. Buffers belong to the device and are tied to clips by a
 * generation number, while voices belong to the sources that asked for them.
 */
#include "engine/audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

namespace engine {

namespace {
// A function-local static is built on first call, so settings can be stored whatever the order of
// static initialisation.
AudioDeviceSettings &Defaults() {
  static AudioDeviceSettings s;
  return s;
}
// Numbers the devices made in this process, so BufferOf can tell a buffer id of an earlier device
// from one of its own.
std::atomic<uint64_t> g_generation{0};
std::atomic<bool> g_warnedSilent{false};

// Filled by OpenLoopback and null until then; RenderSamples and EndFrame call the last one only
// when _loopback is set, which follows a successful lookup.
LPALCLOOPBACKOPENDEVICESOFT p_alcLoopbackOpenDeviceSOFT = nullptr;
LPALCISRENDERFORMATSUPPORTEDSOFT p_alcIsRenderFormatSupportedSOFT = nullptr;
LPALCRENDERSAMPLESSOFT p_alcRenderSamplesSOFT = nullptr;

// A context for `attrs` (null or 0-ended) without auxiliary sends: the game
// makes no effect slots, and each of the device's voices would otherwise keep
// the sends' filters and gains (about 0.7 MB). The browser's OpenAL refuses
// attributes it does not know, so it gets the list as it stands, as does any
// implementation that refuses the request.
ALCcontext *CreateContext(ALCdevice *dev, const ALCint *attrs) {
#ifndef __EMSCRIPTEN__
  ALCint withoutSends[16];
  int n = 0;
  while (attrs && attrs[n] != 0) n += 2;
  // Three slots are needed past the pairs: the new key, its value and the ending 0. The loopback
  // list has n = 10, so 13 of the 16 slots are used; a null list gives n = 0. A list that is too
  // long goes on unchanged.
  if (n + 3 <= 16) {
    std::copy(attrs, attrs + n, withoutSends);
    withoutSends[n] = ALC_MAX_AUXILIARY_SENDS;
    withoutSends[n + 1] = 0;
    withoutSends[n + 2] = 0;
    if (ALCcontext *ctx = alcCreateContext(dev, withoutSends)) return ctx;
  }
#endif
  return alcCreateContext(dev, attrs);
}

ALCdevice *Dev(void *p) { return static_cast<ALCdevice *>(p); }
ALCcontext *Ctx(void *p) { return static_cast<ALCcontext *>(p); }
}  // namespace

void AudioDevice::SetDefaultSettings(const AudioDeviceSettings &s) { Defaults() = s; }
AudioDeviceSettings AudioDevice::DefaultSettings() { return Defaults(); }

AudioDevice::AudioDevice() : AudioDevice(Defaults()) {}

AudioDevice::AudioDevice(const AudioDeviceSettings &settings) : _generation(++g_generation) { Open(settings); }

void AudioDevice::Open(const AudioDeviceSettings &s) {
  if (s.output == AudioOutput::Device) {
    ALCdevice *dev = alcOpenDevice(nullptr);
    ALCcontext *ctx = dev ? CreateContext(dev, nullptr) : nullptr;
    if (ctx && alcMakeContextCurrent(ctx)) {
      // The members are set only once the context is current, so a half-opened device never shows
      // through HasContext().
      _device = dev;
      _context = ctx;
      ALCint rate = 0;
      alcGetIntegerv(dev, ALC_FREQUENCY, 1, &rate);
      _sampleRate = rate > 0 ? rate : 48000;
      _channels = 2;
    } else {
      if (ctx) alcDestroyContext(ctx);
      if (dev) alcCloseDevice(dev);
      if (!g_warnedSilent.exchange(true))
        Log::Warning("Audio",
                     "no sound output device could be opened; the "
                     "game runs without sound");
      // This null output has to be rendered by EndFrame, as nothing else advances its voices and
      // they would never finish.
      if (OpenLoopback(48000, 2)) {
        _silent = true;
        _renderEachFrame = true;
      }
    }
  } else if (OpenLoopback(s.sampleRate, s.channels)) {
    _renderEachFrame = s.renderEachFrame;
    _silent = true;
  }
  if (!_context) {
    if (!g_warnedSilent.exchange(true))
      Log::Warning("Audio", "no sound output could be made; the game runs without sound");
    return;
  }
  // Without the extension the global model set below serves every voice, and ApplyVoiceSettings
  // skips the per-voice choice.
  _sourceDistanceModel = alIsExtensionPresent("AL_EXT_source_distance_model");
  if (_sourceDistanceModel) alEnable(AL_SOURCE_DISTANCE_MODEL);
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  SyncListener();
}

bool AudioDevice::OpenLoopback(int rate, int channels) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
  p_alcLoopbackOpenDeviceSOFT =
      reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  p_alcIsRenderFormatSupportedSOFT =
      reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  p_alcRenderSamplesSOFT = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  // The format query may be absent; only opening and rendering are required.
  if (!p_alcLoopbackOpenDeviceSOFT || !p_alcRenderSamplesSOFT) return false;
  ALCdevice *dev = p_alcLoopbackOpenDeviceSOFT(nullptr);
  if (!dev) return false;
  // Any count but 1 becomes stereo, so a request for 6 channels renders 2.
  channels = channels == 1 ? 1 : 2;
  ALCenum chan = channels == 1 ? ALC_MONO_SOFT : ALC_STEREO_SOFT;
  if (p_alcIsRenderFormatSupportedSOFT && !p_alcIsRenderFormatSupportedSOFT(dev, rate, chan, ALC_FLOAT_SOFT)) {
    alcCloseDevice(dev);
    return false;
  }
  // No output limiter and no HRTF: what is rendered is the plain mix.
  const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                          chan,
                          ALC_FORMAT_TYPE_SOFT,
                          ALC_FLOAT_SOFT,
                          ALC_FREQUENCY,
                          rate,
                          ALC_HRTF_SOFT,
                          ALC_FALSE,
                          ALC_OUTPUT_LIMITER_SOFT,
                          ALC_FALSE,
                          0};
  ALCcontext *ctx = CreateContext(dev, attrs);
  if (!ctx || !alcMakeContextCurrent(ctx)) {
    if (ctx) alcDestroyContext(ctx);
    alcCloseDevice(dev);
    return false;
  }
  _device = dev;
  _context = ctx;
  _loopback = true;
  _sampleRate = rate;
  _channels = channels;
  return true;
}

AudioDevice::~AudioDevice() {
  // Any source still registered must forget its voices and device pointer before the context goes,
  // or it would later call into a dead device.
  for (AudioSource *s : std::vector<AudioSource *>(_sources)) s->DeviceLost();
  _sources.clear();
  if (!_context) return;
  alcMakeContextCurrent(Ctx(_context));
  if (!_buffers.empty()) alDeleteBuffers(static_cast<ALsizei>(_buffers.size()), _buffers.data());
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(Ctx(_context));
  alcCloseDevice(Dev(_device));
}

void AudioDevice::SetPaused(bool paused) {
  if (_paused == paused) return;
  _paused = paused;
  // Voices are paused or resumed on the change only; one started during the pause is held by
  // HoldIfListenerPaused.
  for (AudioSource *s : std::vector<AudioSource *>(_sources)) s->ApplyListenerPause(paused);
}

void AudioDevice::SetMasterVolume(float volume) {
  // NaN and infinities become 0. Without a context the value is still kept and readable.
  _masterVolume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
  if (_context) alListenerf(AL_GAIN, _masterVolume);
}

void AudioDevice::RenderSamples(int frames, std::vector<float> &out) {
  if (!_loopback || frames <= 0) return;
  // Appends after what is already there: 800 stereo frames grow the vector by 1600 floats.
  size_t old = out.size();
  out.resize(old + static_cast<size_t>(frames) * _channels);
  p_alcRenderSamplesSOFT(Dev(_device), out.data() + old, frames);
}

void AudioDevice::StartCapture() {
  _capturing = true;
  _capture.clear();
}

std::vector<float> AudioDevice::TakeCapture() {
  _capturing = false;
  return std::exchange(_capture, {});
}

std::shared_ptr<AudioMixer> AudioDevice::LoadMixer(const std::string &name) {
  if (auto it = _mixers.find(name); it != _mixers.end()) return it->second;
  std::string path = "audio/mixers/" + name + ".json";
  auto full = Assets::Resolve(path);
  if (!full) throw std::runtime_error("mixer asset not found: " + path);
  Json doc;
  try {
    doc = Json::parse(Assets::ReadText(path));
  } catch (const Json::parse_error &e) {
    throw std::runtime_error(*full + ": not valid JSON: " + e.what());
  }
  auto mixer = AudioMixer::FromJson(name, doc, *full);
  // Stored only after parsing succeeds, so a failed load is tried again at the next call. Every
  // user of the name shares this one object and sees its volume changes.
  _mixers[name] = mixer;
  return mixer;
}

void AudioDevice::SyncListener() {
  if (!_context) return;
  alListenerf(AL_GAIN, _masterVolume);
  // With no active listener the ears stay at this default pose; with several, the first active one
  // in order of registration wins.
  Vec3 pos{}, fwd = Vec3::Forward(), up = Vec3::Up();
  for (AudioListener *l : _listeners)
    if (l->isActiveAndEnabled()) {
      Transform &t = l->transform();
      pos = t.position();
      fwd = t.forward();
      up = t.up();
      break;
    }
  alListener3f(AL_POSITION, pos.x, pos.y, pos.z);
  const ALfloat ori[6] = {fwd.x, fwd.y, fwd.z, up.x, up.y, up.z};
  alListenerfv(AL_ORIENTATION, ori);
}

void AudioDevice::EndFrame() {
  if (!_context) return;
  alcMakeContextCurrent(Ctx(_context));
  // A copy, as a source may come or go while syncing; kept to spare an allocation a frame.
  _syncing.assign(_sources.begin(), _sources.end());
  for (AudioSource *s : _syncing) s->SyncToDevice();
  SyncListener();
  if (_loopback && _renderEachFrame) {
    // Audio runs on real time, like a sound card would.
    _renderCarry += static_cast<double>(Time::unscaledDeltaTime()) * _sampleRate;
    // The fraction carries over so that rounding does not drift: at 48000 Hz a 0.0167 s frame is
    // 801.6 samples, so 801 are rendered and 0.6 waits; the next such frame reaches 802.2 and
    // renders 802.
    int frames = static_cast<int>(_renderCarry);
    _renderCarry -= frames;
    if (_capturing) {
      RenderSamples(frames, _capture);
    } else if (frames > 0) {
      // Rendered and dropped: the buffer is only grown, never cleared first.
      const size_t need = static_cast<size_t>(frames) * _channels;
      if (_scratch.size() < need) _scratch.resize(need);
      p_alcRenderSamplesSOFT(Dev(_device), _scratch.data(), frames);
    }
  }
}

unsigned AudioDevice::CreateVoice() {
  if (!_context) return 0;
  alcMakeContextCurrent(Ctx(_context));
  ALuint id = 0;
  // Clears any older error, so the check after generation reports this call alone.
  alGetError();
  alGenSources(1, &id);
  if (alGetError() != AL_NO_ERROR) {
    Log::Warning("Audio", "out of OpenAL sources; a sound will not play");
    return 0;
  }
  return id;
}

void AudioDevice::DeleteVoice(unsigned voice) {
  if (!_context || !voice) return;
  ALuint id = voice;
  alSourceStop(id);
  alSourcei(id, AL_BUFFER, 0);
  alDeleteSources(1, &id);
}

unsigned AudioDevice::BufferOf(AudioClip &clip) {
  if (!_context) return 0;
  // A clip can outlive a device, and its old id may name a different buffer in the new one, so
  // both values must match.
  if (clip.buffer && clip.bufferGeneration == _generation) return clip.buffer;
  ALuint id = 0;
  alGetError();
  alGenBuffers(1, &id);
  // A streamed clip played whole (as a one-shot), or one whose CPU copy is
  // gone (a new device), is decoded for the upload only.
  std::vector<int16_t> whole;
  const bool decode = clip.streamed() || (clip.data().empty() && clip.samples() > 0);
  if (decode) {
    try {
      whole = clip.DecodeAll();
    } catch (const std::exception &e) {
      Log::Warning("Audio", std::string("could not decode the sound again: ") + e.what());
      return 0;
    }
  }
  const auto &d = decode ? whole : clip.data();
  alBufferData(id, clip.channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, d.data(),
               static_cast<ALsizei>(d.size() * sizeof(int16_t)), clip.frequency());
  if (alGetError() != AL_NO_ERROR) {
    Log::Warning("Audio", "could not upload the sound '" + clip.name() + "'");
    alDeleteBuffers(1, &id);
    return 0;
  }
  // Recorded for the destructor, which deletes all the buffers at once. ReleasePcm has to come
  // after the upload has read the samples.
  _buffers.push_back(id);
  clip.ReleasePcm();  // OpenAL keeps its own copy
  clip.buffer = id;
  clip.bufferGeneration = _generation;
  return id;
}

void AudioDevice::Register(AudioSource *s) {
  // A repeated call adds nothing, so a source is synced once a frame.
  if (std::find(_sources.begin(), _sources.end(), s) == _sources.end()) _sources.push_back(s);
}
void AudioDevice::Unregister(AudioSource *s) { std::erase(_sources, s); }
void AudioDevice::Register(AudioListener *l) {
  if (std::find(_listeners.begin(), _listeners.end(), l) == _listeners.end()) _listeners.push_back(l);
}
void AudioDevice::Unregister(AudioListener *l) { std::erase(_listeners, l); }

}  // namespace engine
