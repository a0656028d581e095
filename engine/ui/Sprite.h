#pragma once
// A field type naming a sprite: assets/sprites/<name>.png. Scene data writes
// the name as text (or null for none); the draw list refers to it by an id the
// interface system hands out.
#include <string>

#include "engine/data/Fields.h"

namespace engine {

struct Sprite {
  std::string name;
  Sprite() = default;
  Sprite(std::string n) : name(std::move(n)) {}
  Sprite(const char* n) : name(n ? n : "") {}
  bool empty() const { return name.empty(); }
  bool operator==(const Sprite&) const = default;
  // The asset path of the image.
  std::string path() const { return "sprites/" + name + ".png"; }
  // The texture id for the draw list: 0 (plain white) when empty or missing.
  int id() const;
};

template <>
struct FieldCodec<Sprite> {
  static void Read(const Json& j, Sprite& v, FieldContext& c);
  static Json Write(const Sprite& v, FieldContext&) { return v.empty() ? Json(nullptr) : Json(v.name); }
};

}  // namespace engine
