/*
 * Turns locale codes into English language names, finds a locale in the environment, and keeps the
 * data folder path and the quit request. LocaleFromEnvironment leaves region and encoding on the
 * code it returns, since LanguageNameFromCode strips them.
 */
#include "engine/platform/common/PlatformServices.h"

#include <cctype>
#include <cstdlib>
#include <map>

#include "engine/scene/Engine.h"

namespace engine {

std::string PlatformServices::LanguageNameFromCode(const std::string& code) {
  static const std::map<std::string, std::string> names{
      {"af", "Afrikaans"}, {"ar", "Arabic"},    {"be", "Belarusian"}, {"bg", "Bulgarian"},  {"ca", "Catalan"},
      {"cs", "Czech"},     {"da", "Danish"},    {"de", "German"},     {"el", "Greek"},      {"en", "English"},
      {"es", "Spanish"},   {"et", "Estonian"},  {"eu", "Basque"},     {"fa", "Persian"},    {"fi", "Finnish"},
      {"fo", "Faroese"},   {"fr", "French"},    {"he", "Hebrew"},     {"hi", "Hindi"},      {"hr", "Croatian"},
      {"hu", "Hungarian"}, {"hy", "Armenian"},  {"id", "Indonesian"}, {"is", "Icelandic"},  {"it", "Italian"},
      {"ja", "Japanese"},  {"ka", "Georgian"},  {"kk", "Kazakh"},     {"ko", "Korean"},     {"lt", "Lithuanian"},
      {"lv", "Latvian"},   {"ms", "Malay"},     {"nb", "Norwegian"},  {"nl", "Dutch"},      {"nn", "Norwegian"},
      {"no", "Norwegian"}, {"pl", "Polish"},    {"pt", "Portuguese"}, {"ro", "Romanian"},   {"ru", "Russian"},
      {"sk", "Slovak"},    {"sl", "Slovenian"}, {"sr", "Serbian"},    {"sv", "Swedish"},    {"th", "Thai"},
      {"tr", "Turkish"},   {"uk", "Ukrainian"}, {"uz", "Uzbek"},      {"vi", "Vietnamese"}, {"zh", "Chinese"},
  };
  // "de_DE.UTF-8@euro" -> "de"
  std::string lang;
  for (char c : code) {
    if (c == '_' || c == '-' || c == '.' || c == '@') break;
    lang += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // An empty code, a three-letter code or "C" matches no key in the table, so the caller gets
  // UNKNOWN_LANGUAGE rather than an empty name.
  auto it = names.find(lang);
  return it == names.end() ? UNKNOWN_LANGUAGE : it->second;
}

std::string PlatformServices::LocaleFromEnvironment() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) {
    const char* v = std::getenv(name);
    if (!v || !*v) continue;
    std::string code = v;
    // LANGUAGE is a list of preferences: "uk:ru:en".
    code = code.substr(0, code.find(':'));
    // A variable that names no language passes the turn to the next one: LC_ALL=C.UTF-8 with
    // LANG=de_DE gives "de_DE". A LANGUAGE list that starts with a colon is empty here and is
    // skipped too.
    if (code.empty() || code == "C" || code == "POSIX" || code.rfind("C.", 0) == 0) continue;
    return code;
  }
  return "";
}

void PlatformServices::SetDataDirectory(const std::string& path) {
  _dataDirectory = path;
  // "/home/x//" becomes "/home/x", while a lone "/" stays, because an empty path means that
  // nothing may be written.
  while (_dataDirectory.size() > 1 && (_dataDirectory.back() == '/' || _dataDirectory.back() == '\\'))
    _dataDirectory.pop_back();
}

void PlatformServices::Quit() {
  // Without an engine there is no frame loop to stop, so the call does nothing.
  if (Engine::Exists()) Engine::Get().quitRequested = true;
}

}  // namespace engine
