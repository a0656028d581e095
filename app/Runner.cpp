#include "app/Runner.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/Preferences.h"
#include "engine/data/SceneLoader.h"
#include "engine/input/InputRecording.h"
#include "engine/platform/common/PlatformServices.h"
#include "engine/scene/Engine.h"
#include "engine/ui/UiSystem.h"
#include "game/shell/ApplicationManager.h"

// The window backend: the browser's canvas in the web build, SDL elsewhere.
// Both offer the same calls.
#ifdef __EMSCRIPTEN__
#include "engine/platform/web/WebPlatform.h"
using WindowPlatform = engine::WebPlatform;
#else
#include "engine/platform/sdl/SdlPlatform.h"
using WindowPlatform = engine::SdlPlatform;
#endif

namespace lastorder {
namespace {
constexpr float kFixedStep = 1.0f / 60.0f;
std::atomic<bool> g_stopSignal{false};
void OnSignal(int) { g_stopSignal = true; }

const std::vector<std::string> kBuildScenes{"scenes/loader.json", "scenes/main.json"};
}  // namespace

struct Session::Impl {
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<WindowPlatform> platform;
  std::unique_ptr<engine::InputRecorder> recorder;
  std::unique_ptr<engine::InputReplay> replay;
  std::chrono::steady_clock::time_point last;
  double readySince = -1;  // game time at which the main scene became ready
  bool shotTaken = false;
};

Session::Session(Options options) : _opt(std::move(options)), _impl(std::make_unique<Impl>()) {}

Session::~Session() {
  if (!_finished && _impl->engine) Finish();
  _impl->engine.reset();
  if (_impl->platform) _impl->platform->Close();
}

engine::Engine& Session::engine() { return *_impl->engine; }

bool Session::Start(std::string& error) {
  using namespace engine;
  if (!_opt.assetsDir.empty()) Assets::AddRootFront(_opt.assetsDir);
  if (!_opt.replay.empty()) {
    _impl->replay = InputReplay::Open(_opt.replay, error);
    if (!_impl->replay) return false;
    // A recording repeats its run: same seed and controls unless told otherwise.
    if (!_opt.seed && !_impl->replay->Meta("seed").empty()) {
      try {
        _opt.seed = std::stoull(_impl->replay->Meta("seed"));
      } catch (const std::exception&) {
        error = _opt.replay + ": the seed in its header is not a number";
        return false;
      }
    }
    if (!_impl->replay->Meta("controls").empty()) _opt.controls = _impl->replay->Meta("controls");
  }
  if (!_opt.seed) _opt.seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  Random::Seed(*_opt.seed);
  if (!Assets::Exists(kBuildScenes[0])) {
    error = "cannot find the game's assets (" + kBuildScenes[0] + ") in any asset folder";
    return false;
  }

  if (!_opt.headless) {
    _impl->platform = std::make_unique<WindowPlatform>();
    WindowPlatform::Options po;
    po.width = _opt.width;
    po.height = _opt.height;
    po.fullscreen = _opt.fullscreen;
    po.touchScheme = _opt.controls == "touch";
    std::string why;
    if (!_impl->platform->Open(po, why)) {
      _impl->platform.reset();
      error = "cannot open a window (" + why + "); run with --headless to play without a display";
      return false;
    }
  }

  // Headless runs mix into memory: no sound card is touched and every run sounds the same.
  AudioDeviceSettings audio = AudioDevice::DefaultSettings();
  audio.output = _opt.headless ? AudioOutput::Loopback : AudioOutput::Device;
  AudioDevice::SetDefaultSettings(audio);

  _impl->engine = std::make_unique<Engine>();
  Engine& e = *_impl->engine;
  e.SetBuildScenes(kBuildScenes);
  if (_impl->platform) _impl->platform->Attach(e);

  std::string dataDir = _opt.dataDir;
  if (dataDir.empty()) dataDir = _impl->platform ? _impl->platform->PrefPath() : WindowPlatform::DefaultPrefPath();
  if (!dataDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    e.GetSubsystem<Preferences>().SetFilePath((std::filesystem::path(dataDir) / "preferences.json").string());
  }
  auto& services = e.GetSubsystem<PlatformServices>();
  services.SetDataDirectory(dataDir);
  if (_impl->platform) services.SetSystemLanguageFromCode(_impl->platform->PreferredLanguageCode());

  // In the touch scheme the mouse already arrives as a finger; only the
  // keyboard-and-mouse scheme clicks the interface with the mouse itself.
  e.GetSubsystem<UiSystem>().SetMouseAsPointer(_opt.controls == "desktop");
  ApplicationManager::launchPlatform = _opt.controls == "desktop" ? Platform::Desktop : Platform::Mobile;

  if (!_opt.record.empty()) {
    std::map<std::string, std::string> meta{{"controls", _opt.controls}};
    meta["seed"] = std::to_string(*_opt.seed);
    _impl->recorder = InputRecorder::Open(_opt.record, error, meta);
    if (!_impl->recorder) return false;
  }

  try {
    e.LoadSceneNow(0);
  } catch (const SceneDataError& ex) {
    error = ex.what();
    return false;
  }
  _impl->last = std::chrono::steady_clock::now();
  return true;
}

bool Session::MainSceneReady() const {
  if (!_impl->engine) return false;
  engine::Scene* s = _impl->engine->activeScene();
  ApplicationManager* app = ApplicationManager::Instance();
  return s && s->buildIndex() == 1 && app && app->gameIsReady();
}

bool Session::Step() {
  using namespace engine;
  Engine& e = *_impl->engine;
  Input& in = e.input();
  in.BeginFrame();
  float dt = kFixedStep;
  if (_impl->replay) {
    if (!_impl->replay->NextFrame(dt, in)) return false;  // the recording has ended
    if (_impl->platform) _impl->platform->PumpEvents(e, /*inputToo=*/false);
  } else if (_impl->platform) {
    _impl->platform->PumpEvents(e, true);
    auto now = std::chrono::steady_clock::now();
    dt = std::chrono::duration<float>(now - _impl->last).count();
    _impl->last = now;
    if (dt <= 0) dt = kFixedStep;
  }
  if (_script) _script(in);
  if (_impl->recorder) _impl->recorder->RecordFrame(dt, in);

  try {
    e.Frame(dt);
  } catch (const SceneDataError& ex) {
    Log::Error("Game", ex.what());
    return false;
  }
  ++_frames;

  if (MainSceneReady() && _impl->readySince < 0) _impl->readySince = e.time().unscaledTime;
  if (_impl->platform) {
    if (!_opt.screenshot.empty() && !_impl->shotTaken && _impl->readySince >= 0 &&
        e.time().unscaledTime - _impl->readySince >= _opt.screenshotAfter) {
      _impl->shotTaken = true;
      if (_impl->platform->Screenshot(_opt.screenshot))
        Log::Message("Game", "screenshot written to " + _opt.screenshot);
      else
        Log::Error("Game", "could not write the screenshot " + _opt.screenshot);
      return false;
    }
    _impl->platform->Present();
    if (!_impl->replay) _impl->platform->WaitForNextFrame();
  }
  if (e.quitRequested || g_stopSignal) return false;
  if (_opt.frames && _frames >= *_opt.frames) return false;
  if (_opt.seconds && e.time().unscaledTime + 1e-6 >= *_opt.seconds) return false;
  return true;
}

bool Session::RunUntilReady(int maxFrames) {
  for (int i = 0; i < maxFrames && !MainSceneReady(); ++i)
    if (!Step()) break;
  return MainSceneReady();
}

void Session::Finish() {
  using namespace engine;
  if (_finished || !_impl->engine) return;
  _finished = true;
  Engine& e = *_impl->engine;
  e.SendApplicationQuit();
  if (!_opt.dumpScene.empty()) {
    Json doc = Json::object();
    Json scenes = Json::array();
    if (e.activeScene()) scenes.push_back(SceneLoader::Dump(*e.activeScene()));
    scenes.push_back(SceneLoader::Dump(e.persistentScene()));
    doc["scenes"] = scenes;
    std::ofstream f(_opt.dumpScene);
    f << doc.dump(2) << "\n";
    if (!f) Log::Error("Game", "could not write the scene dump " + _opt.dumpScene);
  }
  if (_impl->recorder) _impl->recorder->Close();
  if (auto* prefs = e.FindSubsystem<Preferences>()) prefs->Save();
  e.Shutdown();
  if (auto* prefs = e.FindSubsystem<Preferences>()) prefs->Save();
}

int Session::RunToEnd() {
  while (Step()) {
  }
  Finish();
  return 0;
}

int Run(const Options& opt) {
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  Session s(opt);
  std::string error;
  if (!s.Start(error)) {
    std::fprintf(stderr, "last-order: %s\n", error.c_str());
    return 1;
  }
  return s.RunToEnd();
}

}  // namespace lastorder
