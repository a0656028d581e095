/*
 * Wires a question panel to its caller. Init sets the text, keeps the action and subscribes both
 * buttons; both then close through Deactive, and only agreeing runs the action first. Init and
 * AddAdMarker return the panel so calls can be chained.
 */
#include "game/ui/ActionDialogPanel.h"

#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"

using namespace engine;

LO_REGISTER_COMPONENT(ActionDialogPanel);

void ActionDialogPanel::Fields(FieldVisitor& v) {
  Panel::Fields(v);
  v("_localizeKey", _localizeKey);
  v("_agree", _agree);
  v("_refuse", _refuse);
  v("_imageAd", _imageAd);
}

void ActionDialogPanel::Unsubscribe() {
  if (Button* b = _agree.Get()) b->onClick.Unsubscribe(_agreeSub);
  if (Button* b = _refuse.Get()) b->onClick.Unsubscribe(_refuseSub);
  // Zeroed ids mark that nothing is subscribed, so Init and OnDestroy can both call this.
  _agreeSub = _refuseSub = 0;
}

ActionDialogPanel* ActionDialogPanel::Init(const std::string& keyLokalization, std::function<void()> agreeAction) {
  if (LocalizedText* text = _localizeKey.Get()) text->SetKey(keyLokalization);
  _agreeAction = std::move(agreeAction);
  // Without this a panel initialised twice would answer one click with two handlers.
  Unsubscribe();
  if (Button* b = _agree.Get())
    _agreeSub = b->onClick.Subscribe([this] {
      // A second tap during the fade-out must not run the action twice.
      if (isClosing()) return;
      if (_agreeAction) _agreeAction();
      Deactive();
    });
  if (Button* b = _refuse.Get()) _refuseSub = b->onClick.Subscribe([this] { Deactive(); });
  return this;
}

ActionDialogPanel* ActionDialogPanel::AddAdMarker() {
  if (Image* marker = _imageAd.Get()) marker->SetEnabled(true);
  return this;
}

void ActionDialogPanel::OnDestroy() { Unsubscribe(); }
