/*
 * Keeps a text label in step with the money account and the language. Start subscribes to both
 * change events and draws once; each event then calls Refresh, which rebuilds the whole text.
 * OnDestroy removes both subscriptions, because their callbacks hold a pointer to this component.
 */
#include "game/kiosk/MoneyView.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/data/Localization.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Text.h"
#include "game/kiosk/ResourcesManager.h"

LO_REGISTER_COMPONENT(MoneyView);

namespace {
constexpr const char *TAG = "MoneyView";
}

void MoneyView::Fields(engine::FieldVisitor &v) { v("_view", _view); }

void MoneyView::SetView(engine::Text *view) { _view = view; }

void MoneyView::Start() {
  _manager = MyScripts::ResourcesManager::Instance();
  if (_manager)
    _resourceSubscription = _manager->ResourceChanged.Subscribe(
        [this](MyScripts::EResourceType) { Refresh(); });
  else
    engine::Log::Error(TAG, "no ResourcesManager in the scene: the label does "
                            "not follow the account");
  _languageSubscription =
      engine::Engine::Get()
          .GetSubsystem<engine::Localization>()
          .LanguageChangedHandler.Subscribe([this] { Refresh(); });
  // The events report only later changes, so the first text has to be written here.
  Refresh();
}

void MoneyView::OnDestroy() {
  // An id of 0 means that no subscription was made.
  if (_manager && _resourceSubscription)
    _manager->ResourceChanged.Unsubscribe(_resourceSubscription);
  _resourceSubscription = 0;
  // At shutdown the engine may already be gone, and its subsystems must not be asked for then.
  if (_languageSubscription && engine::Engine::Exists())
    engine::Engine::Get()
        .GetSubsystem<engine::Localization>()
        .LanguageChangedHandler.Unsubscribe(_languageSubscription);
  _languageSubscription = 0;
}

void MoneyView::Refresh() {
  engine::Text *view = _view.Get();
  if (!view) {
    engine::Log::Error(
        TAG, "no text component in _view: the money label is not shown");
    return;
  }
  MyScripts::ResourcesManager *manager = _manager.Get();
  // Without a manager the label still appears, with the amount 0.
  int amount =
      manager ? manager->GetResourceValue(MyScripts::EResourceType::Money) : 0;
  std::string label =
      engine::Engine::Get().GetSubsystem<engine::Localization>().Translate(
          LABEL_KEY);
  view->SetText(label + ": " + std::to_string(amount));
}
