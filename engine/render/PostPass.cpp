#include "engine/render/PostPass.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/GlShaders.h"
#include "engine/render/PostProcess.h"

namespace engine {
namespace {

// One pass, a handful of taps: the colour split reads the picture three times
// only while it is on (a branch on a uniform, the same for every pixel).
const char* const kPostFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
uniform sampler2D uTex;
uniform float uExposure;
uniform float uShoulder;   // where the tone curve starts to bend (1: never, an 8-bit target)
uniform float uGrain;
uniform float uVignette;
uniform float uAberration;
uniform float uTime;
uniform vec2 uAspect;      // (width / height, 1)
out vec4 fragColor;

float hash12(vec2 p) {
  vec3 p3 = fract(vec3(p.xyx) * 0.1031);
  p3 += dot(p3, p3.yzx + 33.33);
  return fract((p3.x + p3.y) * p3.z);
}

// Straight up to the shoulder, then bends smoothly toward white: bright lamps
// keep their shape instead of clipping to flat patches.
vec3 tone(vec3 x) {
  float k = uShoulder;
  vec3 over = max(x - k, 0.0);
  vec3 bent = k + (1.0 - k) * (1.0 - exp(-over / max(1.0 - k, 1e-3)));
  return mix(x, bent, step(k, x));
}

void main() {
  vec2 c = vUv - 0.5;
  vec3 col;
  if (uAberration > 0.001) {
    // Red and blue pulled apart toward the edges, where the eye is not looking.
    vec2 off = c * (0.35 + dot(c, c) * 2.0) * uAberration * 0.014;
    col.r = texture(uTex, vUv + off).r;
    col.g = texture(uTex, vUv).g;
    col.b = texture(uTex, vUv - off).b;
  } else {
    col = texture(uTex, vUv).rgb;
  }
  col = tone(col * uExposure);
  vec2 e = c * uAspect / uAspect.x * 2.0;   // 1 at the left and right edges
  col *= 1.0 - uVignette * smoothstep(0.25, 1.25, dot(e, e));
  // Grain that changes 24 times a second, like film, strongest in the mid tones.
  float luma = dot(col, vec3(0.299, 0.587, 0.114));
  // (Cycled over 97 film frames: small offsets keep the hash exact all night long.)
  float n = hash12(gl_FragCoord.xy + mod(floor(uTime * 24.0), 97.0) * vec2(37.0, 113.0)) - 0.5;
  col += n * uGrain * (0.25 + 0.75 * smoothstep(0.0, 0.35, luma) * (1.0 - smoothstep(0.6, 1.0, luma)));
  col += (hash12(gl_FragCoord.yx * 1.37) - 0.5) / 255.0;   // keeps dark gradients from banding
  fragColor = vec4(clamp(col, 0.0, 1.0), 1.0);
}
)";

bool g_floatOnSoftware = false;

// A rasteriser on the processor packs and unpacks float pixels one by one: a
// float target costs it several times what the pass itself does.
bool SoftwareRasteriser() {
  const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (!r) return false;
  for (const char* name : {"llvmpipe", "softpipe", "SwiftShader", "Software"})
    if (std::strstr(r, name)) return true;
  return false;
}

bool HasExtension(const char* name) {
  GLint n = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &n);
  for (GLint i = 0; i < n; ++i) {
    const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    if (e && std::strcmp(e, name) == 0) return true;
  }
  return false;
}

}  // namespace

bool PostPass::Initialize(std::string& error) {
  if (_ready) return true;
  if (!_program.Build("post process", glsl::kFullscreenVertex, kPostFragment, error)) return false;
  _program.Use();
  _program.Set("uTex", 0);
  _uExposure = _program.Location("uExposure");
  _uShoulder = _program.Location("uShoulder");
  _uGrain = _program.Location("uGrain");
  _uVignette = _program.Location("uVignette");
  _uAberration = _program.Location("uAberration");
  _uTime = _program.Location("uTime");
  _uAspect = _program.Location("uAspect");
  _ready = true;
  return true;
}

GlRenderTarget* PostPass::Target(int width, int height) {
  if (!_formatChosen) {
    // The first format the device can draw into, tried once.
    _formatChosen = true;
    bool allowFloat = g_floatOnSoftware || !SoftwareRasteriser();
    bool floats = allowFloat && HasExtension("GL_EXT_color_buffer_float");
    bool halves = allowFloat && (floats || HasExtension("GL_EXT_color_buffer_half_float"));
    GLenum tries[3];
    int count = 0;
    if (floats) tries[count++] = GL_R11F_G11F_B10F;
    if (halves) tries[count++] = GL_RGBA16F;
    tries[count++] = GL_RGBA8;
    for (int i = 0; i < count; ++i) {
      while (glGetError() != GL_NO_ERROR) {
      }
      if (_target.Ensure(width, height, tries[i]) && glGetError() == GL_NO_ERROR) {
        _format = tries[i];
        break;
      }
    }
    if (_format == GL_RGBA8)
      Log::Message("Render", "the picture is drawn in 8 bits a channel here: highlights clip to white");
  }
  return _target.Ensure(width, height, _format) ? &_target : nullptr;
}

void PostPass::SetFloatOnSoftware(bool on) { g_floatOnSoftware = on; }

void PostPass::Apply(const PostProcess& s, int width, int height, float time, GLuint emptyVao) {
  _program.Use();
  glUniform1f(_uExposure, s.exposure);
  glUniform1f(_uShoulder, floatTarget() ? 0.62f : 1.0f);
  glUniform1f(_uGrain, std::clamp(s.grain, 0.0f, 1.0f));
  glUniform1f(_uVignette, std::clamp(s.vignette, 0.0f, 1.0f));
  glUniform1f(_uAberration, s.AberrationNow());
  glUniform1f(_uTime, time);
  glUniform2f(_uAspect, height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f, 1.0f);
  glViewport(0, 0, width, height);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, _target.texture());
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
}

}  // namespace engine
