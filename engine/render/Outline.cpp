/*
 * Registers the component, loads its two settings, rejecting a negative width, and keeps a shared
 * list that an outline joins in OnEnable and leaves in OnDisable or its destructor; activeOutlines
 * hands out that list.
 */
#include "engine/render/Outline.h"

#include "engine/data/Fields.h"
#include "engine/render/RenderList.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

LO_REGISTER_COMPONENT(Outline);

void Outline::Fields(FieldVisitor& v) {
  v("color", color);
  v("width", width);
  if (v.reading() && width < 0) v.context().Fail("width must not be negative");
}

void Outline::OnEnable() { RenderList<Outline>::Add(this); }
void Outline::OnDisable() { RenderList<Outline>::Remove(this); }
Outline::~Outline() { RenderList<Outline>::Remove(this); }

const std::vector<Outline*>& Outline::activeOutlines() { return RenderList<Outline>::Items(); }

}  // namespace engine
