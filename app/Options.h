#pragma once
#include <optional>
#include <string>

namespace lastorder {

struct Options {
  bool help = false, version = false;
  bool headless = false;
  std::optional<long long> frames;
  std::optional<double> seconds;
  std::optional<unsigned long long> seed;
  int width = 1280, height = 720;
  bool fullscreen = false;
  std::string dataDir;
  std::string screenshot;
  double screenshotAfter = 0.5;  // seconds of game time after the main scene is ready
  std::string dumpScene;
  std::string controls = "touch";
  std::string assetsDir;
  std::string record, replay;
  // The device language code ("uk_UA", "de"); unset asks the platform. Not a
  // command-line option: whole-game tests fix it so the machine's locale
  // does not change their texts.
  std::optional<std::string> systemLanguageCode;
  bool offline = false;        // the platform reports no network
  std::string adsPolicy;       // how the local ad network ends its ads; empty: by the backend
  std::string showAd;          // interstitial|rewarded: asked for as soon as it has loaded
};

bool ParseOptions(int argc, char** argv, Options& out, std::string& error);
std::string HelpText();

}  // namespace lastorder
