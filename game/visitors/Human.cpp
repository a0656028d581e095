/*
 * Drives one visitor from arrival to exit: a walk tween whose end starts the talk sequence, then a
 * second walk tween whose end hands control to the spawner. Init has to run first, since it stores
 * the managers, subscribes to their events and starts the approach. A refused question, a closed
 * shutter and a purchase all lead to MoveAway, which cancels the approach, the talk and an earlier
 * walk away. WantToBuy and _isEnemy decide whether a purchase earns money or costs a life.
 */
#include "game/visitors/Human.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/TweenTransform.h"
#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "game/devices/ButtonRollerShutters.h"
#include "game/devices/SecureDisplayManager.h"
#include "game/kiosk/EResourceType.h"
#include "game/kiosk/RaycastInteractor.h"
#include "game/kiosk/ResourcesManager.h"
#include "game/visitors/DialogManager.h"
#include "game/visitors/HumanAnimationController.h"
#include "game/visitors/HumansSpawner.h"
#include "game/visitors/PlayerHealthManager.h"
#include "game/ui/CaptionsView.h"

using namespace engine;

LO_REGISTER_COMPONENT(Human);

namespace {
constexpr const char* TAG = "Human";
// Facing the serving window: the window looks out along +Z, so a visitor in
// front of it looks along -Z, the forward axis of an unturned object.
const Vec3 FACING_WINDOW_EULER{0, 0, 0};
}  // namespace

int Human::PriceOf(const std::string& productName) {
  if (productName == "Cola" || productName == "Coffee") return 50;
  if (productName == "Shawarma") return 100;
  return 0;
}

void Human::Fields(FieldVisitor& v) {
  v("_animationController", _animationController);
  v("_monster", _monster);
}

// The subscription ids are kept because the handlers capture this and OnDestroy has to take them
// back. A null manager just leaves its event unheard. The walk starts last, when everything its
// later steps use is stored.
void Human::Init(Vec3 kioskPosition, Vec3 moveAwayPosition, HumansSpawner* spawner, DialogManager* dialogManager,
                 RaycastInteractor* interactor, ButtonRollerShutters* buttonRollerShutters,
                 SecureDisplayManager* secureDisplayManager, PlayerHealthManager* playerHealth) {
  _dialogManager = dialogManager;
  if (dialogManager) _refuseSub = dialogManager->PlayerRefuseQuestionHandler.Subscribe([this] { MoveAway(); });
  _interactor = interactor;
  _moveAwayAfterKioskPosition = moveAwayPosition;
  _spawner = spawner;
  _buttonRollerShutters = buttonRollerShutters;
  _secureDisplayManager = secureDisplayManager;
  _playerHealth = playerHealth;
  if (buttonRollerShutters)
    _shutterSub = buttonRollerShutters->ShutterCloseHandler.Subscribe([this] { MoveAwayAfterCloseShutter(); });
  if (secureDisplayManager)
    _nightVisionSub =
        secureDisplayManager->NightVisionSwitchHandler.Subscribe([this](bool on) { OnNightVisionSwitch(on); });
  MoveToKiosk(kioskPosition);
}

void Human::OnDestroy() {
  if (ButtonRollerShutters* s = _buttonRollerShutters.Get()) s->ShutterCloseHandler.Unsubscribe(_shutterSub);
  if (SecureDisplayManager* d = _secureDisplayManager.Get()) d->NightVisionSwitchHandler.Unsubscribe(_nightVisionSub);
  if (DialogManager* m = _dialogManager.Get()) m->PlayerRefuseQuestionHandler.Unsubscribe(_refuseSub);
}

void Human::SetMove(bool state) {
  if (HumanAnimationController* a = _animationController.Get()) a->SetMove(state);
}

void Human::MoveToKiosk(Vec3 kioskPosition) {
  SetMove(true);
  // Standing on the target already gives no direction to turn to, so the turn is skipped.
  if (Distance(transform().position(), kioskPosition) > 1e-4f) transform().LookAt(kioskPosition);
  _approach = DoMove(transform(), kioskPosition, WALK_TIME).SetEase(EaseType::Linear).OnComplete([this] {
    _talk = StartSequence(TalkWithPlayer());
  });
}

Sequence Human::TalkWithPlayer() {
  SetMove(false);
  transform().SetEulerAngles(FACING_WINDOW_EULER);
  CaptionsView::Say(CaptionsView::VISITOR, transform().position());
  // Holds the talk until the player looks at the window; without an interactor the condition stays
  // false and the visitor waits until something sends it away.
  co_await WaitUntil([this] {
    RaycastInteractor* r = _interactor.Get();
    return r && r->playerLookToWindow();
  });
  co_await Wait(TALK_DELAY);
  if (DialogManager* m = _dialogManager.Get())
    m->StartDialog(_haveQuestionDialog);
  else
    Log::Error(TAG, "no DialogManager: the visitor at the window cannot talk");
  HumanAnimationController* a = _animationController.Get();
  if (!a) co_return;
  a->SetTalk(true);
  co_await Wait(TALK_GESTURE_TIME);
  // Looked up again because the controller may have been destroyed during the wait.
  if (HumanAnimationController* still = _animationController.Get()) still->SetTalk(false);
}

void Human::OnBuy(const std::vector<std::string>& readyProducts) {
  bool sold = true;
  // Each ready product strikes out one matching entry, so duplicates count: for an order of Cola
  // and Coffee, a delivery of Cola and Cola fails at the second Cola.
  for (const std::string& name : readyProducts) {
    auto it = std::find(WantToBuy.begin(), WantToBuy.end(), name);
    if (it == WantToBuy.end()) {
      sold = false;
      break;
    }
    WantToBuy.erase(it);
  }
  // Leftover wishes mean an incomplete order, which also rejects an empty delivery for a visitor
  // who wants something. Serving an enemy fails even when the order matches.
  if (sold && (!WantToBuy.empty() || _isEnemy)) sold = false;
  if (!sold) {
    LoseLife();
    MoveAway();
    return;
  }
  // The order matched exactly here, so the delivered names give the price: Cola and Shawarma make
  // 50 + 100 = 150.
  int sum = 0;
  for (const std::string& name : readyProducts) sum += PriceOf(name);
  if (auto* money = MyScripts::ResourcesManager::Instance())
    money->AddResource(MyScripts::EResourceType::Money, sum);
  else
    Log::Error(TAG, "no ResourcesManager: the payment of " + std::to_string(sum) + " is lost");
  if (DialogManager* m = _dialogManager.Get()) m->PlayDialogAfterBuyShawarma();
  if (HumanAnimationController* a = _animationController.Get()) a->Pay();
  MoveAway();
}

void Human::LoseLife() {
  if (PlayerHealthManager* h = _playerHealth.Get())
    h->RemoveHealth();
  else
    Log::Error(TAG, "no PlayerHealthManager: a lost life goes uncounted");
}

void Human::MoveAway() {
  // Leaving ends the approach and any talk still to come.
  _approach.Kill();
  StopSequence(_talk);
  // A second call restarts the walk from the present position with the full WALK_TIME; without
  // this kill, the older tween could also complete and call RemoveHuman.
  _walkAway.Kill();
  _leaving = true;
  SetMove(true);
  if (Distance(transform().position(), _moveAwayAfterKioskPosition) > 1e-4f)
    transform().LookAt(_moveAwayAfterKioskPosition);
  _walkAway = DoMove(transform(), _moveAwayAfterKioskPosition, WALK_TIME).SetEase(EaseType::Linear).OnComplete([this] {
    if (HumansSpawner* s = _spawner.Get())
      s->RemoveHuman();
    else
      SceneObject::Destroy(&gameObject());
  });
}

void Human::MoveAwayAfterCloseShutter() { StartSequence(ShutterReaction()); }

Sequence Human::ShutterReaction() {
  co_await Wait(Random::Range(SHUTTER_REACTION_MIN, SHUTTER_REACTION_MAX));
  // Shutting out an enemy costs nothing; shutting out an ordinary visitor costs a life.
  if (!_isEnemy) LoseLife();
  if (DialogManager* m = _dialogManager.Get()) m->PlayDialogAfterCloseShutter();
  MoveAway();
}

void Human::OnNightVisionSwitch(bool isEnable) {
  // Tested at each switch and not when subscribing, because the spawner marks the enemy only after
  // Init has subscribed.
  if (!_isEnemy) return;
  if (SceneObject* m = _monster.Get()) m->SetActive(isEnable);
}
