#pragma once
// Dresses a visitor: picks one of its kind's clothes colours (a tint over the
// whole model) and which of its accessories it wears (optional meshes of the
// model, such as glasses or a bag), for each visitor that comes. Both forms
// wear the same: the tint is the renderer's, and the accessories are added to
// the meshes of the human form and of the monster form's switch. The pick
// comes from its own generator, seeded from the run's seed and the visitor's
// number in the night, so it never draws from the game's random stream: the
// visitors' order, orders and timings stay what the seed makes them, and the
// same seed dresses the same visitors the same way. Scene data:
//   { "type": "VisitorLook", "_renderer": "body", "_monster": "monster",
//     "_tints": [[1, 1, 1, 1], [0.85, 0.9, 1, 1]], "_shade": 0.08,
//     "_accessories": ["Glasses", "Bag"] }
// "_shade" darkens or lightens the picked colour by up to that much; each of
// "_accessories" is worn by about half the visitors.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class SkinnedModelRenderer;
class SkinnedModelSwitch;
}  // namespace engine

class VisitorLook : public engine::Component {
  LO_COMPONENT(VisitorLook)
 public:
  void Fields(engine::FieldVisitor& v) override;

  // Picks and applies the look of the visitor numbered `spawnIndex` (1 for the
  // first of a night) in the run seeded with `runSeed`.
  void Dress(uint64_t runSeed, int spawnIndex);

  // The entry of "_tints" picked by the last Dress (-1 before any), the colour
  // applied and the accessories worn.
  int pickedTint() const { return _picked; }
  const engine::Color& appliedTint() const { return _applied; }
  const std::vector<std::string>& worn() const { return _worn; }

 private:
  engine::Ref<engine::SkinnedModelRenderer> _renderer;
  engine::Ref<engine::SkinnedModelSwitch> _monster;
  std::vector<engine::Color> _tints;
  float _shade = 0;
  std::vector<std::string> _accessories;

  int _picked = -1;
  engine::Color _applied{1, 1, 1, 1};
  std::vector<std::string> _worn;
  // The meshes each form shows without accessories, kept from the first Dress.
  bool _baseKept = false;
  std::vector<std::string> _humanMeshes, _monsterMeshes;
};
