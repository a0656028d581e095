#pragma once
// The settings of a screen effect: an old monitor's look. Built-in presets are
// "normal" (a worn colour CRT) and "nightVision" (green, bright, grainy). Scene
// data gives a preset by name, or as an object that starts from a built-in
// ("base", default "normal") and changes some values:
//   "preset": "nightVision"
//   "preset": { "base": "nightVision", "name": "nvDoor", "noise": 0.5 }
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/data/Fields.h"

namespace engine {

struct ScreenEffectPreset {
  std::string name = "normal";
  Color tint{1, 1, 1, 1};  // multiplies the picture
  float brightness = 1;    // gain before the tint
  float contrast = 1;
  float desaturation = 0;     // 0 colour .. 1 grey
  float colorDepth = 0;       // levels per channel (0: full depth)
  float dithering = 0;        // 0..1, ordered dither before the colour depth
  float scanlines = 0.25f;    // darkening between lines, 0..1
  float scanlineCount = 240;  // lines over the picture's height
  float vignette = 0.35f;     // darkening toward the corners, 0..1
  float curvature = 0.08f;    // barrel distortion, 0 flat
  float roundness = 0.06f;    // rounding of the picture's corners (UV units)
  float innerGlow = 0.1f;     // light bleeding in from the edge
  float reflection = 0.04f;   // faint glass sheen
  float zoom = 1;             // > 1 enlarges the picture
  float noise = 0.06f;        // animated grain, 0..1
  float pixelation = 0;       // block size in target pixels (0 or 1: off)

  void Fields(FieldVisitor& v);
  bool operator==(const ScreenEffectPreset&) const = default;

  static std::optional<ScreenEffectPreset> BuiltIn(const std::string& name);
  static std::vector<std::string> BuiltInNames();
  static ScreenEffectPreset Normal();
  static ScreenEffectPreset NightVision();
};

template <>
struct FieldCodec<ScreenEffectPreset> {
  static void Read(const Json& j, ScreenEffectPreset& v, FieldContext& c);
  static Json Write(const ScreenEffectPreset& v, FieldContext& c);
};

}  // namespace engine
