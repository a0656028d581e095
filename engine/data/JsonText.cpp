/*
 * Turns strings and doubles into JSON text. AppendJsonString runs IsValidUtf8 over the whole text
 * before it writes a byte, so a refused text leaves the buffer untouched and the escaping loop can
 * go byte by byte without decoding. JsonNumberText::Of stands apart: nlohmann does the formatting
 * and the result is kept in a fixed array.
 */
#include "engine/data/JsonText.h"

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>

namespace engine {

bool IsValidUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  auto continuation = [](unsigned char c, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
    return c >= lo && c <= hi;
  };
  while (p < end) {
    unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    // Counts the lead byte too. Each branch tests it first, so a sequence cut off at the end fails
    // before p[1] to p[3] are read.
    size_t left = static_cast<size_t>(end - p);
    if (c >= 0xC2 && c <= 0xDF) {
      if (left < 2 || !continuation(p[1])) return false;
      p += 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      // E0 must not be overlong, ED must not start a surrogate.
      unsigned char lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
      if (left < 3 || !continuation(p[1], lo, hi) || !continuation(p[2])) return false;
      p += 3;
    } else if (c >= 0xF0 && c <= 0xF4) {
      // F0 must not be overlong, F4 must stay at or below U+10FFFF.
      unsigned char lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
      if (left < 4 || !continuation(p[1], lo, hi) || !continuation(p[2]) || !continuation(p[3])) return false;
      p += 4;
    } else {
      return false;  // a stray continuation byte, C0, C1 or F5..FF
    }
  }
  return true;
}

bool AppendJsonString(std::string& out, std::string_view text) {
  if (!IsValidUtf8(text)) return false;
  static constexpr char HEX[] = "0123456789abcdef";
  out += '"';
  size_t run = 0;  // start of the bytes not yet appended
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    // Bytes of multi-byte characters are all 0x80 or above, so they stay in the run and no escape
    // splits them.
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    // For a"b, i = 1 appends a and moves run to 2; the append after the loop adds b. Adjacent
    // escapes append zero bytes here.
    out.append(text.data() + run, i - run);
    run = i + 1;
    char escaped[6] = {'\\', 0, 0, 0, 0, 0};
    size_t n = 2;
    switch (c) {
      case '\b': escaped[1] = 'b'; break;
      case '\t': escaped[1] = 't'; break;
      case '\n': escaped[1] = 'n'; break;
      case '\f': escaped[1] = 'f'; break;
      case '\r': escaped[1] = 'r'; break;
      case '"': escaped[1] = '"'; break;
      case '\\': escaped[1] = '\\'; break;
      default:
        std::memcpy(escaped + 1, "u00", 3);
        escaped[4] = HEX[c >> 4];
        escaped[5] = HEX[c & 0xF];
        n = 6;
    }
    out.append(escaped, n);
  }
  out.append(text.data() + run, text.size() - run);
  out += '"';
  return true;
}

JsonNumberText JsonNumberText::Of(double value) {
  JsonNumberText t;
  // NaN and infinities come out as null.
  std::string s = nlohmann::json(value).dump();
  t.size = static_cast<uint8_t>(std::min(s.size(), CAPACITY));
  std::memcpy(t.chars, s.data(), t.size);
  return t;
}

}  // namespace engine
