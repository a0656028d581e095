#pragma once
// A sound decoded once into 16-bit PCM (mono or stereo). Clips are shared: the
// asset cache, the clip database and every source that plays one hold the same
// object. The OpenAL buffer is made on first play by the AudioDevice of the
// run.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/Fields.h"

namespace engine {

class AudioClip {
 public:
  AudioClip(std::string name, std::vector<int16_t> samples, int channels, int sampleRate);
  ~AudioClip();
  AudioClip(const AudioClip &) = delete;
  AudioClip &operator=(const AudioClip &) = delete;

  // Decodes WAV, OGG Vorbis or MP3 bytes (told apart by their content). Throws
  // std::runtime_error naming `label` and what is wrong.
  static std::shared_ptr<AudioClip> Decode(const std::vector<unsigned char> &bytes, const std::string &label);
  // The clip of an asset path ("audio/Knock.wav"), decoded on first use and
  // then shared while anyone holds it. Throws like Decode, or if the asset is
  // missing.
  static std::shared_ptr<AudioClip> Load(const std::string &assetPath);

  const std::string &name() const { return _name; }
  // The asset path it was loaded from (empty for clips made in code or
  // fetched).
  const std::string &assetPath() const { return _assetPath; }
  int channels() const { return _channels; }
  int frequency() const { return _sampleRate; }
  // Sample frames (one value per channel each).
  int64_t samples() const { return static_cast<int64_t>(_data.size()) / _channels; }
  float length() const { return static_cast<float>(samples()) / static_cast<float>(_sampleRate); }
  const std::vector<int16_t> &data() const { return _data; }

  // Used by AudioDevice: the OpenAL buffer of this clip for a device
  // generation.
  unsigned buffer = 0;
  uint64_t bufferGeneration = 0;

 private:
  std::string _name;
  std::string _assetPath;
  std::vector<int16_t> _data;  // interleaved
  int _channels;
  int _sampleRate;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

// Decoders, exposed for tests and tools. Each throws std::runtime_error naming
// `label`.
AudioClipPtr DecodeWav(const unsigned char *data, size_t size, const std::string &label);
AudioClipPtr DecodeOgg(const unsigned char *data, size_t size, const std::string &label);
AudioClipPtr DecodeMp3(const unsigned char *data, size_t size, const std::string &label);

// Scene and settings data name clips by asset path; null or "" is no clip.
template <>
struct FieldCodec<AudioClipPtr> {
  static void Read(const Json &j, AudioClipPtr &v, FieldContext &c);
  static Json Write(const AudioClipPtr &v, FieldContext &);
};

}  // namespace engine
