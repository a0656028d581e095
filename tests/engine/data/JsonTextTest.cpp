#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/data/JsonText.h"
#include "engine/data/Preferences.h"
#include "tests/support/JsonTexts.h"

using namespace engine;

namespace {
using nlohmann::json;

std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

std::string Hex(const std::string& s) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : s) hex += {digits[c >> 4], digits[c & 0xF], ' '};
  return hex;
}

// nlohmann's own verdict on UTF-8: where it finds a bad byte, replacing and
// ignoring it give different texts.
bool NlohmannTakesAsUtf8(const std::string& s) {
  return Dump(json(s)) == json(s).dump(-1, ' ', false, json::error_handler_t::ignore);
}
}  // namespace

// Every string of one and two bytes, and three- and four-byte strings from
// each lead byte of a multi-byte form with every second byte: the verdict on
// UTF-8 is nlohmann's, and a valid string's text is the bytes nlohmann writes.
TEST(JsonTextTest, StringsAreWrittenAsNlohmannWritesThem) {
  const unsigned char tails[] = {0x00, 0x80, 0xBF, 0xC0};
  std::vector<std::string> inputs;
  for (int a = 0; a < 256; ++a) {
    inputs.push_back(std::string(1, static_cast<char>(a)));
    for (int b = 0; b < 256; ++b) {
      inputs.push_back({static_cast<char>(a), static_cast<char>(b)});
      if (a < 0xE0) continue;
      for (unsigned char c : tails) {
        inputs.push_back({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)});
        if (a < 0xF0) continue;
        for (unsigned char d : tails)
          inputs.push_back({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c), static_cast<char>(d)});
      }
    }
  }
  for (const JsonTextCase& t : JsonTextCases()) inputs.push_back(t.text);

  int mismatches = 0;
  std::string out;
  for (const std::string& s : inputs) {
    bool valid = NlohmannTakesAsUtf8(s);
    out = "[";
    bool appended = AppendJsonString(out, s);
    bool same = IsValidUtf8(s) == valid && appended == valid && (appended ? out == "[" + Dump(json(s)) : out == "[");
    if (!same && ++mismatches <= 5) ADD_FAILURE() << "differs from nlohmann for the bytes " << Hex(s) << "-> " << out;
  }
  EXPECT_EQ(mismatches, 0);
}

// The whole file, texts and numbers together, under keys that need escaping
// too: byte for byte what nlohmann writes for the same values, whether every
// text is valid UTF-8 (our writer) or one is not (nlohmann's replacement).
TEST(JsonTextTest, PreferencesFileIsNlohmannsBytes) {
  // Integral, fractions, negative zero, huge, tiny, the smallest normal and denormal.
  const float numbers[] = {0.0f,         -0.0f,       1.0f,  -1.0f,          0.5f,  0.35f,           100.0f, 5400.0f,
                           -123456.78f, 16777216.0f, 1e20f, -3.4028235e38f, 1e-7f, 1.17549435e-38f, 1e-45f};
  Log::SetQuiet(true);
  auto check = [&](const char* what, const std::vector<std::pair<std::string, std::string>>& texts) {
    SCOPED_TRACE(what);
    Preferences prefs;
    json expected = json::object();
    for (size_t i = 0; i < std::size(numbers); ++i) {
      std::string key = "n" + std::to_string(i);
      prefs.SetFloat(key, numbers[i]);
      expected[key] = numbers[i];
    }
    for (auto& [key, text] : texts) {
      prefs.SetString(key, text);
      expected[key] = text;
    }
    EXPECT_EQ(prefs.Serialize(), Dump(expected));
    // A changed number is written with its new text.
    prefs.SetFloat("n0", 0.25f);
    expected["n0"] = 0.25f;
    EXPECT_EQ(prefs.Serialize(), Dump(expected));
  };
  std::vector<std::pair<std::string, std::string>> validTogether;
  for (const JsonTextCase& t : JsonTextCases()) {
    check(t.what, {{"Saves", t.text}, {t.text + "\"key", "value"}});
    if (IsValidUtf8(t.text)) validTogether.push_back({t.text, t.text});
  }
  check("every valid text at once", validTogether);
  Log::SetQuiet(false);
}
