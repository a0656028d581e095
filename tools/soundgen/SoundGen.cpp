// lo_soundgen OUTDIR: writes every sound of the game as a mono 16-bit WAV.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/soundgen/Sounds.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lo_soundgen OUTDIR\n");
    return 2;
  }
  namespace fs = std::filesystem;
  using namespace soundgen;
  const fs::path out(argv[1]);
  std::error_code ec;
  fs::create_directories(out, ec);
  if (ec) {
    std::fprintf(stderr, "lo_soundgen: cannot create %s: %s\n", out.c_str(), ec.message().c_str());
    return 1;
  }
  const std::vector<std::tuple<const char*, std::function<Buffer()>, int>> sounds = {
      {"Click", Click, EFFECT_RATE},
      {"Click3", Click3, EFFECT_RATE},
      {"Shutter", Shutter, EFFECT_RATE},
      {"Extinguisher", Extinguisher, EFFECT_RATE},
      {"Knock", Knock, EFFECT_RATE},
      {"Scary", Scary, EFFECT_RATE},
      {"Door", Door, EFFECT_RATE},
      {"Lock", Lock, EFFECT_RATE},
      {"CardReader", CardReader, EFFECT_RATE},
      {"Switch", Switch, EFFECT_RATE},
      {"Grill", Grill, EFFECT_RATE},
      {"Wrap", Wrap, EFFECT_RATE},
      {"Drink", Drink, EFFECT_RATE},
      {"Monitor", Monitor, EFFECT_RATE},
      {"Refill", Refill, EFFECT_RATE},
      {"BG1", MusicNightShift, MUSIC_RATE},
      {"BG2", MusicHeartbeat, MUSIC_RATE},
      {"BG3", MusicLullaby, MUSIC_RATE},
  };
  try {
    for (auto& [name, make, rate] : sounds) WriteWav((out / (std::string(name) + ".wav")).string(), make(), rate);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lo_soundgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
