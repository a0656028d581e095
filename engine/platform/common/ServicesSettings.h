#pragma once
// The settings of the outside services (analytics, ads): one JSON object per
// service in assets/services.json. Identifiers and keys live there, never in
// code. Each service reads only its own member, so others can be added freely.
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

struct ServicesSettingsError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class ServicesSettings {
 public:
  static constexpr const char* FILE = "services.json";
  // The object under `section`. Throws ServicesSettingsError, naming the file and
  // what is wrong, when the file is missing or malformed or has no such object.
  static nlohmann::json Section(const std::string& section);
  // A member that must be a non-empty string.
  static std::string Text(const nlohmann::json& object, const std::string& section, const std::string& member);
};

}  // namespace engine
