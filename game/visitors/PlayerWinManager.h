#pragma once
// The night clock: 90 minutes of play counted down on scaled time, shown on the
// calendar panel, kept across runs, and the win window when it runs out.
#include <string>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Sequence.h"

namespace engine {
class Button;
class SceneObject;
class Text;
}  // namespace engine
class HideShow;

class PlayerWinManager : public engine::Component {
  LO_COMPONENT(PlayerWinManager)
 public:
  static constexpr int NEED_PLAY_TIME_FOR_WIN = 5400;
  static constexpr const char* SAVE_KEY = "TimeRemaining";
  // Seconds of play between two stores of the remaining time while the night
  // runs (besides quit, pause and focus loss).
  static constexpr float TIME_SAVE_PERIOD = 5.0f;

  void Fields(engine::FieldVisitor& v) override;
  void Start() override;
  void OnDestroy() override;
  // The remaining time is stored on quit and also whenever the application is
  // sent to the background or loses focus: a phone may kill a backgrounded app
  // without ever delivering the quit. While the night runs it is also stored
  // every TIME_SAVE_PERIOD seconds, for a kill or a crash.
  void OnApplicationQuit() override;
  void OnApplicationFocus(bool hasFocus) override;
  void OnApplicationPause(bool paused) override;

  float timer() const { return _timer; }

  // "{0:00}:{1:00}": whole minutes left (cut), then the seconds within that
  // minute (cut).
  static std::string FormatRemaining(float seconds);
  // Nearest whole second, halves to the even number (754.5 -> 754, 13.5 -> 14).
  static long RoundHalfToEven(float seconds);

 private:
  engine::Sequence TimerEnable();
  void ShowWinWindow();
  void OnRestartButtonClick();
  void SaveTimeRemaining();

  engine::Ref<engine::Text> _text;
  engine::Ref<HideShow> _calendar;
  engine::Ref<engine::SceneObject> _winWindow;
  engine::Ref<engine::Button> _resetButtonClick;
  float _timer = 0;
  double _elapsed = 0;  // game seconds counted since the countdown started
  // Nothing is stored before the countdown has read its start value.
  bool _timerRead = false;
  engine::SubscriptionId _resetSubscription = 0;
};
