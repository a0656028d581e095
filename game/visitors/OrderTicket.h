#pragma once
// A small order ticket beside the view: it keeps the order of the visitor at
// the window on screen after the order line has faded, for as long as that
// visitor waits, and goes when the visitor leaves. Its text follows the
// player's language (the product names are localisation keys).
//
// Put this component on an object that stays active; `_card` is the part that
// is shown and hidden (a HideShow on a group transparency).
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class Text;
}
class HideShow;
class Human;

class OrderTicket : public engine::Component {
  LO_COMPONENT(OrderTicket)
 public:
  static constexpr const char* BULLET = "\xE2\x80\xA2 ";  // "• "

  void Fields(engine::FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  // The visitor's order line has been said: show its order until it leaves.
  // Without a visitor or an order nothing shows.
  void Show(Human* visitor);
  void Hide();

  bool isShown() const { return _shown; }
  // The list as shown: one localised product name a line.
  const std::string& itemsText() const { return _itemsText; }

  // For scenes built in code.
  void SetParts(HideShow* card, engine::Text* items);

 private:
  void Compose();

  engine::Ref<HideShow> _card;
  engine::Ref<engine::Text> _items;
  engine::Ref<Human> _visitor;
  std::vector<std::string> _products;
  std::string _itemsText;
  bool _shown = false;
  engine::SubscriptionId _languageSub = 0;
};
