// Time to draw one frame of a night street (lamps, fog, a fire, an outlined
// item, a camera with a screen effect) through the real renderer, offscreen.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenEffect.h"
#include "engine/scene/Engine.h"

using namespace engine;

namespace {

SceneObject* Put(Scene* s, const char* name, Vec3 p, Vec3 scale = {1, 1, 1}) {
  SceneObject* o = s->CreateObject(name);
  o->transform().SetLocalPosition(p);
  o->transform().SetLocalScale(scale);
  return o;
}

// Lays out the street that BM_RenderFrame draws. Nothing here is random, so the same two counts
// give the same picture in each run.
void BuildStreet(Scene* s, int lamps, int boxes) {
  s->renderSettings.fog = true;
  s->renderSettings.fogDensity = 0.06f;
  auto* floor = Put(s, "Street", {0, 0, 0}, {60, 1, 60})->AddComponent<MeshRenderer>();
  floor->mesh = PrimitiveType::Plane;
  floor->material.texture = "builtin:grain";
  for (int i = 0; i < boxes; ++i) {
    // Ten to a row, two units apart, with rows going away along -z. The integer division picks the
    // row before the cast: i = 23 is column 3, row 2, so x = -3 and z = -6.
    float x = static_cast<float>(i % 10) * 2 - 9, z = -static_cast<float>(i / 10) * 2 - 2;
    auto* m = Put(s, "Box", {x, 0.5f, z}, {0.8f, 1, 0.8f})->AddComponent<MeshRenderer>();
    m->mesh = i % 3 == 0 ? PrimitiveType::Cylinder : PrimitiveType::Box;
  }
  for (int i = 0; i < lamps; ++i) {
    // Four to a row, five units apart: x runs from -7.5 to 7.5. The range of 7 set below exceeds
    // that spacing, so neighbouring lamps reach into each other's area.
    auto* l = Put(s, "Lamp", {static_cast<float>(i % 4) * 5 - 7.5f, 3, -static_cast<float>(i / 4) * 5 - 2})
                  ->AddComponent<Light>();
    l->intensity = 5;
    l->range = 7;
  }
  auto* item = Put(s, "Item", {0, 1, -3}, {0.3f, 0.3f, 0.3f});
  item->AddComponent<MeshRenderer>()->mesh = PrimitiveType::Sphere;
  item->AddComponent<Outline>()->SetEnabled(true);
  auto* fire = Put(s, "Fire", {1, 0.2f, -4})->AddComponent<ParticleEmitter>();
  fire->rate = 80;
  SceneObject* cam = Put(s, "Main Camera", {0, 1.7f, 4});
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>();
  cam->AddComponent<ScreenEffect>();
}

void BM_RenderFrame(benchmark::State& state) {
  // The last argument 0 keeps a value already in the environment, so the caller can still choose
  // another driver. It has to be set before Open starts SDL.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SdlPlatform platform;
  SdlPlatform::Options o;
  o.width = 1280;
  o.height = 720;
  o.vsync = false;
  std::string error;
  if (!platform.Open(o, error)) {
    // Marks this run as failed with the reason; the function must then return without entering the
    // timed loop.
    state.SkipWithError(("no GL ES 3 context: " + error).c_str());
    return;
  }
  {
    // The inner block ends the engine's life before platform.Close() below, while the GL context
    // it draws with is still there.
    Engine engine;
    Scene* s = engine.CreateEmptyScene("bench");
    platform.Attach(engine);
    BuildStreet(s, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    // Ten untimed frames keep first-use costs out of the figure.
    for (int i = 0; i < 10; ++i) engine.Frame(1.0f / 60.0f);
    for (auto _ : state) {
      engine.Frame(1.0f / 60.0f);
      // Waits until GL has finished the frame; without it the loop could time little more than
      // handing over the commands.
      glFinish();
    }
    // Taken from the last frame drawn, and read before Shutdown.
    state.counters["meshes"] = engine.GetSubsystem<Renderer>().stats().meshesDrawn;
    engine.Shutdown();
  }
  platform.Close();
}
BENCHMARK(BM_RenderFrame)->Args({4, 20})->Args({16, 100})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
