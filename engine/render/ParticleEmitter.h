#pragma once
// Billboard particles (fire, extinguisher spray, sparks). The emitter simulates
// on the CPU in its Update, so it behaves the same with or without a renderer.
// Particles are born in a small disc around the object, fly within a cone
// around `direction` (local to the object), change colour and size over their
// life and die at its end.
//
// With scaleWithTransform the whole effect follows its object's scale (a fire
// whose flames object shrinks burns smaller: slower, nearer, smaller particles).
//
// Its jitter comes from a generator of its own, seeded from the run's seed, so
// that how many particles fly never shifts the game's own random draws.
#include <cstdint>
#include <random>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

struct Particle {
  Vec3 position;  // world space
  Vec3 velocity;
  float age = 0;
  float lifetime = 1;
  float spin = 0;  // radians, for a little variety between quads
};

class ParticleEmitter : public Component {
  LO_COMPONENT(ParticleEmitter)
 public:
  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  ~ParticleEmitter() override;

  // Starts emitting (and fires the burst). Calling it while playing keeps
  // playing.
  void Play();
  // Stops emitting; live particles finish their lives.
  void Stop();
  void Clear();
  void Emit(int count);
  // Emitting: between Play and Stop (or the end of `duration` when not
  // looping).
  bool isPlaying() const { return _playing; }
  // Emitting, or particles still alive.
  bool IsAlive() const { return _playing || !_particles.empty(); }
  int particleCount() const { return static_cast<int>(_particles.size()); }
  const std::vector<Particle>& particles() const { return _particles; }
  // Advances the simulation (Update calls this with the frame time).
  void Simulate(float dt);

  // Colour and size of a particle at life fraction t (0 birth .. 1 death);
  // the size includes the object's scale.
  Color ColorAt(float t) const;
  float SizeAt(float t) const;
  // The uniform scale the effect takes from its object (1 when not scaling).
  float EffectScale() const;

  bool playOnAwake = true;
  bool looping = true;
  float duration = 5;  // seconds of emission when not looping
  float rate = 20;     // particles per second
  int burst = 0;       // particles at once on Play
  float lifetime = 1;
  float lifetimeVariation = 0.3f;  // fraction
  float speed = 2;
  float speedVariation = 0.3f;  // fraction
  float spread = 15;            // cone half-angle, degrees
  Vec3 direction{0, 1, 0};      // local to the object
  float radius = 0.05f;         // spawn disc
  float startSize = 0.2f, endSize = 0.5f;
  Color startColor{1, 0.8f, 0.3f, 1}, endColor{0.6f, 0.05f, 0, 0};
  Vec3 acceleration{0, 0, 0};  // world, e.g. buoyancy for flames, gravity for spray
  float drag = 0;              // per second
  bool additive = true;        // glows; otherwise alpha blended
  int maxParticles = 200;
  bool scaleWithTransform = true;

 private:
  float Rand01();
  void Spawn();
  std::vector<Particle> _particles;
  bool _playing = false;
  float _emitAccumulator = 0;
  float _playTime = 0;
  std::minstd_rand _rng;
};

}  // namespace engine
