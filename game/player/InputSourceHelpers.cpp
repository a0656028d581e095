/*
 * Helpers for flags and callbacks that must not outlive the input source owning them. A click
 * pulse watches the source's token, and button subscriptions are removed by their holder's
 * destructor.
 */
#include "game/player/InputSourceHelpers.h"

#include "engine/core/Log.h"
#include "engine/scene/Sequence.h"

namespace {
// The token is taken by value so that it lives in the coroutine's own frame across the wait; the
// raw flag pointer may be used only while the token has not expired.
engine::Sequence ClearAtEndOfFrame(std::weak_ptr<char> life, bool* flag) {
  co_await engine::EndOfFrame();
  if (!life.expired()) *flag = false;
}
}  // namespace

void StartClickPulse(engine::Component* owner, bool& flag, const std::shared_ptr<char>& life) {
  flag = true;
  if (!owner) {
    // Without an owner nothing would ever clear it: a press that never ends is worse than none.
    flag = false;
    engine::Log::Error("Input", "click pulse without a component to run it on");
    return;
  }
  owner->StartSequence(ClearAtEndOfFrame(life, &flag));
}

ButtonSubscriptions::~ButtonSubscriptions() {
  for (auto& e : _entries)
    if (ButtonActionsHandler* b = e.button.Get())
      (e.up ? b->PointerUpHandler : b->PointerDownHandler).Unsubscribe(e.id);
}

bool ButtonSubscriptions::OnDown(const engine::Ref<ButtonActionsHandler>& button, std::function<void()> fn) {
  ButtonActionsHandler* b = button.Get();
  if (!b) return false;
  // The direction is kept with the id because the destructor must unsubscribe from the same event
  // that issued it.
  _entries.push_back({button, false, b->PointerDownHandler.Subscribe(std::move(fn))});
  return true;
}

bool ButtonSubscriptions::OnUp(const engine::Ref<ButtonActionsHandler>& button, std::function<void()> fn) {
  ButtonActionsHandler* b = button.Get();
  if (!b) return false;
  _entries.push_back({button, true, b->PointerUpHandler.Subscribe(std::move(fn))});
  return true;
}
