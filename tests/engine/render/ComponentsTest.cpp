// The render components without a renderer: cameras and their rays, lights
// and which of them shade a thing, particles, screen-effect presets and the
// scene data that sets them up.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/SceneLoader.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LightPickTable.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/PostProcess.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenEffect.h"
#include "engine/scene/Engine.h"

using namespace engine;

namespace {

// A fresh engine and an empty scene for each test, with helpers that build objects in it. `engine`
// must stay declared before `scene`, since members are initialized in order of declaration and the
// scene is made by the engine. No test here needs a window: frames are advanced by hand and
// results are read from the components.
struct RenderComponents : ::testing::Test {
  Engine engine;
  Scene* scene = engine.CreateEmptyScene("render components");
  void SetUp() override {
    // A fixed seed makes a run repeatable, and a fixed screen size gives pixel tests known
    // numbers: the centre is (640, 360).
    Random::Seed(1234);
    engine.input().SetScreenSize({1280, 720});
  }
  // Time moves only through here, a sixtieth of a second per frame, so `Step(15)` is a quarter
  // second and `Step(60)` a full one.
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0f / 60.0f);
  }
  // The tag decides whether a camera can be preferred as the main one; the name is only a label.
  // Position and angles are in place before the component is added.
  Camera* AddCamera(const std::string& name, const std::string& tag = "", Vec3 pos = {}, Vec3 euler = {}) {
    SceneObject* o = scene->CreateObject(name);
    o->tag = tag;
    o->transform().SetLocalPosition(pos);
    o->transform().SetLocalEulerAngles(euler);
    return o->AddComponent<Camera>();
  }
  // The light component is added first and its fields are set after, so tests must read the lights
  // only once this has returned. `range` is in world units from `pos`.
  Light* AddLight(Vec3 pos, float range, float intensity = 1, LightType type = LightType::Point) {
    SceneObject* o = scene->CreateObject("Light");
    o->transform().SetLocalPosition(pos);
    auto* l = o->AddComponent<Light>();
    l->range = range;
    l->intensity = intensity;
    l->type = type;
    return l;
  }
  // Returns the last root object, which is the loaded one only while new roots go to the end of
  // the list. Give it JSON with a single root, otherwise the earlier ones are not returned.
  SceneObject* Load(const std::string& json) {
    SceneLoader::LoadJsonInto(*scene, Json::parse(json), "test.json");
    return scene->RootObjects().back();
  }
};

}  // namespace

TEST_F(RenderComponents, MainCameraIsTheTaggedScreenCameraElseTheFirstScreenCamera) {
  EXPECT_EQ(Camera::main(), nullptr);
  // Tagged on purpose: the render target has to rule it out even though it carries the tag.
  Camera* monitor = AddCamera("Security", "MainCamera");
  monitor->targetTexture = "Camera1";
  EXPECT_EQ(Camera::main(), nullptr) << "a camera with a render target never counts";
  Camera* other = AddCamera("Other");
  EXPECT_EQ(Camera::main(), other) << "no tagged screen camera: the first screen camera";
  Camera* player = AddCamera("Player", "MainCamera");
  EXPECT_EQ(Camera::main(), player);
  player->SetEnabled(false);
  EXPECT_EQ(Camera::main(), other) << "a switched-off camera is not the main one";
  // The component and its object are switched off separately, because either one alone must take
  // the camera out of the running. It is re-enabled first so that the next check sees only the
  // inactive object.
  player->SetEnabled(true);
  player->gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), other);
  player->gameObject().SetActive(true);
  EXPECT_EQ(Camera::main(), player);
  SceneObject::Destroy(&player->gameObject());
  Step();
  EXPECT_EQ(Camera::main(), other) << "a destroyed camera is gone";
}

TEST_F(RenderComponents, CamerasDrawInDepthOrder) {
  Camera* a = AddCamera("A");
  Camera* b = AddCamera("B");
  Camera* c = AddCamera("C");
  a->depth = 5;
  b->depth = -1;
  c->depth = 5;
  // The depths 5, -1, 5 must come out as B, A, C: lowest first, and the tie between A and C
  // settled by which was enabled earlier.
  auto order = Camera::allCameras();
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], b);
  EXPECT_EQ(order[1], a) << "equal depths keep the order they were enabled in";
  EXPECT_EQ(order[2], c);
}

TEST_F(RenderComponents, ScreenRaysAndProjectionAgree) {
  // Turned on two axes and moved off the origin, so a mix-up of axes or a forgotten translation
  // cannot cancel out.
  Camera* cam = AddCamera("Eye", "MainCamera", {1, 1.6f, 2}, {-20, 30, 0});
  Ray centre = cam->ScreenPointToRay({640, 360});
  Vec3 fwd = cam->transform().forward();
  // Both vectors have length 1, so a dot product near 1 means they point the same way.
  EXPECT_NEAR(Dot(centre.direction, fwd), 1, 1e-5f) << "the screen centre looks straight ahead";
  // Rays start on the near plane, not at the eye. Only the centre ray lies along the view axis, so
  // only there does the distance equal `nearClipPlane` exactly.
  EXPECT_NEAR(Distance(centre.origin, cam->transform().position()), cam->nearClipPlane, 1e-3f);

  struct Case {
    Vec2 pixel;
    float depth;
  };
  // A round trip from pixel and depth to world and back, at two opposite corners, at an off-centre
  // pixel and at the centre. The z of a screen point is its depth in front of the camera.
  for (Case c : {Case{{0, 0}, 1}, Case{{1280, 720}, 3}, Case{{100, 600}, 10}, Case{{640, 360}, 0.5f}}) {
    Vec3 world = cam->ScreenToWorldPoint({c.pixel.x, c.pixel.y, c.depth});
    Vec3 back = cam->WorldToScreenPoint(world);
    EXPECT_NEAR(back.x, c.pixel.x, 0.05f);
    EXPECT_NEAR(back.y, c.pixel.y, 0.05f);
    EXPECT_NEAR(back.z, c.depth, 1e-3f);
    Ray r = cam->ScreenPointToRay(c.pixel);
    // The direction from the ray's start to the point must match the ray's own. A point behind the
    // start would give -1, so this also checks that the ray runs outward.
    EXPECT_NEAR(Dot((world - r.origin).Normalized(), r.direction), 1, 1e-4f) << "the ray passes through the point";
  }
  // The top of the picture is up: a point above the view axis lands in the upper half.
  Vec3 above = cam->WorldToScreenPoint(cam->transform().position() + fwd * 5 + cam->transform().up());
  // Screen y grows upward from the bottom edge, so the upper half is above 360, half of 720.
  EXPECT_GT(above.y, 360);
  Vec3 right = cam->WorldToScreenPoint(cam->transform().position() + fwd * 5 + cam->transform().right());
  EXPECT_GT(right.x, 640);
  EXPECT_LT(cam->WorldToScreenPoint(cam->transform().position() - fwd).z, 0) << "behind: negative depth";

  cam->targetTexture = "Cam";
  cam->targetWidth = 200;
  cam->targetHeight = 100;
  EXPECT_EQ(cam->pixelSize(), (Vec2{200, 100})) << "a target camera measures its own picture";
  // (100, 50) is the middle of a 200 x 100 picture but lies near a corner of the 1280 x 720
  // screen, so this fails if the ray is still measured against the screen.
  EXPECT_NEAR(Dot(cam->ScreenPointToRay({100, 50}).direction, fwd), 1, 1e-5f);
}

TEST(LightFalloff, ReachesZeroAtTheRangeAndFallsSteadily) {
  const float range = 8;
  EXPECT_FLOAT_EQ(Light::Attenuation(0, range), 1);
  EXPECT_EQ(Light::Attenuation(range, range), 0);
  EXPECT_EQ(Light::Attenuation(range + 1, range), 0);
  EXPECT_EQ(Light::Attenuation(1, 0), 0) << "a zero-range light lights nothing";
  // Starts above the highest possible value, 1, so the first sample at distance 0 passes the
  // strict comparison too.
  float last = 2;
  for (float d = 0; d < range; d += 0.25f) {
    float a = Light::Attenuation(d, range);
    EXPECT_LT(a, last) << "at " << d;
    last = a;
  }
  EXPECT_LT(Light::Attenuation(range / 2, range), 0.2f) << "steep: half way out, under a fifth is left";

  // The first angle is measured from the axis while the second is the full width of the cone, so a
  // 60 degree spot ends at 30. The light fades between the inner cone and that edge, which is
  // where 25.5 falls.
  EXPECT_FLOAT_EQ(Light::SpotFactor(0, 60), 1);
  EXPECT_FLOAT_EQ(Light::SpotFactor(20, 60), 1) << "inside the inner cone";
  EXPECT_EQ(Light::SpotFactor(30, 60), 0) << "at the edge";
  EXPECT_EQ(Light::SpotFactor(45, 60), 0);
  float mid = Light::SpotFactor(25.5f, 60);
  EXPECT_GT(mid, 0);
  EXPECT_LT(mid, 1);
}

namespace {
// Turns the entry's indices into light pointers, keeping their order. The indices refer to the
// table's list from its latest `Update`, and only the first `count` slots are read.
std::vector<Light*> Picked(const LightPickTable& table, const LightPickTable::Entry& e) {
  std::vector<Light*> r;
  for (int i = 0; i < e.count; ++i) r.push_back(table.light(e.lights[static_cast<size_t>(i)]));
  return r;
}
}  // namespace

TEST_F(RenderComponents, LightPickTableTakesOnlyTheLightsThatReachAndCapsThem) {
  // The thing being lit: a small box at the origin. Each light below differs in one respect that
  // should let it in or keep it out.
  Bounds box{{0, 0, 0}, {0.5f, 0.5f, 0.5f}};
  Light* nearLamp = AddLight({0, 2, 0}, 5);
  Light* outOfRange = AddLight({20, 0, 0}, 5);
  Light* off = AddLight({0, 1, 0}, 5);
  off->SetEnabled(false);
  Light* dark = AddLight({0, 1, 0}, 5, 0);  // a lamp flickered off keeps its place
  // Range 0 and a hundred units away, yet it must be picked: a directional light has no reach to
  // fall short of.
  Light* moon = AddLight({0, 100, 0}, 0, 0.2f, LightType::Directional);
  Light* otherLayer = AddLight({0, 1, 0}, 5);
  // One bit per layer: this mask holds only layer 3, so the lamp is left out for layer 0 although
  // it is close enough.
  otherLayer->cullingMask = 1 << 3;
  Light* spotAway = AddLight({0, 3, 0}, 10, 4, LightType::Spot);  // points up, away from the box
  spotAway->transform().SetLocalEulerAngles({90, 0, 0});
  Light* spotAt = AddLight({0, 3, 0}, 10, 4, LightType::Spot);  // points down at it
  spotAt->transform().SetLocalEulerAngles({-90, 0, 0});
  Light* spotPast = AddLight({3, 3, 0}, 10, 4, LightType::Spot);  // a narrow cone beside it
  spotPast->transform().SetLocalEulerAngles({-90, 0, 0});
  // Half of 30 degrees is 15, so three units down the cone is about 0.8 wide on each side. It
  // covers x from about 2.2 to 3.8 and misses the box, which ends at 0.5.
  spotPast->spotAngle = 30;
  (void)outOfRange;

  LightPickTable table;
  table.Update(Light::activeLights());
  LightPickTable::Entry e;
  auto picked = Picked(table, table.Pick(e, box, 0));
  // Under the cap the picks stay in the order the lights were made, with no sorting by strength:
  // the dark lamp comes before the moon.
  EXPECT_EQ(picked, (std::vector<Light*>{nearLamp, dark, moon, spotAt}));
  LightPickTable::Entry onLayer3;
  // The four lights from before, whose masks include layer 3, plus `otherLayer` make five. A
  // separate entry is used because an entry holds the picks of one draw.
  EXPECT_EQ(Picked(table, table.Pick(onLayer3, box, 3)).size(), 5u) << "the layer-3 lamp lights layer 3";

  // Twenty lamps in a row: the strongest at the box are kept, the sun first.
  for (int i = 0; i < 20; ++i) AddLight({static_cast<float>(i) * 0.5f + 1, 0, 0}, 30);
  table.Update(Light::activeLights());
  picked = Picked(table, table.Pick(e, box, 0));
  ASSERT_EQ(picked.size(), static_cast<size_t>(LightPickTable::MAX_PER_DRAW));
  EXPECT_EQ(picked[0], moon);
  for (Light* l : picked)
    if (l != moon && l != nearLamp && l != spotAt) EXPECT_LT(l->transform().position().x, 4.6f) << "only the nearer ones";
}

TEST_F(RenderComponents, LightPickTablePicksAgainOnlyWhenSomethingThatDecidesChanged) {
  Bounds box{{0, 0, 0}, {0.5f, 0.5f, 0.5f}};
  Light* lamp = AddLight({0, 2, 0}, 5);
  Light* far = AddLight({0, 8, 0}, 5);
  LightPickTable table;
  LightPickTable::Entry e;
  // One frame's worth of work. The counter is reset each time, so `picksMade` tells about this
  // frame alone, while `e` is kept between calls because its earlier pick is what can be reused.
  auto frame = [&](const Bounds& b) {
    table.ResetPicksMade();
    table.Update(Light::activeLights());
    return Picked(table, table.Pick(e, b, 0));
  };
  EXPECT_EQ(frame(box), (std::vector<Light*>{lamp}));
  EXPECT_EQ(table.picksMade(), 1);

  struct Case {
    const char* what;
    std::function<void()> change;
    bool picksAgain;
    std::vector<Light*> expected;
  };
  // The cases run in order on the same lamps and build on each other: the far lamp has to move
  // into reach before shrinking its range can drop it. Reordering them changes the expected lists.
  std::vector<Case> cases{
      {"nothing changed", [] {}, false, {lamp}},
      {"a lamp flickers", [&] { lamp->intensity = 0.2f; }, false, {lamp}},
      {"a lamp moves into reach", [&] { far->transform().SetLocalPosition({0, 3, 0}); }, true, {lamp, far}},
      {"a lamp's range shrinks", [&] { far->range = 1; }, true, {lamp}},
      {"a lamp is switched off", [&] { lamp->SetEnabled(false); }, true, {}},
      {"and on again", [&] { lamp->SetEnabled(true); }, true, {lamp}},
      {"a lamp lights other layers only", [&] { lamp->cullingMask = 1 << 4; }, true, {}},
  };
  for (const Case& c : cases) {
    c.change();
    EXPECT_EQ(frame(box), c.expected) << c.what;
    EXPECT_EQ(table.picksMade(), c.picksAgain ? 1 : 0) << c.what;
  }
  lamp->cullingMask = ~0;
  // Takes up the mask change in a frame of its own, so the pick counted after the next call is due
  // to the moved box alone.
  frame(box);
  EXPECT_EQ(frame({{0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}}), (std::vector<Light*>{lamp})) << "the draw moved";
  EXPECT_EQ(table.picksMade(), 1);

  // With more lights than a draw takes, brightness decides and is watched.
  for (int i = 0; i < LightPickTable::MAX_PER_DRAW; ++i) AddLight({0.7f, 0, static_cast<float>(i) * 0.1f}, 5, 1);
  // Settles the new lights first; otherwise the pick counted below could come from their arrival
  // and not from the brighter lamp.
  frame(box);
  lamp->intensity = 50;
  auto picked = frame(box);
  EXPECT_EQ(table.picksMade(), 1) << "a capped draw is picked again when a light brightens";
  EXPECT_NE(std::find(picked.begin(), picked.end(), lamp), picked.end());
}

TEST_F(RenderComponents, ParticlesEmitAtTheirRateLiveTheirLifeAndStop) {
  auto* e = scene->CreateObject("Fire")->AddComponent<ParticleEmitter>();
  e->rate = 30;
  e->lifetime = 0.5f;
  // With no variation every particle dies at the same age, which makes the counts below
  // predictable.
  e->lifetimeVariation = 0;
  EXPECT_TRUE(e->isPlaying()) << "plays on awake";
  Step(15);  // a quarter second
  // 30 a second for 0.25 seconds is 7.5, so 7 or 8 are both right.
  EXPECT_NEAR(e->particleCount(), 7, 1);
  Step(45);  // one second in all: births and deaths balance at rate x lifetime
  // 30 a second times a life of 0.5 seconds leaves 15 alive at once, however long it runs.
  EXPECT_NEAR(e->particleCount(), 15, 1);
  for (const Particle& p : e->particles()) EXPECT_LT(p.age, p.lifetime);
  e->Stop();
  EXPECT_FALSE(e->isPlaying());
  EXPECT_TRUE(e->IsAlive()) << "live particles finish their lives";
  // 31 frames are about 0.517 seconds, just past the half-second life. 30 frames would land right
  // on the limit, where rounding decides.
  Step(31);
  EXPECT_EQ(e->particleCount(), 0);
  EXPECT_FALSE(e->IsAlive());

  e->maxParticles = 5;
  e->burst = 50;
  e->Play();
  // Checked with no frame in between, so the burst is emitted by `Play` itself.
  EXPECT_EQ(e->particleCount(), 5) << "never more than the cap";
}

TEST_F(RenderComponents, ParticlesFlyWithinTheirConeAndKeepTheGameRandomStreamUntouched) {
  // Notes the first three values of seed 99, then seeds again. If emitting drew even one number
  // from the game's generator, the comparison at the end would be shifted.
  Random::Seed(99);
  float expected[3];
  for (float& f : expected) f = Random::Value();
  Random::Seed(99);

  SceneObject* o = scene->CreateObject("Spray");
  o->transform().SetLocalEulerAngles({90, 0, 0});  // the nozzle points sideways
  auto* e = o->AddComponent<ParticleEmitter>();
  e->playOnAwake = false;
  e->spread = 10;
  e->speed = 4;
  e->speedVariation = 0;
  e->Emit(100);
  // Particles leave along the object's own up direction, so the cone is measured around up after
  // the object's rotation.
  Vec3 axis = o->transform().rotation() * Vec3::Up();
  for (const Particle& p : e->particles()) {
    // Rounding can push the dot product slightly past 1, where `acos` gives NaN; the clamp
    // prevents that.
    float angle = std::acos(std::clamp(Dot(p.velocity.Normalized(), axis), -1.0f, 1.0f)) * RAD2DEG;
    EXPECT_LE(angle, 10.01f);
    EXPECT_NEAR(p.velocity.Length(), 4, 1e-3f);
  }
  for (float f : expected) EXPECT_EQ(Random::Value(), f) << "particles draw from their own generator";
}

TEST_F(RenderComponents, ParticlesFollowTheScaleOfTheirObject) {
  // The fire's flames object shrinks as it is put out: so do its particles.
  SceneObject* flames = scene->CreateObject("Flames");
  // The emitter is a child and has no scale of its own, so whatever shrinks it comes from the
  // parent.
  auto* e = scene->CreateObject("Emitter", &flames->transform())->AddComponent<ParticleEmitter>();
  e->playOnAwake = false;
  e->speed = 2;
  e->speedVariation = 0;
  // Equal start and end sizes keep age out of it: `SizeAt` then changes only with the scale, from
  // 0.4 to 0.2 at half scale.
  e->startSize = e->endSize = 0.4f;
  flames->transform().SetLocalScale({0.5f, 0.5f, 0.5f});
  e->Emit(10);
  for (const Particle& p : e->particles()) EXPECT_NEAR(p.velocity.Length(), 1, 1e-4f);
  EXPECT_NEAR(e->SizeAt(0.5f), 0.2f, 1e-5f);
  flames->transform().SetLocalScale({0, 0, 0});
  EXPECT_EQ(e->SizeAt(0.5f), 0) << "live particles shrink with it";
  // Removes the ten particles from before; without this the count of 0 could not show that `Emit`
  // added none.
  e->Clear();
  e->Emit(10);
  EXPECT_EQ(e->particleCount(), 0) << "a fire scaled to nothing emits nothing";
  e->scaleWithTransform = false;
  e->Emit(1);
  EXPECT_EQ(e->particleCount(), 1);
  EXPECT_FLOAT_EQ(e->SizeAt(0), 0.4f);
}

TEST_F(RenderComponents, NonLoopingEmitterStopsAfterItsDuration) {
  auto* e = scene->CreateObject("Puff")->AddComponent<ParticleEmitter>();
  e->looping = false;
  e->duration = 0.5f;
  e->rate = 60;
  // Longer than the one second that is run, so no particle dies and the count is everything
  // emitted: 60 a second for 0.5 seconds is 30.
  e->lifetime = 5;
  Step(60);
  EXPECT_FALSE(e->isPlaying());
  EXPECT_NEAR(e->particleCount(), 30, 1) << "half a second of emission";
}

TEST_F(RenderComponents, ScreenEffectPresetsSwapAndCompare) {
  auto* fx = AddCamera("Cam1")->gameObject().AddComponent<ScreenEffect>();
  EXPECT_TRUE(fx->HasPreset("normal"));
  ScreenEffectPreset variants[] = {ScreenEffectPreset::Normal(), ScreenEffectPreset::NightVision()};
  fx->SetPreset(variants[1]);
  EXPECT_EQ(fx->preset(), variants[1]);
  EXPECT_FALSE(fx->preset() == variants[0]);
  EXPECT_GT(variants[1].tint.g, variants[1].tint.r) << "night vision is green";
  EXPECT_GT(variants[1].brightness, variants[0].brightness);
  EXPECT_GT(variants[1].noise, variants[0].noise);
}

TEST_F(RenderComponents, SceneDataSetsTheComponents) {
  // All components sit on one object, so a single load covers every field checked below.
  SceneObject* o = Load(R"({"objects": [{"id": "cam", "name": "Cam1", "components": [
      {"type": "Camera", "fieldOfView": 70, "targetTexture": "Camera1", "targetWidth": 320, "targetHeight": 240,
       "clearFlags": "solidColor", "cullingMask": 5},
      {"type": "ScreenEffect", "preset": {"base": "nightVision", "name": "doorCam", "noise": 0.5}},
      {"type": "MeshRenderer", "mesh": "capsule", "color": "#ff000080", "transparent": true,
       "texture": "rt:Camera2", "uvScroll": [0.5, 0], "castShadows": false},
      {"type": "Light", "lightType": "spot", "spotAngle": 45, "range": 12, "shadows": true, "halo": 0.5},
      {"type": "LineRenderer", "positions": [[0, 0, 0], [1, 2, 3]], "pattern": "dashes", "width": 0.3},
      {"type": "Outline", "width": 6},
      {"type": "ParticleEmitter", "rate": 5, "playOnAwake": false, "startColor": [1, 0, 0]}]}]})");
  auto* cam = o->GetComponent<Camera>();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->fieldOfView, 70);
  EXPECT_EQ(cam->targetTexture, "Camera1");
  EXPECT_EQ(cam->targetWidth, 320);
  EXPECT_EQ(cam->clearFlags, CameraClearFlags::SolidColor);
  EXPECT_EQ(cam->cullingMask, 5);
  auto* fx = o->GetComponent<ScreenEffect>();
  EXPECT_EQ(fx->preset().name, "doorCam");
  EXPECT_EQ(fx->preset().noise, 0.5f);
  EXPECT_EQ(fx->preset().tint, ScreenEffectPreset::NightVision().tint) << "the rest comes from the base";
  auto* mr = o->GetComponent<MeshRenderer>();
  EXPECT_EQ(mr->mesh, PrimitiveType::Capsule);
  // The last two hex digits of `#ff000080` are the alpha: 80 is 128 in decimal, about 0.5 of 255.
  EXPECT_NEAR(mr->material.color.a, 128 / 255.0f, 1e-3f);
  EXPECT_TRUE(mr->material.transparent);
  EXPECT_EQ(mr->material.texture, "rt:Camera2");
  EXPECT_EQ(mr->material.uvScroll, (Vec2{0.5f, 0}));
  EXPECT_FALSE(mr->castShadows);
  EXPECT_TRUE(o->GetComponent<Light>()->shadows);
  EXPECT_EQ(o->GetComponent<Light>()->halo, 0.5f);
  EXPECT_EQ(o->GetComponent<Light>()->type, LightType::Spot);
  EXPECT_EQ(o->GetComponent<Light>()->spotAngle, 45);
  auto* line = o->GetComponent<LineRenderer>();
  EXPECT_EQ(line->positionCount(), 2);
  EXPECT_EQ(line->pattern, LinePattern::Dashes);
  auto* outline = o->GetComponent<Outline>();
  // The data says nothing about enabling it, so this is the state an outline starts in. Code that
  // wants one drawn must switch it on.
  EXPECT_FALSE(outline->enabled());
  EXPECT_TRUE(Outline::activeOutlines().empty()) << "a switched-off outline draws nothing";
  outline->SetEnabled(true);
  EXPECT_EQ(Outline::activeOutlines().size(), 1u);
  auto* pe = o->GetComponent<ParticleEmitter>();
  EXPECT_FALSE(pe->isPlaying());
  // Three numbers are enough for a colour; the alpha is then 1.
  EXPECT_EQ(pe->startColor, (Color{1, 0, 0, 1}));
  // The only camera loaded draws into a target, so there is still no main camera.
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(RenderComponents, BadSceneDataNamesTheFileObjectAndProblem) {
  struct Case {
    const char* component;
    const char* expected;
  };
  // Each case pairs one faulty component with a piece of the message it must cause. Only a
  // fragment is compared, so the rest of the wording may change.
  const Case cases[] = {
      {R"({"type": "MeshRenderer", "mesh": "teapot"})", "unknown mesh \"teapot\""},
      {R"({"type": "ScreenEffect", "preset": "sepia"})", "unknown screen effect preset \"sepia\""},
      {R"({"type": "ScreenEffect", "preset": {"glare": 1}})", "unknown preset field 'glare'"},
      {R"({"type": "Light", "lightType": "neon"})", "neon"},
      {R"({"type": "Light", "spotAngle": 200})", "spotAngle"},
      {R"({"type": "Camera", "targetWidth": 0})", "render target size"},
      {R"({"type": "Camera", "nearClipPlane": 5, "farClipPlane": 1})", "clip planes"},
      {R"({"type": "ParticleEmitter", "lifetime": 0})", "lifetime"},
      {R"({"type": "LineRenderer", "pattern": "zigzag"})", "zigzag"},
      {R"({"type": "PostProcess", "maxScenePixels": -1})", "maxScenePixels"},
  };
  for (const Case& c : cases) {
    std::string doc =
        std::string(R"({"objects": [{"id": "o1", "name": "Broken", "components": [)") + c.component + "]}]}";
    try {
      SceneLoader::LoadJsonInto(*scene, Json::parse(doc), "bad.json");
      // Reached only when the load accepts the bad data, which must count as a failure.
      ADD_FAILURE() << "no error for " << c.component;
    } catch (const SceneDataError& e) {
      std::string what = e.what();
      EXPECT_NE(what.find("bad.json"), std::string::npos) << what;
      EXPECT_NE(what.find("Broken"), std::string::npos) << what;
      EXPECT_NE(what.find(c.expected), std::string::npos) << what;
    }
  }
}

// The 3D picture keeps about the same number of pixels on every screen, in the
// screen's shape, and never drops below a quarter of each side.
TEST_F(RenderComponents, FilmPictureSizeFollowsTheScaleAndThePixelCap) {
  struct Case {
    float scale;
    int cap, screenW, screenH, w, h;
  };
  // The cap of 518400 is 960 x 540. For 1280 x 720 that is 0.5625 of the pixels, so each side is
  // scaled by the square root, 0.75. For 2400 x 1080 it is 0.2, a factor of about 0.447 per side,
  // giving 1073 x 483 after rounding.
  const Case cases[] = {
      {1.0f, 0, 1280, 720, 1280, 720},           // no cap: every pixel
      {0.5f, 0, 1280, 720, 640, 360},            // the plain scale
      {1.0f, 518400, 1280, 720, 960, 540},       // a 720p window lands on the cap
      {1.0f, 518400, 2400, 1080, 1073, 483},     // so does a wide phone, in its own shape
      {1.0f, 518400, 800, 450, 800, 450},        // under the cap: untouched
      {0.5f, 518400, 1280, 720, 640, 360},       // the scale alone is already smaller
      {1.0f, 10000, 3840, 2160, 960, 540},       // a tiny cap stops at a quarter
  };
  PostProcess& film = *scene->CreateObject("Film")->AddComponent<PostProcess>();
  for (const Case& c : cases) {
    // Scale and cap are both set for every case, so nothing carries over on the shared component.
    film.renderScale = c.scale;
    film.maxScenePixels = c.cap;
    PostProcess::Size s = film.SceneSize(c.screenW, c.screenH);
    EXPECT_EQ(s.width, c.w) << c.screenW << "x" << c.screenH << " scale " << c.scale << " cap " << c.cap;
    EXPECT_EQ(s.height, c.h) << c.screenW << "x" << c.screenH << " scale " << c.scale << " cap " << c.cap;
    // A quarter of each side is a sixteenth of the area, and that floor may exceed the cap: 3840 x
    // 2160 / 16 is 518400 against a cap of 10000. The extra `screenW` leaves room for rounding.
    if (c.cap > 0) EXPECT_LE(s.width * s.height, std::max(c.cap, c.screenW * c.screenH / 16) + c.screenW);
  }
  SceneObject* o = Load(R"({"objects": [{"id": "p", "name": "P", "components": [
      {"type": "PostProcess", "maxScenePixels": 518400}]}]})");
  EXPECT_EQ(o->GetComponent<PostProcess>()->maxScenePixels, 518400);
}

TEST_F(RenderComponents, PresetsWriteBackAsTheyWereGiven) {
  FieldContext ctx;
  // An unchanged built-in is written as its name alone, which keeps scene data short.
  EXPECT_EQ(FieldCodec<ScreenEffectPreset>::Write(ScreenEffectPreset::NightVision(), ctx), Json("nightVision"));
  ScreenEffectPreset custom = ScreenEffectPreset::NightVision();
  // The copy keeps the built-in's name, so the writer has to compare the values too. Going by name
  // alone would lose the changed noise.
  custom.noise = 0.9f;
  Json j = FieldCodec<ScreenEffectPreset>::Write(custom, ctx);
  ASSERT_TRUE(j.is_object()) << "a changed built-in is written in full";
  ScreenEffectPreset back;
  FieldCodec<ScreenEffectPreset>::Read(j, back, ctx);
  EXPECT_EQ(back, custom);
}

TEST_F(RenderComponents, HeadlessFramesRunWithoutARenderer) {
  AddCamera("Cam", "MainCamera");
  scene->CreateObject("Box")->AddComponent<MeshRenderer>();
  scene->CreateObject("Fire")->AddComponent<ParticleEmitter>();
  Step(5);
  // `FindSubsystem` only looks, while `GetSubsystem` below creates what is not there. The order
  // matters: asking the other way round would find the renderer just made.
  EXPECT_EQ(engine.FindSubsystem<Renderer>(), nullptr);
  // A renderer asked for without a GL context stays idle instead of calling GL.
  Renderer& r = engine.GetSubsystem<Renderer>();
  EXPECT_FALSE(r.initialized());
  Step(2);
  // The scene has an enabled main camera, so a count of 0 shows that the idle renderer skipped the
  // drawing and not that there was nothing to draw.
  EXPECT_EQ(r.stats().cameras, 0);
}
