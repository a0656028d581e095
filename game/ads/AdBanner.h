#pragma once
// The banner strip of our local network, drawn by the game at the bottom of
// the screen while the network shows its banner. It is centred and as wide as
// it may be without covering any of the on-screen controls it is told to keep
// clear of (the joystick and the buttons), so a touch meant for them always
// reaches them; on a narrow screen it also gets lower.
#include <cstdint>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/UiRect.h"

#include "engine/ui/RectTransform.h"

namespace engine {
class Canvas;
class SceneObject;
}  // namespace engine

class AdBanner : public engine::Component {
  LO_COMPONENT(AdBanner)
 public:
  void Fields(engine::FieldVisitor& v) override;
  void Start() override;
  void LateUpdate() override;

  bool isShowing() const;
  // Places the strip for the current screen (also done every frame while shown).
  void Layout();
  // The same, working every rectangle out again.
  void LayoutAfresh();

 private:
  engine::Ref<engine::RectTransform> _strip;
  std::vector<engine::Ref<engine::SceneObject>> _creatives;
  std::vector<engine::Ref<engine::RectTransform>> _keepClearOf;
  std::vector<engine::UiRect> _blocked;  // kept: the layout runs every frame
  // Each control's screen rectangle with what it was worked out from.
  struct Kept {
    const engine::RectTransform* rect = nullptr;
    engine::RectTransform::PlacementKey key;
    engine::UiRect screen;
  };
  std::vector<Kept> _kept;
  engine::Canvas* _canvas = nullptr;
  const engine::RectTransform* _canvasFor = nullptr;
  uint64_t _canvasHierarchy = 0, _canvasVersion = 0;
  float _maxWidth = 728;  // canvas units
  float _maxHeight = 90;
  float _minHeight = 40;
  float _margin = 12;
  int _shownCreative = -1;
};
