/*
 * Turns a CSV text into one row per key and answers lookups from it in the current language.
 * Loading resolves and reads the asset, drops a BOM, checks the encoding, splits the text into
 * records and checks header and rows; the members are replaced after that, so a refused table
 * changes nothing. Lookups go through Translate, which falls back to English and then to the key,
 * and Format passes the result to FormatText, which needs no table. Load problems throw, while
 * lookup and formatting problems are logged and still give a text to show.
 */
#include "engine/data/Localization.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
constexpr const char* TAG = "Localization";

struct CsvRecord {
  std::vector<std::string> cells;
  int line = 0;  // where the record starts
};

[[noreturn]] void Fail(const std::string& file, int line, const std::string& what) {
  throw LocalizationError(file + ":" + std::to_string(line) + ": " + what);
}

// Length of the UTF-8 sequence at s[i], or 0 if it is not valid UTF-8.
size_t Utf8Length(std::string_view s, size_t i) {
  // char may be signed; without the cast, bytes from 0x80 up could be negative and the range tests
  // below would go wrong.
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  if (c < 0x80) return 1;
  // 0xC0 and 0xC1 could only start overlong forms, 0xF5 and up would pass U+10FFFF, and 0x80 to
  // 0xBF only continue a sequence, so none of them may lead.
  size_t n = (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
  // Must come before the loop, which reads up to s[i + n - 1].
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((b(i + k) & 0xC0) != 0x80) return 0;
  // Overlong forms, surrogates and code points above U+10FFFF.
  if (c == 0xE0 && b(i + 1) < 0xA0) return 0;
  // U+D800, the first surrogate, would be ED A0 80, so after 0xED the second byte may not pass
  // 0x9F.
  if (c == 0xED && b(i + 1) > 0x9F) return 0;
  if (c == 0xF0 && b(i + 1) < 0x90) return 0;
  if (c == 0xF4 && b(i + 1) > 0x8F) return 0;
  return n;
}

void CheckUtf8(std::string_view text, const std::string& file) {
  int line = 1;
  // Utf8Length gives at least 1 for valid input, so the loop always moves on; newlines are counted
  // just to name the line in the error.
  for (size_t i = 0; i < text.size();) {
    size_t n = Utf8Length(text, i);
    if (n == 0) Fail(file, line, "the text is not valid UTF-8 (save the table as UTF-8)");
    if (text[i] == '\n') ++line;
    i += n;
  }
}

// RFC 4180: cells separated by commas, records by CRLF or LF; a quoted cell may
// hold commas, line breaks and doubled quotes. Blank lines are skipped.
std::vector<CsvRecord> ParseCsv(std::string_view text, const std::string& file) {
  std::vector<CsvRecord> records;
  size_t i = 0;
  int line = 1;
  const size_t n = text.size();
  // Only looks and consumes nothing. A '\r' counts only when '\n' follows; a lone one is an error
  // in an unquoted cell.
  auto atRecordEnd = [&](size_t k) {
    return k >= n || text[k] == '\n' || (text[k] == '\r' && k + 1 < n && text[k + 1] == '\n');
  };

  while (i < n) {
    CsvRecord rec;
    rec.line = line;
    // Cleared by a quote, a comma or any character, so a line holding just "," or an empty pair of
    // quotes is still a record.
    bool blank = true;
    for (;;) {
      std::string cell;
      if (i < n && text[i] == '"') {
        blank = false;
        // An unclosed quote swallows the rest of the text, so the error names the line where the
        // cell began.
        int opened = line;
        ++i;
        for (;;) {
          if (i >= n) Fail(file, opened, "a quoted cell is never closed");
          char c = text[i];
          if (c == '"') {
            // A doubled quote stands for one and does not end the cell: "a ""b""" reads as a "b".
            if (i + 1 < n && text[i + 1] == '"') {
              cell += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          // Breaks inside a quoted cell count too, or every later record would report too low a
          // line.
          if (c == '\n') ++line;
          cell += c;
          ++i;
        }
        if (!(atRecordEnd(i) || text[i] == ',')) Fail(file, line, "unexpected text after the closing quote of a cell");
      } else {
        while (i < n && text[i] != ',' && !atRecordEnd(i)) {
          if (text[i] == '"')
            Fail(file, line, "a quote inside an unquoted cell (quote the whole cell and double the quote)");
          if (text[i] == '\r') Fail(file, line, "a carriage return that does not end a line");
          cell += text[i++];
        }
        if (!cell.empty()) blank = false;
      }
      rec.cells.push_back(std::move(cell));
      if (i < n && text[i] == ',') {
        // A comma promises another cell even at the end of the text: "a," gives "a" and an empty
        // cell.
        blank = false;
        ++i;
        continue;
      }
      // End of record.
      if (i < n && text[i] == '\r') ++i;
      // The last record may end without a line break.
      if (i < n && text[i] == '\n') {
        ++i;
        ++line;
      }
      break;
    }
    if (!blank) records.push_back(std::move(rec));
  }
  return records;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Digits of a non-negative number with `decimals` places, halves away from zero.
std::string FixedDigits(double v, int decimals) {
  double scale = std::pow(10.0, decimals);
  char buf[512];
  // Below 9.0e15, just under 2^53, doubles still hold every whole number, so scaling and rounding
  // work. 0.125 with 2 places becomes 12.5, then 13, and prints 0.13, where snprintf alone
  // typically gives 0.12. Larger products have no fraction left to round.
  if (v * scale < 9.0e15) {
    double r = std::round(v * scale) / scale;
    std::snprintf(buf, sizeof buf, "%.*f", decimals, r);
  } else {
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  }
  return buf;
}

// Numeric formats of '0', '#' and one '.'; nullopt if `format` is not one.
std::optional<std::string> FormatNumber(double value, std::string_view format) {
  // Traced for -3.5 with "00.0#": minInt 2, decimals 2, minDecimals 1; the digits "3.50" split
  // into "3" and "50", the fraction is trimmed to "5", the whole part padded to "03", and the
  // result is "-03.5".
  size_t dot = format.find('.');
  std::string_view intPart = format.substr(0, dot);
  // Without the npos test, dot + 1 would wrap to 0 and take the whole format as the fraction. A
  // second '.' lands in this part and fails valid.
  std::string_view fracPart = dot == std::string_view::npos ? std::string_view() : format.substr(dot + 1);
  auto valid = [](std::string_view p) {
    return std::all_of(p.begin(), p.end(), [](char c) { return c == '0' || c == '#'; });
  };
  if (format.empty() || !valid(intPart) || !valid(fracPart)) return std::nullopt;
  int minInt = static_cast<int>(std::count(intPart.begin(), intPart.end(), '0'));
  int decimals = static_cast<int>(fracPart.size());
  int minDecimals = 0;
  for (size_t k = 0; k < fracPart.size() && fracPart[k] == '0'; ++k) minDecimals = static_cast<int>(k) + 1;

  // The sign is left out here and added later, so that zero padding goes between it and the
  // digits.
  std::string digits = FixedDigits(std::fabs(value), decimals);
  std::string whole = digits.substr(0, digits.find('.'));
  std::string frac = decimals > 0 ? digits.substr(digits.find('.') + 1) : "";
  while (static_cast<int>(frac.size()) > minDecimals && frac.back() == '0') frac.pop_back();
  // Without a '0' before the point the lone zero is dropped: 0.5 with "#.0" gives ".5".
  if (whole == "0" && minInt == 0) whole.clear();
  while (static_cast<int>(whole.size()) < minInt) whole.insert(whole.begin(), '0');
  // Looks at the rounded digits, not the value: -0.04 with "0.0" gives "0.0" and not "-0.0".
  bool zero = std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0' || c == '.'; });
  std::string out = (value < 0 && !zero) ? "-" : "";
  out += whole;
  if (!frac.empty()) out += "." + frac;
  // Zero with "#" has lost all its digits by now; show "0" rather than nothing.
  if (out.empty() || out == "-") out += "0";
  return out;
}

std::optional<double> ReadNumber(const std::string& s) {
  // strtod would stop at once on an empty text, which the end test below would take for a complete
  // number 0.
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  // The whole text must be used up, so "12px" is no number; "inf" and "nan" do parse and are
  // turned away by isfinite.
  if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}
}  // namespace

// Takes the short form when it reads back as the same value, so 0.1 stays "0.1"; 0.1 + 0.2 does
// not survive 15 digits and gets 17, which are enough for any double.
FormatArg::FormatArg(double v) : number(v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  if (std::strtod(buf, nullptr) != v) std::snprintf(buf, sizeof buf, "%.17g", v);
  text = buf;
  // Infinity equals its own floor, hence the isfinite test.
  integral = std::isfinite(v) && v == std::floor(v);
}

const std::vector<std::string>& Localization::Languages() {
  // This order is the order of Row::texts, and English must stay first because Translate falls
  // back to texts[0].
  static const std::vector<std::string> names{"English", "Russian", "Spanish", "Turkish", "German"};
  return names;
}

bool Localization::IsLanguage(const std::string& name) {
  const auto& l = Languages();
  return std::find(l.begin(), l.end(), name) != l.end();
}

void Localization::Load(const std::string& assetPath) {
  auto full = Assets::Resolve(assetPath);
  if (!full) throw LocalizationError(assetPath + ": the language table is not among the assets");
  std::string text;
  // Only the read is wrapped: errors from LoadFromText already carry file and line and pass
  // through unchanged.
  try {
    text = Assets::ReadText(assetPath);
  } catch (const std::exception& e) {
    throw LocalizationError(*full + ": cannot be read (" + e.what() + ")");
  }
  LoadFromText(text, *full);
}

void Localization::LoadFromText(std::string_view text, const std::string& fileName) {
  // A BOM left in place would become part of the first cell, and the test for "Key" would fail.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  CheckUtf8(text, fileName);
  std::vector<CsvRecord> records = ParseCsv(text, fileName);
  const std::string expected = "the header row \"Key,English,Russian,Spanish,Turkish,German\"";
  if (records.empty()) Fail(fileName, 1, "the table is empty; it needs " + expected);

  // Header: "Key", then each language once, in any order.
  const CsvRecord& header = records.front();
  // cells[0] exists, since ParseCsv gives every record at least one cell.
  if (header.cells[0] != "Key")
    Fail(fileName, header.line,
         "the first column must be \"Key\", found " + Quoted(header.cells[0]) + "; expected " + expected);
  const auto& langs = Languages();
  // Maps a language's index to its column in the file. -1 means not seen yet; real columns start
  // at 1 because 0 is the key.
  std::vector<int> columnOf(langs.size(), -1);
  for (size_t c = 1; c < header.cells.size(); ++c) {
    const std::string& name = header.cells[c];
    auto it = std::find(langs.begin(), langs.end(), name);
    if (it == langs.end())
      Fail(fileName, header.line, "unknown language column " + Quoted(name) + "; expected " + expected);
    size_t li = static_cast<size_t>(it - langs.begin());
    if (columnOf[li] >= 0) Fail(fileName, header.line, "the language column " + Quoted(name) + " appears twice");
    columnOf[li] = static_cast<int>(c);
  }
  for (size_t li = 0; li < langs.size(); ++li)
    if (columnOf[li] < 0) Fail(fileName, header.line, "missing language column " + Quoted(langs[li]));

  std::map<std::string, Row> rows;
  for (size_t r = 1; r < records.size(); ++r) {
    const CsvRecord& rec = records[r];
    // Equal cell counts are what keep the columnOf lookups below within rec.cells.
    if (rec.cells.size() != header.cells.size())
      Fail(fileName, rec.line,
           "wrong number of cells: " + std::to_string(rec.cells.size()) + " (the header has " +
               std::to_string(header.cells.size()) + ")");
    const std::string& key = rec.cells[0];
    if (key.empty()) Fail(fileName, rec.line, "a row without a key");
    if (auto it = rows.find(key); it != rows.end())
      Fail(fileName, rec.line,
           "duplicate key " + Quoted(key) + " (first on line " + std::to_string(it->second.line) + ")");
    Row row;
    row.line = rec.line;
    // Puts the cells into Languages() order. With the header
    // Key,Russian,English,Spanish,Turkish,German, columnOf is {2, 1, 3, 4, 5} and the English text
    // still comes first.
    for (size_t li = 0; li < langs.size(); ++li) row.texts.push_back(rec.cells[static_cast<size_t>(columnOf[li])]);
    rows.emplace(key, std::move(row));
  }

  // Nothing after this point refuses the table. The members are set before the event is raised, so
  // listeners that translate again see the new rows.
  _rows = std::move(rows);
  _file = fileName;
  _loaded = true;
  // A new table starts with a clean slate, so keys it lacks are warned about again.
  _warnedMissing.clear();
  _warnedEmpty.clear();
  LanguageChangedHandler.Raise();
}

bool Localization::SetLanguage(const std::string& name) {
  if (!IsLanguage(name)) {
    Log::Warning(TAG, "unknown language " + Quoted(name) + "; staying with " + _language);
    return false;
  }
  // Choosing the current language again succeeds without raising the event.
  if (name == _language) return true;
  _language = name;
  LanguageChangedHandler.Raise();
  return true;
}

std::vector<std::string> Localization::Keys() const {
  std::vector<std::string> keys;
  for (auto& [k, row] : _rows) keys.push_back(k);
  return keys;
}

std::string Localization::Translate(const std::string& key) {
  auto it = _rows.find(key);
  if (it == _rows.end()) {
    // insert reports true only the first time, which limits the log to one warning per key even if
    // the text is asked for every frame.
    if (_warnedMissing.insert(key).second) {
      if (_loaded)
        Log::Warning(TAG, "missing key " + Quoted(key) + " in " + _file);
      else
        Log::Warning(TAG, "no language table is loaded; showing the key " + Quoted(key));
    }
    return key;
  }
  const auto& langs = Languages();
  // The search always succeeds: _language starts as English and SetLanguage stores only names that
  // pass IsLanguage.
  size_t li = static_cast<size_t>(std::find(langs.begin(), langs.end(), _language) - langs.begin());
  const std::string& text = it->second.texts[li];
  if (!text.empty()) return text;
  if (_warnedEmpty.insert(key + "\n" + _language).second)
    Log::Warning(TAG, "key " + Quoted(key) + " has no " + _language + " text in " + _file + " (line " +
                          std::to_string(it->second.line) + ")");
  const std::string& english = it->second.texts[0];
  // With the English cell empty as well, the key is shown.
  return english.empty() ? key : english;
}

std::string Localization::Format(const std::string& key, const std::vector<FormatArg>& args) {
  // A missing key comes back as the pattern itself, so placeholders in the key would be filled
  // too.
  return FormatText(Translate(key), args);
}

std::string Localization::FormatText(std::string_view pattern, const std::vector<FormatArg>& args) {
  std::string out;
  out.reserve(pattern.size() + 16);
  auto warn = [&](const std::string& what) {
    Log::Warning(TAG, what + " in the text " + Quoted(std::string(pattern)));
  };
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    // "}}" and a lone '}' both give one brace; only the lone one is warned about.
    if (c == '}') {
      if (i + 1 < pattern.size() && pattern[i + 1] == '}')
        ++i;
      else
        warn("a lone '}'");
      out += '}';
      continue;
    }
    if (c != '{') {
      out += c;
      continue;
    }
    if (i + 1 < pattern.size() && pattern[i + 1] == '{') {
      out += '{';
      ++i;
      continue;
    }
    // The first '}' closes the placeholder, so an index, width or format cannot contain one.
    size_t close = pattern.find('}', i);
    if (close == std::string_view::npos) {
      warn("a '{' that is never closed");
      out.append(pattern.substr(i));
      break;
    }
    std::string_view body = pattern.substr(i + 1, close - i - 1);
    std::string_view whole = pattern.substr(i, close - i + 1);
    // Jump to the closing brace now, so that each continue below resumes right after the
    // placeholder.
    i = close;

    // index[,alignment][:format]
    size_t colon = body.find(':');
    std::string_view format = colon == std::string_view::npos ? std::string_view() : body.substr(colon + 1);
    std::string_view head = body.substr(0, colon);
    size_t comma = head.find(',');
    std::string_view indexText = head.substr(0, comma);
    int alignment = 0;
    bool ok = !indexText.empty() &&
              std::all_of(indexText.begin(), indexText.end(), [](char d) { return d >= '0' && d <= '9'; });
    if (ok && comma != std::string_view::npos) {
      std::string_view a = head.substr(comma + 1);
      int v = 0;
      auto [end, ec] = std::from_chars(a.data(), a.data() + a.size(), v);
      // from_chars takes no spaces and no plus sign, so "{0, 5}" is refused. The limits keep the
      // padding below 1000 characters.
      ok = !a.empty() && ec == std::errc() && end == a.data() + a.size() && v > -1000 && v < 1000;
      alignment = v;
    }
    if (!ok) {
      warn("a placeholder " + Quoted(std::string(whole)) + " that is not {index}, {index:format} or {index,width}");
      out.append(whole);
      continue;
    }
    // An index too long for a number is just one that has no argument.
    size_t index = 0;
    auto [indexEnd, indexError] = std::from_chars(indexText.data(), indexText.data() + indexText.size(), index);
    // SIZE_MAX is never below args.size(), so such an index takes the branch for a missing
    // argument.
    if (indexError != std::errc() || indexEnd != indexText.data() + indexText.size()) index = SIZE_MAX;
    if (index >= args.size()) {
      warn("no argument " + std::string(indexText) + " (" + std::to_string(args.size()) + " given)");
      out.append(whole);
      continue;
    }
    const FormatArg& arg = args[index];
    std::string piece = arg.text;
    if (!format.empty()) {
      std::optional<double> number = arg.number ? arg.number : ReadNumber(arg.text);
      // A text that does not read as a number ignores the format and is inserted unchanged,
      // without a warning.
      std::optional<std::string> shaped = number ? FormatNumber(*number, format) : std::optional<std::string>(arg.text);
      if (number && !shaped) {
        warn("an unknown number format " + Quoted(std::string(format)));
        out.append(whole);
        continue;
      }
      piece = *shaped;
    }
    // Width counts characters, not bytes.
    size_t chars = 0;
    // Counts every byte except UTF-8 continuation bytes (10xxxxxx): "Доход" has 10 bytes but
    // counts as 5.
    for (unsigned char b : piece) chars += (b & 0xC0) != 0x80;
    size_t width = static_cast<size_t>(std::abs(alignment));
    if (chars < width) {
      std::string pad(width - chars, ' ');
      // A positive width pads on the left, a negative one on the right: "42" becomes "   42" for 5
      // and "42   " for -5.
      piece = alignment > 0 ? pad + piece : piece + pad;
    }
    // Inserted text is not scanned again, so braces inside an argument stay as they are.
    out += piece;
  }
  return out;
}

}  // namespace engine
