/*
 * Owns a framebuffer with a colour texture and a depth-stencil renderbuffer, and rebuilds all
 * three together when the requested size or format differs from what is held. Ensure has to
 * succeed before Bind is useful, because an empty target has framebuffer 0 and a 0 by 0 viewport.
 * A failed rebuild goes back to that empty state through Release.
 */
#include "engine/render/GlRenderTarget.h"

namespace engine {

GlRenderTarget::~GlRenderTarget() { Release(); }

void GlRenderTarget::Release() {
  if (_fbo) glDeleteFramebuffers(1, &_fbo);
  if (_color) glDeleteTextures(1, &_color);
  if (_depth) glDeleteRenderbuffers(1, &_depth);
  _fbo = _color = _depth = 0;
  _w = _h = 0;
}

bool GlRenderTarget::Ensure(int w, int h, GLenum colorFormat) {
  // Release leaves _format alone, so the _fbo test is what makes an emptied target build again.
  if (_fbo && w == _w && h == _h && colorFormat == _format) return true;
  Release();
  glGenTextures(1, &_color);
  glBindTexture(GL_TEXTURE_2D, _color);
  if (colorFormat == GL_RGBA16F)
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, w, h, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
  else if (colorFormat == GL_R11F_G11F_B10F)
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R11F_G11F_B10F, w, h, 0, GL_RGB, GL_HALF_FLOAT, nullptr);
  else
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenRenderbuffers(1, &_depth);
  glBindRenderbuffer(GL_RENDERBUFFER, _depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
  glGenFramebuffers(1, &_fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _color, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depth);
  // Completeness is asked while the new framebuffer is still bound; afterwards framebuffer 0 is
  // bound, whatever was bound before.
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) {
    Release();
    return false;
  }
  _w = w;
  _h = h;
  _format = colorFormat;
  return true;
}

void GlRenderTarget::Bind() const {
  glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
  glViewport(0, 0, _w, _h);
}

}  // namespace engine
