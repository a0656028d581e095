#pragma once
// GLSL ES 3.00 sources, embedded so the same text builds on desktop GL ES,
// phones and WebGL2. MAX_LIGHTS must match Renderer::MAX_LIGHTS (and LightPickTable::MAX_PER_DRAW).
namespace engine::glsl {

extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kOutlineVertex;
extern const char* const kFlatFragment;
extern const char* const kDepthVertex;  // shadow maps: depth only
extern const char* const kDepthFragment;
extern const char* const kBillboardVertex;  // particles and lines: world position, uv, colour
extern const char* const kBillboardFragment;
extern const char* const kFullscreenVertex;
extern const char* const kScreenEffectFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace engine::glsl
