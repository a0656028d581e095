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
  return lastorder::Run(opt);
}
