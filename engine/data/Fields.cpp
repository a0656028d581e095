/*
 * Reports where in the scene data a problem lies, holds references back until their targets exist,
 * and converts colours, rotations and object ids between JSON and engine values. While a codec
 * reads, the names and indices on fieldPath describe the current spot, and Fail turns them into
 * the text of a SceneDataError. Reference fields queue a function through Defer, and ResolveAll
 * runs the queue once the caller can look objects up by id.
 */
#include "engine/data/Fields.h"

#include <cstdio>

#include "engine/scene/SceneObject.h"

namespace engine {

// For example "a.json: object 'Door' (id '7'), component Hinge, field 'items[2].x'". Empty parts
// are left out, and so is an id equal to the name.
std::string FieldContext::Where() const {
  std::string w = file.empty() ? std::string("<scene data>") : file;
  if (!objectName.empty() || !objectId.empty()) {
    w += ": object '" + objectName + "'";
    if (!objectId.empty() && objectId != objectName) w += " (id '" + objectId + "')";
  }
  if (!component.empty()) w += ", component " + component;
  if (!fieldPath.empty()) {
    std::string f;
    for (auto& p : fieldPath) f += (f.empty() || p.front() == '[') ? p : "." + p;
    w += ", field '" + f + "'";
  }
  return w;
}

void FieldContext::Fail(const std::string& problem) const { throw SceneDataError(Where() + ": " + problem); }

// The function queued by a Ref codec captures its field by reference, so that field must stay at
// the same address until ResolveAll has run.
void FieldContext::Defer(std::function<void(const Resolver&)> fix) { _pending.push_back({std::move(fix), Where()}); }

void FieldContext::ResolveAll(const Resolver& r) {
  // Taking the list out first means a fix that calls Defer starts a new list instead of growing
  // the one being walked.
  auto pending = std::move(_pending);
  _pending.clear();
  for (auto& p : pending) p.fix(r);
}

// Meaningful once the Fields method has run, because operator() records the names it finds in
// _seen.
std::vector<std::string> FieldVisitor::UnusedKeys(const std::set<std::string>& ignore) const {
  std::vector<std::string> r;
  if (!_in || !_in->is_object()) return r;
  for (auto it = _in->begin(); it != _in->end(); ++it)
    if (!_seen.count(it.key()) && !ignore.count(it.key())) r.push_back(it.key());
  return r;
}

const char* JsonTypeName(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "true/false";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "a whole number";
    case Json::value_t::number_float: return "a number";
    case Json::value_t::string: return "a text";
    case Json::value_t::array: return "a list";
    case Json::value_t::object: return "an object";
    default: return "something else";
  }
}

// Entries past the end of a shorter list leave `out` untouched, so callers preset their defaults
// there. `out` needs room for maxN floats.
void ReadFloats(const Json& j, float* out, size_t minN, size_t maxN, FieldContext& c, const char* what) {
  if (!j.is_array() || j.size() < minN || j.size() > maxN)
    c.Fail(std::string("expected ") + what + ", got " + (j.is_array() ? "a list of " + std::to_string(j.size()) : JsonTypeName(j)));
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) c.Fail(std::string("expected ") + what + " (numbers), entry " + std::to_string(i) + " is " + JsonTypeName(j[i]));
    c.fieldPath.push_back("[" + std::to_string(i) + "]");
    out[i] = ReadRealNumber<float>(j[i], c);
    c.fieldPath.pop_back();
  }
}

void FieldCodec<Color>::Read(const Json& j, Color& v, FieldContext& c) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    unsigned r = 0, g = 0, b = 0, a = 255;
    bool ok = false;
    // "#FF8000" gives 255, 128, 0, which becomes about 1, 0.502, 0; alpha keeps its preset 255.
    if (s.size() == 7 && s[0] == '#') ok = std::sscanf(s.c_str() + 1, "%02x%02x%02x", &r, &g, &b) == 3;
    if (s.size() == 9 && s[0] == '#') ok = std::sscanf(s.c_str() + 1, "%02x%02x%02x%02x", &r, &g, &b, &a) == 4;
    if (!ok) c.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\"");
    v = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    return;
  }
  float f[4] = {1, 1, 1, 1};
  ReadFloats(j, f, 3, 4, c, "a colour [r, g, b] or [r, g, b, a]");
  v = {f[0], f[1], f[2], f[3]};
}

void FieldCodec<Quat>::Read(const Json& j, Quat& v, FieldContext& c) {
  float f[4] = {0, 0, 0, 1};
  ReadFloats(j, f, 3, 4, c, "a rotation: Euler degrees [x, y, z] or a quaternion [x, y, z, w]");
  // The entry count picks the meaning: three are Euler degrees, four a quaternion.
  v = j.size() == 3 ? Quat::Euler(f[0], f[1], f[2]) : Quat{f[0], f[1], f[2], f[3]}.Normalized();
}

Json FieldCodec<Quat>::Write(const Quat& v, FieldContext&) {
  Vec3 e = v.EulerAngles();
  // Rounds to thousandths of a degree, so 89.99998 is written as 90.
  auto r = [](float x) { return std::round(x * 1000.0f) / 1000.0f; };
  return Json::array({r(e.x), r(e.y), r(e.z)});
}

// `where` was recorded during the read, since fieldPath has moved on by now.
SceneObject* ResolveRefTarget(const FieldContext::Resolver& r, const std::string& id, const std::string& where) {
  SceneObject* o = r(id);
  if (!o) throw SceneDataError(where + ": no object with id '" + id + "'");
  return o;
}

std::string RefIdOf(const SceneObject* o, FieldContext& c) {
  if (!o) return "";
  if (c.idOf) return c.idOf(o);
  return o->fileId.empty() ? o->name : o->fileId;
}

// A null target fails both casts and gives null.
const SceneObject* RefOwner(const Object* target) {
  if (auto* o = dynamic_cast<const SceneObject*>(target)) return o;
  if (auto* c = dynamic_cast<const Component*>(target)) return &c->gameObject();
  return nullptr;
}

void FailRefType(const std::string& where, const std::string& id, const char* wanted) {
  throw SceneDataError(where + ": object '" + id + "' has no " + wanted + " component");
}

}  // namespace engine
