#pragma once
// What the device tells the game about itself: its system language, whether the
// network is reachable, whether the game keeps running in the background, and
// where user data goes. A platform backend fills these in (the SDL backend from
// the preferred locale and SDL's pref path); headless runs and tests set them
// directly, so every value here is its own stand-in.
#include <string>

#include "engine/scene/Subsystem.h"

namespace engine {

class PlatformServices : public Subsystem {
 public:
  static constexpr const char* UNKNOWN_LANGUAGE = "Unknown";

  // The device language as an English name: "Russian", "Ukrainian", "German", ...
  // or "Unknown".
  const std::string& systemLanguage() const { return _systemLanguage; }
  void SetSystemLanguage(const std::string& name) { _systemLanguage = name; }
  // From a locale code such as "ru", "uk_UA", "pt-BR" or "de_DE.UTF-8".
  void SetSystemLanguageFromCode(const std::string& code) { _systemLanguage = LanguageNameFromCode(code); }
  // ISO 639-1 code (case and any region or encoding suffix ignored) to the
  // language's English name; "Unknown" for codes it does not know.
  static std::string LanguageNameFromCode(const std::string& code);
  // The user's locale as the environment gives it, for runs without a window:
  // LC_ALL, LC_MESSAGES, LANG, then the first of LANGUAGE, the first one set
  // and naming a language ("C" and "POSIX" name none). Empty when none does.
  static std::string LocaleFromEnvironment();

  bool internetReachable() const { return _internetReachable; }
  void SetInternetReachable(bool reachable) { _internetReachable = reachable; }

  // Keep updating while the window has no focus (desktop); phones pause anyway.
  bool runInBackground() const { return _runInBackground; }
  void SetRunInBackground(bool value) { _runInBackground = value; }

  // The user's data folder (ends without a separator); empty when nothing may
  // be written (headless tests).
  const std::string& dataDirectory() const { return _dataDirectory; }
  void SetDataDirectory(const std::string& path);

  // Asks the frame loop to stop after this frame.
  void Quit();

 private:
  std::string _systemLanguage = "English";
  bool _internetReachable = true;
  bool _runInBackground = false;
  std::string _dataDirectory;
};

}  // namespace engine
