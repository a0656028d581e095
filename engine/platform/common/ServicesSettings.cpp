/*
 * Reads one service's object out of the services file and checks its text members, turning
 * failures into ServicesSettingsError with the file named. Section parses the file again on each
 * call and returns a copy, which the caller then hands to Text.
 */
#include "engine/platform/common/ServicesSettings.h"

#include "engine/core/Assets.h"

namespace engine {

nlohmann::json ServicesSettings::Section(const std::string& section) {
  auto path = Assets::Resolve(FILE);
  if (!path) throw ServicesSettingsError(std::string(FILE) + ": the services settings file is missing");
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(Assets::ReadText(FILE));
  } catch (const nlohmann::json::exception& e) {
    // This catch must stay ahead of the one for std::exception, the base class of the JSON
    // exceptions, or syntax errors would lose their "not valid JSON" wording.
    throw ServicesSettingsError(*path + ": not valid JSON (" + e.what() + ")");
  } catch (const std::exception& e) {
    throw ServicesSettingsError(*path + ": " + e.what());
  }
  if (!doc.is_object()) throw ServicesSettingsError(*path + ": the file must hold one JSON object");
  auto it = doc.find(section);
  if (it == doc.end()) throw ServicesSettingsError(*path + ": no \"" + section + "\" object");
  if (!it->is_object()) throw ServicesSettingsError(*path + ": \"" + section + "\" must be an object");
  return *it;
}

std::string ServicesSettings::Text(const nlohmann::json& object, const std::string& section,
                                   const std::string& member) {
  auto path = Assets::Resolve(FILE).value_or(FILE);
  auto it = object.find(member);
  if (it == object.end() || !it->is_string() || it->get<std::string>().empty())
    throw ServicesSettingsError(path + ": \"" + section + "." + member + "\" must be a non-empty text");
  return it->get<std::string>();
}

}  // namespace engine
