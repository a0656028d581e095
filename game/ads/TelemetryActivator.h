#pragma once
// Activates the analytics report service before the first scene loads, with the
// API key from the services settings. A missing or malformed setting is one
// error naming the file, and analytics stays off for the run.
#include <string>

class TelemetryActivator {
 public:
  static constexpr const char* SETTINGS_SECTION = "analytics";

  static void Activate();
  // The ad-mediation platform's name sent with ad revenue; empty while analytics is off.
  static const std::string& adPlatform() { return _adPlatform; }
  // 8-4-4-4-12 hexadecimal digits.
  static bool IsUuid(const std::string& text);

 private:
  static inline std::string _adPlatform;
};
