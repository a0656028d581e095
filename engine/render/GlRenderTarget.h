#pragma once
// An offscreen picture: a colour texture with a depth and stencil buffer.
#include <GLES3/gl3.h>

namespace engine {

class GlRenderTarget {
 public:
  GlRenderTarget() = default;
  GlRenderTarget(const GlRenderTarget&) = delete;
  GlRenderTarget& operator=(const GlRenderTarget&) = delete;
  ~GlRenderTarget();

  // (Re)creates the buffers when the size or colour format changes; false if
  // the driver refuses. Formats: GL_RGBA8, GL_RGBA16F, GL_R11F_G11F_B10F.
  bool Ensure(int width, int height, GLenum colorFormat = GL_RGBA8);
  void Bind() const;
  GLuint texture() const { return _color; }
  int width() const { return _w; }
  int height() const { return _h; }
  bool valid() const { return _fbo != 0; }

 private:
  void Release();
  GLuint _fbo = 0, _color = 0, _depth = 0;
  int _w = 0, _h = 0;
  GLenum _format = GL_RGBA8;
};

}  // namespace engine
