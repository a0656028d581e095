/*
 * Checks SaveSystem, which keeps key and text pairs in memory and writes them as one JSON object
 * into the "Saves" preference when SaveInfo is called. Most tests make a store on a scene object,
 * save, and then compare the preference text itself, or replace the store with a new one to see
 * what loading gives back. One store at a time is the registered instance, so the old one has to
 * be gone before its successor is made. Tests of restarts and of unreadable saves also give
 * Preferences a file in a scratch folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/data/Preferences.h"
#include "engine/scene/Engine.h"
#include "game/shell/SaveSystem.h"
#include "tests/support/JsonTexts.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
struct SaveSystemTest : ::testing::Test {
  // Held by pointer so that a test can destroy the engine and build another one, which stands for
  // quitting and starting again.
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  Scene* scene = engine->CreateEmptyScene("main", 1);
  // Looked up on each call, because a reference kept from the first engine would dangle after a
  // restart.
  Preferences& prefs() { return engine->GetSubsystem<Preferences>(); }
  void SetUp() override { Log::SetQuiet(true); }
  // The quiet flag is static and outlives the test, so it has to be put back here.
  void TearDown() override { Log::SetQuiet(false); }
  // The store loads while it is being added: tests read stored values from it with no frame in
  // between.
  SaveSystem* NewStore(const char* name = "Saves") { return scene->CreateObject(name)->AddComponent<SaveSystem>(); }
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) engine->Frame(1.0f / 60.0f);
  }
  // The main scene reloaded: the old store goes with its object, a new one loads.
  SaveSystem* Reload(SaveSystem* old) {
    SceneObject::Destroy(&old->gameObject());
    // The frame lets the destruction finish. A store made while another is still registered would
    // destroy its own object.
    Step();
    return NewStore();
  }
};
}  // namespace

TEST_F(SaveSystemTest, FirstRunGivesDefaultsAndFirstSaveWritesOneMember) {
  SaveSystem* saves = NewStore();
  for (const char* key : {"OnboardingEnded", "HealthCount", "TimeRemaining", "MoneyInMap", "BrindleTotalPlaytime",
                          "FirstAdShown", "InterstitialDisabled", "MusicVolume", "MusicVolumeSeted"})
    EXPECT_EQ(saves->GiveInfo(key, "dflt"), "dflt") << key;
  // Asking for missing keys must not create them or write anything.
  EXPECT_FALSE(prefs().HasKey(SaveSystem::SAVES_KEY));
  saves->SaveInfo("MoneyInMap", "150");
  EXPECT_EQ(prefs().GetString("Saves"), R"({"MoneyInMap":"150"})");
}

TEST_F(SaveSystemTest, EmptyStoredTextCountsAsMissing) {
  SaveSystem* saves = NewStore();
  saves->SaveInfo("OnboardingEnded", "");
  EXPECT_EQ(saves->GiveInfo("OnboardingEnded", "0"), "0");
  // Here the whole preference is empty, not just one member, and loading must give a store without
  // members.
  prefs().SetString("Saves", "");
  saves = Reload(saves);
  EXPECT_EQ(saves->GiveInfo("OnboardingEnded", "0"), "0");
}

TEST_F(SaveSystemTest, MembersKeepFirstAddedOrderAndOneMemberPerKey) {
  SaveSystem* saves = NewStore();
  saves->SaveInfo("TimeRemaining", "5400");
  saves->SaveInfo("HealthCount", "5");
  saves->SaveInfo("TimeRemaining", "5000");
  EXPECT_EQ(prefs().GetString("Saves"), R"({"TimeRemaining":"5000","HealthCount":"5"})");

  // Read back, the stored order stays and new keys go last (not sorted).
  prefs().SetString("Saves", R"({"Zeta":"1","Alpha":"Ş\"q\""})");
  // The old store still holds its own members, so a new one is needed to read the text put in by
  // hand.
  saves = Reload(saves);
  EXPECT_EQ(saves->GiveInfo("Alpha", ""), "Ş\"q\"");
  saves->SaveInfo("Mid", "3");
  EXPECT_EQ(prefs().GetString("Saves"), R"({"Zeta":"1","Alpha":"Ş\"q\"","Mid":"3"})");
}

// The saves text is byte for byte what nlohmann writes for the same members in
// the same order, for texts that need escaping and for invalid UTF-8 (which
// nlohmann's writer replaces), as values and as keys; a value overwritten with
// a shorter or a longer one keeps its place.
TEST_F(SaveSystemTest, SavesTextIsNlohmannsBytesForEveryKindOfText) {
  auto dump = [](const nlohmann::ordered_json& j) {
    // Indent -1 writes one compact line, false leaves valid UTF-8 unescaped, and replace puts
    // U+FFFD in place of invalid bytes, where the default handler would throw.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  };
  SaveSystem* saves = NewStore();
  for (const JsonTextCase& c : JsonTextCases()) {
    SCOPED_TRACE(c.what);
    nlohmann::ordered_json expected = nlohmann::ordered_json::object();
    // The key goes before the reload. In the other order the new store would load the previous
    // case's members, and the text would not match an expected object that starts empty.
    prefs().DeleteKey("Saves");
    saves = Reload(saves);
    // The first three pairs add members and the last three overwrite them. The text is compared
    // after each save, so a wrong step cannot be hidden by a later one.
    for (auto [key, value] : {std::pair<std::string, std::string>{"TimeRemaining", "5400"},
                              {"Text", c.text},
                              {c.text + "-key", "1"},
                              {"TimeRemaining", "59"},
                              {"Text", c.text + c.text + " longer"},
                              {"Text", c.text}}) {
      saves->SaveInfo(key, value);
      // ordered_json appends a new key and updates a known one in place, which is the member order
      // the store must keep.
      expected[key] = value;
      EXPECT_EQ(prefs().GetString("Saves"), dump(expected));
    }
  }
}

TEST_F(SaveSystemTest, ValuesSurviveAnApplicationRestart) {
  std::string tmpl = (fs::temp_directory_path() / "lo-saves-XXXXXX").string();
  // mkdtemp replaces the X's inside the string itself, so from here on tmpl is the folder's real
  // name.
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  std::string file = tmpl + "/prefs.json";
  prefs().SetFilePath(file);
  NewStore()->SaveInfo("OnboardingEnded", "1");
  engine.reset();  // quit: pending preferences are written

  engine = std::make_unique<Engine>();
  scene = engine->CreateEmptyScene("main", 1);
  // The path has to be set before the store is made, since the store reads the preferences as it
  // is added.
  prefs().SetFilePath(file);
  EXPECT_EQ(NewStore()->GiveInfo("OnboardingEnded", "0"), "1");
  // Destroying the engine can still write preferences, so it comes before the folder is removed.
  engine.reset();
  fs::remove_all(tmpl);
}

TEST_F(SaveSystemTest, ResetSavesDropsTheStoredCopyOnly) {
  SaveSystem* saves = NewStore();
  saves->SaveInfo("HealthCount", "2");
  saves->SaveInfo("MoneyInMap", "300");
  EXPECT_FALSE(saves->savesReseted());
  saves->ResetSaves();
  EXPECT_TRUE(saves->savesReseted());
  EXPECT_FALSE(prefs().HasKey("Saves"));
  EXPECT_EQ(saves->GiveInfo("HealthCount", "0"), "2") << "the map in memory is unchanged";

  // A store that survives the reload writes the old values back with a new one.
  saves->SaveInfo("TimeRemaining", "100");
  EXPECT_EQ(prefs().GetString("Saves"), R"({"HealthCount":"2","MoneyInMap":"300","TimeRemaining":"100"})");

  // A store re-created with the scene after a reset starts from nothing.
  saves->ResetSaves();
  saves = Reload(saves);
  EXPECT_EQ(saves->GiveInfo("HealthCount", "0"), "0");
  EXPECT_EQ(saves->GiveInfo("MoneyInMap", "0"), "0");
  EXPECT_FALSE(saves->savesReseted());
}

TEST_F(SaveSystemTest, ResetSavesKeepsTheLifetimePlaytimeAndTheAdsChoice) {
  SaveSystem* saves = NewStore();
  saves->SaveInfo("OnboardingEnded", "1");
  saves->SaveInfo("BrindleTotalPlaytime", "42");
  saves->SaveInfo("InterstitialDisabled", "1");
  saves->SaveInfo("HealthCount", "0");
  saves->ResetSaves();
  // The kept members are written back in the order they had, so here the preference stays, unlike
  // after a reset with neither of them stored.
  EXPECT_EQ(prefs().GetString("Saves"), R"({"BrindleTotalPlaytime":"42","InterstitialDisabled":"1"})");
  saves = Reload(saves);
  EXPECT_EQ(saves->GiveInfo("BrindleTotalPlaytime", "0"), "42") << "the restart after a death keeps the count";
  EXPECT_EQ(saves->GiveInfo("InterstitialDisabled", "0"), "1") << "a player who switched interstitials off keeps that";
  EXPECT_EQ(saves->GiveInfo("OnboardingEnded", "0"), "0");
  // The default differs from the saved "0" on purpose: getting "5" proves that the zero health was
  // dropped.
  EXPECT_EQ(saves->GiveInfo("HealthCount", "5"), "5");
}

TEST_F(SaveSystemTest, SecondStoreDestroysItsOwnObject) {
  SaveSystem* first = NewStore("first");
  first->SaveInfo("MoneyInMap", "50");
  SaveSystem* second = NewStore("second");
  // A Ref turns false once its object is destroyed, while the raw pointer could not be tested
  // after the frame below.
  Ref<SceneObject> secondObject(&second->gameObject());
  EXPECT_EQ(SaveSystem::Instance(), first);
  EXPECT_EQ(second->GiveInfo("MoneyInMap", "0"), "50") << "the newcomer still loads before it goes";
  Step();
  EXPECT_FALSE(secondObject);
  EXPECT_EQ(SaveSystem::Instance(), first);

  SceneObject::Destroy(&first->gameObject());
  Step();
  EXPECT_EQ(SaveSystem::Instance(), nullptr) << "a store whose object is gone counts as absent";
  // With the first store gone the place is free, so this one registers instead of destroying
  // itself.
  SaveSystem* third = NewStore("third");
  EXPECT_EQ(SaveSystem::Instance(), third);
}

namespace {
// A store kept in a scratch folder, and the files set aside beside it.
struct SaveFolder {
  fs::path dir;
  SaveFolder() {
    std::string tmpl = (fs::temp_directory_path() / "lo-saves-XXXXXX").string();
    // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
    // used in a constructor.
    EXPECT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
  }
  ~SaveFolder() {
    std::error_code ec;
    // The error_code form reports failure without throwing, which matters in a destructor.
    fs::remove_all(dir, ec);
  }
  std::string file() const { return (dir / "prefs.json").string(); }
  // The one set-aside file's content.
  nlohmann::json SetAside() const {
    std::vector<fs::path> found;
    for (auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().rfind("prefs.json.set-aside-", 0) == 0) found.push_back(e.path());
    EXPECT_EQ(found.size(), 1u);
    // EXPECT does not stop the function, so this return keeps found[0] from being read on an empty
    // list. The JSON null it gives then fails the caller's comparison as well.
    if (found.size() != 1) return nullptr;
    std::ifstream f(found[0]);
    return nlohmann::json::parse(f);
  }
};
}  // namespace

TEST_F(SaveSystemTest, UnreadableSavesAreKeptAsideInAFileAndTheStoreStartsEmpty) {
  struct Case {
    const char* name;
    std::string text;
  };
  // The first two do not parse. The array is valid JSON but has no members by key, so it must be
  // treated the same way.
  const Case cases[] = {
      {"not JSON", "HealthCount=3"},
      {"cut off", R"({"HealthCount":"3")"},
      {"an array", R"(["HealthCount","3"])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, since SetAside expects exactly one file in it.
    SaveFolder folder;
    prefs().SetFilePath(folder.file());
    prefs().SetString("Saves", c.text);
    LogCapture log;
    SaveSystem* saves = NewStore();
    EXPECT_EQ(saves->GiveInfo("HealthCount", "0"), "0");
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_FALSE(prefs().HasKey("Saves"));
    EXPECT_TRUE(prefs().Keys().empty()) << "nothing set aside goes back into the preferences";
    // The bad text is kept as a JSON string under its key, not parsed or repaired.
    EXPECT_EQ(folder.SetAside(), (nlohmann::json{{"Saves", c.text}})) << "kept as it was";

    saves->SaveInfo("HealthCount", "4");
    EXPECT_EQ(prefs().GetString("Saves"), R"({"HealthCount":"4"})");
    // The store must be gone before the next case makes its own, which would otherwise remove
    // itself as a duplicate.
    SceneObject::Destroy(&saves->gameObject());
    Step();
    prefs().SetFilePath("");
  }
  // A "Saves" stored as a number is kept as that number.
  SaveFolder folder;
  prefs().SetFilePath(folder.file());
  // 12.5 is exact in float and in double, so the comparison with the JSON number below needs no
  // tolerance.
  prefs().SetFloat("Saves", 12.5f);
  NewStore();
  EXPECT_TRUE(prefs().Keys().empty());
  EXPECT_EQ(folder.SetAside(), (nlohmann::json{{"Saves", 12.5}}));
  prefs().SetFilePath("");
}

// One member that is not a text costs that member only.
TEST_F(SaveSystemTest, ABadMemberIsSetAsideAloneAndTheRestOfTheProgressStays) {
  SaveFolder folder;
  prefs().SetFilePath(folder.file());
  prefs().SetString("Saves", R"({"MoneyInMap":"40","HealthCount":3,"TimeRemaining":"754","OnboardingEnded":null})");
  LogCapture log;
  SaveSystem* saves = NewStore();
  EXPECT_EQ(saves->GiveInfo("MoneyInMap", "0"), "40");
  EXPECT_EQ(saves->GiveInfo("TimeRemaining", "0"), "754");
  // A member set aside reads like a missing key, so the default comes back and not the number 3.
  EXPECT_EQ(saves->GiveInfo("HealthCount", "0"), "0");
  ASSERT_EQ(log.Count(LogLevel::Warning), 2) << "one warning per bad member";
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"HealthCount\""));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"OnboardingEnded\""));
  // Here "Saves" is an object with just the bad members, in their own JSON types. When the whole
  // text is unreadable it is a string instead.
  EXPECT_EQ(folder.SetAside(), nlohmann::json::parse(R"({"Saves":{"HealthCount":3,"OnboardingEnded":null}})"));
  EXPECT_EQ(prefs().GetString("Saves"), R"({"MoneyInMap":"40","TimeRemaining":"754"})")
      << "written back without them, so the next start finds nothing to set aside";
  prefs().SetFilePath("");
}
