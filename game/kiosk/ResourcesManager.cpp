/*
 * Keeps one integer per resource type and sends each change through Changed, which raises
 * ResourceChanged and then writes to the save store. Start loads the stored text, replaces an
 * unusable amount with 0 and passes the result down the same path, so listeners hear of the
 * starting amount too.
 */
#include "game/kiosk/ResourcesManager.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "game/shell/SaveSystem.h"

namespace MyScripts {

LO_REGISTER_COMPONENT(ResourcesManager);

namespace {
constexpr const char *TAG = "ResourcesManager";
}

void ResourcesManager::Awake() {
  if (!TryRegister(this))
    engine::SceneObject::Destroy(&gameObject());
}

void ResourcesManager::OnDestroy() { Unregister(this); }

std::optional<int> ResourcesManager::ParseAmount(const std::string &text) {
  int value = 0;
  const char *first = text.data();
  const char *last = first + text.size();
  auto [end, ec] = std::from_chars(first, last, value);
  // from_chars stops at the first foreign character, so "12a" leaves end short of last and is
  // refused. "-5" does parse; Start deals with negative amounts.
  if (ec != std::errc() || end != last || text.empty())
    return std::nullopt;
  return value;
}

void ResourcesManager::Start() {
  // A duplicate that lost the registration in Awake must not load the account and write it back.
  if (Instance() != this)
    return;
  SaveSystem *saves = SaveSystem::Instance();
  if (!saves) {
    engine::Log::Error(
        TAG, "no save store in the scene: the money amount cannot be read");
    return;
  }
  std::string stored = saves->GiveInfo(SAVE_MONEY_KEY, "0");
  std::optional<int> amount = ParseAmount(stored);
  // A damaged save must not stop the night: start the account afresh.
  if (!amount) {
    // The second, wider parse only picks the wording of the warning. "3000000000" does not fit an
    // int but its digits are read to the end, so it is reported as out of range; "12a" is reported
    // as not a whole number.
    long long wide = 0;
    auto [end, ec] = std::from_chars(stored.data(), stored.data() + stored.size(), wide);
    bool whole = !stored.empty() && end == stored.data() + stored.size() &&
                 ec != std::errc::invalid_argument;
    engine::Log::Warning(
        TAG, std::string("stored money \"") + stored + "\" under \"" +
                 SAVE_MONEY_KEY + "\" " +
                 (whole ? "is out of range (0 to " +
                              std::to_string(std::numeric_limits<int>::max()) + ")"
                        : std::string("is not a whole number")) +
                 "; the account starts at 0");
    amount = 0;
  } else if (*amount < 0) {
    engine::Log::Warning(
        TAG, std::string("stored money \"") + stored + "\" under \"" +
                 SAVE_MONEY_KEY +
                 "\" is out of range (0 to " +
                 std::to_string(std::numeric_limits<int>::max()) +
                 "); the account starts at 0");
    amount = 0;
  }
  SetResource(EResourceType::Money, *amount);
}

int ResourcesManager::GetResourceValue(EResourceType resource) const {
  auto it = _resources.find(resource);
  return it == _resources.end() ? 0 : it->second;
}

namespace {
// Amounts stay within 0..the largest int: an account at the top stays there
// rather than wrapping round to a negative number.
int Clamped(long long amount) {
  return static_cast<int>(std::clamp<long long>(
      amount, 0, std::numeric_limits<int>::max()));
}
} // namespace

void ResourcesManager::AddResource(EResourceType resource, int count) {
  // A missing entry is created at 0, so the first change to a type starts from there.
  int &amount = _resources[resource];
  // Widened before the sum: 2147483647 + 1 would overflow an int, but as a long long it is
  // 2147483648, which Clamped brings back to 2147483647.
  amount = Clamped(static_cast<long long>(amount) + count);
  Changed(resource);
}

void ResourcesManager::SubtractResource(EResourceType resource, int count) {
  int &amount = _resources[resource];
  // Taking 50 from 30 gives -20, which is stored as 0.
  amount = Clamped(static_cast<long long>(amount) - count);
  Changed(resource);
}

void ResourcesManager::SetResource(EResourceType resource, int count) {
  // Stores the count unclamped; Start has already replaced a negative amount by the time it calls
  // this.
  _resources[resource] = count;
  Changed(resource);
}

void ResourcesManager::Changed(EResourceType resource) {
  ResourceChanged.Raise(resource);
  SaveMoney(resource);
}

void ResourcesManager::SaveMoney(EResourceType resource) {
  SaveSystem *saves = SaveSystem::Instance();
  if (!saves) {
    engine::Log::Error(
        TAG, "no save store in the scene: the money amount is not saved");
    return;
  }
  saves->SaveInfo(SAVE_MONEY_KEY, std::to_string(GetResourceValue(resource)));
}

} // namespace MyScripts
