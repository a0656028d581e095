// last-order in the browser: the same run as the desktop executable, but the
// browser owns the loop, so main() starts the run and returns, and every
// animation frame steps it once. The page passes the few options a player may
// choose in the address (controls, seed) as the command line.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <string>

#include "app/Options.h"
#include "app/Runner.h"
#include "engine/platform/web/WebPlatform.h"

namespace {

lastorder::Session* g_session = nullptr;

void Frame(void*) {
  if (g_session->Step()) return;
  emscripten_cancel_main_loop();
  g_session->Finish();
  engine::WebPlatform::SyncStorage();
  EM_ASM({ if (Module.onGameEnded) Module.onGameEnded(); });
}

void ShowError(const std::string& text) {
  std::fprintf(stderr, "last-order: %s\n", text.c_str());
  EM_ASM({ if (Module.onGameError) Module.onGameError(UTF8ToString($0)); }, text.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  lastorder::Options opt;
  std::string error;
  if (!lastorder::ParseOptions(argc, argv, opt, error)) {
    ShowError(error);
    return 2;
  }
  opt.headless = false;
  // Where the page mounted IndexedDB.
  if (opt.dataDir.empty()) opt.dataDir = engine::WebPlatform::DefaultPrefPath();
  g_session = new lastorder::Session(opt);  // lives as long as the page
  if (!g_session->Start(error)) {
    ShowError(error);
    return 1;
  }
  EM_ASM({ if (Module.onGameStarted) Module.onGameStarted(); });
  emscripten_set_main_loop_arg(Frame, nullptr, 0, 0);
  return 0;
}
