#include "app/Runner.h"

#include <unistd.h>

#include <atomic>
#include <charconv>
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
#include "engine/platform/common/AdServices.h"
#include "engine/platform/common/HeapTrim.h"
#include "engine/platform/common/PlatformServices.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"
#include "engine/ui/UiSystem.h"
#include "game/ads/ADSManager.h"
#include "game/ads/LocalADS.h"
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
// Set by SIGTERM, SIGINT and SIGHUP; the frame loop ends the run as a quit
// would (the quit event, then the saves flushed).
std::atomic<int> g_stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);
void OnSignal(int signal) { g_stopSignal = signal; }

void InstallSignalHandlers() {
#if defined(_WIN32)
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
#else
  struct sigaction sa{};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &sa, nullptr);
  // A closed output pipe (the log piped into a program that exited) must not
  // end the game without its save; the write just fails.
  std::signal(SIGPIPE, SIG_IGN);
#endif
}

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
  bool adAsked = false;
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
    if (!ApplyReplayHeader(*_impl->replay, error)) return false;
  }
  if (!_opt.seed) _opt.seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  Random::Seed(*_opt.seed);
  if (!Assets::Exists(kBuildScenes[0])) {
    error = "cannot find the game's assets (" + kBuildScenes[0] + ") in any asset folder";
    return false;
  }

  // Before any window opens: two copies on one folder would each undo the
  // other's progress, so the second one stops here and says why.
  std::string dataDir = _opt.dataDir;
  if (_impl->replay) {
    // A replay starts from the preferences its run started from, in a folder
    // of its own: the player's saves are never read nor written by it.
    if (!PrepareReplayDataDir(dataDir, error)) return false;
  }
  if (dataDir.empty()) dataDir = WindowPlatform::DefaultPrefPath();
  std::string prefsFile;
  if (!dataDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    prefsFile = (std::filesystem::path(dataDir) / "preferences.json").string();
    if (Preferences::FolderInUse(prefsFile)) {
      error = "the game is already running with the data folder " + dataDir +
              "; close that copy first (or give this one another --data-dir)";
      return false;
    }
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
  // Nobody listens to that mix, so it is made at the music's own rate and in mono:
  // every voice still plays and ends on time, at under half the mixing work.
  AudioDeviceSettings audio = AudioDevice::DefaultSettings();
  audio.output = _opt.headless ? AudioOutput::Loopback : AudioOutput::Device;
  if (_opt.headless) {
    audio.sampleRate = 22050;
    audio.channels = 1;
  }
  AudioDevice::SetDefaultSettings(audio);

  _impl->engine = std::make_unique<Engine>();
  Engine& e = *_impl->engine;
  e.SetBuildScenes(kBuildScenes);
  if (_impl->platform) _impl->platform->Attach(e);

  if (!prefsFile.empty()) e.GetSubsystem<Preferences>().SetFilePath(prefsFile);
  auto& services = e.GetSubsystem<PlatformServices>();
  services.SetDataDirectory(dataDir);
  // Headless runs ask the system too: a simulation on a Ukrainian machine is a
  // Ukrainian player's first run.
  if (_opt.systemLanguageCode)
    services.SetSystemLanguageFromCode(*_opt.systemLanguageCode);
  else
    services.SetSystemLanguageFromCode(_impl->platform ? _impl->platform->PreferredLanguageCode()
                                                       : PlatformServices::LocaleFromEnvironment());
  if (_impl->replay && !_impl->replay->Meta("systemLanguage").empty())
    services.SetSystemLanguage(_impl->replay->Meta("systemLanguage"));
  services.SetInternetReachable(!_opt.offline);
  // Nobody is there to close a headless run's ads: they play to the end by default.
  std::string policy = _opt.adsPolicy.empty() ? (_opt.headless ? "complete" : "manual") : _opt.adsPolicy;
  e.GetSubsystem<AdServices>().SetDisplayPolicy(policy == "complete" ? AdDisplayPolicy::AutoComplete
                                                : policy == "close"  ? AdDisplayPolicy::AutoClose
                                                                     : AdDisplayPolicy::Manual);

  // In the touch scheme the mouse already arrives as a finger; only the
  // keyboard-and-mouse scheme clicks the interface with the mouse itself.
  e.GetSubsystem<UiSystem>().SetMouseAsPointer(_opt.controls == "desktop");
  ApplicationManager::launchPlatform = _opt.controls == "desktop" ? Platform::Desktop : Platform::Mobile;

  if (!_opt.record.empty()) {
    std::map<std::string, std::string> meta{{"controls", _opt.controls}};
    meta["seed"] = std::to_string(*_opt.seed);
    meta["systemLanguage"] = services.systemLanguage();
    // The saved state the run starts from goes along, so the replay starts there too.
    _impl->recorder = InputRecorder::Open(_opt.record, error, meta, e.GetSubsystem<Preferences>().Serialize());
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

// The seed and the controls in a recording's header start the replay the way
// the recorded run started; anything else in them is refused, not guessed at.
bool Session::ApplyReplayHeader(const engine::InputReplay& replay, std::string& error) {
  const std::string seed = replay.Meta("seed");
  if (!seed.empty()) {
    unsigned long long n = 0;
    auto [end, ec] = std::from_chars(seed.data(), seed.data() + seed.size(), n);
    if (ec != std::errc() || end != seed.data() + seed.size()) {
      error = _opt.replay + ": the seed in its header is \"" + seed +
              "\", not a whole number from 0 to 18446744073709551615";
      return false;
    }
    // A seed given on the command line wins (to try the same input on another night).
    if (!_opt.seed) _opt.seed = n;
  }
  if (replay.meta().count("controls")) {
    const std::string controls = replay.Meta("controls");
    if (controls != "touch" && controls != "desktop") {
      error = _opt.replay + ": the controls in its header are \"" + controls + "\", not touch or desktop";
      return false;
    }
    _opt.controls = controls;
  }
  return true;
}

bool Session::PrepareReplayDataDir(std::string& dataDir, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (dataDir.empty()) {
    const fs::path base = fs::temp_directory_path(ec);
    if (ec) {
      error = "no temporary folder for the replay's data (" + ec.message() + "); give one with --data-dir";
      return false;
    }
    for (int attempt = 0; attempt < 100 && dataDir.empty(); ++attempt) {
      fs::path p = base / ("last-order-replay-" + engine::UtcTimestamp() + "-" + std::to_string(::getpid()) +
                           (attempt ? "-" + std::to_string(attempt) : ""));
      if (fs::create_directory(p, ec)) dataDir = p.string();
    }
    if (dataDir.empty()) {
      error = "cannot make a folder for the replay's data in " + base.string() + "; give one with --data-dir";
      return false;
    }
  } else if (fs::exists(fs::path(dataDir) / "preferences.json", ec)) {
    error = "--data-dir " + dataDir +
            " already holds preferences.json; a replay starts from the recording's own and never writes over "
            "saved ones: give it an empty folder";
    return false;
  }
  fs::create_directories(dataDir, ec);
  const std::string& prefs = _impl->replay->startPreferences();
  if (!prefs.empty()) {
    std::string why;
    const std::string file = (fs::path(dataDir) / "preferences.json").string();
    if (!engine::WriteFileAtomically(file, prefs, &why)) {
      error = "cannot write the replay's starting preferences to " + file + ": " + why;
      return false;
    }
  } else {
    engine::Log::Warning("Game", _opt.replay + " carries no starting preferences: it replays from a first run");
  }
  engine::Log::Message("Game", "replaying " + _opt.replay + " with its data in " + dataDir);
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

  int beforeIndex = e.activeScene() ? e.activeScene()->buildIndex() : -1;
  try {
    e.Frame(dt);
  } catch (const std::exception& ex) {
    // Bad scene data (the main scene or a template it needs): the game cannot
    // go on half-built, so the run ends with the reason.
    _failure = ex.what();
    return false;
  }
  ++_frames;

  // While the loading view shows, the images the game draws with are decoded
  // and uploaded a few at a time, so the main scene's first frame need not.
  if (_impl->platform && e.activeScene() && e.activeScene()->buildIndex() == 0)
    if (auto* renderer = e.FindSubsystem<Renderer>()) {
      auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(8);
      while (renderer->PreloadStep() && std::chrono::steady_clock::now() < until) {
      }
    }

  // The frame that loaded the main scene still shows the loading view: the
  // main scene is drawn once more into the back buffer, unshown, so that the
  // driver's first-use work (shader variants, buffers, targets) lands here and
  // not in the first frame the player sees.
  bool warmed = false;
  if (_impl->platform && beforeIndex == 0 && e.activeScene() &&
      e.activeScene()->buildIndex() == 1)
    if (auto* renderer = e.FindSubsystem<Renderer>()) {
      renderer->Render();
      warmed = true;
      // Loading is over: what the decoders and the shader compiler freed goes back to the system.
      ReturnFreeHeapPages();
    }

  if (MainSceneReady() && _impl->readySince < 0) _impl->readySince = e.time().unscaledTime;
  if (!_opt.showAd.empty() && !_impl->adAsked && MainSceneReady()) AskForAd();
  if (_impl->platform) {
    if (!_opt.screenshot.empty() && !_impl->shotTaken && _impl->readySince >= 0 &&
        e.time().unscaledTime - _impl->readySince >= _opt.screenshotAfter) {
      _impl->shotTaken = true;
      if (_impl->platform->Screenshot(_opt.screenshot))
        Log::Message("Game", "screenshot written to " + _opt.screenshot);
      else
        _failure = "could not write the screenshot " + _opt.screenshot;
      return false;
    }
    if (!warmed) _impl->platform->Present();
    if (!_impl->replay) _impl->platform->WaitForNextFrame();
  }
  if (int signal = g_stopSignal.load()) {
    Log::Message("Game", "stopped by signal " + std::to_string(signal) + "; saving and quitting");
    return false;
  }
  if (e.quitRequested) return false;
  if (_opt.frames && _frames >= *_opt.frames) return false;
  if (_opt.seconds && e.time().unscaledTime + 1e-6 >= *_opt.seconds) return false;
  return true;
}

void Session::AskForAd() {
  ADSManager* flow = ADSManager::Instance();
  if (!flow || !flow->ads()) return;
  const bool rewarded = _opt.showAd == "rewarded";
  if (!flow->ads()->IsAdReady(rewarded ? AdType::Rewarded : AdType::Inter)) return;
  _impl->adAsked = true;
  if (rewarded)
    flow->ShowRewardADS("SwitchBGMusic");
  else
    flow->ShowInterstitialADS();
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
    if (!f && _failure.empty()) _failure = "could not write the scene dump " + _opt.dumpScene;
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
  return _failure.empty() ? 0 : 1;
}

int Run(const Options& opt) {
  InstallSignalHandlers();
  Session s(opt);
  std::string error;
  if (!s.Start(error)) {
    std::fprintf(stderr, "last-order: %s\n", error.c_str());
    return 1;
  }
  int code = s.RunToEnd();
  if (code != 0) std::fprintf(stderr, "last-order: %s\n", s.failure().c_str());
  return code;
}

}  // namespace lastorder
