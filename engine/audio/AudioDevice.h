#pragma once
// The sound output of a run, on OpenAL Soft: one context, the listener (global
// pause, master volume, pose), the mixers, and one OpenAL source per engine
// audio source. Reached through Engine::Get().GetSubsystem<AudioDevice>().
//
// Outputs:
//   Device    the system's default output. If none can be opened the run goes
//   on
//             silently through a null output (a loopback device rendered and
//             dropped each frame), with one warning per process.
//   Loopback  OpenAL Soft's loopback device, rendered by frame time at the end
//   of
//             every frame (or by hand). Deterministic and faster than real
//             time: tests and headless runs use it, and it can capture what it
//             renders.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Math.h"
#include "engine/scene/Subsystem.h"

namespace engine {

class AudioClip;
class AudioSource;
class AudioListener;

enum class AudioOutput { Device, Loopback };

struct AudioDeviceSettings {
  AudioOutput output = AudioOutput::Device;
  int sampleRate = 48000;       // loopback only
  int channels = 2;             // loopback only: 1 or 2
  bool renderEachFrame = true;  // loopback: render each frame's real time in EndFrame
};

class AudioDevice : public Subsystem {
 public:
  // The settings a device made through GetSubsystem uses (set before first
  // use).
  static void SetDefaultSettings(const AudioDeviceSettings &s);
  static AudioDeviceSettings DefaultSettings();

  AudioDevice();
  explicit AudioDevice(const AudioDeviceSettings &settings);
  ~AudioDevice() override;
  AudioDevice(const AudioDevice &) = delete;
  AudioDevice &operator=(const AudioDevice &) = delete;

  // An OpenAL context exists (a real device, the loopback, or the null output).
  bool HasContext() const { return _context != nullptr; }
  // Nothing reaches a speaker (null output or loopback).
  bool IsSilent() const { return _silent; }
  bool IsLoopback() const { return _loopback; }
  int OutputSampleRate() const { return _sampleRate; }
  int OutputChannels() const { return _channels; }

  // The listener's global pause: every source that does not ignore it holds.
  void SetPaused(bool paused);
  bool paused() const { return _paused; }
  // Overall volume, 0..1.
  void SetMasterVolume(float volume);
  float masterVolume() const { return _masterVolume; }

  // Loopback: renders `frames` sample frames and appends them (interleaved
  // floats) to `out`. Capture keeps what EndFrame renders.
  void RenderSamples(int frames, std::vector<float> &out);
  void StartCapture();
  std::vector<float> TakeCapture();

  // The mixer asset audio/mixers/<name>.json, loaded once per device.
  std::shared_ptr<AudioMixer> LoadMixer(const std::string &name);

  // Syncs sources and listener, then renders the loopback.
  int Order() const override { return 500; }
  void EndFrame() override;

  // --- for AudioSource and AudioListener ---
  unsigned CreateVoice();
  void DeleteVoice(unsigned voice);
  unsigned BufferOf(AudioClip &clip);
  void Register(AudioSource *s);
  void Unregister(AudioSource *s);
  void Register(AudioListener *l);
  void Unregister(AudioListener *l);
  bool sourceDistanceModel() const { return _sourceDistanceModel; }

 private:
  void Open(const AudioDeviceSettings &s);
  bool OpenLoopback(int rate, int channels);
  void SyncListener();

  void *_device = nullptr;   // ALCdevice*
  void *_context = nullptr;  // ALCcontext*
  bool _loopback = false, _silent = false, _renderEachFrame = false, _sourceDistanceModel = false;
  int _sampleRate = 0, _channels = 2;
  double _renderCarry = 0;
  bool _capturing = false;
  std::vector<float> _capture, _scratch;
  std::vector<AudioSource *> _syncing;
  bool _paused = false;
  float _masterVolume = 1;
  uint64_t _generation;
  std::vector<unsigned> _buffers;
  std::vector<AudioSource *> _sources;
  std::vector<AudioListener *> _listeners;
  std::map<std::string, std::shared_ptr<AudioMixer>> _mixers;
};

}  // namespace engine
