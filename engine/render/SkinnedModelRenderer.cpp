/*
 * Keeps track of which clips a skinned model plays and turns them into a pose on demand. Awake
 * fetches the shared model, builds the animator and applies mesh and clip requests made earlier.
 * Update only moves the clip times and the fade on and marks the pose stale. EnsurePose then
 * samples it when joint matrices, a node matrix or bounds are asked for, so several readers of one
 * state share a single sampling.
 */
#include "engine/render/SkinnedModelRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/data/ModelCache.h"
#include "engine/render/RenderList.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

namespace engine {

LO_REGISTER_COMPONENT(SkinnedModelRenderer);

namespace {
constexpr const char* TAG = "Model";

// The farthest any vertex of a skin lies from the joint that moves it most,
// in the bind pose: the posed joints widened by it bound the posed mesh.
// (A few thousand vertices: cheap enough for each object that shows a model.)
float ReachOf(const GltfModel& m, int skin) {
  float reach = 0;
  const ModelSkin& s = m.skins.at(static_cast<size_t>(skin));
  std::vector<Vec3> bindPos;
  // The inverse bind matrix takes model space to joint space, so its inverse puts the joint's
  // origin where it stood in the bind pose.
  for (const Mat4& ib : s.inverseBind) bindPos.push_back(ib.Inverse().MultiplyPoint({0, 0, 0}));
  for (const ModelMesh& mesh : m.meshes)
    for (const ModelPrimitive& p : mesh.primitives)
      for (size_t i = 0; i < p.positions.size(); ++i) {
        // Finds the heaviest of the four influences: weights (0.2, 0.5, 0.3, 0) pick slot 1, and
        // p.joints turns that slot into an index into the skin's joints. On a tie the earlier slot
        // wins. A vertex without joint data is measured from joint 0.
        size_t j = 0;
        if (i < p.joints.size()) {
          const Vec4& w = p.weights[i];
          float best = w.x;
          if (w.y > best) best = w.y, j = 1;
          if (w.z > best) best = w.z, j = 2;
          if (w.w > best) j = 3;
          j = p.joints[i][j];
        }
        if (j < bindPos.size()) reach = std::max(reach, Distance(p.positions[i], bindPos[j]));
      }
  // A blended vertex can stray a little past its main joint's reach.
  return reach * 1.15f + 0.05f;
}

// The skin the shown meshes use: the one of the first node that draws a mesh with one.
int SkinOf(const GltfModel& m) {
  for (const ModelNode& n : m.nodes)
    if (n.mesh >= 0 && n.skin >= 0) return n.skin;
  // No mesh node names a skin: take the first one, or -1, for which JointMatrices and PosedBounds
  // return empty results.
  return m.skins.empty() ? -1 : 0;
}
}  // namespace

void SkinnedModelRenderer::Fields(FieldVisitor& v) {
  v("model", model);
  v("meshes", meshes);
  v("tint", tint);
  v("clip", clip);
  v("loop", loop);
  v("speed", speed);
  v("castShadows", castShadows);
}

void SkinnedModelRenderer::Awake() {
  // Set ahead of the early returns: from here on Play and ShowMeshes act at once instead of
  // queueing, even if the model fails to load.
  _awake = true;
  if (model.empty()) {
    Log::Error(TAG, "'" + gameObject().name + "' has a SkinnedModelRenderer without a model file; it draws nothing");
    return;
  }
  _model = ModelCache::Get(model);
  if (!_model) return;
  _skin = SkinOf(*_model);
  if (_skin >= 0 && _model->skins[static_cast<size_t>(_skin)].joints.size() > static_cast<size_t>(MAX_JOINTS)) {
    Log::Error(TAG, model + ": its skin has " + std::to_string(_model->skins[static_cast<size_t>(_skin)].joints.size()) +
                        " joints, more than the " + std::to_string(MAX_JOINTS) + " a draw takes; it draws nothing");
    // With `_model` null, Play returns false and PosedBounds is empty, although `_skin` keeps its
    // index.
    _model = nullptr;
    return;
  }
  _animator = std::make_unique<ModelAnimator>(*_model);
  _reach = _skin >= 0 ? ReachOf(*_model, _skin) : 0;
  // A request queued before Awake wins over the scene data, for the meshes here and for the clip
  // below.
  ResolveMeshes(_pendingMeshes ? *_pendingMeshes : meshes);
  if (_pendingClip) {
    // Play clears `_then`, so the follow-up of an early PlayOnce is saved and put back around the
    // call.
    std::string then = _then;
    Play(*_pendingClip, 0, _pendingLoop, true);
    _then = then;
  }
  else if (!clip.empty())
    Play(clip, 0, loop, true);
  _pendingMeshes.reset();
  _pendingClip.reset();
}

void SkinnedModelRenderer::OnEnable() { RenderList<SkinnedModelRenderer>::Add(this); }
void SkinnedModelRenderer::OnDisable() { RenderList<SkinnedModelRenderer>::Remove(this); }
// Covers destruction without a prior OnDisable, which would leave a dangling pointer in the list.
SkinnedModelRenderer::~SkinnedModelRenderer() { RenderList<SkinnedModelRenderer>::Remove(this); }

const std::vector<SkinnedModelRenderer*>& SkinnedModelRenderer::activeRenderers() {
  return RenderList<SkinnedModelRenderer>::Items();
}

void SkinnedModelRenderer::ResolveMeshes(const std::vector<std::string>& names) {
  _shown.clear();
  if (!_model) return;
  if (names.empty()) {
    for (size_t i = 0; i < _model->meshes.size(); ++i) _shown.push_back(static_cast<int>(i));
    return;
  }
  for (const std::string& n : names) {
    int i = _model->FindMesh(n);
    if (i < 0)
      Log::Error(TAG, model + ": no mesh \"" + n + "\" (shown on '" + gameObject().name + "')");
    else
      _shown.push_back(i);
  }
}

void SkinnedModelRenderer::ShowMeshes(const std::vector<std::string>& names, const void* owner) {
  _meshOwner = owner;
  if (!_awake) {
    _pendingMeshes = names;
    return;
  }
  ResolveMeshes(names);
}

void SkinnedModelRenderer::RestoreMeshes(const void* owner) {
  // If A shows meshes and then B does, A's restore is ignored and B's choice stays.
  if (owner != _meshOwner) return;
  ShowMeshes(meshes, nullptr);
}

bool SkinnedModelRenderer::PlayOnce(const std::string& clipName, const std::string& then, float fade) {
  bool ok = Play(clipName, fade, false, true);
  // Set after Play, which clears `_then`. Before Awake it waits here together with the queued
  // clip.
  if (ok || !_awake) _then = then;
  return ok;
}

bool SkinnedModelRenderer::Play(const std::string& clipName, float fade, bool loopClip, bool restart) {
  // Only the latest early request is kept, and its fade is dropped since there is nothing to fade
  // from. True here does not yet mean that the clip exists.
  if (!_awake) {
    _pendingClip = clipName;
    _pendingLoop = loopClip;
    _then.clear();
    return true;
  }
  if (!_model) return false;
  // Comes before the checks below, so even asking for the running clip, or for one the model
  // lacks, cancels a pending follow-up.
  _then.clear();
  if (!restart && _current.clip && clipName == _currentName) {
    _current.loop = loopClip;
    return true;
  }
  const ModelClip* c = _model->FindClip(clipName);
  if (!c) {
    Log::Warning(TAG, model + ": no clip \"" + clipName + "\" to play on '" + gameObject().name + "'");
    return false;
  }
  if (_current.clip && fade > 0) {
    // A fade cut short starts the next one from the clip that was coming in.
    _previous = _current;
    _fade = 0;
    _fadeDuration = fade;
  } else {
    _previous = {};
    _fade = 1;
  }
  _current = {c, 0, loopClip};
  _currentName = clipName;
  _poseValid = false;
  return true;
}

bool SkinnedModelRenderer::clipFinished() const {
  return _current.clip && !_current.loop && _current.time >= _current.clip->duration;
}

void SkinnedModelRenderer::Update() {
  float dt = Time::deltaTime();
  // Speed scales the clips but not the fade: with dt 0.1, speed 2 and a 0.25 second fade, the clip
  // moves 0.2 seconds and the fade weight rises by 0.1 / 0.25 = 0.4.
  Step(dt * speed, dt);
}

// The `speed` field is not applied here; clips and fade both move by `seconds`.
void SkinnedModelRenderer::Advance(float seconds) { Step(seconds, seconds); }

void SkinnedModelRenderer::Step(float clipSeconds, float fadeSeconds) {
  // When neither time moves, as with a zero frame time, the sampled pose stays valid.
  if (!_current.clip || !(fadeSeconds > 0 || clipSeconds > 0)) return;
  // Clips never run backwards: a negative speed holds them still while a fade goes on.
  float dt = std::max(clipSeconds, 0.0f);
  _current.time += dt;
  if (_previous.clip) {
    _previous.time += dt;
    // Fades take game time, whatever pace the clips play at.
    _fade += std::max(fadeSeconds, 0.0f) / std::max(_fadeDuration, 1e-4f);
    if (_fade >= 1) {
      _previous = {};
      _fade = 1;
    }
  }
  _poseValid = false;
  if (!_then.empty() && clipFinished()) {
    // Play takes the name by reference and clears `_then`, so passing `_then` itself would blank
    // the name before the lookup.
    std::string next = std::move(_then);
    Play(next, DEFAULT_FADE, true);
  }
}

void SkinnedModelRenderer::EnsurePose() {
  // Whatever changes a clip, its time or the fade must reset `_poseValid`, or readers keep getting
  // the old pose.
  if (_poseValid || !_animator) return;
  if (_previous.clip)
    _animator->CrossFade(*_previous.clip, _previous.time, _previous.loop, *_current.clip, _current.time, _current.loop,
                         _fade);
  else if (_current.clip)
    _animator->Sample(*_current.clip, _current.time, _current.loop);
  else
    _animator->Reset();
  _poseValid = true;
}

const std::vector<Mat4>& SkinnedModelRenderer::JointMatrices() {
  // Static, so that the returned reference outlives the call.
  static const std::vector<Mat4> none;
  if (!_animator || _skin < 0) return none;
  EnsurePose();
  return _animator->JointMatrices(_skin);
}

const Mat4& SkinnedModelRenderer::NodeMatrix(int node) {
  static const Mat4 identity;
  if (!_animator) return identity;
  EnsurePose();
  return _animator->NodeMatrix(node);
}

Bounds SkinnedModelRenderer::PosedBounds() {
  if (!_model || _skin < 0) return {};
  // The animator exists here: Awake leaves `_model` set only when it goes on to create one.
  EnsurePose();
  const ModelSkin& s = _model->skins[static_cast<size_t>(_skin)];
  Bounds b;
  bool first = true;
  for (int j : s.joints) {
    Vec3 p = _animator->NodeMatrix(j).MultiplyPoint({0, 0, 0});
    // The first joint seeds the box, so the value of a default Bounds plays no part in the result.
    if (first)
      b = {p, {0, 0, 0}};
    else
      b.Encapsulate(p);
    first = false;
  }
  // Joints alone would leave the surface outside the box; `_reach` pads each axis by the farthest
  // a vertex is taken to lie from its main joint.
  b.extents = b.extents + Vec3{_reach, _reach, _reach};
  return b;
}

Vec3 SkinnedModelRenderer::Skin(Vec4 p, const std::array<uint16_t, 4>& joints, Vec4 weights,
                                const std::vector<Mat4>& matrices) {
  const float w[4] = {weights.x, weights.y, weights.z, weights.w};
  Vec3 out{0, 0, 0};
  for (int k = 0; k < 4; ++k) {
    // An influence whose joint is out of range is dropped, and the remaining weights are not
    // rescaled to make up for it.
    if (w[k] == 0 || joints[static_cast<size_t>(k)] >= matrices.size()) continue;
    Vec4 q = matrices[joints[static_cast<size_t>(k)]] * p;
    // Weights 0.75 and 0.25 on transformed x values 1 and 3 give 0.75 + 0.75 = 1.5.
    out = out + Vec3{q.x, q.y, q.z} * w[k];
  }
  return out;
}

}  // namespace engine
