// The comforts on the real main scene with scripted keyboard and mouse: the
// pause screen (Escape, a pad's Start, a lost focus) stops the night; the settings open over
// it; the die window keeps its own rule. Captions come for each sound that
// carries meaning, with the direction it comes from. A key chosen on the
// settings' keys page is stored, comes back in the next run and moves the
// player; a key another action has is refused with a clear message.
#include <gtest/gtest.h>

#include "tests/play/PlayFixture.h"

#include "engine/data/Localization.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "game/devices/Door.h"
#include "game/devices/DoorLock.h"
#include "game/player/KeyBindings.h"
#include "game/shell/ComfortSettings.h"
#include "game/shell/PlatformControll.h"
#include "game/ui/CaptionsView.h"
#include "game/ui/KeyRebinder.h"
#include "game/ui/Panel.h"
#include "game/ui/PanelManager.h"
#include "game/ui/PauseMenu.h"
#include "game/ui/SettingsPanel.h"
#include "game/visitors/HumansSpawner.h"
#include "game/visitors/Human.h"
#include "game/visitors/KnockOnTheDoor.h"
#include "game/visitors/PlayerHealthManager.h"
#include "game/visitors/PlayerWinManager.h"
#include "game/visitors/Scream.h"

using namespace engine;

namespace {

struct ComfortPlayTest : PlayFixture {
  // For the table of ways to pause.
  void Press(Key k) { Tap(k); }
  lastorder::Session& run() { return *session; }
  PauseMenu* pause() { return Get<PauseMenu>("PauseScreen"); }
  float night() { return Get<PlayerWinManager>("PlayerWinManager")->timer(); }
  Panel* openPanel() { return Get<PanelManager>("PanelManager")->OpenPanel(); }
  void Click(const std::string& path) {
    SceneObject* o = Obj(path);
    ASSERT_NE(o, nullptr) << path;
    ClickAt(o->GetComponent<RectTransform>()->screenRect().center());
  }
  // Holds W for a second: how far the player gets.
  float Walk() {
    Vec3 moved = HoldKey(Key::W, 1);
    return Vec3{moved.x, 0, moved.z}.Length();
  }
};

struct PauseWay {
  const char* name;
  std::function<void(ComfortPlayTest&)> pause;
};
void PrintTo(const PauseWay& w, std::ostream* os) { *os << w.name; }

struct PauseTest : ComfortPlayTest, ::testing::WithParamInterface<PauseWay> {};

TEST_P(PauseTest, ThePauseStopsTheNightFreesTheCursorAndResumeLetsItRun) {
  StartRun(5, true);
  ASSERT_NE(pause(), nullptr);
  GetParam().pause(*this);
  ASSERT_TRUE(pause()->isPaused());
  EXPECT_TRUE(Obj("PauseScreen/PauseWindow")->activeSelf());
  EXPECT_NE(session->engine().input().cursorLockState, CursorLockMode::Locked) << "the cursor is free to click";
  const float frozen = night();
  EXPECT_LT(Walk(), 1e-4f) << "nothing walks behind the pause screen";
  Seconds(3);
  EXPECT_FLOAT_EQ(night(), frozen) << "the night clock stands still";

  // The settings open over the pause screen, and Escape steps back out of them first.
  Click("PauseScreen/PauseWindow/SettingsButton");
  Seconds(0.5f);
  Panel* settings = openPanel();
  ASSERT_NE(settings, nullptr);
  EXPECT_GT(settings->gameObject().GetComponent<CanvasGroup>()->alpha(), 0.99f) << "it fades in on real time";
  Tap(Key::Escape);
  Seconds(0.5f);
  EXPECT_EQ(openPanel(), nullptr);
  EXPECT_TRUE(pause()->isPaused());
  EXPECT_FLOAT_EQ(night(), frozen);

  Click("PauseScreen/PauseWindow/ResumeButton");
  EXPECT_FALSE(pause()->isPaused());
  EXPECT_EQ(session->engine().input().cursorLockState, CursorLockMode::Locked) << "the cursor is captured again";
  Seconds(2);
  EXPECT_NEAR(night(), frozen - 2, 0.1f) << "the night runs again";
  EXPECT_GT(Walk(), 0.2f);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, PauseTest,
    ::testing::Values(PauseWay{"Escape", [](ComfortPlayTest& t) { t.Press(Key::Escape); }},
                      PauseWay{"FocusLost",
                               [](ComfortPlayTest& t) {
                                 t.run().engine().SendApplicationFocus(false);
                                 t.run().engine().SendApplicationFocus(true);
                                 t.run().Step();
                               }},
                      PauseWay{"PadStart",
                               [](ComfortPlayTest& t) {
                                 t.run().SetInputScript([](Input& in) {
                                   in.SetGamepadConnected(true);
                                   in.SetGamepadButton(GamepadButton::Start, true);
                                 });
                                 t.run().Step();
                                 t.run().SetInputScript(
                                     [](Input& in) { in.SetGamepadButton(GamepadButton::Start, false); });
                                 t.run().Step();
                                 t.run().SetInputScript(nullptr);
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComfortPlayTest, NoPauseOverTheDieWindow) {
  StartRun(5, true);
  for (int i = 0; i < 5; ++i) Tap(Key::Minus);
  Seconds(5.5f);
  ASSERT_TRUE(Obj("ThreatsCanvas/DieWindow")->activeSelf());
  Tap(Key::Escape);
  session->engine().SendApplicationFocus(false);
  session->Step();
  EXPECT_FALSE(pause()->isPaused());
  EXPECT_FALSE(Obj("PauseScreen/PauseWindow")->activeSelf());
  EXPECT_FALSE(Time::paused());
}

TEST_F(ComfortPlayTest, CaptionsComeForEachSoundThatCarriesMeaningWithItsDirection) {
  StartRun(21, true);
  ComfortSettings::Get().SetCaptions(true);
  CaptionsView* captions = Get<CaptionsView>("Captions");
  ASSERT_NE(captions, nullptr);
  auto expected = [&](const char* sound, Vec3 from) {
    const Transform& p = LinkToPlayerInScene::Player()->transform();
    Localization& loc = session->engine().GetSubsystem<Localization>();
    return "[" + loc.Translate(sound) + " - " +
           loc.Translate(CaptionsView::DirectionKey(CaptionsView::DirectionOf(p.position(), p.forward(), from))) + "]";
  };
  auto shows = [&](const std::string& line) {
    for (const std::string& l : captions->ShownLines())
      if (l == line) return true;
    return false;
  };

  // A visitor arriving at the window.
  OpenTheKioskForVisitors();
  HumansSpawner* spawner = Get<HumansSpawner>("HumansSpawner");
  ASSERT_NE(spawner, nullptr);
  bool visitor = false;
  for (int i = 0; i < 60 * 20 && !visitor; ++i) {
    session->Step();
    if (Human* h = spawner->curClient()) visitor = shows(expected(CaptionsView::VISITOR, h->transform().position()));
  }
  EXPECT_TRUE(visitor) << "a caption when the visitor reaches the window";

  // A screamer, looked at.
  Scream* scream = Get<Scream>("ScreamerBehindLamp");
  scream->Enable();
  scream->Play();
  session->Step();
  EXPECT_TRUE(shows(expected(CaptionsView::SCREAM, scream->transform().position())))
      << (captions->ShownLines().empty() ? "" : captions->ShownLines().back());

  // The knocks at the side door, and what they bring: a fire, or the creature
  // through the open door. The quiet minutes pass on a raised time scale.
  KnockOnTheDoor* knock = Get<KnockOnTheDoor>("KnockOnTheDoor");
  // Knocks come only on a shut door; left unlocked, the creature gets in.
  Door* door = Get<Door>("KioskDoor");
  if (door->isOpen()) {
    ASSERT_TRUE(Work(door->transform().TransformPoint({0, 1.1f, 0.5f}), true, 900, [&] { return !door->isOpen(); }));
  }
  const Vec3 knockPoint = knock->knockPoint();
  bool knocked = false, fire = false, creature = false;
  for (int i = 0; i < 60 * 60 * 6 && !(knocked && fire && creature); ++i) {
    Time::SetTimeScale(knock->knockStarted() || knock->enemyWaiting() ? 1 : 10);
    session->Step();
    knocked = knocked || shows(expected(CaptionsView::KNOCK, knockPoint));
    fire = fire || shows(expected(CaptionsView::FIRE, Obj("Fire")->transform().position()));
    creature = creature || shows(expected(CaptionsView::CREATURE, Obj("DoorCreature")->transform().position()));
    // The creature got in: a life from the advertisement, and the night goes on.
    if (Obj("ThreatsCanvas/DieWindow")->activeSelf()) Get<PlayerHealthManager>("PlayerHealthManager")->AddHealth();
  }
  Time::SetTimeScale(1);
  EXPECT_TRUE(fire) << "a fire has its caption";
  EXPECT_TRUE(creature) << "the creature coming in through the open door has its caption";
  EXPECT_TRUE(knocked) << "the knocks have a caption";
}

TEST_F(ComfortPlayTest, AChosenKeyIsStoredAndReloadedAndAKeyInUseIsRefused) {
  StartRun(5, true);
  Tap(Key::Escape);
  Click("PauseScreen/PauseWindow/SettingsButton");
  Seconds(0.5f);
  Click("SettingsPanel/Window/Tab2");
  KeyRebinder* keys = Get<KeyRebinder>("SettingsPanel/Window/PageKeys");
  ASSERT_NE(keys, nullptr) << "the keys page shows with the keyboard controls";

  // Forward moves to I.
  Click("SettingsPanel/Window/PageKeys/KeyForward");
  ASSERT_TRUE(keys->isListening());
  Tap(Key::I);
  EXPECT_EQ(KeyBindings::Get().KeyFor(BindAction::Forward), Key::I);
  EXPECT_EQ(keys->message(), "Forward: I");
  // Space already jumps: refused, and nothing changes.
  Click("SettingsPanel/Window/PageKeys/KeyUse");
  Tap(Key::Space);
  EXPECT_EQ(KeyBindings::Get().KeyFor(BindAction::Use), Key::Q);
  EXPECT_EQ(keys->message(), "Space is already the key for Jump. Choose another key.");
  // Escape gives up a choice without leaving the settings or the pause.
  Click("SettingsPanel/Window/PageKeys/KeyUse");
  Tap(Key::Escape);
  EXPECT_EQ(keys->message(), "No change.");
  EXPECT_NE(openPanel(), nullptr);
  EXPECT_TRUE(pause()->isPaused());

  // The next run reads the stored key: I walks, W no longer does.
  const std::filesystem::path dir = dataDir;
  session.reset();
  lastorder::Options o;
  o.headless = true;
  o.seed = 5;
  o.controls = "desktop";
  o.systemLanguageCode = "en";
  o.dataDir = dir.string();
  session = std::make_unique<lastorder::Session>(o);
  std::string error;
  ASSERT_TRUE(session->Start(error)) << error;
  ASSERT_TRUE(session->RunUntilReady());
  EXPECT_EQ(KeyBindings::Get().KeyFor(BindAction::Forward), Key::I);
  EXPECT_LT(Walk(), 1e-4f) << "W is free now";
  Vec3 from = LinkToPlayerInScene::Player()->transform().position();
  session->SetInputScript([](Input& in) { in.KeyDown(Key::I); });
  Seconds(1);
  session->SetInputScript(nullptr);
  EXPECT_GT(Distance(from, LinkToPlayerInScene::Player()->transform().position()), 0.5f) << "I walks forward";
}

}  // namespace
