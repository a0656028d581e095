/*
 * Holds the GLSL text for lit meshes, outlines, depth passes, billboards, the screen effect and
 * the UI as constant strings. A vertex and a fragment source meet through out and in variables of
 * the same name and type, so a rename has to be made on both sides. The lit and billboard
 * fragments get their fog and hash functions by literal concatenation of LO_GLSL_COMMON, which has
 * to follow the version and precision lines. In the lit fragment the slots below uShadowSlots take
 * a shadow tap and the loop carries on from there, so no light counts twice.
 */
#include "engine/render/GlShaders.h"

namespace engine::glsl {

// Fog and the small dither that keeps dark gradients from banding, shared by
// the lit and the billboard shaders.
#define LO_GLSL_COMMON                                   \
  "uniform vec3 uFogColor;\n"                            \
  "uniform float uFogDensity;\n"                         \
  "uniform vec3 uEye;\n"                                 \
  "vec3 applyFog(vec3 c, vec3 worldPos) {\n"             \
  "  float d = length(worldPos - uEye) * uFogDensity;\n" \
  "  return mix(uFogColor, c, exp(-d * d));\n"           \
  "}\n"                                                  \
  "float hash12(vec2 p) {\n"                             \
  "  vec3 p3 = fract(vec3(p.xyx) * 0.1031);\n"           \
  "  p3 += dot(p3, p3.yzx + 33.33);\n"                   \
  "  return fract((p3.x + p3.y) * p3.z);\n"              \
  "}\n"

// The position goes through uModel first and uViewProj second, the same two steps as in
// kDepthVertex; multiplying the matrices together in just one of them could round differently and
// break the match that invariant is there for. vNormal leaves here at whatever length the matrix
// gives it, and the fragment shader normalises it after interpolation. A uv of 0.25 with scale 2
// and offset 0.5 becomes 1.0.
const char* const kMeshVertex = R"(#version 300 es
in vec3 aPos;
in vec3 aNormal;
in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec4 uUvTransform;  // scale xy, offset zw
// The material's colour (rgba) and light (emission rgb, specular strength a)
// are the vertex shader's and reach the fragments flat: a rasteriser on the
// processor copies all of a fragment shader's state, tens of kilobytes, each
// time one of its uniforms changes, and these change from draw to draw.
uniform vec4 uMaterialColor;
uniform vec4 uMaterialLight;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
flat out vec4 vMaterialColor;
flat out vec4 vMaterialLight;
invariant gl_Position;  // the depth pass computes the same positions
void main() {
  vMaterialColor = uMaterialColor;
  vMaterialLight = uMaterialLight;
  vec4 wp = uModel * vec4(aPos, 1.0);
  vWorldPos = wp.xyz;
  vNormal = uNormalMatrix * aNormal;
  vUv = aUv * uUvTransform.xy + uUvTransform.zw;
  gl_Position = uViewProj * wp;
}
)";

// uShadowSlots of the draw's first light slots take a shadow map each (the
// first map 0, or map 1 when that is the only one; the renderer points it).
// Only those slots pay for the shadow taps; the rest of the draw's lights loop
// without them. Unlit materials take it with uUnlit set and no lights.
const char* const kMeshFragment =
    "#version 300 es\n"
    "precision highp float;\n"
    "#define MAX_LIGHTS 8\n" LO_GLSL_COMMON R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
flat in vec4 vMaterialColor;   // the material's colour
flat in vec4 vMaterialLight;   // its emission (rgb) and specular strength (a)
uniform sampler2D uTex;
uniform int uUnlit;
uniform vec3 uAmbient;
uniform float uShininess;
uniform int uLightCount;
uniform int uShadowSlots;  // 0, 1 or 2
// Packed so that every light, whatever its kind, takes the same few steps with
// no branch: a directional light is a point far away that never fades, and a
// light without a cone has one that lets everything through.
uniform vec4 uLightPos[MAX_LIGHTS];       // xyz position, w 1 / range^2 (0: never fades)
uniform vec4 uLightColor[MAX_LIGHTS];     // rgb colour x intensity
uniform vec4 uLightDir[MAX_LIGHTS];       // xyz direction the light points, w cone scale
uniform float uLightConeBias[MAX_LIGHTS]; // cone: clamp(cos x scale + bias) (scale 0, bias 1: no cone)
uniform highp sampler2DShadow uShadowMap0;
uniform highp sampler2DShadow uShadowMap1;
uniform mat4 uShadowMatrix0;
uniform mat4 uShadowMatrix1;
out vec4 fragColor;

// Share of the light that reaches this point past whatever stands in between:
// one tap of the hardware-compared map, which the linear filter blends over
// the four nearest texels for a soft edge.
float shadowFactor(highp sampler2DShadow map, mat4 m, vec3 n, vec3 l) {
  // Push the point off the surface along its normal, more at grazing angles.
  float slope = 1.0 - max(dot(n, l), 0.0);
  vec4 p = m * vec4(vWorldPos + n * (0.02 + 0.05 * slope), 1.0);
  if (p.w <= 0.0) return 1.0;
  vec3 q = p.xyz / p.w;
  if (q.x <= 0.0 || q.x >= 1.0 || q.y <= 0.0 || q.y >= 1.0 || q.z >= 1.0) return 1.0;
  return texture(map, q);
}

// Direction to light i and how much of it arrives (range and cone). The
// falloff is Light::Attenuation's, in the square of the distance over the
// range (its window reaches 0 at the range), and the cone is a smoothstep
// from the outer to the inner cosine.
vec3 toLight(int i, out float a) {
  vec3 t = uLightPos[i].xyz - vWorldPos;
  float d2 = max(dot(t, t), 1e-8);
  vec3 l = t * inversesqrt(d2);
  float x2 = d2 * uLightPos[i].w;
  float w = clamp(1.0 - x2 * x2, 0.0, 1.0);
  float c = clamp(dot(-l, uLightDir[i].xyz) * uLightDir[i].w + uLightConeBias[i], 0.0, 1.0);
  a = w * w / (1.0 + 25.0 * x2) * (c * c * (3.0 - 2.0 * c));
  return l;
}

void addLight(int i, vec3 l, float a, vec3 n, vec3 v, inout vec3 light, inout vec3 highlight) {
  float ndl = max(dot(n, l), 0.0);
  light += uLightColor[i].rgb * (ndl * a);
  vec3 h = normalize(l + v);
  highlight += uLightColor[i].rgb * (pow(max(dot(n, h), 0.0), uShininess) * a * step(0.0, ndl));
}

void main() {
  vec4 tex = texture(uTex, vUv);
#ifdef SRGB_BASE
  // An sRGB texture reads in linear light; the lighting here works on the
  // display values every other texture gives.
  tex.rgb = pow(tex.rgb, vec3(1.0 / 2.2));
#endif
  vec4 base = vMaterialColor * tex;
  vec3 c;
  if (uUnlit == 1) {
    c = base.rgb + vMaterialLight.rgb;
  } else {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(uEye - vWorldPos);
    // A touch of sky from above, a touch of ground bounce from below.
    vec3 light = uAmbient * (0.75 + 0.25 * n.y);
    vec3 highlight = vec3(0.0);
    float a;
    vec3 l;
    if (uShadowSlots > 0) {
      l = toLight(0, a);
      a *= shadowFactor(uShadowMap0, uShadowMatrix0, n, l);
      addLight(0, l, a, n, v, light, highlight);
    }
    if (uShadowSlots > 1) {
      l = toLight(1, a);
      a *= shadowFactor(uShadowMap1, uShadowMatrix1, n, l);
      addLight(1, l, a, n, v, light, highlight);
    }
    // The bound is the draw's own count, not the array size: a loop the
    // compiler cannot unroll, so a pixel pays only for the lights its draw has.
    for (int i = uShadowSlots; i < uLightCount; ++i) {
      l = toLight(i, a);
      addLight(i, l, a, n, v, light, highlight);
    }
    c = base.rgb * light + highlight * vMaterialLight.a + vMaterialLight.rgb;
  }
  c = applyFog(c, vWorldPos);
  c += (hash12(gl_FragCoord.xy) - 0.5) / 255.0;
  fragColor = vec4(c, base.a);
}
)";

// Pushes each vertex away from the projected centre by uWidth pixels, whatever its distance from
// the camera. Clip space is 2 units across the viewport, so 3 pixels sideways on a width of 1200
// are 2 * 3 / 1200 = 0.005, and the factor clip.w cancels the perspective divide that follows.
// Points with w at or below 0 cannot be projected and stay where they are, as does a vertex that
// falls on the centre, where there is no direction to push in.
const char* const kOutlineVertex = R"(#version 300 es
in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform vec3 uCentre;     // world centre of the outlined thing
uniform vec2 uViewport;   // pixels
uniform float uWidth;     // pixels; 0 draws the shape itself (the stencil pass)
void main() {
  vec4 clip = uViewProj * (uModel * vec4(aPos, 1.0));
  vec4 cc = uViewProj * vec4(uCentre, 1.0);
  if (uWidth > 0.0 && clip.w > 0.0 && cc.w > 0.0) {
    vec2 px = clip.xy / clip.w * uViewport;
    vec2 pc = cc.xy / cc.w * uViewport;
    vec2 dir = px - pc;
    float len = length(dir);
    if (len > 1e-5) clip.xy += (dir / len) * (2.0 * uWidth / uViewport) * clip.w;
  }
  gl_Position = clip;
}
)";

// Both this shader and the mesh shader have to declare gl_Position invariant and build it from the
// same expressions, or the depths of the two passes may differ in the last bits. A change to how
// kMeshVertex places a vertex belongs here too.
const char* const kDepthVertex = R"(#version 300 es
in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
invariant gl_Position;
void main() {
  vec4 wp = uModel * vec4(aPos, 1.0);
  gl_Position = uViewProj * wp;
}
)";

// The depth value comes from the rasteriser, since gl_FragDepth is not written; the constant white
// matters only where a colour buffer is attached and colour writes are on.
const char* const kDepthFragment = R"(#version 300 es
precision mediump float;
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Takes no inputs from the vertex stage, so it links with a vertex shader that passes nothing on,
// such as kOutlineVertex. The colour goes out as given, without fog or lighting.
const char* const kFlatFragment = R"(#version 300 es
precision mediump float;
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

// There is no model matrix: aPos has to be in world space already, and it is passed on unchanged
// because the fog needs the distance to the eye. uUvOffset slides the texture by the same amount
// on every vertex of a draw.
const char* const kBillboardVertex = R"(#version 300 es
in vec3 aPos;
in vec2 aUv;
in vec4 aColor;
uniform mat4 uViewProj;
uniform vec2 uUvOffset;
out vec3 vWorldPos;
out vec2 vUv;
out vec4 vColor;
void main() {
  vWorldPos = aPos;
  vUv = aUv + uUvOffset;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// At density 0.05 and a distance of 20, d is 1 and exp(-1) is about 0.37. A normal billboard then
// shows 37% of its own colour and 63% fog, while an additive one is only dimmed to 37%, because
// adding the fog colour would brighten the background once more for each layer. Alpha is not
// fogged in either case.
const char* const kBillboardFragment = "#version 300 es\nprecision highp float;\n" LO_GLSL_COMMON R"(
in vec3 vWorldPos;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform int uAdditive;
out vec4 fragColor;
void main() {
  vec4 t = texture(uTex, vUv);
  vec4 c = vColor * t;
  if (uAdditive == 1) {
    // Glow fades into the fog instead of turning the fog's colour.
    float d = length(vWorldPos - uEye) * uFogDensity;
    c.rgb *= exp(-d * d);
  } else {
    c.rgb = applyFog(c.rgb, vWorldPos);
  }
  fragColor = c;
}
)";

// Needs no vertex buffer, only a draw of three vertices: ids 0, 1 and 2 give p = (0,0), (2,0) and
// (0,2), which land at (-1,-1), (3,-1) and (-1,3). The part inside the screen has vUv running from
// 0 to 1, and a single triangle leaves no diagonal edge through the picture.
const char* const kFullscreenVertex = R"(#version 300 es
out vec2 vUv;
void main() {
  // One triangle that covers the screen.
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The order of the steps matters: uv is bent and snapped to blocks before the texture is read, and
// colour depth comes after all the light effects so that they are quantised too. With uPixelation
// 4 on a width of 320, uv 0.5 is block 40 and reads at its middle, 40.5 * 4 / 320 = 0.50625. With
// uColorDepth 4, a value of 0.6 gives floor(2.9) / 4 = 0.5, and a dither offset of 0.1 or more
// lifts it to 0.75. The bezel mask is applied last, so glow and noise cannot leak outside the
// tube.
const char* const kScreenEffectFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
uniform sampler2D uTex;
uniform vec2 uResolution;
uniform float uTime;
uniform vec4 uTint;
uniform float uBrightness;
uniform float uContrast;
uniform float uDesaturation;
uniform float uColorDepth;
uniform float uDithering;
uniform float uScanlines;
uniform float uScanlineCount;
uniform float uVignette;
uniform float uCurvature;
uniform float uRoundness;
uniform float uInnerGlow;
uniform float uReflection;
uniform float uZoom;
uniform float uNoise;
uniform float uPixelation;
out vec4 fragColor;

float hash12(vec2 p) {
  vec3 p3 = fract(vec3(p.xyx) * 0.1031);
  p3 += dot(p3, p3.yzx + 33.33);
  return fract((p3.x + p3.y) * p3.z);
}
float bayer4(vec2 p) {
  ivec2 i = ivec2(mod(p, 4.0));
  int idx = i.x + i.y * 4;
  int m[16] = int[16](0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5);
  return (float(m[idx]) + 0.5) / 16.0;
}

void main() {
  vec2 c = vUv * 2.0 - 1.0;
  c /= max(uZoom, 0.01);
  c *= 1.0 + uCurvature * dot(c, c);            // barrel: the glass bulges
  vec2 uv = c * 0.5 + 0.5;
  // Rounded corners of the tube; outside it is the dark bezel.
  vec2 q = abs(c) - vec2(1.0 - uRoundness * 2.0);
  float edge = length(max(q, 0.0)) - uRoundness * 2.0;
  float inside = 1.0 - smoothstep(-0.01, 0.01, edge);
  if (uPixelation > 1.0) uv = (floor(uv * uResolution / uPixelation) + 0.5) * uPixelation / uResolution;
  vec3 col = texture(uTex, clamp(uv, 0.0, 1.0)).rgb;
  col *= uBrightness;
  col = (col - 0.5) * uContrast + 0.5;
  float luma = dot(col, vec3(0.299, 0.587, 0.114));
  col = mix(col, vec3(luma), clamp(uDesaturation, 0.0, 1.0));
  col *= uTint.rgb;
  // At least three pixels a line, or the lines beat against the pixels.
  float lines = min(uScanlineCount, uResolution.y / 3.0);
  float s = 0.5 + 0.5 * cos(uv.y * lines * 6.2831853);
  col *= 1.0 - uScanlines * (1.0 - s);
  col += (hash12(gl_FragCoord.xy + fract(uTime * 7.13) * 517.0) - 0.5) * uNoise * (0.5 + uTint.rgb);
  float glow = exp(-max(-edge, 0.0) * 12.0);
  col += uTint.rgb * glow * uInnerGlow * 0.3;
  col += vec3(smoothstep(0.25, 0.0, abs(c.x + c.y - 0.9)) * uReflection);
  col *= 1.0 - uVignette * smoothstep(0.35, 1.5, length(c));
  if (uColorDepth > 1.0) {
    float d = (bayer4(gl_FragCoord.xy) - 0.5) * uDithering;
    col = floor(clamp(col, 0.0, 1.0) * uColorDepth + 0.5 + d) / uColorDepth;
  }
  fragColor = vec4(clamp(col, 0.0, 1.0) * inside, 1.0);
}
)";

// aPos is in the units of uScreen, with (0,0) at the lower left of clip space and uScreen at the
// upper right: x = 400 on a width of 1600 becomes 0.25 * 2 - 1 = -0.5. The z of aPos is dropped,
// so it cannot be used to order elements; that is left to the draw order.
const char* const kUiVertex = R"(#version 300 es
in vec3 aPos;
in vec2 aUv;
in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos.xy / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// For the font atlas only the alpha is scaled, so glyph edges keep the full text colour and blend
// by coverage: alpha 0.8 with coverage 0.5 gives 0.4. Other textures are tinted in all four
// channels, alpha included.
const char* const kUiFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform int uAlphaOnly;  // the font atlas: coverage in .r
out vec4 fragColor;
void main() {
  vec4 t = texture(uTex, vUv);
  fragColor = uAlphaOnly == 1 ? vec4(vColor.rgb, vColor.a * t.r) : vColor * t;
}
)";

}  // namespace engine::glsl
