/*
 * Simulates particles on the CPU. Awake seeds a private generator and may call Play; after that,
 * Update feeds the frame time to Simulate, which moves the live particles, removes the expired
 * ones and then turns elapsed time into new births through Spawn. Play's burst goes through the
 * same Spawn, so the particle cap and the scale check hold for both. Stop ends the births only,
 * while Clear drops the particles and leaves the playing state alone.
 */
#include "engine/render/ParticleEmitter.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/data/Fields.h"
#include "engine/render/RenderList.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

namespace engine {

LO_REGISTER_COMPONENT(ParticleEmitter);

namespace {
// Raised once per Awake, so emitters sharing one run seed still get different seeds; the order
// they wake in decides which.
uint32_t g_emitterCounter = 0;
}

void ParticleEmitter::Fields(FieldVisitor& v) {
  v("playOnAwake", playOnAwake);
  v("looping", looping);
  v("duration", duration);
  v("rate", rate);
  v("burst", burst);
  v("lifetime", lifetime);
  v("lifetimeVariation", lifetimeVariation);
  v("speed", speed);
  v("speedVariation", speedVariation);
  v("spread", spread);
  v("direction", direction);
  v("radius", radius);
  v("startSize", startSize);
  v("endSize", endSize);
  v("startColor", startColor);
  v("endColor", endColor);
  v("acceleration", acceleration);
  v("drag", drag);
  v("additive", additive);
  v("maxParticles", maxParticles);
  v("scaleWithTransform", scaleWithTransform);
  if (v.reading()) {
    // Written as a negated test so that NaN fails too.
    if (!(lifetime > 0)) v.context().Fail("lifetime must be greater than 0");
    if (rate < 0 || burst < 0) v.context().Fail("rate and burst must not be negative");
    if (maxParticles < 1 || maxParticles > 10000) v.context().Fail("maxParticles must be 1 to 10000");
  }
}

void ParticleEmitter::Awake() {
  // Seeded from the run's seed without drawing from the game's stream.
  uint64_t s = Random::CurrentSeed() ^ (0x9E3779B97F4A7C15ull * ++g_emitterCounter);
  // Folds the upper half into the lower so both shape the 32-bit seed, and sets the lowest bit so
  // it is never 0.
  _rng.seed(static_cast<uint32_t>(s ^ (s >> 32)) | 1u);
  if (playOnAwake) Play();
}

void ParticleEmitter::OnEnable() { RenderList<ParticleEmitter>::Add(this); }
void ParticleEmitter::OnDisable() { RenderList<ParticleEmitter>::Remove(this); }
ParticleEmitter::~ParticleEmitter() { RenderList<ParticleEmitter>::Remove(this); }

void ParticleEmitter::Update() { Simulate(Time::deltaTime()); }

void ParticleEmitter::Play() {
  if (_playing) return;
  _playing = true;
  _playTime = 0;
  _emitAccumulator = 0;
  Emit(burst);
}

void ParticleEmitter::Stop() { _playing = false; }

void ParticleEmitter::Clear() { _particles.clear(); }

void ParticleEmitter::Emit(int count) {
  for (int i = 0; i < count; ++i) Spawn();
}

float ParticleEmitter::Rand01() {
  return static_cast<float>(_rng() - _rng.min()) / static_cast<float>(_rng.max() - _rng.min());
}

float ParticleEmitter::EffectScale() const {
  if (!scaleWithTransform) return 1;
  Vec3 s = transform().lossyScale();
  return (std::fabs(s.x) + std::fabs(s.y) + std::fabs(s.z)) / 3.0f;
}

void ParticleEmitter::Spawn() {
  // At the cap a birth is dropped, not queued for later.
  if (static_cast<int>(_particles.size()) >= maxParticles) return;
  float scale = EffectScale();
  if (scale <= 1e-4f) return;  // shrunk to nothing: nothing to emit
  const Transform& t = transform();
  Quat rot = t.rotation();
  Vec3 axis = (rot * direction).Normalized();
  // A unit axis has squared length 1, so a value under 0.5 means the direction had no usable
  // length.
  if (axis.SqrLength() < 0.5f) axis = Vec3::Up();
  // Two directions across the axis.
  Vec3 side = std::fabs(axis.y) < 0.9f ? Cross(axis, Vec3::Up()).Normalized() : Cross(axis, Vec3::Right()).Normalized();
  Vec3 side2 = Cross(axis, side);

  // The square root spreads births evenly over the disc: a draw of 0.25 lands at half the radius,
  // which encloses a quarter of the area.
  float a = Rand01() * 2 * PI, r = radius * scale * std::sqrt(Rand01());
  Vec3 origin = t.position() + (side * std::cos(a) + side2 * std::sin(a)) * r;

  // Uniform over the cone's cap.
  float cosMax = std::cos(std::clamp(spread, 0.0f, 180.0f) * DEG2RAD);
  // A spread of 90 gives cosMax 0, a half sphere; 180 gives -1, the whole sphere.
  float cosT = 1 - Rand01() * (1 - cosMax);
  float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
  float b = Rand01() * 2 * PI;
  Vec3 dir = axis * cosT + (side * std::cos(b) + side2 * std::sin(b)) * sinT;

  Particle p;
  p.position = origin;
  p.velocity = dir * (speed * scale * (1 + speedVariation * (Rand01() * 2 - 1)));
  // A variation of 1 or more could reach zero or below, hence the floor.
  p.lifetime = std::max(0.01f, lifetime * (1 + lifetimeVariation * (Rand01() * 2 - 1)));
  p.spin = Rand01() * 2 * PI;
  _particles.push_back(p);
}

void ParticleEmitter::Simulate(float dt) {
  if (dt <= 0) return;
  Vec3 accel = acceleration * EffectScale();
  for (Particle& p : _particles) {
    p.age += dt;
    p.velocity += accel * dt;
    // Clamped so that a long step with strong drag stops the particle instead of reversing it.
    if (drag > 0) p.velocity *= std::max(0.0f, 1 - drag * dt);
    p.position += p.velocity * dt;
  }
  std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });

  if (!_playing) return;
  float emitTime = dt;
  if (!looping) {
    // Only the part of the step inside the duration emits: with duration 5, 4.9 played and a step
    // of 0.25, that is 0.1 seconds.
    emitTime = std::min(dt, std::max(0.0f, duration - _playTime));
    _playTime += dt;
  }
  _emitAccumulator += rate * emitTime;
  // The fraction carries over: rate 20 at 0.016 seconds adds 0.32 a step, so the fourth step
  // reaches 1.28, emits one and keeps 0.28.
  int n = static_cast<int>(_emitAccumulator);
  _emitAccumulator -= static_cast<float>(n);
  // Spread the births over the step so a slow frame does not emit a clump.
  for (int i = 0; i < n; ++i) {
    size_t before = _particles.size();
    Spawn();
    // Spawn may have refused; without this check an older particle would be aged again.
    if (_particles.size() > before) {
      Particle& p = _particles.back();
      // Two births in a step of 0.1 start 0.025 and 0.075 seconds old.
      float back = dt * (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
      p.age = std::min(back, p.lifetime * 0.99f);
      p.position += p.velocity * p.age;
    }
  }
  if (!looping && _playTime >= duration) _playing = false;
}

Color ParticleEmitter::ColorAt(float t) const { return Lerp(startColor, endColor, Clamp01(t)); }

float ParticleEmitter::SizeAt(float t) const { return Lerp(startSize, endSize, Clamp01(t)) * EffectScale(); }

}  // namespace engine
