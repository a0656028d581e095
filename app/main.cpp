// last-order: the game's executable. Parses the command line, picks the window
// (SDL) or the headless backend, and runs frames until the game quits or the
// headless run has done its frames.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "app/Options.h"
#include "app/Runner.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"

namespace {
// The folder the running executable is in: an installed game reads its data
// relative to it, wherever it was installed to.
std::string ExecutableDir(const char* argv0) {
  namespace fs = std::filesystem;
  std::error_code ec;
#ifdef __linux__
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && !self.empty()) return self.parent_path().string();
#endif
  if (!argv0 || !*argv0) return "";
  fs::path p = fs::absolute(argv0, ec);
  return ec ? "" : p.parent_path().string();
}
}  // namespace

int main(int argc, char** argv) {
  lastorder::Options opt;
  std::string error;
  if (!lastorder::ParseOptions(argc, argv, opt, error)) {
    std::fprintf(stderr, "last-order: %s (see --help)\n", error.c_str());
    return 2;
  }
  if (opt.help) {
    std::fputs(lastorder::HelpText().c_str(), stdout);
    return 0;
  }
  if (opt.version) {
    std::printf("last-order %s\n", LO_VERSION);
    return 0;
  }
  const std::string installed =
      engine::Assets::UseInstalledRoot(ExecutableDir(argc > 0 ? argv[0] : nullptr), LO_INSTALL_DATA_RELATIVE,
                                       "scenes/loader.json");
  if (!installed.empty()) engine::Log::Message("Game", "game data from " + installed);
  return lastorder::Run(opt);
}
