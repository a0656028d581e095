/*
 * Turns JSON scene and template files into live scene objects, and writes live objects back out as
 * JSON. Loading runs in a fixed order: parse, build each object while its activation is held,
 * resolve references between objects, then lift the hold and wake what is active. A Build carries
 * the state of one such run, and a template instance nested in a file gets a Build of its own so
 * that its ids stay private. Reading and dumping go through the same Fields methods of the
 * components, and cloning is a dump followed by a load in memory. An error thrown while building
 * or resolving destroys what that run had created and is passed on to the caller. Parsed templates
 * and the list of checked ones are kept for the life of the process in unlocked statics, so calls
 * have to come from one thread at a time.
 */
#include "engine/data/SceneLoader.h"

#include <map>
#include <set>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"

namespace engine {

// The loader builds objects with activation held back until every reference is resolved.
struct LoaderAccess {
  static void Hold(SceneObject& o, bool hold) { o._suspendActivation = hold; }
  // Writes the flag directly, so setting "active" during a build does not go through the object's
  // normal activation path.
  static void SetActiveRaw(SceneObject& o, bool a) { o._activeSelf = a; }
  static void Install(SceneObject& o, std::unique_ptr<Transform> t) { o.InstallTransform(std::move(t)); }
  static void Activate(SceneObject& o, Component* c) { o.ActivateComponent(c); }
  // Also a plain write to the flag; whether the component wakes is decided later, when Activate
  // hands it to its object.
  static void SetEnabledRaw(Component& c, bool e) { c._enabled = e; }
};

namespace {

// A key outside this set fails the load, so a misspelt "chidren" is reported instead of silently
// dropping a subtree. "world" and "comment" are accepted but have no effect on the object that is
// built.
const std::set<std::string> kObjectKeys{"id", "name", "active", "tag", "layer", "transform", "rectTransform",
                                         "components", "children", "template", "world", "comment"};

// Turns both a read failure and a parse failure into SceneDataError with the path in front. The
// codec for TemplateRef catches that type alone, so another exception type would get past its
// message about which template is at fault.
Json ParseFile(const std::string& assetPath) {
  std::string text;
  try {
    text = Assets::ReadText(assetPath);
  } catch (const std::exception& e) {
    throw SceneDataError(assetPath + ": " + e.what());
  }
  try {
    return Json::parse(text);
  } catch (const Json::parse_error& e) {
    throw SceneDataError(assetPath + ": not valid JSON: " + e.what());
  }
}

// Returns a reference into a static map. Map entries stay put when others are inserted, so a
// caller can hold its document while nested templates are being added. Entries are not dropped or
// read again, so a template edited on disk keeps its old content until the process restarts.
const Json& CachedTemplate(const std::string& path) {
  static std::map<std::string, Json> cache;
  auto it = cache.find(path);
  if (it != cache.end()) return it->second;
  Json doc = ParseFile(path);
  // Checked before caching, so a malformed file does not enter the map. Callers index "objects"[0]
  // without testing it again.
  if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array() || doc["objects"].size() != 1)
    throw SceneDataError(path + ": a template file holds exactly one object in \"objects\"");
  return cache.emplace(path, std::move(doc)).first->second;
}

// One file's worth of objects being built: ids are local to it.
struct Build {
  Scene& scene;
  FieldContext ctx;
  // Pointers are borrowed; the scene owns the objects. Included files share this table, while a
  // template instance has its own.
  std::map<std::string, SceneObject*> ids;
  std::vector<SceneObject*> created;  // pre-order
  // References to objects outside the file (clones refer back to the original's world).
  std::map<std::string, SceneObject*> external;
  // Counts nested template instances. Include nesting is counted separately, by the depth argument
  // of BuildList.
  int depth = 0;
};

SceneObject* BuildObject(Build& b, const Json& j, Transform* parent);

// With "rectTransform" the object's transform is replaced before any field is read, so the fields
// land in the new one. This runs before components and children are added, since children are
// parented to the transform that is in place at that time.
void ApplyTransform(Build& b, SceneObject& o, const Json& j) {
  bool rect = j.contains("rectTransform");
  if (rect) {
    auto made = ComponentRegistry::Create("RectTransform");
    auto* rt = dynamic_cast<Transform*>(made.get());
    if (!rt) b.ctx.Fail("\"rectTransform\" needs the interface module (RectTransform is not registered)");
    // Ownership moves from the component pointer to a Transform pointer here. Until this point
    // `made` still owns the object, so the Fail above does not leak it.
    made.release();
    LoaderAccess::Install(o, std::unique_ptr<Transform>(rt));
  }
  const char* key = rect ? "rectTransform" : "transform";
  if (!j.contains(key)) return;
  const Json& t = j[key];
  if (!t.is_object()) b.ctx.Fail(std::string("\"") + key + "\" must be an object");
  b.ctx.component = rect ? "RectTransform" : "Transform";
  FieldVisitor v(t, b.ctx);
  o.transform().Fields(v);
  // Keys that Fields did not ask for are treated as mistakes. The same check follows for
  // components and for a template instance's transform.
  auto unused = v.UnusedKeys();
  if (!unused.empty()) b.ctx.Fail("unknown field '" + unused.front() + "'");
  b.ctx.component.clear();
}

// Keys that are absent leave the object's value alone. That is what lets a template instance run
// this a second time over the template's root and change just what it names.
void ApplyHeader(Build& b, SceneObject& o, const Json& j) {
  auto str = [&](const char* k, std::string& out) {
    if (!j.contains(k)) return;
    if (!j[k].is_string()) b.ctx.Fail(std::string("\"") + k + "\" must be a text");
    out = j[k].get<std::string>();
  };
  str("name", o.name);
  str("tag", o.tag);
  if (j.contains("layer")) {
    // Compared as 64-bit before narrowing: 4294967299 would turn into 3 as a 32-bit int and pass
    // the range check.
    if (!j["layer"].is_number_integer() || j["layer"].get<int64_t>() < 0 || j["layer"].get<int64_t>() > 31)
      b.ctx.Fail("\"layer\" must be a whole number from 0 to 31");
    o.layer = j["layer"].get<int>();
  }
  if (j.contains("active")) {
    if (!j["active"].is_boolean()) b.ctx.Fail("\"active\" must be true or false");
    LoaderAccess::SetActiveRaw(o, j["active"].get<bool>());
  }
}

// An empty id is allowed and leaves the object out of the table, so no reference in the file can
// name it. A repeated id fails, also when the two uses are in different files joined by "include".
void RegisterId(Build& b, SceneObject& o, const std::string& id) {
  if (id.empty()) return;
  if (b.ids.count(id)) b.ctx.Fail("the id '" + id + "' is used twice in this file");
  b.ids[id] = &o;
  o.fileId = id;
}

// Builds the template's one object in a Build of its own, then applies the instance's header,
// transform and id on top. Two instances of one template can therefore both contain an id "door"
// without a clash; the outer file reaches inside by a path of names instead.
SceneObject* BuildTemplateInstance(Build& b, const Json& j, Transform* parent) {
  if (!j["template"].is_string()) b.ctx.Fail("\"template\" must be the path of a template file");
  std::string path = j["template"].get<std::string>();
  // The count passes into the inner Build, so it grows with nesting: sixteen levels are accepted
  // and the seventeenth fails. Without the limit, a template that contains itself would recurse
  // until the stack ran out.
  if (++b.depth > 16) b.ctx.Fail("templates nest too deeply (a template that includes itself?)");
  const Json& doc = CachedTemplate(path);
  Build inner{b.scene, {}, {}, {}, {}, b.depth};
  inner.ctx.file = path;
  // The instance's objects belong to the outer file's list however this ends,
  // so a failure below still cleans them up with the rest.
  struct Adopt {
    Build& outer;
    Build& inner;
    ~Adopt() {
      for (SceneObject* o : inner.created) outer.created.push_back(o);
    }
  } adopt{b, inner};
  SceneObject* root = BuildObject(inner, doc["objects"][0], parent);
  // Resolved here, while the inner id table still exists. The outer file's table is not consulted,
  // so a template cannot depend on the ids of the file that uses it.
  inner.ctx.ResolveAll([&](const std::string& id) -> SceneObject* {
    auto it = inner.ids.find(id);
    return it == inner.ids.end() ? nullptr : it->second;
  });
  // Undone after each instance, so siblings side by side do not add up; only nesting counts.
  --b.depth;
  // The instance's own header and transform override the template root's.
  for (auto& k : j.items())
    if (!kObjectKeys.count(k.key())) b.ctx.Fail("unknown key '" + k.key() + "' on a template instance");
  // Both keys are in kObjectKeys and pass the check above, so they need this refusal of their own.
  if (j.contains("components") || j.contains("children"))
    b.ctx.Fail("a template instance cannot add components or children; make a template for that");
  ApplyHeader(b, *root, j);
  for (const char* key : {"transform", "rectTransform"}) {
    if (!j.contains(key)) continue;
    // An interface template's root is placed by its rectTransform, anything else by its transform.
    bool rootIsRect = std::string(root->transform().TypeName()) != "Transform";
    if (rootIsRect != (std::string(key) == "rectTransform"))
      b.ctx.Fail(std::string("\"") + key + "\" does not fit the template's root, which has " +
                 (rootIsRect ? "a \"rectTransform\"" : "a \"transform\""));
    b.ctx.component = root->transform().TypeName();
    FieldVisitor v(j[key], b.ctx);
    root->transform().Fields(v);
    auto unused = v.UnusedKeys();
    if (!unused.empty()) b.ctx.Fail("unknown field '" + unused.front() + "'");
    b.ctx.component.clear();
  }
  // The root's id from the template file means nothing in the outer file. It is cleared so that
  // the root carries either the instance's id or none.
  root->fileId.clear();
  if (j.contains("id")) RegisterId(b, *root, j["id"].get<std::string>());
  return root;
}

// Builds one entry and its subtree, parents before children, which gives Build::created its order.
// The new object is held and recorded before anything that can fail is read, so a later error
// finds it in the list. Every check relies on Fail not returning.
SceneObject* BuildObject(Build& b, const Json& j, Transform* parent) {
  if (!j.is_object()) b.ctx.Fail("an object entry must be a JSON object");
  std::string id = j.contains("id") && j["id"].is_string() ? j["id"].get<std::string>() : "";
  // An object without a name is named after its id: {"id": "kiosk"} becomes "kiosk". A name of the
  // wrong type also falls back here, just for the error context, and is refused later by
  // ApplyHeader.
  std::string name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : id;
  b.ctx.objectId = id;
  b.ctx.objectName = name;
  if (j.contains("id") && !j["id"].is_string()) b.ctx.Fail("\"id\" must be a text");
  // Handled before the key check and before CreateObject, because an instance has its own key
  // rules and its object is created by the inner Build.
  if (j.contains("template")) {
    SceneObject* root = BuildTemplateInstance(b, j, parent);
    return root;
  }
  for (auto& k : j.items())
    if (!kObjectKeys.count(k.key())) b.ctx.Fail("unknown key '" + k.key() + "'");

  SceneObject* o = b.scene.CreateObject(name, parent);
  LoaderAccess::Hold(*o, true);
  b.created.push_back(o);
  RegisterId(b, *o, id);
  ApplyHeader(b, *o, j);
  ApplyTransform(b, *o, j);

  if (j.contains("components")) {
    if (!j["components"].is_array()) b.ctx.Fail("\"components\" must be a list");
    for (const Json& cj : j["components"]) {
      b.ctx.objectId = id;
      b.ctx.objectName = name;
      if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
        b.ctx.Fail("each component needs a \"type\" (its class name)");
      std::string type = cj["type"].get<std::string>();
      b.ctx.component = type;
      auto comp = ComponentRegistry::Create(type);
      if (!comp) b.ctx.Fail("unknown component type '" + type + "'");
      // Set before Attach, so the component already has its final enabled state when it joins the
      // object.
      if (cj.contains("enabled")) {
        if (!cj["enabled"].is_boolean()) b.ctx.Fail("\"enabled\" must be true or false");
        LoaderAccess::SetEnabledRaw(*comp, cj["enabled"].get<bool>());
      }
      Component* raw = o->Attach(std::move(comp));
      FieldVisitor v(cj, b.ctx);
      raw->Fields(v);
      // These three keys belong to the loader and not to the component, so Fields does not read
      // them and they must be excepted by name.
      auto unused = v.UnusedKeys({"type", "enabled", "comment"});
      if (!unused.empty()) b.ctx.Fail("unknown field '" + unused.front() + "'");
      b.ctx.component.clear();
    }
  }
  if (j.contains("children")) {
    if (!j["children"].is_array()) b.ctx.Fail("\"children\" must be a list");
    for (const Json& cj : j["children"]) {
      BuildObject(b, cj, &o->transform());
      // Building the child changed the shared error context; put back the parent's identity so
      // that later messages name the right object.
      b.ctx.objectId = id;
      b.ctx.objectName = name;
    }
  }
  return o;
}

// Lifts the load-time hold and runs Awake/OnEnable on what is active, parents first.
void Activate(const std::vector<SceneObject*>& created) {
  // The hold comes off every object before the first one wakes, so an Awake that touches another
  // object of the batch does not find it still held.
  for (SceneObject* o : created) LoaderAccess::Hold(*o, false);
  for (SceneObject* o : created) {
    if (!o->activeInHierarchy() || o->IsDestroyRequested()) continue;
    // Works on a copy of the list, because an Awake may attach components and so change the
    // container being walked. The active state is tested again before each component, since the
    // one before may have switched the object off.
    std::vector<Component*> comps;
    for (auto& c : o->components()) comps.push_back(c.get());
    for (Component* c : comps)
      if (o->activeInHierarchy()) LoaderAccess::Activate(*o, c);
  }
}

void FailWithCleanup(Build& b) {
  // A file that fails leaves nothing half-built behind.
  for (SceneObject* o : b.created) LoaderAccess::Hold(*o, false);
  // Destroy is called on the tops of the created trees alone, counting on it to take the children
  // along. If a kiosk and its sign were created, the sign's parent is in the list, so just the
  // kiosk is destroyed. An object placed under an existing parent also counts as a top.
  for (SceneObject* o : b.created)
    if (!o->transform().parent() || std::find(b.created.begin(), b.created.end(), &o->transform().parent()->gameObject()) == b.created.end())
      SceneObject::Destroy(o);
}

// A scene's object list; an entry {"include": "scenes/main/kiosk.json"} splices in
// that file's objects, sharing this file's ids, so one scene can be kept in
// several files that refer to each other.
void BuildList(Build& b, const Json& objects, Transform* parent, std::vector<SceneObject*>& roots, int depth) {
  for (const Json& oj : objects) {
    if (oj.is_object() && oj.contains("include")) {
      if (oj.size() != 1 && !(oj.size() == 2 && oj.contains("comment")))
        b.ctx.Fail("an \"include\" entry holds nothing but the path of the file to include");
      if (!oj["include"].is_string()) b.ctx.Fail("\"include\" must be the path of a scene file");
      std::string path = oj["include"].get<std::string>();
      if (depth > 8) b.ctx.Fail("includes nest too deeply (a file that includes itself?)");
      Json doc = ParseFile(path);
      if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
        throw SceneDataError(path + ": an included file holds \"objects\", a list of objects");
      for (auto& k : doc.items())
        if (k.key() != "objects" && k.key() != "comment") throw SceneDataError(path + ": unknown key '" + k.key() + "'");
      // Messages should name the included file while its objects are built. The old name is
      // restored for the entries that follow; after an error the Build is abandoned, so it does
      // not matter there.
      std::string outer = b.ctx.file;
      b.ctx.file = path;
      BuildList(b, doc["objects"], parent, roots, depth + 1);
      b.ctx.file = outer;
      continue;
    }
    roots.push_back(BuildObject(b, oj, parent));
  }
}

// "id" names an object of this file; "id/Child/Grandchild" reaches into it
// by names, which is how a scene points inside a template instance.
SceneObject* ResolveReference(Build& b, const std::string& ref) {
  auto slash = ref.find('/');
  std::string id = ref.substr(0, slash);
  SceneObject* o = nullptr;
  if (auto it = b.ids.find(id); it != b.ids.end())
    o = it->second;
  else if (auto ex = b.external.find(id); ex != b.external.end())
    o = ex->second;
  if (!o || slash == std::string::npos) return o;
  Transform* t = o->transform().Find(ref.substr(slash + 1));
  return t ? &t->gameObject() : nullptr;
}

// The common path for scenes, templates and clones: build, resolve, activate, and return the
// top-level objects.
std::vector<SceneObject*> BuildAll(Build& b, const Json& objects, Transform* parent) {
  std::vector<SceneObject*> roots;
  try {
    BuildList(b, objects, parent, roots, 0);
    // The context still describes the last object built; left in place, it would be blamed for a
    // reference that belongs to another.
    b.ctx.objectId.clear();
    b.ctx.objectName.clear();
    // Has to wait until the whole list is built, because an object may refer to one that comes
    // later in the file.
    b.ctx.ResolveAll([&](const std::string& ref) { return ResolveReference(b, ref); });
  } catch (...) {
    FailWithCleanup(b);
    throw;
  }
  // Reached only after every object is built and the references are resolved, so no Awake runs on
  // a batch that is going to be thrown away by the catch above.
  Activate(b.created);
  return roots;
}

// A template that the scene data names is built once, unseen, when the name is
// read: one that cannot be built is bad data of the scene that needs it, found
// at load time rather than when the game first needs a player or a visitor.
// The objects go into a scratch scene that never wakes them and is dropped.
void CheckTemplate(const std::string& path) {
  static std::set<std::string> checked;
  // Marked first, so a template that names itself is not built forever.
  if (!checked.insert(path).second) return;
  try {
    const Json& doc = CachedTemplate(path);
    Scene scratch("<template check>", -1);
    Build b{scratch, {}, {}, {}, {}, 0};
    b.ctx.file = path;
    std::vector<SceneObject*> roots;
    // Calls BuildList directly and not BuildAll, which would wake the objects.
    BuildList(b, doc["objects"], nullptr, roots, 0);
    b.ctx.objectId.clear();
    b.ctx.objectName.clear();
    b.ctx.ResolveAll([&](const std::string& ref) { return ResolveReference(b, ref); });
  } catch (...) {
    // The mark is taken back on failure. Otherwise the next scene that names this template would
    // skip the check and load as if the template were good.
    checked.erase(path);
    throw;
  }
}

}  // namespace

// Null and empty text both mean no template and skip the checks. Any other path must exist and
// build, and a failure is reported again through the context of the field that names it, so the
// message covers both the place of use and the cause inside the template.
void FieldCodec<TemplateRef>::Read(const Json& j, TemplateRef& v, FieldContext& c) {
  if (j.is_null()) {
    v.path.clear();
    return;
  }
  if (!j.is_string()) c.Fail(std::string("expected the path of a template file, got ") + JsonTypeName(j));
  v.path = j.get<std::string>();
  if (v.path.empty()) return;
  if (!Assets::Exists(v.path)) c.Fail("no template file '" + v.path + "'");
  try {
    CheckTemplate(v.path);
  } catch (const SceneDataError& e) {
    c.Fail("the template '" + v.path + "' cannot be built: " + e.what());
  }
}

void SceneLoader::LoadInto(Scene& scene, const std::string& assetPath) { LoadJsonInto(scene, ParseFile(assetPath), assetPath); }

void SceneLoader::LoadJsonInto(Scene& scene, const Json& doc, const std::string& label) {
  if (!doc.is_object()) throw SceneDataError(label + ": a scene file is a JSON object");
  for (auto& k : doc.items())
    if (k.key() != "name" && k.key() != "objects" && k.key() != "renderSettings" && k.key() != "buildIndex" &&
        k.key() != "comment")
      throw SceneDataError(label + ": unknown key '" + k.key() + "'");
  if (!doc.contains("objects") || !doc["objects"].is_array())
    throw SceneDataError(label + ": \"objects\" must be a list of objects");
  if (doc.contains("renderSettings")) {
    FieldContext ctx;
    ctx.file = label;
    ctx.component = "renderSettings";
    const Json& rs = doc["renderSettings"];
    if (!rs.is_object()) ctx.Fail("must be an object");
    auto& s = scene.renderSettings;
    // A local type with a Fields method lets the render settings go through the same codec as
    // other field holders. It holds a reference, so values are written straight into the scene.
    // The five names must match those written by Dump.
    struct RS {
      Scene::RenderSettings& s;
      void Fields(FieldVisitor& v) {
        v("ambient", s.ambient);
        v("fog", s.fog);
        v("fogColor", s.fogColor);
        v("fogDensity", s.fogDensity);
        v("background", s.background);
      }
    } wrap{s};
    FieldCodec<RS>::Read(rs, wrap, ctx);
  }
  Build b{scene, {}, {}, {}, {}, 0};
  b.ctx.file = label;
  BuildAll(b, doc["objects"], nullptr);
}

SceneObject* SceneLoader::Instantiate(const TemplateRef& tmpl, Scene& scene, Transform* parent) {
  const Json& doc = CachedTemplate(tmpl.path);
  Build b{scene, {}, {}, {}, {}, 0};
  b.ctx.file = tmpl.path;
  // CachedTemplate has made sure that the list has exactly one entry, and the first root is the
  // one returned.
  return BuildAll(b, doc["objects"], parent).front();
}

SceneObject* SceneLoader::Instantiate(const TemplateRef& tmpl, Vec3 position, Quat rotation, Scene& scene,
                                      Transform* parent) {
  // Place it before it wakes, so Awake already sees its pose.
  const Json& doc = CachedTemplate(tmpl.path);
  // The cached document is shared by every later use of the template, so the pose goes into a
  // copy.
  Json copy = doc["objects"];
  FieldContext wctx;
  // On a missing key, operator[] inserts a null, which the next line turns into an empty object.
  // Other transform fields the template has, such as a scale, stay as they are.
  Json& t = copy[0]["transform"];
  if (!t.is_object()) t = Json::object();
  t["position"] = FieldCodec<Vec3>::Write(position, wctx);
  t["rotation"] = Json::array({rotation.x, rotation.y, rotation.z, rotation.w});
  Build b{scene, {}, {}, {}, {}, 0};
  b.ctx.file = tmpl.path;
  SceneObject* o = BuildAll(b, copy, parent).front();
  if (parent) {
    o->transform().SetPosition(position);
    o->transform().SetRotation(rotation);
  }
  return o;
}

// Recursive counterpart of BuildObject, using keys that the loader accepts. Values equal to the
// loader's defaults, such as an empty tag, layer 0 or an enabled component, are left out. Objects
// and components waiting for destruction are skipped.
Json SceneLoader::DumpObject(const SceneObject& o, FieldContext& ctx) {
  Json j = Json::object();
  j["id"] = ctx.idOf ? ctx.idOf(&o) : o.fileId;
  j["name"] = o.name;
  j["active"] = o.activeSelf();
  if (!o.tag.empty()) j["tag"] = o.tag;
  if (o.layer) j["layer"] = o.layer;
  ctx.objectName = o.name;
  Json t = Json::object();
  {
    // Given a pointer, the visitor writes into the JSON; given a const reference, as in the
    // loader, it reads. A field listed in Fields is thus both saved and loaded.
    FieldVisitor v(&t, ctx);
    o.transform().Fields(v);
  }
  bool rect = std::string(o.transform().TypeName()) != "Transform";
  j[rect ? "rectTransform" : "transform"] = t;
  Json w = Json::object();
  w["position"] = FieldCodec<Vec3>::Write(o.transform().position(), ctx);
  w["rotation"] = FieldCodec<Quat>::Write(o.transform().rotation(), ctx);
  w["scale"] = FieldCodec<Vec3>::Write(o.transform().lossyScale(), ctx);
  j["world"] = w;
  Json comps = Json::array();
  for (auto& c : o.components()) {
    // The transform is also in the component list, but it has been written under its own key
    // above.
    if (c.get() == &o.transform() || c->IsDestroyRequested()) continue;
    Json cj = Json::object();
    cj["type"] = c->TypeName();
    if (!c->enabled()) cj["enabled"] = false;
    ctx.component = c->TypeName();
    FieldVisitor v(&cj, ctx);
    c->Fields(v);
    comps.push_back(cj);
  }
  ctx.component.clear();
  if (!comps.empty()) j["components"] = comps;
  Json kids = Json::array();
  for (Transform* ch : o.transform().children())
    if (!ch->gameObject().IsDestroyRequested()) kids.push_back(DumpObject(ch->gameObject(), ctx));
  if (!kids.empty()) j["children"] = kids;
  return j;
}

namespace {
// Ids for a dump: file ids where they are unique, generated ones elsewhere.
std::function<std::string(const SceneObject*)> MakeIdTable(const std::vector<const SceneObject*>& objs,
                                                           std::shared_ptr<std::map<const SceneObject*, std::string>> t) {
  // File ids can repeat within a scene, since each template instance brings its own set. If two
  // objects have the id "door" and one has "kiosk", the first two become "#1" and "#2" and the
  // third stays "kiosk".
  std::map<std::string, int> uses;
  for (auto* o : objs)
    if (!o->fileId.empty()) uses[o->fileId]++;
  int n = 0;
  for (auto* o : objs) (*t)[o] = (!o->fileId.empty() && uses[o->fileId] == 1) ? o->fileId : "#" + std::to_string(++n);
  // The lambda shares ownership of the table, so it stays valid after this function returns. An
  // object that is not in the table gets a marker with its name in place of an id.
  return [t](const SceneObject* o) {
    auto it = t->find(o);
    return it == t->end() ? std::string("#outside:") + o->name : it->second;
  };
}
}  // namespace

Json SceneLoader::Dump(const Scene& scene) {
  std::vector<const SceneObject*> objs;
  for (auto& o : scene.AllObjects())
    if (!o->IsDestroyRequested()) objs.push_back(o.get());
  FieldContext ctx;
  ctx.file = scene.path;
  // The table is complete before the first object is dumped, because a field may refer to an
  // object that is written later.
  ctx.idOf = MakeIdTable(objs, std::make_shared<std::map<const SceneObject*, std::string>>());
  Json doc = Json::object();
  doc["name"] = scene.name();
  doc["buildIndex"] = scene.buildIndex();
  Json rs = Json::object();
  const auto& s = scene.renderSettings;
  rs["ambient"] = FieldCodec<Color>::Write(s.ambient, ctx);
  rs["fog"] = s.fog;
  rs["fogColor"] = FieldCodec<Color>::Write(s.fogColor, ctx);
  rs["fogDensity"] = s.fogDensity;
  rs["background"] = FieldCodec<Color>::Write(s.background, ctx);
  doc["renderSettings"] = rs;
  Json arr = Json::array();
  for (SceneObject* r : scene.RootObjects()) arr.push_back(DumpObject(*r, ctx));
  doc["objects"] = arr;
  return doc;
}

// Copies a subtree by dumping it with temporary ids and building the result in the original's
// scene. A null parent puts the copy beside the original, under the same parent.
SceneObject* SceneLoader::Clone(const SceneObject& original, Transform* parent) {
  std::vector<const SceneObject*> inside;
  std::vector<const SceneObject*> stack{&original};
  while (!stack.empty()) {
    auto* o = stack.back();
    stack.pop_back();
    inside.push_back(o);
    for (Transform* c : o->transform().children()) stack.push_back(&c->gameObject());
  }
  auto table = std::make_shared<std::map<const SceneObject*, std::string>>();
  // Names every object of the subtree up front, the original being "c0". RegisterId stores these
  // as the copies' file ids, so two clones in one scene can both carry "c0"; Dump then gives them
  // generated ids.
  for (size_t i = 0; i < inside.size(); ++i) (*table)[inside[i]] = "c" + std::to_string(i);
  Build b{*original.scene(), {}, {}, {}, {}, 0};
  // References out of the copied subtree keep pointing at the same objects.
  FieldContext ctx;
  // Called for each object the dump has to name. One outside the subtree is recorded in b.external
  // under the next free key, "@0", then "@1", and ResolveReference later maps that key back to the
  // same object. It captures `b` by reference, so the Build must be declared first and be the one
  // used for the load.
  ctx.idOf = [table, &b](const SceneObject* o) {
    auto it = table->find(o);
    if (it != table->end()) return it->second;
    std::string id = "@" + std::to_string(b.external.size());
    b.external[id] = const_cast<SceneObject*>(o);
    return id;
  };
  Json j = DumpObject(original, ctx);
  // Dumps carry world poses for readers; the loader does not take them.
  std::function<void(Json&)> strip = [&](Json& x) {
    x.erase("world");
    if (x.contains("children"))
      for (auto& c : x["children"]) strip(c);
  };
  strip(j);
  b.ctx.file = "<copy of " + original.name + ">";
  Json list = Json::array({j});
  return BuildAll(b, list, parent ? parent : original.transform().parent()).front();
}

}  // namespace engine
