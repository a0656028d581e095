#pragma once
// Shakes and punches: an offset that wanders through a row of waypoints and
// comes back to zero at the end, so the shaken thing ends where it began.
//
// Shake: `vibrato` waypoints per second, each in a direction turned roughly half
// a turn from the previous one (give or take `randomness` degrees), within
// `strength` on every axis; with fadeOut the waypoints shrink linearly towards
// the end. Waypoints are drawn from engine::Random when the shake starts.
// Punch: waypoints alternate along the punch vector (the way back scaled by
// `elasticity`) and shrink towards the end.
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Tween.h"

namespace engine {

struct ShakeSettings {
  Vec3 strength{1, 1, 1};
  int vibrato = 10;
  float randomness = 90;  // degrees
  bool snapping = false;  // round the offset to whole units
  bool fadeOut = true;
};

class TweenShake : public Tween {
 public:
  // startup: reads the origin (called when the delay has passed); apply: shows an offset from it.
  using Begin = std::function<void()>;
  using Apply = std::function<void(Vec3 offset)>;

  static std::shared_ptr<TweenShake> MakeShake(float duration, const ShakeSettings& settings, Begin startup,
                                               Apply apply);
  static std::shared_ptr<TweenShake> MakePunch(float duration, Vec3 punch, int vibrato, float elasticity, Begin startup,
                                               Apply apply);

  TweenShake(float duration, Begin startup, Apply apply);
  // The offset at cycle time t (seconds), once started.
  Vec3 OffsetAt(float t) const;
  const std::vector<Vec3>& waypoints() const { return _points; }

 protected:
  void Startup() override;
  void Render(float, float to, bool) override;

 private:
  enum class Kind { Shake, Punch } _kind = Kind::Shake;
  ShakeSettings _settings;
  Vec3 _punch;
  float _elasticity = 1;
  Begin _startup;
  Apply _apply;
  std::vector<Vec3> _points;
};

}  // namespace engine
