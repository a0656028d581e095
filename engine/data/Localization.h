#pragma once
// The language table: one UTF-8 CSV file (RFC 4180 quoting, a BOM tolerated)
// whose header row is "Key" followed by the five language columns, one row per
// text key. The reader holds the current language by name, translates keys,
// formats arguments into texts and tells listeners when the language changes.
//
//   Key,English,Russian,Spanish,Turkish,German
//   Env.YourIncome,Income,Доход,Ingresos,Gelir,Einnahmen
//
// Bad tables are refused whole with the file, line and what is wrong.
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Subsystem.h"

namespace engine {

// A table that cannot be used. The message starts with "<file>:<line>: ".
struct LocalizationError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One argument of a formatted text: a text, or a number (which a numeric
// format such as "00" or "0.0" can shape).
struct FormatArg {
  FormatArg(std::string s) : text(std::move(s)) {}
  FormatArg(const char* s) : text(s) {}
  FormatArg(int v) : text(std::to_string(v)), number(v), integral(true) {}
  FormatArg(long v) : text(std::to_string(v)), number(static_cast<double>(v)), integral(true) {}
  FormatArg(long long v) : text(std::to_string(v)), number(static_cast<double>(v)), integral(true) {}
  FormatArg(double v);
  FormatArg(float v) : FormatArg(static_cast<double>(v)) {}
  std::string text;
  std::optional<double> number;
  bool integral = false;
};

class Localization : public Subsystem {
 public:
  static constexpr const char* DEFAULT_TABLE = "lang/lang.csv";
  static constexpr const char* DEFAULT_LANGUAGE = "English";
  // The language columns a table must have, each exactly once.
  static const std::vector<std::string>& Languages();
  static bool IsLanguage(const std::string& name);

  // Reads the table at an asset path. On failure throws LocalizationError and
  // keeps the table it had. A successful load raises LanguageChangedHandler,
  // since every text may have changed.
  void Load(const std::string& assetPath);
  // The same from text in memory; `fileName` is used in messages.
  void LoadFromText(std::string_view text, const std::string& fileName);
  bool IsLoaded() const { return _loaded; }
  const std::string& FileName() const { return _file; }

  // Unknown name: a warning, and the language stays as it was. Raises
  // LanguageChangedHandler when the language actually changes. True if `name` is
  // now the current language.
  bool SetLanguage(const std::string& name);
  const std::string& CurrentLanguage() const { return _language; }

  bool HasKey(const std::string& key) const { return _rows.count(key) > 0; }
  std::vector<std::string> Keys() const;  // sorted
  // The key's text in the current language. A missing key gives the key itself
  // and one warning per key; an empty cell falls back to the English text (with
  // one warning per key and language).
  std::string Translate(const std::string& key);
  // Translate, then put the arguments into its placeholders (see FormatText).
  std::string Format(const std::string& key, const std::vector<FormatArg>& args);

  // Placeholders "{0}", "{1:00}", "{0:0.0}"; "{{" and "}}" are literal braces.
  // A numeric format is made of '0' (a digit always shown), '#' (a digit shown
  // if significant) and at most one '.'; it applies to number arguments (and to
  // text arguments that read as numbers). A placeholder without an argument or
  // with an unknown format is left as written, with a warning.
  static std::string FormatText(std::string_view pattern, const std::vector<FormatArg>& args);

  // Raised after the language changed (or a table was loaded).
  Event<> LanguageChangedHandler;

 private:
  struct Row {
    std::vector<std::string> texts;  // in Languages() order
    int line = 0;
  };
  std::map<std::string, Row> _rows;
  std::string _file;
  bool _loaded = false;
  std::string _language = DEFAULT_LANGUAGE;
  std::set<std::string> _warnedMissing;
  std::set<std::string> _warnedEmpty;  // "key\nlanguage"
};

}  // namespace engine
