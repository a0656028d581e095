/*
 * Reads the analytics settings before the first scene loads and, if they hold up, activates the
 * report service with them. Both values go into locals first, so a setting that fails leaves the
 * service unactivated and the platform name empty, and the name is published after activation.
 */
#include "game/ads/TelemetryActivator.h"

#include <cctype>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/platform/common/AnalyticsServices.h"
#include "engine/platform/common/ServicesSettings.h"
#include "engine/scene/Engine.h"

LO_BEFORE_FIRST_SCENE(TelemetryActivator, [] { TelemetryActivator::Activate(); });

bool TelemetryActivator::IsUuid(const std::string& text) {
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    // Positions 8, 13, 18 and 23 must hold a dash and the other 32 a hex digit in either case. The
    // cast is needed because std::isxdigit has undefined behaviour for a negative char, which a
    // non-ASCII byte can be.
    if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

void TelemetryActivator::Activate() {
  auto& services = engine::Engine::Get().GetSubsystem<engine::AnalyticsServices>();
  _adPlatform.clear();
  engine::AnalyticsConfiguration configuration;
  std::string adPlatform;
  try {
    nlohmann::json settings = engine::ServicesSettings::Section(SETTINGS_SECTION);
    configuration.apiKey = engine::ServicesSettings::Text(settings, SETTINGS_SECTION, "apiKey");
    if (!IsUuid(configuration.apiKey))
      throw engine::ServicesSettingsError(engine::Assets::Resolve(engine::ServicesSettings::FILE).value_or("") +
                                          ": \"analytics.apiKey\" must be a UUID (8-4-4-4-12 hexadecimal digits)");
    adPlatform = engine::ServicesSettings::Text(settings, SETTINGS_SECTION, "adPlatform");
  } catch (const engine::ServicesSettingsError& e) {
    engine::Log::Error("Analytics", std::string(e.what()) + "; analytics is off for this run");
    services.DisableLocalServices();
    return;
  }
  configuration.firstActivationIsUpdate = false;
  services.report().Activate(configuration);
  _adPlatform = adPlatform;
}
