#pragma once
// The GL side of PostProcess: the offscreen target the 3D picture is drawn
// into and the one full-screen pass that puts it on the screen. The target
// keeps light brighter than white where the device can render to floating
// point (R11G11B10F, else RGBA16F), so the tone curve has highlights to roll
// off; elsewhere it is 8 bits a channel and the curve leaves white alone. A
// software rasteriser (llvmpipe and the like) gets 8 bits too: floats cost it
// far more than the pass.
#include <GLES3/gl3.h>

#include "engine/render/GlProgram.h"
#include "engine/render/GlRenderTarget.h"

namespace engine {

class PostProcess;

class PostPass {
 public:
  // Needs a current GL ES 3 context. False with a one-line reason.
  bool Initialize(std::string& error);
  bool ready() const { return _ready; }

  // The target for a picture of this size; null if the driver refuses it.
  GlRenderTarget* Target(int width, int height);
  // Draws the target through the film look into what is bound now, over a
  // viewport of width x height (the screen).
  void Apply(const PostProcess& settings, int width, int height, float time, GLuint emptyVao);

  // Float targets on a software rasteriser too (tests of the float path;
  // measuring it). Before the first frame.
  static void SetFloatOnSoftware(bool on);

  // The internal format the target uses (GL_R11F_G11F_B10F, GL_RGBA16F or GL_RGBA8).
  GLenum format() const { return _format; }
  bool floatTarget() const { return _format != GL_RGBA8; }

 private:
  GlProgram _program;
  GlRenderTarget _target;
  GLenum _format = GL_RGBA8;
  bool _ready = false;
  bool _formatChosen = false;
  GLint _uExposure = -1, _uShoulder = -1, _uGrain = -1, _uVignette = -1, _uAberration = -1, _uTime = -1,
        _uAspect = -1;
};

}  // namespace engine
