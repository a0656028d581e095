#pragma once
// A sound picked for a component in scene data: the entry's identity and key.
#include <string>

#include "engine/data/Fields.h"

class AudioDataProperty {
 public:
  AudioDataProperty() = default;
  AudioDataProperty(std::string id, std::string key) : _id(std::move(id)), _key(std::move(key)) {}
  const std::string& Key() const { return _key; }
  void Fields(engine::FieldVisitor& v) {
    v("_id", _id);
    v("_key", _key);
  }

 private:
  std::string _id = "Null";
  std::string _key = "None";
};
