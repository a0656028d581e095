#include "engine/render/Renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/LayerMask.h"
#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"
#include "engine/render/GlMesh.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlRenderTarget.h"
#include "engine/render/GlShaders.h"
#include "engine/render/Light.h"
#include "engine/render/LightPicker.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/RenderList.h"
#include "engine/render/RenderTargetIds.h"
#include "engine/render/ScreenEffect.h"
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

constexpr const char* RT_PREFIX = "rt:";

// Position, uv, colour: particles, lines and the interface.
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

bool IsTransparent(const Material& m) { return m.transparent || m.additive; }

struct DrawItem {
  MeshRenderer* renderer;
  Mat4 model;
  Bounds bounds;
  float distance;
};

}  // namespace

// The depth picture of one shadow-casting light.
struct ShadowMap {
  GLuint fbo = 0, depth = 0;
  Light* light = nullptr;
  Mat4 matrix;  // world to shadow-map coordinates (0..1 on every axis)
};

struct Renderer::Impl {
  bool ready = false;
  int screenW = 1280, screenH = 720;
  GlProgram mesh, outline, billboard, effect, ui, depth;
  std::array<ShadowMap, MAX_SHADOWS> shadows;
  GLuint noShadow = 0;  // 1x1 depth texture bound where no map is in use
  std::array<std::unique_ptr<GlMesh>, 8> meshes;
  TextureCache textures;
  std::map<std::string, std::unique_ptr<GlRenderTarget>> targets;
  std::map<std::pair<int, int>, std::unique_ptr<GlRenderTarget>> effectBuffers;
  GLuint dynVao = 0, dynVbo = 0, emptyVao = 0;
  Stats stats;

  // Per camera.
  Mat4 viewProj;
  Vec3 eye;
  Vec3 camRight, camUp;
  int viewportW = 0, viewportH = 0;
  std::string drawingTargetName;

  ~Impl() {
    for (ShadowMap& m : shadows) {
      if (m.fbo) glDeleteFramebuffers(1, &m.fbo);
      if (m.depth) glDeleteTextures(1, &m.depth);
    }
    if (noShadow) glDeleteTextures(1, &noShadow);
    if (dynVbo) glDeleteBuffers(1, &dynVbo);
    if (dynVao) glDeleteVertexArrays(1, &dynVao);
    if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
  }

  GlMesh& Mesh(PrimitiveType t) {
    auto& m = meshes.at(static_cast<size_t>(t));
    if (!m) {
      m = std::make_unique<GlMesh>();
      m->Upload(MeshRenderer::SharedMesh(t));
    }
    return *m;
  }

  GLuint MaterialTexture(const std::string& name) {
    if (name.rfind(RT_PREFIX, 0) == 0) {
      std::string target = name.substr(3);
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
    glBindVertexArray(dynVao);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(DynVertex)), v.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size()));
    glBindVertexArray(0);
  }

  void DrawMesh(const DrawItem& item, const Scene::RenderSettings& rs, float time) {
    MeshRenderer& r = *item.renderer;
    const Material& m = r.material;
    mesh.Set("uModel", item.model);
    auto nm = NormalMatrix(item.model);
    glUniformMatrix3fv(mesh.Location("uNormalMatrix"), 1, GL_FALSE, nm.data());
    Vec2 off = m.mainTextureOffset + m.uvScroll * time;
    mesh.Set("uUvTransform", Vec4{m.mainTextureScale.x, m.mainTextureScale.y, off.x, off.y});
    mesh.Set("uColor", m.color);
    mesh.Set("uEmission", Vec3{m.emission.r, m.emission.g, m.emission.b});
    mesh.Set("uUnlit", m.unlit ? 1 : 0);
    mesh.Set("uSpecular", m.specular);
    mesh.Set("uShininess", std::max(1.0f, m.shininess));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, MaterialTexture(m.texture));

    int n = 0;
    std::vector<Light*> lightsUsed;
    if (!m.unlit) {
      std::vector<Light*> lights =
          LightPicker::Pick(Light::activeLights(), item.bounds, r.gameObject().layer, MAX_LIGHTS);
      lightsUsed = lights;
      std::array<float, MAX_LIGHTS * 4> pos{}, col{}, dir{};
      std::array<float, MAX_LIGHTS> inner{};
      for (Light* l : lights) {
        Vec3 p = l->transform().position();
        Vec3 d = l->transform().forward();
        bool directional = l->type == LightType::Directional;
        pos[n * 4 + 0] = p.x;
        pos[n * 4 + 1] = p.y;
        pos[n * 4 + 2] = p.z;
        pos[n * 4 + 3] = directional ? 0.0f : std::max(1e-3f, l->range);
        col[n * 4 + 0] = l->color.r * l->intensity;
        col[n * 4 + 1] = l->color.g * l->intensity;
        col[n * 4 + 2] = l->color.b * l->intensity;
        dir[n * 4 + 0] = d.x;
        dir[n * 4 + 1] = d.y;
        dir[n * 4 + 2] = d.z;
        if (l->type == LightType::Spot) {
          float outer = l->spotAngle * 0.5f;
          dir[n * 4 + 3] = std::cos(outer * DEG2RAD);
          inner[n] = std::cos(outer * 0.7f * DEG2RAD);
        } else {
          dir[n * 4 + 3] = -2;
          inner[n] = 1;
        }
        ++n;
      }
      if (n) {
        glUniform4fv(mesh.Location("uLightPos[0]"), n, pos.data());
        glUniform4fv(mesh.Location("uLightColor[0]"), n, col.data());
        glUniform4fv(mesh.Location("uLightDir[0]"), n, dir.data());
        glUniform1fv(mesh.Location("uLightInner[0]"), n, inner.data());
      }
    }
    mesh.Set("uLightCount", n);
    int slot[MAX_SHADOWS] = {-1, -1};
    if (n)
      for (int k = 0; k < MAX_SHADOWS; ++k)
        for (int i = 0; i < n && shadows[k].light; ++i)
          if (lightsUsed[i] == shadows[k].light) slot[k] = i;
    mesh.Set("uShadowSlot0", slot[0]);
    mesh.Set("uShadowSlot1", slot[1]);
    stats.maxLightsOnOneMesh = std::max(stats.maxLightsOnOneMesh, n);
    if (m.doubleSided)
      glDisable(GL_CULL_FACE);
    else
      glEnable(GL_CULL_FACE);
    Mesh(r.mesh).Draw();
    ++stats.meshesDrawn;
  }

  bool EnsureShadowMap(ShadowMap& m) {
    if (m.fbo) return true;
    glGenTextures(1, &m.depth);
    glBindTexture(GL_TEXTURE_2D, m.depth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, SHADOW_MAP_SIZE, SHADOW_MAP_SIZE, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &m.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m.depth, 0);
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
      glDeleteFramebuffers(1, &m.fbo);
      glDeleteTextures(1, &m.depth);
      m.fbo = m.depth = 0;
      static bool reported = false;
      if (!reported) Log::Warning("Render", "shadow maps are not supported here; lights cast no shadows");
      reported = true;
    }
    return ok;
  }

  // Picks the shadow-casting spot lights nearest `eye` and draws their depth maps.
  void RenderShadowMaps(Vec3 reference) {
    for (ShadowMap& m : shadows) m.light = nullptr;
    std::vector<Light*> candidates;
    for (Light* l : Light::activeLights())
      if (l->shadows && l->type == LightType::Spot && l->intensity > 0 && l->range > 0) candidates.push_back(l);
    if (candidates.empty()) return;
    std::stable_sort(candidates.begin(), candidates.end(), [&](Light* a, Light* b) {
      return Distance(a->transform().position(), reference) < Distance(b->transform().position(), reference);
    });
    depth.Use();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);  // thin things (quads, planes) cast too
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    for (int k = 0; k < MAX_SHADOWS && k < static_cast<int>(candidates.size()); ++k) {
      ShadowMap& m = shadows[k];
      if (!EnsureShadowMap(m)) break;
      Light& l = *candidates[k];
      const Transform& t = l.transform();
      Mat4 view = Mat4::TRS(t.position(), t.rotation(), Vec3::One()).Inverse();
      float nearPlane = std::max(0.05f, l.range * 0.01f);
      Mat4 vp = Mat4::Perspective(std::min(170.0f, l.spotAngle + 4), 1, nearPlane, l.range) * view;
      Mat4 bias = Mat4::TRS({0.5f, 0.5f, 0.5f}, Quat::Identity(), {0.5f, 0.5f, 0.5f});
      m.matrix = bias * vp;
      m.light = &l;
      glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
      glViewport(0, 0, SHADOW_MAP_SIZE, SHADOW_MAP_SIZE);
      glClear(GL_DEPTH_BUFFER_BIT);
      depth.Set("uViewProj", vp);
      Frustum f = Frustum::FromMatrix(vp);
      for (MeshRenderer* r : MeshRenderer::activeRenderers()) {
        if (!r->castShadows || IsTransparent(r->material)) continue;
        if (!LayerMask::Contains(l.cullingMask, r->gameObject().layer)) continue;
        Mat4 model = r->transform().localToWorldMatrix();
        if (!f.Intersects(r->localBounds().Transformed(model))) continue;
        depth.Set("uModel", model);
        Mesh(r->mesh).Draw();
        ++stats.shadowCasters;
      }
      ++stats.shadowMaps;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  void BindShadowMaps() {
    for (int k = 0; k < MAX_SHADOWS; ++k) {
      glActiveTexture(GL_TEXTURE1 + k);
      glBindTexture(GL_TEXTURE_2D, shadows[k].light ? shadows[k].depth : noShadow);
    }
    mesh.Set("uShadowMatrix0", shadows[0].matrix);
    mesh.Set("uShadowMatrix1", shadows[1].matrix);
    mesh.Set("uShadowTexel", Vec2{1.0f / SHADOW_MAP_SIZE, 1.0f / SHADOW_MAP_SIZE});
    glActiveTexture(GL_TEXTURE0);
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
      std::vector<const DrawItem*> parts;
      Bounds all;
      bool first = true;
      for (const DrawItem& d : visible)
        if (d.renderer->transform().IsChildOf(&o->transform())) {
          parts.push_back(&d);
          if (first)
            all = d.bounds;
          else {
            all.Encapsulate(d.bounds.min());
            all.Encapsulate(d.bounds.max());
          }
          first = false;
        }
      if (parts.empty()) continue;
      outline.Set("uCentre", all.center);
      glClear(GL_STENCIL_BUFFER_BIT);
      // Mark the silhouette, then draw the widened shape only outside it.
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
      glDisable(GL_DEPTH_TEST);
      glStencilFunc(GL_ALWAYS, 1, 0xFF);
      glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
      outline.Set("uWidth", 0.0f);
      for (const DrawItem* d : parts) {
        outline.Set("uModel", d->model);
        Mesh(d->renderer->mesh).Draw();
      }
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      glEnable(GL_DEPTH_TEST);
      glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
      glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
      outline.Set("uWidth", o->width * static_cast<float>(viewportH) / 720.0f);
      outline.Set("uColor", o->color);
      for (const DrawItem* d : parts) {
        outline.Set("uModel", d->model);
        Mesh(d->renderer->mesh).Draw();
      }
      ++stats.outlines;
    }
    glDisable(GL_STENCIL_TEST);
    glDepthMask(GL_TRUE);
  }

  void DrawLines(const Camera& cam, const Scene::RenderSettings& rs, float time) {
    for (LineRenderer* line : LineRenderer::activeLines()) {
      if (!LayerMask::Contains(cam.cullingMask, line->gameObject().layer)) continue;
      std::vector<LineVertex> strip = line->BuildRibbon(eye);
      if (strip.size() < 4) continue;
      const Material& m = line->material;
      std::vector<DynVertex> tris;
      tris.reserve(strip.size() * 3);
      auto put = [&](const LineVertex& v) {
        tris.push_back({v.position.x, v.position.y, v.position.z, v.uv.x, v.uv.y, m.color.r + m.emission.r,
                        m.color.g + m.emission.g, m.color.b + m.emission.b, m.color.a});
      };
      for (size_t i = 0; i + 3 < strip.size(); i += 2) {
        put(strip[i]);
        put(strip[i + 1]);
        put(strip[i + 2]);
        put(strip[i + 1]);
        put(strip[i + 3]);
        put(strip[i + 2]);
      }
      billboard.Use();
      SetFrameUniforms(billboard, rs);
      Vec2 off = m.mainTextureOffset + m.uvScroll * time;
      billboard.Set("uUvOffset", off);
      billboard.Set("uAdditive", m.additive ? 1 : 0);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, m.texture.empty() ? textures.Pattern(line->pattern) : MaterialTexture(m.texture));
      glBlendFunc(GL_SRC_ALPHA, m.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
      DrawDynamic(tris);
      ++stats.lines;
    }
  }

  void DrawParticles(const Camera& cam, const Scene::RenderSettings& rs) {
    std::vector<ParticleEmitter*> emitters;
    for (ParticleEmitter* e : RenderList<ParticleEmitter>::Items())
      if (e->particleCount() > 0 && LayerMask::Contains(cam.cullingMask, e->gameObject().layer)) emitters.push_back(e);
    if (emitters.empty()) return;
    std::stable_sort(emitters.begin(), emitters.end(), [&](ParticleEmitter* a, ParticleEmitter* b) {
      return Distance(a->transform().position(), eye) > Distance(b->transform().position(), eye);
    });
    billboard.Use();
    SetFrameUniforms(billboard, rs);
    billboard.Set("uUvOffset", Vec2{0, 0});
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures.ParticleDisc());
    Vec3 camFwd = Cross(camUp, camRight);  // the view direction
    for (ParticleEmitter* e : emitters) {
      std::vector<const Particle*> ps;
      for (const Particle& p : e->particles()) ps.push_back(&p);
      if (!e->additive)
        std::sort(ps.begin(), ps.end(), [&](const Particle* a, const Particle* b) {
          return Dot(a->position, camFwd) > Dot(b->position, camFwd);  // far first
        });
      std::vector<DynVertex> v;
      v.reserve(ps.size() * 6);
      for (const Particle* p : ps) {
        float t = p->age / p->lifetime;
        Color c = e->ColorAt(t);
        float h = e->SizeAt(t) * 0.5f;
        float cs = std::cos(p->spin) * h, sn = std::sin(p->spin) * h;
        Vec3 ax = camRight * cs + camUp * sn, ay = camUp * cs - camRight * sn;
        Vec3 q[4] = {p->position - ax - ay, p->position + ax - ay, p->position + ax + ay, p->position - ax + ay};
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int k : {0, 1, 2, 0, 2, 3}) v.push_back({q[k].x, q[k].y, q[k].z, uv[k][0], uv[k][1], c.r, c.g, c.b, c.a});
      }
      billboard.Set("uAdditive", e->additive ? 1 : 0);
      glBlendFunc(GL_SRC_ALPHA, e->additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
      DrawDynamic(v);
      stats.particles += static_cast<int>(ps.size());
    }
  }

  // Glows around lit bulbs: additive discs that walls in front hide.
  void DrawHalos(const Camera& cam, const Scene::RenderSettings& rs) {
    std::vector<DynVertex> v;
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
      for (int i : {0, 1, 2, 0, 2, 3}) v.push_back({q[i].x, q[i].y, q[i].z, uv[i][0], uv[i][1], c.r, c.g, c.b, c.a});
    }
    if (v.empty()) return;
    billboard.Use();
    SetFrameUniforms(billboard, rs);
    billboard.Set("uUvOffset", Vec2{0, 0});
    billboard.Set("uAdditive", 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures.ParticleDisc());
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    DrawDynamic(v);
    stats.halos += static_cast<int>(v.size() / 6);
  }

  void ApplyEffect(const ScreenEffectPreset& p, GLuint source, int w, int h) {
    effect.Use();
    effect.Set("uResolution", Vec2{static_cast<float>(w), static_cast<float>(h)});
    effect.Set("uTime", static_cast<float>(Engine::Exists() ? Engine::Get().time().unscaledTime : 0.0));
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
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
  }

  void RenderCamera(Camera& cam, const Scene::RenderSettings& rs) {
    ++stats.cameras;
    float time = static_cast<float>(Engine::Get().time().time);

    // Where the picture goes.
    GlRenderTarget* dest = nullptr;
    int w = screenW, h = screenH;
    if (cam.HasTarget()) {
      auto& t = targets[cam.targetTexture];
      if (!t) t = std::make_unique<GlRenderTarget>();
      if (!t->Ensure(cam.targetWidth, cam.targetHeight)) {
        Log::Error("Render", "cannot create the render target \"" + cam.targetTexture + "\"");
        return;
      }
      dest = t.get();
      w = t->width();
      h = t->height();
    }
    ScreenEffect* fx = cam.gameObject().GetComponent<ScreenEffect>();
    if (fx && !fx->isActiveAndEnabled()) fx = nullptr;
    GlRenderTarget* into = dest;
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
    drawingTargetName = cam.HasTarget() ? cam.targetTexture : "";
    viewportW = w;
    viewportH = h;

    // Clear.
    CameraClearFlags flags = cam.clearFlags;
    if (fx && (flags == CameraClearFlags::Depth || flags == CameraClearFlags::Nothing))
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
    viewProj = cam.projectionMatrix(aspect) * cam.worldToCameraMatrix();
    eye = cam.transform().position();
    Quat rot = cam.transform().rotation();
    camRight = rot * Vec3::Right();
    camUp = rot * Vec3::Up();
    Frustum frustum = Frustum::FromMatrix(viewProj);

    std::vector<DrawItem> opaque, transparent;
    for (MeshRenderer* r : MeshRenderer::activeRenderers()) {
      if (!LayerMask::Contains(cam.cullingMask, r->gameObject().layer)) continue;
      Mat4 model = r->transform().localToWorldMatrix();
      Bounds b = r->localBounds().Transformed(model);
      if (!frustum.Intersects(b)) {
        ++stats.meshesCulled;
        continue;
      }
      DrawItem item{r, model, b, Distance(b.center, eye)};
      (IsTransparent(r->material) ? transparent : opaque).push_back(item);
    }
    std::sort(opaque.begin(), opaque.end(), [](auto& a, auto& b) { return a.distance < b.distance; });
    std::sort(transparent.begin(), transparent.end(), [](auto& a, auto& b) { return a.distance > b.distance; });

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    mesh.Use();
    SetFrameUniforms(mesh, rs);
    mesh.Set("uAmbient", Vec3{rs.ambient.r, rs.ambient.g, rs.ambient.b});
    mesh.Set("uTex", 0);
    BindShadowMaps();
    for (const DrawItem& d : opaque) DrawMesh(d, rs, time);

    DrawOutlines(opaque);

    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    if (!transparent.empty()) {
      mesh.Use();
      for (const DrawItem& d : transparent) {
        glBlendFunc(GL_SRC_ALPHA, d.renderer->material.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        DrawMesh(d, rs, time);
      }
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
    drawingTargetName.clear();
  }

  void DrawUi() {
#if LO_RENDER_HAS_UI
    UiSystem* uiSystem = Engine::Get().FindSubsystem<UiSystem>();
    if (!uiSystem) return;
    const UiDrawList& list = uiSystem->BuildDrawList(Vec2{static_cast<float>(screenW), static_cast<float>(screenH)});
    if (list.batches.empty()) return;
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
    std::vector<DynVertex> v;
    for (const UiBatch& b : list.batches) {
      if (b.vertices.empty()) continue;
      GLuint tex = textures.White();
      int alphaOnly = 0;
      if (b.texture == 1) {
        tex = textures.Ui(1, uiSystem->FontAtlas());
        alphaOnly = 1;
      } else if (RenderTargetIds::IsRenderTargetId(b.texture)) {
        auto it = targets.find(RenderTargetIds::NameOf(b.texture));
        tex = it != targets.end() && it->second->valid() ? it->second->texture() : textures.Black();
      } else if (b.texture >= 2) {
        if (const UiImage* img = uiSystem->SpriteImage(b.texture)) tex = textures.Ui(b.texture, *img);
      }
      glBindTexture(GL_TEXTURE_2D, tex);
      ui.Set("uAlphaOnly", alphaOnly);
      v.clear();
      for (const UiVertex& u : b.vertices)
        v.push_back({u.position.x, u.position.y, 0, u.uv.x, u.uv.y, u.color.r, u.color.g, u.color.b, u.color.a});
      DrawDynamic(v);
      ++stats.uiBatches;
    }
    glDisable(GL_BLEND);
#endif
  }
};

Renderer::Renderer() : _impl(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

bool Renderer::initialized() const { return _impl->ready; }
const Renderer::Stats& Renderer::stats() const { return _impl->stats; }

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
  if (!d.mesh.Build("mesh", glsl::kMeshVertex, glsl::kMeshFragment, error) ||
      !d.outline.Build("outline", glsl::kOutlineVertex, glsl::kFlatFragment, error) ||
      !d.billboard.Build("billboard", glsl::kBillboardVertex, glsl::kBillboardFragment, error) ||
      !d.effect.Build("screen effect", glsl::kFullscreenVertex, glsl::kScreenEffectFragment, error) ||
      !d.ui.Build("interface", glsl::kUiVertex, glsl::kUiFragment, error) ||
      !d.depth.Build("shadow depth", glsl::kDepthVertex, glsl::kDepthFragment, error))
    return false;
  d.mesh.Use();
  d.mesh.Set("uShadowMap0", 1);
  d.mesh.Set("uShadowMap1", 2);
  glGenTextures(1, &d.noShadow);
  glBindTexture(GL_TEXTURE_2D, d.noShadow);
  const uint16_t farDepth = 0xFFFF;
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, 1, 1, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, &farDepth);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenVertexArrays(1, &d.emptyVao);
  glGenVertexArrays(1, &d.dynVao);
  glGenBuffers(1, &d.dynVbo);
  glBindVertexArray(d.dynVao);
  glBindBuffer(GL_ARRAY_BUFFER, d.dynVbo);
  const GLsizei stride = sizeof(DynVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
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
  d.ready = true;
  return true;
}

void Renderer::Render() {
  Impl& d = *_impl;
  d.stats = {};
  if (!d.ready || _paused || !Engine::Exists()) return;
  Engine& e = Engine::Get();
  Scene::RenderSettings rs;
  if (Scene* s = e.activeScene()) rs = s->renderSettings;

  std::vector<Camera*> cams = Camera::allCameras();
  Camera* reference = Camera::main();
  if (!reference && !cams.empty()) reference = cams.front();
  if (reference) d.RenderShadowMaps(reference->transform().position());
  bool screenDrawn = false;
  // Targets first, so screens in the scene show this frame's pictures.
  for (Camera* c : cams)
    if (c->HasTarget()) d.RenderCamera(*c, rs);
  for (Camera* c : cams)
    if (!c->HasTarget()) {
      d.RenderCamera(*c, rs);
      screenDrawn = true;
    }
  if (!screenDrawn) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, d.screenW, d.screenH);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  d.DrawUi();
  GLenum err = glGetError();
  if (err != GL_NO_ERROR) {
    static int reported = 0;
    if (reported++ < 5) Log::Error("Render", "GL error " + std::to_string(err) + " during the frame");
  }
}

}  // namespace engine
