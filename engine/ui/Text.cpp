/*
 * Draws text by laying it out into glyph quads and caching the result under a key of what shaped
 * it. The setters only store values; Layout() compares the key when asked and lays out again on a
 * difference. Populate() draws from that cache, while PreferredSize() makes a layout of its own
 * and leaves the cache untouched.
 */
#include "engine/ui/Text.h"

#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

LO_REGISTER_COMPONENT(Text);

void Text::Fields(FieldVisitor& v) {
  Graphic::Fields(v);
  v("text", _text);
  v("fontSize", _fontSize);
  v("alignment", _alignment);
  v("wrapping", _wrapping);
  v("lineSpacing", _lineSpacing);
  v("bold", _bold);
  // Left out on writing while false, which is also the default; reading visits it regardless.
  if (v.reading() || _display) v("display", _display);
  if (v.reading() && _fontSize <= 0) v.context().Fail("fontSize must be positive");
}

TextSettings Text::Settings() const {
  TextSettings s;
  s.fontSize = _fontSize * _globalScale;
  s.alignment = _alignment;
  s.wrapping = _wrapping;
  s.lineSpacing = _lineSpacing;
  s.style = _display ? FontStyle::Display : _bold ? FontStyle::Bold : FontStyle::Regular;
  return s;
}

const TextLayoutResult& Text::Layout() {
  RectTransform* rt = rectTransform();
  return Layout(rt ? rt->rect() : UiRect{});
}

// A scale of 0.1 or less falls back to 1. Texts need no notice, since the scale is part of each
// key and is compared at the next Layout().
void Text::SetGlobalScale(float scale) { _globalScale = scale > 0.1f ? scale : 1.0f; }

const TextLayoutResult& Text::Layout(const UiRect& rect) {
  TextSettings s = Settings();
  const TextSettings& k = _key.settings;
  bool same = _key.valid && _key.text == _text && _key.rect == rect && k.fontSize == s.fontSize &&
              k.alignment == s.alignment && k.wrapping == s.wrapping && k.lineSpacing == s.lineSpacing &&
              k.style == s.style && _key.scale == _globalScale &&
              _key.atlasGeneration == GlyphAtlas::Shared().generation();
  if (!same) {
    LayoutText(GlyphAtlas::Shared(), _text, rect, s, _layout);
    if (_globalScale != 1.0f && rect.size().x > 0 && rect.size().y > 0) {
      // Larger text must not spill out of boxes laid out for the normal size:
      // step down to the largest size that fits, never below the data's own.
      auto fits = [&](const TextLayoutResult& r) {
        return r.width <= rect.size().x + 0.5f && r.height <= rect.size().y + 0.5f;
      };
      const float steps = 8;
      for (int i = 1; i <= steps && !fits(_layout); ++i) {
        TextSettings smaller = s;
        // Goes from the global scale to 1 in eighths: 1.8 tries 1.7, then 1.6, and ends at 1.0
        // even if that does not fit.
        float scale = _globalScale + (1.0f - _globalScale) * (i / steps);
        smaller.fontSize = _fontSize * scale;
        LayoutText(GlyphAtlas::Shared(), _text, rect, smaller, _layout);
      }
    }
    _key.text = _text;  // assigned, so its storage is kept
    // The size asked for, not the smaller one that fitted; with the latter the next call would see
    // a difference and repeat the search.
    _key.settings = s;
    _key.scale = _globalScale;
    _key.rect = rect;
    _key.valid = true;
    _key.atlasGeneration = GlyphAtlas::Shared().generation();
  }
  return _layout;
}

Vec2 Text::PreferredSize() {
  TextSettings s = Settings();
  s.wrapping = false;
  TextLayoutResult r = LayoutText(GlyphAtlas::Shared(), _text, UiRect{}, s);
  return {r.width, r.height};
}

void Text::Populate(const UiRect& rect, UiBatch& out) {
  out.texture = UiSystem::FONT_TEXTURE;
  if (_text.empty()) return;
  const TextLayoutResult& layout = Layout(rect);
  Color c = DrawColor();
  for (const LaidGlyph& g : layout.glyphs)
    // Atlas rows run top-down: the quad's bottom samples the glyph's last row.
    AppendQuad(out.vertices, g.min, g.max, {g.uvMin.x, g.uvMax.y}, {g.uvMax.x, g.uvMin.y}, c);
}

}  // namespace engine
