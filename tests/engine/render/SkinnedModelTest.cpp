// Skinned models without a GPU: the skinning formula the shader uses, clips
// played and cross-faded by the component, boxes that hold the posed mesh,
// and bad model files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/data/ModelCache.h"
#include "engine/data/SceneLoader.h"
#include "engine/render/SkinnedModelRenderer.h"
#include "engine/render/SkinnedModelSwitch.h"
#include "engine/scene/Engine.h"

using namespace engine;

namespace {

constexpr float DT = 1.0f / 60;

// An engine with one empty scene and a log capture, fresh for each test. The scene is made from
// the engine, so engine has to stay declared before it.
struct SkinnedModelTest : ::testing::Test {
  Engine engine;
  Scene* scene = engine.CreateEmptyScene("skinned models");
  LogCapture log;

  // Switching the object on at the end runs Awake, which reads model and clip. The model is
  // therefore loaded, or has failed to load, when this returns, before any frame has run.
  SkinnedModelRenderer* Add(const std::string& model, const std::string& clip = "") {
    SceneObject* o = scene->CreateObject("Figure");
    // Fields are set before Awake, as the scene loader does.
    o->SetActive(false);
    auto* r = o->AddComponent<SkinnedModelRenderer>();
    r->model = model;
    r->clip = clip;
    o->SetActive(true);
    return r;
  }
  // Takes a JSON array of objects and goes through the real scene loader. It returns the renderer
  // of the last root in the scene, so the object of interest has to come last in the array.
  SkinnedModelRenderer* Load(const std::string& objectsJson) {
    SceneLoader::LoadJsonInto(*scene, Json::parse(R"({"objects": )" + objectsJson + "}"), "models-fixture.json");
    return scene->RootObjects().back()->GetComponent<SkinnedModelRenderer>();
  }
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) engine.Frame(DT);
  }
  // Rounds to whole frames: 0.25 s is 15 steps and 0.1 s is 6. Cutting the fraction off instead
  // could lose a frame when the float division lands just under a whole number.
  void Seconds(float s) { Step(static_cast<int>(std::lround(s / DT))); }
};

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Compares element by element with an absolute tolerance. Lists of different length are never the
// same, while two empty ones are, so callers should know that the model is loaded.
bool Same(const std::vector<Mat4>& a, const std::vector<Mat4>& b, float eps = 1e-5f) {
  if (a.size() != b.size()) return false;
  for (size_t j = 0; j < a.size(); ++j)
    for (int k = 0; k < 16; ++k)
      if (std::fabs(a[j].m[k] - b[j].m[k]) > eps) return false;
  return true;
}

}  // namespace

TEST_F(SkinnedModelTest, SkinningFormulaGivesTheHandComputedVertices) {
  // Joint 0 moves 1 m up; joint 1 turns 90 degrees about Y (x goes to -z);
  // joint 2 doubles everything and moves it 1 m along x.
  std::vector<Mat4> m = {Mat4::TRS({0, 1, 0}, Quat::Identity(), {1, 1, 1}),
                         Mat4::TRS({0, 0, 0}, Quat::Euler(0, 90, 0), {1, 1, 1}),
                         Mat4::TRS({1, 0, 0}, Quat::Identity(), {2, 2, 2})};
  // p.w is 1 for a point and 0 for a direction. A slot with weight 0 adds nothing, whichever joint
  // it names. The last case puts the whole weight on slot four: joint 2 takes the origin to 2 * 0
  // + 1 = 1 along x, which fails if just three slots are summed.
  struct Case {
    const char* what;
    Vec4 p;
    std::array<uint16_t, 4> joints;
    Vec4 weights;
    Vec3 expected;
  } cases[] = {
      {"one joint", {1, 0, 0, 1}, {0, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0}},
      {"a turn", {1, 0, 0, 1}, {1, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, -1}},
      // 0.25 * (1, 1, 0) + 0.75 * (0, 0, -1)
      {"a quarter and three quarters", {1, 0, 0, 1}, {0, 1, 0, 0}, {0.25f, 0.75f, 0, 0}, {0.25f, 0.25f, -0.75f}},
      // (1,2,3) -> j0 (1,3,3), j1 (3,2,-1), j2 (3,4,6): halves of j0 and j2, nothing of the rest
      {"weights over three joints", {1, 2, 3, 1}, {0, 2, 1, 1}, {0.5f, 0.5f, 0, 0}, {2, 3.5f, 4.5f}},
      // A direction (w = 0) ignores the translations: j0 keeps it, j1 turns it.
      {"a direction", {0, 0, 1, 0}, {0, 1, 0, 0}, {0.5f, 0.5f, 0, 0}, {0.5f, 0, 0.5f}},
      {"all of it on the fourth slot", {0, 0, 0, 1}, {0, 0, 0, 2}, {0, 0, 0, 1}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectNear(SkinnedModelRenderer::Skin(c.p, c.joints, c.weights, m), c.expected);
  }
}

TEST_F(SkinnedModelTest, TheBindPoseGivesBackTheFileVerticesAndAClipMovesThem) {
  SkinnedModelRenderer* r = Add("models/visitor_worker.glb");
  const GltfModel* model = r->loadedModel();
  ASSERT_NE(model, nullptr);
  ASSERT_LE(model->skins[static_cast<size_t>(r->skin())].joints.size(),
            static_cast<size_t>(SkinnedModelRenderer::MAX_JOINTS));
  const ModelPrimitive& p = model->meshes[static_cast<size_t>(model->FindMesh("Human"))].primitives.front();
  // No clip: the rest pose of the file, which is the bind pose.
  const std::vector<Mat4> rest = r->JointMatrices();
  // In the bind pose each joint's matrix and its inverse bind matrix cancel out, so skinning has
  // to return the position it was given. Every 37th vertex is enough of a sample here; the walk
  // below looks at them all.
  for (size_t i = 0; i < p.positions.size(); i += 37)
    ExpectNear(SkinnedModelRenderer::Skin({p.positions[i].x, p.positions[i].y, p.positions[i].z, 1}, p.joints[i],
                                          p.weights[i], rest),
               p.positions[i], 1e-4f);
  // A fade of 0 puts the walk in place at once, so nothing of the rest pose is mixed into the
  // matrices read below.
  ASSERT_TRUE(r->Play("Walk", 0));
  Seconds(0.25f);
  const std::vector<Mat4>& walking = r->JointMatrices();
  // Keeps the largest distance of any vertex from its rest position. Some parts hardly move in a
  // walk, so a check on each vertex would fail.
  float moved = 0;
  for (size_t i = 0; i < p.positions.size(); ++i) {
    Vec3 q = SkinnedModelRenderer::Skin({p.positions[i].x, p.positions[i].y, p.positions[i].z, 1}, p.joints[i],
                                        p.weights[i], walking);
    moved = std::max(moved, Distance(q, p.positions[i]));
  }
  EXPECT_GT(moved, 0.1f) << "a quarter second into the walk some part has moved a hand's width";
}

TEST_F(SkinnedModelTest, PlayCrossFadesFromTheOldClipAndAOnceClipHandsOverToTheNext) {
  SkinnedModelRenderer* r = Add("models/screamer.glb", "Idle");
  ASSERT_NE(r->loadedModel(), nullptr);
  // One frame puts Idle's clock at 1/60 s, a time the reference blend below has to repeat.
  Step();
  EXPECT_EQ(r->currentClip(), "Idle");
  EXPECT_FLOAT_EQ(r->fadeWeight(), 1);
  const GltfModel& m = *r->loadedModel();
  const ModelClip& lunge = *m.FindClip("Lunge");

  // Plays Lunge a single time with a 0.2 s fade and names Scream as the clip to follow it.
  ASSERT_TRUE(r->PlayOnce("Lunge", "Scream", 0.2f));
  EXPECT_EQ(r->currentClip(), "Lunge");
  EXPECT_FLOAT_EQ(r->fadeWeight(), 0) << "the fade starts from the old pose";
  // Six frames are 0.1 s, half of the 0.2 s fade, so the weight is about 0.5.
  Seconds(0.1f);
  EXPECT_NEAR(r->fadeWeight(), 0.5f, 0.01f);
  // Half-way: the blend of both clips, as the animator computes it.
  ModelAnimator reference(m);
  // The old clip keeps running while it fades: Idle is at its first frame plus 0.1 s and loops,
  // and Lunge is at 0.1 s and does not. Freezing Idle at the start of the fade would give other
  // matrices.
  reference.CrossFade(*m.FindClip("Idle"), 1.0f / 60 + 0.1f, true, lunge, 0.1f, false, r->fadeWeight());
  EXPECT_TRUE(Same(r->JointMatrices(), reference.JointMatrices(r->skin()), 1e-4f));
  // 0.1 + 0.15 = 0.25 s is past the 0.2 s fade, and the weight has to stop at 1.
  Seconds(0.15f);
  EXPECT_FLOAT_EQ(r->fadeWeight(), 1) << "the fade is over";
  reference.Sample(lunge, r->clipTime(), false);
  EXPECT_TRUE(Same(r->JointMatrices(), reference.JointMatrices(r->skin()), 1e-4f)) << "only the new clip";

  // 0.25 s of the lunge has been played already. The two extra frames carry the clock past its end
  // despite rounding to whole frames.
  Seconds(lunge.duration - 0.25f + 2 * DT);
  EXPECT_EQ(r->currentClip(), "Scream") << "the lunge ended and the scream took over";
  EXPECT_FALSE(r->Play("NoSuchClip")) << "an unknown clip";
  EXPECT_EQ(r->currentClip(), "Scream") << "changes nothing";
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "NoSuchClip"));

  // A paused night freezes the clip.
  float t = r->clipTime();
  // The time scale is shared by the whole process, so it is set back to 1 below; left at 0 it
  // would freeze the tests that follow.
  Time::SetTimeScale(0);
  Step(10);
  EXPECT_FLOAT_EQ(r->clipTime(), t);
  Time::SetTimeScale(1);
}

TEST_F(SkinnedModelTest, PosedBoxesHoldEverySkinnedVertexOfEveryModel) {
  // Culling uses these boxes: a vertex outside would vanish at the screen's edge.
  for (const char* file : {"visitor_worker", "visitor_student", "visitor_pensioner", "visitor_clerk", "screamer",
                           "underground_creature", "door_creature"}) {
    SkinnedModelRenderer* r = Add(std::string("models/") + file + ".glb");
    const GltfModel* m = r->loadedModel();
    ASSERT_NE(m, nullptr) << file;
    // Each clip is tried at its start and at two times inside it, because a box that fits the
    // first pose need not fit a later one.
    for (const ModelClip& clip : m->clips)
      for (float t : {0.0f, clip.duration * 0.37f, clip.duration * 0.81f}) {
        SCOPED_TRACE(std::string(file) + " " + clip.name + " at " + std::to_string(t));
        r->Play(clip.name, 0, false, true);
        // Moves this renderer's clip straight to t without running an engine frame, so the pose is
        // for exactly that time.
        r->Advance(t);
        Bounds b = r->PosedBounds();
        const std::vector<Mat4>& joints = r->JointMatrices();
        // Misses are counted, so a bad pose gives one failure with a number instead of one for
        // each vertex.
        int outside = 0;
        for (const ModelMesh& mesh : m->meshes)
          for (const ModelPrimitive& p : mesh.primitives)
            for (size_t i = 0; i < p.positions.size(); ++i) {
              Vec3 q = SkinnedModelRenderer::Skin({p.positions[i].x, p.positions[i].y, p.positions[i].z, 1},
                                                  p.joints[i], p.weights[i], joints);
              // The distance is 0 for a point inside the box; the margin of 0.1 mm allows for
              // float rounding.
              if (b.Distance(q) > 1e-4f) ++outside;
            }
        EXPECT_EQ(outside, 0);
      }
  }
}

TEST_F(SkinnedModelTest, CachedModelsKeepTheBaseColourPixelsAndOnlyTheMeansOfTheOtherImages) {
  // The renderers upload base colours and read the roughness image's mean; nothing else needs pixels.
  for (const char* file : {"visitor_worker", "screamer", "props"}) {
    SCOPED_TRACE(file);
    std::string path = std::string("models/") + file + ".glb";
    const GltfModel* cached = ModelCache::Get(path);
    ASSERT_NE(cached, nullptr);
    // Loaded straight from the file, past the cache, so it still has the pixels of all its images
    // to compare with.
    GltfModel full = GltfModel::Load(*Assets::Resolve(path));
    ASSERT_EQ(cached->images.size(), full.images.size());
    int withPixels = 0, withoutPixels = 0;
    for (const ModelMaterial& mat : full.materials) {
      if (mat.baseColorImage >= 0) {
        std::vector<uint8_t> scratch;  // (read again if a renderer in this process already uploaded it)
        EXPECT_EQ(ModelCache::Pixels(*cached, mat.baseColorImage, scratch), full.images[mat.baseColorImage].rgba);
        ++withPixels;
      }
      // An index below 0 means that the material has no such image.
      for (int other : {mat.normalImage, mat.metallicRoughnessImage}) {
        if (other < 0) continue;
        const ModelImage& img = cached->images[other];
        // Capacity is checked rather than size, because clearing a vector empties it but keeps its
        // memory.
        EXPECT_EQ(img.rgba.capacity(), 0u) << "its memory is given back";
        EXPECT_EQ(img.width, full.images[other].width);
        const std::vector<uint8_t>& px = full.images[other].rgba;
        double green = 0;
        // Pixels are four bytes in RGBA order, so green starts at 1 and comes every 4. glTF keeps
        // roughness in green. The mean is scaled to 0..1: two pixels with green 0 and 255 give 255
        // / (255 * 2) = 0.5.
        for (size_t i = 1; i < px.size(); i += 4) green += px[i];
        EXPECT_NEAR(img.meanGreen, green / (255.0 * static_cast<double>(px.size() / 4)), 1e-6);
        ++withoutPixels;
      }
    }
    // Without these counts a file that has no images at all would pass without one comparison
    // made.
    EXPECT_GT(withPixels, 0);
    EXPECT_GT(withoutPixels, 0);
  }
}

// Once on the GPU a model's pixels are let go; a renderer made later reads
// them again from the file, and a file gone by then is one error naming it.
TEST_F(SkinnedModelTest, ReleasedPixelsAreReadAgainFromTheFileOrMissedWithAnError) {
  namespace fs = std::filesystem;
  // A folder of its own, holding a copy of the model, so that the file can be deleted below
  // without touching the real asset.
  const std::string root = std::string(LO_TEST_BINARY_DIR) + "/release-assets";
  fs::create_directories(root + "/models");
  fs::copy_file(*Assets::Resolve("models/door_creature.glb"), root + "/models/released.glb",
                fs::copy_options::overwrite_existing);
  // Taken before the new root goes in front; the roots are shared by the process and are put back
  // at the end.
  auto savedRoots = Assets::Roots();
  Assets::AddRootFront(root);
  const GltfModel* m = ModelCache::Get("models/released.glb");
  ASSERT_NE(m, nullptr);
  int image = -1;
  for (const ModelMaterial& mat : m->materials)
    if (mat.baseColorImage >= 0) image = mat.baseColorImage;
  ASSERT_GE(image, 0);
  // This has to be a copy: ReleasePixels empties the vector in the cached model, and the pixels
  // read again are compared with this one.
  const std::vector<uint8_t> first = m->images[static_cast<size_t>(image)].rgba;
  ASSERT_FALSE(first.empty());

  ModelCache::ReleasePixels(*m);
  for (const ModelImage& img : m->images) EXPECT_EQ(img.rgba.capacity(), 0u) << "its memory is given back";
  EXPECT_GT(m->images[static_cast<size_t>(image)].width, 0) << "the size stays";
  std::vector<uint8_t> scratch;
  EXPECT_EQ(ModelCache::Pixels(*m, image, scratch), first);

  // With the file gone and the pixels released there is nowhere left to get them from, so Pixels
  // must return an empty list and log one error.
  fs::remove(root + "/models/released.glb");
  Log::SetQuiet(true);
  log.Clear();
  EXPECT_TRUE(ModelCache::Pixels(*m, image, scratch).empty());
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "models/released.glb"));
  Log::SetQuiet(false);
  Assets::SetRoots(savedRoots);
  // Drops the cached model whose file no longer exists, so later tests do not meet it. m must not
  // be used after this.
  ModelCache::Clear();
}

TEST_F(SkinnedModelTest, AMissingOrBrokenModelIsOneErrorNamingItAndDrawsNothing) {
  namespace fs = std::filesystem;
  const std::string root = std::string(LO_TEST_BINARY_DIR) + "/model-assets";
  fs::create_directories(root + "/models");
  {
    std::ofstream f(root + "/models/broken.glb", std::ios::binary);
    // Starts with the right four letters, so it looks like a binary glTF, but the version, length
    // and chunks after them are nonsense. The block around the stream closes the file before
    // anything loads it.
    f << "glTF" << std::string(40, '\x01');
  }
  auto savedRoots = Assets::Roots();
  Assets::AddRootFront(root);
  // Starts from an empty cache, so the error count below does not depend on what earlier tests
  // loaded.
  ModelCache::Clear();
  Log::SetQuiet(true);
  for (const char* file : {"models/no_such_model.glb", "models/broken.glb"}) {
    SCOPED_TRACE(file);
    log.Clear();
    // This object also has a SkinnedModelSwitch that points at its own renderer by the id self. It
    // names a mesh that a failed model cannot supply, and loading must get through that without a
    // second error.
    std::string one = std::string(R"({"name": "Figure", "components": [{"type": "SkinnedModelRenderer", "model": ")") +
                      file + R"(", "clip": "Idle"}, {"type": "SkinnedModelSwitch", "renderer": "self", "meshes": ["Monster"]}], "id": "self"})";
    SkinnedModelRenderer* a = Load("[" + one + "]");
    // A second object with the same file: the failed load has to be remembered, or it would be
    // tried and reported again here.
    SkinnedModelRenderer* b = Load("[" + std::string(R"({"name": "Another", "components": [{"type": "SkinnedModelRenderer", "model": ")") +
                                   file + R"("}]})" + "]");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << "one error for the file, not one per object";
    EXPECT_TRUE(log.Contains(LogLevel::Error, file));
    for (SkinnedModelRenderer* r : {a, b}) {
      EXPECT_EQ(r->loadedModel(), nullptr);
      EXPECT_TRUE(r->JointMatrices().empty());
      EXPECT_TRUE(r->shownMeshes().empty());
      EXPECT_FALSE(r->Play("Walk"));
    }
    Step(3);  // and the frames go on
  }
  Log::SetQuiet(false);
  Assets::SetRoots(savedRoots);
  ModelCache::Clear();
}
