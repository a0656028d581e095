/*
 * Keeps one process-wide table from type name to factory; registering fills it, and creating looks
 * the name up and hands the caller ownership of the result.
 */
#include "engine/scene/ComponentRegistry.h"

#include <map>

#include "engine/scene/Component.h"

namespace engine {
namespace {
// Built on first use, so static initialisers elsewhere can register whatever order they run in.
std::map<std::string, ComponentRegistry::Factory>& Table() {
  static std::map<std::string, ComponentRegistry::Factory> t;
  return t;
}
}  // namespace

bool ComponentRegistry::Register(const std::string& typeName, Factory factory) {
  Table()[typeName] = std::move(factory);
  return true;
}

std::unique_ptr<Component> ComponentRegistry::Create(const std::string& typeName) {
  auto it = Table().find(typeName);
  if (it == Table().end()) return nullptr;
  return it->second();
}

bool ComponentRegistry::IsRegistered(const std::string& typeName) { return Table().count(typeName) > 0; }

std::vector<std::string> ComponentRegistry::Names() {
  std::vector<std::string> n;
  for (auto& [k, v] : Table()) n.push_back(k);
  return n;
}

}  // namespace engine
