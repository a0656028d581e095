#pragma once
// Tween shortcuts for interface elements. Like the transform shortcuts, each
// tween is tied to the element it changes and dies with it.
#include "engine/core/TweenHandle.h"
#include "engine/core/TweenShake.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// The group's alpha.
TweenHandle DoFade(CanvasGroup& group, float to, float duration);
// A graphic's alpha, keeping its colour.
TweenHandle DoFade(Graphic& graphic, float to, float duration);
TweenHandle DoColor(Graphic& graphic, Color to, float duration);
TweenHandle DoFillAmount(Image& image, float to, float duration);
// The anchored position (what the layout reads; a local position would be overwritten).
TweenHandle DoAnchorPos(RectTransform& rect, Vec2 to, float duration);
TweenHandle DoAnchorPosX(RectTransform& rect, float to, float duration);
TweenHandle DoAnchorPosY(RectTransform& rect, float to, float duration);
// Shakes the anchored position (strength x and y; z is ignored) and ends where it began.
TweenHandle DoShakeAnchorPos(RectTransform& rect, float duration, const ShakeSettings& settings = {});

}  // namespace engine
