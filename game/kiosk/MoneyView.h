#pragma once
// The money label: the localised "Env.YourIncome" text, ": " and the amount.
// Rewritten on every account change and every language change.
#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class Text;
}
namespace MyScripts {
class ResourcesManager;
}

class MoneyView : public engine::Component {
  LO_COMPONENT(MoneyView)
public:
  static constexpr const char *LABEL_KEY = "Env.YourIncome";

  void Fields(engine::FieldVisitor &v) override;
  void Start() override;
  void OnDestroy() override;

  void Refresh();

  void SetView(engine::Text *view);

private:
  engine::Ref<engine::Text> _view;
  engine::Ref<MyScripts::ResourcesManager> _manager;
  engine::SubscriptionId _resourceSubscription = 0;
  engine::SubscriptionId _languageSubscription = 0;
};
