#pragma once
// The player's comfort settings: reduce flashing, captions, inverted vertical
// look and the interface text size. Each lives under a preferences key of its
// own (never inside "Saves", so a restart after a death keeps them), is checked
// when read, and is applied at once: whoever shows something flashing, speaks
// a caption or reads the look asks here, and Changed tells those that keep
// state.
#include <string>

#include "engine/core/Event.h"
#include "engine/scene/Subsystem.h"

class ComfortSettings : public engine::Subsystem {
 public:
  static constexpr const char* REDUCE_FLASHING_KEY = "ReduceFlashing";
  static constexpr const char* CAPTIONS_KEY = "Captions";
  static constexpr const char* INVERT_LOOK_KEY = "InvertLook";
  static constexpr const char* TEXT_SCALE_KEY = "TextScale";
  // The text sizes the settings offer; a stored value in between snaps to the
  // nearest.
  static constexpr float TEXT_SCALES[] = {1.0f, 1.25f, 1.5f};
  // Photosensitive guidance: at most three flashes in any one second.
  static constexpr int MAX_FLASHES_PER_SECOND = 3;

  // The running engine's settings, read from its preferences on first use.
  static ComfortSettings& Get();
  ~ComfortSettings() override;

  bool reduceFlashing() const { return _reduceFlashing; }
  bool captions() const { return _captions; }
  bool invertLook() const { return _invertLook; }
  float textScale() const { return _textScale; }

  // Each stores its value at once and raises Changed.
  void SetReduceFlashing(bool on);
  void SetCaptions(bool on);
  void SetInvertLook(bool on);
  void SetTextScale(float scale);

  // Reads every value from the preferences again (and applies the text size).
  void Load();

  engine::Event<> Changed;

 private:
  void SetFlag(const char* key, bool& field, bool on);
  bool ReadFlag(const char* key, bool fallback);

  bool _reduceFlashing = false;
  bool _captions = false;
  bool _invertLook = false;
  float _textScale = 1.0f;
};
