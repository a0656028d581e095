// The panel registry and its three panels on the real main scene: one open
// panel at a time, the keys, the settings screen (sensitivity, music volume,
// language), the no-internet notice and the yes/no dialog.
#include <gtest/gtest.h>

#include "tests/play/PlayFixture.h"

#include <set>

#include "engine/core/TweenManager.h"
#include "engine/data/Localization.h"
#include "engine/data/Preferences.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "game/ads/ADSManager.h"
#include "game/audio/AudioManager.h"
#include "game/player/FirstPersonCharacterLookInput.h"
#include "game/shell/SaveSystem.h"
#include "game/ui/ActionDialogPanel.h"
#include "game/ui/NotInternetPanel.h"
#include "game/ui/PanelManager.h"
#include "game/ui/SettingsPanel.h"

using namespace engine;

namespace {

struct PanelsTest : PlayFixture {
  void SetUp() override { StartRun(7, true); }
  PanelManager& panels() { return *Get<PanelManager>("PanelManager"); }
  FirstPersonCharacterLookInput& look() { return *LinkToPlayerInScene::Player()->cameraController(); }
  // Null means that either the path or the component on it is missing. The path is relative to the
  // panel's own transform, so two panels with a window of the same name are not confused.
  template <class T>
  T* Child(Panel* panel, const std::string& path) {
    Transform* t = panel->transform().Find(path);
    return t ? t->gameObject().GetComponent<T>() : nullptr;
  }
};

TEST_F(PanelsTest, TwoOpeningsLeaveOneOpenPanelTheFirstFadesOutAndIsGone) {
  std::string first = panels().ShowPanel(EPanelType::Settings);
  ASSERT_NE(panels().GetActivePanel(first), nullptr);
  // A Ref turns false once its object is destroyed, which lets the test tell a fading panel from a
  // removed one; a raw pointer would simply dangle.
  Ref<Panel> firstPanel(panels().GetActivePanel(first));
  std::string second = panels().ShowPanel(EPanelType::ActionDialog);
  ASSERT_NE(panels().GetActivePanel(second), nullptr);
  // The key stops resolving as soon as the second panel opens, although the first object lives on
  // until its fade ends. Lookup by key and lifetime of the object are separate things.
  EXPECT_EQ(panels().GetActivePanel(first), nullptr);
  EXPECT_TRUE(firstPanel) << "still fading out";
  Seconds(0.5f);
  EXPECT_FALSE(firstPanel) << "destroyed when its fade completed";
  // Counts the panels in the scene itself, so a panel that the registry forgot but did not destroy
  // would show up here.
  EXPECT_EQ(scene().FindComponents<Panel>().size(), 1u);
  // The first panel has finished closing by now, and that must not give back the camera or the ads
  // while the second is still open.
  EXPECT_FALSE(look().cameraRotateEnabled());
  EXPECT_TRUE(ADSManager::adsBlocked);

  panels().GetActivePanel(second)->Deactive();
  EXPECT_TRUE(look().cameraRotateEnabled()) << "looking comes back as the panel starts closing";
  EXPECT_FALSE(ADSManager::adsBlocked);
  Seconds(0.5f);
  EXPECT_EQ(panels().GetActivePanel(second), nullptr);
  EXPECT_TRUE(scene().FindComponents<Panel>().empty());
  // An empty key is a valid question with a null answer, also when no panel is open.
  EXPECT_EQ(panels().GetActivePanel(""), nullptr);
}

TEST_F(PanelsTest, KeysAreSixteenCharactersFromTheSetAndDiffer) {
  const std::string chars = PanelManager::CHARS;
  ASSERT_EQ(chars.size(), 79u);
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    std::string key = PanelManager::GenerateKey(16);
    ASSERT_EQ(key.size(), 16u);
    for (char c : key) EXPECT_NE(chars.find(c), std::string::npos) << key;
    seen.insert(key);
  }
  // The set drops duplicates, so fifty entries mean fifty different keys. With 79 characters in 16
  // places, a repeat by chance is practically ruled out.
  EXPECT_EQ(seen.size(), 50u);
}

TEST_F(PanelsTest, TheGearOpensTheSettingsWhichSaveTheMusicVolumeAtOnceButNeverTheSensitivity) {
  ASSERT_TRUE(session->engine().GetSubsystem<Localization>().IsLoaded()) << "the language table reads without errors";
  SaveSystem* save = SaveSystem::Instance();
  // Precondition: the flag still reads "0", so the "1" found after the screen has started comes
  // from opening it.
  ASSERT_EQ(save->GiveInfo("MusicVolumeSeted", "0"), "0");
  float volume = AudioManager::Instance()->musicAudioSource()->Volume();
  Get<Button>("SettingsButton")->Click();
  auto settings = scene().FindComponents<SettingsPanel>();
  ASSERT_EQ(settings.size(), 1u);
  session->Step();  // its Start
  EXPECT_EQ(save->GiveInfo("MusicVolume", ""), SettingsPanel::FloatText(volume)) << "saved on opening";
  EXPECT_EQ(save->GiveInfo("MusicVolumeSeted", "0"), "1");
  // The fraction is written with a point, not a comma, and without padding zeros: 0.25f becomes
  // "0.25".
  EXPECT_NE(SettingsPanel::FloatText(0.25f).find('.'), std::string::npos);
  EXPECT_EQ(SettingsPanel::FloatText(0.25f), "0.25");

  Slider* sens = Child<Slider>(settings[0], "Window/PageGeneral/SensitivitySlider");
  ASSERT_NE(sens, nullptr);
  EXPECT_FLOAT_EQ(sens->value(), 0.5f);
  // The value 1.2 is picked so that it can be searched for in the stored text below; neither the
  // 0.5 before it nor the 0.75 music volume contains it.
  sens->SetValue(1.2f);
  EXPECT_FLOAT_EQ(look().GetSensValue(), 1.2f) << "the look speed changes at once";
  Slider* music = Child<Slider>(settings[0], "Window/PageGeneral/MusicSlider");
  music->SetValue(0.75f);
  EXPECT_FLOAT_EQ(AudioManager::Instance()->musicAudioSource()->Volume(), 0.75f);
  EXPECT_EQ(save->GiveInfo("MusicVolume", ""), "0.75");
  // Reads the whole saved text rather than one entry, so the sensitivity would be noticed under
  // whatever name it was stored.
  std::string stored = session->engine().GetSubsystem<Preferences>().GetString("Saves", "");
  EXPECT_EQ(stored.find("1.2"), std::string::npos) << "the sensitivity is not saved: " << stored;

  // Russian from its button: stored and in force at once.
  Button* ru = Child<Button>(settings[0], "Window/PageGeneral/Russian");
  ASSERT_NE(ru, nullptr);
  ru->Click();
  EXPECT_EQ(session->engine().GetSubsystem<Preferences>().GetString("Lang", ""), "Russian");
  EXPECT_EQ(session->engine().GetSubsystem<Localization>().CurrentLanguage(), "Russian");

  // The tap beside the window closes it.
  Child<Button>(settings[0], "Background")->Click();
  Seconds(0.5f);
  EXPECT_TRUE(scene().FindComponents<SettingsPanel>().empty());
}

// The notice takes away the player's freedom to act, and being replaced by another panel does not
// give it back.
TEST_F(PanelsTest, TheNoInternetNoticeHoldsThePlayerEvenAfterAnotherPanelReplacesIt) {
  ASSERT_TRUE(LinkToPlayerInScene::Player()->canPlay());
  panels().ShowPanel(EPanelType::NotInternet);
  session->Step();
  EXPECT_FALSE(LinkToPlayerInScene::Player()->canPlay());
  panels().ShowPanel(EPanelType::Settings);
  Seconds(0.5f);
  EXPECT_TRUE(scene().FindComponents<NotInternetPanel>().empty());
  EXPECT_FALSE(LinkToPlayerInScene::Player()->canPlay());
}

TEST_F(PanelsTest, TheDialogRunsItsActionOnAgreeOnlyAndShowsTheAdMarkerWhenAsked) {
  int agreed = 0;
  std::string key = panels().ShowPanel(EPanelType::ActionDialog);
  auto* dialog = dynamic_cast<ActionDialogPanel*>(panels().GetActivePanel(key));
  ASSERT_NE(dialog, nullptr);
  Image* marker = Child<Image>(dialog, "Window/AdMarker");
  ASSERT_NE(marker, nullptr);
  EXPECT_FALSE(marker->enabled());
  // Init returns the dialog, which is what allows the marker call to be chained to it.
  dialog->Init("ActionDialog.Question", [&] { ++agreed; })->AddAdMarker();
  EXPECT_TRUE(marker->enabled());
  Child<Button>(dialog, "Window/RefuseButton")->Click();
  // The counter is shared by both dialogs of this test, so it has to be zero here for the later
  // count of one to speak for the second dialog alone.
  EXPECT_EQ(agreed, 0);
  Seconds(0.5f);
  EXPECT_EQ(panels().GetActivePanel(key), nullptr);

  key = panels().ShowPanel(EPanelType::ActionDialog);
  // The first dialog is gone with its key, so the pointer has to be fetched again through the new
  // one.
  dialog = dynamic_cast<ActionDialogPanel*>(panels().GetActivePanel(key));
  dialog->Init("ActionDialog.Question", [&] { ++agreed; });
  Button* agree = Child<Button>(dialog, "Window/AgreeButton");
  agree->Click();
  // No frame runs between the two clicks, so the dialog still exists and its button can still be
  // pressed; the guard has to be in the dialog, not in its removal.
  agree->Click();
  EXPECT_EQ(agreed, 1) << "a second tap while the dialog fades out does not run the action again";
  Seconds(0.5f);
  EXPECT_EQ(panels().GetActivePanel(key), nullptr);
  EXPECT_TRUE(scene().FindComponents<Panel>().empty());
}

}  // namespace
