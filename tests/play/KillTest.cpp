// The game killed at random moments of a night, as a phone kills a
// backgrounded app or a crash would: the stored time left is never more than
// one save period (plus the store's write period) behind the clock at the
// moment of the kill, and the file is always whole. The killed copy runs at
// the pace of a real window (one 1/60 s frame per 1/60 s of wall time), since
// the store's writer works on wall time.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "app/Runner.h"
#include "engine/core/Log.h"
#include "engine/data/Preferences.h"
#include "engine/scene/Engine.h"
#include "game/visitors/PlayerWinManager.h"

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// What the killed copy tells the test, frame by frame.
struct Shared {
  std::atomic<double> timer{-1};  // the night clock after the last whole frame; -1 before the night
};

[[noreturn]] void RunNight(const fs::path& dir, Shared* shared) {
  engine::Log::SetQuiet(true);
  lastorder::Options o;
  o.headless = true;
  o.seed = 21;
  o.dataDir = dir.string();
  lastorder::Session session(o);
  std::string error;
  if (!session.Start(error)) ::_exit(3);
  auto next = Clock::now();
  for (;;) {
    if (!session.Step()) ::_exit(4);
    if (session.MainSceneReady())
      if (auto* night = session.engine().activeScene()->FindComponent<PlayerWinManager>())
        shared->timer = night->timer();
    next += std::chrono::microseconds(16667);
    std::this_thread::sleep_until(next);
  }
}

// The stored time left; nothing stored (or 0) is a full night.
double StoredTimeLeft(const fs::path& dir) {
  std::ifstream f(dir / "preferences.json");
  if (!f) return PlayerWinManager::NEED_PLAY_TIME_FOR_WIN;
  nlohmann::json prefs = nlohmann::json::parse(f);  // throws on a torn file
  if (!prefs.contains("Saves")) return PlayerWinManager::NEED_PLAY_TIME_FOR_WIN;
  nlohmann::json saves = nlohmann::json::parse(prefs["Saves"].get<std::string>());
  int left = saves.contains("TimeRemaining") ? std::stoi(saves["TimeRemaining"].get<std::string>()) : 0;
  return left == 0 ? PlayerWinManager::NEED_PLAY_TIME_FOR_WIN : left;
}
}  // namespace

TEST(KillTest, AKilledNightLosesAtMostOneSavePeriod) {
  fs::path dir = fs::temp_directory_path() / ("lo_kill_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  auto* shared = static_cast<Shared*>(
      ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(shared, MAP_FAILED);
  // The save period, the writer's period, and a second for the rounding to
  // whole seconds and a slow disk.
  const double allowed = PlayerWinManager::TIME_SAVE_PERIOD + engine::Preferences::DEFAULT_WRITE_PERIOD + 1.0;
  std::mt19937 draw(13);
  std::uniform_int_distribution<int> killAfterMs(200, 6500);
  // The same night, killed again and again: each start goes on from what the last one stored.
  for (int trial = 0; trial < 4; ++trial) {
    SCOPED_TRACE(trial);
    new (shared) Shared();
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) RunNight(dir, shared);

    auto giveUp = Clock::now() + std::chrono::seconds(120);
    while (shared->timer < 0 && Clock::now() < giveUp && ::waitpid(pid, nullptr, WNOHANG) == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(shared->timer, 0) << "the night did not start";
    std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs(draw)));
    double atKill = shared->timer;
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    double stored = 0;
    ASSERT_NO_THROW(stored = StoredTimeLeft(dir)) << "the preferences file is torn";
    EXPECT_LE(stored - atKill, allowed) << "stored " << stored << ", the clock read " << atKill;
    // Frames may end between the reading and the kill (more on a busy machine);
    // the store rounds to whole seconds. It never runs ahead of the clock.
    EXPECT_GE(stored - atKill, -1.5) << "stored " << stored << ", the clock read " << atKill;
  }
  ::munmap(shared, sizeof(Shared));
  fs::remove_all(dir);
}
