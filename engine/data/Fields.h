#pragma once
// Field declarations: each component lists its scene-data fields once,
//
//   void Fields(FieldVisitor& v) override {
//     Base::Fields(v);
//     v("_loadingBar", _loadingBar);
//     v("_isAutoFill", _isAutoFill);
//   }
//
// and the same list both loads a scene file and writes a scene dump. Supported:
// bool, integers, floats, strings, enums (numbers, or names where EnumNames is
// specialised), Vec2/Vec3/Vec4/Quat/Color, vectors, arrays, string maps,
// records with a Fields(FieldVisitor&) method, and Ref<T> to objects or
// components (written as object ids, resolved after the whole file is read).
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/scene/Ref.h"

namespace engine {

using Json = nlohmann::ordered_json;
class SceneObject;
class Component;

// Bad scene or template data. The message names the file, object and field.
struct SceneDataError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Names for an enum's values in scene data. Specialise with LO_ENUM_NAMES.
template <class E>
struct EnumNames;
#define LO_ENUM_NAMES(E, ...)                                                    \
  template <>                                                                    \
  struct engine::EnumNames<E> {                                                  \
    static const std::vector<std::string>& Get() {                               \
      static const std::vector<std::string> names{__VA_ARGS__};                  \
      return names;                                                              \
    }                                                                            \
  }

// Where the reader is, for messages, and the id tables for references.
class FieldContext {
 public:
  std::string file;
  std::string objectName;
  std::string objectId;
  std::string component;
  std::vector<std::string> fieldPath;

  [[noreturn]] void Fail(const std::string& problem) const;
  std::string Where() const;

  // Reading: references are resolved once the whole file has been read.
  using Resolver = std::function<SceneObject*(const std::string& id)>;
  void Defer(std::function<void(const Resolver&)> fix);
  void ResolveAll(const Resolver& r);
  // Writing: the id to write for an object (the dumper assigns them).
  std::function<std::string(const SceneObject*)> idOf;

 private:
  struct Pending {
    std::function<void(const Resolver&)> fix;
    std::string where;
  };
  std::vector<Pending> _pending;
};

template <class T, class = void>
struct FieldCodec;

class FieldVisitor {
 public:
  enum class Mode { Read, Write };
  // Read from `in` (a JSON object); fields absent from it keep their values.
  FieldVisitor(const Json& in, FieldContext& ctx) : _mode(Mode::Read), _in(&in), _ctx(ctx) {}
  // Write into `*out`. A pointer, so that a plain JSON value always means reading.
  FieldVisitor(Json* out, FieldContext& ctx) : _mode(Mode::Write), _out(out), _ctx(ctx) {}

  Mode mode() const { return _mode; }
  bool reading() const { return _mode == Mode::Read; }
  FieldContext& context() { return _ctx; }

  template <class T>
  void operator()(const char* name, T& value) {
    if (_mode == Mode::Read) {
      auto it = _in->find(name);
      if (it == _in->end()) return;
      _seen.insert(name);
      _ctx.fieldPath.push_back(name);
      FieldCodec<T>::Read(*it, value, _ctx);
      _ctx.fieldPath.pop_back();
    } else {
      (*_out)[name] = FieldCodec<T>::Write(value, _ctx);
    }
  }
  // Keys of the input that no declaration consumed (reported as errors by the loader).
  std::vector<std::string> UnusedKeys(const std::set<std::string>& ignore = {}) const;

 private:
  Mode _mode;
  const Json* _in = nullptr;
  Json* _out = nullptr;
  FieldContext& _ctx;
  std::set<std::string> _seen;
};

// ---------- codecs ----------
const char* JsonTypeName(const Json& j);

template <>
struct FieldCodec<bool> {
  static void Read(const Json& j, bool& v, FieldContext& c) {
    if (!j.is_boolean()) c.Fail(std::string("expected true or false, got ") + JsonTypeName(j));
    v = j.get<bool>();
  }
  static Json Write(const bool& v, FieldContext&) { return v; }
};

// A JSON number as a whole number of type T: whole numbers written with a
// fraction or exponent ("3.0", "1e3") are accepted; anything outside T's range
// is an error naming the value (converting it would be undefined behaviour).
template <class T>
T ReadWholeNumber(const Json& j, FieldContext& c) {
  constexpr T lo = std::numeric_limits<T>::min();
  constexpr T hi = std::numeric_limits<T>::max();
  auto outOfRange = [&] {
    c.Fail("the number " + j.dump() + " is out of range (" + std::to_string(lo) + " to " + std::to_string(hi) + ")");
  };
  if (j.is_number_unsigned()) {
    auto u = j.get<uint64_t>();
    if (u > static_cast<uint64_t>(hi)) outOfRange();
    return static_cast<T>(u);
  }
  if (j.is_number_integer()) {
    auto n = j.get<int64_t>();
    if constexpr (std::is_unsigned_v<T>) {
      if (n < 0 || static_cast<uint64_t>(n) > static_cast<uint64_t>(hi)) outOfRange();
    } else {
      if (n < static_cast<int64_t>(lo) || n > static_cast<int64_t>(hi)) outOfRange();
    }
    return static_cast<T>(n);
  }
  if (j.is_number_float()) {
    double d = j.get<double>();
    if (!std::isfinite(d) || d != std::floor(d)) c.Fail("expected a whole number, got " + j.dump());
    // lo and hi + 1 are powers of two (or 0), exact in a double even where hi is not.
    if (d < static_cast<double>(lo) || d >= std::ldexp(1.0, std::numeric_limits<T>::digits)) outOfRange();
    return static_cast<T>(d);
  }
  c.Fail(std::string("expected a whole number, got ") + JsonTypeName(j));
}

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static void Read(const Json& j, T& v, FieldContext& c) { v = ReadWholeNumber<T>(j, c); }
  static Json Write(const T& v, FieldContext&) { return v; }
};

// A JSON number as a float or double; beyond the type's range is an error.
template <class T>
T ReadRealNumber(const Json& j, FieldContext& c, const std::string& what = "a number") {
  if (!j.is_number()) c.Fail("expected " + what + ", got " + JsonTypeName(j));
  double d = j.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max()))
    c.Fail("the number " + j.dump() + " is out of range for " + what);
  return static_cast<T>(d);
}

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void Read(const Json& j, T& v, FieldContext& c) { v = ReadRealNumber<T>(j, c); }
  static Json Write(const T& v, FieldContext&) { return v; }
};

template <>
struct FieldCodec<std::string> {
  static void Read(const Json& j, std::string& v, FieldContext& c) {
    if (!j.is_string()) c.Fail(std::string("expected a text, got ") + JsonTypeName(j));
    v = j.get<std::string>();
  }
  static Json Write(const std::string& v, FieldContext&) { return v; }
};

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires { EnumNames<E>::Get(); };

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void Read(const Json& j, E& v, FieldContext& c) {
    if constexpr (NamedEnum<E>) {
      if (j.is_string()) {
        const auto& names = EnumNames<E>::Get();
        for (size_t i = 0; i < names.size(); ++i)
          if (names[i] == j.get<std::string>()) {
            v = static_cast<E>(i);
            return;
          }
        std::string all;
        for (auto& n : names) all += (all.empty() ? "" : ", ") + n;
        c.Fail("unknown value \"" + j.get<std::string>() + "\" (expected one of " + all + ")");
      }
    }
    if (!j.is_number_integer()) c.Fail(std::string("expected an enumeration value, got ") + JsonTypeName(j));
    v = static_cast<E>(ReadWholeNumber<int>(j, c));
  }
  static Json Write(const E& v, FieldContext&) {
    if constexpr (NamedEnum<E>) {
      const auto& names = EnumNames<E>::Get();
      auto i = static_cast<size_t>(v);
      if (i < names.size()) return names[i];
    }
    return static_cast<int>(v);
  }
};

// Fixed-size float tuples: [x, y], [x, y, z], ...
void ReadFloats(const Json& j, float* out, size_t minN, size_t maxN, FieldContext& c, const char* what);

template <>
struct FieldCodec<Vec2> {
  static void Read(const Json& j, Vec2& v, FieldContext& c) { ReadFloats(j, &v.x, 2, 2, c, "[x, y]"); }
  static Json Write(const Vec2& v, FieldContext&) { return Json::array({v.x, v.y}); }
};
template <>
struct FieldCodec<Vec3> {
  static void Read(const Json& j, Vec3& v, FieldContext& c) { ReadFloats(j, &v.x, 3, 3, c, "[x, y, z]"); }
  static Json Write(const Vec3& v, FieldContext&) { return Json::array({v.x, v.y, v.z}); }
};
template <>
struct FieldCodec<Vec4> {
  static void Read(const Json& j, Vec4& v, FieldContext& c) { ReadFloats(j, &v.x, 4, 4, c, "[x, y, z, w]"); }
  static Json Write(const Vec4& v, FieldContext&) { return Json::array({v.x, v.y, v.z, v.w}); }
};
// Colours: [r, g, b], [r, g, b, a] (0..1) or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldCodec<Color> {
  static void Read(const Json& j, Color& v, FieldContext& c);
  static Json Write(const Color& v, FieldContext&) { return Json::array({v.r, v.g, v.b, v.a}); }
};
// Rotations: Euler degrees [x, y, z] or a quaternion [x, y, z, w]; written as Euler degrees.
template <>
struct FieldCodec<Quat> {
  static void Read(const Json& j, Quat& v, FieldContext& c);
  static Json Write(const Quat& v, FieldContext&);
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static void Read(const Json& j, std::vector<T>& v, FieldContext& c) {
    if (!j.is_array()) c.Fail(std::string("expected a list, got ") + JsonTypeName(j));
    v.clear();
    v.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      c.fieldPath.push_back("[" + std::to_string(i) + "]");
      FieldCodec<T>::Read(j[i], v[i], c);
      c.fieldPath.pop_back();
    }
  }
  static Json Write(const std::vector<T>& v, FieldContext& c) {
    Json a = Json::array();
    for (auto& e : v) a.push_back(FieldCodec<T>::Write(e, c));
    return a;
  }
};

template <class T, size_t N>
struct FieldCodec<std::array<T, N>> {
  static void Read(const Json& j, std::array<T, N>& v, FieldContext& c) {
    if (!j.is_array() || j.size() != N) c.Fail("expected a list of " + std::to_string(N) + " entries");
    for (size_t i = 0; i < N; ++i) {
      c.fieldPath.push_back("[" + std::to_string(i) + "]");
      FieldCodec<T>::Read(j[i], v[i], c);
      c.fieldPath.pop_back();
    }
  }
  static Json Write(const std::array<T, N>& v, FieldContext& c) {
    Json a = Json::array();
    for (auto& e : v) a.push_back(FieldCodec<T>::Write(e, c));
    return a;
  }
};

template <class T>
struct FieldCodec<std::map<std::string, T>> {
  static void Read(const Json& j, std::map<std::string, T>& v, FieldContext& c) {
    if (!j.is_object()) c.Fail(std::string("expected an object, got ") + JsonTypeName(j));
    v.clear();
    for (auto it = j.begin(); it != j.end(); ++it) {
      c.fieldPath.push_back(it.key());
      FieldCodec<T>::Read(it.value(), v[it.key()], c);
      c.fieldPath.pop_back();
    }
  }
  static Json Write(const std::map<std::string, T>& v, FieldContext& c) {
    Json o = Json::object();
    for (auto& [k, e] : v) o[k] = FieldCodec<T>::Write(e, c);
    return o;
  }
};

// Records (plain data with their own field list).
template <class T>
concept FieldRecord = requires(T& t, FieldVisitor& v) { t.Fields(v); };

template <FieldRecord T>
struct FieldCodec<T, void> {
  static void Read(const Json& j, T& v, FieldContext& c) {
    if (!j.is_object()) c.Fail(std::string("expected an object, got ") + JsonTypeName(j));
    FieldVisitor fv(j, c);
    v.Fields(fv);
    auto unused = fv.UnusedKeys();
    if (!unused.empty()) c.Fail("unknown field '" + unused.front() + "'");
  }
  static Json Write(const T& v, FieldContext& c) {
    Json o = Json::object();
    FieldVisitor fv(&o, c);
    const_cast<T&>(v).Fields(fv);
    return o;
  }
};

// References: an object id (text) or null.
SceneObject* ResolveRefTarget(const FieldContext::Resolver& r, const std::string& id, const std::string& where);
std::string RefIdOf(const SceneObject* o, FieldContext& c);
const SceneObject* RefOwner(const Object* target);  // the object a component or object belongs to
[[noreturn]] void FailRefType(const std::string& where, const std::string& id, const char* wanted);

template <class T>
struct FieldCodec<Ref<T>> {
  static void Read(const Json& j, Ref<T>& v, FieldContext& c) {
    if (j.is_null()) {
      v.Reset();
      return;
    }
    if (!j.is_string()) c.Fail(std::string("expected an object id (text) or null, got ") + JsonTypeName(j));
    std::string id = j.get<std::string>();
    std::string where = c.Where();
    c.Defer([&v, id, where](const FieldContext::Resolver& r) {
      SceneObject* o = ResolveRefTarget(r, id, where);
      if constexpr (std::is_same_v<T, SceneObject>) {
        v = o;
      } else {
        T* t = FindComponentOn<T>(o);
        if (!t) {
          if constexpr (requires { T::kTypeName; })
            FailRefType(where, id, T::kTypeName);
          else
            FailRefType(where, id, typeid(T).name());
        }
        v = t;
      }
    });
  }
  static Json Write(const Ref<T>& v, FieldContext& c) {
    T* t = v.Get();
    if (!t) return nullptr;
    return RefIdOf(RefOwner(t), c);
  }
  template <class U>
  static U* FindComponentOn(SceneObject* o);
};

}  // namespace engine

#include "engine/scene/SceneObject.h"

namespace engine {
template <class T>
template <class U>
U* FieldCodec<Ref<T>>::FindComponentOn(SceneObject* o) {
  return o->GetComponent<U>();
}
}  // namespace engine
