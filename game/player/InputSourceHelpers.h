#pragma once
// What both input sources share: the one-frame click pulse of an on-screen
// button and subscriptions to buttons that end with the source.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/player/ButtonActionsHandler.h"

// Sets `flag` now and clears it at the end of the current frame, in a timed
// sequence run by `owner`, so every reader in this frame sees the press once.
// `life` is the source's own token: a source gone before the frame ends is
// not written to.
void StartClickPulse(engine::Component* owner, bool& flag, const std::shared_ptr<char>& life);

// Subscriptions to the press and release events of on-screen buttons, undone
// when this goes (buttons already destroyed are skipped).
class ButtonSubscriptions {
 public:
  ButtonSubscriptions() = default;
  ButtonSubscriptions(const ButtonSubscriptions&) = delete;
  ButtonSubscriptions& operator=(const ButtonSubscriptions&) = delete;
  ~ButtonSubscriptions();
  // False (and nothing subscribed) when the button is missing.
  bool OnDown(const engine::Ref<ButtonActionsHandler>& button, std::function<void()> fn);
  bool OnUp(const engine::Ref<ButtonActionsHandler>& button, std::function<void()> fn);

 private:
  struct Entry {
    engine::Ref<ButtonActionsHandler> button;
    bool up;
    engine::SubscriptionId id;
  };
  std::vector<Entry> _entries;
};
