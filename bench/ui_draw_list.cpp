// Cost of the interface per frame: laying out and drawing a game screen's worth
// of buttons with labels, and dispatching a finger over them.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/data/SceneLoader.h"
#include "engine/scene/Engine.h"
#include "engine/ui/UiSystem.h"

namespace {

using namespace engine;

// Builds the scene description both benchmarks load: one canvas holding `count` buttons, each with
// an image and a label as its child. Every button thus brings a background and a text to lay out.
Json ButtonsScene(int count) {
  Json children = Json::array();
  for (int i = 0; i < count; ++i) {
    // Anchors from 0 to 1 with no extra size stretch the label over its whole button. The text
    // mixes Cyrillic and Turkish letters, and the number makes each label different.
    Json label = {{"name", "Label"},
                  {"rectTransform", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}},
                  {"components", Json::array({{{"type", "Text"},
                                               {"text", "Кнопка " + std::to_string(i) + " düğme"},
                                               {"fontSize", 24},
                                               {"alignment", "MiddleCenter"}}})}};
    // Ten columns 150 apart and rows 80 apart leave gaps of 10 around buttons of 140 by 70. Button
    // 23 is column 3, row 2: x = 450 - 700 = -250, y = 160 - 400 = -240.
    children.push_back({{"name", "Button" + std::to_string(i)},
                        {"rectTransform",
                         {{"anchoredPosition", {(i % 10) * 150 - 700, (i / 10) * 80 - 400}}, {"sizeDelta", {140, 70}}}},
                        {"components", Json::array({{{"type", "Image"}}, {{"type", "Button"}}})},
                        {"children", Json::array({label})}});
  }
  return {{"objects", Json::array({{{"name", "Canvas"},
                                    {"rectTransform", Json::object()},
                                    {"components", Json::array({{{"type", "Canvas"}}})},
                                    {"children", children}}})}};
}

void BM_BuildDrawList(benchmark::State& state) {
  Log::SetQuiet(true);
  Engine engine;
  Scene* scene = engine.CreateEmptyScene("bench");
  SceneLoader::LoadJsonInto(*scene, ButtonsScene(static_cast<int>(state.range(0))), "bench");
  UiSystem& ui = engine.GetSubsystem<UiSystem>();
  ui.BuildDrawList({1920, 1080});  // the font atlas is packed once, outside the timing
  for (auto _ : state) benchmark::DoNotOptimize(ui.BuildDrawList({1920, 1080}));
  // Counts buttons, not frames, so the rates for 20 and 100 buttons can be compared directly.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildDrawList)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);

// Times whole engine frames, input included, where BM_BuildDrawList times the draw list alone. No
// platform is attached, so no window takes part.
void BM_FrameWithAFingerDragging(benchmark::State& state) {
  Log::SetQuiet(true);
  Engine engine;
  Scene* scene = engine.CreateEmptyScene("bench");
  SceneLoader::LoadJsonInto(*scene, ButtonsScene(static_cast<int>(state.range(0))), "bench");
  engine.input().SetScreenSize({1920, 1080});
  // Pressed once and never lifted: the moves in the loop carry the same id 1 and so continue one
  // long drag.
  engine.input().TouchDown(1, {100, 100});
  float x = 100;
  for (auto _ : state) {
    engine.input().BeginFrame();
    // Seven units a frame from 100; after 243 moves x is 1801, past the limit, and the next frame
    // jumps back to 100 with the finger still down.
    x = x > 1800 ? 100 : x + 7;
    engine.input().TouchMove(1, {x, 300});
    engine.Frame(1.0f / 60.0f);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameWithAFingerDragging)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
