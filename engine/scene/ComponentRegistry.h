/*
 * Declares a static lookup from type name to component factory, and a macro that fills it from a
 * static initialiser.
 */
#pragma once
// Maps the class names used in scene data to factories.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Component;

class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  static bool Register(const std::string& typeName, Factory factory);
  static std::unique_ptr<Component> Create(const std::string& typeName);  // null if unknown
  static bool IsRegistered(const std::string& typeName);
  static std::vector<std::string> Names();
};

// Class is pasted into a variable name and built with no arguments, so it must be an unqualified,
// default-constructible type.
#define LO_REGISTER_COMPONENT(Class)                                                               \
  static const bool lo_registered_##Class [[maybe_unused]] = ::engine::ComponentRegistry::Register( \
      #Class, [] { return std::unique_ptr<::engine::Component>(new Class()); })

}  // namespace engine
