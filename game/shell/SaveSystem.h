#pragma once
// The save store: every stored value of the game as text in one map, written
// whole as a compact JSON object under the preferences key "Saves" on every
// change. Members keep the order in which keys were first added (and the stored
// order when read back).
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/SingleInstance.h"

class SaveSystem : public engine::Component, public engine::SingleInstance<SaveSystem> {
  LO_COMPONENT(SaveSystem)
 public:
  static constexpr const char* SAVES_KEY = "Saves";
  // Keys that ResetSaves keeps: the lifetime play time (and, in one place, any
  // other key that records what the player has, not how the night stands).
  static constexpr const char* KEPT_ACROSS_RESET[] = {"BrindleTotalPlaytime", "InterstitialDisabled"};

  // Registers (or, if a live store is already registered, destroys its own scene
  // object), then loads the map either way.
  void Awake() override;
  void OnDestroy() override;

  // The stored value, or defaultValue when the key is absent or holds "".
  std::string GiveInfo(const std::string& infoKey, const std::string& defaultValue) const;
  // Adds or replaces the entry and writes the whole map under "Saves".
  void SaveInfo(const std::string& infoKey, const std::string& infoValue);
  // Deletes "Saves" from the preferences, except the keys in KEPT_ACROSS_RESET;
  // the map in memory stays as it is.
  void ResetSaves();
  bool savesReseted() const { return _savesReseted; }

 private:
  // One stored entry. The map is a plain list in first-added order: there are
  // a handful of keys, and a list with room reserved takes a new short key
  // without allocating.
  struct Member {
    std::string key, value;
  };

  void Load();
  const Member* Find(const std::string& key) const;
  // Writes the members' text into _text and stores it under "Saves".
  void Store(const std::vector<Member>& members);

  std::vector<Member> _saves;
  // The members' text, kept between saves so that saving again reuses the buffer.
  std::string _text;
  bool _savesReseted = false;
};
