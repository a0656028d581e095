/*
 * Checks a glTF loader and its animator against values worked out by hand, using a small arm built
 * in memory and the committed model files. `Fixture` lays out the binary buffer, writes the JSON
 * that points into it and can change that text in one place, so the same arm serves the good cases
 * and several broken ones. The posing tests load a `GltfModel`, pose it through a `ModelAnimator`
 * and read the result from the pose or through `Skinned`, which moves vertices by the joint
 * matrices. The animator holds the last pose sampled, so each check follows its own `Sample` or
 * `CrossFade`. The damaged-file tests accept `ModelError` as the one way for a load to fail.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/data/GltfModel.h"

using namespace engine;

namespace {

std::string ModelPath(const std::string& name) { return std::string(LO_SOURCE_ASSETS) + "/models/" + name; }

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Stream buffer iterators copy raw bytes without skipping whitespace. A file that cannot be
  // opened gives an empty vector rather than an error, which is why callers assert a minimum size
  // before slicing the result.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Base64(const std::vector<uint8_t>& b) {
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < b.size(); i += 3) {
    // Packs up to three bytes into 24 bits, with zeros for those past the end, then cuts them into
    // four 6-bit indices. The single byte 0x4D gives v = 0x4D0000, indices 19 and 16, and two
    // pads: "TQ==".
    uint32_t v = b[i] << 16 | (i + 1 < b.size() ? b[i + 1] << 8 : 0) | (i + 2 < b.size() ? b[i + 2] : 0);
    out += abc[v >> 18 & 63];
    out += abc[v >> 12 & 63];
    out += i + 1 < b.size() ? abc[v >> 6 & 63] : '=';
    out += i + 2 < b.size() ? abc[v & 63] : '=';
  }
  return out;
}

// A two-joint arm, small enough to check by hand: Root at the origin, Bone one
// metre up, Tip one metre above Bone. Three vertices: two on Bone, one on Tip.
// "Bend" turns Bone 90 degrees about Z at 1 s (linear) and steps Tip's
// translation at 1.5 s; "Lift" raises Bone from 1 to 3 metres over 2 s.
struct Fixture {
  // The binary buffer of the latest `Json` call; the view offsets written into the text are
  // positions in it.
  std::vector<uint8_t> bin;
  template <class T>
  size_t Put(std::initializer_list<T> values) {
    while (bin.size() % 4) bin.push_back(0);
    // Taken after the padding, so the offset returned is a multiple of four, which suits the float
    // data. The 12 bytes of joints at 36 end at 48 and need no padding.
    size_t at = bin.size();
    for (T v : values) {
      uint8_t raw[sizeof(T)];
      std::memcpy(raw, &v, sizeof(T));
      bin.insert(bin.end(), raw, raw + sizeof(T));
    }
    return at;
  }

  std::string Json(const std::string& tweak = "") {
    // Starting empty makes every call build the same buffer, so one fixture can produce many
    // variants without each growing by the data of the last.
    bin.clear();
    const float s = std::sqrt(0.5f);
    size_t pos = Put<float>({0, 1, 0, 1, 1, 0, 0, 2, 0});
    size_t joints = Put<uint8_t>({0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0});
    size_t weights = Put<float>({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
    // Three indices are used; the fourth only fills the data to eight bytes, while the view below
    // declares six. Raising the accessor's count to 4 therefore overruns the view although the
    // buffer itself has the bytes.
    size_t idx = Put<uint16_t>({0, 1, 2, 0});
    // Column-major, so the translation sits in elements 12 to 14: (0, -1, 0) for Bone and (0, -2,
    // 0) for Tip, the negated rest positions in the world.
    size_t ibm = Put<float>({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -2, 0, 1});
    size_t t3 = Put<float>({0, 1, 2});
    // Quaternions as x, y, z, w. With s = sin 45 = cos 45, the middle key is a half angle of 45
    // degrees, a turn of 90 about Z; the outer keys are no turn.
    size_t rot = Put<float>({0, 0, 0, 1, 0, 0, s, s, 0, 0, 0, 1});
    size_t t2 = Put<float>({0, 1.5f});
    size_t tipT = Put<float>({0, 1, 0, 0, 2, 0});
    size_t liftT = Put<float>({0, 2});
    size_t lift = Put<float>({0, 1, 0, 0, 3, 0});
    auto view = [&](size_t at, size_t len) {
      return "{\"buffer\":0,\"byteOffset\":" + std::to_string(at) + ",\"byteLength\":" + std::to_string(len) + "}";
    };
    // The order matters: accessor i in the JSON names view i, so a view added in the middle would
    // shift the numbers that the accessors, mesh, skin and samplers use.
    std::string views = view(pos, 36) + "," + view(joints, 12) + "," + view(weights, 48) + "," + view(idx, 6) + "," +
                        view(ibm, 128) + "," + view(t3, 12) + "," + view(rot, 48) + "," + view(t2, 8) + "," +
                        view(tipT, 24) + "," + view(liftT, 8) + "," + view(lift, 24);
    std::string j = R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0,3]}],
      "nodes":[{"name":"Root","children":[1]},{"name":"Bone","translation":[0,1,0],"children":[2]},
               {"name":"Tip","translation":[0,1,0]},{"name":"Arm","mesh":0,"skin":0}],
      "skins":[{"joints":[1,2],"inverseBindMatrices":4}],
      "meshes":[{"name":"Arm","primitives":[{"attributes":{"POSITION":0,"JOINTS_0":1,"WEIGHTS_0":2},"indices":3,"material":0}]}],
      "materials":[{"name":"Skin","pbrMetallicRoughness":{"baseColorFactor":[0.5,0.4,0.3,1],"roughnessFactor":0.7},
                    "emissiveFactor":[1,0.5,0],"extensions":{"KHR_materials_emissive_strength":{"emissiveStrength":4}}}],
      "animations":[
        {"name":"Bend","samplers":[{"input":5,"output":6,"interpolation":"LINEAR"},{"input":7,"output":8,"interpolation":"STEP"}],
         "channels":[{"sampler":0,"target":{"node":1,"path":"rotation"}},{"sampler":1,"target":{"node":2,"path":"translation"}}]},
        {"name":"Lift","samplers":[{"input":9,"output":10}],"channels":[{"sampler":0,"target":{"node":1,"path":"translation"}}]}],
      "accessors":[
        {"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,1,0],"max":[1,2,0]},
        {"bufferView":1,"componentType":5121,"count":3,"type":"VEC4"},
        {"bufferView":2,"componentType":5126,"count":3,"type":"VEC4"},
        {"bufferView":3,"componentType":5123,"count":3,"type":"SCALAR"},
        {"bufferView":4,"componentType":5126,"count":2,"type":"MAT4"},
        {"bufferView":5,"componentType":5126,"count":3,"type":"SCALAR","min":[0],"max":[2]},
        {"bufferView":6,"componentType":5126,"count":3,"type":"VEC4"},
        {"bufferView":7,"componentType":5126,"count":2,"type":"SCALAR","min":[0],"max":[1.5]},
        {"bufferView":8,"componentType":5126,"count":2,"type":"VEC3"},
        {"bufferView":9,"componentType":5126,"count":2,"type":"SCALAR","min":[0],"max":[2]},
        {"bufferView":10,"componentType":5126,"count":2,"type":"VEC3"}],
      "bufferViews":[VIEWS],
      "buffers":[{"byteLength":LEN,"uri":"data:application/octet-stream;base64,DATA"}]})";
    j.replace(j.find("VIEWS"), 5, views);
    j.replace(j.find("LEN"), 3, std::to_string(bin.size()));
    j.replace(j.find("DATA"), 4, Base64(bin));
    if (!tweak.empty()) {
      // "old=>new": one textual change that breaks the file in a known way.
      size_t arrow = tweak.find("=>");
      // Splits at the first arrow, and below only the first match in the text is replaced, so the
      // old part must be long enough to single out its place.
      std::string from = tweak.substr(0, arrow), to = tweak.substr(arrow + 2);
      size_t at = j.find(from);
      // A change that matches nothing fails here; otherwise the intact file would be tested as if
      // it were broken.
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) j.replace(at, from.size(), to);
    }
    return j;
  }

  GltfModel Load(const std::string& tweak = "") {
    std::string j = Json(tweak);
    return GltfModel::LoadFromMemory(std::vector<uint8_t>(j.begin(), j.end()), "arm.gltf");
  }
};

void ExpectNear(Vec3 a, Vec3 b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// Holds for turns about Z alone: (0, 0, s, s) gives 2 * 45 = 90. A negated quaternion is the same
// rotation but would read 360 degrees apart, so expected angles assume the sign the keys have.
float AngleZ(Quat q) { return 2 * std::atan2(q.z, q.w) * RAD2DEG; }

// A vertex of a primitive under the animator's current joint matrices.
Vec3 Skinned(const ModelPrimitive& p, size_t v, const std::vector<Mat4>& joints) {
  Vec3 out;
  const float w[4] = {p.weights[v].x, p.weights[v].y, p.weights[v].z, p.weights[v].w};
  // The four influences are summed by weight. A slot of weight zero adds nothing, yet its joint
  // number is still used as an index and must be in range.
  for (int k = 0; k < 4; ++k) out += joints[p.joints[v][k]].MultiplyPoint(p.positions[v]) * w[k];
  return out;
}

// The quiet flag is shared by the whole process, so it is put back in `TearDown`, which runs even
// when an assertion ends the test early. `LogCapture` still counts messages while the flag is set.
struct LogQuiet : ::testing::Test {
  void SetUp() override { Log::SetQuiet(true); }
  void TearDown() override { Log::SetQuiet(false); }
};
using GltfModelTest = LogQuiet;

}  // namespace

TEST_F(GltfModelTest, ReadsMeshSkinMaterialAndClipsOfAFixture) {
  Fixture f;
  GltfModel m = f.Load();
  ASSERT_EQ(m.nodes.size(), 4u);
  EXPECT_EQ(m.nodes[m.FindNode("Tip")].parent, m.FindNode("Bone"));
  EXPECT_EQ(m.roots, (std::vector<int>{0, 3}));
  ASSERT_EQ(m.skins.size(), 1u);
  EXPECT_EQ(m.skins[0].joints, (std::vector<int>{1, 2}));
  // Tip rests at 1 + 1 = 2 m, so its inverse bind must bring (0, 2, 0) to the origin.
  ExpectNear(m.skins[0].inverseBind[1].MultiplyPoint({0, 2, 0}), {0, 0, 0}, "inverse bind of Tip");
  const ModelPrimitive& p = m.meshes[m.FindMesh("Arm")].primitives[0];
  EXPECT_EQ(p.indices, (std::vector<uint32_t>{0, 1, 2}));
  // Vertex joints index the skin's joint list, not the nodes: 1 here means node 2, Tip.
  EXPECT_EQ(p.joints[2][0], 1);
  ExpectNear(p.positions[1], {1, 1, 0}, "position");
  const ModelMaterial& mat = m.materials[p.material];
  EXPECT_FLOAT_EQ(mat.baseColor.g, 0.4f);
  EXPECT_FLOAT_EQ(mat.roughness, 0.7f);
  ExpectNear(mat.emissive, {4, 2, 0}, "emissive times its strength");
  ASSERT_NE(m.FindClip("Bend"), nullptr);
  // The longest channel sets the duration: the rotation ends at 2 s, the stepped translation at
  // 1.5 s.
  EXPECT_FLOAT_EQ(m.FindClip("Bend")->duration, 2.0f);
  EXPECT_EQ(m.FindClip("Missing"), nullptr);
}

TEST_F(GltfModelTest, ClipSampledAtTimesGivesKeyedAndInterpolatedValues) {
  Fixture f;
  GltfModel m = f.Load();
  ModelAnimator anim(m);
  const int bone = m.FindNode("Bone"), tip = m.FindNode("Tip");
  struct Case {
    const char* clip;
    float time;
    bool loop;
    float boneAngle;  // about Z, degrees
    Vec3 boneT, tipT;
  };
  // The 1.49 s row is the strict one for rotation: a normalized linear blend agrees with
  // interpolation by angle at the half-way point, but is about 0.05 degrees off at 1.49 s, far
  // over the tolerance of 0.001.
  const Case cases[] = {
      {"Bend", 0.0f, false, 0, {0, 1, 0}, {0, 1, 0}},
      {"Bend", 1.0f, false, 90, {0, 1, 0}, {0, 1, 0}},      // a key
      {"Bend", 0.5f, false, 45, {0, 1, 0}, {0, 1, 0}},      // linear: half way, by angle
      {"Bend", 1.49f, false, 90 - 0.49f * 90, {0, 1, 0}, {0, 1, 0}},  // step still holds its first key
      {"Bend", 1.5f, false, 45, {0, 1, 0}, {0, 2, 0}},      // the step's key
      {"Bend", 2.0f, false, 0, {0, 1, 0}, {0, 2, 0}},       // last key
      {"Bend", 9.0f, false, 0, {0, 1, 0}, {0, 2, 0}},       // held past the end
      {"Bend", -1.0f, false, 0, {0, 1, 0}, {0, 1, 0}},      // held before the start
      {"Bend", 3.0f, true, 90, {0, 1, 0}, {0, 1, 0}},       // looped: 3 s is 1 s
      {"Lift", 1.0f, false, 0, {0, 2, 0}, {0, 1, 0}},
  };
  // One animator runs through all the rows, so a pose must not leak into the next. "Lift" has no
  // rotation channel and follows a row that left Bone at 90 degrees; its expected 0 holds only if
  // unkeyed values return to rest.
  for (const Case& c : cases) {
    std::string what = std::string(c.clip) + " at " + std::to_string(c.time);
    anim.Sample(*m.FindClip(c.clip), c.time, c.loop);
    EXPECT_NEAR(AngleZ(anim.pose()[bone].rotation), c.boneAngle, 1e-3f) << what;
    ExpectNear(anim.pose()[bone].translation, c.boneT, what + " Bone");
    ExpectNear(anim.pose()[tip].translation, c.tipT, what + " Tip");
  }
}

TEST_F(GltfModelTest, CrossFadeBlendsTwoClipsByWeight) {
  Fixture f;
  GltfModel m = f.Load();
  ModelAnimator anim(m);
  const int bone = m.FindNode("Bone");
  // At 1 s "Bend" has Bone turned 90 degrees at its rest height; "Lift" has it
  // unturned and raised to 2 m.
  struct Case {
    float weight, angle, height;
  };
  // The weight is the second clip's share. At 0.5 the angle is half of 90 and the height (1 + 2) /
  // 2 = 1.5. Each clip keys just one of the two values, so the other side of each blend comes from
  // the rest pose.
  for (Case c : {Case{0, 90, 1}, Case{0.5f, 45, 1.5f}, Case{1, 0, 2}}) {
    anim.CrossFade(*m.FindClip("Bend"), 1.0f, *m.FindClip("Lift"), 1.0f, c.weight, false);
    EXPECT_NEAR(AngleZ(anim.pose()[bone].rotation), c.angle, 1e-3f) << c.weight;
    EXPECT_NEAR(anim.pose()[bone].translation.y, c.height, 1e-5f) << c.weight;
  }
}

TEST_F(GltfModelTest, JointMatricesSkinVerticesAsComputedByHand) {
  Fixture f;
  GltfModel m = f.Load();
  ModelAnimator anim(m);
  const ModelPrimitive& p = m.meshes[0].primitives[0];
  // Rest: the joint matrices undo the bind, so vertices stay where they are.
  for (size_t v = 0; v < 3; ++v) ExpectNear(Skinned(p, v, anim.JointMatrices(0)), p.positions[v], "rest");
  // Bone turned 90 degrees about Z at (0, 1, 0): its vertex (1, 1, 0) swings up
  // to (0, 2, 0), and the tip's vertex (0, 2, 0) swings over to (-1, 1, 0).
  anim.Sample(*m.FindClip("Bend"), 1.0f, false);
  // A joint matrix applies the inverse bind first, then the joint's current world transform. For
  // Tip's vertex, (0, 2, 0) goes to the origin, then to Tip's new place: Bone's (0, 1, 0) plus the
  // offset (0, 1, 0) turned into (-1, 0, 0), which is (-1, 1, 0).
  const std::vector<Mat4>& j = anim.JointMatrices(0);
  ExpectNear(Skinned(p, 0, j), {0, 1, 0}, "vertex on the pivot");
  ExpectNear(Skinned(p, 1, j), {0, 2, 0}, "vertex on Bone");
  ExpectNear(Skinned(p, 2, j), {-1, 1, 0}, "vertex on Tip");
}

TEST_F(GltfModelTest, BadFilesAreOneErrorNamingTheFile) {
  const std::string dir = std::string(LO_TEST_BINARY_DIR) + "/gltf-bad";
  std::filesystem::create_directories(dir);
  auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = dir + "/" + name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the path is handed to the loader.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    return path;
  };
  std::vector<uint8_t> glb = ReadBytes(ModelPath("visitor_worker.glb"));
  ASSERT_GT(glb.size(), 1000u);
  Fixture f;
  auto text = [&](const std::string& tweak) {
    std::string j = f.Json(tweak);
    return std::vector<uint8_t>(j.begin(), j.end());
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;  // empty with missing set: no file at all
    const char* problem;
    bool missing = false;
  };
  // Each text case is one change to the arm. "outside.gltf" swaps the embedded data for a path
  // leading out of the folder and moves the base64 into an unused key, so the JSON still parses.
  // In "child.gltf" Bone lists itself as a child while Root already has it.
  const std::vector<Case> cases = {
      {"missing.glb", {}, "cannot open", true},
      {"empty.glb", {}, "empty"},
      {"truncated.glb", std::vector<uint8_t>(glb.begin(), glb.begin() + glb.size() / 2), "not a usable glTF"},
      {"header-only.glb", std::vector<uint8_t>(glb.begin(), glb.begin() + 12), "not a usable glTF"},
      {"garbage.gltf", {'n', 'o', 't', ' ', 'j', 's', 'o', 'n'}, "not a usable glTF"},
      {"index.gltf", text("{\"bufferView\":3,\"componentType\":5123,\"count\":3=>{\"bufferView\":3,\"componentType\":5123,\"count\":4"),
       "runs past the end"},
      {"joint.gltf", text("\"joints\":[1,2]=>\"joints\":[1]"), "uses joint 1 of a skin with 1"},
      {"child.gltf", text("\"children\":[2]=>\"children\":[2,1]"), "more than one parent"},
      {"times.gltf", text("\"interpolation\":\"STEP\"=>\"interpolation\":\"BOUNCY\""), "unknown interpolation"},
      {"outside.gltf", text("\"uri\":\"data:application/octet-stream;base64,=>\"uri\":\"../../secret.bin\",\"x\":\""),
       "outside file"},
  };
  for (const Case& c : cases) {
    std::string path = c.missing ? dir + "/" + c.name : write(c.name, c.bytes);
    // The folder outlives a run, so a file of this name could be left there; removing one that
    // does not exist is no error.
    if (c.missing) std::filesystem::remove(path);
    try {
      GltfModel::Load(path);
      ADD_FAILURE() << c.name << " loaded";
    } catch (const ModelError& e) {
      std::string msg = e.what();
      // Searching backwards from position 0 can match only at the start, so the message must begin
      // with the path.
      EXPECT_EQ(msg.rfind(path + ": ", 0), 0u) << msg;
      EXPECT_NE(msg.find(c.problem), std::string::npos) << c.name << ": " << msg;
    }
    // Created afresh for each case and after `Load` has thrown, so the single error counted is the
    // one `TryLoad` logs.
    LogCapture log;
    EXPECT_FALSE(GltfModel::TryLoad(path).has_value()) << c.name;
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << c.name;
    EXPECT_TRUE(log.Contains(LogLevel::Error, path)) << c.name;
  }
}

// The committed models: each holds what the game will draw and play.
TEST_F(GltfModelTest, CommittedModelsHoldTheMeshesAndClipsTheGameNeeds) {
  struct Case {
    const char* file;
    std::vector<const char*> meshes;
    std::vector<const char*> clips;
    float minHeight, maxHeight;  // of the rest pose, metres
  };
  const std::vector<const char*> visitorClips = {"Idle", "Walk", "Talk", "Pay", "Dance"};
  const Case cases[] = {
      {"visitor_worker.glb", {"Human", "Monster"}, visitorClips, 1.7f, 2.0f},
      {"visitor_student.glb", {"Human", "Monster"}, visitorClips, 1.65f, 1.9f},
      {"visitor_pensioner.glb", {"Human", "Monster"}, visitorClips, 1.6f, 1.9f},
      {"visitor_clerk.glb", {"Human", "Monster"}, visitorClips, 1.7f, 1.95f},
      {"screamer.glb", {"Body"}, {"Idle", "HeadTurn", "Lunge", "Scream"}, 1.95f, 2.3f},
      {"underground_creature.glb", {"Body"}, {"Pose0", "Pose1", "Pose2", "Pose3", "Pose4", "Pose5", "Idle", "Reach"},
       2.0f, 3.5f},
      {"door_creature.glb", {"Body"}, {"Idle", "Knock", "Attack"}, 2.4f, 2.9f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    GltfModel m = GltfModel::Load(ModelPath(c.file));
    ASSERT_EQ(m.skins.size(), 1u);
    const ModelSkin& skin = m.skins[0];
    ModelAnimator anim(m);
    // The measurements below take `rest` as the unposed model. Keep them ahead of the first
    // `Sample`, since this is only a reference.
    const std::vector<Mat4>& rest = anim.JointMatrices(0);
    float lowest = 1e9f, highest = -1e9f, eyesZ = 0, bodyZ = 0;
    int eyes = 0, body = 0;
    for (const char* name : c.meshes) {
      int mesh = m.FindMesh(name);
      ASSERT_GE(mesh, 0) << name;
      for (const ModelPrimitive& p : m.meshes[mesh].primitives) {
        ASSERT_FALSE(p.joints.empty()) << name << " is not skinned";
        ASSERT_EQ(p.normals.size(), p.positions.size());
        ASSERT_GE(p.material, 0);
        const ModelMaterial& mat = m.materials[p.material];
        // Emission above 1 marks the eyes. They are excused from the texture checks and averaged
        // apart from the body.
        bool glowing = mat.emissive.x > 1;
        if (!glowing) {
          ASSERT_EQ(p.uvs.size(), p.positions.size()) << name;
          ASSERT_GE(mat.baseColorImage, 0) << name;
          ASSERT_GE(mat.normalImage, 0) << name;
          ASSERT_GE(mat.metallicRoughnessImage, 0) << name;
          const ModelImage& img = m.images[mat.baseColorImage];
          EXPECT_LE(img.width, 512);  // a phone's size
          EXPECT_EQ(img.rgba.size(), static_cast<size_t>(img.width) * img.height * 4);
        }
        // Faces wind outward, as their normals point (the renderer culls back faces).
        int against = 0;
        // Adds up six times the signed volume, of which only the sign matters. It is needed beside
        // the normal check: if winding and normals were both flipped they would still agree, but
        // the volume would be negative.
        float volume = 0;
        for (size_t t = 0; t + 2 < p.indices.size(); t += 3) {
          uint32_t a = p.indices[t], b = p.indices[t + 1], d = p.indices[t + 2];
          Vec3 face = Cross(p.positions[b] - p.positions[a], p.positions[d] - p.positions[a]);
          if (Dot(face, p.normals[a] + p.normals[b] + p.normals[d]) < 0) ++against;
          volume += Dot(p.positions[a], Cross(p.positions[b], p.positions[d]));
        }
        // Fewer than one triangle in fifty may disagree: 3000 indices are 1000 triangles, so at
        // most 19. The division is in integers, so a primitive under 50 triangles has a limit of 0
        // and cannot pass.
        EXPECT_LT(against, static_cast<int>(p.indices.size() / 3 / 50)) << name;
        EXPECT_GT(volume, 0) << name << " is inside out";
        for (size_t v = 0; v < p.positions.size(); ++v) {
          Vec3 s = Skinned(p, v, rest);
          lowest = std::min(lowest, s.y);
          highest = std::max(highest, s.y);
          (glowing ? eyesZ : bodyZ) += s.z;
          ++(glowing ? eyes : body);
        }
      }
    }
    // Characters face -Z, the game's forward: their glowing eyes are in front.
    if (eyes > 0) {
      // Compares mean depths over all the listed meshes: with the body's mean at z = 0, the eyes'
      // mean must lie below -0.03.
      EXPECT_LT(eyesZ / eyes, bodyZ / body - 0.03f);
    }
    // The extent covers every listed mesh together, so a Human and a Monster in one file share the
    // same height limits.
    EXPECT_GE(highest - lowest, c.minHeight);
    EXPECT_LE(highest - lowest, c.maxHeight);
    for (const char* name : c.clips) {
      const ModelClip* clip = m.FindClip(name);
      ASSERT_NE(clip, nullptr) << name;
      EXPECT_FALSE(clip->channels.empty()) << name;
      for (const ModelChannel& ch : clip->channels) {
        EXPECT_NE(std::find(skin.joints.begin(), skin.joints.end(), ch.node), skin.joints.end())
            << name << " moves " << m.nodes[ch.node].name << ", which is not a joint";
        // Sampling at each key gives that key.
        for (size_t k = 0; k < ch.times.size(); ++k) {
          // Looping is off so that the last key's time cannot wrap round to the start.
          anim.Sample(*clip, ch.times[k], false);
          const NodeTransform& n = anim.pose()[ch.node];
          Vec4 want = ch.values[k];
          if (ch.path == ChannelPath::Rotation) {
            // The absolute value accepts q and -q, which are the same rotation. The dot product is
            // the cosine of half the angle between them, so this tolerance allows about 1.6
            // degrees.
            EXPECT_NEAR(std::fabs(Dot(n.rotation, Quat{want.x, want.y, want.z, want.w}.Normalized())), 1.0f, 1e-4f)
                << name << " " << m.nodes[ch.node].name << " key " << k;
          } else {
            Vec3 got = ch.path == ChannelPath::Translation ? n.translation : n.scale;
            ExpectNear(got, {want.x, want.y, want.z}, std::string(name) + " key " + std::to_string(k));
          }
        }
      }
    }
  }
}

TEST_F(GltfModelTest, ScreamerTwitchSnapsBetweenHeldPoses) {
  // The idle twitch is keyed with steps: between two keys the pose holds.
  GltfModel m = GltfModel::Load(ModelPath("screamer.glb"));
  const ModelClip* idle = m.FindClip("Idle");
  ASSERT_NE(idle, nullptr);
  const int head = m.FindNode("head");
  ASSERT_GE(head, 0);
  const ModelChannel* ch = nullptr;
  for (const ModelChannel& c : idle->channels)
    if (c.node == head && c.path == ChannelPath::Rotation) ch = &c;
  ASSERT_NE(ch, nullptr);
  EXPECT_EQ(ch->interpolation, Interpolation::Step);
  ASSERT_GE(ch->times.size(), 3u);
  ModelAnimator anim(m);
  // The second and third keys bound the interval, hence the three keys required above. At nine
  // tenths of it a linear channel would have turned most of the way to the next pose; a stepped
  // one has not moved.
  float t0 = ch->times[1], t1 = ch->times[2];
  anim.Sample(*idle, t0, false);
  Quat held = anim.pose()[head].rotation;
  anim.Sample(*idle, t0 + (t1 - t0) * 0.9f, false);
  EXPECT_NEAR(std::fabs(Dot(held, anim.pose()[head].rotation)), 1.0f, 1e-6f);
  anim.Sample(*idle, t1, false);
  // Below 0.999 means a turn of more than about 5 degrees, so the snap at the next key is a real
  // change of pose and not rounding.
  EXPECT_LT(std::fabs(Dot(held, anim.pose()[head].rotation)), 0.999f);
}

TEST_F(GltfModelTest, CorruptedNumbersNeverCrashTheLoader) {
  // Indices, counts and offsets are where a bad file would make a reader run
  // off its buffers: change digits at random (seeded) and every load must
  // either succeed or be a ModelError (the sanitizers catch anything else).
  Fixture f;
  const std::string good = f.Json();
  std::vector<uint8_t> glb = ReadBytes(ModelPath("screamer.glb"));
  ASSERT_GT(glb.size(), 20u);
  uint32_t jsonLength;
  // A GLB file has a 12-byte header, then the JSON chunk's length and type in four bytes each, so
  // the text starts at byte 20.
  std::memcpy(&jsonLength, glb.data() + 12, 4);
  ASSERT_LE(20 + jsonLength, glb.size());
  // The raw output of this engine is fixed by the C++ standard, so a seed replays the same
  // mutations everywhere; a library distribution would not promise that.
  std::mt19937 rng(1234);
  int rejected = 0;
  auto mutate = [&](auto& text, size_t begin, size_t end) {
    for (int n = 0; n < 3; ++n) {
      size_t at = begin + rng() % (end - begin);
      // Only digits are replaced, and by digits, so the text keeps its length and mostly its
      // syntax, and the damage reaches the numbers behind the parser. A pick may miss a digit or
      // redraw the same one, leaving some copies intact.
      if (text[at] >= '0' && text[at] <= '9') text[at] = static_cast<char>('0' + rng() % 10);
    }
  };
  for (int i = 0; i < 300; ++i) {
    std::string j = good;
    // Only the JSON before the embedded buffer: the base64 data is just bytes.
    mutate(j, 0, j.find("\"buffers\""));
    try {
      GltfModel::LoadFromMemory(std::vector<uint8_t>(j.begin(), j.end()), "mutated.gltf");
    } catch (const ModelError&) {
      ++rejected;
    }
  }
  for (int i = 0; i < 40; ++i) {
    std::vector<uint8_t> bytes = glb;
    // Confined to the JSON chunk, which leaves the GLB header, the chunk lengths and the binary
    // data as they were.
    mutate(bytes, 20, 20 + jsonLength);
    try {
      GltfModel::LoadFromMemory(bytes, "mutated.glb");
    } catch (const ModelError&) {
      ++rejected;
    }
  }
  // Without this the test would also pass if the mutations changed nothing; over 20 of the 340
  // loads must be refused.
  EXPECT_GT(rejected, 20);  // the mutations did break files
}
