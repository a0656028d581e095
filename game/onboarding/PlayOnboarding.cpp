/*
 * Leads a new player to the kiosk and then teaches its devices one by one, in coroutines that wait
 * on the state of the scene. Start loads the playtime total and starts two sequences side by side:
 * LogPlaytime, and RunOnboarding, which goes through FirstRun or ReturningPlayer and then Lessons.
 * Objects may vanish during a wait, so the steps after it test their references again. The visitor
 * event subscribed in Lessons can outlast that sequence and is released by OnClientMoveAway or
 * OnDestroy.
 */
#include "game/onboarding/PlayOnboarding.h"

#include <charconv>

#include "engine/data/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/TweenManager.h"
#include "engine/core/TweenTransform.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiTweens.h"
#include "game/ads/TelemetrySystem.h"
#include "game/devices/ButtonRollerShutters.h"
#include "game/devices/CardReader.h"
#include "game/devices/Door.h"
#include "game/devices/DoorLock.h"
#include "game/devices/KioskLightsControll.h"
#include "game/kiosk/Board.h"
#include "game/kiosk/CollectItemsSpawner.h"
#include "game/kiosk/ShavermOpen.h"
#include "game/kiosk/ShawarmaAppliance.h"
#include "game/kiosk/SwitcherEnableSawarmaAppliance.h"
#include "game/player/FirstPersonCharacter.h"
#include "game/player/LinkToPlayerInScene.h"
#include "game/shell/PlatformControll.h"
#include "game/shell/SaveSystem.h"
#include "game/ui/HideShow.h"
#include "game/visitors/HumansSpawner.h"
#include "game/visitors/PathToObjectFinder.h"
#include "game/visitors/ScreamsManager.h"

using namespace engine;

LO_REGISTER_COMPONENT(PlayOnboarding);

namespace {
constexpr const char* TAG = "PlayOnboarding";
}

void PlayOnboarding::Fields(FieldVisitor& v) {
  v("_pathToObjectFinder", _pathToObjectFinder);
  v("_pathPoints", _pathPoints);
  v("_abilityHand", _abilityHand);
  v("_abilityCircle", _abilityCircle);
  v("_kioskLightControll", _kioskLightControll);
  v("_kioskDoor", _kioskDoor);
  v("_gate", _gate);
  v("_gameRules", _gameRules);
  v("_switcherEnableSawarmaAppliance", _switcherEnableSawarmaAppliance);
  v("_shawarmaAppliance", _shawarmaAppliance);
  v("_meatDish", _meatDish);
  v("_shutterButton", _shutterButton);
  v("_shutter", _shutter);
  v("_clientSpawner", _clientSpawner);
  v("_screamsManager", _screamsManager);
  v("_dancingEnemy", _dancingEnemy);
  v("_shavermaItemsSpawners", _shavermaItemsSpawners);
  v("_board", _board);
  v("_shawarmaOpen", _shawarmaOpen);
  v("_cardReader", _cardReader);
}

// Turns an unset reference into an OperationError that names the object and the field, so a scene
// mistake can be found from the message.
template <class T>
T& PlayOnboarding::Need(const Ref<T>& ref, const char* field) const {
  if (!ref) throw OperationError(std::string("on \"") + gameObject().name + "\": " + field + " is not set");
  return *ref.Get();
}

void PlayOnboarding::Start() {
  SaveSystem* save = SaveSystem::Instance();
  if (!save) {
    Log::Error(TAG, "no save store: the tutorial does not run");
    return;
  }
  // A count that does not parse leaves 0.
  std::string total = save->GiveInfo(TOTAL_PLAYTIME_KEY, "0");
  if (!total.empty()) {
    int parsed = 0;
    auto [end, ec] = std::from_chars(total.data(), total.data() + total.size(), parsed);
    // The end test refuses text such as "12x", of which from_chars would read the 12 and stop.
    if (ec == std::errc() && end == total.data() + total.size()) totalPlaytimeMinutes = parsed;
  }
  // Must come after the total is loaded, because LogPlaytime raises it and writes it back before
  // its first wait.
  StartSequence(LogPlaytime());
  StartSequence(RunOnboarding());
}

void PlayOnboarding::OnDestroy() {
  // The flag tells whether _moveAwaySub is still live; OnClientMoveAway clears it once it has
  // unsubscribed.
  if (_subscribedToMoveAway)
    if (HumansSpawner* s = _clientSpawner.Get()) s->ClientMoveAwayHandler.Unsubscribe(_moveAwaySub);
  _subscribedToMoveAway = false;
}

Sequence PlayOnboarding::RunOnboarding() {
  // Relies on Start, which begins this sequence only after it has found a save store.
  const bool returning = SaveSystem::Instance()->GiveInfo(ONBOARDING_END_SAVE_KEY, "0") == "1";
  // The saved flag skips just the walk-in; the lessons run for new and returning players alike.
  if (returning) {
    ReturningPlayer();
  } else {
    _phase = "walk-in";
    co_await FirstRun();
  }
  _phase = "lessons";
  co_await Lessons();
  _phase = "done";
}

// Brings the kiosk at once to what FirstRun reaches step by step: lights on, door usable, gate at
// zero rotation.
void PlayOnboarding::ReturningPlayer() {
  Need(_kioskLightControll, "_kioskLightControll").EnableLights();
  Need(_kioskDoor, "_kioskDoor").EnableOrDisable(true);
  Need(_gate, "_gate").SetLocalRotation(Quat::Identity());
}

Sequence PlayOnboarding::FirstRun() {
  // The waits capture only this (the sequence dies with its owner) and read the fields.
  if (_pathPoints.size() < 3 || !_pathPoints[0] || !_pathPoints[1] || !_pathPoints[2])
    throw OperationError(std::string("on \"") + gameObject().name + "\": _pathPoints needs three points");
  // The results are dropped on purpose: a missing part stops the walk-in here, before the first
  // line is drawn, and not halfway along.
  Need(_pathToObjectFinder, "_pathToObjectFinder");
  Need(_kioskLightControll, "_kioskLightControll");
  Need(_kioskDoor, "_kioskDoor");
  Need(_gameRules, "_gameRules");

  // 1. To the first point; the line closes itself on arrival.
  _pathToObjectFinder->DrawPath(_pathPoints[0].Get(), true);
  // A finder that has vanished makes the condition false, so the step passes instead of waiting on
  // something that can no longer change.
  co_await WaitWhile([this] { return _pathToObjectFinder && _pathToObjectFinder->lineRendedererEnabled(); });

  // 2. On to the kiosk's outside light switch; the line stays until replaced.
  if (_pathToObjectFinder && _pathPoints[1]) _pathToObjectFinder->DrawPath(_pathPoints[1].Get(), false);
  co_await WaitWhile([this] {
    FirstPersonCharacter* player = LinkToPlayerInScene::Player();
    // Without a player there is no distance to measure, so the wait goes on.
    if (!player || !_pathPoints[1]) return true;
    return Distance(player->transform().position(), _pathPoints[1]->position()) > LIGHTS_POINT_DISTANCE;
  });

  // 3. Hold the use button on the switch until the lights come on.
  StartSequence(ShowHandToAbilities(false));
  // The hand sequence was started, not awaited: with false it shows the hand and finishes, and the
  // hand stays up until HideHandToAbilities in step 5.
  co_await WaitWhile([this] { return _kioskLightControll && !_kioskLightControll->lightEnabled(); });

  // 4. The gate swings shut behind the player; the door may be opened now.
  if (Transform* gate = _gate.Get()) DoLocalRotate(*gate, Vec3{0, 0, 0}, GATE_SHUT_TIME);
  if (_kioskDoor) _kioskDoor->EnableOrDisable(true);
  if (_pathToObjectFinder && _pathPoints[2]) _pathToObjectFinder->DrawPath(_pathPoints[2].Get(), false);
  // The door has to be enabled before this wait, which ends when the player opens it.
  co_await WaitWhile([this] { return _kioskDoor && !_kioskDoor->isOpen(); });

  // 5. In: the walk-in is done for good; the rules are the way on.
  if (SaveSystem* save = SaveSystem::Instance()) save->SaveInfo(ONBOARDING_END_SAVE_KEY, "1");
  if (_pathToObjectFinder) _pathToObjectFinder->StopDrawPath();
  HideHandToAbilities();
  if (_gameRules) _gameRules->Show();
  // The walk-in flag is written before this wait, so leaving with the rules still open does not
  // bring the walk-in back.
  co_await WaitWhile([this] { return _gameRules && _gameRules->isShow(); });
}

Sequence PlayOnboarding::Lessons() {
  // These checks run before the first lesson shows. _shutter, _dancingEnemy and _screamsManager
  // are not among them, and the code that uses them copes with their absence.
  Need(_switcherEnableSawarmaAppliance, "_switcherEnableSawarmaAppliance");
  Need(_shawarmaAppliance, "_shawarmaAppliance");
  Need(_meatDish, "_meatDish");
  Need(_shutterButton, "_shutterButton");
  Need(_clientSpawner, "_clientSpawner");
  Need(_board, "_board");
  Need(_shawarmaOpen, "_shawarmaOpen");
  Need(_cardReader, "_cardReader");

  _lesson = 1;
  _switcherEnableSawarmaAppliance->ShowLesson();
  // Watches the grill itself and not the switch, so the tutorial moves on however the grill was
  // turned on.
  co_await WaitWhile([this] { return _shawarmaAppliance && !_shawarmaAppliance->IsEnable; });

  _lesson = 2;
  if (_shawarmaAppliance) _shawarmaAppliance->ShowLesson();
  // One item in the dish is enough to go on.
  co_await WaitWhile([this] { return _meatDish && _meatDish->count() == 0; });

  _lesson = 3;
  if (_shutterButton) _shutterButton->ShowLesson();
  // The shutter counts as closed while its object is active; with none set, the lesson passes.
  co_await WaitWhile([this] { return _shutter && _shutter->activeSelf(); });

  _lesson = 4;
  if (HumansSpawner* spawner = _clientSpawner.Get()) {
    spawner->SetEnabled(true);
    // The handle is kept because both OnClientMoveAway and OnDestroy need it to unsubscribe.
    _moveAwaySub = spawner->ClientMoveAwayHandler.Subscribe([this] { OnClientMoveAway(); });
    _subscribedToMoveAway = true;
  }
  co_await Wait(WAIT_BEFORE_DANCER);

  _lesson = 5;
  if (SceneObject* dancer = _dancingEnemy.Get()) dancer->SetActive(true);

  _lesson = 6;
  // Stock and board lessons alternate: two stocks give stock, board, stock, board. An empty slot
  // skips its board lesson as well.
  for (size_t i = 0; i < _shavermaItemsSpawners.size(); ++i) {
    // Held in a field because the wait below captures only this, and through the reference it
    // notices a stock that vanishes.
    _currentStock = _shavermaItemsSpawners[i];
    if (!_currentStock) continue;
    _currentStock->ShowLesson();
    co_await WaitWhile([this] { return _currentStock && _currentStock->lessonIsPlay(); });
    // Leaves the remaining lessons out; RunOnboarding then resumes and sets the phase to "done".
    if (!_board) co_return;
    _board->ShowLesson();
    co_await WaitWhile([this] { return _board && _board->lessonIsPlay(); });
  }
  _currentStock.Reset();

  _lesson = 7;
  if (_shawarmaOpen) _shawarmaOpen->ShowLesson();
  co_await WaitWhile([this] { return _shawarmaOpen && _shawarmaOpen->lessonIsPlay(); });

  // 8. Ends at the first payment to a visitor.
  _lesson = 8;
  // Nothing is awaited here, so the phase becomes "done" while this lesson may still be showing.
  if (_cardReader) _cardReader->ShowLesson();
}

void PlayOnboarding::OnClientMoveAway() {
  // Unsubscribing makes this a one-time switch: the first visitor to move away hides the dancer
  // and enables the screams, and later ones do not come here.
  if (HumansSpawner* s = _clientSpawner.Get()) s->ClientMoveAwayHandler.Unsubscribe(_moveAwaySub);
  _subscribedToMoveAway = false;
  if (SceneObject* dancer = _dancingEnemy.Get()) dancer->SetActive(false);
  if (ScreamsManager* screams = _screamsManager.Get())
    screams->SetEnabled(true);
  else
    Log::Error(TAG, "on \"" + gameObject().name + "\": _screamsManager is not set, so no screamer comes");
}

// With false the sequence ends once the hand is shown, and the caller has to hide it; with true it
// waits for the first attack button and hides the hand itself.
Sequence PlayOnboarding::ShowHandToAbilities(bool needDisableHandAfterClickAbilityButton) {
  RectTransform* hand = _abilityHand.Get();
  if (hand) hand->gameObject().SetActive(true);
  if (SceneObject* circle = _abilityCircle.Get()) circle->SetActive(true);
  if (hand) {
    auto seq = TweenManager::Get().CreateSequence();
    seq.Append(DoAnchorPosX(*hand, HAND_LEFT_X, HAND_STEP_TIME)).Append(DoAnchorPosX(*hand, HAND_RIGHT_X, HAND_STEP_TIME));
    // The id is how HideHandToAbilities finds this tween to stop it.
    seq.SetLoops(-1, LoopType::Restart).SetUpdate(true).SetId(ABILITY_HAND_MOVE_TWEEN).SetTarget(hand);
  }
  if (!needDisableHandAfterClickAbilityButton) co_return;
  co_await WaitWhile([] {
    PlatformControll* controls = PlatformControll::Instance();
    IMovementInput* input = controls ? controls->movementInput() : nullptr;
    // Missing controls count as not pressed, so the hand stays up until input can be read.
    return !input || !input->ReadFirstAttackButton();
  });
  HideHandToAbilities();
}

void PlayOnboarding::HideHandToAbilities() {
  // Killed before the hand is moved, or the running tween would overwrite the x set below.
  TweenManager::Get().Kill(ABILITY_HAND_MOVE_TWEEN);
  if (RectTransform* hand = _abilityHand.Get()) {
    hand->gameObject().SetActive(false);
    Vec2 p = hand->anchoredPosition();
    // Only x changes; the height set in the scene is kept for the next showing.
    hand->SetAnchoredPosition({HAND_HIDDEN_X, p.y});
  }
  if (SceneObject* circle = _abilityCircle.Get()) circle->SetActive(false);
}

// Counts before it waits, so a stored total of 10 is saved as 11 as soon as the sequence runs. The
// loop has no exit of its own and ends with its owner.
Sequence PlayOnboarding::LogPlaytime() {
  while (true) {
    ++logCountPlaytime;
    ++totalPlaytimeMinutes;
    // The total is saved each period, so it carries over to the next session even if no telemetry
    // system is present.
    if (SaveSystem* save = SaveSystem::Instance()) save->SaveInfo(TOTAL_PLAYTIME_KEY, std::to_string(totalPlaytimeMinutes));
    if (TelemetrySystem* telemetry = TelemetrySystem::Instance()) {
      telemetry->SendTelemetry("playtime_scary_" + std::to_string(logCountPlaytime) + "min");
      telemetry->SendTelemetry("total_playtime_scary_" + std::to_string(totalPlaytimeMinutes) + "min");
    }
    co_await Wait(PLAYTIME_PERIOD);
  }
}
