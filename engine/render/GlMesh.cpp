/*
 * Packs a mesh's separate vertex arrays into one interleaved GPU buffer and draws it as indexed
 * triangles through a vertex array object. Upload must run before Draw has anything to show, and
 * both need the GL context current, as does the destructor.
 */
#include "engine/render/GlMesh.h"

#include <vector>

namespace engine {

GlMesh::~GlMesh() {
  if (_ibo) glDeleteBuffers(1, &_ibo);
  if (_vbo) glDeleteBuffers(1, &_vbo);
  if (_vao) glDeleteVertexArrays(1, &_vao);
}

void GlMesh::Upload(const MeshData& d) {
  std::vector<float> v;
  v.reserve(d.vertexCount() * 8);
  for (size_t i = 0; i < d.vertexCount(); ++i) {
    v.insert(v.end(), {d.positions[i].x, d.positions[i].y, d.positions[i].z, d.normals[i].x, d.normals[i].y,
                       d.normals[i].z, d.uvs[i].x, d.uvs[i].y});
  }
  // Names are made once and reused, so a repeated Upload replaces the contents without leaking
  // buffers.
  if (!_vao) glGenVertexArrays(1, &_vao);
  if (!_vbo) glGenBuffers(1, &_vbo);
  if (!_ibo) glGenBuffers(1, &_ibo);
  glBindVertexArray(_vao);
  glBindBuffer(GL_ARRAY_BUFFER, _vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
  // The vertex array object records this binding, so it must be made while _vao is bound; Draw
  // then binds only _vao.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.indices.size() * sizeof(uint16_t)), d.indices.data(),
               GL_STATIC_DRAW);
  const GLsizei stride = 8 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
  glBindVertexArray(0);
  _count = static_cast<GLsizei>(d.indices.size());
}

void GlMesh::Draw() const {
  // Covers both a mesh never uploaded and one without indices.
  if (!_count) return;
  glBindVertexArray(_vao);
  glDrawElements(GL_TRIANGLES, _count, GL_UNSIGNED_SHORT, nullptr);
  glBindVertexArray(0);
}

}  // namespace engine
