/*
 * Counts up to SCREAM_TIME, brings out a randomly picked figure, and stops counting until that
 * figure is inactive again. Update starts the wait as a sequence, and _screamIsPlayed links the
 * two: Update sets it and WaitForPutAway clears it.
 */
#include "game/visitors/ScreamsManager.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"

LO_REGISTER_COMPONENT(ScreamsManager);

using namespace engine;

void ScreamsManager::Fields(FieldVisitor& v) { v("_allScreams", _allScreams); }

void ScreamsManager::Update() {
  if (_screamIsPlayed) return;
  if (_timerForScream < SCREAM_TIME) {
    _timerForScream += Time::deltaTime();
    return;
  }
  _timerForScream = 0;
  _screamIsPlayed = true;
  if (_allScreams.empty()) {
    Log::Error("ScreamsManager", "'" + gameObject().name + "' has no screamer figures");
    // The timer is already back at 0, so this error repeats once per SCREAM_TIME rather than every
    // frame.
    _screamIsPlayed = false;
    return;
  }
  // The same figure may come twice in a row.
  Ref<Scream> scream = _allScreams[Random::Range(0, static_cast<int>(_allScreams.size()))];
  if (!scream) {
    Log::Error("ScreamsManager", "'" + gameObject().name + "' lost one of its screamer figures");
    _screamIsPlayed = false;
    return;
  }
  scream->Enable();
  // Set before the sequence starts, because its condition reads it.
  _screamOut = scream;
  StartSequence(WaitForPutAway());
}

Sequence ScreamsManager::WaitForPutAway() {
  // The condition captures only this: the figure is read from a member.
  co_await WaitWhile([this] { return _screamOut && _screamOut->isActiveAndEnabled(); });
  _screamOut.Reset();
  _screamIsPlayed = false;
}
