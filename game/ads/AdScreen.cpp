/*
 * Mirrors the local network's active ad onto a view by polling it once a frame. Update compares
 * the network's show with what is on screen and switches the view, creative and text where they
 * differ. The network keeps the clock and decides when the ad may be closed. The close button
 * merely asks it to close, and the view goes down in the next Update that finds the show gone.
 */
#include "game/ads/AdScreen.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/data/Localization.h"
#include "engine/platform/common/AdServices.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

LO_REGISTER_COMPONENT(AdScreen);

using namespace engine;

namespace {
LocalAdNetwork* Network() {
  auto* services = Engine::Get().FindSubsystem<AdServices>();
  return services ? services->localNetwork() : nullptr;
}
}  // namespace

void AdScreen::Fields(FieldVisitor& v) {
  v("_format", _format);
  v("_view", _view);
  v("_creatives", _creatives);
  v("_countdownText", _countdownText);
  v("_countdownKey", _countdownKey);
  v("_doneKey", _doneKey);
  v("_closeButton", _closeButton);
  v("_progress", _progress);
  if (v.reading() && _format == AdType::Banner) v.context().Fail("an AdScreen shows interstitial or rewarded ads");
}

void AdScreen::Start() {
  if (_view) _view->SetActive(false);
  if (_closeButton)
    _closeSub = _closeButton->onClick.Subscribe([] {
      // Looked up at the click rather than kept from Start, so the button can be wired before
      // there is a network.
      if (LocalAdNetwork* net = Network()) net->CloseAd();
    });
}

void AdScreen::OnDestroy() {
  if (_closeButton) _closeButton->onClick.Unsubscribe(_closeSub);
}

bool AdScreen::isShowing() const { return _view && _view->activeSelf(); }

void AdScreen::Update() {
  if (!_view) return;
  LocalAdNetwork* net = Network();
  const auto* show = net && net->activeShow() ? &*net->activeShow() : nullptr;
  const bool mine = show && show->format == ToAdFormat(_format);
  // Acting only on a change pairs each PushWindow with one RemoveWindow, though this runs every
  // frame.
  if (_view->activeSelf() != mine) {
    _view->SetActive(mine);
    // A pad's B closes the ad once it can be closed, like the close button.
    if (auto* ui = UiSystem::Current()) {
      if (mine)
        ui->navigation().PushWindow(*_view);
      else
        ui->navigation().RemoveWindow(*_view);
    }
  }
  if (!mine) {
    // Forgetting both values makes the next ad set its creative and text again, even when they
    // equal the last ones.
    _shownCreative = -1;
    _shownSeconds = -1;
    return;
  }
  if (_shownCreative != show->creative) {
    _shownCreative = show->creative;
    const int n = static_cast<int>(_creatives.size());
    // The network's number may go past the list: 5 with 3 creatives picks index 2. With an empty
    // list the body is not entered, so there is no division by zero.
    for (int i = 0; i < n; ++i)
      if (_creatives[i]) _creatives[i]->SetActive(i == show->creative % n);
  }
  if (_closeButton && _closeButton->gameObject().activeSelf() != show->canClose())
    _closeButton->gameObject().SetActive(show->canClose());
  if (_progress) _progress->SetFillAmount(show->length > 0 ? show->elapsed / show->length : 1);
  // Rounded up: 2.1 seconds left read as 3, and the done text waits until the time is really over.
  const int seconds = static_cast<int>(std::ceil(show->secondsLeft()));
  if (_countdownText && seconds != _shownSeconds) {
    _shownSeconds = seconds;
    Localization& lang = Engine::Get().GetSubsystem<Localization>();
    if (seconds > 0 && !_countdownKey.empty())
      _countdownText->SetText(lang.Format(_countdownKey, {seconds}));
    else
      _countdownText->SetText(_doneKey.empty() ? "" : lang.Translate(_doneKey));
  }
}
