// The language table as a translator's editor might leave it. A bad table is
// refused with a LocalizationError; a table that loads translates and formats
// every key in every language without throwing, whatever its placeholders.
#include <string>
#include <string_view>

#include "engine/data/Localization.h"
#include "fuzz/FuzzSupport.h"

using namespace engine;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<FormatArg> args{7, 3.25, "text", -1.5f, 1e300, std::string("0012")};
  // Any text is also a pattern of its own.
  (void)Localization::FormatText(text, args);
  (void)Localization::FormatText(text, {});

  Localization table;
  try {
    table.LoadFromText(text, "fuzz.csv");
  } catch (const LocalizationError&) {
    return 0;
  }
  for (const std::string& language : Localization::Languages()) {
    FUZZ_CHECK(table.SetLanguage(language), "every language column is there");
    for (const std::string& key : table.Keys()) {
      (void)table.Translate(key);
      (void)table.Format(key, args);
      (void)table.Format(key, {});
    }
  }
  return 0;
}
