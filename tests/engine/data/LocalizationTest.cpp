/*
 * These tests load translation tables from text written in the test, then check what Localization
 * returns for keys, languages and format patterns, and what it logs along the way. A table has to
 * be loaded before keys are looked up, and the choice of language then decides which column
 * answers. Warnings are counted with a LogCapture created just before the calls it should observe.
 * The last test loads the real table instead and looks up every key in every language.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/data/Localization.h"

using namespace engine;

namespace {
const char* HEADER = "Key,English,Russian,Spanish,Turkish,German\n";

// Each test gets a fresh Localization. The quiet switch is static and outlives the test, so
// TearDown has to turn it off again.
struct LocalizationTest : ::testing::Test {
  Localization loc;
  void SetUp() override { Log::SetQuiet(true); }
  void TearDown() override { Log::SetQuiet(false); }
};
}  // namespace

TEST_F(LocalizationTest, ReadsQuotedCellsBomAndAnyLineEnding) {
  // The byte order mark stands before "Key", so the first column is recognised only if those three
  // bytes are dropped. German comes before English here to show that cells are matched by header
  // name, not by position.
  std::string text = std::string("\xEF\xBB\xBF") +
                     "Key,German,English,Russian,Spanish,Turkish\r\n"  // columns in any order
                     "Cola,Cola,Cola,Кола,Cola,Kola\r\n"
                     "\r\n"
                     "Env.YourIncome,Einnahmen,\"Income, so far\",Доход,Ingresos,Gelir\n"
                     "Dialogs.Quote,\"Er sagt \"\"Hallo\"\"\",\"He says \"\"hi\"\"\",\"Он\nговорит\",x,\"Ş ğ ı İ\"\n"
                     "Last,L,L,Л,L,L";  // no line break at the end
  loc.LoadFromText(text, "lang.csv");
  // No language has been chosen yet, so this also shows that English is the starting language even
  // when its column is not the first.
  EXPECT_EQ(loc.Translate("Env.YourIncome"), "Income, so far");
  EXPECT_EQ(loc.Translate("Dialogs.Quote"), "He says \"hi\"");
  ASSERT_TRUE(loc.SetLanguage("German"));
  EXPECT_EQ(loc.Translate("Dialogs.Quote"), "Er sagt \"Hallo\"");
  loc.SetLanguage("Russian");
  EXPECT_EQ(loc.Translate("Cola"), "Кола");
  EXPECT_EQ(loc.Translate("Dialogs.Quote"), "Он\nговорит");
  EXPECT_EQ(loc.Translate("Last"), "Л");
  loc.SetLanguage("Turkish");
  EXPECT_EQ(loc.Translate("Dialogs.Quote"), "Ş ğ ı İ");
}

TEST_F(LocalizationTest, BadTablesNameFileLineAndProblem) {
  struct Case {
    const char* name;
    std::string text;
    const char* where;    // "file:line"
    const char* problem;  // part of the message
  };
  const std::string h = HEADER;
  const Case cases[] = {
      {"empty file", "", "t.csv:1:", "empty"},
      {"first column", "Id,English,Russian,Spanish,Turkish,German\n", "t.csv:1:", "\"Key\""},
      {"unknown language", "Key,English,Russian,Spanish,Turkish,German,French\n",
       "t.csv:1:", "unknown language column \"French\""},
      {"missing language", "Key,English,Russian,Spanish,Turkish\n", "t.csv:1:", "missing language column \"German\""},
      {"language twice", "Key,English,Russian,Spanish,Turkish,German,Russian\n",
       "t.csv:1:", "\"Russian\" appears twice"},
      {"too few cells", h + "A,a,a,a,a,a\nB,b,b,b,b\n", "t.csv:3:", "wrong number of cells: 5"},
      {"too many cells", h + "A,a,a,a,a,a,a\n", "t.csv:2:", "wrong number of cells: 7"},
      {"duplicate key", h + "A,a,a,a,a,a\n\nB,b,b,b,b,b\nA,c,c,c,c,c\n",
       "t.csv:5:", "duplicate key \"A\" (first on line 2)"},
      {"line count across a quoted break", h + "A,\"two\nlines\",a,a,a,a\nA,a,a,a,a,a\n", "t.csv:4:", "duplicate key"},
      {"empty key", h + ",a,a,a,a,a\n", "t.csv:2:", "without a key"},
      {"unclosed quote", h + "A,a,a,a,a,a\nB,\"open,b,b,b,b\nC,c,c,c,c,c\n", "t.csv:3:", "never closed"},
      {"text after quote", h + "A,\"a\"x,a,a,a,a\n", "t.csv:2:", "after the closing quote"},
      {"bare quote", h + "A,a\"b,a,a,a,a\n", "t.csv:2:", "quote inside an unquoted cell"},
      {"not UTF-8", h + "A,a,a,a,a,a\nB,\xC3\x28,b,b,b,b\n", "t.csv:3:", "not valid UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new object for each case, so IsLoaded below speaks of this failed load alone.
    Localization l;
    try {
      l.LoadFromText(c.text, "t.csv");
      ADD_FAILURE() << "accepted";
    } catch (const LocalizationError& e) {
      std::string m = e.what();
      // Searching backwards from position 0 can only match at the very start, so this asks whether
      // the message begins with the file and line.
      EXPECT_EQ(m.rfind(c.where, 0), 0u) << m;
      EXPECT_NE(m.find(c.problem), std::string::npos) << m;
    }
    EXPECT_FALSE(l.IsLoaded());
  }
}

TEST_F(LocalizationTest, FailedLoadKeepsThePreviousTable) {
  loc.LoadFromText(std::string(HEADER) + "Cola,Cola,Кола,Cola,Kola,Cola\n", "good.csv");
  EXPECT_THROW(loc.LoadFromText(std::string(HEADER) + "Cola,x\n", "bad.csv"), LocalizationError);
  // Russian is used because its text differs from the key. The English cell is "Cola" too, and a
  // lost table would also give "Cola" back, as the key itself.
  loc.SetLanguage("Russian");
  EXPECT_EQ(loc.Translate("Cola"), "Кола");
  EXPECT_EQ(loc.FileName(), "good.csv");
}

TEST_F(LocalizationTest, MissingKeysAndUnknownLanguagesWarnAndFallBack) {
  loc.LoadFromText(std::string(HEADER) + "Coffee,Coffee,Кофе,,Kahve,Kaffee\n", "lang.csv");
  LogCapture log;
  // A missing key comes back as its own text. The second lookup gives the same result but adds no
  // warning.
  EXPECT_EQ(loc.Translate("No.Such"), "No.Such");
  EXPECT_EQ(loc.Translate("No.Such"), "No.Such");
  EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "one warning per missing key";
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "No.Such"));

  log.Clear();
  EXPECT_FALSE(loc.SetLanguage("Klingon"));
  EXPECT_FALSE(loc.SetLanguage("russian")) << "names are exact";
  EXPECT_EQ(loc.CurrentLanguage(), "English");
  EXPECT_EQ(log.Count(LogLevel::Warning), 2);

  log.Clear();
  loc.SetLanguage("Spanish");
  // The fallback warns as well, once for the two lookups.
  EXPECT_EQ(loc.Translate("Coffee"), "Coffee") << "an empty cell shows the English text";
  EXPECT_EQ(loc.Translate("Coffee"), "Coffee");
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(LocalizationTest, LanguageChangedIsRaisedOnRealChangesAndLoads) {
  int raised = 0;
  // The handler refers to a local counter while loc belongs to the fixture, so nothing may raise
  // the event after this test body returns.
  loc.LanguageChangedHandler.Subscribe([&] { ++raised; });
  loc.LoadFromText(std::string(HEADER) + "A,a,а,a,a,a\n", "lang.csv");
  EXPECT_EQ(raised, 1) << "a new table changes every text";
  loc.SetLanguage("English");
  EXPECT_EQ(raised, 1) << "already English";
  loc.SetLanguage("Turkish");
  loc.SetLanguage("Nope");
  // Only the switch to Turkish adds one; the unknown name leaves the language, and so the count,
  // as it was.
  EXPECT_EQ(raised, 2);
}

TEST_F(LocalizationTest, FormatPlaceholders) {
  struct Case {
    const char* pattern;
    std::vector<FormatArg> args;
    const char* expected;
    int warnings;
  };
  // "00" sets a minimum of two digits: 5 gives "05", 120 stays whole. 2.25 becomes "2.3" because
  // halves round away from zero, and -0.2 rounds to "0" without its minus sign. Text that reads as
  // a number is formatted like one. A positive width pads on the left, a negative one on the
  // right, counted in characters: "ы" is two bytes but still gets two spaces to reach 3. A
  // placeholder that cannot be filled stays as written and costs one warning.
  const Case cases[] = {
      {"{0:00}:{1:00}", {5, 7}, "05:07", 0},
      {"{0:00}:{1:00}", {89, 59}, "89:59", 0},
      {"{0:00}:{1:00}", {120, 0}, "120:00", 0},
      {"{0}: {1}", {"Income", 150}, "Income: 150", 0},
      {"{1} {0} {1}", {"a", "b"}, "b a b", 0},
      {"{0:0.0}", {2.25}, "2.3", 0},
      {"{0:0.##}", {0.5}, "0.5", 0},
      {"{0:00}", {-3}, "-03", 0},
      {"{0:0}", {-0.2}, "0", 0},
      {"{0:00}", {"7"}, "07", 0},
      {"{0:00}", {"seven"}, "seven", 0},
      {"{0}", {0.1}, "0.1", 0},
      {"{0,4}|{1,-3}|", {"ab", "ы"}, "  ab|ы  |", 0},
      {"{{0}} {0}", {1}, "{0} 1", 0},
      {"{2}", {1}, "{2}", 1},
      {"{x}", {1}, "{x}", 1},
      {"{0:D2}", {1}, "{0:D2}", 1},
      {"open {0", {1}, "open {0", 1},
      {"close }", {}, "close }", 1},
      // Numbers too long to be an index or a width are shown as written.
      {"{99999999999999999999}", {1}, "{99999999999999999999}", 1},
      {"{0,99999999999999999999}", {1}, "{0,99999999999999999999}", 1},
      {"{0,-9223372036854775808}", {1}, "{0,-9223372036854775808}", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    LogCapture log;
    EXPECT_EQ(Localization::FormatText(c.pattern, c.args), c.expected);
    EXPECT_EQ(log.Count(LogLevel::Warning), c.warnings);
  }
}

TEST_F(LocalizationTest, FormatTranslatesFirst) {
  loc.LoadFromText(
      std::string(HEADER) + "Ads.In,Ad in {0},Реклама через {0},Anuncio en {0},{0} içinde reklam,Werbung in {0}\n",
      "lang.csv");
  loc.SetLanguage("Turkish");
  // The number comes first because the pattern is the Turkish cell; the English one would give "Ad
  // in 3".
  EXPECT_EQ(loc.Format("Ads.In", {3}), "3 içinde reklam");
}

TEST_F(LocalizationTest, ShippedTableLoadsWithEveryCodeKey) {
  Localization shipped;
  ASSERT_NO_THROW(shipped.Load(Localization::DEFAULT_TABLE));
  LogCapture log;
  for (const std::string& language : Localization::Languages()) {
    shipped.SetLanguage(language);
    for (const char* key : {"Dialogs.You", "Dialogs.Client", "Env.YourIncome", "Cola", "Coffee", "Shawarma",
                            "Loading.Title", "Loading.Wait"}) {
      // This alone would miss gaps, since a missing key returns the key and an empty cell returns
      // the English text. The warning count after the loop is what catches both.
      EXPECT_FALSE(shipped.Translate(key).empty()) << key << " in " << language;
    }
  }
  EXPECT_EQ(log.Count(LogLevel::Warning), 0) << "every code key has a text in every language";
  for (const std::string& language : Localization::Languages()) {
    shipped.SetLanguage(language);
    for (const std::string& key : shipped.Keys()) shipped.Translate(key);
  }
  // The second pass covers the whole table, and each line captured by then becomes a failure that
  // shows its text.
  for (auto& line : log.Lines()) ADD_FAILURE() << line.text;
}
