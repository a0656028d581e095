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
// Vorbis qualities. The music, at its lower rate, is transparent at 0.3
// (about a tenth of its WAV size). Effects need more: the fizz of a can, a
// spray and rustling paper carry a third of their power above 15 kHz, which
// lower qualities cut (the fizz lost 1 dB at 0.3, 0.2 dB at 0.6).
constexpr float MUSIC_QUALITY = 0.3f;
constexpr float EFFECT_QUALITY = 0.6f;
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
        WriteOgg(ogg.string(), s.make(), s.rate, s.rate == MUSIC_RATE ? MUSIC_QUALITY : EFFECT_QUALITY);
      else
        WriteWav(wav.string(), s.make(), s.rate);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lo_soundgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
