#pragma once
// The shift's opening as one timed sequence. On the very first run it walks
// the player from the street to the kiosk along the route line, has them
// switch the lights on, shuts the gate behind them, lets them in and shows the
// rules; on every run it then teaches the stations in order (grill switch,
// grill, shutter, each shawarma ingredient with the board, wrapping, card
// reader), lets the visitors come, and lets the screamers loose once the first
// visitor has left. Beside it a second sequence counts the minutes played.
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Sequence.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"

class PathToObjectFinder;
class KioskLightsControll;
class Door;
class HideShow;
class SwitcherEnableSawarmaAppliance;
class ShawarmaAppliance;
class CollectItemsSpawner;
class ButtonRollerShutters;
class HumansSpawner;
class ScreamsManager;
class Board;
class ShavermOpen;
class CardReader;

class PlayOnboarding : public engine::Component {
  LO_COMPONENT(PlayOnboarding)
 public:
  static constexpr const char* ONBOARDING_END_SAVE_KEY = "OnboardingEnded";
  static constexpr const char* ABILITY_HAND_MOVE_TWEEN = "AbilityHandMove";
  static constexpr const char* TOTAL_PLAYTIME_KEY = "BrindleTotalPlaytime";
  static constexpr float PLAYTIME_PERIOD = 60;
  // How near route point 1 the player must come before the light lesson.
  static constexpr float LIGHTS_POINT_DISTANCE = 2;
  static constexpr float GATE_SHUT_TIME = 0.5f;
  static constexpr float WAIT_BEFORE_DANCER = 5;
  static constexpr float HAND_LEFT_X = -115, HAND_RIGHT_X = -85, HAND_STEP_TIME = 0.8f, HAND_HIDDEN_X = -560;

  void Fields(engine::FieldVisitor& v) override;
  void Start() override;
  void OnDestroy() override;

  engine::Sequence ShowHandToAbilities(bool needDisableHandAfterClickAbilityButton);
  void HideHandToAbilities();

  int logCountPlaytime = 0;
  int totalPlaytimeMinutes = 0;

  // Where the sequence is, for tests and the log: "walk-in", "lessons", "done".
  const std::string& phase() const { return _phase; }
  // The index of the lesson under way (1 to 8), 0 before the lessons.
  int lesson() const { return _lesson; }

 private:
  engine::Sequence RunOnboarding();
  engine::Sequence FirstRun();
  engine::Sequence Lessons();
  engine::Sequence LogPlaytime();
  void ReturningPlayer();
  void OnClientMoveAway();
  // Throws (ending the sequence with an error) when a reference the step needs is missing.
  template <class T>
  T& Need(const engine::Ref<T>& ref, const char* field) const;

  engine::Ref<PathToObjectFinder> _pathToObjectFinder;
  std::vector<engine::Ref<engine::Transform>> _pathPoints;
  engine::Ref<engine::RectTransform> _abilityHand;
  engine::Ref<engine::SceneObject> _abilityCircle;
  engine::Ref<KioskLightsControll> _kioskLightControll;
  engine::Ref<Door> _kioskDoor;
  engine::Ref<engine::Transform> _gate;
  engine::Ref<HideShow> _gameRules;
  engine::Ref<SwitcherEnableSawarmaAppliance> _switcherEnableSawarmaAppliance;
  engine::Ref<ShawarmaAppliance> _shawarmaAppliance;
  engine::Ref<CollectItemsSpawner> _meatDish;
  engine::Ref<ButtonRollerShutters> _shutterButton;
  engine::Ref<engine::SceneObject> _shutter;
  engine::Ref<HumansSpawner> _clientSpawner;
  engine::Ref<ScreamsManager> _screamsManager;
  engine::Ref<engine::SceneObject> _dancingEnemy;
  std::vector<engine::Ref<CollectItemsSpawner>> _shavermaItemsSpawners;
  engine::Ref<Board> _board;
  engine::Ref<ShavermOpen> _shawarmaOpen;
  engine::Ref<CardReader> _cardReader;

  engine::Ref<CollectItemsSpawner> _currentStock;  // the stock whose lesson is under way
  engine::SubscriptionId _moveAwaySub = 0;
  bool _subscribedToMoveAway = false;
  std::string _phase = "start";
  int _lesson = 0;
};
