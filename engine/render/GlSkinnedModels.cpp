/*
 * Turns a loaded model into GPU buffers and textures the first time it is asked for, and hands
 * back the same copy afterwards. Get converts the materials first, then gives back the source
 * pixels, then packs each primitive into one interleaved vertex buffer with its own vertex array,
 * which Draw replays. The two vertex shaders here blend up to four joint matrices per vertex and
 * rely on the attribute locations that Get sets up. All of it, the destructor included, needs the
 * GL context that owns the names to be current.
 */
#include "engine/render/GlSkinnedModels.h"

#include <algorithm>
#include <cstring>

#include "engine/data/ModelCache.h"
#include "engine/render/SkinnedModelRenderer.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace glsl {
// The skinning both vertex shaders share, written once so that the depth
// pre-pass and the lit pass compute the very same positions.
#define LO_GLSL_SKIN                                                              \
  "layout(location = 4) in uvec4 aJoints;\n"                                     \
  "layout(location = 5) in vec4 aWeights;\n"                                     \
  "uniform mat4 uJoints[24];\n"                                                  \
  "mat4 skinMatrix() {\n"                                                        \
  "  return uJoints[aJoints.x] * aWeights.x + uJoints[aJoints.y] * aWeights.y +\n" \
  "         uJoints[aJoints.z] * aWeights.z + uJoints[aJoints.w] * aWeights.w;\n" \
  "}\n"

// Only the joint attributes fix their locations in the text. aPos, aNormal and aUv are fed by Get
// at 0, 1 and 2, so a program built from this source has to have them bound there before it is
// linked. The normal is skinned with w = 0, which keeps the joints' translation out of it.
const char* const kSkinnedVertex = "#version 300 es\n" LO_GLSL_SKIN R"(
in vec3 aPos;
in vec3 aNormal;
in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec4 uUvTransform;
uniform vec4 uMaterialColor;  // flat to the fragments, as in kMeshVertex
uniform vec4 uMaterialLight;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
flat out vec4 vMaterialColor;
flat out vec4 vMaterialLight;
invariant gl_Position;
void main() {
  vMaterialColor = uMaterialColor;
  vMaterialLight = uMaterialLight;
  mat4 skin = skinMatrix();
  vec4 wp = uModel * (skin * vec4(aPos, 1.0));
  vWorldPos = wp.xyz;
  vNormal = uNormalMatrix * (skin * vec4(aNormal, 0.0)).xyz;
  vUv = aUv * uUvTransform.xy + uUvTransform.zw;
  gl_Position = uViewProj * wp;
}
)";

// Skin, then model, then view-projection, in the same steps as kSkinnedVertex, so that invariant
// can hold between the two.
const char* const kSkinnedDepthVertex = "#version 300 es\n" LO_GLSL_SKIN R"(
in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
invariant gl_Position;
void main() {
  mat4 skin = skinMatrix();
  vec4 wp = uModel * (skin * vec4(aPos, 1.0));
  gl_Position = uViewProj * wp;
}
)";
#undef LO_GLSL_SKIN
}  // namespace glsl

// The array size is spelled out in the GLSL text, where the compiler cannot compare it with the
// constant; change both together.
static_assert(SkinnedModelRenderer::MAX_JOINTS == 24, "the skinned shaders' joint array");

namespace {

// One vertex as it lies in the buffer: 8 floats, 4 joint bytes at offset 32 and 4 weights at
// offset 36, 52 bytes in all. The attribute pointers in Get take their offsets and stride from
// this struct, but their component counts and types are written by hand.
struct SkinVertex {
  float pos[3], normal[3], uv[2];
  uint8_t joints[4];
  float weights[4];
};

// The mean roughness of a material: its factor times the image's green channel on average.
float MeanRoughness(const GltfModel& m, const ModelMaterial& mat) {
  // A factor of 0.8 with a mean green of 0.5 gives 0.4; without a valid image index the factor
  // stands alone.
  float r = mat.roughness;
  if (mat.metallicRoughnessImage >= 0 && mat.metallicRoughnessImage < static_cast<int>(m.images.size())) {
    r *= m.images[static_cast<size_t>(mat.metallicRoughnessImage)].meanGreen;
  }
  return std::clamp(r, 0.0f, 1.0f);
}

}  // namespace

GlSkinnedModels::~GlSkinnedModels() {
  for (auto& [model, gpu] : _models) {
    for (auto& mesh : gpu.meshes)
      for (GpuPrimitive& p : mesh) {
        if (p.ibo) glDeleteBuffers(1, &p.ibo);
        if (p.vbo) glDeleteBuffers(1, &p.vbo);
        if (p.vao) glDeleteVertexArrays(1, &p.vao);
      }
    for (GpuMaterial& m : gpu.materials)
      if (m.texture) glDeleteTextures(1, &m.texture);
  }
}

// The map is ordered by address, so which primitive comes back can differ from run to run.
// Primitives without indices are passed over.
const GlSkinnedModels::GpuPrimitive* GlSkinnedModels::AnyPrimitive() const {
  for (const auto& [model, gpu] : _models)
    for (const auto& mesh : gpu.meshes)
      for (const GpuPrimitive& p : mesh)
        if (p.count > 0) return &p;
  return nullptr;
}

// The model's address is the key, so a change to the model after the first call is not picked up.
// The returned reference stays good while other models are added, because map nodes do not move.
const GlSkinnedModels::GpuModel& GlSkinnedModels::Get(const GltfModel& model) {
  auto it = _models.find(&model);
  if (it != _models.end()) return it->second;
  GpuModel& gpu = _models[&model];
  std::vector<uint8_t> scratch;
  for (const ModelMaterial& m : model.materials) {
    GpuMaterial g;
    g.baseColor = m.baseColor;
    g.emissive = m.emissive;
    float r = MeanRoughness(model, m);
    // Rough cloth and skin barely shine; a smooth surface gives a small, bright highlight.
    g.specular = 0.04f + 0.6f * (1 - r) * (1 - r);
    // Roughness 0.5 gives specular 0.19 and shininess 38; roughness 1 gives 0.04 and 8, roughness
    // 0 gives 0.64 and 128.
    g.shininess = 8 + 120 * (1 - r) * (1 - r);
    g.doubleSided = m.doubleSided;
    if (m.baseColorImage >= 0 && m.baseColorImage < static_cast<int>(model.images.size())) {
      const ModelImage& img = model.images[static_cast<size_t>(m.baseColorImage)];
      const std::vector<uint8_t>& px = ModelCache::Pixels(model, m.baseColorImage, scratch);
      // Without pixels the texture stays 0, which stands for plain white.
      if (!px.empty()) g.texture = TextureCache::UploadModelImage(img.width, img.height, px.data(), true);
    }
    gpu.materials.push_back(g);
  }
  // The textures hold them now; a renderer made later reads them again.
  ModelCache::ReleasePixels(model);
  std::vector<SkinVertex> v;
  for (const ModelMesh& mesh : model.meshes) {
    auto& prims = gpu.meshes.emplace_back();
    for (const ModelPrimitive& p : mesh.primitives) {
      v.clear();
      v.resize(p.positions.size());
      for (size_t i = 0; i < p.positions.size(); ++i) {
        SkinVertex& s = v[i];
        s.pos[0] = p.positions[i].x, s.pos[1] = p.positions[i].y, s.pos[2] = p.positions[i].z;
        // Where the normals or uvs are shorter than the positions, the rest point straight up and
        // take uv (0,0).
        Vec3 n = i < p.normals.size() ? p.normals[i] : Vec3{0, 1, 0};
        s.normal[0] = n.x, s.normal[1] = n.y, s.normal[2] = n.z;
        Vec2 uv = i < p.uvs.size() ? p.uvs[i] : Vec2{0, 0};
        s.uv[0] = uv.x, s.uv[1] = uv.y;
        if (i < p.joints.size()) {
          Vec4 w = p.weights[i];
          float ws[4] = {w.x, w.y, w.z, w.w};
          for (int k = 0; k < 4; ++k) {
            // A joint past the shader's array keeps no weight (the loader checked the count).
            uint16_t j = p.joints[i][static_cast<size_t>(k)];
            bool ok = j < SkinnedModelRenderer::MAX_JOINTS;
            s.joints[k] = ok ? static_cast<uint8_t>(j) : 0;
            s.weights[k] = ok ? ws[k] : 0;
          }
        } else {
          // Not skinned: the first joint carries it, so it still shows.
          std::memset(s.joints, 0, sizeof s.joints);
          s.weights[0] = 1;
          s.weights[1] = s.weights[2] = s.weights[3] = 0;
        }
      }
      GpuPrimitive g;
      g.material = p.material;
      g.count = static_cast<GLsizei>(p.indices.size());
      glGenVertexArrays(1, &g.vao);
      glGenBuffers(1, &g.vbo);
      glGenBuffers(1, &g.ibo);
      glBindVertexArray(g.vao);
      glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(SkinVertex)), v.data(), GL_STATIC_DRAW);
      // The index buffer binding is stored in the vertex array, so the array has to be bound
      // before this line and unbound before another index buffer is.
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(p.indices.size() * sizeof(uint32_t)),
                   p.indices.data(), GL_STATIC_DRAW);
      const GLsizei stride = sizeof(SkinVertex);
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(SkinVertex, pos)));
      glEnableVertexAttribArray(1);
      glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(SkinVertex, normal)));
      glEnableVertexAttribArray(2);
      glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(SkinVertex, uv)));
      glEnableVertexAttribArray(4);
      glVertexAttribIPointer(4, 4, GL_UNSIGNED_BYTE, stride, reinterpret_cast<void*>(offsetof(SkinVertex, joints)));
      glEnableVertexAttribArray(5);
      glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(SkinVertex, weights)));
      glBindVertexArray(0);
      prims.push_back(g);
    }
  }
  return gpu;
}

void GlSkinnedModels::Draw(const GpuPrimitive& p) {
  // The null pointer below is offset 0 into the index buffer that the vertex array remembers.
  if (!p.count) return;
  glBindVertexArray(p.vao);
  glDrawElements(GL_TRIANGLES, p.count, GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
}

}  // namespace engine
