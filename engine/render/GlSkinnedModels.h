#pragma once
// Skinned models on the GPU: each model file's primitives in buffers (position,
// normal, uv, four joint indices as integers, four weights) and its materials'
// textures, uploaded once per model and shared by every object that shows it.
// Base colour images are sRGB textures, so the hardware decodes them before
// filtering.
#include <GLES3/gl3.h>

#include <map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/data/GltfModel.h"

namespace engine {

namespace glsl {
extern const char* const kSkinnedVertex;       // the lit vertex shader, skinned
extern const char* const kSkinnedDepthVertex;  // depth only (pre-pass, shadow maps), skinned
}  // namespace glsl

class GlSkinnedModels {
 public:
  struct GpuMaterial {
    Color baseColor{1, 1, 1, 1};
    Vec3 emissive{0, 0, 0};
    float specular = 0.2f;   // highlight strength and sharpness from the roughness
    float shininess = 16;
    GLuint texture = 0;      // 0: plain white
    bool doubleSided = false;
  };
  struct GpuPrimitive {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    int material = -1;
  };
  struct GpuModel {
    std::vector<std::vector<GpuPrimitive>> meshes;  // by the model's mesh index
    std::vector<GpuMaterial> materials;
  };

  GlSkinnedModels() = default;
  GlSkinnedModels(const GlSkinnedModels&) = delete;
  GlSkinnedModels& operator=(const GlSkinnedModels&) = delete;
  ~GlSkinnedModels();

  // The model's buffers and textures, uploaded on first use.
  const GpuModel& Get(const GltfModel& model);
  bool Has(const GltfModel& model) const { return _models.count(&model) != 0; }
  // A primitive of some uploaded model, or null while none is.
  const GpuPrimitive* AnyPrimitive() const;
  static void Draw(const GpuPrimitive& p);

 private:
  std::map<const GltfModel*, GpuModel> _models;
};

}  // namespace engine
