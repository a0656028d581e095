/*
 * Loads small JSON scenes into an empty scene and checks the objects built, the references between
 * them, or the error text. Two components registered here stand for game code: the loader finds
 * them by type name and fills them through their Fields methods. The fixture's Load turns a
 * SceneDataError into a string, so an empty string means success. Tests that need templates or
 * includes write them to a temporary directory, put it in front of the asset roots before loading,
 * and restore the roots afterwards because those are shared by the whole process.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Assets.h"
#include "engine/data/SceneLoader.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"

using namespace engine;

namespace {
enum class Mood { Calm, Tense, Panic };
}
// The names stand in the order of the enumerators, and the loader's error for an unknown value
// lists them in this same order.
LO_ENUM_NAMES(Mood, "Calm", "Tense", "Panic");

namespace {
// A plain struct nested in a component's list. Its own Fields lets the loader descend into it,
// which is how an error can point at 'lines[0].speaker'.
struct Line {
  std::string speaker;
  std::vector<std::string> words;
  void Fields(FieldVisitor& v) {
    v("speaker", speaker);
    v("words", words);
  }
};

class Holder : public Component {
  LO_COMPONENT(Holder)
 public:
  int count = 0;
  float speed = 1;
  bool flag = false;
  std::string label;
  Vec3 offset;
  Color tint;
  Mood mood = Mood::Calm;
  std::vector<Line> lines;
  Ref<SceneObject> target;
  // Written in JSON as an object id, but it resolves to the Holder on that object, so naming an
  // object without one is an error.
  Ref<Holder> partner;
  std::vector<Ref<Transform>> points;
  // Records what Awake saw. Looking at partner after the load could not tell whether it was set
  // before or after waking.
  bool partnerSetInAwake = false;
  void Awake() override { partnerSetInAwake = static_cast<bool>(partner); }
  // The strings are the JSON keys. A key in the data that is not visited here is refused, as the
  // misspelt 'cuont' case shows.
  void Fields(FieldVisitor& v) override {
    v("count", count);
    v("speed", speed);
    v("flag", flag);
    v("label", label);
    v("offset", offset);
    v("tint", tint);
    v("mood", mood);
    v("lines", lines);
    v("target", target);
    v("partner", partner);
    v("points", points);
  }
};
LO_REGISTER_COMPONENT(Holder);

// Carries nothing but a template reference, enough to make the loader check that the named
// template can be built.
class Spawner : public Component {
  LO_COMPONENT(Spawner)
 public:
  TemplateRef item;
  void Fields(FieldVisitor& v) override { v("item", item); }
};
LO_REGISTER_COMPONENT(Spawner);

struct SceneLoaderTest : ::testing::Test {
  Engine engine;
  // Declared after engine because members are initialised in declaration order and this one calls
  // into it.
  Scene* scene = engine.CreateEmptyScene("test");
  // Returns the message of a SceneDataError, or an empty string when the load succeeds. Other
  // exceptions pass through and fail the test.
  std::string Load(const char* text) {
    try {
      SceneLoader::LoadJsonInto(*scene, Json::parse(text), "fixture.json");
    } catch (const SceneDataError& e) {
      return e.what();
    }
    return "";
  }
};
}  // namespace

TEST_F(SceneLoaderTest, FillsFieldsAndResolvesForwardReferencesBeforeAwake) {
  // Object "a" names "b" three times before "b" appears in the file, so references can only be
  // resolved once the objects exist.
  ASSERT_EQ(Load(R"({"objects": [
    {"id": "a", "name": "Alpha", "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0]},
     "components": [{"type": "Holder", "count": 3, "speed": 2.5, "flag": true, "label": "hi",
       "offset": [0, 1, 0], "tint": "#FF000080", "mood": "Panic", "partner": "b", "target": "b",
       "points": ["a", "b"], "lines": [{"speaker": "Client", "words": ["one", "two"]}]}]},
    {"id": "b", "name": "Beta", "active": false, "components": [{"type": "Holder", "enabled": false}]}
  ]})"), "");
  auto* a = scene->Find("Alpha")->GetComponent<Holder>();
  auto* b = scene->Find("Beta")->GetComponent<Holder>();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->count, 3);
  EXPECT_FLOAT_EQ(a->speed, 2.5f);
  EXPECT_EQ(a->mood, Mood::Panic);
  // The last two hex digits are alpha: 0x80 is 128, and 128 / 255 is about 0.502.
  EXPECT_NEAR(a->tint.a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(a->lines.at(0).words.at(1), "two");
  EXPECT_TRUE(a->partnerSetInAwake) << "references are resolved before anything wakes";
  EXPECT_EQ(a->partner.Get(), b);
  // A Ref<Transform> is also written as an object id; entry 1 is "b", so it must hold the address
  // of that object's transform.
  EXPECT_EQ(a->points.at(1).Get(), &b->transform());
  EXPECT_FALSE(b->enabled());
  EXPECT_FALSE(scene->Find("Beta")->activeSelf());
  // Fits a forward axis of -Z: (0, 0, -1) turned 90 degrees about Y becomes (-1, 0, 0).
  EXPECT_NEAR(a->transform().forward().x, -1, 1e-5);
}

TEST_F(SceneLoaderTest, BadDataNamesFileObjectAndField) {
  struct Case {
    const char* json;
    const char* expected;
  };
  // Each expected text is searched for as a part of the message, so some rows give only the piece
  // they are about. The first row spells out the full chain of file, object, id, component and
  // field.
  const Case cases[] = {
      {R"({"objects": [{"id": "k", "name": "Kiosk", "components": [{"type": "Holder", "count": "three"}]}]})",
       "fixture.json: object 'Kiosk' (id 'k'), component Holder, field 'count': expected a whole number, got a text"},
      {R"({"objects": [{"name": "Kiosk", "components": [{"type": "Holder", "cuont": 3}]}]})",
       "object 'Kiosk', component Holder: unknown field 'cuont'"},
      {R"({"objects": [{"name": "Kiosk", "components": [{"type": "Hodler"}]}]})", "unknown component type 'Hodler'"},
      {R"({"objects": [{"name": "Kiosk", "components": [{"type": "Holder", "partner": "ghost"}]}]})",
       "field 'partner': no object with id 'ghost'"},
      {R"({"objects": [{"id": "x", "name": "X"}, {"name": "K", "components": [{"type": "Holder", "partner": "x"}]}]})",
       "object 'x' has no Holder component"},
      {R"({"objects": [{"name": "K", "components": [{"type": "Holder", "mood": "Angry"}]}]})",
       "unknown value \"Angry\" (expected one of Calm, Tense, Panic)"},
      {R"({"objects": [{"name": "K", "components": [{"type": "Holder", "lines": [{"speaker": 5}]}]}]})",
       "field 'lines[0].speaker': expected a text"},
      {R"({"objects": [{"id": "d", "name": "A"}, {"id": "d", "name": "B"}]})", "the id 'd' is used twice"},
      {R"({"objects": [{"name": "A", "transform": {"position": [1, 2]}}]})",
       "component Transform, field 'position': expected [x, y, z], got a list of 2"},
      {R"({"objectz": []})", "fixture.json: unknown key 'objectz'"},
      // Beyond the field's type: converting would be undefined behaviour.
      {R"({"objects": [{"name": "K", "components": [{"type": "Holder", "count": 1e18}]}]})",
       "object 'K', component Holder, field 'count': the number 1e+18 is out of range (-2147483648 to 2147483647)"},
      {R"({"objects": [{"name": "K", "components": [{"type": "Holder", "count": 1e30}]}]})",
       "field 'count': the number 1e+30 is out of range"},
      {R"({"objects": [{"name": "K", "components": [{"type": "Holder", "count": 3000000000}]}]})",
       "field 'count': the number 3000000000 is out of range"},
      {R"({"objects": [{"name": "K", "components": [{"type": "Holder", "mood": 99999999999}]}]})",
       "field 'mood': the number 99999999999 is out of range"},
      {R"({"objects": [{"name": "K", "components": [{"type": "Holder", "speed": 1e39}]}]})",
       "field 'speed': the number 1e+39 is out of range"},
      {R"({"objects": [{"name": "K", "transform": {"position": [0, 1e39, 0]}}]})",
       "field 'position[1]': the number 1e+39 is out of range"},
      {R"({"objects": [{"name": "K", "layer": 4294967296}]})", "\"layer\" must be a whole number from 0 to 31"},
      // The instance's objects are already built when its own transform fails.
      {R"({"objects": [{"template": "templates/street_lamp.json", "transform": {"postion": [1, 0, 0]}}]})",
       "component Transform: unknown field 'postion'"},
  };
  for (const Case& c : cases) {
    // The cases share one scene. A load that wrongly succeeds returns an empty string, in which
    // the expected text cannot be found, so it fails too.
    std::string err = Load(c.json);
    EXPECT_NE(err.find(c.expected), std::string::npos) << "got: " << err << "\nwanted: " << c.expected;
  }
  // The count is taken after a frame has run, so it covers what remains once the engine has
  // stepped past the failed loads.
  engine.Frame(1 / 60.f);
  EXPECT_EQ(scene->RootObjects().size(), 0u) << "a file that fails leaves nothing half-built";
}

TEST_F(SceneLoaderTest, TemplatesInstantiateWithLocalIdsAndDumpRoundTrips) {
  namespace fs = std::filesystem;
  // The process id keeps test processes running at the same time out of each other's files.
  fs::path dir = fs::temp_directory_path() / ("lo_loader_" + std::to_string(::getpid()));
  fs::create_directories(dir / "templates");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the loader reads it.
  std::ofstream(dir / "templates" / "pair.json") << R"({"objects": [{"id": "root", "name": "Pair",
      "components": [{"type": "Holder", "partner": "kid"}],
      "children": [{"id": "kid", "name": "Kid", "transform": {"position": [0, 1, 0]},
                    "components": [{"type": "Holder", "count": 7}]}]}]})";
  Assets::AddRootFront(dir.string());
  // Both instances contain the local id "kid". In "p1/Kid" the first part is the id of the
  // instance, while the second matches the child's name, not its id.
  ASSERT_EQ(Load(R"({"objects": [
    {"template": "templates/pair.json", "id": "p1", "name": "First", "transform": {"position": [5, 0, 0]}},
    {"template": "templates/pair.json", "id": "p2", "name": "Second"},
    {"name": "User", "components": [{"type": "Holder", "target": "p2", "partner": "p1/Kid"}]}
  ]})"), "");
  EXPECT_EQ(scene->Find("User")->GetComponent<Holder>()->partner->count, 7) << "a path reaches inside an instance";
  SceneObject* first = scene->Find("First");
  SceneObject* second = scene->Find("Second");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->GetComponent<Holder>()->partner->count, 7);
  // Both partners have a count of 7, so only the differing pointers prove that each instance
  // resolved "kid" to its own child.
  EXPECT_NE(first->GetComponent<Holder>()->partner.Get(), second->GetComponent<Holder>()->partner.Get());
  // Kid sits at local x 0 under a parent moved to x 5, so its world x is 5.
  EXPECT_NEAR(first->transform().Find("Kid")->position().x, 5, 1e-5);
  EXPECT_EQ(scene->Find("User")->GetComponent<Holder>()->target.Get(), second);

  // Run-time copies from the template.
  SceneObject* third = SceneLoader::Instantiate(TemplateRef{"templates/pair.json"}, {0, 0, 9}, Quat(), *scene);
  EXPECT_NEAR(third->transform().position().z, 9, 1e-5);
  EXPECT_EQ(third->GetComponent<Holder>()->partner->count, 7);

  // A dump loads back into the same shape.
  Json dump = SceneLoader::Dump(*scene);
  // A separate engine, so references in the copy cannot be met by objects of the first scene.
  Engine other;
  Scene* copy = other.CreateEmptyScene("copy");
  SceneLoader::LoadJsonInto(*copy, dump, "dump.json");
  EXPECT_EQ(copy->AllObjects().size(), scene->AllObjects().size());
  SceneObject* user = copy->Find("User");
  ASSERT_TRUE(user);
  EXPECT_EQ(user->GetComponent<Holder>()->target->name, "Second");
  EXPECT_EQ(dump["objects"][0]["world"]["position"][0], 5.0);

  // A clone's inner references point into the clone, outer ones stay.
  SceneObject* clone = SceneLoader::Clone(*scene->Find("User"));
  // The target lies outside the cloned object, so the clone keeps pointing at the same instance.
  EXPECT_EQ(clone->GetComponent<Holder>()->target.Get(), second);
  SceneObject* pairClone = SceneLoader::Clone(*first);
  // Kid's parent must be the clone's transform; a reference still aimed at the original Kid would
  // give the original's.
  EXPECT_EQ(pairClone->GetComponent<Holder>()->partner->gameObject().transform().parent(), &pairClone->transform());
  // The roots outlive this test, and others load templates from the usual ones.
  Assets::SetRoots({LO_GENERATED_ASSETS, LO_SOURCE_ASSETS});
  fs::remove_all(dir);
}

// A template the scene names is checked when the scene loads: a broken one
// (the player's, a visitor's) would otherwise leave a game running without it.
TEST_F(SceneLoaderTest, ATemplateThatCannotBeBuiltFailsTheSceneThatNamesIt) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("lo_tmplcheck_" + std::to_string(::getpid()));
  fs::create_directories(dir / "templates");
  // The unknown type sits on a child, so checking only the template's root object would miss it.
  std::ofstream(dir / "templates" / "broken.json") << R"({"objects": [{"name": "Visitor",
      "children": [{"name": "Body", "components": [{"type": "Hodler"}]}]}]})";
  // The template spawns itself, so a check that followed template references without end would
  // never return.
  std::ofstream(dir / "templates" / "self.json") << R"({"objects": [{"name": "Self",
      "components": [{"type": "Spawner", "item": "templates/self.json"}]}]})";
  Assets::AddRootFront(dir.string());
  std::string err = Load(R"({"objects": [{"name": "Spawner", "components": [
      {"type": "Spawner", "item": "templates/broken.json"}]}]})");
  // The message nests two places: first the scene field that names the template, then the file,
  // object and component inside the template that failed.
  EXPECT_NE(err.find("fixture.json: object 'Spawner', component Spawner, field 'item': the template "
                     "'templates/broken.json' cannot be built: templates/broken.json: object 'Body', "
                     "component Hodler: unknown component type 'Hodler'"),
            std::string::npos)
      << err;
  EXPECT_EQ(Load(R"({"objects": [{"name": "Spawner", "components": [
      {"type": "Spawner", "item": "templates/self.json"}]}]})"), "") << "a template may name itself";
  Assets::SetRoots({LO_GENERATED_ASSETS, LO_SOURCE_ASSETS});
  fs::remove_all(dir);
}

TEST_F(SceneLoaderTest, IncludedFilesShareIdsBothWaysAndNameThemselvesInErrors) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("lo_include_" + std::to_string(::getpid()));
  fs::create_directories(dir / "parts");
  // "b" is not defined in this file, only in the scene that includes it, while that scene's B
  // refers back to "a".
  std::ofstream(dir / "parts" / "a.json") << R"({"objects": [
      {"id": "a", "name": "A", "components": [{"type": "Holder", "partner": "b"}]}]})";
  std::ofstream(dir / "parts" / "bad.json") << R"({"objects": [
      {"id": "x", "name": "X", "components": [{"type": "Holder", "count": true}]}]})";
  Assets::AddRootFront(dir.string());
  ASSERT_EQ(Load(R"({"objects": [
    {"include": "parts/a.json"},
    {"id": "b", "name": "B", "components": [{"type": "Holder", "partner": "a", "count": 2}]}
  ]})"), "");
  // A count of 2 identifies B, the only object given that value.
  EXPECT_EQ(scene->Find("A")->GetComponent<Holder>()->partner->count, 2);
  EXPECT_EQ(scene->Find("B")->GetComponent<Holder>()->partner->gameObject().name, "A");
  std::string err = Load(R"({"objects": [{"include": "parts/bad.json"}]})");
  // The error starts from the included file, where the mistake is, and not just from fixture.json.
  EXPECT_NE(err.find("parts/bad.json: object 'X' (id 'x'), component Holder, field 'count'"), std::string::npos) << err;
  err = Load(R"({"objects": [{"include": "parts/missing.json"}]})");
  EXPECT_NE(err.find("parts/missing.json"), std::string::npos) << err;
  Assets::SetRoots({LO_GENERATED_ASSETS, LO_SOURCE_ASSETS});
  fs::remove_all(dir);
}
