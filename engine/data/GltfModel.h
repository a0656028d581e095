#pragma once
// Models: glTF 2.0 files (binary .glb, or .gltf with embedded data) read into
// plain CPU-side data — meshes, materials with decoded images, skins and node
// animations — and a sampler that evaluates clips, cross-fades two of them and
// turns the pose into joint matrices for skinning. Nothing here touches GL: the
// renderer uploads what it needs once.
//
// Spaces: the file's own (Y up, a character faces -Z, metres), which is the
// engine's. Joint matrices map bind-pose vertices into the model's space (the
// space of the file's scene roots); the renderer puts that under the object's
// world transform.
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// A model file that cannot be used. The message starts with the file's name.
struct ModelError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ModelImage {
  std::string name;
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4, top row first
  // The green channel's mean over the image, 0..1 (a metallic-roughness
  // image's mean roughness), kept when the pixels are let go.
  float meanGreen = 0;
};

enum class AlphaMode { Opaque, Mask, Blend };

struct ModelMaterial {
  std::string name;
  Color baseColor{1, 1, 1, 1};
  float metallic = 1;
  float roughness = 1;
  Vec3 emissive{0, 0, 0};  // already times the emissive strength, so it can exceed 1
  float normalScale = 1;
  // Indices into GltfModel::images, -1 for none. The metallic-roughness image
  // keeps roughness in green and metalness in blue, as glTF has it.
  int baseColorImage = -1;
  int metallicRoughnessImage = -1;
  int normalImage = -1;
  int emissiveImage = -1;
  AlphaMode alphaMode = AlphaMode::Opaque;
  float alphaCutoff = 0.5f;
  bool doubleSided = false;
};

struct ModelPrimitive {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;  // empty if the file has none
  std::vector<Vec2> uvs;      // empty if the file has none
  std::vector<std::array<uint16_t, 4>> joints;  // indices into the skin's joint list
  std::vector<Vec4> weights;                    // same length as joints, summing to 1
  std::vector<uint32_t> indices;                // triangles
  int material = -1;
};

struct ModelMesh {
  std::string name;
  std::vector<ModelPrimitive> primitives;
};

struct NodeTransform {
  Vec3 translation{0, 0, 0};
  Quat rotation{};
  Vec3 scale{1, 1, 1};
};

struct ModelNode {
  std::string name;
  int parent = -1;
  std::vector<int> children;
  NodeTransform rest;  // the file's own transform of the node
  int mesh = -1;
  int skin = -1;
};

struct ModelSkin {
  std::string name;
  std::vector<int> joints;         // node indices
  std::vector<Mat4> inverseBind;   // one per joint
};

enum class ChannelPath { Translation, Rotation, Scale };
enum class Interpolation { Step, Linear, CubicSpline };

struct ModelChannel {
  int node = -1;
  ChannelPath path = ChannelPath::Translation;
  Interpolation interpolation = Interpolation::Linear;
  std::vector<float> times;   // ascending
  // One value per key (xyz, or a rotation's xyzw); cubic splines keep three per
  // key: in-tangent, value, out-tangent.
  std::vector<Vec4> values;
};

struct ModelClip {
  std::string name;
  float duration = 0;  // the last key time of any channel
  std::vector<ModelChannel> channels;
};

class GltfModel {
 public:
  // Reads a model file; throws ModelError naming the file and what is wrong.
  static GltfModel Load(const std::string& path);
  // The same, from bytes already in memory; `name` stands for the file in messages.
  static GltfModel LoadFromMemory(const std::vector<uint8_t>& bytes, const std::string& name);
  // Load, but a bad or missing file is one error in the log and no model.
  static std::optional<GltfModel> TryLoad(const std::string& path);

  std::string file;
  std::vector<ModelMesh> meshes;
  std::vector<ModelMaterial> materials;
  std::vector<ModelImage> images;
  std::vector<ModelNode> nodes;
  std::vector<ModelSkin> skins;
  std::vector<ModelClip> clips;
  std::vector<int> roots;  // the scene's root nodes
  std::vector<int> order;  // every node, each after its parent

  int FindNode(const std::string& name) const;  // -1 if absent
  int FindMesh(const std::string& name) const;
  const ModelClip* FindClip(const std::string& name) const;
};

// Local transforms of every node of one model (a pose), sampled from its clips.
// Buffers are sized once, so sampling every frame allocates nothing. The model
// must outlive its animators (models are loaded once and shared).
class ModelAnimator {
 public:
  explicit ModelAnimator(const GltfModel& model);

  // Back to the file's rest transforms.
  void Reset();
  // The pose of one clip at a time in seconds: looped over the clip's length,
  // or held at its ends.
  void Sample(const ModelClip& clip, float time, bool loop);
  // A cross-fade: `from` at fromTime blended towards `to` at toTime by weight
  // (0 is all `from`, 1 all `to`). Nodes neither clip moves keep their rest.
  void CrossFade(const ModelClip& from, float fromTime, const ModelClip& to, float toTime, float weight,
                 bool loop);
  // The same, each clip with its own looping (a once clip fading into a loop).
  void CrossFade(const ModelClip& from, float fromTime, bool fromLoop, const ModelClip& to, float toTime, bool toLoop,
                 float weight);

  const std::vector<NodeTransform>& pose() const { return _pose; }
  // Model-space matrix of a node in the current pose.
  const Mat4& NodeMatrix(int node);
  // global(joint) * inverseBind for each joint of a skin, in the skin's joint order.
  const std::vector<Mat4>& JointMatrices(int skin);

  // A clip's channels written over a pose (nodes it does not key are left alone).
  static void Evaluate(const ModelClip& clip, float time, bool loop, std::vector<NodeTransform>& pose);

 private:
  void UpdateGlobals();

  const GltfModel& _model;
  std::vector<NodeTransform> _pose;
  std::vector<NodeTransform> _other;
  std::vector<Mat4> _global;
  std::vector<Mat4> _joints;
  bool _globalsValid = false;
};

}  // namespace engine
