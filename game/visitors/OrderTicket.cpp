/*
 * Shows the waiting visitor's order as a bulleted list on a card. Show takes a copy of the
 * visitor's product keys, and Compose turns them into text in the current language, again on each
 * language change while the ticket is up. Update watches the visitor and calls Hide once it is
 * gone or leaving.
 */
#include "game/visitors/OrderTicket.h"

#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/data/Localization.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Text.h"
#include "game/ui/HideShow.h"
#include "game/visitors/Human.h"

LO_REGISTER_COMPONENT(OrderTicket);

namespace {
constexpr const char* TAG = "OrderTicket";
}

void OrderTicket::Fields(engine::FieldVisitor& v) {
  v("_card", _card);
  v("_items", _items);
}

void OrderTicket::SetParts(HideShow* card, engine::Text* items) {
  _card = card;
  _items = items;
}

void OrderTicket::Awake() {
  // A language picked while the ticket shows re-translates it at once.
  _languageSub = engine::Engine::Get().GetSubsystem<engine::Localization>().LanguageChangedHandler.Subscribe([this] {
    if (_shown) Compose();
  });
}

void OrderTicket::OnDestroy() {
  if (engine::Engine::Exists())
    if (auto* loc = engine::Engine::Get().FindSubsystem<engine::Localization>())
      loc->LanguageChangedHandler.Unsubscribe(_languageSub);
}

void OrderTicket::Show(Human* visitor) {
  // With no order there would be only an empty card, so neither the card nor the stored state
  // changes.
  if (!visitor || visitor->WantToBuy.empty()) return;
  _visitor = visitor;
  _products = visitor->WantToBuy;
  _shown = true;
  Compose();
  if (HideShow* card = _card.Get())
    card->Show();
  else
    engine::Log::Error(TAG, name() + ": no _card to show the order on");
}

void OrderTicket::Hide() {
  if (!_shown) return;
  _shown = false;
  _visitor.Reset();
  if (HideShow* card = _card.Get()) card->Hide();
}

void OrderTicket::Update() {
  if (!_shown) return;
  // The visitor is looked up afresh each frame, since it may vanish without ever reporting that it
  // leaves.
  Human* visitor = _visitor.Get();
  if (!visitor || visitor->isLeaving()) Hide();
}

void OrderTicket::Compose() {
  auto& loc = engine::Engine::Get().GetSubsystem<engine::Localization>();
  _itemsText.clear();
  for (size_t i = 0; i < _products.size(); ++i) {
    // The break goes before each item but the first, so two products give two lines with no empty
    // one after them.
    if (i) _itemsText += "\n";
    _itemsText += BULLET + loc.Translate(_products[i]);
  }
  if (engine::Text* items = _items.Get()) items->SetText(_itemsText);
}
