/*
 * Supplies the built-in screen effect settings and converts settings to and from scene data.
 * Reading copies a built-in and lays the object's keys over it; writing goes through the same
 * Fields list, so both directions share their key names.
 */
#include "engine/render/ScreenEffectPreset.h"

namespace engine {

// A member missing from this list would be neither read nor written, yet would still count in
// operator==.
void ScreenEffectPreset::Fields(FieldVisitor& v) {
  v("name", name);
  v("tint", tint);
  v("brightness", brightness);
  v("contrast", contrast);
  v("desaturation", desaturation);
  v("colorDepth", colorDepth);
  v("dithering", dithering);
  v("scanlines", scanlines);
  v("scanlineCount", scanlineCount);
  v("vignette", vignette);
  v("curvature", curvature);
  v("roundness", roundness);
  v("innerGlow", innerGlow);
  v("reflection", reflection);
  v("zoom", zoom);
  v("noise", noise);
  v("pixelation", pixelation);
}

ScreenEffectPreset ScreenEffectPreset::Normal() { return {}; }

// Members not set here keep the struct's defaults, such as curvature at 0.08.
ScreenEffectPreset ScreenEffectPreset::NightVision() {
  ScreenEffectPreset p;
  p.name = "nightVision";
  p.tint = {0.35f, 1.0f, 0.45f, 1};
  p.brightness = 3.2f;  // amplifies what little light the street has
  p.contrast = 1.15f;
  p.desaturation = 1;
  p.colorDepth = 48;
  p.dithering = 0.5f;
  p.scanlines = 0.3f;
  p.scanlineCount = 200;
  p.vignette = 0.55f;
  p.innerGlow = 0.2f;
  p.noise = 0.22f;
  return p;
}

std::optional<ScreenEffectPreset> ScreenEffectPreset::BuiltIn(const std::string& name) {
  if (name == "normal") return Normal();
  if (name == "nightVision") return NightVision();
  return std::nullopt;
}

// Must be kept in step by hand with BuiltIn and with the error text in Read.
std::vector<std::string> ScreenEffectPreset::BuiltInNames() { return {"normal", "nightVision"}; }

void FieldCodec<ScreenEffectPreset>::Read(const Json& j, ScreenEffectPreset& v, FieldContext& c) {
  // Relies on Fail not returning, as `*p` needs a value.
  auto builtIn = [&c](const std::string& n) {
    auto p = ScreenEffectPreset::BuiltIn(n);
    if (!p) c.Fail("unknown screen effect preset \"" + n + "\" (expected normal or nightVision)");
    return *p;
  };
  if (j.is_string()) {
    v = builtIn(j.get<std::string>());
    return;
  }
  if (!j.is_object()) c.Fail(std::string("expected a preset name or object, got ") + JsonTypeName(j));
  std::string base = "normal";
  if (auto it = j.find("base"); it != j.end()) {
    if (!it->is_string()) c.Fail("\"base\" must be a preset name");
    base = it->get<std::string>();
  }
  // With base "nightVision" and "noise" 0.5, noise starts at 0.22 and becomes 0.5, while
  // brightness stays 3.2.
  v = builtIn(base);
  FieldVisitor fv(j, c);
  v.Fields(fv);
  // Fields never asks for "base", so it is exempted here or it would be reported as unknown.
  auto unused = fv.UnusedKeys({"base"});
  if (!unused.empty()) c.Fail("unknown preset field '" + unused.front() + "'");
}

Json FieldCodec<ScreenEffectPreset>::Write(const ScreenEffectPreset& v, FieldContext& c) {
  // Built-ins as they stand are written by name, the rest in full.
  if (auto b = ScreenEffectPreset::BuiltIn(v.name); b && *b == v) return v.name;
  Json o = Json::object();
  FieldVisitor fv(&o, c);
  // Fields is not const because Read fills presets through it, hence the cast.
  const_cast<ScreenEffectPreset&>(v).Fields(fv);
  return o;
}

}  // namespace engine
