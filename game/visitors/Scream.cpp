#include "game/visitors/Scream.h"

#include "engine/core/Log.h"
#include "engine/core/TweenTransform.h"
#include "engine/data/Fields.h"
#include "engine/render/Camera.h"
#include "engine/render/PostProcess.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "game/audio/AudioManager.h"
#include "game/player/GamepadInput.h"
#include "game/visitors/ScreamAnimator.h"
#include "game/ui/CaptionsView.h"

LO_REGISTER_COMPONENT(Scream);

using namespace engine;

namespace {
constexpr float HEAD_TURN_TIME = 1.5f;
}

void Scream::Fields(FieldVisitor& v) {
  v("_animator", _animator);
  v("_addToPositionForMove", _addToPositionForMove);
  v("_head", _head);
  v("_headRotationAfterPlay", _headRotationAfterPlay);
  v("_moveTime", _moveTime);
}

void Scream::Start() {
  // The figure comes back here after every lunge.
  if (!_startPositionKnown) {
    _startPosition = transform().position();
    _startPositionKnown = true;
  }
}

void Scream::Enable() { gameObject().SetActive(true); }

void Scream::Play() {
  if (_isPlay) return;
  ScreamPlayer();
}

namespace {
// The player's view jolts (a colour split that fades) when the figure turns and when it lunges.
void Jolt(float strength, float seconds) {
  if (Camera* cam = Camera::main())
    if (PostProcess* film = cam->gameObject().GetComponent<PostProcess>()) film->Shock(strength, seconds);
}

Sequence Fright(Scream* self, Ref<Transform> head, Vec3 headRotation, Ref<ScreamAnimator> animator,
                std::function<void()> lunge) {
  if (head)
    DoLocalRotate(*head, headRotation, HEAD_TURN_TIME);
  else if (!(animator && animator->TurnHead()))
    Log::Error("Scream", "'" + self->gameObject().name + "' has no head to turn");
  if (AudioManager* audio = AudioManager::Instance())
    audio->PlayEffect("Scary");
  else
    Log::Error("Scream", "no AudioManager to play \"Scary\"");
  CaptionsView::Say(CaptionsView::SCREAM, self->transform().position());
  Jolt(0.45f, HEAD_TURN_TIME + 0.5f);
  co_await Wait(HEAD_TURN_TIME);
  if (animator) animator->SetEnabled(true);
  lunge();
}
}  // namespace

void Scream::ScreamPlayer() {
  // A figure called before its first Start (enabled and looked at in one frame)
  // still knows where it stood.
  Start();
  _isPlay = true;
  StartSequence(Fright(this, _head, _headRotationAfterPlay, _animator, [this] {
    // The target is the current world position plus the offset, written as the
    // local position (the figures stand at the scene root, so both agree).
    Vec3 target = transform().position() + _addToPositionForMove;
    Jolt(1.0f, _moveTime + 0.6f);
    GamepadInput::Rumble(GamepadInput::LUNGE_LOW, GamepadInput::LUNGE_HIGH, GamepadInput::LUNGE_SECONDS);
    _moveTween = DoLocalMove(transform(), target, _moveTime).OnComplete([this] { OnEndPlay(); });
  }));
}

void Scream::OnEndPlay() {
  gameObject().SetActive(false);
  transform().SetPosition(_startPosition);
  if (_animator) _animator->SetEnabled(false);
  // The head keeps its turned rotation on purpose.
  _isPlay = false;
}
