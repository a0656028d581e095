#pragma once
// A view into the scene. Cameras draw in order of `depth` (lower first); one
// with a `targetTexture` draws into that named render target (which materials
// and interface images show as "rt:<name>"), the others draw to the screen,
// each over what the earlier ones drew.
//
// The main camera is the enabled camera tagged "MainCamera" that draws to the
// screen, else the first enabled one that draws to the screen.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/data/Fields.h"
#include "engine/render/Ray.h"
#include "engine/scene/Component.h"

namespace engine {

enum class CameraClearFlags {
  Background,  // the scene's background colour (render settings)
  SolidColor,  // this camera's backgroundColor
  Depth,       // keep the colour below, clear depth only (overlays)
  Nothing
};

class Camera : public Component {
  LO_COMPONENT(Camera)
 public:
  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  ~Camera() override;

  static Camera* main();
  // Enabled cameras in drawing order (depth, then the order they were enabled).
  static std::vector<Camera*> allCameras();
  // The same into a list the caller keeps (no allocation once it is big enough).
  static void AllCameras(std::vector<Camera*>& out);
  // Paints every pixel of what it draws into: it clears the colour or runs a
  // screen effect (which writes the whole picture).
  bool coversPicture() const;

  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.05f;
  float farClipPlane = 150;
  CameraClearFlags clearFlags = CameraClearFlags::Background;
  Color backgroundColor{0, 0, 0, 1};
  float depth = 0;
  int cullingMask = ~0;  // layers this camera draws
  // Render target name; empty draws to the screen.
  std::string targetTexture;
  int targetWidth = 640, targetHeight = 480;

  bool HasTarget() const { return !targetTexture.empty(); }
  // Size in pixels of what the camera draws into: its target, or the screen.
  Vec2 pixelSize() const;
  float aspect() const;

  Mat4 projectionMatrix() const;
  Mat4 projectionMatrix(float aspect) const;
  Mat4 worldToCameraMatrix() const;  // view matrix (scale of the transform ignored)
  Mat4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

  // Pixels from the bottom-left corner of what the camera draws into.
  Ray ScreenPointToRay(Vec2 pixel) const;
  // 0..1 over the camera's picture, (0, 0) bottom-left.
  Ray ViewportPointToRay(Vec2 viewport) const;
  // x, y in pixels (bottom-left origin); z = distance in front of the camera
  // along its view direction (negative behind it).
  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 WorldToViewportPoint(Vec3 world) const;
  // x, y in pixels, z = distance in front of the camera.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
};

}  // namespace engine

LO_ENUM_NAMES(engine::CameraClearFlags, "background", "solidColor", "depth", "nothing");
