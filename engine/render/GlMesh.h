#pragma once
// A mesh in GPU buffers: interleaved position, normal and uv, 16-bit indices.
#include <GLES3/gl3.h>

#include "engine/render/MeshData.h"

namespace engine {

class GlMesh {
 public:
  GlMesh() = default;
  GlMesh(const GlMesh&) = delete;
  GlMesh& operator=(const GlMesh&) = delete;
  ~GlMesh();

  void Upload(const MeshData& data);
  void Draw() const;
  bool empty() const { return _count == 0; }
  int triangleCount() const { return static_cast<int>(_count / 3); }

 private:
  GLuint _vao = 0, _vbo = 0, _ibo = 0;
  GLsizei _count = 0;
};

}  // namespace engine
