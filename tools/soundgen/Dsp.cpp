/*
 * Builds sounds in float buffers and saves them as 16-bit WAV. The biquad designs only compute
 * coefficients, and filtering then runs sample by sample with state kept in the object, as the
 * reverb does, so one instance should serve one continuous signal. Struck tones are mixed into a
 * buffer the caller has already sized. Levelling and fading change a buffer in place, and writing
 * clamps whatever still exceeds full scale, so levels should be settled before that.
 */
#include "tools/soundgen/Dsp.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace soundgen {

namespace {
// Process assumes a leading feedback coefficient of 1, so everything is divided by a0 here.
Biquad Make(double b0, double b1, double b2, double a0, double a1, double a2) {
  Biquad f;
  f.b0 = b0 / a0;
  f.b1 = b1 / a0;
  f.b2 = b2 / a0;
  f.a1 = a1 / a0;
  f.a2 = a2 / a0;
  return f;
}
}  // namespace

// At zero frequency the gain is 2(1 - c) / (2 - 2c) = 1, so low tones keep their level. `freq`
// belongs below half the rate, and `q` must not be zero.
Biquad Biquad::LowPass(double rate, double freq, double q) {
  double w = 2 * PI * freq / rate, c = std::cos(w), a = std::sin(w) / (2 * q);
  return Make((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + a, -2 * c, 1 - a);
}
Biquad Biquad::HighPass(double rate, double freq, double q) {
  double w = 2 * PI * freq / rate, c = std::cos(w), a = std::sin(w) / (2 * q);
  return Make((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + a, -2 * c, 1 - a);
}
Biquad Biquad::BandPass(double rate, double freq, double q) {
  double w = 2 * PI * freq / rate, c = std::cos(w), a = std::sin(w) / (2 * q);
  return Make(a, 0, -a, 1 + a, -2 * c, 1 - a);
}
// `A` is the square root of the linear gain, because it is applied once above and once below the
// fraction: 6 dB gives A of about 1.41 and a gain of about 2 at the centre.
Biquad Biquad::Peak(double rate, double freq, double q, double gainDb) {
  double A = std::pow(10.0, gainDb / 40), w = 2 * PI * freq / rate, c = std::cos(w), a = std::sin(w) / (2 * q);
  return Make(1 + a * A, -2 * c, 1 - a * A, 1 + a / A, -2 * c, 1 - a / A);
}

// Room sizes from 0 to 1 give a feedback of 0.70 to 0.98. It must stay below 1, or the tail would
// never die away.
Reverb::Reverb(double rate, double roomSize, double damping)
    : _feedback(static_cast<float>(0.70 + 0.28 * roomSize)), _damp(static_cast<float>(damping)) {
  // The delays are in samples at 44100 Hz and scale with the rate to last equally long: 1116
  // becomes 558 at 22050 Hz.
  const double scale = rate / 44100.0;
  for (int len : {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617}) {
    Comb c;
    c.buf.assign(static_cast<size_t>(len * scale), 0.0f);
    _combs.push_back(std::move(c));
  }
  for (int len : {556, 441, 341, 225}) {
    AllPass a;
    a.buf.assign(static_cast<size_t>(len * scale), 0.0f);
    _allpasses.push_back(std::move(a));
  }
}

// Returns only the reverberation, without the dry input, so the output stays silent until the
// shortest comb has gone round once. Slots are read before being overwritten, which makes the
// delay equal to the buffer length.
float Reverb::Process(float x) {
  float in = x * 0.015f, out = 0;
  for (auto& c : _combs) {
    float y = c.buf[c.i];
    c.store = y * (1 - _damp) + c.store * _damp;
    c.buf[c.i] = in + c.store * _feedback;
    if (++c.i == c.buf.size()) c.i = 0;
    out += y;
  }
  for (auto& a : _allpasses) {
    float b = a.buf[a.i];
    a.buf[a.i] = out + b * 0.5f;
    if (++a.i == a.buf.size()) a.i = 0;
    out = b - out;
  }
  return out;
}

void AddMode(Buffer& out, double rate, double at, double freq, double amp, double decaySeconds, double phase) {
  size_t start = static_cast<size_t>(std::max(0.0, at * rate));
  // Seven time constants bring the level to e^-7, about 0.0009.
  size_t len = static_cast<size_t>(decaySeconds * 7 * rate);  // ~60 dB down
  double w = 2 * PI * freq / rate, k = std::exp(-1.0 / (decaySeconds * rate));
  // A 0.3 ms rise: a struck body starts fast, but not with a step (which would click).
  const double rise = 0.0003 * rate;
  double env = amp;
  for (size_t i = 0; i < len && start + i < out.size(); ++i) {
    double r = i < rise ? 0.5 - 0.5 * std::cos(PI * i / rise) : 1.0;
    out[start + i] += static_cast<float>(r * env * std::sin(w * i + phase));
    env *= k;
  }
}

void Normalize(Buffer& b, float peak) {
  float m = 0;
  for (float x : b) m = std::max(m, std::abs(x));
  // A silent or empty buffer is left alone, avoiding a division by zero.
  if (m <= 0) return;
  float g = peak / m;
  for (float& x : b) x *= g;
}

void FadeEdges(Buffer& b, double rate, double fadeIn, double fadeOut) {
  // Both fades are capped at the buffer's length, so on a very short sound they overlap and
  // multiply.
  size_t fi = std::min(b.size(), static_cast<size_t>(fadeIn * rate));
  size_t fo = std::min(b.size(), static_cast<size_t>(fadeOut * rate));
  for (size_t i = 0; i < fi; ++i) b[i] *= static_cast<float>(i) / fi;
  for (size_t i = 0; i < fo; ++i) b[b.size() - 1 - i] *= static_cast<float>(i) / fo;
}

void WriteWav(const std::string& path, const Buffer& samples, int rate) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  auto u32 = [&](uint32_t v) {
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, f);
  };
  auto u16 = [&](uint16_t v) {
    unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, f);
  };
  uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  // The size excludes the first 8 bytes: 1000 samples give 2000 data bytes, 2036 here and a
  // 2044-byte file.
  u32(36 + dataBytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);
  u16(1);
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate * 2));
  u16(2);
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(dataBytes);
  std::vector<unsigned char> pcm(samples.size() * 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    // Clamping comes first because a louder sample would wrap round to the opposite sign.
    auto v = static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f)));
    pcm[2 * i] = static_cast<unsigned char>(v);
    pcm[2 * i + 1] = static_cast<unsigned char>(v >> 8);
  }
  std::fwrite(pcm.data(), 1, pcm.size(), f);
  bool ok = std::fflush(f) == 0;
  // fclose stands first so that the file is closed even when the flush failed.
  ok = std::fclose(f) == 0 && ok;
  if (!ok) throw std::runtime_error("cannot write " + path);
}

}  // namespace soundgen
