/*
 * Turns the command line into an Options struct and holds the help text. ParseOptions walks the
 * arguments once from left to right and writes each setting straight into the caller's struct, so
 * a repeated option keeps its last value. The helpers above it turn text into numbers and test
 * folders; the first bad argument ends the walk with a one-line reason. Rules that join two
 * options wait until the walk is over, because options may come in either order.
 */
#include "app/Options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace lastorder {
namespace {
// Use out only when this returns true: "12x" stores 12 and then fails because p stops before end.
// Empty text, leading spaces and a leading plus fail too, as from_chars accepts none of them.
template <class T>
bool Number(const char* s, T& out) {
  const char* end = s + std::strlen(s);
  auto [p, ec] = std::from_chars(s, end, out);
  return ec == std::errc() && p == end;
}

// Longest headless run or screenshot wait: far beyond a night, short of a
// number that never ends (inf, 1e30).
constexpr double kMaxSeconds = 1e6;

bool Seconds(const char* s, double& out) {
  // On empty text strtod consumes nothing and leaves end on the terminator, so without this test
  // "" would pass as 0.
  if (!*s) return false;
  char* end = nullptr;
  double v = std::strtod(s, &end);
  // The finite test is needed for NaN, which is neither below 0 nor above the limit and would slip
  // through both comparisons.
  if (*end || !std::isfinite(v) || v < 0 || v > kMaxSeconds) return false;
  out = v;
  return true;
}

// The folder a file is to be written into must be there already: finding out
// at the end of a run would throw the run away.
bool FolderExists(const std::string& file) {
  std::filesystem::path p(file);
  // A bare name such as "shot.png" has no parent path, so the current folder is tested instead.
  std::filesystem::path dir = p.has_parent_path() ? p.parent_path() : std::filesystem::path(".");
  std::error_code ec;
  return std::filesystem::is_directory(dir, ec);
}
}  // namespace

// The defaults quoted here are typed by hand; change them together with the initial values in
// Options.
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

// Expects error to be empty on entry, since some branches keep text already in it. After false, o
// may hold some settings already, even the refused one, so the caller should drop it.
bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Moves i onto the value, so the loop's own increment then steps past it. The next argument is
    // taken whatever it looks like: in "--frames --headless" the value is "--headless", which
    // Number then refuses.
    auto value = [&](const char*& v) {
      if (i + 1 >= argc) {
        error = a + " needs a value";
        return false;
      }
      v = argv[++i];
      return true;
    };
    const char* v = nullptr;
    // Parsing goes on after --help, so "--help --bogus" still fails with the unknown option.
    if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--version") o.version = true;
    else if (a == "--headless") o.headless = true;
    else if (a == "--fullscreen") o.fullscreen = true;
    else if (a == "--frames") {
      long long n;
      // If value() failed, error already says a value is missing and is kept; otherwise the range
      // message is set. The comma then makes the return value false. n is read only after Number
      // has filled it.
      if (!value(v) || !Number(v, n) || n < 0) return error = error.empty() ? "--frames needs a whole number >= 0" : error, false;
      o.frames = n;
    } else if (a == "--seconds" || a == "--screenshot-after") {
      if (!value(v)) return false;
      double s = 0;
      if (!Seconds(v, s)) return error = a + " needs a number of seconds from 0 to 1000000, got \"" + v + "\"", false;
      if (a == "--seconds")
        o.seconds = s;
      else
        o.screenshotAfter = s;
    } else if (a == "--seed") {
      unsigned long long n;
      // For an unsigned type from_chars takes no minus sign, so "-1" is refused rather than
      // wrapped to a huge seed.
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
    } else if (a == "--data-dir" || a == "--screenshot" || a == "--dump-scene" || a == "--record" ||
               a == "--replay" || a == "--assets") {
      if (!value(v)) return false;
      // An empty path means "not given" to the checks after the loop and to Session, so it cannot
      // be accepted as a value.
      if (!*v) return error = a + " needs a path, got an empty one", false;
      std::string path = v;
      if (a == "--data-dir") o.dataDir = path;
      else if (a == "--screenshot") o.screenshot = path;
      else if (a == "--dump-scene") o.dumpScene = path;
      else if (a == "--record") o.record = path;
      else if (a == "--replay") o.replay = path;
      else o.assetsDir = path;
      std::error_code ec;
      if (a == "--assets" && !std::filesystem::is_directory(path, ec))
        return error = "--assets: no folder " + path, false;
      if ((a == "--screenshot" || a == "--dump-scene" || a == "--record") && !FolderExists(path))
        return error = a + ": the folder for " + path + " does not exist", false;
    }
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
  // Session takes screenshots only through a window platform, which a headless run never creates,
  // so the file would never appear.
  if (o.headless && !o.screenshot.empty()) return error = "--screenshot needs a window (use SDL_VIDEODRIVER=offscreen instead of --headless)", false;
  return true;
}

}  // namespace lastorder
