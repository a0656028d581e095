// Draws small scenes through the real renderer in an offscreen GL ES context
// and reads pixels back. Skipped where no GL ES 3 context can be made.
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/data/SceneLoader.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenEffect.h"
#include "engine/render/SkinnedModelRenderer.h"
#include "engine/render/StaticBatches.h"
#include "engine/scene/Engine.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/render/GlSceneFixture.h"

using namespace engine;

namespace {

constexpr int W = 480, H = 270;
using engine::fixtures::Rgb;

class GlRender : public engine::fixtures::GlSceneTest<W, H> {
 protected:
  SceneObject* Object(const std::string& name, Vec3 pos, Vec3 euler = {}, Vec3 scale = {1, 1, 1}) {
    SceneObject* o = scene->CreateObject(name);
    o->transform().SetLocalPosition(pos);
    o->transform().SetLocalEulerAngles(euler);
    o->transform().SetLocalScale(scale);
    return o;
  }
  MeshRenderer* Mesh(const std::string& name, PrimitiveType t, Vec3 pos, Vec3 scale, Color c) {
    auto* m = Object(name, pos, {}, scale)->AddComponent<MeshRenderer>();
    m->mesh = t;
    m->material.color = c;
    return m;
  }
  Camera* MainCamera(Vec3 pos, Vec3 euler) {
    SceneObject* o = Object("Main Camera", pos, euler);
    o->tag = "MainCamera";
    return o->AddComponent<Camera>();
  }
  Light* PointLight(Vec3 pos, float intensity, float range, Color c = {1, 0.8f, 0.55f, 1}) {
    auto* l = Object("Lamp", pos)->AddComponent<Light>();
    l->type = LightType::Point;
    l->intensity = intensity;
    l->range = range;
    l->color = c;
    return l;
  }
  // A spot light at `pos` turned by `euler` (-90 on x points it down), in the light's own colour.
  Light* SpotLight(const std::string& name, Vec3 pos, Vec3 euler, float angle, float intensity, float range) {
    auto* l = Object(name, pos, euler)->AddComponent<Light>();
    l->type = LightType::Spot;
    l->spotAngle = angle;
    l->intensity = intensity;
    l->range = range;
    return l;
  }
  // A board held 2 m over a grey floor in the dark, a spot light straight above it, a camera looking on.
  struct BoardScene {
    MeshRenderer* board;
    Camera* cam;
    Light* spot;
  };
  BoardScene BoardUnderASpot() {
    scene->renderSettings.ambient = {0, 0, 0, 1};
    Mesh("Floor", PrimitiveType::Plane, {0, 0, 0}, {20, 1, 20}, {0.6f, 0.6f, 0.6f, 1});
    MeshRenderer* board = Mesh("Board", PrimitiveType::Box, {0, 2, 0}, {1, 0.1f, 1}, {0.5f, 0.5f, 0.5f, 1});
    Camera* cam = MainCamera({0, 3, 6}, {-30, 0, 0});
    return {board, cam, SpotLight("Spot", {0, 5, 0}, {-90, 0, 0}, 90, 4, 12)};
  }
  void NightScene() {
    scene->renderSettings.ambient = {0.03f, 0.03f, 0.05f, 1};
    scene->renderSettings.fog = true;
    scene->renderSettings.fogColor = {0.02f, 0.025f, 0.035f, 1};
    scene->renderSettings.fogDensity = 0.08f;
    scene->renderSettings.background = scene->renderSettings.fogColor;
  }
};

}  // namespace

TEST_F(GlRender, LampLightsTheFloorAndSwitchingItOffDarkens) {
  NightScene();
  Mesh("Floor", PrimitiveType::Plane, {0, 0, 0}, {20, 1, 20}, {0.5f, 0.5f, 0.5f, 1});
  MainCamera({0, 3, 6}, {-30, 0, 0});
  Light* lamp = PointLight({0, 1.5f, 0}, 3, 6);
  lamp->halo = 0.6f;
  Frame();
  // The floor right under the lamp is where the camera's view crosses y = 0
  // at about a third of the way up the picture.
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  Vec3 under = cam->WorldToScreenPoint({0, 0, 0});
  Rgb lit = Pixel(static_cast<int>(under.x), static_cast<int>(under.y));
  Vec3 far = cam->WorldToScreenPoint({5, 0, -5});
  Rgb edge = Pixel(static_cast<int>(far.x), static_cast<int>(far.y));
  EXPECT_GT(lit.sum(), 150) << "the patch under the lamp is lit";
  EXPECT_GT(lit.r, lit.b) << "a warm lamp";
  EXPECT_LT(edge.sum(), lit.sum() / 4) << "beyond the lamp's reach the night stays dark";
  Vec3 bulb = cam->WorldToScreenPoint({0, 1.5f, 0});
  Rgb glow = Pixel(static_cast<int>(bulb.x), static_cast<int>(bulb.y));
  EXPECT_GT(glow.sum(), lit.sum()) << "the bulb's halo";

  lamp->SetEnabled(false);
  Frame();
  Rgb off = Pixel(static_cast<int>(under.x), static_cast<int>(under.y));
  EXPECT_LT(off.sum(), 30) << "a switched-off lamp gives no light";
  EXPECT_LT(Pixel(static_cast<int>(bulb.x), static_cast<int>(bulb.y)).sum(), 30) << "and no glow";
  lamp->gameObject().SetActive(true);
  lamp->SetEnabled(true);
  lamp->gameObject().SetActive(false);
  Frame();
  EXPECT_LT(Pixel(static_cast<int>(under.x), static_cast<int>(under.y)).sum(), 30) << "a hidden lamp neither";
}

TEST_F(GlRender, SpotLightLightsOnlyItsCone) {
  scene->renderSettings.ambient = {0, 0, 0, 1};
  Mesh("Floor", PrimitiveType::Plane, {0, 0, 0}, {20, 1, 20}, {0.6f, 0.6f, 0.6f, 1});
  Camera* cam = MainCamera({0, 8, 0.01f}, {-90, 0, 0});
  SpotLight("Spot", {0, 3, 0}, {-90, 0, 0}, 40, 4, 10);  // pointing down
  Frame();
  Vec3 centre = cam->WorldToScreenPoint({0, 0, 0});
  Vec3 outside = cam->WorldToScreenPoint({2.5f, 0, 0});  // 40 degrees off the axis from 3 m up
  EXPECT_GT(Pixel(int(centre.x), int(centre.y)).sum(), 120);
  EXPECT_LT(Pixel(int(outside.x), int(outside.y)).sum(), 10);
}

TEST_F(GlRender, ShadowCastingSpotLightDarkensTheGroundBehindThings) {
  auto [board, cam, spot] = BoardUnderASpot();
  Vec3 behind = cam->WorldToScreenPoint({0, 0, 0.6f});     // under the board, as the lamp sees it
  Vec3 beside = cam->WorldToScreenPoint({1.6f, 0, 0.6f});  // in the open
  auto px = [&](Vec3 p) { return Pixel(static_cast<int>(p.x), static_cast<int>(p.y)).sum(); };

  Frame();
  int litBehind = px(behind);
  EXPECT_GT(litBehind, 150) << "without shadows the light passes through";
  spot->shadows = true;
  Frame();
  EXPECT_LT(px(behind), litBehind / 4) << "the board's shadow";
  EXPECT_GT(px(beside), 150) << "the open ground stays lit";
  EXPECT_EQ(engine->GetSubsystem<Renderer>().stats().shadowMaps, 1);
  board->castShadows = false;
  Frame();
  EXPECT_GT(px(behind), litBehind * 3 / 4) << "a thing that casts no shadow lets the light by";
}

// Two shadowed lamps, each over its own patch of floor: the patch in the
// second map's light alone is drawn with its first shadow slot turned to the
// second map, so each board must still throw its own shadow, frame after frame.
TEST_F(GlRender, EachOfTwoShadowedLampsDarkensTheGroundBehindItsOwnBoard) {
  scene->renderSettings.ambient = {0, 0, 0, 1};
  Camera* cam = MainCamera({-2, 9, 20}, {-25, 0, 0});  // nearer the left lamp: it takes the first map
  Light* lamps[2];
  for (int side = 0; side < 2; ++side) {
    float x = side == 0 ? -10.0f : 10.0f;  // each out of the other lamp's reach
    Mesh(side == 0 ? "Left floor" : "Right floor", PrimitiveType::Plane, {x, 0, 0}, {4, 1, 4}, {0.6f, 0.6f, 0.6f, 1});
    Mesh(side == 0 ? "Left board" : "Right board", PrimitiveType::Box, {x, 2, 0}, {1, 0.1f, 1},
         {0.5f, 0.5f, 0.5f, 1});
    lamps[side] = SpotLight(side == 0 ? "Left lamp" : "Right lamp", {x, 5, 0}, {-90, 0, 0}, 90, 4, 12);
    lamps[side]->shadows = true;
  }
  auto px = [&](Vec3 world) {
    Vec3 p = cam->WorldToScreenPoint(world);
    return Pixel(static_cast<int>(p.x), static_cast<int>(p.y)).sum();
  };
  for (int frame = 0; frame < 3; ++frame) {
    Frame();
    ASSERT_EQ(engine->GetSubsystem<Renderer>().stats().shadowMaps, 2);
    for (int side = 0; side < 2; ++side) {
      float x = side == 0 ? -10.0f : 10.0f;
      int open = px({x + 1.6f, 0, 0.6f}), behind = px({x, 0, 0.6f});
      EXPECT_GT(open, 120) << "side " << side << ", frame " << frame << ": the open ground is lit";
      EXPECT_LT(behind, open / 4) << "side " << side << ", frame " << frame << ": its board's shadow";
    }
  }
}

// Ground in both lamps' light is drawn right after ground in the second
// lamp's alone, whose first slot reads the second map: the first slot must be
// turned back to the first map, or the left board's shadow is looked up in
// the right lamp's map, where there is none.
TEST_F(GlRender, GroundInBothShadowedLampsLightTakesEachLampsOwnShadow) {
  scene->renderSettings.ambient = {0, 0, 0, 1};
  Camera* cam = MainCamera({-3, 8, 12}, {-35, 0, 0});  // nearer the left lamp: it takes the first map
  Mesh("Shared floor", PrimitiveType::Plane, {0, 0, 0}, {8, 1, 8}, {0.6f, 0.6f, 0.6f, 1});
  Mesh("Right floor", PrimitiveType::Plane, {6, 0, 0}, {2, 1, 2}, {0.6f, 0.6f, 0.6f, 1});  // outside the left lamp's cone
  Mesh("Left board", PrimitiveType::Box, {-2, 2, 0}, {1, 0.1f, 1}, {0.5f, 0.5f, 0.5f, 1});
  Light* left = SpotLight("Left lamp", {-2, 5, 0}, {-90, 0, 0}, 60, 4, 15);
  Light* right = SpotLight("Right lamp", {3, 5, 0}, {-90, 0, 0}, 130, 4, 20);
  left->shadows = right->shadows = true;
  auto px = [&](Vec3 world) { return PixelAt(*cam, world).sum(); };
  for (int frame = 0; frame < 2; ++frame) {
    Frame();
    ASSERT_EQ(engine->GetSubsystem<Renderer>().stats().shadowMaps, 2);
    int open = px({-2, 0, 1.2f}), behind = px({-2, 0, 0});
    EXPECT_GT(px({6, 0, 0}), 60) << "frame " << frame << ": the right floor is in the right lamp's light";
    EXPECT_GT(open, 150) << "frame " << frame << ": both lamps light the open ground";
    // Only the right lamp's light reaches under the board: well under both.
    EXPECT_LT(behind, open * 3 / 4) << "frame " << frame << ": the left board's shadow";
  }
}

TEST_F(GlRender, FogSwallowsFarThings) {
  scene->renderSettings.fog = true;
  scene->renderSettings.fogColor = {0.0f, 0.0f, 0.4f, 1};
  scene->renderSettings.fogDensity = 0.15f;
  scene->renderSettings.background = {0, 0, 0.4f, 1};
  Camera* cam = MainCamera({0, 0, 0}, {});
  auto* nearBox = Mesh("Near", PrimitiveType::Box, {-1, 0, -3}, {1, 1, 1}, {1, 1, 1, 1});
  auto* farBox = Mesh("Far", PrimitiveType::Box, {8, 0, -30}, {4, 4, 4}, {1, 1, 1, 1});
  nearBox->material.unlit = farBox->material.unlit = true;
  Frame();
  Vec3 n = cam->WorldToScreenPoint({-1, 0, -3}), f = cam->WorldToScreenPoint({8, 0, -30});
  Rgb pn = Pixel(int(n.x), int(n.y)), pf = Pixel(int(f.x), int(f.y));
  EXPECT_GT(pn.r, 150) << "near: mostly its own white";
  EXPECT_LT(pf.r, 20) << "far: all but gone into the fog";
  EXPECT_GT(pf.b, 90);
}

TEST_F(GlRender, CullingMaskHidesOtherLayers) {
  Camera* cam = MainCamera({0, 0, 0}, {});
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = {0, 0, 0, 1};
  auto* box = Mesh("Box", PrimitiveType::Box, {0, 0, -3}, {1, 1, 1}, {1, 0, 0, 1});
  box->material.unlit = true;
  box->gameObject().layer = 5;
  Frame();
  EXPECT_GT(Pixel(W / 2, H / 2).r, 200);
  cam->cullingMask = ~(1 << 5);
  Frame();
  EXPECT_LT(Pixel(W / 2, H / 2).r, 10);
}

TEST_F(GlRender, CameraPictureShowsOnAScreenThroughItsRenderTarget) {
  // A security camera looks at a red box far away; a monitor in front of the
  // main camera shows its picture.
  auto* secCam = Object("Camera1", {100, 0, 0})->AddComponent<Camera>();
  secCam->targetTexture = "Camera1";
  secCam->targetWidth = 64;
  secCam->targetHeight = 48;
  secCam->clearFlags = CameraClearFlags::SolidColor;
  secCam->backgroundColor = {0, 0, 0, 1};
  auto* red = Mesh("Red", PrimitiveType::Box, {100, 0, -2}, {3, 3, 1}, {1, 0, 0, 1});
  red->material.unlit = true;
  MainCamera({0, 0, 0}, {});
  auto* monitor = Mesh("Monitor", PrimitiveType::Quad, {0, 0, -2}, {2, 2, 1}, {1, 1, 1, 1});
  monitor->material.unlit = true;
  monitor->material.texture = "rt:Camera1";
  EXPECT_EQ(Camera::main()->gameObject().name, "Main Camera") << "a camera with a target is never the main one";
  Frame();
  Rgb c = Pixel(W / 2, H / 2);
  EXPECT_GT(c.r, 200);
  EXPECT_LT(c.g + c.b, 30);
  EXPECT_NE(engine->GetSubsystem<Renderer>().RenderTargetTexture("Camera1"), 0u);
}

TEST_F(GlRender, ScreenEffectPresetSwapsAtTheNextFrame) {
  NightScene();
  Mesh("Floor", PrimitiveType::Plane, {0, 0, 0}, {20, 1, 20}, {0.5f, 0.45f, 0.4f, 1});
  Mesh("Box", PrimitiveType::Box, {0.8f, 0.5f, -1}, {1, 1, 1}, {0.3f, 0.35f, 0.5f, 1});
  PointLight({0, 2, 0}, 2, 7);
  Camera* cam = MainCamera({0, 1.7f, 4}, {-15, 0, 0});
  auto* fx = cam->gameObject().AddComponent<ScreenEffect>();
  fx->SetPreset(ScreenEffectPreset::Normal());
  Frame();
  Rgb normal = Pixel(W / 2, H / 3);
  Shot("crt-normal");
  fx->SetPreset(ScreenEffectPreset::NightVision());
  Frame();
  Rgb night = Pixel(W / 2, H / 3);
  Shot("crt-night-vision");
  EXPECT_GT(night.g, night.r + 20) << "night vision is green";
  EXPECT_GT(night.g, night.b + 20);
  EXPECT_GT(night.g, std::max({normal.r, normal.g, normal.b})) << "and brighter than the plain picture";
  EXPECT_LT(Pixel(1, 1).sum(), 15) << "the rounded tube leaves the corner dark";
}

TEST_F(GlRender, OutlineRingsTheThingOnlyWhileEnabled) {
  Camera* cam = MainCamera({0, 0, 0}, {});
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = {0, 0, 0, 1};
  auto* box = Mesh("Item", PrimitiveType::Box, {0, 0, -5}, {1, 1, 1}, {0.2f, 0.2f, 0.2f, 1});
  box->material.unlit = true;
  auto* outline = box->gameObject().AddComponent<Outline>();
  outline->color = {0, 1, 0, 1};
  outline->width = 20;  // 5 pixels at this small height
  // Just right of the box's right face, on the horizon line.
  Vec3 rightEdge = cam->WorldToScreenPoint({0.5f, 0, -4.5f});
  int x = static_cast<int>(rightEdge.x) + 2, y = H / 2;
  Frame();
  EXPECT_LT(Pixel(x, y).g, 10) << "an outline starts switched off";
  outline->SetEnabled(true);
  Frame();
  EXPECT_GT(Pixel(x, y).g, 200) << "the band outside the silhouette";
  EXPECT_LT(Pixel(W / 2, H / 2).g, 80) << "the thing itself keeps its colour";
  outline->SetEnabled(false);
  Frame();
  EXPECT_LT(Pixel(x, y).g, 10);
}

TEST_F(GlRender, GuideLineAndParticlesDraw) {
  Camera* cam = MainCamera({0, 2, 0}, {-90, 0, 0});
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = {0, 0, 0, 1};
  auto* line = Object("Guide", {})->AddComponent<LineRenderer>();
  line->pattern = LinePattern::Solid;
  line->width = 0.3f;
  line->material.color = {0, 0, 1, 1};
  line->SetPositions({{-1, 0, 0}, {1, 0, 0}});
  auto* fire = Object("Fire", {0, 0, -0.8f})->AddComponent<ParticleEmitter>();
  fire->startColor = {1, 0.5f, 0, 1};
  fire->endColor = {1, 0.5f, 0, 1};
  fire->speed = 0;
  fire->radius = 0;
  fire->startSize = fire->endSize = 0.4f;
  fire->Emit(5);
  Frame();
  Vec3 onLine = cam->WorldToScreenPoint({0.6f, 0, 0});
  EXPECT_GT(Pixel(int(onLine.x), int(onLine.y)).b, 200);
  Vec3 atFire = cam->WorldToScreenPoint({0, 0, -0.8f});
  Rgb f = Pixel(int(atFire.x), int(atFire.y));
  EXPECT_GT(f.r, 200) << "additive particles add up";
  EXPECT_EQ(engine->GetSubsystem<Renderer>().stats().lines, 1);
}

TEST_F(GlRender, NightStreetForPeopleToLookAt) {
  // The look of the game: a dark, foggy street lit by two lamps, a kiosk with
  // a lit window, a small fire. The picture is for people; the checks are
  // that the lamps' pools stand out of the dark and the far street fades.
  NightScene();
  scene->renderSettings.fogDensity = 0.06f;
  auto* street = Mesh("Street", PrimitiveType::Plane, {0, 0, 0}, {40, 1, 40}, {0.4f, 0.4f, 0.42f, 1});
  street->material.texture = "builtin:grain";
  street->material.mainTextureScale = {12, 12};
  auto* kiosk = Mesh("Kiosk", PrimitiveType::Box, {0, 1.25f, -10}, {3.5f, 2.5f, 2.5f}, {0.5f, 0.22f, 0.16f, 1});
  kiosk->material.texture = "builtin:grain";
  auto* window = Mesh("Window", PrimitiveType::Quad, {0, 1.4f, -8.74f}, {2, 0.9f, 1}, {0.1f, 0.1f, 0.1f, 1});
  window->material.emission = {0.55f, 0.5f, 0.3f, 1};
  PointLight({0, 1.4f, -8.2f}, 2.0f, 5, {1, 0.85f, 0.5f, 1});  // the window's glow on the pavement
  Mesh("Crate", PrimitiveType::Box, {1.2f, 0.4f, -3.5f}, {0.8f, 0.8f, 0.8f}, {0.5f, 0.42f, 0.3f, 1});
  Mesh("Bin", PrimitiveType::Cylinder, {-2.2f, 0.5f, -5}, {0.6f, 0.5f, 0.6f}, {0.2f, 0.3f, 0.25f, 1});
  for (float x : {-3.5f, 3.5f}) {
    // A pole with an arm; the lamp hangs over the street from the arm's end.
    float hx = x * 0.8f;
    Mesh("Pole", PrimitiveType::Cylinder, {x, 1.7f, -5}, {0.12f, 1.7f, 0.12f}, {0.15f, 0.15f, 0.15f, 1});
    Mesh("Arm", PrimitiveType::Box, {(x + hx) / 2, 3.35f, -5}, {std::fabs(x - hx) + 0.1f, 0.08f, 0.08f},
         {0.15f, 0.15f, 0.15f, 1});
    auto* bulb = Mesh("Bulb", PrimitiveType::Sphere, {hx, 3.2f, -5}, {0.25f, 0.25f, 0.25f}, {1, 0.85f, 0.6f, 1});
    bulb->material.unlit = true;
    bulb->castShadows = false;  // the light sits inside it
    PointLight({hx, 3.0f, -5}, 2.0f, 4)->halo = 1.2f;
    // The lamp's head throws its light down, with shadows.
    auto* head = SpotLight("LampHead", {hx, 3.05f, -5}, {-90, 0, 0}, 120, 9, 9);
    head->shadows = true;
  }
  auto* fire = Object("Fire", {1.2f, 0.85f, -3.5f})->AddComponent<ParticleEmitter>();
  fire->acceleration = {0, 1.5f, 0};
  fire->speed = 0.5f;
  fire->radius = 0.2f;
  fire->rate = 60;
  fire->lifetime = 0.8f;
  for (int i = 0; i < 30; ++i) Frame();
  Camera* cam = MainCamera({0, 1.7f, 3}, {-10, 0, 0});
  Frame();
  Shot("night-street");
  Vec3 pool = cam->WorldToScreenPoint({-3.5f, 0, -4});    // in front of the pole's foot
  Vec3 between = cam->WorldToScreenPoint({0, 0, -1.5f});  // out of every lamp's reach
  Vec3 farStreet = cam->WorldToScreenPoint({-6, 0, -25});
  Rgb p = Pixel(int(pool.x), int(pool.y)), b = Pixel(int(between.x), int(between.y));
  EXPECT_GT(p.sum(), 2 * b.sum()) << "a pool of light under the lamp";
  EXPECT_LT(std::abs(Pixel(int(farStreet.x), int(farStreet.y)).sum() - (5 + 6 + 9)), 25) << "the far street is fog";
}

TEST_F(GlRender, InterfaceDrawsOverTheSceneWithTextAndACameraPicture) {
  // A security camera sees a green box; the interface shows its picture, a
  // red panel and a line of Cyrillic and Turkish text over a dark scene.
  auto* secCam = Object("Camera2", {50, 0, 0})->AddComponent<Camera>();
  secCam->targetTexture = "Camera2";
  secCam->clearFlags = CameraClearFlags::SolidColor;
  auto* green = Mesh("Green", PrimitiveType::Box, {50, 0, -2}, {4, 4, 1}, {0, 1, 0, 1});
  green->material.unlit = true;
  Camera* cam = MainCamera({0, 0, 0}, {});
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = {0, 0, 0.3f, 1};
  SceneLoader::LoadJsonInto(*scene, Json::parse(R"({"objects": [
    {"name": "Canvas", "rectTransform": {}, "components": [{"type": "Canvas", "referenceResolution": [480, 270]}],
     "children": [
      {"name": "Panel", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
        "sizeDelta": [100, 60]}, "components": [{"type": "Image", "color": [1, 0, 0, 1]}]},
      {"name": "Monitor", "rectTransform": {"anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
        "sizeDelta": [120, 90]}, "components": [{"type": "Image", "renderTarget": "Camera2"}]},
      {"name": "Caption", "rectTransform": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
        "sizeDelta": [0, 60]},
       "components": [{"type": "Text", "text": "Ночная смена · Şiş İğ", "fontSize": 36, "color": [1, 1, 1, 1]}]}
     ]}]})"),
                            "interface.json");
  engine->GetSubsystem<UiSystem>();
  Frame();
  Shot("interface");
  Rgb panel = Pixel(20, 20);
  EXPECT_GT(panel.r, 200);
  EXPECT_LT(panel.b, 30) << "the panel covers the scene";
  Rgb monitor = Pixel(W - 40, 40);
  EXPECT_GT(monitor.g, 200) << "the camera's picture";
  EXPECT_LT(monitor.r, 30);
  int bright = 0;
  for (int x = 0; x < W; x += 2)
    for (int y = H - 50; y < H - 5; y += 2) bright += Pixel(x, y).sum() > 500;
  EXPECT_GT(bright, 20) << "the caption's glyphs";
  EXPECT_GT(engine->GetSubsystem<Renderer>().stats().uiBatches, 0);
  Rgb sky = Pixel(W / 2, H / 2);
  EXPECT_GT(sky.b, 60) << "the scene shows where the interface leaves it";
}

TEST_F(GlRender, CamerasNobodySeesDrawNothing) {
  // A street camera under the player's, a security camera whose picture a
  // monitor may show, and a full-screen camera view that may cover the player's.
  Camera* street = Object("Street", {0, 1, 5})->AddComponent<Camera>();
  street->depth = -1;
  street->clearFlags = CameraClearFlags::SolidColor;
  street->backgroundColor = {0, 1, 0, 1};
  Camera* player = MainCamera({0, 0, 0}, {});
  player->clearFlags = CameraClearFlags::SolidColor;
  player->backgroundColor = {0, 0, 1, 1};
  auto* security = Object("Security", {100, 0, 0})->AddComponent<Camera>();
  security->targetTexture = "Security";
  security->targetWidth = 32;
  security->targetHeight = 24;
  MeshRenderer* monitor = Mesh("Monitor", PrimitiveType::Quad, {0, 0, -2}, {0.5f, 0.5f, 1}, {1, 1, 1, 1});
  monitor->material.unlit = true;
  monitor->material.texture = "rt:Security";
  SceneObject* view = Object("CameraView", {100, 0, 0});
  Camera* viewCam = view->AddComponent<Camera>();
  viewCam->depth = 10;
  viewCam->clearFlags = CameraClearFlags::Depth;
  view->SetActive(false);

  struct Case {
    const char* what;
    std::function<void()> set;
    std::vector<std::string> drawn;  // camera objects, in drawing order
  };
  std::vector<Case> cases{
      {"the player's camera clears over the street camera; the monitor is in view", [] {}, {"Security", "Main Camera"}},
      {"the monitor is behind the player",
       [&] { monitor->transform().SetLocalPosition({0, 0, 3}); },
       {"Main Camera"}},
      {"the player's camera keeps the colour below: the street camera draws, and it sees the monitor",
       [&] { player->clearFlags = CameraClearFlags::Depth; },
       {"Security", "Street", "Main Camera"}},
      {"the monitor is on a layer the player's camera does not draw",
       [&] {
         player->clearFlags = CameraClearFlags::SolidColor;
         monitor->transform().SetLocalPosition({0, 0, -2});
         monitor->gameObject().layer = 5;
         player->cullingMask = ~(1 << 5);
       },
       {"Main Camera"}},
      {"a camera view over everything that only clears depth leaves the player's visible",
       [&] { view->SetActive(true); },
       {"Main Camera", "CameraView"}},
      {"with a screen effect it paints every pixel", [&] { view->AddComponent<ScreenEffect>(); }, {"CameraView"}},
  };
  Renderer& r = engine->GetSubsystem<Renderer>();
  for (const Case& c : cases) {
    c.set();
    Frame();
    std::vector<std::string> drawn;
    for (Camera* cam : r.drawnCameras()) drawn.push_back(cam->gameObject().name);
    EXPECT_EQ(drawn, c.drawn) << c.what;
    EXPECT_EQ(r.stats().cameras, static_cast<int>(c.drawn.size())) << c.what;
    EXPECT_EQ(r.stats().camerasSkipped, static_cast<int>(Camera::allCameras().size() - c.drawn.size())) << c.what;
  }
  // The covered street camera is not drawn, and the screen shows the player's picture.
  view->SetActive(false);
  Frame();
  Rgb bg = Pixel(5, H - 5);
  EXPECT_GT(bg.b, 200);
  EXPECT_LT(bg.g, 30);
}

TEST_F(GlRender, ShadowsOfStillThingsAreKeptAndRedrawnWhenALightOrACasterMoves) {
  auto [board, cam, spot] = BoardUnderASpot();
  spot->shadows = true;
  Renderer& r = engine->GetSubsystem<Renderer>();
  auto px = [&](Vec3 world) { return PixelAt(*cam, world).sum(); };
  // Under the board as the lamp sees it, and where its shadow falls once it has slid 1.6 m along x.
  Vec3 under{0, 0, 0.6f}, beside{2.6f, 0, 0.3f};

  Frame();
  EXPECT_EQ(r.stats().shadowMapsRedrawn, 1) << "the first frame draws the kept map";
  EXPECT_EQ(r.stats().shadowCasters, 2);
  Frame();
  EXPECT_EQ(r.stats().shadowMapsRedrawn, 0) << "nothing moved";
  EXPECT_EQ(r.stats().shadowCasters, 0);
  int lit = px(beside);
  EXPECT_LT(px(under), lit / 4) << "the kept map still throws the board's shadow";

  spot->transform().SetLocalPosition({0.01f, 5, 0});
  Frame();
  EXPECT_EQ(r.stats().shadowMapsRedrawn, 1) << "the light moved";
  Frame();
  EXPECT_EQ(r.stats().shadowMapsRedrawn, 0);

  // The board slides over: it is drawn each frame as a moving thing, the kept map loses it once.
  board->transform().SetLocalPosition({1.6f, 2, 0});
  Frame();
  EXPECT_EQ(r.stats().shadowMapsRedrawn, 1);
  EXPECT_EQ(r.stats().shadowCasters, 2) << "the floor once into the kept map, the board into the live one";
  EXPECT_LT(px(beside), lit / 4) << "the shadow went with it";
  EXPECT_GT(px(under), lit * 3 / 4);
  board->transform().SetLocalPosition({1.6f, 2, 0.001f});
  Frame();
  EXPECT_EQ(r.stats().shadowMapsRedrawn, 0);
  EXPECT_EQ(r.stats().shadowCasters, 1) << "only the moving board";
  board->transform().SetLocalPosition({0, 2, 0});
  Frame();
  EXPECT_EQ(r.stats().shadowMapsRedrawn, 0);
  EXPECT_LT(px(under), lit / 4) << "back over its first place";
  EXPECT_GT(px(beside), lit * 3 / 4) << "and where it was a frame ago is lit again";
  board->transform().SetLocalPosition({1.6f, 2, 0.001f});
  Frame();
  EXPECT_LT(px(beside), lit / 4);
  // Once it has kept still long enough it joins the kept map, and then nothing is drawn.
  int redraws = 0;
  for (int i = 0; i < Renderer::STILL_FRAMES_FOR_STATIC + 1; ++i) {
    Frame();
    redraws += r.stats().shadowMapsRedrawn;
  }
  EXPECT_EQ(redraws, 1);
  EXPECT_EQ(r.stats().shadowCasters, 0);
  EXPECT_LT(px(beside), lit / 4) << "the kept map has it now";
  EXPECT_GT(px(under), lit * 3 / 4);

  // A still thing that stops casting leaves the kept map at once.
  board->castShadows = false;
  Frame();
  EXPECT_EQ(r.stats().shadowMapsRedrawn, 1);
  EXPECT_GT(px(beside), lit * 3 / 4);
}

// A live shadow map nothing has been drawn into for a while is let go; the
// next thing that moves in the light makes it again, with all of the kept
// picture in it (not only the part the last mover had touched).
TEST_F(GlRender, AnIdleLiveShadowMapIsLetGoAndComesBackWhole) {
  auto [board, cam, spot] = BoardUnderASpot();
  spot->shadows = true;
  Renderer& r = engine->GetSubsystem<Renderer>();
  auto px = [&](Vec3 world) { return PixelAt(*cam, world).sum(); };
  Vec3 under{0, 0, 0.6f}, beside{2.6f, 0, 0.3f};
  Frame();
  int lit = px(beside);
  EXPECT_EQ(r.stats().liveShadowMaps, 0) << "nothing moves yet";

  // A post that came after the start counts as moving: it goes into the live map.
  MeshRenderer* post = Mesh("Post", PrimitiveType::Box, {-2.5f, 1, -1}, {0.2f, 2, 0.2f}, {0.5f, 0.5f, 0.5f, 1});
  Frame();
  EXPECT_EQ(r.stats().liveShadowMaps, 1);
  EXPECT_EQ(r.stats().shadowCasters, 1) << "only the post";
  // It stops casting: the kept picture is as it was, and the live map idles.
  post->castShadows = false;
  for (int i = 0; i < Renderer::LIVE_SHADOW_IDLE_FRAMES; ++i) Frame();
  EXPECT_EQ(r.stats().liveShadowMaps, 1) << "kept for a while";
  Frame();
  EXPECT_EQ(r.stats().liveShadowMaps, 0) << "then let go";
  EXPECT_LT(px(under), lit / 4) << "the kept map still throws the board's shadow";

  post->castShadows = true;
  post->transform().SetLocalPosition({-2.5f, 1, -0.9f});
  Frame();
  EXPECT_EQ(r.stats().liveShadowMaps, 1) << "made again for the mover";
  EXPECT_EQ(r.stats().shadowMapsRedrawn, 0);
  EXPECT_LT(px(under), lit / 4) << "the board's shadow is in the new live map";
  EXPECT_GT(px(beside), lit * 3 / 4) << "and the open ground is lit in it";
}

// Three red boxes that keep still are drawn as one merged set; each change to
// one of them shows in the very frame it happens, and they merge again later.
TEST_F(GlRender, StillLookAlikeMeshesDrawAsOneSetAndEveryChangeShowsAtOnce) {
  NightScene();
  scene->renderSettings.fog = false;
  Mesh("Floor", PrimitiveType::Plane, {0, 0, 0}, {20, 1, 20}, {0.5f, 0.5f, 0.5f, 1});
  const Color red{0.9f, 0.1f, 0.1f, 1};
  MeshRenderer* boxes[3];
  for (int i = 0; i < 3; ++i)
    boxes[i] = Mesh("Box" + std::to_string(i), PrimitiveType::Box, {-1.5f + 1.5f * i, 0.5f, 0}, {1, 1, 1}, red);
  Camera* cam = MainCamera({0, 3, 6}, {-30, 0, 0});
  PointLight({0, 3, 2}, 3, 12, {1, 1, 1, 1});
  Renderer& r = engine->GetSubsystem<Renderer>();
  auto at = [&](Vec3 world) { return PixelAt(*cam, world); };
  auto isRed = [](Rgb p) { return p.r > 40 && p.r > 3 * p.g; };
  auto isFloor = [](Rgb p) { return p.r > 20 && std::abs(p.r - p.g) < 12; };
  auto top = [](Vec3 place) { return Vec3{place.x, 1.0f, place.z}; };
  const Vec3 places[3] = {{-1.5f, 0, 0}, {0, 0, 0}, {1.5f, 0, 0}};

  Frame();
  EXPECT_EQ(r.stats().batches, 1) << "what the scene starts with is still: the boxes are one set";
  EXPECT_EQ(r.stats().meshCalls, 2) << "the set and the floor";
  EXPECT_EQ(r.stats().meshesDrawn, 4);
  for (const Vec3& p : places) EXPECT_TRUE(isRed(at(top(p))));

  // Moved: it leaves the set in that frame and is drawn where it is now.
  const Vec3 moved{2.5f, 0.5f, 2};  // near enough to merge with the others again
  boxes[2]->transform().SetLocalPosition(moved);
  Frame();
  EXPECT_TRUE(isFloor(at({1.5f, 0.02f, 0.4f}))) << "nothing is left where it stood";
  EXPECT_TRUE(isRed(at(top(moved))));
  EXPECT_EQ(r.stats().batches, 1) << "the other two stay merged";
  EXPECT_EQ(r.stats().meshCalls, 3);

  // Switched off, and another recoloured: both show at once; a lone box is no set.
  boxes[1]->SetEnabled(false);
  boxes[0]->material.color = {0.1f, 0.8f, 0.1f, 1};
  Frame();
  EXPECT_TRUE(isFloor(at({0, 0.02f, 0.4f})));
  Rgb green = at(top(places[0]));
  EXPECT_GT(green.g, 2 * green.r) << "the new colour";
  EXPECT_EQ(r.stats().batches, 0);

  // Back on, and after keeping still long enough the moved box joins the other red one again.
  boxes[1]->SetEnabled(true);
  for (int i = 0; i < Renderer::STILL_FRAMES_FOR_STATIC + 1; ++i) Frame();
  EXPECT_EQ(r.stats().batches, 1);
  EXPECT_EQ(r.stats().meshCalls, 3) << "the red pair, the green box and the floor";
  EXPECT_TRUE(isRed(at(top(places[1]))));
  EXPECT_TRUE(isRed(at(top(moved)))) << "merged where it stands now";
  EXPECT_TRUE(isFloor(at({1.5f, 0.02f, 0.4f})));

  // Looking away culls the whole set; looking back draws it again.
  cam->transform().SetLocalEulerAngles({-30, 180, 0});
  Frame();
  EXPECT_EQ(r.stats().batches, 0);
  EXPECT_GE(r.stats().meshesCulled, 2);
  cam->transform().SetLocalEulerAngles({-30, 0, 0});
  Frame();
  EXPECT_EQ(r.stats().batches, 1);
  EXPECT_TRUE(isRed(at(top(places[1]))));
}

// A set that falls to one member is not drawn as a set; when the one that
// left comes back from somewhere else, the set is merged again where it
// stands now, not drawn as it was.
TEST_F(GlRender, AMemberThatLeftItsPairAndCameBackIsDrawnWhereItIsNow) {
  NightScene();
  scene->renderSettings.fog = false;
  Mesh("Floor", PrimitiveType::Plane, {0, 0, 0}, {20, 1, 20}, {0.5f, 0.5f, 0.5f, 1});
  const Color red{0.9f, 0.1f, 0.1f, 1};
  Mesh("Still", PrimitiveType::Box, {-1.5f, 0.5f, 0}, {1, 1, 1}, red);
  MeshRenderer* mover = Mesh("Mover", PrimitiveType::Box, {0, 0.5f, 0}, {1, 1, 1}, red);
  Camera* cam = MainCamera({0, 3, 6}, {-30, 0, 0});
  PointLight({0, 3, 2}, 3, 12, {1, 1, 1, 1});
  Renderer& r = engine->GetSubsystem<Renderer>();
  auto isRed = [](Rgb p) { return p.r > 40 && p.r > 3 * p.g; };
  Frame();
  ASSERT_EQ(r.stats().batches, 1);

  mover->transform().SetLocalPosition({1.5f, 0.5f, 1});
  for (int i = 0; i < Renderer::STILL_FRAMES_FOR_STATIC + StaticBatches::STEADY_FRAMES; ++i) Frame();
  EXPECT_EQ(r.stats().batches, 1) << "the pair is merged again";
  EXPECT_TRUE(isRed(PixelAt(*cam, {1.5f, 1.0f, 1}))) << "where it stands now";
  EXPECT_FALSE(isRed(PixelAt(*cam, {0, 1.0f, 0}))) << "nothing left where it stood";
}

// A lamp that flickers far off does not break up a set it does not light,
// though each switch moves the lights after it to other places in the list;
// a lamp that does light the set takes it apart until it keeps steady again.
TEST_F(GlRender, ASetStaysMergedWhileALampThatDoesNotLightItFlickers) {
  NightScene();
  Mesh("Floor", PrimitiveType::Plane, {0, 0, 0}, {20, 1, 20}, {0.5f, 0.5f, 0.5f, 1});
  for (int i = 0; i < 3; ++i)
    Mesh("Box" + std::to_string(i), PrimitiveType::Box, {-1.5f + 1.5f * i, 0.5f, 0}, {1, 1, 1}, {0.9f, 0.1f, 0.1f, 1});
  MainCamera({0, 3, 6}, {-30, 0, 0});
  Light* far = PointLight({0, 3, -40}, 3, 6);  // first in the list, out of the boxes' reach
  Light* near = PointLight({0, 3, 2}, 3, 12, {1, 1, 1, 1});
  Renderer& r = engine->GetSubsystem<Renderer>();
  Frame();
  ASSERT_EQ(r.stats().batches, 1);
  for (int i = 0; i < 4; ++i) {
    far->SetEnabled(i % 2 == 1);
    Frame();
    EXPECT_EQ(r.stats().batches, 1) << "switch " << i;
  }
  near->SetEnabled(false);
  Frame();
  EXPECT_EQ(r.stats().batches, 0) << "its own lamp changes the set's lights";
  for (int i = 0; i < StaticBatches::STEADY_FRAMES; ++i) Frame();
  EXPECT_EQ(r.stats().batches, 1) << "merged again once steady";
}

TEST_F(GlRender, SkinnedModelDrawsLitMovesWithItsClipAndCastsAShadow) {
  scene->renderSettings.ambient = {0.02f, 0.02f, 0.02f, 1};
  Mesh("Floor", PrimitiveType::Plane, {0, 0, 0}, {20, 1, 20}, {0.6f, 0.6f, 0.6f, 1});
  // Its face towards the camera: the model looks along -Z, the camera along +Z.
  SceneObject* figure = Object("Figure", {0, 0, 0});
  figure->SetActive(false);
  auto* model = figure->AddComponent<SkinnedModelRenderer>();
  model->model = "models/door_creature.glb";
  model->clip = "Idle";
  figure->SetActive(true);
  ASSERT_NE(model->loadedModel(), nullptr);
  Camera* cam = MainCamera({0, 1.4f, -4.5f}, {0, 180, 0});
  auto* spot = SpotLight("Spot", {0, 4, -2}, {-60, 180, 0}, 70, 5, 12);  // from above, in front
  spot->color = {1, 1, 1, 1};
  auto px = [&](Vec3 p) {
    Vec3 s = cam->WorldToScreenPoint(p);
    return Pixel(static_cast<int>(s.x), static_cast<int>(s.y));
  };
  auto changed = [](const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); i += 4)
      if (std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 24) ++n;
    return n;
  };

  Frame();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  const Vec3 chest{0, 1.5f, 0};
  Rgb body = px(chest);
  Rgb beside = px(chest + Vec3{1.5f, 0, 0});
  EXPECT_GT(body.sum(), beside.sum() + 15) << "the body is drawn and lit against the night";
  EXPECT_GE(engine->GetSubsystem<Renderer>().stats().meshesDrawn, 2) << "the floor and the figure";
  Shot("skinned_model");
  std::vector<unsigned char> idle = Picture();

  model->Play("Attack", 0);
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_GT(changed(idle, Picture()), 400) << "the attack moves the body on screen";
  model->Play("Idle", 0, true, true);
  Frame();

  // Its shadow falls behind it, on the floor.
  std::vector<unsigned char> unshadowed = Picture();
  spot->shadows = true;
  Frame();
  EXPECT_GT(PixelsDarker(unshadowed, Picture()), 150) << "the figure's shadow on the floor";
  model->castShadows = false;
  Frame();
  EXPECT_LT(PixelsDarker(unshadowed, Picture()), 50) << "none when it casts no shadow";

  // Out of the camera's view it is culled, not drawn.
  figure->transform().SetLocalPosition({0, 0, -12});
  Frame();
  const Renderer::Stats& st = engine->GetSubsystem<Renderer>().stats();
  EXPECT_GE(st.meshesCulled, 1);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The first renderer to upload a model lets go of its pixels; one made later
// (a new run of the engine in the same process) reads them again and draws
// the same picture, textured, not white.
TEST_F(GlRender, ARendererMadeLaterDrawsAModelWhosePixelsTheFirstLetGo) {
  auto build = [&]() {
    scene->renderSettings.ambient = {0.05f, 0.05f, 0.05f, 1};
    SceneObject* figure = Object("Figure", {0, 0, 0});
    figure->SetActive(false);
    auto* model = figure->AddComponent<SkinnedModelRenderer>();
    model->model = "models/visitor_worker.glb";
    figure->SetActive(true);
    MainCamera({0, 1.3f, -2.5f}, {0, 180, 0});
    SpotLight("Spot", {0, 3, -2}, {-45, 180, 0}, 80, 5, 12)->color = {1, 1, 1, 1};
    return model->loadedModel();
  };
  const GltfModel* model = build();
  ASSERT_NE(model, nullptr);
  Frame();
  std::vector<unsigned char> first = Picture();
  for (const ModelImage& img : model->images) EXPECT_EQ(img.rgba.capacity(), 0u) << img.name;

  TearDown();
  SetUp();
  ASSERT_EQ(build(), model) << "the same cached model";
  Frame();
  std::vector<unsigned char> again = Picture();
  int differ = 0;
  for (size_t i = 0; i < first.size(); i += 4)
    if (std::abs(first[i] - again[i]) + std::abs(first[i + 1] - again[i + 1]) + std::abs(first[i + 2] - again[i + 2]) > 6)
      ++differ;
  EXPECT_LT(differ, 20) << "the same textured figure";
}

// A model holding one pose (a creature waiting in its stage) throws its shadow
// from the kept map, drawn once; as soon as it moves it is drawn afresh again.
TEST_F(GlRender, SkinnedModelHoldingAPoseKeepsItsShadowInTheKeptMapUntilItMoves) {
  scene->renderSettings.ambient = {0.02f, 0.02f, 0.02f, 1};
  Mesh("Floor", PrimitiveType::Plane, {0, 0, 0}, {20, 1, 20}, {0.6f, 0.6f, 0.6f, 1});
  SceneObject* figure = Object("Figure", {0, 0, 0});
  figure->SetActive(false);
  auto* model = figure->AddComponent<SkinnedModelRenderer>();
  model->model = "models/door_creature.glb";
  model->clip = "Idle";
  model->speed = 0;  // holds the clip's first pose
  figure->SetActive(true);
  ASSERT_NE(model->loadedModel(), nullptr);
  MainCamera({0, 1.4f, -4.5f}, {0, 180, 0});
  auto* spot = SpotLight("Spot", {0, 4, -2}, {-60, 180, 0}, 70, 5, 12);
  spot->color = {1, 1, 1, 1};
  Renderer& r = engine->GetSubsystem<Renderer>();

  Frame();
  std::vector<unsigned char> unshadowed = Picture();
  spot->shadows = true;
  Frame();
  EXPECT_EQ(r.stats().shadowMapsRedrawn, 1);
  Frame();
  EXPECT_EQ(r.stats().shadowMapsRedrawn, 0);
  EXPECT_EQ(r.stats().shadowCasters, 0) << "a held pose is not drawn again";
  EXPECT_GT(PixelsDarker(unshadowed, Picture()), 150) << "its shadow comes from the kept map";

  model->speed = 1;
  Frame();
  EXPECT_EQ(r.stats().shadowMapsRedrawn, 1) << "the kept map lets it go";
  EXPECT_GE(r.stats().shadowCasters, 2) << "the floor into the kept map, the moving figure into the live one";
  EXPECT_GT(PixelsDarker(unshadowed, Picture()), 150) << "the shadow stays with it";
  Frame();
  EXPECT_EQ(r.stats().shadowMapsRedrawn, 0);
  EXPECT_EQ(r.stats().shadowCasters, 1) << "only the figure, each frame it moves";
}

// Round things seen small are drawn with fewer triangles, alone or merged, and
// still show where they stand.
TEST_F(GlRender, RoundThingsSeenSmallDrawCoarserAndInTheirPlace) {
  Camera* cam = MainCamera({0, 0, 0}, {});
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = {0, 0, 0, 1};
  struct Ball {
    Vec3 at;
    Color color;
  };
  const Ball balls[] = {{{-0.6f, 0, -4}, {1, 0, 0, 1}}, {{0.6f, 0, -4}, {1, 0, 0, 1}}, {{0, 1.2f, -4}, {0, 1, 0, 1}}};
  for (const Ball& b : balls) Mesh("Ball", PrimitiveType::Sphere, b.at, {1, 1, 1}, b.color)->material.unlit = true;
  Renderer& r = engine->GetSubsystem<Renderer>();
  const int full = static_cast<int>(MeshData::Primitive(PrimitiveType::Sphere).triangleCount());
  const int coarse = static_cast<int>(MeshData::Primitive(PrimitiveType::Sphere, 1).triangleCount());
  auto showsEach = [&] {
    for (const Ball& b : balls) {
      Vec3 p = cam->WorldToScreenPoint(b.at);
      Rgb px = Pixel(static_cast<int>(p.x), static_cast<int>(p.y));
      EXPECT_GT(b.color.r > 0 ? px.r : px.g, 200) << "a ball at " << b.at.x << ", " << b.at.y;
    }
  };

  Frame();
  EXPECT_EQ(r.stats().batches, 1) << "the red pair is one set";
  EXPECT_EQ(r.stats().meshTriangles, 3 * full) << "near: every ball in full";
  showsEach();

  cam->transform().SetLocalPosition({0, 0, 26});  // each ball now about 14 pixels across
  Frame();
  EXPECT_EQ(r.stats().meshTriangles, 3 * coarse);
  showsEach();
}
