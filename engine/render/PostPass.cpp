#include "engine/render/PostPass.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/GlShaders.h"
#include "engine/render/PostProcess.h"

namespace engine {
namespace {

// One pass, a handful of taps. Built in four forms: with the colour split
// (COLOUR_SPLIT: three taps of the picture) only while a split shows, and with
// the tone curve (TONE_CURVE) only on a float target, where there is light
// above white to bend; an 8-bit target clips at white anyway. A branch on a
// uniform would do the same on a GPU, but a rasteriser on the processor runs
// both sides of it for every pixel.
const char* const kPostFragment = R"(
precision highp float;
in vec2 vUv;
uniform sampler2D uTex;
uniform float uExposure;
uniform float uShoulder;   // where the tone curve starts to bend
uniform float uGrain;
uniform float uVignette;
uniform float uAberration;
uniform float uTime;
uniform vec2 uAspect;      // (width / height, 1)
// The interface's bottom image when it covers the whole screen, blended here
// as the interface would blend it (colour x texture, over by its alpha):
// one full-screen pass fewer. Alpha 0 when there is none.
uniform sampler2D uOverlay;
uniform vec4 uOverlayColor;
uniform vec4 uOverlayUv;   // xy at the bottom-left corner, zw across the screen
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
#ifdef COLOUR_SPLIT
  {
    // Red and blue pulled apart toward the edges, where the eye is not looking.
    vec2 off = c * (0.35 + dot(c, c) * 2.0) * uAberration * 0.014;
    col.r = texture(uTex, vUv + off).r;
    col.g = texture(uTex, vUv).g;
    col.b = texture(uTex, vUv - off).b;
  }
#else
  col = texture(uTex, vUv).rgb;
#endif
#ifdef TONE_CURVE
  col = tone(col * uExposure);
#else
  col = min(col * uExposure, 1.0);  // what the curve does when it never bends
#endif
  vec2 e = c * uAspect / uAspect.x * 2.0;   // 1 at the left and right edges
  col *= 1.0 - uVignette * smoothstep(0.25, 1.25, dot(e, e));
  // Grain that changes 24 times a second, like film, strongest in the mid tones.
  float luma = dot(col, vec3(0.299, 0.587, 0.114));
  // (Cycled over 97 film frames: small offsets keep the hash exact all night long.)
  float n = hash12(gl_FragCoord.xy + mod(floor(uTime * 24.0), 97.0) * vec2(37.0, 113.0)) - 0.5;
  // The same noise at a level's height on top keeps dark gradients from
  // banding where the grain is off (one hash a pixel is enough for both).
  col += n * (uGrain * (0.25 + 0.75 * smoothstep(0.0, 0.35, luma) * (1.0 - smoothstep(0.6, 1.0, luma))) + 1.0 / 255.0);
  vec4 o = uOverlayColor * texture(uOverlay, uOverlayUv.xy + vUv * uOverlayUv.zw);
  col = mix(clamp(col, 0.0, 1.0), o.rgb, o.a);
  fragColor = vec4(col, 1.0);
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

bool PostPass::BuildForms(bool tone, std::string& error) {
  static const char* const kLabels[4] = {"post process", "post process (tone curve)", "post process (colour split)",
                                         "post process (colour split, tone curve)"};
  for (int i = tone ? 1 : 0; i < 4; i += 2) {
    Form& f = _forms[static_cast<size_t>(i)];
    std::string source = "#version 300 es\n";
    if (i & 1) source += "#define TONE_CURVE 1\n";
    if (i & 2) source += "#define COLOUR_SPLIT 1\n";
    source += kPostFragment;
    if (!f.program.Build(kLabels[i], glsl::kFullscreenVertex, source.c_str(), error)) return false;
    f.program.Use();
    f.program.Set("uTex", 0);
    f.program.Set("uOverlay", 1);
    f.exposure = f.program.Location("uExposure");
    f.shoulder = f.program.Location("uShoulder");
    f.grain = f.program.Location("uGrain");
    f.vignette = f.program.Location("uVignette");
    f.aberration = f.program.Location("uAberration");
    f.time = f.program.Location("uTime");
    f.aspect = f.program.Location("uAspect");
    f.overlayColor = f.program.Location("uOverlayColor");
    f.overlayUv = f.program.Location("uOverlayUv");
  }
  return true;
}

bool PostPass::Initialize(std::string& error) {
  if (_ready) return true;
  // The 8-bit forms, which every device can fall back to. The tone curve's
  // forms are built only if the target turns out to hold floats: a device
  // draws with one pair or the other, never both, and each linked program
  // keeps a megabyte or so in the driver.
  if (!BuildForms(false, error)) return false;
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
    if (_format != GL_RGBA8) {
      std::string error;
      if (BuildForms(true, error)) {
        for (int i = 0; i < 4; i += 2) _forms[static_cast<size_t>(i)].program.Release();
      } else {
        Log::Error("Render", "the film look's tone curve cannot be built (" + error + "); drawing in 8 bits");
        _format = GL_RGBA8;
      }
    }
    if (_format == GL_RGBA8)
      Log::Message("Render", "the picture is drawn in 8 bits a channel here: highlights clip to white");
  }
  return _target.Ensure(width, height, _format) ? &_target : nullptr;
}

void PostPass::SetFloatOnSoftware(bool on) { g_floatOnSoftware = on; }

void PostPass::Apply(const PostProcess& s, int width, int height, float time, GLuint emptyVao, const Overlay& overlay) {
  float aberration = s.AberrationNow();
  int tone = floatTarget() ? 1 : 0;
  int form = tone | (aberration > 0.001f ? 2 : 0);
  // The split's form is drawn once, under the real pass, the first time: the
  // driver readies a shader at its first draw, and the first fright should
  // not wait for it.
  if (!_splitReady) {
    _splitReady = true;
    if (form < 2) Draw(tone | 2, s, width, height, time, aberration, emptyVao, overlay);
  }
  Draw(form, s, width, height, time, aberration, emptyVao, overlay);
}

void PostPass::Draw(int form, const PostProcess& s, int width, int height, float time, float aberration,
                    GLuint emptyVao, const Overlay& overlay) {
  const Form& f = _forms[static_cast<size_t>(form)];
  f.program.Use();
  glUniform1f(f.exposure, s.exposure);
  glUniform1f(f.shoulder, 0.62f);
  glUniform1f(f.grain, std::clamp(s.grain, 0.0f, 1.0f));
  glUniform1f(f.vignette, std::clamp(s.vignette, 0.0f, 1.0f));
  glUniform1f(f.aberration, aberration);
  glUniform1f(f.time, time);
  glUniform2f(f.aspect, height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f, 1.0f);
  glUniform4fv(f.overlayColor, 1, overlay.color);
  glUniform4fv(f.overlayUv, 1, overlay.uv);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, overlay.texture);
  glViewport(0, 0, width, height);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, _target.texture());
  DrawFullScreenTriangle(emptyVao);
}

void PostPass::DrawFullScreenTriangle(GLuint emptyVao) {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
}

}  // namespace engine
