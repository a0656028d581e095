#pragma once
// One visitor of the kiosk: walks to the window, waits to be looked at,
// talks, waits for its order, pays or costs a life, and walks off to its exit
// where the spawner removes it. A monster looks like anyone else except on
// the security camera's night vision, which shows its monster form.
//
// A walk away always cancels the approach and the talk that would follow it,
// so a visitor sent away never turns back to talk.
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/TweenHandle.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Sequence.h"

namespace engine {
class SceneObject;
}
class HumanAnimationController;
class HumansSpawner;
class DialogManager;
class RaycastInteractor;
class ButtonRollerShutters;
class SecureDisplayManager;
class PlayerHealthManager;

class Human : public engine::Component {
  LO_COMPONENT(Human)
 public:
  static constexpr float WALK_TIME = 10;
  static constexpr float TALK_DELAY = 1;
  static constexpr float SHUTTER_REACTION_MIN = 1;
  static constexpr float SHUTTER_REACTION_MAX = 2;
  // How long the visitor's talking gesture lasts once the dialog starts.
  static constexpr float TALK_GESTURE_TIME = 4;

  // What a product earns by name; names that are not products earn 0.
  static int PriceOf(const std::string& productName);

  void Fields(engine::FieldVisitor& v) override;
  void OnDestroy() override;

  void Init(engine::Vec3 kioskPosition, engine::Vec3 moveAwayPosition, HumansSpawner* spawner,
            DialogManager* dialogManager, RaycastInteractor* interactor, ButtonRollerShutters* buttonRollerShutters,
            SecureDisplayManager* secureDisplayManager, PlayerHealthManager* playerHealth);
  void EnableEnemyState() { _isEnemy = true; }
  void EbableQuestion() { _haveQuestionDialog = true; }
  // The card reader hands over the names of every ready product it cleared.
  void OnBuy(const std::vector<std::string>& readyProducts);

  bool isEnemy() const { return _isEnemy; }
  bool haveQuestionDialog() const { return _haveQuestionDialog; }
  // Still walking up to the window.
  bool isApproaching() const { return _approach.IsActive(); }
  bool isLeaving() const { return _leaving; }
  engine::Vec3 moveAwayPosition() const { return _moveAwayAfterKioskPosition; }

  // The order: product names still wanted.
  std::vector<std::string> WantToBuy;

 private:
  void MoveToKiosk(engine::Vec3 kioskPosition);
  engine::Sequence TalkWithPlayer();
  void MoveAway();
  void MoveAwayAfterCloseShutter();
  engine::Sequence ShutterReaction();
  void OnNightVisionSwitch(bool isEnable);
  void SetMove(bool state);
  void LoseLife();

  engine::Ref<HumanAnimationController> _animationController;
  engine::Ref<engine::SceneObject> _monster;
  engine::Ref<ButtonRollerShutters> _buttonRollerShutters;
  engine::Ref<DialogManager> _dialogManager;
  engine::Ref<RaycastInteractor> _interactor;
  engine::Ref<HumansSpawner> _spawner;
  engine::Ref<SecureDisplayManager> _secureDisplayManager;
  engine::Ref<PlayerHealthManager> _playerHealth;
  engine::Vec3 _moveAwayAfterKioskPosition;
  bool _haveQuestionDialog = false;
  bool _isEnemy = false;

  engine::TweenHandle _approach;
  engine::TweenHandle _walkAway;
  engine::SequenceHandle _talk;
  bool _leaving = false;
  engine::SubscriptionId _refuseSub = 0, _shutterSub = 0, _nightVisionSub = 0;
};
