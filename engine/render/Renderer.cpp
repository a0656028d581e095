#include "engine/render/Renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <map>
#include <unordered_map>
#include <string_view>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Hash.h"
#include "engine/core/Log.h"
#include "engine/data/GltfModel.h"
#include "engine/physics/LayerMask.h"
#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"
#include "engine/render/GlMesh.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlRenderTarget.h"
#include "engine/render/GlShaders.h"
#include "engine/render/GlSkinnedModels.h"
#include "engine/render/Light.h"
#include "engine/render/LightPickTable.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelMeshes.h"
#include "engine/render/Outline.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/PostPass.h"
#include "engine/render/PostProcess.h"
#include "engine/render/RenderList.h"
#include "engine/render/RenderTargetIds.h"
#include "engine/render/ScreenEffect.h"
#include "engine/render/SkinnedModelRenderer.h"
#include "engine/render/StaticBatches.h"
#include "engine/data/ModelCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

// The interface draws on top when its system is part of the build.
#if __has_include("engine/ui/UiSystem.h")
#include "engine/ui/UiSystem.h"
#define LO_RENDER_HAS_UI 1
#else
#define LO_RENDER_HAS_UI 0
#endif

namespace engine {
namespace {

constexpr std::string_view RT_PREFIX = "rt:";

// Position, uv, colour: particles, lines and halos.
struct DynVertex {
  float x, y, z, u, v, r, g, b, a;
};

// Inverse transpose of the upper 3x3, column-major, for normals under scale.
std::array<float, 9> NormalMatrix(const Mat4& model) {
  Mat4 inv = model.Inverse();
  std::array<float, 9> n{};
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) n[c * 3 + r] = inv(c, r);
  return n;
}

static_assert(Renderer::MAX_LIGHTS == LightPickTable::MAX_PER_DRAW, "the shader takes what the table picks");

bool g_foldOverlay = true;

bool IsTransparent(const Material& m) { return m.transparent || m.additive; }

bool SameMatrix(const Mat4& a, const Mat4& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }

// What a lit draw switches: the shadow mask (which shadow uniforms it sets),
// the texture, the shininess (the one material value the fragment shader still
// takes as a uniform; see kMeshVertex) and the lights.
struct DrawState {
  int mask = 0;
  unsigned texture = 0;
  float shininess = 0;
  uint64_t lights = 0;  // which lights, in which slots
};

float Shininess(const Material& m) { return std::max(1.0f, m.shininess); }

struct DrawItem {
  MeshRenderer* renderer = nullptr;  // what is drawn, or for a merged set the member whose look it has
  float distance = 0;
  StaticBatch* batch = nullptr;
  DrawState state;
  int detail = 0;  // of a round primitive: coarser where it shows small (MeshData::Primitive)
};

// A vertex buffer refilled every frame: the first write of a frame orphans
// the old storage (the driver keeps it only while earlier draws need it), so
// writes never wait and no storage piles up.
struct StreamBuffer {
  GLuint vbo = 0, vao = 0;
  size_t capacity = 0, used = 0;  // bytes
  bool fresh = false;             // orphaned since the frame began

  void BeginFrame() { fresh = false; }
  // Makes room for `bytes` more; returns the byte offset to write at.
  size_t Reserve(size_t bytes, size_t align) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    size_t at = (used + align - 1) / align * align;
    if (!fresh || at + bytes > capacity) {
      if (bytes > capacity) capacity = std::max(bytes, capacity * 2 + 64 * 1024);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
      fresh = true;
      at = 0;
    }
    used = at + bytes;
    return at;
  }
  void Release() {
    if (vbo) glDeleteBuffers(1, &vbo);
    if (vao) glDeleteVertexArrays(1, &vao);
    vbo = vao = 0;
  }
};

// The lit mesh shader (plain or skinned), with its uniforms looked up once.
struct MeshProgram {
  GlProgram p;
  GLint model = -1, normal = -1, uv = -1, materialColor = -1, materialLight = -1, unlit = -1, shininess = -1;
  GLint lightCount = -1, lightPos = -1, lightColor = -1, lightDir = -1, lightConeBias = -1;
  GLint viewProj = -1, eye = -1, fogColor = -1, fogDensity = -1, ambient = -1;
  GLint shadowMatrix0 = -1, shadowMatrix1 = -1, shadowMap0 = -1, shadowSlots = -1;
  GLint joints = -1;  // the skinned program only
  int slot0Map = 0;   // the shadow map the first slot reads now (see ProgramFor)
  int slots = -1;     // uShadowSlots now
  void Resolve() {
    joints = p.Location("uJoints[0]");
    model = p.Location("uModel");
    normal = p.Location("uNormalMatrix");
    uv = p.Location("uUvTransform");
    materialColor = p.Location("uMaterialColor");
    materialLight = p.Location("uMaterialLight");
    unlit = p.Location("uUnlit");
    shininess = p.Location("uShininess");
    lightCount = p.Location("uLightCount");
    lightPos = p.Location("uLightPos[0]");
    lightColor = p.Location("uLightColor[0]");
    lightDir = p.Location("uLightDir[0]");
    lightConeBias = p.Location("uLightConeBias[0]");
    viewProj = p.Location("uViewProj");
    eye = p.Location("uEye");
    fogColor = p.Location("uFogColor");
    fogDensity = p.Location("uFogDensity");
    ambient = p.Location("uAmbient");
    shadowMatrix0 = p.Location("uShadowMatrix0");
    shadowMatrix1 = p.Location("uShadowMatrix1");
    shadowMap0 = p.Location("uShadowMap0");
    shadowSlots = p.Location("uShadowSlots");
  }
};

}  // namespace

// The depth pictures of one shadow-casting light: the kept one holds the
// things that keep still; the live one is a copy of it with the moving things
// added, made only in frames where some move in the light.
struct ShadowMap {
  GLuint keptFbo = 0, keptDepth = 0;
  GLuint liveFbo = 0, liveDepth = 0;
  Light* light = nullptr;
  Mat4 matrix;  // world to shadow-map coordinates (0..1 on every axis)
  uint64_t keptSignature = 0;
  bool keptValid = false;
  bool live = false;  // this frame samples the live map
  // Where the live map may differ from the kept one (texels): the moving
  // things drawn into it last time. Only that and this frame's part are copied.
  bool liveStale = true;  // all of it (never copied, or the kept map was redrawn)
  int dirty[4] = {0, 0, 0, 0};  // x0, y0, x1, y1
  int liveIdleFrames = 0;  // since the live map was last drawn
  GLuint sampled() const { return live ? liveDepth : keptDepth; }
};

struct Renderer::Impl {
  bool ready = false;
  int screenW = 1280, screenH = 720;
  // One program serves every shadow mask (ProgramFor) and, with uUnlit set,
  // unlit materials.
  MeshProgram meshProgram;
  MeshProgram skinnedProgram;  // the same, skinned (model materials are all lit)
  bool skinnedReady = false;   // ReadySkinned has drawn it
  GlProgram skinnedDepth;
  GlSkinnedModels skinnedModels;
  std::array<MeshProgram*, 2> allMeshPrograms{&meshProgram, &skinnedProgram};
  std::vector<SkinnedModelRenderer*> skinnedVisible, skinnedCasters, keptSkinned;
  const MeshProgram* currentMesh = nullptr;
  GlProgram outline, billboard, effect, ui, depth;
  PostPass post;
  std::array<ShadowMap, MAX_SHADOWS> shadows;
  GLuint noShadow = 0;  // 1x1 depth texture bound where no map is in use
  std::array<std::array<std::unique_ptr<GlMesh>, 8>, 3> meshes;  // by detail, then type
  std::unordered_map<const MeshData*, std::unique_ptr<GlMesh>> modelMeshes;  // uploaded once each
  GlMesh noMesh;  // draws nothing: a model that cannot be had
  TextureCache textures;
  std::map<std::string, std::unique_ptr<GlRenderTarget>, std::less<>> targets;
  std::map<std::pair<int, int>, std::unique_ptr<GlRenderTarget>> effectBuffers;
  StreamBuffer dyn, uiBuffer;
  GLuint emptyVao = 0;
  Stats stats;
  LightPickTable lightTable;
  StaticBatches batches;
  const Scene* lastScene = nullptr;
  bool sceneStart = true;  // the first frame drawn of the active scene

  // Kept between frames so that a steady frame allocates nothing.
  std::vector<Camera*> cameras, drawn;
  std::vector<std::string_view> shownTargets;
  std::vector<MeshRenderer*> screens;  // renderers showing a camera's picture
  std::vector<DrawItem> opaque, transparent;
  std::vector<Light*> shadowCandidates;
  std::vector<MeshRenderer*> keptCasters, liveCasters;
  std::vector<MeshRenderer*> outlineParts;
  std::vector<ParticleEmitter*> emitters;
  std::vector<const Particle*> particles;
  std::vector<DynVertex> dynVertices;
  std::vector<LineVertex> ribbon;
  std::vector<Vec3> ribbonPoints;

  // Images still to load while a loading view shows (built on first use).
  std::vector<std::string> preloadQueue;
  bool preloadListed = false;
  size_t preloadNext = 0;

  // Per camera.
  Mat4 viewProj;
  Vec3 eye;
  Vec3 camRight, camUp;
  int viewportW = 0, viewportH = 0;
  std::string_view drawingTargetName;

  // Per frame: the interface list, and whether the film pass took its first batch.
  const UiDrawList* frameUi = nullptr;
  bool uiOverlayFolded = false;

  ~Impl() {
    for (ShadowMap& m : shadows) {
      if (m.keptFbo) glDeleteFramebuffers(1, &m.keptFbo);
      if (m.keptDepth) glDeleteTextures(1, &m.keptDepth);
      if (m.liveFbo) glDeleteFramebuffers(1, &m.liveFbo);
      if (m.liveDepth) glDeleteTextures(1, &m.liveDepth);
    }
    if (noShadow) glDeleteTextures(1, &noShadow);
    dyn.Release();
    uiBuffer.Release();
    if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
  }

  GlMesh& Mesh(PrimitiveType t, int detail = 0) {
    auto& m = meshes.at(static_cast<size_t>(detail)).at(static_cast<size_t>(t));
    if (!m) {
      m = std::make_unique<GlMesh>();
      m->Upload(detail ? MeshData::Primitive(t, detail) : MeshRenderer::SharedMesh(t));
    }
    return *m;
  }

  // How coarse a round primitive may be drawn: by the size it shows at, so
  // that its outline moves by well under a pixel. Pixels a metre spans at a
  // distance of one metre: `pixelsPerUnit` (0: no coarser forms).
  static int DetailFor(const MeshRenderer& r, Vec3 eye, float pixelsPerUnit) {
    if (pixelsPerUnit <= 0 || !r.model.empty() || !MeshData::HasCoarserDetail(r.mesh)) return 0;
    const Bounds& b = r.frameCache.bounds;
    float radius = b.extents.Length(), distance = Distance(b.center, eye);
    if (distance <= radius * 2) return 0;
    float pixels = 2 * radius * pixelsPerUnit / distance;
    return pixels < 10 ? 2 : pixels < 48 ? 1 : 0;
  }

  // What a renderer draws: its model's mesh, or its primitive.
  GlMesh& MeshOf(const MeshRenderer& r) {
    if (r.model.empty()) return Mesh(r.mesh);
    const ModelMeshEntry* e = r.modelEntry();
    if (!e) return noMesh;  // the error was logged once
    auto& m = modelMeshes[&e->data];
    if (!m) {
      m = std::make_unique<GlMesh>();
      m->Upload(e->data);
    }
    return *m;
  }

  // Both forms go up together: the set's vertex lists are then let go (they
  // are made again only when the set is merged again).
  GlMesh& MeshOf(StaticBatch& b, int detail = 0) {
    if (b.gpuVersion != b.version) {
      if (!b.gpu) b.gpu = std::make_unique<GlMesh>();
      b.gpu->Upload(b.merged);
      if (b.hasCoarse) {
        if (!b.gpuCoarse) b.gpuCoarse = std::make_unique<GlMesh>();
        b.gpuCoarse->Upload(b.mergedCoarse);
      }
      b.gpuVersion = b.version;
      b.merged = MeshData();
      b.mergedCoarse = MeshData();
    }
    return detail > 0 && b.hasCoarse ? *b.gpuCoarse : *b.gpu;
  }

  // What a draw item draws, and the matrix it is drawn at.
  GlMesh& MeshOf(const DrawItem& d) {
    if (d.batch) return MeshOf(*d.batch, d.detail);
    return d.detail ? Mesh(d.renderer->mesh, d.detail) : MeshOf(*d.renderer);
  }
  static const Mat4& ModelOf(const DrawItem& d) {
    static const Mat4 identity = Mat4::Identity();  // a merged set is in world space already
    return d.batch ? identity : d.renderer->frameCache.model;
  }

  static bool IsTargetName(const std::string& texture) { return texture.compare(0, RT_PREFIX.size(), RT_PREFIX) == 0; }
  static std::string_view TargetOf(const std::string& texture) {
    return std::string_view(texture).substr(RT_PREFIX.size());
  }

  GLuint MaterialTexture(const std::string& name) {
    if (IsTargetName(name)) {
      std::string_view target = TargetOf(name);
      // A camera cannot show its own picture while drawing it.
      if (target == drawingTargetName) return textures.Black();
      auto it = targets.find(target);
      return it != targets.end() && it->second->valid() ? it->second->texture() : textures.Black();
    }
    return textures.Image(name);
  }

  void SetFrameUniforms(GlProgram& p, const Scene::RenderSettings& rs) {
    p.Set("uViewProj", viewProj);
    p.Set("uEye", eye);
    p.Set("uFogColor", Vec3{rs.fogColor.r, rs.fogColor.g, rs.fogColor.b});
    p.Set("uFogDensity", rs.fog ? rs.fogDensity : 0.0f);
  }

  void DrawDynamic(const std::vector<DynVertex>& v) {
    if (v.empty()) return;
    size_t bytes = v.size() * sizeof(DynVertex);
    size_t at = dyn.Reserve(bytes, sizeof(DynVertex));
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes), v.data());
    glBindVertexArray(dyn.vao);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(at / sizeof(DynVertex)), static_cast<GLsizei>(v.size()));
    glBindVertexArray(0);
  }

  // Once a frame: each renderer's world matrix and box, and how long it has kept still.
  void PrepareRenderers() {
    screens.clear();
    for (MeshRenderer* r : MeshRenderer::activeRenderers()) {
      MeshRenderer::FrameCache& c = r->frameCache;
      Mat4 model = r->transform().localToWorldMatrix();
      if (c.stillFrames < 0)  // what the scene starts with counts as standing; what comes later, as moving
        c.stillFrames = sceneStart ? STILL_FRAMES_FOR_STATIC : 0;
      else if (SameMatrix(model, c.model))
        c.stillFrames = std::min(c.stillFrames + 1, 1 << 30);
      else
        c.stillFrames = 0;
      c.model = model;
      c.bounds = r->localBounds().Transformed(model);
      if (IsTargetName(r->material.texture)) screens.push_back(r);
    }
    batches.Update(MeshRenderer::activeRenderers(), lightTable, STILL_FRAMES_FOR_STATIC, sceneStart);
    for (SkinnedModelRenderer* r : SkinnedModelRenderer::activeRenderers()) {
      SkinnedModelRenderer::FrameCache& c = r->frameCache;
      c.model = r->transform().localToWorldMatrix();
      c.bounds = r->loadedModel() ? r->PosedBounds().Transformed(c.model) : Bounds{};
      // A model holding one pose (a creature waiting in its stage) throws the
      // same shadow every frame: like a still mesh, it can join the kept map.
      ByteHash pose;
      pose.Add(r->loadedModel());
      pose.Add(c.model.m);
      const std::vector<int>& shown = r->shownMeshes();
      pose.Add(shown.data(), shown.size() * sizeof(int));
      if (r->loadedModel())
        for (const Mat4& j : r->JointMatrices()) pose.Add(j.m);
      if (c.stillFrames < 0)
        c.stillFrames = sceneStart ? STILL_FRAMES_FOR_STATIC : 0;
      else if (pose.h == c.pose)
        c.stillFrames = std::min(c.stillFrames + 1, 1 << 30);
      else
        c.stillFrames = 0;
      c.pose = pose.h;
    }
  }

  void UseMesh(const MeshProgram& p) {
    if (currentMesh == &p) return;
    p.p.Use();
    currentMesh = &p;
  }

  // A mesh program in use for a draw whose lights have this shadow mask: as
  // many of its first slots take a map as the mask has bits, the first
  // reading the second map when that is the only one. One program serves
  // every mask: a linked program per mask cost a megabyte or two each in the
  // driver. Draws are sorted by mask, so these uniforms change a few times a
  // frame.
  MeshProgram& ProgramFor(MeshProgram& p, int mask) {
    UseMesh(p);
    int slots = mask == 3 ? 2 : mask ? 1 : 0;
    if (p.slots != slots) {
      glUniform1i(p.shadowSlots, slots);
      p.slots = slots;
    }
    int map = mask == 2 ? 1 : 0;
    if (mask != 0 && p.slot0Map != map) {
      glUniform1i(p.shadowMap0, 1 + map);
      glUniformMatrix4fv(p.shadowMatrix0, 1, GL_FALSE, shadows[map].matrix.m);
      p.slot0Map = map;
    }
    return p;
  }

  // The lights of a draw, those with a shadow map first; returns how many,
  // with the mask of the maps they take (bit k: shadow map k).
  int PickLights(LightPickTable::Entry& entry, const Bounds& bounds, int layer, int order[MAX_LIGHTS], int& mask) {
    int n = 0;
    mask = 0;
    const LightPickTable::Entry& picks = lightTable.Pick(entry, bounds, layer);
    int rest[MAX_LIGHTS], restCount = 0;
    int shadowed[MAX_SHADOWS] = {-1, -1};
    for (int i = 0; i < picks.count; ++i) {
      int li = picks.lights[static_cast<size_t>(i)];
      Light* l = lightTable.light(li);
      bool mapped = false;
      for (int k = 0; k < MAX_SHADOWS; ++k)
        if (shadows[k].light == l && shadowed[k] < 0) {
          shadowed[k] = li;
          mapped = true;
          break;
        }
      if (!mapped) rest[restCount++] = li;
    }
    for (int k = 0; k < MAX_SHADOWS; ++k)
      if (shadowed[k] >= 0) {
        order[n++] = shadowed[k];
        mask |= 1 << k;
      }
    for (int i = 0; i < restCount; ++i) order[n++] = rest[i];
    return n;
  }

  void SetLights(const MeshProgram& p, const int order[MAX_LIGHTS], int n) {
    if (n) {
      std::array<float, MAX_LIGHTS * 4> pos{}, col{}, dir{};
      std::array<float, MAX_LIGHTS> coneBias{};
      for (int i = 0; i < n; ++i) {
        const LightPickTable::Packed& k = lightTable.packed(order[i]);
        std::memcpy(&pos[static_cast<size_t>(i) * 4], k.pos, sizeof k.pos);
        std::memcpy(&col[static_cast<size_t>(i) * 4], k.color, sizeof k.color);
        std::memcpy(&dir[static_cast<size_t>(i) * 4], k.dir, sizeof k.dir);
        coneBias[static_cast<size_t>(i)] = k.coneBias;
      }
      glUniform4fv(p.lightPos, n, pos.data());
      glUniform4fv(p.lightColor, n, col.data());
      glUniform4fv(p.lightDir, n, dir.data());
      glUniform1fv(p.lightConeBias, n, coneBias.data());
    }
    glUniform1i(p.lightCount, n);
    stats.maxLightsOnOneMesh = std::max(stats.maxLightsOnOneMesh, n);
  }

  // The shadow mask, texture, shininess and lights a renderer's draw uses (as DrawMesh picks them).
  DrawState StateOf(MeshRenderer& r) {
    const Material& m = r.material;
    DrawState s;
    if (m.unlit) {
      s.mask = 4;  // after the lit ones (mask 0 with uUnlit set)
    } else {
      int order[MAX_LIGHTS];
      int n = PickLights(r.frameCache.lights, r.frameCache.bounds, r.gameObject().layer, order, s.mask);
      ByteHash h;
      h.Add(n);
      h.Add(order, sizeof order[0] * static_cast<size_t>(n));
      s.lights = h.h;
    }
    const ModelMeshEntry* model = r.modelEntry();
    if (model && m.texture.empty() && model->image)
      s.texture = textures.Rgba(model->imageKey, model->image->width, model->image->height, model->image->rgba.data());
    else
      s.texture = MaterialTexture(m.texture);
    s.shininess = Shininess(m);
    return s;
  }

  void DrawMesh(const DrawItem& d, float time) {
    MeshRenderer& r = *d.renderer;
    const Material& m = r.material;
    const MeshRenderer::FrameCache& cache = r.frameCache;
    const Mat4& modelMatrix = ModelOf(d);
    int order[MAX_LIGHTS];
    int n = 0, mask = 0;
    if (!m.unlit) n = PickLights(r.frameCache.lights, cache.bounds, r.gameObject().layer, order, mask);
    const MeshProgram& p = ProgramFor(meshProgram, mask);  // an unlit one: mask 0 (no lights, uUnlit)

    glUniformMatrix4fv(p.model, 1, GL_FALSE, modelMatrix.m);
    auto nm = NormalMatrix(modelMatrix);
    glUniformMatrix3fv(p.normal, 1, GL_FALSE, nm.data());
    Vec2 off = m.mainTextureOffset + m.uvScroll * time;
    glUniform4f(p.uv, m.mainTextureScale.x, m.mainTextureScale.y, off.x, off.y);
    const ModelMeshEntry* model = r.modelEntry();
    Color base = m.color;
    if (model) base = {base.r * model->baseColor.r, base.g * model->baseColor.g, base.b * model->baseColor.b,
                       base.a * model->baseColor.a};
    glUniform4f(p.materialColor, base.r, base.g, base.b, base.a);
    glUniform4f(p.materialLight, m.emission.r, m.emission.g, m.emission.b, m.specular);
    glUniform1i(p.unlit, m.unlit ? 1 : 0);
    glUniform1f(p.shininess, Shininess(m));
    glActiveTexture(GL_TEXTURE0);
    if (model && m.texture.empty() && model->image)
      glBindTexture(GL_TEXTURE_2D, textures.Rgba(model->imageKey, model->image->width, model->image->height,
                                                 model->image->rgba.data()));
    else
      glBindTexture(GL_TEXTURE_2D, MaterialTexture(m.texture));
    SetLights(p, order, n);
    if (m.doubleSided || (model && model->doubleSided))
      glDisable(GL_CULL_FACE);
    else
      glEnable(GL_CULL_FACE);
    GlMesh& mesh = MeshOf(d);
    mesh.Draw();
    ++stats.meshCalls;
    stats.meshTriangles += mesh.triangleCount();
    if (d.batch) {
      stats.meshesDrawn += static_cast<int>(d.batch->members.size());
      ++stats.batches;
    } else {
      ++stats.meshesDrawn;
    }
  }

  // The skinned program drawn once with everything folded into one point
  // (nothing shows), in the state the models draw in: the driver readies a
  // program at its first draw, and that should happen in the scene's first
  // frame (drawn unseen while the loading view shows), not when the first
  // visitor steps up to the window.
  void ReadySkinned() {
    const GlSkinnedModels::GpuPrimitive* prim = skinnedModels.AnyPrimitive();
    if (!prim) return;
    skinnedReady = true;
    static const Mat4 folded = Mat4::TRS(Vec3{0, 0, 0}, Quat::Identity(), Vec3{0, 0, 0});
    glEnable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures.ModelWhite());
    const MeshProgram& p = ProgramFor(skinnedProgram, 0);
    glUniformMatrix4fv(p.model, 1, GL_FALSE, folded.m);
    glUniform1i(p.lightCount, 0);
    GlSkinnedModels::Draw(*prim);
  }

  // A skinned model: its pose's joints, then each shown primitive with its material.
  void DrawSkinned(SkinnedModelRenderer& r) {
    const GltfModel* model = r.loadedModel();
    const std::vector<Mat4>& joints = r.JointMatrices();
    if (!model || joints.empty()) return;
    const GlSkinnedModels::GpuModel& gpu = skinnedModels.Get(*model);
    SkinnedModelRenderer::FrameCache& cache = r.frameCache;
    int order[MAX_LIGHTS];
    int mask = 0;
    int n = PickLights(cache.lights, cache.bounds, r.gameObject().layer, order, mask);
    const MeshProgram& p = ProgramFor(skinnedProgram, mask);
    glUniformMatrix4fv(p.model, 1, GL_FALSE, cache.model.m);
    auto nm = NormalMatrix(cache.model);
    glUniformMatrix3fv(p.normal, 1, GL_FALSE, nm.data());
    glUniformMatrix4fv(p.joints, static_cast<GLsizei>(joints.size()), GL_FALSE, joints.front().m);
    glUniform4f(p.uv, 1, 1, 0, 0);
    glUniform1i(p.unlit, 0);
    SetLights(p, order, n);
    glActiveTexture(GL_TEXTURE0);
    for (int mi : r.shownMeshes()) {
      for (const GlSkinnedModels::GpuPrimitive& prim : gpu.meshes[static_cast<size_t>(mi)]) {
        static const GlSkinnedModels::GpuMaterial plain;
        const GlSkinnedModels::GpuMaterial& m =
            prim.material >= 0 && prim.material < static_cast<int>(gpu.materials.size())
                ? gpu.materials[static_cast<size_t>(prim.material)]
                : plain;
        Color c{m.baseColor.r * r.tint.r, m.baseColor.g * r.tint.g, m.baseColor.b * r.tint.b, m.baseColor.a * r.tint.a};
        glUniform4f(p.materialColor, c.r, c.g, c.b, c.a);
        glUniform4f(p.materialLight, m.emissive.x, m.emissive.y, m.emissive.z, m.specular);
        glUniform1f(p.shininess, m.shininess);
        glBindTexture(GL_TEXTURE_2D, m.texture ? m.texture : textures.ModelWhite());
        if (m.doubleSided)
          glDisable(GL_CULL_FACE);
        else
          glEnable(GL_CULL_FACE);
        GlSkinnedModels::Draw(prim);
      }
    }
    ++stats.meshesDrawn;
  }

  // Depth only (the pre-pass and shadow maps), with the program already in use.
  void DrawSkinnedDepth(SkinnedModelRenderer& r, bool cull) {
    const GltfModel* model = r.loadedModel();
    const std::vector<Mat4>& joints = r.JointMatrices();
    if (!model || joints.empty()) return;
    const GlSkinnedModels::GpuModel& gpu = skinnedModels.Get(*model);
    skinnedDepth.Set("uModel", r.frameCache.model);
    glUniformMatrix4fv(skinnedDepth.Location("uJoints[0]"), static_cast<GLsizei>(joints.size()), GL_FALSE,
                       joints.front().m);
    for (int mi : r.shownMeshes())
      for (const GlSkinnedModels::GpuPrimitive& prim : gpu.meshes[static_cast<size_t>(mi)]) {
        if (cull) {
          bool twoSided = prim.material >= 0 && prim.material < static_cast<int>(gpu.materials.size()) &&
                          gpu.materials[static_cast<size_t>(prim.material)].doubleSided;
          if (twoSided)
            glDisable(GL_CULL_FACE);
          else
            glEnable(GL_CULL_FACE);
        }
        GlSkinnedModels::Draw(prim);
      }
  }

  bool MakeDepthMap(GLuint& fbo, GLuint& tex) {
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // 16 bits hold a lamp's few metres of depth well enough, in half the memory.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, SHADOW_MAP_SIZE, SHADOW_MAP_SIZE, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_SHORT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
      glDeleteFramebuffers(1, &fbo);
      glDeleteTextures(1, &tex);
      fbo = tex = 0;
      static bool reported = false;
      if (!reported) Log::Warning("Render", "shadow maps are not supported here; lights cast no shadows");
      reported = true;
    }
    return ok;
  }

  void DrawCasters(const std::vector<MeshRenderer*>& casters) {
    for (MeshRenderer* r : casters) {
      depth.Set("uModel", r->frameCache.model);
      MeshOf(*r).Draw();
      ++stats.shadowCasters;
    }
  }

  // Skinned casters into the bound shadow map; leaves the skinned depth program in use.
  void DrawSkinnedCasters(const std::vector<SkinnedModelRenderer*>& casters, const Mat4& vp) {
    if (casters.empty()) return;
    skinnedDepth.Use();
    skinnedDepth.Set("uViewProj", vp);
    for (SkinnedModelRenderer* r : casters) {
      DrawSkinnedDepth(*r, false);
      ++stats.shadowCasters;
    }
  }

  // Widens the texel rectangle `area` (x0, y0, x1, y1) to cover `more` too.
  static void Unite(int area[4], const int more[4]) {
    for (int i = 0; i < 4; ++i) area[i] = i < 2 ? std::min(area[i], more[i]) : std::max(area[i], more[i]);
  }

  // The texels of a shadow map that these casters can cover (x0, y0, x1, y1),
  // from the corners of their boxes with a texel to spare; all of it when a
  // box reaches behind the lamp.
  template <class Casters>
  static void CasterArea(const Mat4& vp, const Casters& casters, int out[4]) {
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    for (auto* r : casters) {
      const Bounds& b = r->frameCache.bounds;
      for (int k = 0; k < 8; ++k) {
        Vec3 c = b.center + Vec3{k & 1 ? b.extents.x : -b.extents.x, k & 2 ? b.extents.y : -b.extents.y,
                                 k & 4 ? b.extents.z : -b.extents.z};
        Vec4 p = vp * Vec4{c.x, c.y, c.z, 1};
        if (p.w <= 1e-4f) {
          out[0] = out[1] = 0;
          out[2] = out[3] = SHADOW_MAP_SIZE;
          return;
        }
        float x = (p.x / p.w * 0.5f + 0.5f) * SHADOW_MAP_SIZE, y = (p.y / p.w * 0.5f + 0.5f) * SHADOW_MAP_SIZE;
        lo[0] = std::min(lo[0], x);
        lo[1] = std::min(lo[1], y);
        hi[0] = std::max(hi[0], x);
        hi[1] = std::max(hi[1], y);
      }
    }
    for (int i = 0; i < 2; ++i) {
      out[i] = static_cast<int>(std::clamp(std::floor(lo[i]) - 2.0f, 0.0f, static_cast<float>(SHADOW_MAP_SIZE)));
      out[i + 2] = static_cast<int>(std::clamp(std::ceil(hi[i]) + 2.0f, 0.0f, static_cast<float>(SHADOW_MAP_SIZE)));
    }
  }

  // Picks the shadow-casting spot lights nearest `reference` and brings their depth maps up to date.
  // The live map goes once nothing has moved in its light for a while (the
  // street stands still most of the night); the next mover makes it again.
  static void DropLiveMap(ShadowMap& m) {
    glDeleteFramebuffers(1, &m.liveFbo);
    glDeleteTextures(1, &m.liveDepth);
    m.liveFbo = m.liveDepth = 0;
    m.liveStale = true;
  }

  void RenderShadowMaps(Vec3 reference) {
    for (ShadowMap& m : shadows) {
      m.light = nullptr;
      m.live = false;
      if (m.liveFbo && ++m.liveIdleFrames > LIVE_SHADOW_IDLE_FRAMES) DropLiveMap(m);
    }
    shadowCandidates.clear();
    for (Light* l : Light::activeLights())
      if (l->shadows && l->type == LightType::Spot && l->intensity > 0 && l->range > 0) shadowCandidates.push_back(l);
    if (shadowCandidates.empty()) {
      for (const ShadowMap& m : shadows) stats.liveShadowMaps += m.liveFbo ? 1 : 0;
      return;
    }
    // Insertion sort: stable and in place.
    auto nearer = [&](Light* a, Light* b) {
      return Distance(a->transform().position(), reference) < Distance(b->transform().position(), reference);
    };
    for (size_t i = 1; i < shadowCandidates.size(); ++i)
      for (size_t j = i; j > 0 && nearer(shadowCandidates[j], shadowCandidates[j - 1]); --j)
        std::swap(shadowCandidates[j], shadowCandidates[j - 1]);

    bool stateSet = false;
    for (int k = 0; k < MAX_SHADOWS && k < static_cast<int>(shadowCandidates.size()); ++k) {
      ShadowMap& m = shadows[k];
      if (!m.keptFbo && !MakeDepthMap(m.keptFbo, m.keptDepth)) break;
      Light& l = *shadowCandidates[static_cast<size_t>(k)];
      const Transform& t = l.transform();
      Mat4 view = Mat4::TRS(t.position(), t.rotation(), Vec3::One()).Inverse();
      float nearPlane = std::max(0.05f, l.range * 0.01f);
      Mat4 vp = Mat4::Perspective(std::min(170.0f, l.spotAngle + 4), 1, nearPlane, l.range) * view;
      Mat4 bias = Mat4::TRS({0.5f, 0.5f, 0.5f}, Quat::Identity(), {0.5f, 0.5f, 0.5f});
      m.matrix = bias * vp;
      m.light = &l;
      ++stats.shadowMaps;

      // What stands in the light: still things go into the kept map, moving ones into the live one.
      Frustum f = Frustum::FromMatrix(vp);
      ByteHash signature;
      signature.Add(vp.m);
      keptCasters.clear();
      liveCasters.clear();
      for (MeshRenderer* r : MeshRenderer::activeRenderers()) {
        if (!r->castShadows || IsTransparent(r->material)) continue;
        if (!LayerMask::Contains(l.cullingMask, r->gameObject().layer)) continue;
        const MeshRenderer::FrameCache& c = r->frameCache;
        if (!f.Intersects(c.bounds)) continue;
        if (c.stillFrames >= STILL_FRAMES_FOR_STATIC) {
          keptCasters.push_back(r);
          signature.Add(r);
          signature.Add(r->mesh);
          signature.Add(r->modelEntry());
          signature.Add(c.model.m);
        } else {
          liveCasters.push_back(r);
        }
      }
      // Skinned models that keep one pose are kept like still meshes; those playing a clip are live.
      skinnedCasters.clear();
      keptSkinned.clear();
      for (SkinnedModelRenderer* r : SkinnedModelRenderer::activeRenderers())
        if (r->castShadows && r->loadedModel() && LayerMask::Contains(l.cullingMask, r->gameObject().layer) &&
            f.Intersects(r->frameCache.bounds)) {
          if (r->frameCache.stillFrames >= STILL_FRAMES_FOR_STATIC) {
            keptSkinned.push_back(r);
            signature.Add(r);
            signature.Add(r->frameCache.pose);
          } else {
            skinnedCasters.push_back(r);
          }
        }
      bool anyLive = !liveCasters.empty() || !skinnedCasters.empty();
      bool redrawKept = !m.keptValid || signature.h != m.keptSignature;
      if (!redrawKept && !anyLive) continue;
      if (!stateSet) {
        depth.Use();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);  // thin things (quads, planes) cast too
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 3.0f);
        stateSet = true;
      }
      depth.Use();
      depth.Set("uViewProj", vp);
      if (redrawKept) {
        glBindFramebuffer(GL_FRAMEBUFFER, m.keptFbo);
        glViewport(0, 0, SHADOW_MAP_SIZE, SHADOW_MAP_SIZE);
        glClear(GL_DEPTH_BUFFER_BIT);
        DrawCasters(keptCasters);
        if (!keptSkinned.empty()) {
          DrawSkinnedCasters(keptSkinned, vp);
          depth.Use();
        }
        m.keptSignature = signature.h;
        m.keptValid = true;
        m.liveStale = true;
        ++stats.shadowMapsRedrawn;
      }
      if (anyLive && (m.liveFbo || MakeDepthMap(m.liveFbo, m.liveDepth))) {
        // Copy the kept picture where the live one differs or is about to.
        int now[4] = {SHADOW_MAP_SIZE, SHADOW_MAP_SIZE, 0, 0};
        if (!liveCasters.empty()) CasterArea(vp, liveCasters, now);
        if (!skinnedCasters.empty()) {
          int more[4];
          CasterArea(vp, skinnedCasters, more);
          Unite(now, more);
        }
        int copy[4] = {0, 0, SHADOW_MAP_SIZE, SHADOW_MAP_SIZE};
        if (!m.liveStale) {
          std::copy(now, now + 4, copy);
          Unite(copy, m.dirty);
        }
        if (copy[2] > copy[0] && copy[3] > copy[1]) {
          glBindFramebuffer(GL_READ_FRAMEBUFFER, m.keptFbo);
          glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m.liveFbo);
          glBlitFramebuffer(copy[0], copy[1], copy[2], copy[3], copy[0], copy[1], copy[2], copy[3],
                            GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        }
        std::copy(now, now + 4, m.dirty);
        m.liveStale = false;
        glBindFramebuffer(GL_FRAMEBUFFER, m.liveFbo);
        glViewport(0, 0, SHADOW_MAP_SIZE, SHADOW_MAP_SIZE);
        DrawCasters(liveCasters);
        DrawSkinnedCasters(skinnedCasters, vp);
        m.live = true;
        m.liveIdleFrames = 0;
      }
    }
    if (stateSet) glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    for (const ShadowMap& m : shadows) stats.liveShadowMaps += m.liveFbo ? 1 : 0;
  }

  void BindShadowMaps() {
    for (int k = 0; k < MAX_SHADOWS; ++k) {
      glActiveTexture(GL_TEXTURE1 + k);
      glBindTexture(GL_TEXTURE_2D, shadows[k].light ? shadows[k].sampled() : noShadow);
    }
    glActiveTexture(GL_TEXTURE0);
  }

  void SetMeshFrameUniforms(const Scene::RenderSettings& rs) {
    for (MeshProgram* pp : allMeshPrograms) {
      MeshProgram& p = *pp;
      p.p.Use();
      if (p.slot0Map != 0) {
        glUniform1i(p.shadowMap0, 1);
        p.slot0Map = 0;
      }
      glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, viewProj.m);
      glUniform3f(p.eye, eye.x, eye.y, eye.z);
      glUniform3f(p.fogColor, rs.fogColor.r, rs.fogColor.g, rs.fogColor.b);
      glUniform1f(p.fogDensity, rs.fog ? rs.fogDensity : 0.0f);
      glUniform3f(p.ambient, rs.ambient.r, rs.ambient.g, rs.ambient.b);
      glUniformMatrix4fv(p.shadowMatrix0, 1, GL_FALSE, shadows[0].matrix.m);
      glUniformMatrix4fv(p.shadowMatrix1, 1, GL_FALSE, shadows[1].matrix.m);
    }
    currentMesh = nullptr;
  }

  void DrawOutlines(const std::vector<DrawItem>& visible) {
    const auto& outlines = Outline::activeOutlines();
    if (outlines.empty()) return;
    outline.Use();
    outline.Set("uViewProj", viewProj);
    outline.Set("uViewport", Vec2{static_cast<float>(viewportW), static_cast<float>(viewportH)});
    glEnable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    for (Outline* o : outlines) {
      outlineParts.clear();
      Bounds all;
      bool first = true;
      auto consider = [&](MeshRenderer* r) {
        if (!r->transform().IsChildOf(&o->transform())) return;
        outlineParts.push_back(r);
        const Bounds& b = r->frameCache.bounds;
        if (first)
          all = b;
        else {
          all.Encapsulate(b.min());
          all.Encapsulate(b.max());
        }
        first = false;
      };
      for (const DrawItem& d : visible)
        if (d.batch)
          for (MeshRenderer* r : d.batch->members) consider(r);
        else
          consider(d.renderer);
      if (outlineParts.empty()) continue;
      outline.Set("uCentre", all.center);
      glClear(GL_STENCIL_BUFFER_BIT);
      // Mark the silhouette, then draw the widened shape only outside it.
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
      glDisable(GL_DEPTH_TEST);
      glStencilFunc(GL_ALWAYS, 1, 0xFF);
      glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
      outline.Set("uWidth", 0.0f);
      for (MeshRenderer* r : outlineParts) {
        outline.Set("uModel", r->frameCache.model);
        MeshOf(*r).Draw();
      }
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      glEnable(GL_DEPTH_TEST);
      glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
      glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
      outline.Set("uWidth", o->width * static_cast<float>(viewportH) / 720.0f);
      outline.Set("uColor", o->color);
      for (MeshRenderer* r : outlineParts) {
        outline.Set("uModel", r->frameCache.model);
        MeshOf(*r).Draw();
      }
      ++stats.outlines;
    }
    glDisable(GL_STENCIL_TEST);
    glDepthMask(GL_TRUE);
  }

  void DrawLines(const Camera& cam, const Scene::RenderSettings& rs, float time) {
    for (LineRenderer* line : LineRenderer::activeLines()) {
      if (!LayerMask::Contains(cam.cullingMask, line->gameObject().layer)) continue;
      line->BuildRibbon(eye, ribbon, ribbonPoints);
      if (ribbon.size() < 4) continue;
      const Material& m = line->material;
      dynVertices.clear();
      auto put = [&](const LineVertex& v) {
        dynVertices.push_back({v.position.x, v.position.y, v.position.z, v.uv.x, v.uv.y, m.color.r + m.emission.r,
                               m.color.g + m.emission.g, m.color.b + m.emission.b, m.color.a});
      };
      for (size_t i = 0; i + 3 < ribbon.size(); i += 2) {
        put(ribbon[i]);
        put(ribbon[i + 1]);
        put(ribbon[i + 2]);
        put(ribbon[i + 1]);
        put(ribbon[i + 3]);
        put(ribbon[i + 2]);
      }
      billboard.Use();
      SetFrameUniforms(billboard, rs);
      Vec2 off = m.mainTextureOffset + m.uvScroll * time;
      billboard.Set("uUvOffset", off);
      billboard.Set("uAdditive", m.additive ? 1 : 0);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, m.texture.empty() ? textures.Pattern(line->pattern) : MaterialTexture(m.texture));
      glBlendFunc(GL_SRC_ALPHA, m.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
      DrawDynamic(dynVertices);
      ++stats.lines;
    }
  }

  void DrawParticles(const Camera& cam, const Scene::RenderSettings& rs) {
    emitters.clear();
    for (ParticleEmitter* e : RenderList<ParticleEmitter>::Items())
      if (e->particleCount() > 0 && LayerMask::Contains(cam.cullingMask, e->gameObject().layer)) emitters.push_back(e);
    if (emitters.empty()) return;
    auto farther = [&](ParticleEmitter* a, ParticleEmitter* b) {
      return Distance(a->transform().position(), eye) > Distance(b->transform().position(), eye);
    };
    for (size_t i = 1; i < emitters.size(); ++i)  // stable, in place
      for (size_t j = i; j > 0 && farther(emitters[j], emitters[j - 1]); --j) std::swap(emitters[j], emitters[j - 1]);
    billboard.Use();
    SetFrameUniforms(billboard, rs);
    billboard.Set("uUvOffset", Vec2{0, 0});
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures.ParticleDisc());
    Vec3 camFwd = Cross(camUp, camRight);  // the view direction
    for (ParticleEmitter* e : emitters) {
      particles.clear();
      for (const Particle& p : e->particles()) particles.push_back(&p);
      if (!e->additive)
        std::sort(particles.begin(), particles.end(), [&](const Particle* a, const Particle* b) {
          return Dot(a->position, camFwd) > Dot(b->position, camFwd);  // far first
        });
      dynVertices.clear();
      for (const Particle* p : particles) {
        float t = p->age / p->lifetime;
        Color c = e->ColorAt(t);
        float h = e->SizeAt(t) * 0.5f;
        float cs = std::cos(p->spin) * h, sn = std::sin(p->spin) * h;
        Vec3 ax = camRight * cs + camUp * sn, ay = camUp * cs - camRight * sn;
        Vec3 q[4] = {p->position - ax - ay, p->position + ax - ay, p->position + ax + ay, p->position - ax + ay};
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int k : {0, 1, 2, 0, 2, 3})
          dynVertices.push_back({q[k].x, q[k].y, q[k].z, uv[k][0], uv[k][1], c.r, c.g, c.b, c.a});
      }
      billboard.Set("uAdditive", e->additive ? 1 : 0);
      glBlendFunc(GL_SRC_ALPHA, e->additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
      DrawDynamic(dynVertices);
      stats.particles += static_cast<int>(particles.size());
    }
  }

  // Glows around lit bulbs: additive discs that walls in front hide.
  void DrawHalos(const Camera& cam, const Scene::RenderSettings& rs) {
    dynVertices.clear();
    for (Light* l : Light::activeLights()) {
      if (l->halo <= 0 || l->intensity <= 0 || l->type == LightType::Directional) continue;
      if (!LayerMask::Contains(cam.cullingMask, l->gameObject().layer)) continue;
      Vec3 p = l->transform().position();
      float h = l->halo * 0.5f;
      float k = std::min(1.0f, 0.35f * l->intensity);
      Color c{l->color.r * k, l->color.g * k, l->color.b * k, 1};
      Vec3 q[4] = {p - camRight * h - camUp * h, p + camRight * h - camUp * h, p + camRight * h + camUp * h,
                   p - camRight * h + camUp * h};
      const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      for (int i : {0, 1, 2, 0, 2, 3})
        dynVertices.push_back({q[i].x, q[i].y, q[i].z, uv[i][0], uv[i][1], c.r, c.g, c.b, c.a});
    }
    if (dynVertices.empty()) return;
    billboard.Use();
    SetFrameUniforms(billboard, rs);
    billboard.Set("uUvOffset", Vec2{0, 0});
    billboard.Set("uAdditive", 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures.ParticleDisc());
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    DrawDynamic(dynVertices);
    stats.halos += static_cast<int>(dynVertices.size() / 6);
  }

  void ApplyEffect(const ScreenEffectPreset& p, GLuint source, int w, int h) {
    effect.Use();
    effect.Set("uResolution", Vec2{static_cast<float>(w), static_cast<float>(h)});
    // A still grain when the player asked for less flashing: the picture stays steady.
    const bool still = ScreenEffect::steadyGrain() || !Engine::Exists();
    effect.Set("uTime", still ? 0.0f : static_cast<float>(Engine::Get().time().unscaledTime));
    effect.Set("uTint", p.tint);
    effect.Set("uBrightness", p.brightness);
    effect.Set("uContrast", p.contrast);
    effect.Set("uDesaturation", p.desaturation);
    effect.Set("uColorDepth", p.colorDepth);
    effect.Set("uDithering", p.dithering);
    effect.Set("uScanlines", p.scanlines);
    effect.Set("uScanlineCount", p.scanlineCount);
    effect.Set("uVignette", p.vignette);
    effect.Set("uCurvature", p.curvature);
    effect.Set("uRoundness", std::clamp(p.roundness, 0.0f, 0.5f));
    effect.Set("uInnerGlow", p.innerGlow);
    effect.Set("uReflection", p.reflection);
    effect.Set("uZoom", p.zoom);
    effect.Set("uNoise", p.noise);
    effect.Set("uPixelation", p.pixelation);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source);
    PostPass::DrawFullScreenTriangle(emptyVao);
  }

  float AspectOf(const Camera& cam) const {
    if (cam.HasTarget()) return static_cast<float>(cam.targetWidth) / static_cast<float>(cam.targetHeight);
    return static_cast<float>(screenW) / static_cast<float>(screenH);
  }

  void MarkShown(std::string_view target) {
    if (std::find(shownTargets.begin(), shownTargets.end(), target) == shownTargets.end())
      shownTargets.push_back(target);
  }

  // The targets whose pictures a camera sees on some material.
  void MarkTargetsSeenBy(const Camera& cam) {
    if (screens.empty()) return;
    Frustum f = Frustum::FromMatrix(cam.projectionMatrix(AspectOf(cam)) * cam.worldToCameraMatrix());
    for (MeshRenderer* r : screens) {
      std::string_view target = TargetOf(r->material.texture);
      if (cam.HasTarget() && target == cam.targetTexture) continue;  // it cannot show itself
      if (LayerMask::Contains(cam.cullingMask, r->gameObject().layer) && f.Intersects(r->frameCache.bounds))
        MarkShown(target);
    }
  }

  // Which cameras draw this frame (into `drawn`, in drawing order): the screen
  // cameras from the last one that paints the whole screen, and the target
  // cameras whose pictures those (or other drawn target cameras) show.
  void ChooseCameras(const UiDrawList* uiList) {
    Camera::AllCameras(cameras);
    drawn.clear();
    shownTargets.clear();
    size_t firstScreen = cameras.size();
    for (size_t i = 0; i < cameras.size(); ++i)
      if (!cameras[i]->HasTarget() && (firstScreen == cameras.size() || cameras[i]->coversPicture())) firstScreen = i;
    for (size_t i = firstScreen; i < cameras.size(); ++i)
      if (!cameras[i]->HasTarget()) MarkTargetsSeenBy(*cameras[i]);
#if LO_RENDER_HAS_UI
    if (uiList)
      for (const UiBatch& b : uiList->batches)
        if (const std::string* name = RenderTargetIds::NameRef(b.texture)) MarkShown(*name);
#else
    (void)uiList;
#endif
    // A target camera may show another's picture: follow until nothing new is seen.
    size_t seen = 0;
    while (seen != shownTargets.size()) {
      seen = shownTargets.size();
      for (Camera* c : cameras)
        if (c->HasTarget() && std::find(shownTargets.begin(), shownTargets.end(), c->targetTexture) != shownTargets.end())
          MarkTargetsSeenBy(*c);
    }
    for (Camera* c : cameras)
      if (c->HasTarget() && std::find(shownTargets.begin(), shownTargets.end(), c->targetTexture) != shownTargets.end())
        drawn.push_back(c);
    for (size_t i = firstScreen; i < cameras.size(); ++i)
      if (!cameras[i]->HasTarget()) drawn.push_back(cameras[i]);
    stats.camerasSkipped = static_cast<int>(cameras.size() - drawn.size());
  }

  void RenderCamera(Camera& cam, const Scene::RenderSettings& rs) {
    ++stats.cameras;
    float time = static_cast<float>(Engine::Get().time().time);

    // Where the picture goes.
    GlRenderTarget* dest = nullptr;
    int w = screenW, h = screenH;
    if (cam.HasTarget()) {
      auto it = targets.find(cam.targetTexture);
      if (it == targets.end()) it = targets.emplace(cam.targetTexture, std::make_unique<GlRenderTarget>()).first;
      if (!it->second->Ensure(cam.targetWidth, cam.targetHeight)) {
        Log::Error("Render", "cannot create the render target \"" + cam.targetTexture + "\"");
        return;
      }
      dest = it->second.get();
      w = dest->width();
      h = dest->height();
    }
    ScreenEffect* fx = cam.gameObject().GetComponent<ScreenEffect>();
    if (fx && !fx->isActiveAndEnabled()) fx = nullptr;
    // The film look, for a screen camera that has no monitor look of its own.
    PostProcess* film = nullptr;
    if (!dest && !fx && post.ready() && PostProcess::allowed()) {
      film = cam.gameObject().GetComponent<PostProcess>();
      if (film && !film->isActiveAndEnabled()) film = nullptr;
    }
    GlRenderTarget* into = dest;
    if (film) {
      auto [sw, sh] = film->SceneSize(w, h);
      if (GlRenderTarget* t = post.Target(sw, sh)) {
        into = t;
        w = sw;
        h = sh;
      } else {
        film = nullptr;
      }
    }
    if (fx) {
      auto& b = effectBuffers[{w, h}];
      if (!b) b = std::make_unique<GlRenderTarget>();
      if (b->Ensure(w, h))
        into = b.get();
      else
        fx = nullptr;
    }
    if (into)
      into->Bind();
    else {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glViewport(0, 0, w, h);
    }
    drawingTargetName = cam.HasTarget() ? std::string_view(cam.targetTexture) : std::string_view();
    viewportW = w;
    viewportH = h;

    // Clear.
    CameraClearFlags flags = cam.clearFlags;
    if ((fx || film) && (flags == CameraClearFlags::Depth || flags == CameraClearFlags::Nothing))
      flags = CameraClearFlags::SolidColor;  // the effect's buffer holds no earlier picture
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xFF);
    Color bg = flags == CameraClearFlags::SolidColor ? cam.backgroundColor : rs.background;
    glClearColor(bg.r, bg.g, bg.b, 1);
    switch (flags) {
      case CameraClearFlags::Background:
      case CameraClearFlags::SolidColor:
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        break;
      case CameraClearFlags::Depth:
        glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        break;
      case CameraClearFlags::Nothing:
        break;
    }

    float aspect = h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
    if (film) aspect = static_cast<float>(screenW) / static_cast<float>(screenH);  // not the rounded target's
    viewProj = cam.projectionMatrix(aspect) * cam.worldToCameraMatrix();
    eye = cam.transform().position();
    Quat rot = cam.transform().rotation();
    camRight = rot * Vec3::Right();
    camUp = rot * Vec3::Up();
    Frustum frustum = Frustum::FromMatrix(viewProj);
    Mat4 projection = cam.projectionMatrix(aspect);
    bool perspective = projection(3, 3) == 0;
    float pixelsPerUnit = perspective ? 0.5f * static_cast<float>(h) * projection(1, 1) : 0.0f;

    opaque.clear();
    transparent.clear();
    for (MeshRenderer* r : MeshRenderer::activeRenderers()) {
      if (r->frameCache.batch) continue;  // drawn with its set below
      if (!LayerMask::Contains(cam.cullingMask, r->gameObject().layer)) continue;
      const Bounds& b = r->frameCache.bounds;
      if (!frustum.Intersects(b)) {
        ++stats.meshesCulled;
        continue;
      }
      DrawItem item;
      item.renderer = r;
      item.distance = Distance(b.center, eye);
      item.detail = DetailFor(*r, eye, pixelsPerUnit);
      (IsTransparent(r->material) ? transparent : opaque).push_back(item);
    }
    for (StaticBatch* b : batches.batches()) {
      if (!LayerMask::Contains(cam.cullingMask, b->layer)) continue;
      if (!frustum.Intersects(b->bounds)) {
        stats.meshesCulled += static_cast<int>(b->members.size());
        continue;
      }
      // Nearest point, not centre: a set spreads wide, and what is near draws first.
      DrawItem item;
      item.renderer = &b->look();
      item.distance = b->bounds.Distance(eye);
      item.batch = b;
      // Its coarser form only when every member shows small.
      item.detail = b->hasCoarse ? 1 : 0;
      for (MeshRenderer* m : b->members)
        if (m->model.empty() && MeshData::HasCoarserDetail(m->mesh) && DetailFor(*m, eye, pixelsPerUnit) == 0) {
          item.detail = 0;
          break;
        }
      opaque.push_back(item);
    }
    std::sort(opaque.begin(), opaque.end(), [](auto& a, auto& b) { return a.distance < b.distance; });
    std::sort(transparent.begin(), transparent.end(), [](auto& a, auto& b) { return a.distance > b.distance; });
    skinnedVisible.clear();
    for (SkinnedModelRenderer* r : SkinnedModelRenderer::activeRenderers()) {
      if (!r->loadedModel() || !LayerMask::Contains(cam.cullingMask, r->gameObject().layer)) continue;
      if (!frustum.Intersects(r->frameCache.bounds)) {
        ++stats.meshesCulled;
        continue;
      }
      skinnedVisible.push_back(r);
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    // Depth first, so that the lit shader runs once per pixel, for the surface
    // in front (the same vertex transform, so the depths match exactly).
    if (!opaque.empty()) {
      depth.Use();
      depth.Set("uViewProj", viewProj);
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
      for (const DrawItem& d : opaque) {
        const ModelMeshEntry* model = d.renderer->modelEntry();
        if (d.renderer->material.doubleSided || (model && model->doubleSided))
          glDisable(GL_CULL_FACE);
        else
          glEnable(GL_CULL_FACE);
        depth.Set("uModel", ModelOf(d));
        MeshOf(d).Draw();
      }
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    if (!skinnedVisible.empty()) {
      skinnedDepth.Use();
      skinnedDepth.Set("uViewProj", viewProj);
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
      for (SkinnedModelRenderer* r : skinnedVisible) DrawSkinnedDepth(*r, true);
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    SetMeshFrameUniforms(rs);
    BindShadowMaps();
    // The depth is all there now, so each pixel is shaded once whatever the
    // order: draw by shadow mask, texture, shininess and lights, which the driver switches least.
    for (DrawItem& d : opaque) d.state = StateOf(*d.renderer);
    std::sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
      if (a.state.mask != b.state.mask) return a.state.mask < b.state.mask;
      if (a.state.texture != b.state.texture) return a.state.texture < b.state.texture;
      if (a.state.shininess != b.state.shininess) return a.state.shininess < b.state.shininess;
      if (a.state.lights != b.state.lights) return a.state.lights < b.state.lights;
      return a.distance < b.distance;
    });
    for (const DrawItem& d : opaque) DrawMesh(d, time);
    for (SkinnedModelRenderer* r : skinnedVisible) DrawSkinned(*r);
    if (sceneStart && !dest && !skinnedReady) ReadySkinned();

    DrawOutlines(opaque);
    currentMesh = nullptr;

    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    for (const DrawItem& d : transparent) {
      glBlendFunc(GL_SRC_ALPHA, d.renderer->material.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
      DrawMesh(d, time);
    }
    glDisable(GL_CULL_FACE);
    DrawLines(cam, rs, time);
    DrawParticles(cam, rs);
    DrawHalos(cam, rs);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);

    if (fx) {
      if (dest)
        dest->Bind();
      else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, w, h);
      }
      ApplyEffect(fx->preset(), into->texture(), w, h);
    }
    if (film) {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      PostPass::Overlay overlay;
      overlay.texture = textures.White();
#if LO_RENDER_HAS_UI
      // Only the last picture on the screen: whatever came after it would go under the image.
      if (&cam == drawn.back() && FullScreenOverlay(overlay)) uiOverlayFolded = true;
#endif
      post.Apply(*film, screenW, screenH, static_cast<float>(Engine::Get().time().unscaledTime), emptyVao, overlay);
      ++stats.postPasses;
    }
    drawingTargetName = {};
  }

#if LO_RENDER_HAS_UI
  // A sprite's texture; once uploaded, the interface frees its own copy of the pixels.
  GLuint SpriteTexture(UiSystem& uiSystem, int id) {
    const UiImage* img = uiSystem.SpriteImage(id);
    if (!img) return textures.White();
    if (GLuint t = textures.UiIfCurrent(id, *img)) return t;
    const UiImage* full = uiSystem.SpriteImageWithPixels(id);
    if (!full) return textures.White();
    GLuint t = textures.Ui(id, *full);
    if (textures.UiIfCurrent(id, *full)) uiSystem.ReleaseSpritePixels(id);
    return t;
  }

  // The font atlas's texture; once uploaded, the atlas frees its own copy of the pixels.
  GLuint FontTexture(UiSystem& uiSystem) {
    const int id = UiSystem::FONT_TEXTURE;
    if (GLuint t = textures.UiIfCurrent(id, uiSystem.FontAtlas())) return t;
    const UiImage& full = uiSystem.FontAtlasWithPixels();
    GLuint t = textures.Ui(id, full);
    if (textures.UiIfCurrent(id, full)) uiSystem.ReleaseFontPixels();
    return t;
  }

  // The first batch of the interface as one image over the whole screen (a
  // darkened edge, a tint): two triangles on the screen's corners, one colour,
  // its texture mapped straight across. Text and camera pictures stay in the
  // interface pass.
  bool FullScreenOverlay(PostPass::Overlay& out) {
    if (!g_foldOverlay || !frameUi || frameUi->batches.empty()) return false;
    const UiBatch& b = frameUi->batches.front();
    if (b.vertices.size() != 6 || b.texture == UiSystem::FONT_TEXTURE || b.texture >= RenderTargetIds::FIRST_ID)
      return false;
    const float sw = static_cast<float>(screenW), sh = static_cast<float>(screenH), eps = 0.01f;
    Vec2 uvAt[4];
    bool seen[4] = {false, false, false, false};
    int omitted[2];
    for (int t = 0; t < 2; ++t) {
      int sum = 0, bits = 0;
      for (int k = 0; k < 3; ++k) {
        const UiVertex& v = b.vertices[static_cast<size_t>(t * 3 + k)];
        if (!(v.color == b.vertices[0].color)) return false;
        bool right = std::abs(v.position.x - sw) <= eps, top = std::abs(v.position.y - sh) <= eps;
        if (!right && std::abs(v.position.x) > eps) return false;
        if (!top && std::abs(v.position.y) > eps) return false;
        int c = (right ? 1 : 0) | (top ? 2 : 0);
        if (bits & (1 << c)) return false;  // a corner twice: no triangle
        bits |= 1 << c;
        sum += c;
        if (seen[c] && !(uvAt[c] == v.uv)) return false;
        seen[c] = true;
        uvAt[c] = v.uv;
      }
      omitted[t] = 6 - sum;
    }
    // Each triangle leaves out one corner; opposite corners: together they cover the screen.
    if ((omitted[0] ^ omitted[1]) != 3) return false;
    // Straight across: u follows x alone and v follows y alone.
    if (uvAt[0].x != uvAt[2].x || uvAt[1].x != uvAt[3].x || uvAt[0].y != uvAt[1].y || uvAt[2].y != uvAt[3].y)
      return false;
    UiSystem* uiSystem = Engine::Get().FindSubsystem<UiSystem>();
    if (!uiSystem) return false;
    out.texture = b.texture >= 2 ? SpriteTexture(*uiSystem, b.texture) : textures.White();
    const Color& c = b.vertices[0].color;
    out.color[0] = c.r;
    out.color[1] = c.g;
    out.color[2] = c.b;
    out.color[3] = c.a;
    out.uv[0] = uvAt[0].x;
    out.uv[1] = uvAt[0].y;
    out.uv[2] = uvAt[3].x - uvAt[0].x;
    out.uv[3] = uvAt[3].y - uvAt[0].y;
    return true;
  }

  void DrawUi(UiSystem& uiSystem, const UiDrawList& list) {
    if (list.batches.empty()) return;
    static_assert(sizeof(UiVertex) == 8 * sizeof(float), "the interface's vertex layout below");
    size_t total = 0;
    for (const UiBatch& b : list.batches) total += b.vertices.size();
    if (!total) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screenW, screenH);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ui.Use();
    ui.Set("uScreen", Vec2{static_cast<float>(screenW), static_cast<float>(screenH)});
    ui.Set("uTex", 0);
    glActiveTexture(GL_TEXTURE0);
    // The whole list in one buffer, then one draw per batch from its place in it.
    size_t base = uiBuffer.Reserve(total * sizeof(UiVertex), sizeof(UiVertex));
    size_t at = base;
    for (const UiBatch& b : list.batches) {
      size_t bytes = b.vertices.size() * sizeof(UiVertex);
      if (bytes)
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes), b.vertices.data());
      at += bytes;
    }
    glBindVertexArray(uiBuffer.vao);
    GLint first = static_cast<GLint>(base / sizeof(UiVertex));
    for (const UiBatch& b : list.batches) {
      GLsizei count = static_cast<GLsizei>(b.vertices.size());
      if (!count) continue;
      if (uiOverlayFolded && &b == &list.batches.front()) {  // drawn by the film pass
        first += count;
        continue;
      }
      GLuint tex = textures.White();
      int alphaOnly = 0;
      if (b.texture == 1) {
        tex = FontTexture(uiSystem);
        alphaOnly = 1;
      } else if (const std::string* name = RenderTargetIds::NameRef(b.texture)) {
        auto it = targets.find(*name);
        tex = it != targets.end() && it->second->valid() ? it->second->texture() : textures.Black();
      } else if (b.texture >= 2) {
        tex = SpriteTexture(uiSystem, b.texture);
      }
      glBindTexture(GL_TEXTURE_2D, tex);
      ui.Set("uAlphaOnly", alphaOnly);
      glDrawArrays(GL_TRIANGLES, first, count);
      first += count;
      ++stats.uiBatches;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
  }
#endif

  // The cameras' part of a frame: shadows, then every camera somebody sees.
  void Frame(const Scene::RenderSettings& rs, const UiDrawList* uiList) {
    frameUi = uiList;
    uiOverlayFolded = false;
    ChooseCameras(uiList);
    Camera* reference = Camera::main();
    if (!reference && !drawn.empty()) reference = drawn.front();
    if (reference && !drawn.empty()) RenderShadowMaps(reference->transform().position());
    bool screenDrawn = false;
    // Targets first (ChooseCameras put them there), so screens in the scene show this frame's pictures.
    for (Camera* c : drawn) {
      RenderCamera(*c, rs);
      if (!c->HasTarget()) screenDrawn = true;
    }
    if (!screenDrawn) {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glViewport(0, 0, screenW, screenH);
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
  }

  // Every model file among the assets: read and uploaded while the loading view shows.
  void ListModels() {
    namespace fs = std::filesystem;
    for (const std::string& root : Assets::Roots()) {
      std::error_code ec;
      fs::path dir = fs::path(root) / "models";
      if (!fs::is_directory(dir, ec)) continue;
      for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".glb") continue;
        std::string entry = "model:models/" + it->path().filename().string();
        if (std::find(preloadQueue.begin(), preloadQueue.end(), entry) == preloadQueue.end())
          preloadQueue.push_back(entry);
      }
    }
  }

  // Every image file under `folder` in the asset folders, as asset paths.
  void ListImages(const std::string& folder, bool sprites) {
    namespace fs = std::filesystem;
    for (const std::string& root : Assets::Roots()) {
      std::error_code ec;
      fs::path dir = fs::path(root) / folder;
      if (!fs::is_directory(dir, ec)) continue;
      for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".png") continue;
        std::string rel = fs::relative(it->path(), dir, ec).generic_string();
        if (ec) continue;
        // Sprites go by name (no folder, no extension); textures by asset path.
        std::string entry = sprites ? "sprite:" + rel.substr(0, rel.size() - 4) : folder + "/" + rel;
        if (std::find(preloadQueue.begin(), preloadQueue.end(), entry) == preloadQueue.end())
          preloadQueue.push_back(entry);
      }
    }
  }
};

Renderer::Renderer() : _impl(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

void Renderer::SetFullScreenOverlayInFilmPass(bool on) { g_foldOverlay = on; }

bool Renderer::initialized() const { return _impl->ready; }
const Renderer::Stats& Renderer::stats() const { return _impl->stats; }
const std::vector<Camera*>& Renderer::drawnCameras() const { return _impl->drawn; }

void Renderer::SetScreenSize(int w, int h) {
  _impl->screenW = std::max(1, w);
  _impl->screenH = std::max(1, h);
}

unsigned Renderer::RenderTargetTexture(const std::string& name) const {
  auto it = _impl->targets.find(name);
  return it != _impl->targets.end() && it->second->valid() ? it->second->texture() : 0;
}

bool Renderer::Initialize(std::string& error) {
  Impl& d = *_impl;
  if (d.ready) return true;
  auto build = [&](MeshProgram& p, const char* label, const char* vertex, const std::string& fragment) {
    if (!p.p.Build(label, vertex, fragment.c_str(), error)) return false;
    p.Resolve();
    p.p.Use();
    p.p.Set("uTex", 0);
    p.p.Set("uShadowMap0", 1);
    p.p.Set("uShadowMap1", 2);
    return true;
  };
  if (!build(d.meshProgram, "lit mesh", glsl::kMeshVertex, glsl::kMeshFragment)) return false;
  // Model textures are sRGB (GlSkinnedModels); the define goes right after the version line.
  const char* body = std::strchr(glsl::kMeshFragment, '\n') + 1;
  std::string skinned = std::string(glsl::kMeshFragment, body) + "#define SRGB_BASE 1\n" + body;
  if (!build(d.skinnedProgram, "skinned lit mesh", glsl::kSkinnedVertex, skinned)) return false;
  if (!d.skinnedDepth.Build("skinned depth", glsl::kSkinnedDepthVertex, glsl::kDepthFragment, error)) return false;
  if (!d.outline.Build("outline", glsl::kOutlineVertex, glsl::kFlatFragment, error) ||
      !d.billboard.Build("billboard", glsl::kBillboardVertex, glsl::kBillboardFragment, error) ||
      !d.effect.Build("screen effect", glsl::kFullscreenVertex, glsl::kScreenEffectFragment, error) ||
      !d.ui.Build("interface", glsl::kUiVertex, glsl::kUiFragment, error) ||
      !d.depth.Build("shadow depth", glsl::kDepthVertex, glsl::kDepthFragment, error) ||
      !d.post.Initialize(error))
    return false;
  glGenTextures(1, &d.noShadow);
  glBindTexture(GL_TEXTURE_2D, d.noShadow);
  const uint16_t farDepth = 0xFFFF;
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, 1, 1, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, &farDepth);
  // Sampled exactly like a shadow map: one compiled shader serves both.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenVertexArrays(1, &d.emptyVao);

  // Particles, lines and halos: position, uv, colour.
  glGenVertexArrays(1, &d.dyn.vao);
  glGenBuffers(1, &d.dyn.vbo);
  glBindVertexArray(d.dyn.vao);
  glBindBuffer(GL_ARRAY_BUFFER, d.dyn.vbo);
  GLsizei stride = sizeof(DynVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
#if LO_RENDER_HAS_UI
  // The interface's own vertices, as its draw list holds them.
  glGenVertexArrays(1, &d.uiBuffer.vao);
  glGenBuffers(1, &d.uiBuffer.vbo);
  glBindVertexArray(d.uiBuffer.vao);
  glBindBuffer(GL_ARRAY_BUFFER, d.uiBuffer.vbo);
  stride = sizeof(UiVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, position)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, color)));
#endif
  glBindVertexArray(0);
  for (GlProgram* p : {&d.billboard, &d.effect, &d.ui}) {
    p->Use();
    p->Set("uTex", 0);
  }
  GLenum err = glGetError();
  if (err != GL_NO_ERROR) {
    error = "GL error " + std::to_string(err) + " while setting up the renderer";
    return false;
  }
  // Every program is built: the driver may let its compiler go (a few MB of
  // built-in function library); it comes back by itself if ever needed.
  glReleaseShaderCompiler();
  d.ready = true;
  return true;
}

bool Renderer::PreloadStep() {
  Impl& d = *_impl;
  if (!d.ready) return false;
  if (!d.preloadListed) {
    d.preloadListed = true;
    d.ListImages("textures", false);
#if LO_RENDER_HAS_UI
    d.ListImages("sprites", true);
#endif
    // The built-in pictures cost little, but nothing need wait for them either.
    d.preloadQueue.push_back("builtin:grain");
    d.ListModels();
    d.preloadQueue.push_back("builtin:particles");
  }
  if (d.preloadNext >= d.preloadQueue.size()) return false;
  const std::string& item = d.preloadQueue[d.preloadNext++];
  if (item == "builtin:particles") {
    d.textures.ParticleDisc();
    d.textures.White();
    d.textures.Black();
    d.textures.ModelWhite();
    for (LinePattern p : {LinePattern::Solid, LinePattern::Dashes, LinePattern::Arrows}) d.textures.Pattern(p);
  } else if (item.rfind("model:", 0) == 0) {
    if (const GltfModel* m = ModelCache::Get(item.substr(6))) d.skinnedModels.Get(*m);
  } else if (item.rfind("sprite:", 0) == 0) {
#if LO_RENDER_HAS_UI
    if (Engine::Exists())
      if (UiSystem* ui = Engine::Get().FindSubsystem<UiSystem>()) {
        if (int id = ui->SpriteId(item.substr(7))) d.SpriteTexture(*ui, id);
      }
#endif
  } else {
    d.textures.Image(item);
  }
  return d.preloadNext < d.preloadQueue.size();
}

void Renderer::Render() {
  Impl& d = *_impl;
  d.stats = {};
  d.drawn.clear();
  if (!d.ready || _paused || !Engine::Exists()) return;
  Engine& e = Engine::Get();
  Scene::RenderSettings rs;
  if (Scene* s = e.activeScene()) rs = s->renderSettings;
  d.dyn.BeginFrame();
  d.uiBuffer.BeginFrame();
  d.lightTable.ResetPicksMade();
  d.lightTable.Update(Light::activeLights());
  d.sceneStart = e.activeScene() != d.lastScene;
  d.lastScene = e.activeScene();
  d.PrepareRenderers();

#if LO_RENDER_HAS_UI
  // Built before the cameras: an image showing a camera's picture makes that camera draw.
  if (UiSystem* uiSystem = e.FindSubsystem<UiSystem>()) {
    decltype(auto) list = uiSystem->BuildDrawList(Vec2{static_cast<float>(d.screenW), static_cast<float>(d.screenH)});
    d.Frame(rs, &list);
    d.DrawUi(*uiSystem, list);
  } else {
    d.Frame(rs, nullptr);
  }
#else
  d.Frame(rs, nullptr);
#endif
  d.stats.lightPicks = d.lightTable.picksMade();
#if defined(__EMSCRIPTEN__) && defined(NDEBUG)
  // WebGL answers glGetError only after waiting for the GPU, which costs most
  // of a frame: a browser release build asks in the first frames and in the
  // first frame of each scene only.
  static int checkedFrames = 0;
  if (checkedFrames >= 10 && !d.sceneStart) return;
  ++checkedFrames;
#endif
  GLenum err = glGetError();
  if (err != GL_NO_ERROR) {
    static int reported = 0;
    if (reported++ < 5) Log::Error("Render", "GL error " + std::to_string(err) + " during the frame");
  }
}

}  // namespace engine
