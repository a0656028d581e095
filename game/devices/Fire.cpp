#include "game/devices/Fire.h"

#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

LO_REGISTER_COMPONENT(Fire);

using namespace engine;

void Fire::Fields(FieldVisitor& v) {
  v("_maxScale", _maxScale);
  v("_fireEffect", _fireEffect);
  if (v.reading() && !(_maxScale > 0)) v.context().Fail("_maxScale must be greater than 0");
}

float Fire::size() const { return _fireEffect ? _fireEffect->localScale().x : 0; }

void Fire::OnEnable() {
  if (Transform* flames = _fireEffect.Get())
    flames->SetLocalScale({_maxScale, _maxScale, _maxScale});
  else
    Log::Error("Fire", "'" + gameObject().name + "' has no _fireEffect (its flames) to size");
}

void Fire::Update() {
  Transform* flames = _fireEffect.Get();
  if (!flames) return;
  float dt = Time::deltaTime();
  Vec3 s = flames->localScale() + Vec3{dt, dt, dt};
  if (s.x > _maxScale) s = {_maxScale, _maxScale, _maxScale};
  flames->SetLocalScale(s);
  if (s.x <= 0) gameObject().SetActive(false);
}
