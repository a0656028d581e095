#include "app/Options.h"

#include <charconv>
#include <cstring>

namespace lastorder {
namespace {
template <class T>
bool Number(const char* s, T& out) {
  const char* end = s + std::strlen(s);
  auto [p, ec] = std::from_chars(s, end, out);
  return ec == std::errc() && p == end;
}
}  // namespace

std::string HelpText() {
  return "Usage: last-order [options]\n"
         "A night shift in a street-food kiosk. Serve the visitors; watch the camera.\n\n"
         "  --help                 show this text and exit\n"
         "  --version              show the version and exit\n"
         "  --headless             run without a window, GL context or sound card on a fixed 1/60 s step\n"
         "  --frames N             headless: run N frames, then exit\n"
         "  --seconds S            headless: run S seconds of game time, then exit\n"
         "  --seed N               seed the random source (default: from the clock)\n"
         "  --width W --height H   window size (default 1280x720)\n"
         "  --fullscreen           fullscreen window\n"
         "  --controls touch|desktop  on-screen touch controls (default) or keyboard and mouse\n"
         "  --data-dir DIR         where the preferences file lives (default: the user's data folder)\n"
         "  --screenshot FILE      write the window as PNG once the main scene is up, then exit\n"
         "  --screenshot-after S   seconds of game time to wait before that screenshot (default 0.5)\n"
         "  --dump-scene FILE      when the run ends, write the live scenes as JSON\n"
         "  --record FILE          record every frame's time step and input, and the saved state the run starts from\n"
         "  --replay FILE          play a recording back from its saved state instead of reading devices, in a data\n"
         "                         folder of its own (a new temporary one, or an empty --data-dir)\n"
         "  --assets DIR           look for assets in DIR first\n"
         "  --offline              the device reports no network connection\n"
         "  --ads manual|complete|close  how the local ad network's ads end: the player closes them\n"
         "                         (default with a window), they play to the end and close\n"
         "                         (default headless), or they are left at once without a reward\n"
         "  --show-ad interstitial|rewarded  ask for that ad as soon as it has loaded (to look at it)\n";
}

bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char*& v) {
      if (i + 1 >= argc) {
        error = a + " needs a value";
        return false;
      }
      v = argv[++i];
      return true;
    };
    const char* v = nullptr;
    if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--version") o.version = true;
    else if (a == "--headless") o.headless = true;
    else if (a == "--fullscreen") o.fullscreen = true;
    else if (a == "--frames") {
      long long n;
      if (!value(v) || !Number(v, n) || n < 0) return error = error.empty() ? "--frames needs a whole number >= 0" : error, false;
      o.frames = n;
    } else if (a == "--seconds" || a == "--screenshot-after") {
      if (!value(v)) return false;
      char* end = nullptr;
      double s = std::strtod(v, &end);
      if (*end || s < 0) return error = a + " needs a number of seconds >= 0", false;
      if (a == "--seconds")
        o.seconds = s;
      else
        o.screenshotAfter = s;
    } else if (a == "--seed") {
      unsigned long long n;
      if (!value(v) || !Number(v, n)) return error = error.empty() ? "--seed needs a whole number" : error, false;
      o.seed = n;
    } else if (a == "--width" || a == "--height") {
      int n;
      if (!value(v) || !Number(v, n) || n < 64 || n > 16384) return error = error.empty() ? a + " needs a size from 64 to 16384" : error, false;
      (a == "--width" ? o.width : o.height) = n;
    } else if (a == "--controls") {
      if (!value(v)) return false;
      o.controls = v;
      if (o.controls != "touch" && o.controls != "desktop") return error = "--controls is touch or desktop", false;
    } else if (a == "--data-dir") { if (!value(v)) return false; o.dataDir = v; }
    else if (a == "--screenshot") { if (!value(v)) return false; o.screenshot = v; }
    else if (a == "--dump-scene") { if (!value(v)) return false; o.dumpScene = v; }
    else if (a == "--record") { if (!value(v)) return false; o.record = v; }
    else if (a == "--replay") { if (!value(v)) return false; o.replay = v; }
    else if (a == "--assets") { if (!value(v)) return false; o.assetsDir = v; }
    else if (a == "--offline") o.offline = true;
    else if (a == "--ads") {
      if (!value(v)) return false;
      o.adsPolicy = v;
      if (o.adsPolicy != "manual" && o.adsPolicy != "complete" && o.adsPolicy != "close")
        return error = "--ads is manual, complete or close", false;
    } else if (a == "--show-ad") {
      if (!value(v)) return false;
      o.showAd = v;
      if (o.showAd != "interstitial" && o.showAd != "rewarded") return error = "--show-ad is interstitial or rewarded", false;
    }
    else {
      error = "unknown option " + a;
      return false;
    }
  }
  if (!o.record.empty() && !o.replay.empty()) return error = "--record and --replay cannot be used together", false;
  if (o.headless && !o.screenshot.empty()) return error = "--screenshot needs a window (use SDL_VIDEODRIVER=offscreen instead of --headless)", false;
  return true;
}

}  // namespace lastorder
