#pragma once
// A tween of one value through a getter and a setter: floats, Vec2, Vec3,
// colours and rotations. The start value is read when the delay has passed, so a
// tween made right after setting a value starts from that value.
#include <functional>
#include <utility>

#include "engine/core/Math.h"
#include "engine/core/Tween.h"

namespace engine {

// How a tweened type blends and adds. Rotations blend along the shortest arc.
template <class T>
struct TweenBlend {
  static T Lerp(const T& a, const T& b, float t) { return a + (b - a) * t; }
  static T Add(const T& a, const T& b) { return a + b; }
};
template <>
struct TweenBlend<Quat> {
  static Quat Lerp(const Quat& a, const Quat& b, float t) { return Quat::Slerp(a, b, t); }
  static Quat Add(const Quat& a, const Quat& b) { return (a * b).Normalized(); }
};

template <class T>
class TweenValue : public Tween {
 public:
  using Getter = std::function<T()>;
  using Setter = std::function<void(const T&)>;

  TweenValue(Getter getter, Setter setter, T endValue, float duration)
      : Tween(duration), _get(std::move(getter)), _set(std::move(setter)), _endSetting(endValue) {}

  const T& startValue() const { return _start; }
  const T& endValue() const { return _end; }
  // The value the tween shows at cycle time t (seconds), once started.
  T ValueAt(float t) const {
    const float d = Cycle();
    return TweenBlend<T>::Lerp(_start, _end, Ease(ease(), d > 0 ? t / d : 1.0f));
  }

 protected:
  void Startup() override {
    _start = _get ? _get() : T{};
    _end = relative() ? TweenBlend<T>::Add(_start, _endSetting) : _endSetting;
  }
  void Render(float, float to, bool) override {
    if (_set) _set(ValueAt(to));
  }

 private:
  Getter _get;
  Setter _set;
  T _endSetting;
  T _start{};
  T _end{};
};

}  // namespace engine
