/*
 * Turns WAV, Ogg Vorbis and MP3 bytes into shared 16-bit clips and maps clips to and from asset
 * paths in JSON. Load looks in a cache of weak pointers, and on a miss reads the asset and passes
 * its bytes to Decode, which picks a decoder from the leading bytes. The decoders report bad input
 * by throwing through Bad, and Read hands those errors to its field context. A clip holds either
 * PCM or Ogg data; PCM that came from an asset may be dropped later and is rebuilt by DecodeAll.
 */
#include "engine/audio/AudioClip.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>

#include "engine/core/Assets.h"

// The Vorbis decoder is compiled into this file: its implementation is inside
// the header.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmisleading-indentation"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wshadow"
#endif
#include <stb_vorbis.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {

namespace {
[[noreturn]] void Bad(const std::string &label, const std::string &what) {
  throw std::runtime_error(label + ": " + what);
}

// Little-endian whatever the host's byte order. The top byte is widened to unsigned first, because
// shifting a value such as 0xFF by 24 would run into the sign bit of an int.
uint32_t U32(const unsigned char *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t U16(const unsigned char *p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void CheckShape(int channels, int rate, const std::string &label) {
  if (channels < 1 || channels > 2)
    Bad(label, "only mono and stereo sounds are supported, found " + std::to_string(channels) + " channels");
  // A header rate too big for an int arrives here as a negative number and is refused too.
  if (rate < 1000 || rate > 192000) Bad(label, "unusable sample rate " + std::to_string(rate));
}
}  // namespace

AudioClip::AudioClip(std::string name, std::vector<int16_t> samples, int channels, int sampleRate)
    : _name(std::move(name)), _data(std::move(samples)), _channels(channels), _sampleRate(sampleRate) {
  // Uses _name, since the name parameter has already been moved from.
  CheckShape(channels, sampleRate, _name);
  // Cuts an incomplete last frame so that frames times channels equals the sample count: 7 stereo
  // samples become 6, which is 3 frames.
  if (_data.size() % static_cast<size_t>(channels) != 0) _data.resize(_data.size() - _data.size() % channels);
  _frames = static_cast<int64_t>(_data.size()) / channels;
}

// _data stays empty here, so the length can't be derived from it and the caller has to supply the
// frame count.
AudioClip::AudioClip(std::string name, std::vector<unsigned char> ogg, int64_t frames, int channels, int sampleRate)
    : _name(std::move(name)), _ogg(std::move(ogg)), _frames(frames), _channels(channels), _sampleRate(sampleRate) {
  CheckShape(channels, sampleRate, _name);
}

// Swapping with a temporary gives the memory back, while clear() would keep the capacity. _frames
// is left alone, so the length stays right and DecodeAll can tell a released clip from one that is
// really empty.
void AudioClip::ReleasePcm() {
  if (!_assetPath.empty() && !streamed()) std::vector<int16_t>().swap(_data);
}

std::vector<int16_t> AudioClip::DecodeAll() const {
  if (!streamed() && (!_data.empty() || _assetPath.empty() || _frames == 0)) return _data;
  if (!streamed()) {
    // Goes through Decode and not Load: this clip is still alive, so Load could return this same
    // object with its PCM gone.
    auto again = Decode(Assets::ReadBytes(_assetPath), _assetPath);
    // The asset is read afresh, so its bytes may now decode to a streamed clip, whose data() would
    // be empty.
    if (again->streamed()) return again->DecodeAll();
    return again->data();
  }
  int channels = 0, rate = 0;
  short *pcm = nullptr;
  int frames = stb_vorbis_decode_memory(_ogg.data(), static_cast<int>(_ogg.size()), &channels, &rate, &pcm);
  // A failed Ogg decode gives an empty result here, not an exception.
  if (frames < 0 || !pcm) return {};
  std::vector<int16_t> out(pcm, pcm + static_cast<size_t>(frames) * channels);
  free(pcm);
  return out;
}

AudioClip::~AudioClip() = default;

AudioClipPtr DecodeWav(const unsigned char *d, size_t n, const std::string &label) {
  if (n < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0)
    Bad(label, "not a RIFF/WAVE file");
  size_t pos = 12;
  int format = 0, channels = 0, rate = 0, bits = 0;
  bool haveFmt = false;
  const unsigned char *pcm = nullptr;
  size_t pcmSize = 0;
  while (pos + 8 <= n) {
    const unsigned char *ck = d + pos;
    uint32_t size = U32(ck + 4);
    size_t body = pos + 8;
    // Can't wrap around, because the loop condition guarantees that the 8-byte chunk header fits.
    size_t avail = n - body;
    if (std::memcmp(ck, "fmt ", 4) == 0) {
      // The fields read below reach up to byte 16 of the body, so both the declared size and the
      // bytes present must cover them.
      if (size < 16 || size > avail) Bad(label, "broken 'fmt ' chunk");
      format = U16(d + body);
      channels = U16(d + body + 2);
      rate = static_cast<int>(U32(d + body + 4));
      bits = U16(d + body + 14);
      if (format == 0xFFFE && size >= 26) format = U16(d + body + 24);  // extensible: the sub-format's first word
      haveFmt = true;
    } else if (std::memcmp(ck, "data", 4) == 0) {
      pcm = d + body;
      pcmSize = std::min<size_t>(size, avail);  // a truncated file keeps what it has
    }
    if (size > avail) break;
    // Chunks are padded to an even length: a 5-byte body at 20 puts the next chunk at 26.
    pos = body + size + (size & 1);
  }
  if (!haveFmt) Bad(label, "no 'fmt ' chunk");
  if (!pcm) Bad(label, "no 'data' chunk");
  CheckShape(channels, rate, label);
  std::vector<int16_t> out;
  // 8-bit WAV is unsigned with silence at 128, so 0 becomes -32768, 128 becomes 0 and 255 becomes
  // 32512.
  if (format == 1 && bits == 8) {
    out.resize(pcmSize);
    for (size_t i = 0; i < pcmSize; ++i) out[i] = static_cast<int16_t>((pcm[i] - 128) << 8);
  } else if (format == 1 && bits == 16) {
    out.resize(pcmSize / 2);
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int16_t>(U16(pcm + 2 * i));
  } else if (format == 1 && bits == 24) {
    out.resize(pcmSize / 3);
    // Keeps the upper two of the three bytes: 56 34 12 in hex becomes 0x1234.
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int16_t>(pcm[3 * i + 1] | (pcm[3 * i + 2] << 8));
  } else if (format == 1 && bits == 32) {
    out.resize(pcmSize / 4);
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int16_t>(static_cast<int32_t>(U32(pcm + 4 * i)) >> 16);
  } else if (format == 3 && bits == 32) {
    out.resize(pcmSize / 4);
    for (size_t i = 0; i < out.size(); ++i) {
      uint32_t u = U32(pcm + 4 * i);
      float f;
      std::memcpy(&f, &u, 4);
      // Converting a float outside the int16_t range is undefined, so louder samples are clipped
      // first; 1.0 gives 32767 and -1.0 gives -32767.
      f = std::clamp(f, -1.0f, 1.0f);
      out[i] = static_cast<int16_t>(f * 32767.0f);
    }
  } else {
    Bad(label, "unsupported WAV encoding (format " + std::to_string(format) + ", " + std::to_string(bits) +
                   " bits); use PCM 8/16/24/32 or float 32");
  }
  return std::make_shared<AudioClip>(label, std::move(out), channels, rate);
}

AudioClipPtr DecodeOgg(const unsigned char *d, size_t n, const std::string &label) {
  int channels = 0, rate = 0;
  short *pcm = nullptr;
  int frames = stb_vorbis_decode_memory(d, static_cast<int>(n), &channels, &rate, &pcm);
  if (frames < 0 || !pcm) Bad(label, "not a readable Ogg Vorbis stream");
  std::vector<int16_t> out(pcm, pcm + static_cast<size_t>(frames) * channels);
  // Freed before CheckShape, which may throw and would otherwise leak the buffer.
  free(pcm);
  CheckShape(channels, rate, label);
  return std::make_shared<AudioClip>(label, std::move(out), channels, rate);
}

// Opens the stream just to learn its format and length, then closes it and chooses between
// decoding whole and streaming.
AudioClipPtr ReadOgg(const unsigned char *d, size_t n, const std::string &label) {
  int err = 0;
  stb_vorbis *v = stb_vorbis_open_memory(d, static_cast<int>(n), &err, nullptr);
  if (!v) Bad(label, "not a readable Ogg Vorbis stream");
  stb_vorbis_info info = stb_vorbis_get_info(v);
  unsigned frames = stb_vorbis_stream_length_in_samples(v);
  stb_vorbis_close(v);
  CheckShape(info.channels, static_cast<int>(info.sample_rate), label);
  // A length of 0 means it could not be determined, so the sound is decoded whole. At 44100 Hz the
  // limit is 441000 frames; one more and the clip streams, with its own copy of the bytes.
  if (frames == 0 || frames <= AudioClip::STREAM_SECONDS * info.sample_rate) return DecodeOgg(d, n, label);
  return std::make_shared<AudioClip>(label, std::vector<unsigned char>(d, d + n), frames, info.channels,
                                     static_cast<int>(info.sample_rate));
}

namespace {
// A read position over memory it doesn't own. MemRead and MemSeek keep pos at or below size, so
// size - pos never wraps.
struct MemReader {
  const unsigned char *data;
  size_t size;
  size_t pos;
};
// Returns fewer bytes than asked near the end and 0 at the end, which mpg123 takes as end of file.
mpg123_ssize_t MemRead(void *h, void *buf, size_t n) {
  auto *m = static_cast<MemReader *>(h);
  size_t k = std::min(n, m->size - m->pos);
  std::memcpy(buf, m->data + m->pos, k);
  m->pos += k;
  return static_cast<mpg123_ssize_t>(k);
}
off_t MemSeek(void *h, off_t off, int whence) {
  auto *m = static_cast<MemReader *>(h);
  long long base = whence == SEEK_SET   ? 0
                   : whence == SEEK_CUR ? static_cast<long long>(m->pos)
                                        : static_cast<long long>(m->size);
  long long p = base + off;
  // Seeking exactly to the end is allowed; a refused seek leaves the position unchanged.
  if (p < 0 || p > static_cast<long long>(m->size)) return -1;
  m->pos = static_cast<size_t>(p);
  return static_cast<off_t>(p);
}
}  // namespace

AudioClipPtr DecodeMp3(const unsigned char *d, size_t n, const std::string &label) {
  static std::once_flag once;
  std::call_once(once, [] { mpg123_init(); });
  int err = 0;
  mpg123_handle *mh = mpg123_new(nullptr, &err);
  if (!mh) Bad(label, std::string("MP3 decoder unavailable: ") + mpg123_plain_strerror(err));
  // Closes and deletes the handle on every way out, including the exceptions thrown by Bad below.
  struct Closer {
    mpg123_handle *h;
    ~Closer() {
      mpg123_close(h);
      mpg123_delete(h);
    }
  } closer{mh};
  // Gapless: the encoder's padding is cut, so a looped track has no hole.
  mpg123_param(mh, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
  // Clears the accepted output formats so that only signed 16-bit at the listed rates remains; the
  // read loop copies bytes straight into int16_t and depends on that.
  mpg123_format_none(mh);
  for (long r : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
    mpg123_format(mh, r, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  MemReader mem{d, n, 0};
  if (mpg123_replace_reader_handle(mh, MemRead, MemSeek, nullptr) != MPG123_OK ||
      mpg123_open_handle(mh, &mem) != MPG123_OK)
    Bad(label, std::string("cannot open MP3 stream: ") + mpg123_strerror(mh));
  long rate = 0;
  int channels = 0, enc = 0;
  if (mpg123_getformat(mh, &rate, &channels, &enc) != MPG123_OK)
    Bad(label, std::string("not a readable MP3 stream: ") + mpg123_strerror(mh));
  std::vector<int16_t> out;
  std::vector<unsigned char> buf(64 * 1024);
  for (;;) {
    size_t done = 0;
    int r = mpg123_read(mh, buf.data(), buf.size(), &done);
    // The output is appended before the result code is examined, since a read can deliver samples
    // along with a status other than MPG123_OK. done counts bytes, two per sample.
    size_t old = out.size();
    out.resize(old + done / 2);
    std::memcpy(out.data() + old, buf.data(), (done / 2) * 2);
    if (r == MPG123_DONE) break;
    if (r == MPG123_NEW_FORMAT) {
      long r2 = 0;
      int c2 = 0, e2 = 0;
      mpg123_getformat(mh, &r2, &c2, &e2);
      // A clip has one rate and one channel count, so a format notice is accepted only if both are
      // unchanged.
      if (r2 != rate || c2 != channels) Bad(label, "MP3 stream changes its format midway");
      continue;
    }
    if (r != MPG123_OK) Bad(label, std::string("MP3 decoding failed: ") + mpg123_strerror(mh));
  }
  if (out.empty()) Bad(label, "MP3 stream holds no audio");
  CheckShape(channels, static_cast<int>(rate), label);
  return std::make_shared<AudioClip>(label, std::move(out), channels, static_cast<int>(rate));
}

AudioClipPtr AudioClip::Decode(const std::vector<unsigned char> &bytes, const std::string &label) {
  const unsigned char *d = bytes.data();
  size_t n = bytes.size();
  if (n >= 12 && std::memcmp(d, "RIFF", 4) == 0) return DecodeWav(d, n, label);
  if (n >= 4 && std::memcmp(d, "OggS", 4) == 0) return ReadOgg(d, n, label);
  bool id3 = n >= 3 && std::memcmp(d, "ID3", 3) == 0;
  // An MPEG frame starts with eleven set bits, as in FF FB. This is the loosest test, so it comes
  // after the named signatures.
  bool frameSync = n >= 2 && d[0] == 0xFF && (d[1] & 0xE0) == 0xE0;
  if (id3 || frameSync) return DecodeMp3(d, n, label);
  Bad(label, "unknown sound format (expected WAV, Ogg Vorbis or MP3)");
}

// The cache holds weak pointers, so it doesn't keep clips alive; an expired entry is decoded again
// and replaced. The lock is not held while decoding, so two threads asking for the same new path
// may each decode it, and the cache keeps the one stored last.
AudioClipPtr AudioClip::Load(const std::string &assetPath) {
  static std::mutex m;
  static std::map<std::string, std::weak_ptr<AudioClip>> cache;
  {
    std::lock_guard lock(m);
    if (auto it = cache.find(assetPath); it != cache.end())
      if (auto p = it->second.lock()) return p;
  }
  auto full = Assets::Resolve(assetPath);
  if (!full) throw std::runtime_error("sound asset not found: " + assetPath);
  // The resolved path serves as the label, so decoding errors name it; the clip's short name is
  // set afterwards.
  auto clip = Decode(Assets::ReadBytes(assetPath), *full);
  // Setting the path is what lets ReleasePcm drop the samples and Write save the clip.
  clip->_assetPath = assetPath;
  auto slash = assetPath.find_last_of('/');
  std::string base = assetPath.substr(slash == std::string::npos ? 0 : slash + 1);
  // "audio/Knock.wav" becomes "Knock"; a name without a dot is kept whole.
  clip->_name = base.substr(0, base.find_last_of('.'));
  std::lock_guard lock(m);
  cache[assetPath] = clip;
  return clip;
}

void FieldCodec<AudioClipPtr>::Read(const Json &j, AudioClipPtr &v, FieldContext &c) {
  if (j.is_null()) {
    v.reset();
    return;
  }
  if (!j.is_string()) c.Fail(std::string("expected a sound asset path (text) or null, got ") + JsonTypeName(j));
  std::string path = j.get<std::string>();
  if (path.empty()) {
    v.reset();
    return;
  }
  try {
    v = AudioClip::Load(path);
  } catch (const std::exception &e) {
    c.Fail(e.what());
  }
}

Json FieldCodec<AudioClipPtr>::Write(const AudioClipPtr &v, FieldContext &) {
  // A clip without an asset path can't be named in data, so it is written as null and reads back
  // as no clip.
  if (!v || v->assetPath().empty()) return nullptr;
  return v->assetPath();
}

}  // namespace engine
