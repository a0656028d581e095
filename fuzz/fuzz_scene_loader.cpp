// Scene and template files as an editor or a hand edit might leave them. Bad
// data is a SceneDataError naming the file, object and field, and leaves
// nothing half-built; data that loads dumps to a file that loads again into
// the same objects and components.
#include <string>
#include <vector>

#include "engine/data/SceneLoader.h"
#include "engine/scene/Engine.h"
#include "fuzz/FuzzSupport.h"

using namespace engine;

namespace {
// Names and component types, depth first: what a round trip must keep.
void Shape(const Json& objects, std::vector<std::string>& out) {
  for (const Json& o : objects) {
    out.push_back("object " + o.value("name", std::string()));
    if (o.contains("components"))
      for (const Json& c : o["components"]) out.push_back("component " + c.value("type", std::string()));
    if (o.contains("children")) {
      out.push_back("(");
      Shape(o["children"], out);
      out.push_back(")");
    }
  }
}

std::vector<std::string> ShapeOf(const Json& dump) {
  std::vector<std::string> out;
  Shape(dump["objects"], out);
  return out;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Json doc = Json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return 0;

  Json dump;
  {
    Engine e;
    Scene* scene = e.CreateEmptyScene("fuzz", 1);
    try {
      SceneLoader::LoadJsonInto(*scene, doc, "fuzz.json");
    } catch (const SceneDataError& err) {
      // "<file>: <what is wrong>", the file being this one, an include or a template.
      FUZZ_CHECK(std::string(err.what()).find(": ") != std::string::npos, "an error names the file");
      // Nothing of a refused file stays in the scene once the frame ends.
      e.Frame(1.0f / 60.0f);
      FUZZ_CHECK(scene->RootObjects().empty(), "a refused file leaves nothing behind");
      return 0;
    }
    dump = SceneLoader::Dump(*scene);
  }
  Engine e;
  Scene* scene = e.CreateEmptyScene("again", 1);
  try {
    SceneLoader::LoadJsonInto(*scene, dump, "dump.json");
  } catch (const SceneDataError& err) {
    std::fprintf(stderr, "%s\n", err.what());
    FUZZ_CHECK(false, "a dump of a loaded scene loads again");
  }
  FUZZ_CHECK(ShapeOf(SceneLoader::Dump(*scene)) == ShapeOf(dump), "the same objects and components come back");
  return 0;
}
