#pragma once
// Draws a skinned glTF model at its object's transform and plays its clips,
// cross-fading from one to the next. Scene data:
//   { "type": "SkinnedModelRenderer", "model": "models/visitor_worker.glb",
//     "meshes": ["Human"], "tint": [1, 1, 1, 1], "clip": "Idle", "loop": true }
// "meshes" names the file's meshes to show (empty: all of them); "tint"
// multiplies every material's base colour (one model, many looks). The model
// file is loaded once and shared (ModelCache); a missing or broken one is one
// error naming it, and the object draws nothing. Clips run on scaled time.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/data/GltfModel.h"
#include "engine/render/Bounds.h"
#include "engine/render/LightPickTable.h"
#include "engine/scene/Component.h"

namespace engine {

class SkinnedModelRenderer : public Component {
  LO_COMPONENT(SkinnedModelRenderer)
 public:
  // Joints one draw can take (the skinned shader's array); the models use 21 at most.
  static constexpr int MAX_JOINTS = 24;
  static constexpr float DEFAULT_FADE = 0.25f;

  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  ~SkinnedModelRenderer() override;

  std::string model;                // asset path of the .glb
  std::vector<std::string> meshes;  // mesh names to show; empty shows all
  Color tint{1, 1, 1, 1};
  std::string clip;                 // played from the start; empty holds the rest pose
  bool loop = true;
  float speed = 1;                  // clip time per second of game time
  bool castShadows = true;

  // Cross-fades to a clip over `fade` seconds (0: at once). Asking for the
  // clip already playing changes nothing, unless `restart`. False, with a
  // warning, if the model has no such clip.
  bool Play(const std::string& clipName, float fade = DEFAULT_FADE, bool loopClip = true, bool restart = false);
  // Plays a clip once from its start, then fades to `then` (looped) when it ends.
  bool PlayOnce(const std::string& clipName, const std::string& then, float fade = DEFAULT_FADE);
  // Moves the clips on by `seconds` of clip time (Update does it each frame).
  void Advance(float seconds);
  // Which meshes show from now on (names as in "meshes"); `owner` marks who
  // asked, so that only it may later give the meshes back (RestoreMeshes).
  void ShowMeshes(const std::vector<std::string>& names, const void* owner = nullptr);
  // Back to the scene data's "meshes", if `owner` made the last change.
  void RestoreMeshes(const void* owner);

  // The loaded model, or null when the file could not be used.
  const GltfModel* loadedModel() const { return _model; }
  const std::string& currentClip() const { return _currentName; }
  float clipTime() const { return _current.time; }
  // 0 just after a Play with a fade, 1 once the new clip is all there is.
  float fadeWeight() const { return _previous.clip ? _fade : 1.0f; }
  // A clip played once has reached its end (looped clips never do).
  bool clipFinished() const;
  // Indices into the model's meshes that are drawn.
  const std::vector<int>& shownMeshes() const { return _shown; }
  int skin() const { return _skin; }

  // The joint matrices of the current pose (sampled on demand, once per change).
  const std::vector<Mat4>& JointMatrices();
  // Model-space matrix of a node of the current pose (a hand, the head).
  const Mat4& NodeMatrix(int node);
  // A box around the posed model in its own space.
  Bounds PosedBounds();

  // The skinning formula of the shader, on the CPU: the weighted sum of the
  // joint matrices applied to a bind-pose point (w = 1) or direction (w = 0).
  static Vec3 Skin(Vec4 p, const std::array<uint16_t, 4>& joints, Vec4 weights, const std::vector<Mat4>& matrices);

  static const std::vector<SkinnedModelRenderer*>& activeRenderers();

  // What the renderer keeps between frames for this draw (not scene data).
  struct FrameCache {
    Mat4 model;
    Bounds bounds;
    LightPickTable::Entry lights;
    uint64_t pose = 0;     // what its shadow would be: model, shown meshes, joints and place
    int stillFrames = -1;  // frames `pose` has kept (-1: not drawn yet)
  };
  FrameCache frameCache;

 private:
  struct Playing {
    const ModelClip* clip = nullptr;
    float time = 0;
    bool loop = true;
  };
  void ResolveMeshes(const std::vector<std::string>& names);
  void Step(float clipSeconds, float fadeSeconds);
  void EnsurePose();

  const GltfModel* _model = nullptr;
  std::unique_ptr<ModelAnimator> _animator;
  std::vector<int> _shown;
  int _skin = -1;
  float _reach = 0;  // how far a vertex lies from its main joint, at most
  Playing _current, _previous;
  std::string _currentName;
  std::string _then;  // what follows a clip played once
  const void* _meshOwner = nullptr;
  bool _awake = false;
  // Asked for before the model was loaded (a switch enabled before Awake).
  std::optional<std::vector<std::string>> _pendingMeshes;
  std::optional<std::string> _pendingClip;
  bool _pendingLoop = true;
  float _fade = 1, _fadeDuration = 0;
  bool _poseValid = false;
};

}  // namespace engine
