/*
 * Checks the cycling hint on the loading screen, which shows three phrases in the device language,
 * three seconds apart, and then stops. Each test sets the device language first, builds a label
 * with NewCycler and runs frames, because the language is picked when the component starts in its
 * first frame. A language with too few phrases, or none, must log one error and use the English
 * list.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/data/Preferences.h"
#include "engine/platform/common/PlatformServices.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Text.h"
#include "game/shell/FastLocalization.h"

using namespace engine;

namespace {
constexpr float STEP = 1.0f / 60.0f;

struct FastLocalizationTest : ::testing::Test {
  Engine engine;
  Scene* scene = engine.CreateEmptyScene("loader", 0);
  void SetUp() override { Log::SetQuiet(true); }
  void TearDown() override { Log::SetQuiet(false); }
  // Puts the label and the cycler on one object and passes the words through the component's own
  // field reader, as scene data would. Nothing is shown until the next engine frame starts the
  // component.
  Text* NewCycler(const Json& words) {
    SceneObject* o = scene->CreateObject("Hint");
    Text* text = o->AddComponent<Text>();
    auto* fast = o->AddComponent<FastLocalization>();
    FieldContext ctx;
    const Json fields = {{"_localizationWords", words}};
    FieldVisitor reader(fields, ctx);
    fast->Fields(reader);
    return text;
  }
  // Runs frames until `seconds` of game time have passed since the first frame.
  void RunFor(float seconds) {
    // Adding 0.5 rounds to the nearest frame, so a quotient such as 173.9999 gives 174 frames and
    // not 173.
    int frames = static_cast<int>(seconds / STEP + 0.5f);
    for (int i = 0; i < frames; ++i) engine.Frame(STEP);
  }
};

const Json WORDS = {
    {"English", {"Tap to look", "Hold to use", "Serve them all"}},
    {"German", {"Tippen zum Umsehen", "Halten zum Benutzen", "Bediene alle"}},
    {"Russian", {"Нажми, чтобы осмотреться", "Удерживай, чтобы использовать", "Обслужи всех"}},
};
}  // namespace

TEST_F(FastLocalizationTest, ShowsTheDeviceLanguageEveryThreeSecondsAndKeepsTheLast) {
  engine.GetSubsystem<PlatformServices>().SetSystemLanguage("German");
  engine.GetSubsystem<Preferences>().SetString("Lang", "English");  // the player's choice is not consulted
  Text* text = NewCycler(WORDS);
  engine.Frame(STEP);  // Start
  EXPECT_EQ(text->text(), "Tippen zum Umsehen");
  // 2.9 s is 174 frames, just short of the switch. The 0.2 s that follow add 12 more, about 3.1 s
  // in all, so the change is pinned to the three-second mark without depending on one exact frame.
  RunFor(2.9f);
  EXPECT_EQ(text->text(), "Tippen zum Umsehen");
  RunFor(0.2f);
  EXPECT_EQ(text->text(), "Halten zum Benutzen");
  RunFor(3.0f);
  EXPECT_EQ(text->text(), "Bediene alle");
  // Long enough for three more switches, so a cycler that wrapped round to the first phrase would
  // be caught.
  RunFor(10.0f);
  EXPECT_EQ(text->text(), "Bediene alle");
  EXPECT_EQ(engine.RunningSequenceCount(), 0u) << "the sequence ends after the last phrase";
}

TEST_F(FastLocalizationTest, DeviceLanguageGoesThroughTheMapping) {
  engine.GetSubsystem<PlatformServices>().SetSystemLanguage("Belarusian");
  Text* text = NewCycler(WORDS);
  engine.Frame(STEP);
  EXPECT_EQ(text->text(), "Нажми, чтобы осмотреться");
}

TEST_F(FastLocalizationTest, ShortOrMissingListFallsBackToEnglishWithAnError) {
  Json words = WORDS;
  // One phrase where three are needed: the list exists but is too short. Spanish covers the other
  // case, with no list at all.
  words["Turkish"] = {"Bakmak için dokun"};
  struct Case {
    const char* device;
    const char* second;  // the phrase shown after three seconds
  };
  for (const Case& c : {Case{"Turkish", "Hold to use"}, Case{"Spanish", "Hold to use"}}) {
    SCOPED_TRACE(c.device);
    engine.GetSubsystem<PlatformServices>().SetSystemLanguage(c.device);
    LogCapture log;
    Text* text = NewCycler(words);
    engine.Frame(STEP);
    // Counted after the first frame, so the fallback is reported at the start and not when the
    // missing phrase is due.
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    RunFor(3.05f);
    EXPECT_EQ(text->text(), c.second);
  }
}
