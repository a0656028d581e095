/*
 * Checks which flag picture an icon shows for the stored language: the Russian one for Russian,
 * the English one for the rest and for no stored choice. The icon asks the language service when
 * it starts, so each test stores the language first, creates the flag with NewFlag and then runs a
 * frame. A later change of language leaves the picture as it is, and without the service no
 * picture is set and one error is logged.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/data/Preferences.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Image.h"
#include "game/shell/IconLocalize.h"
#include "game/shell/LocalizationApplication.h"

using namespace engine;

namespace {
struct IconLocalizeTest : ::testing::Test {
  Engine engine;
  Scene* scene = engine.CreateEmptyScene("main", 1);
  void SetUp() override { Log::SetQuiet(true); }
  void TearDown() override { Log::SetQuiet(false); }
  // A flag icon whose references are set as scene data sets them.
  Image* NewFlag() {
    SceneObject* o = scene->CreateObject("Flag");
    Image* image = o->AddComponent<Image>();
    auto* icon = o->AddComponent<IconLocalize>();
    FieldContext ctx;
    const Json fields = {{"_spriteRu", "flag_ru"}, {"_spriteEn", "flag_en"}, {"_image", "flag"}};
    FieldVisitor reader(fields, ctx);
    icon->Fields(reader);
    // The resolver ignores the id and returns this object for any reference, so "flag" finds the
    // Image added above.
    ctx.ResolveAll([o](const std::string&) { return o; });
    return image;
  }
};
}  // namespace

TEST_F(IconLocalizeTest, RussianPictureOnlyForRussian) {
  scene->CreateObject("Localization")->AddComponent<LocalizationApplication>();
  struct Case {
    const char* stored;  // nullptr: nothing stored
    const char* sprite;
  };
  const Case cases[] = {{"Russian", "flag_ru"}, {"English", "flag_en"}, {"German", "flag_en"},
                        {"Spanish", "flag_en"}, {"Turkish", "flag_en"}, {nullptr, "flag_en"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(nothing)");
    auto& prefs = engine.GetSubsystem<Preferences>();
    if (c.stored)
      prefs.SetString("Lang", c.stored);
    else
      prefs.DeleteKey("Lang");
    // A new flag for each case, because an icon that has started keeps its picture.
    Image* image = NewFlag();
    engine.Frame(1.0f / 60.0f);
    EXPECT_EQ(image->sprite().name, c.sprite);
  }
}

TEST_F(IconLocalizeTest, ChosenOnceAtStart) {
  auto* service = scene->CreateObject("Localization")->AddComponent<LocalizationApplication>();
  service->SetLocalization("Russian");
  Image* image = NewFlag();
  engine.Frame(1.0f / 60.0f);
  service->SetLocalization("English");
  // Gives the icon a frame in which it could wrongly react to the new language.
  engine.Frame(1.0f / 60.0f);
  EXPECT_EQ(image->sprite().name, "flag_ru");
}

TEST_F(IconLocalizeTest, WithoutTheLanguageServiceThePictureStays) {
  LogCapture log;
  Image* image = NewFlag();
  engine.Frame(1.0f / 60.0f);
  EXPECT_TRUE(image->sprite().empty());
  // Exactly one error: the missing service is reported, but not again and again.
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
}
