/*
 * Turns a camera's fields and transform into matrices, rays and point conversions, and keeps
 * enabled cameras in a shared RenderList<Camera> that main() and AllCameras() search. OnEnable
 * adds a camera and OnDisable takes it out, so those lookups see just the enabled ones. The
 * conversions build on each other: pixels are divided by pixelSize() into 0..1 viewport values,
 * which go through the inverse view-projection matrix to become a ray. No result is cached, so
 * each call reflects the current fields, transform and picture size.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/data/Fields.h"
#include "engine/render/PostProcess.h"
#include "engine/render/RenderList.h"
#include "engine/render/ScreenEffect.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

namespace engine {

LO_REGISTER_COMPONENT(Camera);

void Camera::Fields(FieldVisitor& v) {
  v("fieldOfView", fieldOfView);
  v("nearClipPlane", nearClipPlane);
  v("farClipPlane", farClipPlane);
  v("clearFlags", clearFlags);
  v("backgroundColor", backgroundColor);
  v("depth", depth);
  v("cullingMask", cullingMask);
  v("targetTexture", targetTexture);
  v("targetWidth", targetWidth);
  v("targetHeight", targetHeight);
  if (v.reading()) {
    if (targetWidth < 1 || targetHeight < 1 || targetWidth > 4096 || targetHeight > 4096)
      v.context().Fail("render target size must be 1 to 4096 pixels a side");
    // Written as negated comparisons so that a NaN plane fails too, since comparing with NaN gives
    // false.
    if (!(nearClipPlane > 0) || !(farClipPlane > nearClipPlane))
      v.context().Fail("clip planes must satisfy 0 < nearClipPlane < farClipPlane");
  }
}

void Camera::OnEnable() { RenderList<Camera>::Add(this); }
void Camera::OnDisable() { RenderList<Camera>::Remove(this); }
// Removes here as well, so that a camera destroyed while still listed leaves no dangling pointer.
Camera::~Camera() { RenderList<Camera>::Remove(this); }

Camera* Camera::main() {
  Camera* first = nullptr;
  for (Camera* c : RenderList<Camera>::Items()) {
    if (c->HasTarget() || c->IsDestroyRequested() || c->gameObject().IsDestroyRequested()) continue;
    if (c->gameObject().CompareTag("MainCamera")) return c;
    // Only a fallback: the loop goes on because a tagged camera later in the list still wins. With
    // no candidate at all the result is null.
    if (!first) first = c;
  }
  return first;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> r;
  AllCameras(r);
  return r;
}

// Replaces what the list held. Unlike main(), it keeps cameras that draw to a target or await
// destruction.
void Camera::AllCameras(std::vector<Camera*>& out) {
  out.assign(RenderList<Camera>::Items().begin(), RenderList<Camera>::Items().end());
  // Insertion sort: stable, in place (std::stable_sort may allocate), and the list is short.
  for (size_t i = 1; i < out.size(); ++i)
    for (size_t j = i; j > 0 && out[j]->depth < out[j - 1]->depth; --j) std::swap(out[j], out[j - 1]);
}

bool Camera::coversPicture() const {
  if (clearFlags == CameraClearFlags::Background || clearFlags == CameraClearFlags::SolidColor) return true;
  const ScreenEffect* fx = gameObject().GetComponent<ScreenEffect>();
  if (fx && fx->isActiveAndEnabled()) return true;
  // The film look draws offscreen from a cleared picture too (screen cameras only).
  const PostProcess* film = HasTarget() ? nullptr : gameObject().GetComponent<PostProcess>();
  return film && film->isActiveAndEnabled() && PostProcess::allowed();
}

Vec2 Camera::pixelSize() const {
  if (HasTarget()) return {static_cast<float>(targetWidth), static_cast<float>(targetHeight)};
  if (Engine::Exists()) return Engine::Get().input().screenSize();
  return {1280, 720};
}

float Camera::aspect() const {
  Vec2 s = pixelSize();
  return s.y > 0 ? s.x / s.y : 1.0f;
}

Mat4 Camera::projectionMatrix() const { return projectionMatrix(aspect()); }

Mat4 Camera::projectionMatrix(float a) const { return Mat4::Perspective(fieldOfView, a, nearClipPlane, farClipPlane); }

Mat4 Camera::worldToCameraMatrix() const {
  const Transform& t = transform();
  // Unit scale keeps a scaled object from stretching the view.
  return Mat4::TRS(t.position(), t.rotation(), Vec3::One()).Inverse();
}

Ray Camera::ViewportPointToRay(Vec2 vp) const {
  Mat4 inv = viewProjectionMatrix().Inverse();
  float x = vp.x * 2 - 1, y = vp.y * 2 - 1;
  Vec3 nearPoint = inv.MultiplyPoint({x, y, -1});
  Vec3 farPoint = inv.MultiplyPoint({x, y, 1});
  return Ray(nearPoint, farPoint - nearPoint);
}

Ray Camera::ScreenPointToRay(Vec2 px) const {
  Vec2 s = pixelSize();
  return ViewportPointToRay({px.x / s.x, px.y / s.y});
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  Vec3 view = worldToCameraMatrix().MultiplyPoint(world);
  Vec4 clip = projectionMatrix() * Vec4{view.x, view.y, view.z, 1};
  // Keeps the division finite for a point in the camera's own plane. Behind the camera w is
  // negative, which mirrors x and y, so callers must check the sign of z first.
  float w = std::fabs(clip.w) > 1e-9f ? clip.w : 1e-9f;
  return {(clip.x / w + 1) * 0.5f, (clip.y / w + 1) * 0.5f, -view.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  Vec3 v = WorldToViewportPoint(world);
  Vec2 s = pixelSize();
  return {v.x * s.x, v.y * s.y, v.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  Ray r = ScreenPointToRay({screen.x, screen.y});
  // The ray's direction is not the view axis off centre: scale to the depth.
  Vec3 fwd = transform().forward();
  float along = Dot(r.direction, fwd);
  Vec3 camPos = transform().position();
  float nearDist = Dot(r.origin - camPos, fwd);
  // The origin already lies nearDist ahead, so only the rest is travelled: depth 10, nearDist 0.05
  // and along 0.8 give t = 9.95 / 0.8, about 12.44. A ray nearly square to the view axis, or
  // pointing back, yields its origin.
  float t = along > 1e-6f ? (screen.z - nearDist) / along : 0;
  return r.origin + r.direction * t;
}

}  // namespace engine
