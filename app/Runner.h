#pragma once
// A run of the game: engine, backend (window or headless), preferences, the
// loader and main scenes. main() runs one to the end; whole-game tests and
// benchmarks drive one frame by frame.
#include <functional>
#include <memory>
#include <string>

#include "app/Options.h"

namespace engine {
class Engine;
class Input;
class InputReplay;
}

namespace lastorder {

class Session {
 public:
  explicit Session(Options options);
  ~Session();
  // Opens the backend and loads the loader scene. False with a one-line reason.
  bool Start(std::string& error);
  // One frame: input, the engine's frame, presenting. False once the run should end.
  bool Step();
  // Runs until the game quits, a signal stops it or the headless limit is
  // reached; returns the exit code (1 after a failure, see failure()).
  int RunToEnd();
  // Why the run ended early: bad scene data met during a frame, or a
  // screenshot or scene dump that could not be written. Empty if none.
  const std::string& failure() const { return _failure; }
  // Runs headless frames until the main scene's bootstrap has finished (or maxFrames pass).
  bool RunUntilReady(int maxFrames = 600);
  bool MainSceneReady() const;
  // Ends the run as the player closing the game would: quit event, dump, flush.
  void Finish();
  engine::Engine& engine();
  // Whole-game tests drive the player here: called every frame after the
  // devices (or a replay) filled the input and before the frame runs.
  void SetInputScript(std::function<void(engine::Input&)> script) { _script = std::move(script); }
  const Options& options() const { return _opt; }
  long long framesRun() const { return _frames; }

 private:
  bool ApplyReplayHeader(const engine::InputReplay& replay, std::string& error);
  // Makes (or checks) the replay's own data folder and puts its starting preferences there.
  bool PrepareReplayDataDir(std::string& dataDir, std::string& error);

  // --show-ad: once the ad has loaded, asks the ad flow for it.
  void AskForAd();
  struct Impl;
  Options _opt;
  std::unique_ptr<Impl> _impl;
  long long _frames = 0;
  std::function<void(engine::Input&)> _script;
  bool _finished = false;
  std::string _failure;
};

// The whole program for main(): returns the process exit code.
int Run(const Options& options);

}  // namespace lastorder
