#include "engine/render/StaticBatches.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/Hash.h"
#include "engine/render/LightPickTable.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelMeshes.h"
#include "engine/scene/SceneObject.h"

namespace engine {
namespace {

// Whether a renderer may be merged at all: opaque, a fixed texture placement,
// and no camera picture (a screen's content is not the point; it stays apart).
bool Mergeable(const MeshRenderer& r) {
  const Material& m = r.material;
  if (m.transparent || m.additive) return false;
  if (m.uvScroll.x != 0 || m.uvScroll.y != 0) return false;
  if (std::string_view(m.texture).substr(0, 3) == "rt:") return false;
  return r.meshData().vertexCount() > 0;
}

// Everything a draw of this renderer sets besides its matrix and mesh.
uint64_t LookKey(MeshRenderer& r, LightPickTable& lights) {
  const Material& m = r.material;
  ByteHash h;
  h.Add(m.color);
  h.Add(m.emission);
  h.Add(m.unlit);
  h.Add(m.doubleSided);
  h.Add(m.mainTextureScale);
  h.Add(m.mainTextureOffset);
  h.Add(m.specular);
  h.Add(m.shininess);
  h.Add(m.texture.size());
  h.Add(m.texture.data(), m.texture.size());
  int layer = r.gameObject().layer;
  h.Add(layer);
  // Sets stay within a patch of ground, so that a camera's view can still drop
  // what lies far outside it. The squares are centred on the origin, where a
  // scene is built around its middle.
  const Vec3& c = r.frameCache.bounds.center;
  const float size = StaticBatches::CELL_SIZE;
  int cell[2] = {static_cast<int>(std::floor(c.x / size + 0.5f)), static_cast<int>(std::floor(c.z / size + 0.5f))};
  h.Add(cell);
  if (const ModelMeshEntry* e = r.modelEntry()) {
    h.Add(e->baseColor);
    h.Add(e->image);
    h.Add(e->doubleSided);
  }
  if (!m.unlit) {
    // The same picks the draw makes (kept in the renderer's entry), so a set's
    // lights are its members' own. Named by the lights themselves, not by
    // their places in the list: a lamp switched off or on moves every light
    // after it to another place, and the sets it does not light must not
    // break up for that.
    const LightPickTable::Entry& picks = lights.Pick(r.frameCache.lights, r.frameCache.bounds, layer);
    h.Add(picks.count);
    for (int i = 0; i < picks.count; ++i) {
      const Light* l = lights.light(picks.lights[static_cast<size_t>(i)]);
      h.Add(l);
    }
  }
  return h.h;
}

}  // namespace

void StaticBatches::Update(const std::vector<MeshRenderer*>& renderers, LightPickTable& lights, int stillFrames,
                           bool sceneStart) {
  for (auto& [key, b] : _byKey) {
    b->members.clear();
    b->vertices = 0;
  }
  for (MeshRenderer* r : renderers) {
    MeshRenderer::FrameCache& c = r->frameCache;
    c.batch = nullptr;
    if (!Mergeable(*r)) {
      c.steadyFrames = -1;
      continue;
    }
    uint64_t key = LookKey(*r, lights);
    if (c.steadyFrames < 0 || key != c.lookKey) {
      c.lookKey = key;
      c.steadyFrames = c.steadyFrames < 0 && sceneStart ? STEADY_FRAMES : 0;
    } else {
      c.steadyFrames = std::min(c.steadyFrames + 1, 1 << 30);
    }
    if (c.stillFrames < stillFrames || c.steadyFrames < STEADY_FRAMES) continue;
    std::unique_ptr<StaticBatch>& slot = _byKey[key];
    if (!slot) {
      slot = std::make_unique<StaticBatch>();
      slot->layer = r->gameObject().layer;
    }
    size_t n = r->meshData().vertexCount();
    if (slot->vertices + n > MAX_VERTICES) continue;
    slot->members.push_back(r);
    slot->vertices += n;
  }

  _drawn.clear();
  _idle.clear();
  for (auto& [key, b] : _byKey) {
    // A set not drawn this frame forgets what it merged: members that come
    // back may come from somewhere else, with the same signature.
    if (b->members.size() < 2) b->signature = 0;
    if (b->members.empty()) {
      // Gone for good, most likely (a scene change): let it go after a while.
      if (++b->idleFrames > 600) _idle.push_back(key);
      continue;
    }
    b->idleFrames = 0;
    if (b->members.size() < 2) continue;
    ByteHash s;
    for (const MeshRenderer* r : b->members) {
      s.Add(r);
      s.Add(&r->meshData());
    }
    if (s.h != b->signature || b->version == 0) {
      b->signature = s.h;
      Merge(*b);
    }
    for (MeshRenderer* r : b->members) r->frameCache.batch = b.get();
    _drawn.push_back(b.get());
  }
  for (uint64_t key : _idle) _byKey.erase(key);
}

// World positions and normals as the vertex shader would make them from each
// member's matrices (normals are normalised per pixel there, so their length
// is kept as it is).
void StaticBatches::Append(MeshData& m, const MeshData& d, const Mat4& model) {
  Mat4 inv = model.Inverse();  // its transpose is the normal matrix
  auto base = static_cast<uint16_t>(m.positions.size());
  for (size_t i = 0; i < d.vertexCount(); ++i) {
    m.positions.push_back(model.MultiplyPoint(d.positions[i]));
    Vec3 n = d.normals[i];
    m.normals.push_back({inv(0, 0) * n.x + inv(1, 0) * n.y + inv(2, 0) * n.z,
                         inv(0, 1) * n.x + inv(1, 1) * n.y + inv(2, 1) * n.z,
                         inv(0, 2) * n.x + inv(1, 2) * n.y + inv(2, 2) * n.z});
    m.uvs.push_back(d.uvs[i]);
  }
  for (uint16_t i : d.indices) m.indices.push_back(static_cast<uint16_t>(base + i));
}

void StaticBatches::Merge(StaticBatch& b) {
  for (MeshData* m : {&b.merged, &b.mergedCoarse}) {
    m->positions.clear();
    m->normals.clear();
    m->uvs.clear();
    m->indices.clear();
  }
  bool round = false;
  for (const MeshRenderer* r : b.members)
    round = round || (r->model.empty() && MeshData::HasCoarserDetail(r->mesh));
  bool first = true;
  for (const MeshRenderer* r : b.members) {
    const Mat4& model = r->frameCache.model;
    Append(b.merged, r->meshData(), model);
    if (round) {
      if (r->model.empty() && MeshData::HasCoarserDetail(r->mesh))
        Append(b.mergedCoarse, MeshData::Primitive(r->mesh, 1), model);
      else
        Append(b.mergedCoarse, r->meshData(), model);
    }
    const Bounds& box = r->frameCache.bounds;
    if (first)
      b.bounds = box;
    else {
      b.bounds.Encapsulate(box.min());
      b.bounds.Encapsulate(box.max());
    }
    first = false;
  }
  b.hasCoarse = round;
  b.version = ++_merges;
}

}  // namespace engine
