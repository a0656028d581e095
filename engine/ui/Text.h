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
  // The display face (titles, the HUD's clock, money and lives) instead of the body text's.
  bool display() const { return _display; }
  void SetDisplay(bool d) { _display = d; }

  // The layout for the element's current rectangle.
  const TextLayoutResult& Layout();
  const TextLayoutResult& Layout(const UiRect& rect);
  // The layout last made (by drawing or by Layout()).
  const TextLayoutResult& lastLayout() const { return _layout; }
  // Width and height the text needs without wrapping (canvas units).
  Vec2 PreferredSize();

  void Populate(const UiRect& rect, UiBatch& out) override;

  // The player's text size for every interface text (1 = as the data says).
  // A text that would no longer fit its rectangle at that size steps down
  // towards its own size until it does.
  static void SetGlobalScale(float scale);
  static float globalScale() { return _globalScale; }

 private:
  static inline float _globalScale = 1.0f;
  TextSettings Settings() const;
  std::string _text;
  float _fontSize = 32;
  TextAnchor _alignment = TextAnchor::UpperLeft;
  bool _wrapping = true;
  float _lineSpacing = 1;
  bool _bold = false;
  bool _display = false;

  struct CacheKey {
    std::string text;
    TextSettings settings;
    float scale = 1;
    UiRect rect;
    bool valid = false;
    uint32_t atlasGeneration = 0;  // a new bake moves every glyph
  } _key;
  TextLayoutResult _layout;
};

}  // namespace engine
