#pragma once
// The language service: reads the language table at start-up, applies the
// stored language (or, on the first run, the one derived from the device's
// language, which it then stores) and switches it when the player picks another.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/SingleInstance.h"

class LocalizationApplication : public engine::Component, public engine::SingleInstance<LocalizationApplication> {
  LO_COMPONENT(LocalizationApplication)
 public:
  // The five language names, as the language table names its columns.
  static constexpr const char* EN = "English";
  static constexpr const char* RU = "Russian";
  static constexpr const char* ES = "Spanish";
  static constexpr const char* TR = "Turkish";
  static constexpr const char* DE = "German";

  void Fields(engine::FieldVisitor& v) override;
  // A second live service removes only this component, not its scene object.
  void Awake() override;
  void OnDestroy() override;

  // Reads the table, then applies the stored "Lang" or the device's language.
  void DefineLocalization();
  // Stores the name under "Lang" and makes it the current language, which
  // re-translates every localised text at once. Names other than the five are
  // refused with a warning.
  void SetLocalization(const std::string& localization);
  // The stored "Lang", or "English" when absent.
  std::string GetLocalization() const;

  // The device-language mapping: Russian, Ukrainian and Belarusian give
  // Russian; German, Spanish and Turkish themselves; anything else English.
  static std::string MapSystemLanguage(const std::string& systemLanguage);

 private:
  std::string _tablePath = "lang/lang.csv";
};
