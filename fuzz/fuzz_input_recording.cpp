// Input recordings as a bug report might bring them. A bad file is refused up
// front with a reason; a good one plays to its end, and recording what it
// played gives a file that plays back exactly the same frames.
#include <cstring>
#include <string>
#include <vector>

#include "engine/input/InputRecording.h"
#include "fuzz/FuzzSupport.h"

using namespace engine;

namespace {
constexpr int64_t kMaxFrames = 5000;  // enough to reach every kind of line

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto replay = InputReplay::FromText(text, "fuzz.jsonl", error);
  if (!replay) {
    FUZZ_CHECK(!error.empty(), "a refused recording says why");
    return 0;
  }
  const std::string path = (fuzz::ScratchDir() / "again.jsonl").string();
  auto recorder = InputRecorder::Open(path, error, replay->meta());
  FUZZ_CHECK(recorder != nullptr, "the scratch folder takes a recording");

  std::vector<float> steps;
  std::vector<InputFrameState> states;
  Input input;
  float dt = 0;
  while (static_cast<int64_t>(steps.size()) < kMaxFrames) {
    input.BeginFrame();
    if (!replay->NextFrame(dt, input)) break;
    recorder->RecordFrame(dt, input);
    steps.push_back(dt);
    states.push_back(InputFrameState::Capture(input));
  }
  recorder->Close();
  FUZZ_CHECK(!recorder->failed(), "the recording was written");

  auto again = InputReplay::Open(path, error);
  FUZZ_CHECK(again != nullptr, "a recording of a replay can be read");
  FUZZ_CHECK(again->frameCount() == static_cast<int64_t>(steps.size()), "as many frames as were played");
  Input second;
  for (size_t i = 0; i < steps.size(); ++i) {
    second.BeginFrame();
    FUZZ_CHECK(again->NextFrame(dt, second), "every frame plays again");
    FUZZ_CHECK(SameBits(dt, steps[i]), "the same time step");
    FUZZ_CHECK(InputFrameState::Capture(second) == states[i], "the same input");
  }
  FUZZ_CHECK(again->meta() == replay->meta(), "the same header");
  return 0;
}
