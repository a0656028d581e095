/*
 * Adds to Panel a halt on the player at start and a button that quits through PlatformServices.
 */
#include "game/ui/NotInternetPanel.h"

#include "engine/data/Fields.h"
#include "engine/platform/common/PlatformServices.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "game/player/FirstPersonCharacter.h"
#include "game/player/LinkToPlayerInScene.h"

using namespace engine;

LO_REGISTER_COMPONENT(NotInternetPanel);

void NotInternetPanel::Fields(FieldVisitor& v) {
  // The base reads the panel type and fade duration, which this override would otherwise drop.
  Panel::Fields(v);
  v("_exitButton", _exitButton);
}

void NotInternetPanel::Start() {
  // There may be no player in the scene; the button is still wired then.
  if (FirstPersonCharacter* player = LinkToPlayerInScene::Player()) player->ForbidPlay();
  if (Button* b = _exitButton.Get())
    _exitSub = b->onClick.Subscribe([] { Engine::Get().GetSubsystem<PlatformServices>().Quit(); });
}

void NotInternetPanel::OnDestroy() {
  if (Button* b = _exitButton.Get()) b->onClick.Unsubscribe(_exitSub);
}
