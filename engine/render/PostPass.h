#pragma once
// The GL side of PostProcess: the offscreen target the 3D picture is drawn
// into and the one full-screen pass that puts it on the screen. The target
// keeps light brighter than white where the device can render to floating
// point (R11G11B10F, else RGBA16F), so the tone curve has highlights to roll
// off; elsewhere it is 8 bits a channel and the curve leaves white alone. A
// software rasteriser (llvmpipe and the like) gets 8 bits too: floats cost it
// far more than the pass.
#include <GLES3/gl3.h>

#include <array>
#include <string>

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
  // An image over the whole screen, blended on top in the same pass: colour x
  // texture, over the picture by its alpha. The texture is sampled at uv[0..1]
  // in the bottom-left corner and uv[0..1] + uv[2..3] in the top-right one.
  struct Overlay {
    GLuint texture = 0;  // any texture when the colour's alpha is 0
    float color[4] = {0, 0, 0, 0};
    float uv[4] = {0, 0, 1, 1};
  };
  // Draws the target through the film look into what is bound now, over a
  // viewport of width x height (the screen), and the overlay over that.
  void Apply(const PostProcess& settings, int width, int height, float time, GLuint emptyVao,
             const Overlay& overlay);

  // Float targets on a software rasteriser too (tests of the float path;
  // measuring it). Before the first frame.
  static void SetFloatOnSoftware(bool on);

  // One triangle over the whole viewport (its corners made in the vertex
  // shader), no depth, blend or culling: what every full-screen pass draws.
  static void DrawFullScreenTriangle(GLuint emptyVao);

  // The internal format the target uses (GL_R11F_G11F_B10F, GL_RGBA16F or GL_RGBA8).
  GLenum format() const { return _format; }
  bool floatTarget() const { return _format != GL_RGBA8; }

 private:
  struct Form {
    GlProgram program;
    GLint exposure = -1, shoulder = -1, grain = -1, vignette = -1, aberration = -1, time = -1, aspect = -1,
          overlayColor = -1, overlayUv = -1;
  };
  // The two forms of one tone setting (with and without the colour split).
  bool BuildForms(bool tone, std::string& error);
  void Draw(int form, const PostProcess& s, int width, int height, float time, float aberration, GLuint emptyVao,
            const Overlay& overlay);

  std::array<Form, 4> _forms;  // by tone curve (bit 0) and colour split (bit 1); one tone's pair is built
  GlRenderTarget _target;
  GLenum _format = GL_RGBA8;
  bool _ready = false;
  bool _formatChosen = false;
  bool _splitReady = false;
};

}  // namespace engine
