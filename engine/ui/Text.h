#pragma once
// Interface text: UTF-8, laid out in the element's rectangle with the game's
// font (regular or bold). The layout is cached and redone only when the text,
// size, style or rectangle changes. Texts do not catch the pointer unless
// raycastTarget is set, so labels never block looking around.
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

namespace engine {

class Text : public Graphic {
  LO_COMPONENT(Text)
 public:
  Text() { _raycastTarget = false; }
  void Fields(FieldVisitor& v) override;

  const std::string& text() const { return _text; }
  void SetText(const std::string& t) { _text = t; }
  float fontSize() const { return _fontSize; }
  void SetFontSize(float s) { _fontSize = s; }
  TextAnchor alignment() const { return _alignment; }
  void SetAlignment(TextAnchor a) { _alignment = a; }
  bool wrapping() const { return _wrapping; }
  void SetWrapping(bool w) { _wrapping = w; }
  float lineSpacing() const { return _lineSpacing; }
  void SetLineSpacing(float s) { _lineSpacing = s; }
  bool bold() const { return _bold; }
  void SetBold(bool b) { _bold = b; }

  // The layout for the element's current rectangle.
  const TextLayoutResult& Layout();
  const TextLayoutResult& Layout(const UiRect& rect);
  // The layout last made (by drawing or by Layout()).
  const TextLayoutResult& lastLayout() const { return _layout; }
  // Width and height the text needs without wrapping (canvas units).
  Vec2 PreferredSize();

  void Populate(const UiRect& rect, UiBatch& out) override;

 private:
  TextSettings Settings() const;
  std::string _text;
  float _fontSize = 32;
  TextAnchor _alignment = TextAnchor::UpperLeft;
  bool _wrapping = true;
  float _lineSpacing = 1;
  bool _bold = false;

  struct CacheKey {
    std::string text;
    TextSettings settings;
    UiRect rect;
    bool valid = false;
    uint32_t atlasGeneration = 0;  // a new bake moves every glyph
  } _key;
  TextLayoutResult _layout;
};

}  // namespace engine
