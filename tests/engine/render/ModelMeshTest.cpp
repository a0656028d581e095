// Static meshes out of model files: a small fixture .glb, broken and missing
// files, and the props file the item templates draw with. No GL here (the
// drawing itself is in FilmAndModelGlTest).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/data/GltfModel.h"
#include "engine/data/SceneLoader.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelMeshes.h"
#include "engine/scene/Engine.h"

#include "tests/engine/render/ModelFixture.h"

using namespace engine;

namespace {

// Gives each test a private asset folder, an empty model cache and a fresh engine, and puts the
// global log, root and cache state back afterwards.
class ModelMeshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetQuiet(true);
    oldRoots = Assets::Roots();
    // The process id keeps test processes running side by side out of each other's folder.
    dir = std::filesystem::temp_directory_path() / ("lo_model_mesh_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "models");
    // Goes in front of the existing roots, not in their place: the props test writes no file and
    // still has to find models/props.glb through the old ones.
    Assets::AddRootFront(dir.string());
    // The cache is global and several tests use the name models/tile.glb, so each must start
    // without entries left by another.
    ModelMeshes::Clear();
    engine = std::make_unique<Engine>();
    scene = engine->CreateEmptyScene("models");
  }
  void TearDown() override {
    // The engine goes first, since its renderers hand out pointers to cached entries; only then
    // are the cache, the roots and the folder cleared away.
    engine->Shutdown();
    engine.reset();
    ModelMeshes::Clear();
    Assets::SetRoots(oldRoots);
    std::filesystem::remove_all(dir);
    Log::SetQuiet(false);
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    // The stream is a temporary, so the file is flushed and closed by the end of this statement
    // and can be loaded at once.
    std::ofstream(dir / "models" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // Adds a new object on every call, so two calls with the same names give two separate renderers.
  // Nothing here checks the names; the tests do that through modelEntry().
  MeshRenderer* Renderer(const std::string& model, const std::string& mesh) {
    auto* r = scene->CreateObject("Prop")->AddComponent<MeshRenderer>();
    r->model = model;
    r->modelMesh = mesh;
    return r;
  }

  std::vector<std::string> oldRoots;
  std::filesystem::path dir;
  std::unique_ptr<Engine> engine;
  Scene* scene = nullptr;
};

}  // namespace

TEST_F(ModelMeshTest, FixtureMeshLoadsOnceWithItsColourAndBounds) {
  Write("tile.glb", test_models::TileGlb());
  MeshRenderer* a = Renderer("models/tile.glb", "Tile");
  MeshRenderer* b = Renderer("models/tile.glb", "Tile");
  const ModelMeshEntry* e = a->modelEntry();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(b->modelEntry(), e) << "one copy for every renderer of the same mesh";
  EXPECT_EQ(e->data.vertexCount(), 4u);
  EXPECT_EQ(e->data.triangleCount(), 2u);
  // Extents are half sizes: x runs from -1 to 1, giving 1, and the flat tile has 0 in y.
  EXPECT_NEAR(a->localBounds().extents.x, 1.0f, 1e-5f);
  EXPECT_NEAR(a->localBounds().extents.y, 0.0f, 1e-5f);
  EXPECT_NEAR(a->localBounds().center.y, 0.5f, 1e-5f) << "the mesh's own coordinates";
  EXPECT_FLOAT_EQ(e->baseColor.r, 1.0f);
  EXPECT_FLOAT_EQ(e->baseColor.g, 0.0f);
  // Compares addresses: the renderer must use the cached mesh itself, not a copy.
  EXPECT_EQ(&a->meshData(), &e->data);
  // A renderer without a model keeps its primitive.
  auto* box = scene->CreateObject("Box")->AddComponent<MeshRenderer>();
  EXPECT_EQ(box->modelEntry(), nullptr);
  EXPECT_EQ(&box->meshData(), &MeshRenderer::SharedMesh(PrimitiveType::Box));
}

TEST_F(ModelMeshTest, BadModelsAreOneErrorNamingTheFileAndDrawNothing) {
  std::vector<uint8_t> good = test_models::TileGlb();
  Write("tile.glb", good);
  // Half the bytes end inside the JSON chunk, while the header still states the full length.
  Write("cut.glb", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2)));
  Write("text.glb", {'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'd', 'e', 'l'});
  struct Case {
    const char* file;
    const char* mesh;
    const char* named;  // what the one error must name
  };
  // The last case has a sound file and only a wrong mesh name, so there the error must quote the
  // mesh.
  const Case cases[] = {
      {"models/missing.glb", "Tile", "models/missing.glb"},
      {"models/cut.glb", "Tile", "cut.glb"},
      {"models/text.glb", "Tile", "text.glb"},
      {"models/tile.glb", "Nope", "\"Nope\""},
  };
  for (const Case& c : cases) {
    // A new capture for each case, so the count below covers that case alone.
    LogCapture log;
    MeshRenderer* r = Renderer(c.file, c.mesh);
    EXPECT_EQ(r->modelEntry(), nullptr) << c.file;
    EXPECT_EQ(r->meshData().vertexCount(), 0u) << c.file << ": nothing drawn, not a stand-in box";
    // The failure has to be remembered: a second try that logged again would make the count 2.
    Renderer(c.file, c.mesh)->modelEntry();  // asked again by another renderer
    int errors = 0;
    for (const LogLine& l : log.Lines())
      if (l.level == LogLevel::Error) {
        ++errors;
        EXPECT_NE(l.text.find(c.named), std::string::npos) << l.text;
      }
    EXPECT_EQ(errors, 1) << c.file << " " << c.mesh;
  }
}

TEST_F(ModelMeshTest, SceneDataNamesAModelAndItsMesh) {
  Write("tile.glb", test_models::TileGlb());
  SceneLoader::LoadJsonInto(*scene, Json::parse(R"({"objects": [{"name": "T", "components": [
      {"type": "MeshRenderer", "model": "models/tile.glb", "modelMesh": "Tile", "color": [0.5, 0.5, 0.5]}]}]})"),
                            "tile.json");
  MeshRenderer* r = scene->Find("T")->GetComponent<MeshRenderer>();
  ASSERT_NE(r, nullptr);
  EXPECT_NE(r->modelEntry(), nullptr);
  // A model without modelMesh is refused while the scene loads, not left to show up when it is
  // drawn.
  EXPECT_THROW(SceneLoader::LoadJsonInto(*scene, Json::parse(R"({"objects": [{"name": "U", "components": [
      {"type": "MeshRenderer", "model": "models/tile.glb"}]}]})"),
                                         "half.json"),
               SceneDataError);
}

// The props the item templates draw: each is in the file with its picture and
// fits the collider the template gives it (metres, x y z; the cucumber's
// template lies it along x, the wrap has no collider of its own).
TEST_F(ModelMeshTest, PropsFitTheCollidersOfTheirItems) {
  struct Case {
    const char* mesh;
    Vec3 size;
  };
  const Case cases[] = {
      {"ColaCan", {0.066f, 0.12f, 0.066f}},   {"CoffeeCup", {0.08f, 0.12f, 0.08f}},
      {"Lavash", {0.3f, 0.03f, 0.3f}},        {"MeatTray", {0.18f, 0.05f, 0.12f}},
      {"Tomato", {0.08f, 0.08f, 0.08f}},      {"Onion", {0.08f, 0.09f, 0.08f}},
      {"Cucumber", {0.05f, 0.2f, 0.05f}},     {"SauceBottle", {0.06f, 0.2f, 0.06f}},
      {"ShawarmaWrap", {0.23f, 0.08f, 0.08f}}, {"CardReader", {0.09f, 0.035f, 0.16f}},
      {"Extinguisher", {0.17f, 0.6f, 0.45f}},  // the lever and the horn reach past its collider, as they did
  };
  for (const Case& c : cases) {
    MeshRenderer* r = Renderer("models/props.glb", c.mesh);
    const ModelMeshEntry* e = r->modelEntry();
    // Stops the test here, because the entry is dereferenced next.
    ASSERT_NE(e, nullptr) << c.mesh;
    EXPECT_NE(e->image, nullptr) << c.mesh << " has its picture";
    Vec3 size = r->localBounds().extents * 2.0f;
    for (int k = 0; k < 3; ++k) {
      float got = k == 0 ? size.x : k == 1 ? size.y : size.z;
      float want = k == 0 ? c.size.x : k == 1 ? c.size.y : c.size.z;
      // Up to 5 mm over is allowed, and at least half must be filled: the cucumber's 0.2 in y
      // passes from 0.1 to 0.205.
      EXPECT_LE(got, want + 0.005f) << c.mesh << " axis " << k;
      EXPECT_GE(got, want * 0.5f) << c.mesh << " axis " << k << " fills most of it";
    }
  }
}
