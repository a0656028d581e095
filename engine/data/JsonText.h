#pragma once
// Compact JSON text written into a buffer the caller keeps, so that a store
// written again and again (the saves, the preferences) allocates nothing once
// its buffer has grown to size. The bytes are those nlohmann::json's
// dump(-1, ' ', false, error_handler_t::replace) writes: files written before
// and after read the same, and a file compares equal byte for byte.
//
// Only valid UTF-8 is written here. A text that is not (rare: it comes from
// outside) makes AppendJsonString return false, and the caller writes that
// whole object with nlohmann's dump instead, which replaces the bad bytes.
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF), as nlohmann's writer decides it.
bool IsValidUtf8(std::string_view text);

// Appends `text` as a JSON string, quotes included: \b \t \n \f \r \" \\ as
// such, other control characters as \u00xx, everything else (DEL and
// non-ASCII included) as it is. Returns false, with `out` as it was, when
// `text` is not valid UTF-8.
bool AppendJsonString(std::string& out, std::string_view text);

// A number's JSON text as nlohmann::json writes it ("0.5", "1.0", "1e+20"),
// kept beside the number so writing it again costs no formatting.
struct JsonNumberText {
  static constexpr size_t CAPACITY = 32;  // the longest double is 24 characters
  char chars[CAPACITY] = {};
  uint8_t size = 0;

  // Formats through nlohmann::json (may allocate: done when the number changes).
  static JsonNumberText Of(double value);
  std::string_view View() const { return {chars, size}; }
};

}  // namespace engine
