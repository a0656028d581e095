/*
 * Each function builds a tween whose callbacks read and write one interface element, and returns
 * its handle to the caller. The callbacks hold the element by reference, so the tween must not
 * outlive it; SetTarget names that element as the one the tween belongs to.
 */
#include "engine/ui/UiTweens.h"

#include <memory>

#include "engine/core/TweenManager.h"

namespace engine {

TweenHandle DoFade(CanvasGroup& g, float to, float duration) {
  return TweenManager::Get()
      .To<float>([&g] { return g.alpha(); }, [&g](const float& a) { g.SetAlpha(a); }, to, duration)
      .SetTarget(&g);
}

TweenHandle DoFade(Graphic& g, float to, float duration) {
  return TweenManager::Get()
      .To<float>([&g] { return g.alpha(); }, [&g](const float& a) { g.SetAlpha(a); }, to, duration)
      .SetTarget(&g);
}

TweenHandle DoColor(Graphic& g, Color to, float duration) {
  return TweenManager::Get()
      .To<Color>([&g] { return g.color(); }, [&g](const Color& c) { g.SetColor(c); }, to, duration)
      .SetTarget(&g);
}

TweenHandle DoFillAmount(Image& image, float to, float duration) {
  return TweenManager::Get()
      .To<float>([&image] { return image.fillAmount(); }, [&image](const float& f) { image.SetFillAmount(f); }, to,
                 duration)
      .SetTarget(&image);
}

TweenHandle DoAnchorPos(RectTransform& r, Vec2 to, float duration) {
  return TweenManager::Get()
      .To<Vec2>([&r] { return r.anchoredPosition(); }, [&r](const Vec2& p) { r.SetAnchoredPosition(p); }, to, duration)
      .SetTarget(&r);
}

TweenHandle DoAnchorPosX(RectTransform& r, float to, float duration) {
  return TweenManager::Get()
      .To<float>([&r] { return r.anchoredPosition().x; },
                 [&r](const float& x) {
                   // Only x is tweened. y is read afresh at each step, so a DoAnchorPosY running
                   // on the same element keeps its progress.
                   r.SetAnchoredPosition({x, r.anchoredPosition().y});
                 },
                 to, duration)
      .SetTarget(&r);
}

TweenHandle DoAnchorPosY(RectTransform& r, float to, float duration) {
  return TweenManager::Get()
      .To<float>([&r] { return r.anchoredPosition().y; },
                 [&r](const float& y) {
                   r.SetAnchoredPosition({r.anchoredPosition().x, y});
                 },
                 to, duration)
      .SetTarget(&r);
}

TweenHandle DoShakeAnchorPos(RectTransform& r, float duration, const ShakeSettings& settings) {
  ShakeSettings s = settings;
  s.strength.z = 0;
  // Both callbacks need the same origin after this function has returned, so they share it on the
  // heap. The first stores the current position and the second sets that position plus the offset:
  // origin (10, 20) and offset (3, -2) give (13, 18), so offsets do not pile up.
  auto origin = std::make_shared<Vec2>();
  return TweenManager::Get()
      .Shake(
          duration, s, [origin, &r] { *origin = r.anchoredPosition(); },
          [origin, &r](Vec3 off) {
            r.SetAnchoredPosition(*origin + Vec2{off.x, off.y});
          })
      .SetTarget(&r);
}

}  // namespace engine
