// Dark ambient loops. Every track is a score that repeats with its loop length
// L: held tones use frequencies with a whole number of cycles in L, noise is
// read from a table of length L, slow movements have whole cycles in L, and
// notes sit at fixed places in the score. The track is rendered over two
// periods and the second is kept, so reverb tails and filter states that run
// over the loop point are already in it: the file's end runs on into its start.
#include <algorithm>
#include <functional>

#include "tools/soundgen/Sounds.h"

namespace soundgen {

namespace {
constexpr double R = MUSIC_RATE;
constexpr double L = 64.0;  // seconds
const size_t N = static_cast<size_t>(L * R);

// sin(2 pi x) from a table: the music needs millions of partials a second.
constexpr int SIN_SIZE = 8192;
const std::vector<double> SIN_TABLE = [] {
  std::vector<double> t(SIN_SIZE + 1);
  for (int i = 0; i <= SIN_SIZE; ++i) t[i] = std::sin(2 * PI * i / SIN_SIZE);
  return t;
}();
inline double Sin1(double cycles) {
  double x = cycles * SIN_SIZE;
  long long i = static_cast<long long>(x);
  if (x < static_cast<double>(i)) --i;
  double f = x - static_cast<double>(i);
  const double* p = SIN_TABLE.data() + (i & (SIN_SIZE - 1));
  return p[0] + f * (p[1] - p[0]);
}

double Quantize(double f) { return std::round(f * L) / L; }
double Midi(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }
// Position in the loop, 0..1.
double Phase(double t) { return std::fmod(t, L) / L; }
// A slow movement with `cycles` whole cycles per loop, between 0 and 1.
double Lfo(double t, int cycles, double offset = 0) {
  return 0.5 + 0.5 * std::sin(2 * PI * (cycles * Phase(t) + offset));
}

// Weight of section `i` of `count` equal sections, with raised-cosine crossfades
// of `fade` seconds that wrap around the loop; the weights sum to 1.
double Section(double t, int i, int count, double fade) {
  double len = L / count, pos = std::fmod(t, L) - i * len;
  if (pos < -L / 2) pos += L;
  if (pos > L / 2) pos -= L;
  double half = fade / 2;
  if (pos < -half || pos > len + half) return 0;
  if (pos < half) return 0.5 - 0.5 * std::cos(PI * (pos + half) / fade);
  if (pos > len - half) return 0.5 + 0.5 * std::cos(PI * (pos - (len - half)) / fade);
  return 1;
}

struct Note {
  double at, freq, amp;
};

// Renders two periods of `sample(t, noise)` through a reverb and returns the second.
Buffer Render(uint64_t seed, double room, double damping, float wet,
              const std::function<double(double t, size_t i, const Buffer& noise)>& sample) {
  Rng rng(seed);
  Buffer noise(N);
  for (float& x : noise) x = static_cast<float>(rng.Noise());
  Reverb rv(R, room, damping);
  Buffer out(N);
  for (size_t k = 0; k < 2 * N; ++k) {
    double t = k / R;
    float dry = static_cast<float>(sample(t, k % N, noise));
    float y = dry + wet * rv.Process(dry);
    if (k >= N) out[k - N] = y;
  }
  Normalize(out, 0.8f);
  return out;
}

// A struck note (bell, tine) that started `dt` seconds ago.
double Bell(double dt, double f, double decay) {
  if (dt < 0 || dt > decay * 8) return 0;
  double env = std::min(1.0, dt / 0.004) * std::exp(-dt / decay);
  double mod = 1.6 * std::exp(-dt / (decay * 0.3)) * Sin1(f * 3.5 * dt);
  return env * (Sin1(f * dt + mod / (2 * PI)) + 0.25 * Sin1(f * 2.76 * dt) * std::exp(-dt / (decay * 0.4)));
}

// Notes of a looped score that sound at time t, including those from the
// previous period still ringing.
template <class F>
double Notes(const std::vector<Note>& notes, double t, F&& voice) {
  double s = 0, pos = std::fmod(t, L);
  for (auto& n : notes) {
    for (double back : {0.0, L}) {
      double dt = pos + back - n.at;
      if (dt >= 0 && (back == 0 || t >= L)) s += n.amp * voice(dt, n.freq);
    }
  }
  return s;
}

// Additive tone with soft harmonics (pads, drones): `partials` harmonics
// falling off as 1/n^tilt, each in a detuned pair beating slowly. Built once,
// evaluated per sample.
class Tone {
 public:
  Tone(double f, int partials, double tilt, double beat) {
    for (int h = 1; h <= partials; ++h) {
      double fh = Quantize(f * h);
      if (fh > R / 2.2) break;
      _p.push_back({fh, Quantize(fh + beat), 0.5 / std::pow(h, tilt), h / (2 * PI)});
    }
  }
  double operator()(double t) const {
    double s = 0;
    for (auto& p : _p) s += p.a * (Sin1(p.f * t) + Sin1(p.f2 * t + p.off));
    return s;
  }

 private:
  struct Partial {
    double f, f2, a, off;
  };
  std::vector<Partial> _p;
};
}  // namespace

Buffer MusicNightShift() {
  // D minor: a low drone under four slow chords, a wind bed, and far bells.
  const double root = Midi(38);  // D2
  const std::vector<std::vector<double>> chords = {
      {50, 53, 57}, {46, 50, 53}, {43, 46, 50}, {45, 49, 52, 58}};  // Dm, Bb, Gm, A(b9)
  const std::vector<Note> bells = {{5.0, Midi(69), 0.10},  {13.0, Midi(65), 0.08}, {21.5, Midi(74), 0.07},
                                   {29.0, Midi(73), 0.09}, {37.0, Midi(70), 0.08}, {45.5, Midi(69), 0.07},
                                   {53.0, Midi(64), 0.08}, {60.0, Midi(62), 0.09}};
  Biquad wind;
  size_t lastUpdate = ~size_t(0);
  const Tone drone1(root, 8, 1.2, 4 / L), drone2(root * 1.5, 5, 1.5, 6 / L);
  std::vector<std::vector<Tone>> chordTones;
  for (auto& c : chords) {
    chordTones.emplace_back();
    for (double n : c) chordTones.back().emplace_back(Midi(n), 6, 2.0, 3 / L);
  }
  return Render(101, 0.85, 0.4, 0.55f, [&](double t, size_t i, const Buffer& noise) {
    if (i % 64 == 0 && i != lastUpdate) {
      lastUpdate = i;
      // Keep the filter's state, change its coefficients.
      Biquad w = Biquad::BandPass(R, 250 + 500 * Lfo(t, 3), 1.2);
      wind.b0 = w.b0, wind.b1 = w.b1, wind.b2 = w.b2, wind.a1 = w.a1, wind.a2 = w.a2;
    }
    double drone = drone1(t) * (0.6 + 0.4 * Lfo(t, 2)) + 0.5 * drone2(t);
    double pad = 0;
    for (int c = 0; c < 4; ++c) {
      double w = Section(t, c, 4, 6.0);
      if (w <= 0) continue;
      for (auto& tone : chordTones[c]) pad += w * tone(t);
    }
    double bell = Notes(bells, t, [](double dt, double f) { return Bell(dt, f, 1.6); });
    double air = wind.Process(noise[i]) * (0.4 + 0.6 * Lfo(t, 5, 0.3));
    return 0.16 * drone + 0.07 * pad * (0.7 + 0.3 * Lfo(t, 4, 0.5)) + bell + 0.25 * air;
  });
}

Buffer MusicHeartbeat() {
  // C# drone, a swelling cluster of semitones, and a slow double heartbeat.
  const double root = Midi(37);  // C#2
  const double beat = L / 50;    // 50 beats per loop, about 47 per minute
  const std::vector<Note> scrapes = {{9.0, 1, 1}, {26.0, 1, 1}, {41.0, 1, 1}, {57.5, 1, 1}};
  Biquad scrapeFilter = Biquad::BandPass(R, 1800, 6);
  const Tone drone(root, 7, 1.1, 5 / L);
  std::vector<Tone> clusterTones;
  for (double n : {61.0, 62.0, 68.0, 73.0}) clusterTones.emplace_back(Midi(n), 4, 2.2, 7 / L);
  return Render(202, 0.9, 0.5, 0.5f, [&](double t, size_t i, const Buffer& noise) {
    double pos = std::fmod(t, L), inBeat = std::fmod(pos, beat);
    auto thump = [](double dt) {
      if (dt < 0 || dt > 0.5) return 0.0;
      return std::exp(-dt / 0.09) * std::sin(2 * PI * (48 + 30 * std::exp(-dt / 0.03)) * dt);
    };
    double heart = thump(inBeat) + 0.6 * thump(inBeat - 0.28);
    double low = drone(t) * (0.5 + 0.5 * Lfo(t, 1));
    double cluster = 0;
    for (auto& tone : clusterTones) cluster += tone(t);
    cluster *= std::pow(Lfo(t, 2, 0.75), 2.0) * (0.8 + 0.2 * std::sin(2 * PI * 4.0 * t));
    double scrape = Notes(scrapes, t, [&](double dt, double) {
      if (dt > 2.5) return 0.0;
      return std::sin(PI * dt / 2.5) * noise[(i + static_cast<size_t>(dt * 997)) % N];
    });
    double sc = scrapeFilter.Process(static_cast<float>(scrape));
    return 0.5 * heart + 0.15 * low + 0.03 * cluster + 0.5 * sc;
  });
}

Buffer MusicLullaby() {
  // An old music box in E minor, slightly out of tune, over a hollow drone.
  const double root = Midi(40);  // E2
  const double melody[] = {71, 67, 64, 66, 67, 69, 71, 74, 72, 71, 69, 67, 66, 64, 63, 64,
                           71, 67, 64, 66, 67, 64, 63, 59, 60, 63, 64, 66, 67, 66, 63, 64};
  std::vector<Note> tines;
  const double step = L / 32;  // one note per 2 s
  Rng detune(303);
  for (int k = 0; k < 32; ++k) {
    double cents = detune.Range(-25, 10);
    tines.push_back({k * step + 0.05, Midi(melody[k] + cents / 100), 0.11});
    if (k % 4 == 0) tines.push_back({k * step + 0.06, Midi(melody[k] - 12 + cents / 100), 0.06});
  }
  Biquad air = Biquad::LowPass(R, 500, 0.7);
  const Tone drone1(root, 5, 1.6, 3 / L), drone2(root * 1.5, 4, 1.8, 5 / L);
  return Render(303, 0.92, 0.3, 0.6f, [&](double t, size_t i, const Buffer& noise) {
    double box = Notes(tines, t, [](double dt, double f) { return Bell(dt, f, 0.9); });
    double drone = drone1(t) + 0.6 * drone2(t);
    double wind = air.Process(noise[i]) * (0.3 + 0.7 * Lfo(t, 3, 0.2));
    return box + 0.1 * drone * (0.6 + 0.4 * Lfo(t, 2)) + 0.2 * wind;
  });
}

}  // namespace soundgen
