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
  if (v.reading() && _fontSize <= 0) v.context().Fail("fontSize must be positive");
}

TextSettings Text::Settings() const {
  TextSettings s;
  s.fontSize = _fontSize;
  s.alignment = _alignment;
  s.wrapping = _wrapping;
  s.lineSpacing = _lineSpacing;
  s.style = _bold ? FontStyle::Bold : FontStyle::Regular;
  return s;
}

const TextLayoutResult& Text::Layout() {
  RectTransform* rt = rectTransform();
  return Layout(rt ? rt->rect() : UiRect{});
}

const TextLayoutResult& Text::Layout(const UiRect& rect) {
  TextSettings s = Settings();
  const TextSettings& k = _key.settings;
  bool same = _key.valid && _key.text == _text && _key.rect == rect && k.fontSize == s.fontSize &&
              k.alignment == s.alignment && k.wrapping == s.wrapping && k.lineSpacing == s.lineSpacing &&
              k.style == s.style && _key.atlasGeneration == GlyphAtlas::Shared().generation();
  if (!same) {
    _layout = LayoutText(GlyphAtlas::Shared(), _text, rect, s);
    _key = {_text, s, rect, true, GlyphAtlas::Shared().generation()};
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
