#pragma once
// A full-screen house ad of our local network, drawn by the game: while the
// network shows an ad of this screen's format, the view is up with one of its
// creatives (the kiosk's products, the game itself), a countdown in real time
// and, once it has run out, the close button. The component sits on an
// element that stays active; the view is _view.
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/ads/AdType.h"

namespace engine {
class Button;
class Image;
class Text;
class SceneObject;
}  // namespace engine

class AdScreen : public engine::Component {
  LO_COMPONENT(AdScreen)
 public:
  void Fields(engine::FieldVisitor& v) override;
  void Start() override;
  void OnDestroy() override;
  void Update() override;

  bool isShowing() const;
  int shownCreative() const { return _shownCreative; }
  engine::Button* closeButton() const { return _closeButton.Get(); }
  engine::Text* countdownText() const { return _countdownText.Get(); }

 private:
  AdType _format = AdType::Inter;
  engine::Ref<engine::SceneObject> _view;
  std::vector<engine::Ref<engine::SceneObject>> _creatives;
  engine::Ref<engine::Text> _countdownText;
  // Language keys: the countdown with {0} for the seconds, and the text once it is over.
  std::string _countdownKey;
  std::string _doneKey;
  engine::Ref<engine::Button> _closeButton;
  engine::Ref<engine::Image> _progress;  // filled as the countdown runs

  int _shownCreative = -1;
  int _shownSeconds = -1;
  engine::SubscriptionId _closeSub = 0;
};
