/*
 * Checks how the game settles its language and keeps the texts in step with it. DefineLocalization
 * takes the stored language or, if there is none, maps the device language to one the game has and
 * stores it; SetLocalization changes and stores it later. The service passes the choice to the
 * Localization table, and active labels pick it up without a frame. Until the language is defined,
 * labels read the table in its default language, English.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/data/Localization.h"
#include "engine/data/Preferences.h"
#include "engine/platform/common/PlatformServices.h"
#include "engine/scene/Engine.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/Text.h"
#include "game/shell/LocalizationApplication.h"

using namespace engine;

namespace {
struct LocalizationApplicationTest : ::testing::Test {
  Engine engine;
  Scene* scene = engine.CreateEmptyScene("loader", 0);
  Preferences& prefs() { return engine.GetSubsystem<Preferences>(); }
  Localization& table() { return engine.GetSubsystem<Localization>(); }
  PlatformServices& platform() { return engine.GetSubsystem<PlatformServices>(); }
  void SetUp() override { Log::SetQuiet(true); }
  void TearDown() override { Log::SetQuiet(false); }
  // Adds the service to the given object, or to a new one. An object passed in while inactive lets
  // a test set fields before the component wakes.
  LocalizationApplication* NewService(SceneObject* on = nullptr) {
    return (on ? on : scene->CreateObject("Localization"))->AddComponent<LocalizationApplication>();
  }
  // A label showing a key, as the panels have them.
  Text* NewLabel(const std::string& key, std::vector<std::string> args = {}) {
    SceneObject* o = scene->CreateObject("Label " + key);
    Text* text = o->AddComponent<Text>();
    o->AddComponent<LocalizedText>()->SetKeyAndArguments(key, std::move(args));
    return text;
  }
};
}  // namespace

TEST_F(LocalizationApplicationTest, FirstRunDerivesTheLanguageFromTheDeviceAndStoresIt) {
  struct Case {
    const char* localeCode;    // as the platform reports it
    const char* deviceName;    // the system language
    const char* gameLanguage;  // what the game runs in
  };
  // Covers codes with a region, an encoding, a dash, an underscore or capitals. Ukrainian and
  // Belarusian run in Russian; languages the game lacks, and unknown or empty codes, run in
  // English.
  const Case cases[] = {
      {"ru_RU.UTF-8", "Russian", "Russian"}, {"uk", "Ukrainian", "Russian"}, {"be-BY", "Belarusian", "Russian"},
      {"de_AT", "German", "German"},         {"ES", "Spanish", "Spanish"},   {"tr_TR", "Turkish", "Turkish"},
      {"en_US", "English", "English"},       {"fr", "French", "English"},    {"pt_BR", "Portuguese", "English"},
      {"kk", "Kazakh", "English"},           {"C", "Unknown", "English"},    {"", "Unknown", "English"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.localeCode);
    // A new engine for each case: a language stored by the case before would win over the device
    // and hide the mapping.
    Engine run;
    run.CreateEmptyScene("loader", 0);
    auto& device = run.GetSubsystem<PlatformServices>();
    device.SetSystemLanguageFromCode(c.localeCode);
    EXPECT_EQ(device.systemLanguage(), c.deviceName);
    // The mapping is also checked on its own, so a failure shows whether the code, the mapping or
    // the storing went wrong.
    EXPECT_EQ(LocalizationApplication::MapSystemLanguage(device.systemLanguage()), c.gameLanguage);

    auto* service = run.activeScene()->CreateObject("Localization")->AddComponent<LocalizationApplication>();
    service->DefineLocalization();
    EXPECT_EQ(run.GetSubsystem<Localization>().CurrentLanguage(), c.gameLanguage);
    EXPECT_EQ(run.GetSubsystem<Preferences>().GetString("Lang"), c.gameLanguage) << "kept for later runs";
    EXPECT_EQ(service->GetLocalization(), c.gameLanguage);
  }
}

TEST_F(LocalizationApplicationTest, LoaderTextsAreReadableBeforeTheLanguageIsSettled) {
  prefs().SetString("Lang", "Russian");
  // Creating the service is enough to make the texts readable, but it must not yet apply the
  // stored Russian.
  NewService();
  Text* wait = NewLabel("Loading.Wait");
  EXPECT_EQ(wait->text(), "Loading...") << "the table's default language until DefineLocalization";
  EXPECT_EQ(table().CurrentLanguage(), "English");
  LocalizationApplication::Instance()->DefineLocalization();
  EXPECT_EQ(wait->text(), "Загрузка...");
}

TEST_F(LocalizationApplicationTest, StoredLanguageWinsOverTheDevice) {
  prefs().SetString("Lang", "German");
  // Saving clears the unsaved mark, so the IsDirty check below can only be tripped by something
  // written after this point.
  prefs().Save();
  platform().SetSystemLanguage("Spanish");
  // Created before the service, so the label has to refresh when the table and the language
  // arrive.
  Text* label = NewLabel("Coffee");
  NewService()->DefineLocalization();
  EXPECT_EQ(table().CurrentLanguage(), "German");
  EXPECT_EQ(prefs().GetString("Lang"), "German");
  EXPECT_FALSE(prefs().IsDirty()) << "nothing is written";
  EXPECT_EQ(label->text(), "Kaffee") << "texts shown before the table was read are filled in";
}

TEST_F(LocalizationApplicationTest, ChoosingALanguageStoresItAndRetranslatesAtOnce) {
  LocalizationApplication* service = NewService();
  service->DefineLocalization();
  Text* income = NewLabel("Env.YourIncome");
  Text* hidden = NewLabel("Cola");
  // Hidden after its first text is set, so it holds the English "Cola" when the language changes.
  hidden->gameObject().SetActive(false);
  EXPECT_EQ(income->text(), "Your income");

  // No frame runs before the checks, so the change has to reach the visible label inside this
  // call.
  service->SetLocalization(LocalizationApplication::TR);
  EXPECT_EQ(prefs().GetString("Lang"), "Turkish");
  EXPECT_EQ(income->text(), "Gelirin") << "no frame needed";
  EXPECT_EQ(hidden->text(), "Cola") << "a hidden label does not listen";
  hidden->gameObject().SetActive(true);
  EXPECT_EQ(hidden->text(), "Kola") << "and catches up when shown";

  service->SetLocalization(LocalizationApplication::RU);
  EXPECT_EQ(income->text(), "Ваш доход");
  EXPECT_EQ(service->GetLocalization(), "Russian");
}

TEST_F(LocalizationApplicationTest, UnknownChoiceIsRefused) {
  LocalizationApplication* service = NewService();
  service->DefineLocalization();
  // Starts from German, not the English fallback, so a refused choice that reset the language
  // would be noticed.
  service->SetLocalization("German");
  LogCapture log;
  service->SetLocalization("Klingon");
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_EQ(prefs().GetString("Lang"), "German");
  EXPECT_EQ(table().CurrentLanguage(), "German");
}

TEST_F(LocalizationApplicationTest, GetLocalizationIsEnglishUntilSomethingIsStored) {
  LocalizationApplication* service = NewService();
  EXPECT_EQ(service->GetLocalization(), "English");
  // An empty stored value counts as nothing stored, and does not come back as an empty language
  // name.
  prefs().SetString("Lang", "");
  EXPECT_EQ(service->GetLocalization(), "English");
  prefs().SetString("Lang", "Spanish");
  EXPECT_EQ(service->GetLocalization(), "Spanish");
}

TEST_F(LocalizationApplicationTest, BrokenTableIsReportedAndTheLanguageStillSettles) {
  // Fields are set before the component wakes, as the scene loader does.
  SceneObject* o = scene->CreateObject("Localization");
  // Inactive, so the component does not wake when it is added and read the default table before
  // _tablePath is set.
  o->SetActive(false);
  LocalizationApplication* service = NewService(o);
  FieldContext ctx;
  const Json fields = {{"_tablePath", "lang/no-such-table.csv"}};
  FieldVisitor reader(fields, ctx);
  service->Fields(reader);
  platform().SetSystemLanguage("Turkish");
  // Capture starts before the object is activated, because the failed read may be logged as the
  // component wakes.
  LogCapture log;
  o->SetActive(true);
  service->DefineLocalization();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no-such-table.csv"));
  EXPECT_EQ(table().CurrentLanguage(), "Turkish");
  EXPECT_EQ(prefs().GetString("Lang"), "Turkish");
  // "Cola" is a key here. With no table loaded the lookup returns the key itself, so labels are
  // not blank.
  EXPECT_EQ(table().Translate("Cola"), "Cola") << "keys stand in for the texts";
}

TEST_F(LocalizationApplicationTest, SecondServiceRemovesOnlyItsComponent) {
  LocalizationApplication* first = NewService();
  SceneObject* other = scene->CreateObject("Other");
  // The references turn false when their targets are destroyed, so the test can ask about the
  // component and its object separately without touching a dead pointer.
  Ref<LocalizationApplication> second(NewService(other));
  Ref<SceneObject> otherRef(other);
  // The first service stays the instance even before the duplicate has been removed.
  EXPECT_EQ(LocalizationApplication::Instance(), first);
  // The duplicate is removed by the end of this frame, so its reference is tested afterwards.
  engine.Frame(1.0f / 60.0f);
  EXPECT_FALSE(second);
  EXPECT_TRUE(otherRef) << "the object stays";
  EXPECT_EQ(LocalizationApplication::Instance(), first);
}

TEST_F(LocalizationApplicationTest, LabelFormatsItsArguments) {
  // Replaces the game's table with a small one, so the test does not depend on the shipped texts.
  // The first row names the languages, and each later row starts with its key.
  table().LoadFromText(
      "Key,English,Russian,Spanish,Turkish,German\n"
      "Ads.Timer,Ad in {0:00} s,Реклама через {0:00} с,Anuncio en {0:00} s,{0:00} sn sonra reklam,Werbung in {0:00} "
      "s\n",
      "test.csv");
  // {0:00} pads the number to two digits: the argument "3" becomes "03", while "12" further down
  // stays "12".
  Text* label = NewLabel("Ads.Timer", {"3"});
  EXPECT_EQ(label->text(), "Ad in 03 s");
  // Set directly on the table with no service present: the label follows the table and keeps its
  // argument when the language changes.
  table().SetLanguage("Turkish");
  EXPECT_EQ(label->text(), "03 sn sonra reklam");
  label->gameObject().GetComponent<LocalizedText>()->SetArguments({"12"});
  EXPECT_EQ(label->text(), "12 sn sonra reklam");
}
