#pragma once
// A sound decoded once into 16-bit PCM (mono or stereo), or, for Ogg Vorbis
// longer than STREAM_SECONDS (music, long loops), kept as its Ogg data and
// decoded a little at a time while it plays (AudioStream). Clips are shared:
// the asset cache, the clip database and every source that plays one hold the
// same object. The OpenAL buffer is made on first play by the AudioDevice of
// the run.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/Fields.h"

namespace engine {

class AudioClip {
 public:
  // Ogg clips longer than this stream instead of being decoded whole.
  static constexpr float STREAM_SECONDS = 10.0f;

  AudioClip(std::string name, std::vector<int16_t> samples, int channels, int sampleRate);
  // A streamed clip over Ogg Vorbis data of `frames` sample frames.
  AudioClip(std::string name, std::vector<unsigned char> ogg, int64_t frames, int channels, int sampleRate);
  ~AudioClip();
  AudioClip(const AudioClip &) = delete;
  AudioClip &operator=(const AudioClip &) = delete;

  // Decodes WAV, OGG Vorbis or MP3 bytes (told apart by their content); a long
  // Ogg Vorbis sound is checked and kept for streaming. Throws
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
  int64_t samples() const { return _frames; }
  float length() const { return static_cast<float>(samples()) / static_cast<float>(_sampleRate); }
  // The PCM (interleaved); empty for a streamed clip, and for a clip loaded
  // from an asset once OpenAL holds it (ReleasePcm).
  const std::vector<int16_t> &data() const { return _data; }
  // Drops the CPU copy of an asset's PCM once it is uploaded; it can be
  // decoded from the asset again (DecodeAll). Clips made in code keep theirs.
  void ReleasePcm();
  // Played through a queue of buffers from its Ogg data.
  bool streamed() const { return !_ogg.empty(); }
  const std::vector<unsigned char> &encoded() const { return _ogg; }
  // All of the sound as PCM: data(), or decoded again from the Ogg data or
  // the asset. Throws like Load if a released asset cannot be read again.
  std::vector<int16_t> DecodeAll() const;

  // Used by AudioDevice: the OpenAL buffer of this clip for a device
  // generation.
  unsigned buffer = 0;
  uint64_t bufferGeneration = 0;

 private:
  std::string _name;
  std::string _assetPath;
  std::vector<int16_t> _data;  // interleaved
  std::vector<unsigned char> _ogg;
  int64_t _frames = 0;
  int _channels;
  int _sampleRate;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

// Decoders, exposed for tests and tools. Each throws std::runtime_error naming
// `label`.
AudioClipPtr DecodeWav(const unsigned char *data, size_t size, const std::string &label);
AudioClipPtr DecodeOgg(const unsigned char *data, size_t size, const std::string &label);
// Ogg Vorbis longer than STREAM_SECONDS as a streamed clip, shorter decoded
// whole.
AudioClipPtr ReadOgg(const unsigned char *data, size_t size, const std::string &label);
AudioClipPtr DecodeMp3(const unsigned char *data, size_t size, const std::string &label);

// Scene and settings data name clips by asset path; null or "" is no clip.
template <>
struct FieldCodec<AudioClipPtr> {
  static void Read(const Json &j, AudioClipPtr &v, FieldContext &c);
  static Json Write(const AudioClipPtr &v, FieldContext &);
};

}  // namespace engine
