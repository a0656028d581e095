#pragma once
// The fire extinguisher: a usable thing that goes into the hand. While held,
// a fresh press of ability button 0 starts the spray (its particle effect and
// the looping "Extinguisher" sound); as long as the button stays down the
// spray shrinks a fire under the screen centre within 5 m, and letting go
// stops it. Ability button 1 puts the extinguisher down, but not while it
// sprays.
//
// Letting go silences every effect sound that is playing, not only the
// spray's: the audio facade's stop knows no keys.
#include "engine/core/Math.h"
#include "engine/scene/Ref.h"
#include "game/kiosk/InterectableItem.h"

namespace engine {
class ParticleEmitter;
}

class Extinguisher : public InterectableItem {
  LO_COMPONENT(Extinguisher)
 public:
  static constexpr float SPRAY_DISTANCE = 5;
  // Scale taken off each axis of the fire per second of spray.
  static constexpr float SPRAY_POWER = 2;
  static constexpr const char* FIRE_NAME = "Fire";
  static constexpr const char* SOUND_KEY = "Extinguisher";

  void Fields(engine::FieldVisitor& v) override;
  // Hold progress while looked at; while held: spray, stop, put down.
  void Update() override;
  // Into the hand as any thing, then straight into its in-hand pose.
  void TakeToHand() override;

  // Held with the spray running.
  bool isSpraying() const;

 private:
  // One frame of spray along the view through the screen centre.
  void Spray();

  engine::Vec3 _inHandPosition;
  engine::Vec3 _inHandRotation;
  engine::Ref<engine::ParticleEmitter> _effect;
};
