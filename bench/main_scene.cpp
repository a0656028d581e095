// What a frame of the real main scene costs headless, and how long a run takes
// from its start to the main scene's first ready frame.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/Runner.h"
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"

namespace {
lastorder::Options HeadlessOptions() {
  lastorder::Options o;
  o.headless = true;
  o.seed = 7;
  o.dataDir = (std::filesystem::temp_directory_path() / "lo_bench_data").string();
  std::filesystem::remove_all(o.dataDir);
  return o;
}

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
BENCHMARK(BM_MainSceneFrame)->Unit(benchmark::kMicrosecond);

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
}  // namespace

BENCHMARK_MAIN();
