#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "engine/core/Log.h"
#include "engine/data/Preferences.h"
#include "engine/scene/Engine.h"
#include "game/shell/SaveSystem.h"

// Every C++ allocation of this test program, on any thread, is counted while a
// test turns the count on (nothing else in this folder replaces operator new).
namespace {
std::atomic<bool> g_counting{false};
std::atomic<long long> g_counted{0};

void* Allocate(std::size_t n) noexcept {
  if (g_counting.load(std::memory_order_relaxed)) g_counted.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
}  // namespace

void* operator new(std::size_t n) {
  if (void* p = Allocate(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

using namespace engine;
namespace fs = std::filesystem;

// The night's periodic save in steady play: the time left (and the money,
// whose text grows a digit on the way) saved, handed to the writer at the end
// of the frame and written to disk, again and again. Once the keys exist and
// the buffers have grown, that allocates nothing on the main thread or the
// writer's, and every save still reaches the file.
TEST(SteadySaveAllocationTest, PeriodicSavesAllocateNothingOnEitherThread) {
  Log::SetQuiet(true);
  std::string tmpl = (fs::temp_directory_path() / "lo-steady-save-XXXXXX").string();
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  const std::string file = tmpl + "/prefs.json";
  {
    Engine engine;
    Scene* scene = engine.CreateEmptyScene("main", 1);
    Preferences& prefs = engine.GetSubsystem<Preferences>();
    prefs.SetFilePath(file);
    prefs.SetWritePeriod(0);  // every hand-over is written: the writer's side runs every time
    prefs.SetFloat("MusicVolume", 0.35f);
    prefs.SetString("Lang", "T\xC3\xBCrk\xC3\xA7" "e");
    SaveSystem* saves = scene->CreateObject("Saves")->AddComponent<SaveSystem>();
    saves->SaveInfo("OnboardingEnded", "1");
    saves->SaveInfo("BrindleTotalPlaytime", "123456");
    saves->SaveInfo("Note", "a \"quoted\" \xC5\x9E\n line");

    bool stuck = false;
    auto saveAndWrite = [&](int second) {
      char text[16];
      std::snprintf(text, sizeof text, "%d", second);
      saves->SaveInfo("TimeRemaining", text);
      std::snprintf(text, sizeof text, "%d", 5400 - second);
      saves->SaveInfo("MoneyInMap", text);
      engine.Frame(1.0f / 60.0f);
      // Wait for the writer thread to finish this write (bounded, so a broken
      // writer fails the test instead of hanging it).
      auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (prefs.IsDirty() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
      stuck = stuck || prefs.IsDirty();
    };
    for (int second = 5400; second > 5395; --second) saveAndWrite(second);  // the keys are new, buffers grow
    const int64_t writesBefore = prefs.WritesDone();

    g_counted = 0;
    g_counting = true;
    for (int second = 5395; second > 5200; --second) saveAndWrite(second);
    g_counting = false;

    EXPECT_EQ(g_counted.load(), 0) << "allocations in steady periodic saves";
    EXPECT_FALSE(stuck);
    EXPECT_EQ(prefs.WritesDone() - writesBefore, 195) << "every save was written";
    std::ifstream f(file, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    EXPECT_EQ(ss.str(), prefs.Serialize());
    auto onDisk = nlohmann::ordered_json::parse(nlohmann::json::parse(ss.str())["Saves"].get<std::string>());
    EXPECT_EQ(onDisk["TimeRemaining"], "5201");
    EXPECT_EQ(onDisk["MoneyInMap"], "199");
  }
  Log::SetQuiet(false);
  fs::remove_all(tmpl);
}
