#include "game/visitors/PlayerWinManager.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/player/LinkToPlayerInScene.h"
#include "game/shell/SaveSystem.h"
#include "game/ui/HideShow.h"

LO_REGISTER_COMPONENT(PlayerWinManager);

using namespace engine;

namespace {
constexpr const char* TAG = "PlayerWinManager";

// The stored seconds left, checked against a night's length; anything else
// means a full night (0), with a warning naming the value.
int ParseStoredSeconds(const std::string& text) {
  long long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc::invalid_argument || end != text.data() + text.size() || text.empty()) {
    Log::Warning(TAG, "stored \"TimeRemaining\" is not a whole number: \"" + text + "\"; starting a full night");
    return 0;
  }
  if (ec == std::errc::result_out_of_range || value < 0 || value > PlayerWinManager::NEED_PLAY_TIME_FOR_WIN) {
    Log::Warning(TAG, "stored \"TimeRemaining\" is out of range (0 to " +
                          std::to_string(PlayerWinManager::NEED_PLAY_TIME_FOR_WIN) + "): \"" + text +
                          "\"; starting a full night");
    return 0;
  }
  return static_cast<int>(value);
}
}  // namespace

void PlayerWinManager::Fields(FieldVisitor& v) {
  v("_text", _text);
  v("_calendar", _calendar);
  v("_winWindow", _winWindow);
  v("_resetButtonClick", _resetButtonClick);
}

std::string PlayerWinManager::FormatRemaining(float seconds) {
  long whole = seconds > 0 ? static_cast<long>(seconds) : 0;  // cut, never rounded up
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02ld:%02ld", whole / 60, whole % 60);
  return buffer;
}

long PlayerWinManager::RoundHalfToEven(float seconds) {
  // nearbyint follows the current rounding mode, which is to-nearest-even by
  // default.
  return static_cast<long>(std::nearbyint(static_cast<double>(seconds)));
}

void PlayerWinManager::Start() {
  StartSequence(TimerEnable());
  if (_resetButtonClick)
    _resetSubscription = _resetButtonClick->onClick.Subscribe([this] { OnRestartButtonClick(); });
  else
    Log::Error(TAG, "'" + gameObject().name + "' has no restart button");
}

void PlayerWinManager::OnDestroy() {
  if (_resetButtonClick) _resetButtonClick->onClick.Unsubscribe(_resetSubscription);
}

Sequence PlayerWinManager::TimerEnable() {
  int stored = 0;
  if (SaveSystem* saves = SaveSystem::Instance())
    stored = ParseStoredSeconds(saves->GiveInfo(SAVE_KEY, "0"));
  else
    Log::Error(TAG, "no SaveSystem to read \"TimeRemaining\" from; starting a full night");
  _timer = stored == 0 ? static_cast<float>(NEED_PLAY_TIME_FOR_WIN) : static_cast<float>(stored);
  _timerRead = true;
  if (!_calendar) Log::Error(TAG, "'" + gameObject().name + "' has no calendar panel; the time is not shown");
  if (!_text) Log::Error(TAG, "'" + gameObject().name + "' has no text for the remaining time");
  // The time is counted in double precision from the start value: taking each
  // frame's time off a float near 5400 rounds every step, and a night would end
  // seconds late. _timer is what is shown and stored.
  const double start = _timer;
  _elapsed = 0;
  double lastSave = 0;
  long shownSecond = -1;  // the whole second the text shows (-1: not shown)
  for (;;) {
    _elapsed += Time::deltaTime();
    _timer = static_cast<float>(start - _elapsed);
    // The text changes once a second: it is formatted only then, or when the calendar comes back.
    if (_calendar && _calendar->isShow() && _text) {
      const long second = _timer > 0 ? static_cast<long>(_timer) : 0;
      if (second != shownSecond) _text->SetText(FormatRemaining(_timer));
      shownSecond = second;
    } else {
      shownSecond = -1;
    }
    // The night is won in the frame that uses up its time.
    if (start - _elapsed <= 0) break;
    // A kill or a crash loses at most this much of the night.
    if (_elapsed - lastSave >= TIME_SAVE_PERIOD) {
      lastSave = _elapsed;
      SaveTimeRemaining();
    }
    co_await NextFrame();
  }
  ShowWinWindow();
}

void PlayerWinManager::ShowWinWindow() {
  // A won night is over: the next start, or the restart below, begins a full
  // one instead of going back to a part-night stored earlier.
  if (SaveSystem* saves = SaveSystem::Instance()) saves->SaveInfo(SAVE_KEY, "0");
  if (!_winWindow) {
    Log::Error(TAG, "'" + gameObject().name + "' has no win window to show");
    return;
  }
  _winWindow->SetActive(true);
  Time::SetTimeScale(0);
  if (FirstPersonCharacter* player = LinkToPlayerInScene::Player()) player->ForbidPlay();
}

void PlayerWinManager::OnRestartButtonClick() {
  Time::SetTimeScale(1);
  Engine::Get().LoadScene(1);
}

void PlayerWinManager::SaveTimeRemaining() {
  if (!_timerRead) return;
  SaveSystem* saves = SaveSystem::Instance();
  if (!saves) {
    Log::Error(TAG, "no SaveSystem to store \"TimeRemaining\"");
    return;
  }
  // The last frame may overshoot below 0; a negative number would read back as
  // a night already won.
  long seconds = RoundHalfToEven(_timer);
  saves->SaveInfo(SAVE_KEY, std::to_string(seconds > 0 ? seconds : 0));
}

void PlayerWinManager::OnApplicationQuit() { SaveTimeRemaining(); }

void PlayerWinManager::OnApplicationFocus(bool hasFocus) {
  if (!hasFocus) SaveTimeRemaining();
}

void PlayerWinManager::OnApplicationPause(bool paused) {
  if (paused) SaveTimeRemaining();
}
