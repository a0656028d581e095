/*
 * Builds the input source for the platform in force and works the ability buttons on screen. Init
 * picks the desktop or mobile source from the same scene-set controls and caches the buttons'
 * rects, which OnNewItemInView later animates. Showing and hiding a button goes through one index
 * check that logs a bad index instead of failing. The source is given this component, so it is
 * dropped in OnDestroy and not left to the destructor.
 */
#include "game/shell/PlatformControll.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/TweenManager.h"
#include "engine/core/TweenTransform.h"
#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "game/player/DesktopInput.h"
#include "game/player/MobileInput.h"
#include "game/shell/ApplicationManager.h"

using namespace engine;

LO_REGISTER_COMPONENT(PlatformControll);

PlatformControll::~PlatformControll() = default;

// The strings are the names the fields go by in data, so the spelling of "_intercactTimeView" has
// to match there too.
void PlatformControll::Fields(FieldVisitor& v) {
  v("_joystick", _joystick);
  v("_jumpButton", _jumpButton);
  v("_sprintButton", _sprintButton);
  v("_abilityButtons", _abilityButtons);
  v("_abilityImages", _abilityImages);
  v("_intercactTimeView", _intercactTimeView);
}

void PlatformControll::Awake() {
  // A second live instance takes its whole scene object with it, not just the component.
  if (!TryRegister(this)) SceneObject::Destroy(&gameObject());
}

void PlatformControll::OnDestroy() {
  Unregister(this);
  // The source's click pulses run on this component; it goes with it.
  _movementInput.reset();
}

// Call before Init: the rects to pulse are taken from the ability buttons only there.
void PlatformControll::SetControls(Ref<OnScreenJoystick> joystick, Ref<ButtonActionsHandler> jumpButton,
                                   Ref<ButtonActionsHandler> sprintButton,
                                   std::vector<Ref<ButtonActionsHandler>> abilityButtons,
                                   std::vector<Ref<Image>> abilityImages, Ref<Image> interactTimeView) {
  _joystick = std::move(joystick);
  _jumpButton = std::move(jumpButton);
  _sprintButton = std::move(sprintButton);
  _abilityButtons = std::move(abilityButtons);
  _abilityImages = std::move(abilityImages);
  _intercactTimeView = std::move(interactTimeView);
}

void PlatformControll::Init() {
  _abilitiesRT.clear();
  // A missing button still adds an empty entry, so the rects keep the same indices as the buttons.
  for (auto& b : _abilityButtons)
    _abilitiesRT.emplace_back(b ? dynamic_cast<RectTransform*>(&b->transform()) : nullptr);

  ApplicationManager* app = ApplicationManager::Instance();
  bool mobile = app ? app->IsMobile() : ApplicationManager::launchPlatform == Platform::Mobile;
  if (!mobile) {
    _movementInput = std::make_unique<DesktopInput>(_abilityButtons, this);
    Input& in = Engine::Get().input();
    // The free cursor: visible and kept inside the window.
    in.cursorLockState = CursorLockMode::Confined;
    in.cursorVisible = true;
  } else {
    _movementInput = std::make_unique<MobileInput>(_joystick, _jumpButton, _abilityButtons, _sprintButton, this);
  }
}

// Refuses an index outside the list as well as a slot whose button is unset or gone, so callers
// may dereference the button after true.
bool PlatformControll::ValidIndex(int index, const char* operation) const {
  if (index >= 0 && index < static_cast<int>(_abilityButtons.size()) && _abilityButtons[index]) return true;
  Log::Error("PlatformControll", std::string(operation) + ": no ability button " + std::to_string(index));
  return false;
}

void PlatformControll::EnableAbilityButton(int index, const Sprite& viewSprite) {
  if (!ValidIndex(index, "EnableAbilityButton")) return;
  _abilityButtons[index]->gameObject().SetActive(true);
  // The icon list may be shorter than the button list; the button is then still shown, with its
  // old picture, and the error logged.
  if (index < static_cast<int>(_abilityImages.size()) && _abilityImages[index])
    _abilityImages[index]->SetSprite(viewSprite);
  else
    Log::Error("PlatformControll", "EnableAbilityButton: no icon image for ability button " + std::to_string(index));
}

void PlatformControll::DisableAbilityButton(int index) {
  if (!ValidIndex(index, "DisableAbilityButton")) return;
  _abilityButtons[index]->gameObject().SetActive(false);
}

void PlatformControll::OnNewItemInView() {
  for (auto& rt : _abilitiesRT) {
    RectTransform* r = rt.Get();
    if (!r) continue;
    TweenSequenceHandle seq = TweenManager::Get().CreateSequence();
    // Appended steps run one after another; the last one ends at scale 1, so a finished pulse
    // leaves the button at normal size.
    for (const PulseStep& s : PULSE_STEPS) seq.Append(DoScale(*r, s.scale, s.duration));
  }
}
