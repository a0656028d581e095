// lo_soundgen OUTDIR: writes every sound of the game, mono. Music and any
// sound longer than a blip is Ogg Vorbis (NAME.ogg), the shortest ones 16-bit
// WAV (NAME.wav), where the codec's own headers would outweigh the savings.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/soundgen/Sounds.h"

namespace {
// Transparent for these synthesised sounds on a phone speaker or headphones,
// about a tenth of the WAV size.
constexpr float OGG_QUALITY = 0.3f;
}  // namespace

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
  enum Format { WAV, OGG };
  struct Sound {
    const char* name;
    std::function<Buffer()> make;
    int rate;
    Format format = WAV;
  };
  const std::vector<Sound> sounds = {
      {"Click", Click, EFFECT_RATE},
      {"Click3", Click3, EFFECT_RATE},
      {"Shutter", Shutter, EFFECT_RATE, OGG},
      {"Extinguisher", Extinguisher, EFFECT_RATE, OGG},
      {"Knock", Knock, EFFECT_RATE, OGG},
      {"Scary", Scary, EFFECT_RATE, OGG},
      {"Door", Door, EFFECT_RATE, OGG},
      {"Lock", Lock, EFFECT_RATE},
      {"CardReader", CardReader, EFFECT_RATE},
      {"Switch", Switch, EFFECT_RATE},
      {"Grill", Grill, EFFECT_RATE, OGG},
      {"Wrap", Wrap, EFFECT_RATE, OGG},
      {"Drink", Drink, EFFECT_RATE, OGG},
      {"Monitor", Monitor, EFFECT_RATE},
      {"Refill", Refill, EFFECT_RATE},
      {"BG1", MusicNightShift, MUSIC_RATE, OGG},
      {"BG2", MusicHeartbeat, MUSIC_RATE, OGG},
      {"BG3", MusicLullaby, MUSIC_RATE, OGG},
  };
  try {
    for (const Sound& s : sounds) {
      const fs::path wav = out / (std::string(s.name) + ".wav"), ogg = out / (std::string(s.name) + ".ogg");
      // A sound that changed format leaves no stale copy behind in an old build.
      fs::remove(s.format == OGG ? wav : ogg, ec);
      if (s.format == OGG)
        WriteOgg(ogg.string(), s.make(), s.rate, OGG_QUALITY);
      else
        WriteWav(wav.string(), s.make(), s.rate);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lo_soundgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
