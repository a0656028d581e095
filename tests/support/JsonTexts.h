#pragma once
// Texts a store may be asked to keep, for tests of what is written: what must
// be escaped, what must pass as it is, and invalid UTF-8 of several kinds.
#include <string>
#include <vector>

struct JsonTextCase {
  const char* what;
  std::string text;
};

inline const std::vector<JsonTextCase>& JsonTextCases() {
  static const std::vector<JsonTextCase> cases = {
      {"empty", ""},
      {"plain", "MoneyInMap"},
      {"control characters", std::string("\0\x01\x07\b\t\n\x0B\f\r\x0E\x1B\x1F end", 15)},
      {"quotes and backslashes", R"(say "hi" \ C:\path\ "\\")"},
      {"slash and DEL", "a/b\x7F"},
      {"multi-byte UTF-8", "Türkçe Ş ß 日本語 😀"},
      {"code point edges",
       "\xC2\x80 \xDF\xBF \xE0\xA0\x80 \xED\x9F\xBF \xEE\x80\x80 \xEF\xBF\xBF \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF"},
      {"stray continuation byte", "a\x80z"},
      {"cut-off sequence at the end", "ab\xC3"},
      {"cut-off sequence in the middle", "a\xE2\x82z\"q\""},
      {"overlong forms", "\xC0\xAF \xC1\xBF \xE0\x80\xAF \xF0\x80\x80\xAF"},
      {"surrogate", "x\xED\xA0\x80y"},
      {"above U+10FFFF", "\xF4\x90\x80\x80 \xF5\x80\x80\x80"},
      {"bytes never in UTF-8", "\xFE\xFF"},
      {"valid around invalid", "\xC5\x9E\xFF\xC5\x9E\n"},
  };
  return cases;
}
