// What a frame of the real main scene costs headless, and how long a run takes
// from its start to the main scene's first ready frame.
//
// Absolute times on a shared machine are noise, so the main-scene frame runs
// beside a reference in the same process: the bare engine frame (an empty
// scene with the same services: physics world, interface, fixed 1/60 s step).
// The last line printed is the ratio of their processor times; the game's frame should stay
// a small multiple of the bare one however busy the machine is.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "app/Runner.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Engine.h"
#include "engine/ui/UiSystem.h"

namespace {
lastorder::Options HeadlessOptions() {
  lastorder::Options o;
  o.headless = true;
  o.seed = 7;
  o.dataDir = (std::filesystem::temp_directory_path() / "lo_bench_data").string();
  std::filesystem::remove_all(o.dataDir);
  return o;
}

// The night with nobody touching the screen: the main scene from its first
// ready frame on.
void BM_MainSceneFrame(benchmark::State& state) {
  engine::Log::SetQuiet(true);
  lastorder::Session s(HeadlessOptions());
  std::string error;
  if (!s.Start(error) || !s.RunUntilReady()) {
    state.SkipWithError(("main scene did not come up: " + error).c_str());
    return;
  }
  for (auto _ : state) s.Step();
  state.SetItemsProcessed(state.iterations());
}
// A fixed number of frames, so that every build measures the same stretch of
// the night (100 s of game time), however fast it runs.
BENCHMARK(BM_MainSceneFrame)->Unit(benchmark::kMicrosecond)->Iterations(6000);

// The reference: what the engine's frame costs with nothing in it.
void BM_BareEngineFrame(benchmark::State& state) {
  engine::Log::SetQuiet(true);
  engine::Engine e;
  e.CreateEmptyScene("bare", 1);
  engine::PhysicsWorld::Get();
  engine::UiSystem::Current();
  for (int i = 0; i < 10; ++i) e.Frame(1.0f / 60.0f);
  for (auto _ : state) {
    e.input().BeginFrame();
    e.Frame(1.0f / 60.0f);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareEngineFrame)->Unit(benchmark::kMicrosecond);

void BM_StartToMainSceneReady(benchmark::State& state) {
  engine::Log::SetQuiet(true);
  for (auto _ : state) {
    lastorder::Session s(HeadlessOptions());
    std::string error;
    if (!s.Start(error) || !s.RunUntilReady()) {
      state.SkipWithError("main scene did not come up");
      return;
    }
  }
}
// The loader waits one second of game time; headless runs step 1/60 s frames
// without sleeping, so this measures the real work of getting there.
BENCHMARK(BM_StartToMainSceneReady)->Unit(benchmark::kMillisecond)->Iterations(5);

// Prints as usual and keeps each benchmark's processor time per iteration for
// the ratio (wall time on a loaded machine mostly measures the other
// processes); with repetitions, the least disturbed run counts.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.iterations <= 0 || r.error_occurred) continue;
      double t = r.cpu_accumulated_time / static_cast<double>(r.iterations);
      auto [it, added] = perIteration.try_emplace(r.run_name.function_name, t);
      if (!added && t < it->second) it->second = t;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> perIteration;  // seconds
};
}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  auto game = reporter.perIteration.find("BM_MainSceneFrame");
  auto bare = reporter.perIteration.find("BM_BareEngineFrame");
  if (game != reporter.perIteration.end() && bare != reporter.perIteration.end() && bare->second > 0)
    std::printf("main-scene frame %.2f us / bare engine frame %.2f us = %.1fx\n", game->second * 1e6,
                bare->second * 1e6, game->second / bare->second);
  return 0;
}
