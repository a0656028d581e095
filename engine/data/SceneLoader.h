#pragma once
// Scene and template files (JSON). A file holds
//   { "name": "Main", "renderSettings": {...}, "objects": [ OBJECT, ... ] }
// and an object is
//   { "id": "lamp1", "name": "Street Lamp", "active": true, "tag": "", "layer": 0,
//     "transform": { "position": [x,y,z], "rotation": [ex,ey,ez], "scale": [x,y,z] },
//       (or "rectTransform": {...} for interface elements: the RectTransform's fields)
//     "components": [ { "type": "Light", "enabled": true, ...fields... }, ... ],
//     "children": [ OBJECT, ... ] }
// or an instance of a template file, with overrides of the root's name, id,
// active flag and transform:
//   { "template": "templates/street_lamp.json", "id": "lamp2", "transform": {...} }
// A template file has the same form with exactly one object in "objects".
// In a scene's list, { "include": "scenes/main/kiosk.json" } splices in the
// objects of another file (just { "objects": [...] }) with the same ids, so a
// scene can be split by subsystem and its parts can refer to each other.
// Ids are local to their file; references (Ref fields) name ids, or
// "id/Child/Grandchild" to reach an object inside an instance by names. Bad data throws
// SceneDataError naming the file, the object and the field.
#include <string>

#include "engine/data/Fields.h"
#include "engine/scene/Scene.h"

namespace engine {

// A field that names a template file (visitor or item templates).
struct TemplateRef {
  std::string path;
  bool empty() const { return path.empty(); }
  bool operator==(const TemplateRef&) const = default;
};
template <>
struct FieldCodec<TemplateRef> {
  static void Read(const Json& j, TemplateRef& v, FieldContext& c);
  static Json Write(const TemplateRef& v, FieldContext&) { return v.path; }
};

class SceneLoader {
 public:
  // Adds the objects of a scene file to the scene and activates them
  // (Awake/OnEnable in file order) once every reference is resolved.
  static void LoadInto(Scene& scene, const std::string& assetPath);
  static void LoadJsonInto(Scene& scene, const Json& doc, const std::string& fileLabel);

  // Creates a copy of a template at run time; returns its root object.
  static SceneObject* Instantiate(const TemplateRef& tmpl, Scene& scene, Transform* parent = nullptr);
  static SceneObject* Instantiate(const TemplateRef& tmpl, Vec3 position, Quat rotation, Scene& scene,
                                  Transform* parent = nullptr);
  // A copy of a live object and its children (through its dump).
  static SceneObject* Clone(const SceneObject& original, Transform* parent = nullptr);

  // The scene in the file format, with world transforms added ("world") so the
  // end state of a run can be read.
  static Json Dump(const Scene& scene);
  static Json DumpObject(const SceneObject& obj, FieldContext& ctx);
};

}  // namespace engine
