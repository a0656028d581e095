// What a windowed frame of the real game costs next to a bare SDL2 + GL ES 3.0
// program that only clears and swaps, on the same machine in the same run.
// Absolute times on a shared machine are noise; the ratios are what counts.
//
// The parent process runs children in turns (bare, game, bare, game, ...), each
// in its own process so that its peak memory is its own, and prints per figure
// the median over the rounds:
//   frame            game median frame / bare median frame (and the same
//                    with the film look switched off, in the same round)
//   worst / median   the slowest frame of steady play over the game's median
//                    (and the bare program's own, in the same round: the
//                    machine's share)
//   first frames     the slowest of the main scene's first 120 frames, over the
//                    steady median (the warm-up goes on after them, so that
//                    steady play starts with every still mesh in its set)
//   allocations      C++ heap allocations per frame of steady play (and the
//                    same run headless, which draws nothing: the difference is
//                    the drawing's)
//   main thread      the game's processor time a frame on its own thread: its
//                    work and the driver's part there (vertices, triangle
//                    setup); the driver's drawing threads are not in it
//   peak memory      game peak resident size minus the bare program's
//                    (and the engine alone, with no content: see RunEngineFloor)
//   heap in use      the C heap handed out at the end of the measured frames,
//                    game minus bare: what a change of ours saves shows here
//                    to a few kilobytes, where the peak moves by megabytes
//   growth           resident size at the end of a long run minus after its
//                    first minute (only with --long-seconds)
//
//   bench_windowed_frame [--rounds N] [--frames N] [--long-seconds S]
//                        [--visitors N] [--assets DIR]
// --visitors puts N visitors (the four kinds in turn) at the kiosk's window,
// in the player's view, once the main scene is up; --assets reads assets from
// DIR first (the same binary with other content: before and after a change
// of models).
//   bench_windowed_frame --role game --show-first-frames 1   one game run that
//                                            also prints each first frame's time
//   bench_windowed_frame --role game --show-frames 1   the same with each steady
//                                            frame's time and renderer counts
//                                            (meshes, draw calls, merged sets)
// Set SDL_VIDEODRIVER=offscreen where there is no X server (or run it under
// xvfb-run for the window path).
#include <GLES3/gl3.h>
#include <SDL.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/data/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/PostProcess.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

// Every C++ allocation in the process is counted (ours and the standard
// library's); the driver's own mallocs are not.
namespace {
std::atomic<long long> g_allocations{0};
}
void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1280, kHeight = 720;

struct Args {
  std::string role;  // empty: the parent
  int rounds = 3;
  int frames = 300;  // measured frames of steady play
  // Frames after the main scene is ready before measuring: long enough for
  // still meshes to have settled into their merged sets (the last join some
  // 3 s into the night), so what is measured is steady play.
  int warmup = 300;
  double longSeconds = 0;
  int visitors = 0;
  std::string assets;
  bool showFirstFrames = false;  // print each first main-scene frame's time (a role run by hand)
  bool showFrames = false;       // print each steady frame's time and what the renderer did in it
};

constexpr int FIRST_FRAMES = 120;  // the first main-scene frames, whose worst is a figure

long StatusKb(const char* field) {
  std::ifstream f("/proc/self/status");
  std::string line;
  size_t n = std::strlen(field);
  while (std::getline(f, line))
    if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n + 1);
  return 0;
}

// Bytes the C heap hands out now (small blocks and mapped ones), whoever asked:
// steadier than the peak, which moves by megabytes with the driver's threads.
double HeapInUseKb() {
  struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd) / 1024.0;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

// Processor time of every thread of this process, in milliseconds.
double CpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// This thread's alone: the game's own work and the driver's part of it that
// runs on the calling thread (vertices, triangle setup), not its drawing threads.
double ThreadCpuMs() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Report(const std::map<std::string, double>& values) {
  std::printf("RESULT");
  for (auto& [k, v] : values) std::printf(" %s=%.6g", k.c_str(), v);
  std::printf("\n");
  std::fflush(stdout);
}

// The reference: a window like the game's that only clears and swaps.
int RunBare(const Args& a) {
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "bare: SDL_Init: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_GLContext c = w ? SDL_GL_CreateContext(w) : nullptr;
  if (!c) {
    std::fprintf(stderr, "bare: no GL ES 3 context: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_MakeCurrent(w, c);
  SDL_GL_SetSwapInterval(0);
  std::vector<double> times;
  int total = a.warmup + a.frames;
  double cpu0 = 0;
  for (int i = 0; i < total; ++i) {
    auto t0 = Clock::now();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    glClearColor(0.02f, 0.022f, 0.03f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    SDL_GL_SwapWindow(w);
    if (i + 1 == a.warmup) cpu0 = CpuMs();
    if (i >= a.warmup) times.push_back(Ms(Clock::now() - t0));
  }
  double cpu = (CpuMs() - cpu0) / a.frames;
  Report({{"median_ms", Median(times)},
          {"cpu_ms_per_frame", cpu},
          {"worst_ms", *std::max_element(times.begin(), times.end())},
          {"peak_kb", static_cast<double>(StatusKb("VmHWM:"))},
          {"file_kb", static_cast<double>(StatusKb("RssFile:"))},
          {"heap_kb", HeapInUseKb()}});
  SDL_GL_DeleteContext(c);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}

// What the engine costs before any of the game's content: the game's window,
// its renderer with every shader program compiled, the sound output, and an
// empty scene seen by one camera with the film look at the game's settings.
// Its peak over the bare program is what the driver and the audio library
// take for the engine alone; the game's peak over it is the content's.
int RunEngineFloor(const Args& a) {
  engine::Log::SetQuiet(true);
  engine::SdlPlatform platform;
  engine::SdlPlatform::Options po;
  po.width = kWidth;
  po.height = kHeight;
  po.vsync = false;
  std::string error;
  if (!platform.Open(po, error)) {
    std::fprintf(stderr, "engine floor: %s\n", error.c_str());
    return 1;
  }
  int result = 1;
  {
    engine::Engine e;
    if (!platform.Attach(e)) {
      std::fprintf(stderr, "engine floor: the renderer did not start\n");
      return 1;
    }
    SDL_GL_SetSwapInterval(0);
    engine::Scene* scene = e.CreateEmptyScene("floor", 1);
    engine::SceneObject* eye = scene->CreateObject("Camera");
    eye->AddComponent<engine::Camera>();
    auto* film = eye->AddComponent<engine::PostProcess>();
    film->maxScenePixels = 518400;  // the main camera's
    eye->AddComponent<engine::AudioListener>();
    e.GetSubsystem<engine::AudioDevice>();
    std::vector<double> times;
    for (int i = 0; i < a.warmup + a.frames; ++i) {
      auto t0 = Clock::now();
      platform.PumpEvents(e);
      e.Frame(1.0f / 60.0f);
      platform.Present();
      if (i >= a.warmup) times.push_back(Ms(Clock::now() - t0));
    }
    Report({{"median_ms", Median(times)},
            {"peak_kb", static_cast<double>(StatusKb("VmHWM:"))},
            {"file_kb", static_cast<double>(StatusKb("RssFile:"))},
            {"heap_kb", HeapInUseKb()}});
    result = 0;
  }
  platform.Close();
  return result;
}

// The real game in its window, as the player runs it, but without the 60 fps
// cap: a player in the street, turning slowly (the view passes the street, the
// kiosk and the lamps).
int RunGame(const Args& a, bool headless, bool film = true) {
  engine::Log::SetQuiet(true);
  engine::PostProcess::SetAllowed(film);
  namespace fs = std::filesystem;
  fs::path data = fs::temp_directory_path() / ("lo_bench_windowed_" + std::to_string(::getpid()));
  fs::remove_all(data);
  fs::create_directories(data);
  lastorder::Options o;
  o.seed = 7;
  o.width = kWidth;
  o.height = kHeight;
  o.controls = "desktop";
  o.dataDir = data.string();
  o.headless = headless;
  o.assetsDir = a.assets;
  int result = 1;
  {
    lastorder::Session s(o);
    std::string error;
    if (!s.Start(error)) {
      std::fprintf(stderr, "game: %s\n", error.c_str());
      return 1;
    }
    if (!headless) SDL_GL_SetSwapInterval(0);
    engine::Engine& e = s.engine();
    int turn = 0;
    s.SetInputScript([&](engine::Input& in) {
      // A slow look around: left and right across the scene, a little up and down.
      float x = ((turn / 240) % 2 == 0) ? 4.0f : -4.0f;
      float y = ((turn / 60) % 4 < 2) ? 0.6f : -0.6f;
      ++turn;
      in.MouseMove(in.mousePosition(), {x, y});
    });
    auto step = [&]() {
      e.time().targetFrameRate = -1;  // the game asks for 60; measure what a frame costs
      auto t0 = Clock::now();
      bool more = s.Step();
      return std::make_pair(more, Ms(Clock::now() - t0));
    };
    // Loader frames, then the main scene's first frames.
    std::vector<double> firstFrames;
    bool inMain = false;
    int guard = 0;
    while (!s.MainSceneReady() && guard++ < 5000) {
      auto [more, ms] = step();
      if (!more) break;
      if (!inMain && e.activeScene() && e.activeScene()->buildIndex() == 1) inMain = true;
      else if (inMain) firstFrames.push_back(ms);
    }
    if (!s.MainSceneReady()) {
      std::fprintf(stderr, "game: the main scene did not come up\n");
      return 1;
    }
    if (a.visitors > 0) {
      engine::Scene& scene = *e.activeScene();
      engine::SceneObject* spot = scene.Find("VisitorKioskSpot");
      if (!spot) {
        std::fprintf(stderr, "game: no VisitorKioskSpot for the visitors\n");
        return 1;
      }
      const char* kinds[] = {"worker", "student", "pensioner", "clerk"};
      for (int i = 0; i < a.visitors; ++i)
        engine::SceneLoader::Instantiate({std::string("templates/visitors/") + kinds[i % 4] + ".json"},
                                         spot->transform().position() + engine::Vec3{0.75f * (i - (a.visitors - 1) * 0.5f), 0, 0},
                                         engine::Quat::Identity(), scene);
    }
    // The first frames figure is about the scene's first 120 frames; the rest
    // of the warm-up only lets the scene settle.
    for (int i = 0; i < a.warmup; ++i) {
      double ms = step().second;
      if (i < FIRST_FRAMES) firstFrames.push_back(ms);
    }
    if (a.showFirstFrames)
      for (size_t i = 0; i < firstFrames.size(); ++i) std::printf("first frame %zu: %.2f ms\n", i, firstFrames[i]);
    std::vector<double> times;
    times.reserve(static_cast<size_t>(a.frames));  // the measuring itself allocates nothing in the loop
    long long allocBefore = g_allocations.load();
    double cpu0 = CpuMs(), thread0 = ThreadCpuMs();
    double meshes = 0, casters = 0, redraws = 0, lightsMax = 0, cameras = 0;
    for (int i = 0; i < a.frames; ++i) {
      double thr = ThreadCpuMs(), all = CpuMs();
      times.push_back(step().second);
      thr = ThreadCpuMs() - thr;
      all = CpuMs() - all;
      if (auto* r = e.FindSubsystem<engine::Renderer>()) {
        const auto& st = r->stats();
        if (a.showFrames)
          std::printf("frame %d: %.2f ms (main thread %.2f ms, all threads %.2f ms), meshes %d (%d calls, %d of them merged sets, %d triangles), shadow redraws %d, cameras %d, game time %.3f s\n",
                      i, times.back(), thr, all, static_cast<int>(st.meshesDrawn), static_cast<int>(st.meshCalls), static_cast<int>(st.batches),
                      static_cast<int>(st.meshTriangles),
                      static_cast<int>(st.shadowMapsRedrawn),
                      static_cast<int>(st.cameras), e.time().time);
        meshes += st.meshesDrawn;
        casters += st.shadowCasters;
        redraws += st.shadowMapsRedrawn;
        cameras += st.cameras;
        lightsMax = std::max(lightsMax, static_cast<double>(st.maxLightsOnOneMesh));
      }
    }
    long long allocs = g_allocations.load() - allocBefore;
    double cpu = (CpuMs() - cpu0) / a.frames;
    double threadCpu = (ThreadCpuMs() - thread0) / a.frames;
    double median = Median(times);
    std::map<std::string, double> r{
        {"median_ms", median},
        {"cpu_ms_per_frame", cpu},
        {"main_thread_cpu_ms_per_frame", threadCpu},
        {"worst_ms", *std::max_element(times.begin(), times.end())},
        {"first_worst_ms", firstFrames.empty() ? 0 : *std::max_element(firstFrames.begin(), firstFrames.end())},
        {"allocs_per_frame", static_cast<double>(allocs) / a.frames},
        {"peak_kb", static_cast<double>(StatusKb("VmHWM:"))},
        {"file_kb", static_cast<double>(StatusKb("RssFile:"))},
        {"heap_kb", HeapInUseKb()},
        {"meshes_per_frame", meshes / a.frames},
        {"shadow_casters_per_frame", casters / a.frames},
        {"shadow_redraws", redraws},
        {"cameras_per_frame", cameras / a.frames},
        {"max_lights_on_a_draw", lightsMax}};
    if (a.longSeconds > 0) {
      auto start = Clock::now();
      long afterMinute = -1;
      long long frames = 0;
      while (Ms(Clock::now() - start) < a.longSeconds * 1000) {
        step();
        ++frames;
        if (afterMinute < 0 && Ms(Clock::now() - start) >= 60000) afterMinute = StatusKb("VmRSS:");
      }
      long end = StatusKb("VmRSS:");
      if (afterMinute < 0) afterMinute = end;
      r["long_frames"] = static_cast<double>(frames);
      r["rss_after_minute_kb"] = static_cast<double>(afterMinute);
      r["rss_end_kb"] = static_cast<double>(end);
      r["peak_kb"] = static_cast<double>(StatusKb("VmHWM:"));
    }
    Report(r);
    result = 0;
  }
  fs::remove_all(data);
  return result;
}

// Runs this program again in a role and reads its RESULT line.
bool RunChild(const char* self, const Args& a, const std::string& role, std::map<std::string, double>& out) {
  std::string cmd = std::string("'") + self + "' --role " + role + " --frames " + std::to_string(a.frames) +
                    " --warmup " + std::to_string(a.warmup) +
                    " --long-seconds " + std::to_string(role == "game" ? a.longSeconds : 0) +
                    " --visitors " + std::to_string(a.visitors) + (a.assets.empty() ? "" : " --assets '" + a.assets + "'");
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return false;
  char buf[4096];
  bool found = false;
  while (std::fgets(buf, sizeof buf, p)) {
    std::string line(buf);
    if (line.rfind("RESULT", 0) != 0) continue;
    std::istringstream in(line.substr(6));
    std::string kv;
    while (in >> kv) {
      size_t eq = kv.find('=');
      if (eq != std::string::npos) out[kv.substr(0, eq)] = std::atof(kv.c_str() + eq + 1);
    }
    found = true;
  }
  int status = pclose(p);
  return found && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int RunParent(const char* self, const Args& a) {
  std::map<std::string, std::vector<double>> figures;
  for (int round = 0; round < a.rounds; ++round) {
    std::map<std::string, double> bare, game;
    if (!RunChild(self, a, "bare", bare)) {
      std::fprintf(stderr, "the bare program failed\n");
      return 1;
    }
    if (!RunChild(self, a, "game", game)) {
      std::fprintf(stderr, "the game failed\n");
      return 1;
    }
    std::map<std::string, double> floor;
    if (!RunChild(self, a, "engine", floor)) {
      std::fprintf(stderr, "the engine alone failed\n");
      return 1;
    }
    figures["peak memory engine alone-bare (MB)"].push_back((floor["peak_kb"] - bare["peak_kb"]) / 1024.0);
    figures["peak memory game-engine alone (MB)"].push_back((game["peak_kb"] - floor["peak_kb"]) / 1024.0);
    // Of the engine's part, the libraries' code and data read from their files (the
    // driver's compiler above all), which the bare program never touches.
    figures["resident library pages engine alone-bare (MB)"].push_back((floor["file_kb"] - bare["file_kb"]) / 1024.0);
    figures["heap in use at the end, engine alone-bare (MB)"].push_back((floor["heap_kb"] - bare["heap_kb"]) / 1024.0);
    std::map<std::string, double> plain;
    if (!RunChild(self, a, "game-nofilm", plain)) {
      std::fprintf(stderr, "the game without the film look failed\n");
      return 1;
    }
    figures["frame game/bare, film look off"].push_back(plain["median_ms"] / bare["median_ms"]);
    std::map<std::string, double> headless;
    if (!RunChild(self, a, "headless", headless)) {
      std::fprintf(stderr, "the headless game failed\n");
      return 1;
    }
    double gm = game["median_ms"];
    figures["frame game/bare"].push_back(gm / bare["median_ms"]);
    figures["worst/median (steady)"].push_back(game["worst_ms"] / gm);
    // The same of the bare program in the same round: how much of the worst frame is the machine's.
    figures["worst/median (steady), bare"].push_back(bare["worst_ms"] / bare["median_ms"]);
    figures["first main frames worst/median"].push_back(game["first_worst_ms"] / gm);
    figures["allocations per frame"].push_back(game["allocs_per_frame"]);
    figures["peak memory game-bare (MB)"].push_back((game["peak_kb"] - bare["peak_kb"]) / 1024.0);
    figures["heap in use at the end, game-bare (MB)"].push_back((game["heap_kb"] - bare["heap_kb"]) / 1024.0);
    figures["game median (ms)"].push_back(gm);
    // Processor time summed over the driver's threads: less at the mercy of the machine's load.
    figures["processor time per frame game/bare"].push_back(game["cpu_ms_per_frame"] / bare["cpu_ms_per_frame"]);
    // What the drawing adds: the same run without a window.
    figures["allocations per frame, headless"].push_back(headless["allocs_per_frame"]);
    figures["peak memory headless-bare (MB)"].push_back((headless["peak_kb"] - bare["peak_kb"]) / 1024.0);
    figures["bare median (ms)"].push_back(bare["median_ms"]);
    figures["game main thread processor ms/frame"].push_back(game["main_thread_cpu_ms_per_frame"]);
    for (const char* k : {"meshes_per_frame", "shadow_casters_per_frame", "shadow_redraws", "cameras_per_frame",
                          "max_lights_on_a_draw"})
      figures[std::string("renderer: ") + k].push_back(game[k]);
    if (a.longSeconds > 0) {
      figures["growth after first minute (MB)"].push_back((game["rss_end_kb"] - game["rss_after_minute_kb"]) / 1024.0);
      figures["long-run frames"].push_back(game["long_frames"]);
    }
    std::printf("round %d: game %.2f ms, bare %.2f ms, ratio %.2f\n", round + 1, gm, bare["median_ms"],
                gm / bare["median_ms"]);
    std::fflush(stdout);
  }
  std::printf("\n%-48s %12s   (over %d rounds, %d frames each, %dx%d)\n", "figure", "median", a.rounds, a.frames,
              kWidth, kHeight);
  for (auto& [name, v] : figures) std::printf("%-48s %12.2f\n", name.c_str(), Median(v));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Args a;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string k = argv[i], v = argv[i + 1];
    if (k == "--role") a.role = v;
    else if (k == "--rounds") a.rounds = std::max(1, std::atoi(v.c_str()));
    else if (k == "--frames") a.frames = std::max(10, std::atoi(v.c_str()));
    else if (k == "--warmup") a.warmup = std::max(0, std::atoi(v.c_str()));
    else if (k == "--long-seconds") a.longSeconds = std::atof(v.c_str());
    else if (k == "--visitors") a.visitors = std::max(0, std::atoi(v.c_str()));
    else if (k == "--assets") a.assets = v;
    else if (k == "--show-first-frames") a.showFirstFrames = v == "1";
    else if (k == "--show-frames") a.showFrames = v == "1";
    else {
      std::fprintf(stderr, "unknown option %s\n", k.c_str());
      return 2;
    }
  }
  if (a.assets.find('\'') != std::string::npos) {
    std::fprintf(stderr, "--assets: a folder name with a quote cannot be passed on to the runs\n");
    return 2;
  }
  if (a.role == "bare") return RunBare(a);
  if (a.role == "game") return RunGame(a, false);
  if (a.role == "engine") return RunEngineFloor(a);
  if (a.role == "headless") return RunGame(a, true);
  if (a.role == "game-nofilm") return RunGame(a, false, false);
  return RunParent(argv[0], a);
}
