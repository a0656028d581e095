#pragma once
// A playing voice on a scene object: a clip played from a time, one-shots on
// top of it, stop, pause, loop, volume, pitch, mute, 2D or 3D placement and an
// output mixer group. Each source owns one OpenAL source for its clip (made
// when the component wakes) plus a few for overlapping one-shots.
//
// isPlaying is true from Play until the clip (and every one-shot) has ended or
// Stop is called; a user Pause makes it false, the listener's global pause does
// not. Positions in samples count output samples (the device's rate), so a
// position means the same time whatever rate the clip was recorded at. A
// streamed clip plays through an AudioStream on the same voice, refilled in
// SyncToDevice.
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/scene/Component.h"

namespace engine {

class AudioDevice;
class AudioStream;

enum class AudioRolloffMode { Logarithmic = 0, Linear = 1, Custom = 2 };

class AudioSource : public Component {
  LO_COMPONENT(AudioSource)
 public:
  static constexpr int MAX_ONE_SHOTS = 8;

  AudioSource();
  ~AudioSource() override;

  void Fields(FieldVisitor &v) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  const AudioClipPtr &clip() const { return _clip; }
  // Changing the clip stops what the source plays.
  void SetClip(AudioClipPtr clip);

  void Play();
  // Plays `clip` once on top of whatever the source plays; the source's clip,
  // position and loop flag are left alone.
  void PlayOneShot(const AudioClipPtr &clip, float volumeScale = 1.0f);
  void Stop();
  void Pause();
  void UnPause();
  bool isPlaying();

  // Seconds into the clip. Set while stopped: the next Play starts there.
  float time();
  void SetTime(float seconds);
  int timeSamples();
  void SetTimeSamples(int outputSamples);

  bool loop() const { return _loop; }
  void SetLoop(bool v);
  float volume() const { return _volume; }
  void SetVolume(float v);  // clamped to 0..1
  float pitch() const { return _pitch; }
  void SetPitch(float v);  // below 0 holds the voice (OpenAL cannot play backwards)
  bool mute() const { return _mute; }
  void SetMute(bool v);
  bool playOnAwake() const { return _playOnAwake; }
  void SetPlayOnAwake(bool v) { _playOnAwake = v; }
  bool ignoreListenerPause() const { return _ignoreListenerPause; }
  void SetIgnoreListenerPause(bool v);
  const AudioMixerGroup &outputAudioMixerGroup() const { return _output; }
  void SetOutputAudioMixerGroup(AudioMixerGroup g) { _output = std::move(g); }

  // Placement: 0 plays flat (2D, panned by stereoPan), 1 at the object's
  // position.
  float spatialBlend = 0;
  float stereoPan = 0;
  float minDistance = 1;
  float maxDistance = 500;
  AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
  // Kept for data and settings; this output has no effects chain, reverb zones
  // or Doppler, so they change nothing audible.
  float dopplerLevel = 1;
  float spread = 0;
  float reverbZoneMix = 1;
  bool bypassEffects = false;
  bool bypassListenerEffects = false;
  bool bypassReverbZones = false;
  int priority = 128;

  // --- for AudioDevice ---
  void SyncToDevice();
  void ApplyListenerPause(bool paused);
  void DeviceLost();

 private:
  enum class State { Stopped, Playing, Paused };
  // What a voice was last told, so that a frame sends only what changed.
  struct VoiceSent {
    bool valid = false;  // false: send everything (a new or restarted voice)
    float gain = 0, pitch = 0, referenceDistance = 0, maxDistance = 0, rolloff = 0;
    bool relative = false;
    Vec3 position;
    int distanceModel = 0;
  };
  AudioDevice *Device() const;
  void ApplyVoiceSettings(unsigned voice, float volumeScale, VoiceSent &sent);
  void HoldIfListenerPaused(unsigned voice);
  bool AnyVoiceActive();
  float EffectiveGain() const;
  bool Streaming() const;
  bool StreamVoiceActive();
  // Restarts the stream at `frame`, keeping a user pause.
  void SeekStream(int64_t frame);

  AudioClipPtr _clip;
  bool _playOnAwake = true;
  bool _loop = false;
  float _volume = 1;
  float _pitch = 1;
  bool _mute = false;
  bool _ignoreListenerPause = false;
  AudioMixerGroup _output;

  AudioDevice *_device = nullptr;
  unsigned _voice = 0;
  AudioClip *_boundClip = nullptr;  // what the voice's buffer is (held alive by _clip)
  VoiceSent _voiceSent;
  struct OneShot {
    unsigned voice;
    float volumeScale;
    AudioClipPtr clip;
    VoiceSent sent;
  };
  std::vector<OneShot> _oneShots;
  std::vector<unsigned> _held;  // voices held by the listener's pause
  State _state = State::Stopped;
  float _pendingTime = 0;
  std::unique_ptr<AudioStream> _stream;  // made on the first play of a streamed clip
};

}  // namespace engine

LO_ENUM_NAMES(engine::AudioRolloffMode, "Logarithmic", "Linear", "Custom");
