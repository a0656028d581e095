#pragma once
// The scene's one account: an amount per resource type, announced after every
// change and written to the save store right after the announcement. Money is
// kept as decimal text under "MoneyInMap".
#include <map>
#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/SingleInstance.h"
#include "game/kiosk/EResourceType.h"

namespace MyScripts {

class ResourcesManager : public engine::Component,
                         public engine::SingleInstance<ResourcesManager> {
  LO_COMPONENT(ResourcesManager)
public:
  static constexpr const char *SAVE_MONEY_KEY = "MoneyInMap";

  // Raised after every change, with the changed type.
  engine::Event<EResourceType> ResourceChanged;

  // A second live manager destroys its own scene object.
  void Awake() override;
  // Reads the stored money (default "0") and sets it, which announces and saves
  // it back.
  void Start() override;
  void OnDestroy() override;

  // The amount, or 0 when the type has no entry.
  int GetResourceValue(EResourceType resource) const;
  void AddResource(EResourceType resource, int count);
  // A result below 0 becomes 0.
  void SubtractResource(EResourceType resource, int count);

  // The stored money text as a whole number; nothing when it is not one (or
  // does not fit an int).
  static std::optional<int> ParseAmount(const std::string &text);

private:
  void SetResource(EResourceType resource, int count);
  void SaveMoney(EResourceType resource);
  void Changed(EResourceType resource);

  std::map<EResourceType, int> _resources;
};

} // namespace MyScripts
