#pragma once
// Small signal-processing kit for the sound generator: a seeded noise source,
// filters, envelopes, a reverb and the WAV and Ogg Vorbis writers. Everything is deterministic.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace soundgen {

constexpr double PI = 3.14159265358979323846;
using Buffer = std::vector<float>;

// xorshift64*: the same sounds on every build.
class Rng {
 public:
  explicit Rng(uint64_t seed) : _s(seed ? seed : 0x9E3779B97F4A7C15ull) {}
  uint64_t Next() {
    _s ^= _s >> 12;
    _s ^= _s << 25;
    _s ^= _s >> 27;
    return _s * 2685821657736338717ull;
  }
  double Uniform() { return (Next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
  double Range(double a, double b) { return a + (b - a) * Uniform(); }
  double Noise() { return Uniform() * 2.0 - 1.0; }

 private:
  uint64_t _s;
};

// Transposed direct form II biquad (RBJ cookbook designs).
class Biquad {
 public:
  static Biquad LowPass(double rate, double freq, double q);
  static Biquad HighPass(double rate, double freq, double q);
  static Biquad BandPass(double rate, double freq, double q);  // 0 dB peak
  static Biquad Peak(double rate, double freq, double q, double gainDb);
  float Process(float x) {
    double y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return static_cast<float>(y);
  }
  void Reset() { z1 = z2 = 0; }
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;

 private:
  double z1 = 0, z2 = 0;
};

// One-pole smoother / low-pass.
class OnePole {
 public:
  OnePole(double rate, double freq) { SetFreq(rate, freq); }
  void SetFreq(double rate, double freq) { _a = std::exp(-2.0 * PI * freq / rate); }
  float Process(float x) {
    _y = static_cast<float>((1.0 - _a) * x + _a * _y);
    return _y;
  }

 private:
  double _a = 0;
  float _y = 0;
};

// A small Schroeder-style room: parallel combs into series all-passes.
class Reverb {
 public:
  Reverb(double rate, double roomSize, double damping);
  float Process(float x);

 private:
  struct Comb {
    std::vector<float> buf;
    size_t i = 0;
    float store = 0;
  };
  struct AllPass {
    std::vector<float> buf;
    size_t i = 0;
  };
  std::vector<Comb> _combs;
  std::vector<AllPass> _allpasses;
  float _feedback, _damp;
};

// Decaying sine burst (one mode of a struck body), added into `out` at `at` seconds.
void AddMode(Buffer& out, double rate, double at, double freq, double amp, double decaySeconds, double phase = 0);
// Exponential attack/decay envelope value.
inline double AttackDecay(double t, double attack, double decay) {
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}
// Scales so the largest magnitude is `peak`.
void Normalize(Buffer& b, float peak);
// Short fades at both ends (no click at the start or the end of a one-shot).
void FadeEdges(Buffer& b, double rate, double fadeIn, double fadeOut);
// Gentle saturation that keeps small signals linear.
inline float SoftClip(float x) { return static_cast<float>(std::tanh(x)); }

// Writes 16-bit mono PCM. Throws std::runtime_error naming the file.
void WriteWav(const std::string& path, const Buffer& samples, int rate);
// Writes mono Ogg Vorbis (variable bit rate; quality from -0.1 to 1). The
// decoded length is exactly the input's, so loops stay seamless in length.
// Throws std::runtime_error naming the file.
void WriteOgg(const std::string& path, const Buffer& samples, int rate, float quality);

}  // namespace soundgen
