/*
 * These tests cover the account's life against the save store: reading the stored text at start,
 * saving after each change, and surviving a second manager or a new scene. The parameterised test
 * feeds different save texts to a fresh manager and compares the amount, the text written back and
 * the warning. The other tests change the amount through the manager and read the store straight
 * afterwards, since a change is saved without waiting for a frame.
 */
#include <vector>

#include "tests/game/kiosk/MoneyFixture.h"

using namespace moneytest;

namespace {

// One start of the manager: the save text, the amount it must arrive at, and whether it must warn.
// A refused text gives 0 with a warning, while a missing or empty one gives 0 silently.
struct StoredCase {
  const char *savesJson; // what the save store holds before the scene starts
                         // ("" = nothing)
  int amount;
  bool warns;
};

class ResourcesManagerStart : public MoneyFixture,
                              public ::testing::WithParamInterface<StoredCase> {
};

} // namespace

TEST_P(ResourcesManagerStart, ReadsStoredMoneyAndWritesItBack) {
  const StoredCase &c = GetParam();
  // For "" the save key is left unset, which is not the same as storing an empty text under it.
  if (*c.savesJson)
    StoreBeforeStart(c.savesJson);
  // Capturing begins before the manager exists, so warnings from its start are in the log.
  LogCapture log;
  ResourcesManager *rm = AddStoreAndManager();
  Frames();
  EXPECT_EQ(rm->GetResourceValue(EResourceType::Money), c.amount);
  EXPECT_EQ(Stored(), std::to_string(c.amount))
      << "the start writes the amount back at once";
  bool warned = false;
  for (const LogLine &l : log.Lines())
    if (l.level == LogLevel::Warning && l.tag == "ResourcesManager") {
      warned = true;
      // The warning has to name the save entry it refused.
      EXPECT_NE(l.text.find("MoneyInMap"), std::string::npos) << l.text;
    }
  EXPECT_EQ(warned, c.warns);
}

// The last two rows sit on either side of the int limit: 2147483647 is accepted, and one more is
// refused and becomes 0, not cut down to the limit.
INSTANTIATE_TEST_SUITE_P(
    StoredTexts, ResourcesManagerStart,
    ::testing::Values(
        StoredCase{"", 0, false}, // first run: nothing stored
        StoredCase{R"({"MoneyInMap":""})", 0,
                   false}, // empty text counts as missing
        StoredCase{R"({"MoneyInMap":"250"})", 250, false},   //
        StoredCase{R"({"MoneyInMap":"0"})", 0, false},       //
        StoredCase{R"({"MoneyInMap":"abc"})", 0, true},      // not a number
        StoredCase{R"({"MoneyInMap":"12.5"})", 0, true},     // not whole
        StoredCase{R"({"MoneyInMap":"150coins"})", 0, true}, // trailing junk
        StoredCase{R"({"MoneyInMap":" 40"})", 0, true},      // padded
        StoredCase{R"({"MoneyInMap":"99999999999999"})", 0, true},
        // does not fit
        StoredCase{R"({"MoneyInMap":"-5"})", 0, true}, // money is never negative
        StoredCase{R"({"MoneyInMap":"2147483647"})", 2147483647, false},
        StoredCase{R"({"MoneyInMap":"2147483648"})", 0, true}));

// An account at the top stays there: a sale must not wrap it round to a
// negative amount that the next start would refuse.
TEST_F(MoneyFixture, AnAccountAtTheTopStaysThere) {
  // 47 below the int maximum, so adding 100 would pass it by 53.
  StoreBeforeStart(R"({"MoneyInMap":"2147483600"})");
  ResourcesManager *rm = AddStoreAndManager();
  Frames();
  rm->AddResource(EResourceType::Money, 100);
  EXPECT_EQ(rm->GetResourceValue(EResourceType::Money), 2147483647);
  EXPECT_EQ(Stored(), "2147483647");
}

TEST_F(MoneyFixture, AddAndSubtractAnnounceThenSave) {
  ResourcesManager *rm = AddStoreAndManager();
  Frames();
  // Each announcement comes before the save: a listener still reads the old
  // stored text.
  std::vector<std::string> seenInHandler;
  // Records "amount/stored text" at the moment of each announcement, which shows the order of the
  // two steps.
  rm->ResourceChanged.Subscribe([&](EResourceType t) {
    EXPECT_EQ(t, EResourceType::Money);
    seenInHandler.push_back(std::to_string(rm->GetResourceValue(t)) + "/" +
                            Stored());
  });
  rm->AddResource(EResourceType::Money, 150);
  EXPECT_EQ(Stored(), "150") << "stored before the next frame";
  rm->SubtractResource(EResourceType::Money, 50);
  EXPECT_EQ(Stored(), "100");
  rm->SubtractResource(EResourceType::Money, 500);
  EXPECT_EQ(rm->GetResourceValue(EResourceType::Money), 0) << "never below 0";
  EXPECT_EQ(Stored(), "0");
  // The first entry pairs 150 with the 0 written at start. The second pairs 100 with the 150 saved
  // by the first change, and the third pairs 0 with 100.
  EXPECT_EQ(seenInHandler,
            (std::vector<std::string>{"150/0", "100/150", "0/100"}));
}

TEST_F(MoneyFixture, SecondManagerRemovesItselfAndTheFirstKeepsTheAccount) {
  ResourcesManager *first = AddStoreAndManager();
  Frames();
  first->AddResource(EResourceType::Money, 70);
  SceneObject *secondObj = scene->CreateObject("ResourcesManager2");
  secondObj->AddComponent<ResourcesManager>();
  // The second manager starts in this frame, when the first already holds 70.
  Frames();
  EXPECT_EQ(scene->Find("ResourcesManager2"), nullptr)
      << "the newcomer destroys its own object";
  EXPECT_EQ(ResourcesManager::Instance(), first);
  EXPECT_EQ(first->GetResourceValue(EResourceType::Money), 70);
  EXPECT_EQ(Stored(), "70") << "the newcomer did not reset the stored amount";
}

TEST_F(MoneyFixture, AmountSurvivesASceneReload) {
  ResourcesManager *rm = AddStoreAndManager();
  Frames();
  rm->AddResource(EResourceType::Money, 300);
  Frames();
  // The fixture's scene pointer must be renewed here, because the helpers create their objects
  // through it. The preferences belong to the engine, not to the scene, so the saved text outlives
  // the old manager.
  scene = engine->CreateEmptyScene("main again",
                                   1); // replaces the scene, as a restart does
  Frames();
  EXPECT_EQ(ResourcesManager::Instance(), nullptr)
      << "the old manager went with its scene";
  ResourcesManager *again = AddStoreAndManager();
  Frames();
  EXPECT_EQ(again->GetResourceValue(EResourceType::Money), 300);
}
