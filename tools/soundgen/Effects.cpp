#include <algorithm>
#include <tuple>

#include "tools/soundgen/Sounds.h"

namespace soundgen {

namespace {
constexpr double R = EFFECT_RATE;

Buffer Silence(double seconds) { return Buffer(static_cast<size_t>(seconds * R), 0.0f); }

// A burst of filtered noise: the contact itself of a hit.
void AddNoiseBurst(Buffer& out, Rng& rng, double at, double length, double decay, double amp, Biquad filter) {
  size_t start = static_cast<size_t>(at * R), n = static_cast<size_t>(length * R);
  for (size_t i = 0; i < n && start + i < out.size(); ++i) {
    double t = i / R;
    out[start + i] += static_cast<float>(amp * std::exp(-t / decay)) * filter.Process(static_cast<float>(rng.Noise()));
  }
}

void AddReverb(Buffer& b, double room, double damping, float wet) {
  Reverb rv(R, room, damping);
  for (float& x : b) x = x + wet * rv.Process(x);
}

// One knuckle strike on a wooden panel: a dull body thump, the panel's
// modes, and the short tick of skin and bone on the surface.
void AddKnuckle(Buffer& out, Rng& rng, double at, double strength) {
  struct Mode {
    double f, a, d;
  };
  const Mode modes[] = {{88, 1.0, 0.085},   {141, 0.75, 0.070}, {226, 0.55, 0.050},  {337, 0.42, 0.036},
                        {512, 0.30, 0.026}, {781, 0.18, 0.017}, {1187, 0.10, 0.011}, {1690, 0.05, 0.007}};
  for (auto& m : modes)
    AddMode(out, R, at, m.f * rng.Range(0.98, 1.02), strength * m.a * rng.Range(0.85, 1.1), m.d, rng.Range(0, 0.4));
  AddNoiseBurst(out, rng, at, 0.006, 0.0009, strength * 0.9, Biquad::BandPass(R, 1900, 0.9));
  AddNoiseBurst(out, rng, at, 0.030, 0.008, strength * 0.8, Biquad::LowPass(R, 380, 0.7));
}

// The side of a fist pounding a wooden door: the whole leaf booms at its low
// modes, the frame thuds, and the wood rattles a little in its frame.
void AddPound(Buffer& out, Rng& rng, double at, double strength) {
  struct Mode {
    double f, a, d;
  };
  const Mode modes[] = {{58, 1.0, 0.16},   {91, 0.9, 0.13},   {143, 0.62, 0.095}, {219, 0.46, 0.065},
                        {334, 0.32, 0.043}, {497, 0.2, 0.028}, {760, 0.11, 0.017}, {1130, 0.05, 0.01}};
  for (auto& m : modes)
    AddMode(out, R, at, m.f * rng.Range(0.985, 1.015), strength * m.a * rng.Range(0.9, 1.1), m.d, rng.Range(0, 0.3));
  // The blow itself: a dull, heavy contact rather than a knuckle's tick.
  AddNoiseBurst(out, rng, at, 0.05, 0.012, strength * 1.3, Biquad::LowPass(R, 260, 0.8));
  AddNoiseBurst(out, rng, at, 0.012, 0.0025, strength * 0.35, Biquad::BandPass(R, 1100, 0.8));
  // The leaf knocks against its frame a moment later.
  AddNoiseBurst(out, rng, at + 0.018, 0.02, 0.004, strength * 0.25, Biquad::BandPass(R, 620, 1.4));
}

// A metal plate struck: inharmonic partials that ring and fade quickly.
void AddMetalHit(Buffer& out, Rng& rng, double at, double base, double amp, double decayScale) {
  const double ratios[] = {1.0, 2.32, 4.25, 6.63, 9.38, 12.1};
  const double amps[] = {1.0, 0.62, 0.46, 0.31, 0.2, 0.12};
  const double decays[] = {0.045, 0.034, 0.025, 0.017, 0.011, 0.008};
  for (int i = 0; i < 6; ++i)
    AddMode(out, R, at, base * ratios[i] * rng.Range(0.99, 1.01), amp * amps[i], decays[i] * decayScale,
            rng.Range(0, 6.28));
  AddNoiseBurst(out, rng, at, 0.004, 0.001, amp * 0.5, Biquad::BandPass(R, 3200, 1.2));
}
}  // namespace

Buffer Click() {
  Rng rng(11);
  Buffer b = Silence(0.09);
  AddNoiseBurst(b, rng, 0.002, 0.004, 0.0006, 1.0, Biquad::BandPass(R, 3600, 1.4));
  AddMode(b, R, 0.002, 2250, 0.45, 0.006);
  AddMode(b, R, 0.002, 4180, 0.25, 0.003);
  // The latch lets go a moment later.
  AddNoiseBurst(b, rng, 0.038, 0.003, 0.0005, 0.45, Biquad::BandPass(R, 2900, 1.6));
  AddMode(b, R, 0.038, 1830, 0.2, 0.005);
  FadeEdges(b, R, 0.001, 0.01);
  Normalize(b, 0.7f);
  return b;
}

Buffer Click3() {
  Rng rng(13);
  Buffer b = Silence(0.32);
  // A soft two-note plink: the collected thing lands.
  for (auto [at, f, a] : {std::tuple{0.003, 1318.5, 1.0}, std::tuple{0.050, 1760.0, 0.85}}) {
    AddMode(b, R, at, f, a * 0.6, 0.045);
    AddMode(b, R, at, f * 2.01, a * 0.18, 0.02);
    AddMode(b, R, at, f * 3.0, a * 0.06, 0.01);
    AddNoiseBurst(b, rng, at, 0.002, 0.0004, a * 0.3, Biquad::BandPass(R, 4200, 1.0));
  }
  AddReverb(b, 0.3, 0.5, 0.25f);
  FadeEdges(b, R, 0.001, 0.05);
  Normalize(b, 0.6f);
  return b;
}

Buffer Shutter() {
  Rng rng(17);
  const double rollEnd = 2.35, total = 3.6;
  Buffer b = Silence(total);
  // Slats run over the guide rails: impacts that speed up as the shutter falls.
  double t = 0.02;
  while (t < rollEnd) {
    double speed = std::min(1.0, 0.35 + t / 0.5);
    double rate = 11 + 21 * speed;
    double amp = 0.22 * speed * rng.Range(0.7, 1.2);
    AddMetalHit(b, rng, t, 610 * rng.Range(0.96, 1.04), amp, 1.0);
    if (rng.Uniform() < 0.35) AddMetalHit(b, rng, t + rng.Range(0.004, 0.012), 980, amp * 0.4, 0.7);
    t += (1.0 / rate) * rng.Range(0.85, 1.15);
  }
  // The sheet itself rumbles and buzzes while it rolls.
  Biquad rumble = Biquad::LowPass(R, 170, 0.8), buzz = Biquad::BandPass(R, 880, 3.0),
         body = Biquad::BandPass(R, 330, 1.5);
  for (size_t i = 0; i < b.size(); ++i) {
    double s = i / R;
    double env = s < rollEnd ? std::min(1.0, s / 0.25) * (0.85 + 0.15 * std::sin(2 * PI * 5.3 * s)) : 0.0;
    if (s >= rollEnd) env = std::exp(-(s - rollEnd) / 0.04);
    float n = static_cast<float>(rng.Noise());
    b[i] += static_cast<float>(env * (0.9 * rumble.Process(n) + 0.10 * buzz.Process(n) + 0.25 * body.Process(n)));
  }
  // It hits the sill: a heavy clang of the whole sheet, and the thud of the frame.
  const double clangF[] = {142, 287, 455, 631, 988, 1533, 2210, 3050};
  const double clangD[] = {0.9, 0.75, 0.55, 0.42, 0.3, 0.2, 0.12, 0.08};
  const double clangA[] = {0.55, 0.5, 0.42, 0.36, 0.28, 0.2, 0.13, 0.08};
  for (int i = 0; i < 8; ++i) AddMode(b, R, rollEnd, clangF[i] * rng.Range(0.99, 1.01), clangA[i], clangD[i], 0.3);
  AddMode(b, R, rollEnd, 68, 0.9, 0.16);
  AddNoiseBurst(b, rng, rollEnd, 0.08, 0.018, 0.8, Biquad::LowPass(R, 2500, 0.7));
  AddMetalHit(b, rng, rollEnd + 0.11, 700, 0.25, 1.5);  // a small bounce
  AddReverb(b, 0.45, 0.45, 0.22f);
  FadeEdges(b, R, 0.005, 0.2);
  Normalize(b, 0.9f);
  return b;
}

Buffer Extinguisher() {
  // Everything here repeats with the loop length: the noise is read from a table
  // of exactly that length, the flutter has whole cycles in it, and the filters
  // run over three periods so the kept one starts in their settled state. The
  // end of the file therefore runs on into its start without a seam.
  const size_t n = static_cast<size_t>(2.0 * R);
  Rng rng(19);
  Buffer table(n);
  for (float& x : table) x = static_cast<float>(rng.Noise());
  Biquad hp = Biquad::HighPass(R, 850, 0.7), peak = Biquad::Peak(R, 5200, 0.9, 7.0),
         lp = Biquad::LowPass(R, 12500, 0.7), hp2 = Biquad::HighPass(R, 850, 0.7);
  Buffer out(n);
  for (size_t k = 0; k < 3 * n; ++k) {
    size_t i = k % n;
    double ph = static_cast<double>(i) / n;
    double flutter = 1.0 + 0.07 * std::sin(2 * PI * 7 * ph) + 0.035 * std::sin(2 * PI * 23 * ph + 1.0);
    float y = lp.Process(peak.Process(hp2.Process(hp.Process(table[i])))) * static_cast<float>(flutter);
    if (k >= 2 * n) out[i] = y;
  }
  Normalize(out, 0.7f);
  return out;
}

Buffer Knock() {
  Rng rng(23);
  Buffer b = Silence(1.9);
  // Three slow, heavy blows on the door, slightly uneven, the last the hardest:
  // whoever knocks is big and in no hurry.
  AddPound(b, rng, 0.030, 0.85);
  AddPound(b, rng, 0.470, 0.8);
  AddPound(b, rng, 0.930, 1.0);
  // Heard through the door from inside the kiosk: muffled, in a small hard room.
  Biquad muffle = Biquad::LowPass(R, 3200, 0.7);
  for (float& x : b) x = muffle.Process(x);
  AddReverb(b, 0.35, 0.55, 0.3f);
  for (float& x : b) x = SoftClip(x * 0.8f);
  FadeEdges(b, R, 0.002, 0.25);
  Normalize(b, 0.92f);
  return b;
}

Buffer Scary() {
  Rng rng(29);
  const double total = 3.8;
  Buffer b = Silence(total);
  Buffer boom = Silence(total), strings = Silence(total), screech = Silence(total);
  // A sub drop that hits at once.
  double phase = 0;
  for (size_t i = 0; i < boom.size(); ++i) {
    double t = i / R;
    double f = 35 + 85 * std::exp(-t / 0.25);
    phase += 2 * PI * f / R;
    boom[i] = static_cast<float>(std::tanh(3.0 * std::sin(phase)) * AttackDecay(t, 0.004, 0.7));
  }
  Biquad crashHp = Biquad::HighPass(R, 250, 0.7);
  for (size_t i = 0; i < boom.size(); ++i) {
    double t = i / R;
    boom[i] +=
        static_cast<float>(0.45 * AttackDecay(t, 0.002, 0.35)) * crashHp.Process(static_cast<float>(rng.Noise()));
  }
  // A cluster of bowed semitones that climbs and trembles.
  const double cluster[] = {277.18, 293.66, 311.13, 415.30, 440.0, 466.16, 587.33};
  for (double f0 : cluster) {
    double ph[10] = {0}, vib = rng.Range(5.2, 6.8), vph = rng.Range(0, 6.28);
    for (size_t i = 0; i < strings.size(); ++i) {
      double t = i / R;
      double bend = 1.0 + 0.035 * std::min(1.0, t / 3.0);
      double f = f0 * bend * (1 + 0.006 * (0.3 + t / 2) * std::sin(2 * PI * vib * t + vph));
      double env = AttackDecay(t, 0.03, 100) * (t > 1.6 ? std::exp(-(t - 1.6) / 0.7) : 1.0);
      double s = 0;
      for (int h = 1; h <= 10; ++h) {
        ph[h - 1] += 2 * PI * f * h / R;
        if (f * h < R / 2) s += std::sin(ph[h - 1]) / h;
      }
      strings[i] += static_cast<float>(0.08 * env * s);
    }
  }
  // The screech: a high glissando with a rough edge.
  double cph = 0, mph = 0;
  Biquad hiss = Biquad::BandPass(R, 3100, 3.0);
  for (size_t i = 0; i < screech.size(); ++i) {
    double t = i / R;
    double f = 1350 + 800 * (1 - std::exp(-t / 0.5));
    mph += 2 * PI * f * 1.013 / R;
    cph += 2 * PI * f / R + 0.9 * std::sin(mph) * 2 * PI * f / R;
    double env = AttackDecay(t, 0.05, 0.9);
    screech[i] = static_cast<float>(0.3 * env * std::sin(cph)) +
                 static_cast<float>(0.6 * env) * hiss.Process(static_cast<float>(rng.Noise()));
  }
  for (size_t i = 0; i < b.size(); ++i) b[i] = 0.9f * boom[i] + strings[i] + screech[i];
  AddReverb(b, 0.8, 0.35, 0.45f);
  Normalize(b, 1.0f);
  // Loud: drive it into a soft ceiling.
  for (float& x : b) x = SoftClip(2.2f * x);
  FadeEdges(b, R, 0.001, 0.4);
  Normalize(b, 0.97f);
  return b;
}

Buffer Door() {
  Rng rng(31);
  const double total = 1.4;
  Buffer b = Silence(total);
  // A hinge creak: a slow stick-slip pulse train through the door's resonances.
  Biquad r1 = Biquad::BandPass(R, 620, 6), r2 = Biquad::BandPass(R, 1240, 8), r3 = Biquad::BandPass(R, 1910, 9);
  double next = 0.05;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = i / R;
    float pulse = 0;
    if (t >= next && t < 0.95) {
      pulse = 1.0f;
      double rate = 70 + 60 * std::sin(PI * t / 0.95);
      next += 1.0 / rate * rng.Range(0.9, 1.1);
    }
    double env = std::sin(std::min(1.0, t / 0.95) * PI);
    b[i] = static_cast<float>(env) * (0.8f * r1.Process(pulse) + 0.6f * r2.Process(pulse) + 0.35f * r3.Process(pulse));
  }
  AddKnuckle(b, rng, 1.0, 0.6);  // the door settles against its stop
  AddReverb(b, 0.4, 0.5, 0.25f);
  FadeEdges(b, R, 0.01, 0.1);
  Normalize(b, 0.75f);
  return b;
}

Buffer Lock() {
  Rng rng(37);
  Buffer b = Silence(0.45);
  AddMetalHit(b, rng, 0.01, 1450, 0.5, 0.6);
  AddNoiseBurst(b, rng, 0.02, 0.12, 0.05, 0.25, Biquad::BandPass(R, 2600, 2.0));  // the bolt slides
  AddMetalHit(b, rng, 0.15, 980, 0.9, 0.8);                                       // and snaps home
  AddMode(b, R, 0.15, 180, 0.3, 0.04);
  AddReverb(b, 0.3, 0.5, 0.2f);
  FadeEdges(b, R, 0.001, 0.05);
  Normalize(b, 0.75f);
  return b;
}

Buffer CardReader() {
  Buffer b = Silence(0.42);
  // Two square-ish tones, softened, as a terminal confirms a payment.
  for (auto [at, f, len] : {std::tuple{0.0, 1568.0, 0.11}, std::tuple{0.14, 2093.0, 0.16}}) {
    size_t s0 = static_cast<size_t>(at * R), n = static_cast<size_t>(len * R);
    for (size_t i = 0; i < n; ++i) {
      double t = i / R;
      double env = std::min(1.0, t / 0.004) * std::min(1.0, (len - t) / 0.01);
      double s = std::sin(2 * PI * f * t) + 0.3 * std::sin(2 * PI * 3 * f * t) + 0.12 * std::sin(2 * PI * 5 * f * t);
      b[s0 + i] += static_cast<float>(0.4 * env * s);
    }
  }
  Normalize(b, 0.55f);
  return b;
}

Buffer Switch() {
  Rng rng(41);
  Buffer b = Silence(0.12);
  AddNoiseBurst(b, rng, 0.002, 0.004, 0.0008, 1.0, Biquad::BandPass(R, 2400, 1.2));
  AddMode(b, R, 0.002, 1350, 0.5, 0.01);
  AddMode(b, R, 0.002, 310, 0.4, 0.015);  // the plate it sits on
  FadeEdges(b, R, 0.0005, 0.02);
  Normalize(b, 0.7f);
  return b;
}

Buffer Grill() {
  Rng rng(43);
  const double total = 1.6;
  Buffer b = Silence(total);
  AddNoiseBurst(b, rng, 0.0, 0.01, 0.002, 0.8, Biquad::BandPass(R, 3000, 1.0));  // the igniter
  // Gas catches with a soft whump and settles into a roar.
  Biquad lp = Biquad::LowPass(R, 900, 0.7), lp2 = Biquad::LowPass(R, 160, 0.9);
  for (size_t i = 0; i < b.size(); ++i) {
    double t = i / R;
    double whump = AttackDecay(t - 0.08, 0.03, 0.18);
    double roar = std::min(1.0, std::max(0.0, (t - 0.1) / 0.3)) * std::min(1.0, (total - t) / 0.4);
    float n = static_cast<float>(rng.Noise());
    b[i] += static_cast<float>(1.4 * whump) * lp2.Process(n) + static_cast<float>(0.25 * roar) * lp.Process(n);
  }
  FadeEdges(b, R, 0.001, 0.2);
  Normalize(b, 0.7f);
  return b;
}

Buffer Wrap() {
  Rng rng(47);
  const double total = 0.9;
  Buffer b = Silence(total);
  // Paper: bursts of crackle, each a few milliseconds of bright noise.
  Biquad hp = Biquad::HighPass(R, 1500, 0.7);
  double t = 0.01;
  while (t < 0.75) {
    double amp = rng.Range(0.2, 1.0) * std::sin(PI * t / 0.75);
    AddNoiseBurst(b, rng, t, 0.012, rng.Range(0.001, 0.004), amp, Biquad::BandPass(R, rng.Range(2000, 6000), 0.8));
    t += rng.Range(0.006, 0.03);
  }
  for (size_t i = 0; i < b.size(); ++i) {
    double s = i / R;
    b[i] +=
        static_cast<float>(0.06 * std::sin(PI * std::min(1.0, s / 0.8))) * hp.Process(static_cast<float>(rng.Noise()));
  }
  FadeEdges(b, R, 0.003, 0.08);
  Normalize(b, 0.6f);
  return b;
}

Buffer Drink() {
  Rng rng(53);
  Buffer b = Silence(0.7);
  AddMetalHit(b, rng, 0.005, 2100, 0.35, 0.5);  // the ring-pull
  Biquad hp = Biquad::HighPass(R, 2500, 0.7);
  for (size_t i = 0; i < b.size(); ++i) {
    double t = i / R;
    b[i] += static_cast<float>(0.7 * AttackDecay(t - 0.02, 0.005, 0.12)) * hp.Process(static_cast<float>(rng.Noise()));
  }
  // Fizz: tiny bubbles popping.
  for (int k = 0; k < 70; ++k) AddMode(b, R, rng.Range(0.06, 0.6), rng.Range(3000, 7000), rng.Range(0.02, 0.06), 0.003);
  FadeEdges(b, R, 0.001, 0.1);
  Normalize(b, 0.6f);
  return b;
}

Buffer Monitor() {
  Rng rng(59);
  Buffer b = Silence(0.35);
  Biquad bp = Biquad::BandPass(R, 3500, 0.6);
  for (size_t i = 0; i < b.size(); ++i) {
    double t = i / R;
    // A burst of static, then the CRT's high whine settling.
    b[i] = static_cast<float>(0.6 * AttackDecay(t, 0.002, 0.05)) * bp.Process(static_cast<float>(rng.Noise())) +
           static_cast<float>(0.12 * AttackDecay(t, 0.01, 0.12) * std::sin(2 * PI * 7900 * t));
  }
  AddMode(b, R, 0.0, 120, 0.3, 0.05);
  FadeEdges(b, R, 0.001, 0.05);
  Normalize(b, 0.55f);
  return b;
}

Buffer Refill() {
  Rng rng(61);
  Buffer b = Silence(0.5);
  AddNoiseBurst(b, rng, 0.01, 0.08, 0.025, 1.0, Biquad::LowPass(R, 600, 0.8));  // a wet slap
  AddMode(b, R, 0.01, 95, 0.6, 0.05);
  AddMetalHit(b, rng, 0.02, 820, 0.15, 1.4);  // the tray
  FadeEdges(b, R, 0.001, 0.05);
  Normalize(b, 0.7f);
  return b;
}

}  // namespace soundgen
