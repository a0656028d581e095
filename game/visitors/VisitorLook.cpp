#include "game/visitors/VisitorLook.h"

#include <random>

#include "engine/data/Fields.h"
#include "engine/render/SkinnedModelRenderer.h"
#include "engine/render/SkinnedModelSwitch.h"
#include "engine/scene/ComponentRegistry.h"

using namespace engine;

LO_REGISTER_COMPONENT(VisitorLook);

namespace {
// Spreads neighbouring (seed, number) pairs far apart before they seed the generator.
uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

std::vector<std::string> With(std::vector<std::string> meshes, const std::vector<std::string>& extra) {
  meshes.insert(meshes.end(), extra.begin(), extra.end());
  return meshes;
}
}  // namespace

void VisitorLook::Fields(FieldVisitor& v) {
  v("_renderer", _renderer);
  v("_monster", _monster);
  v("_tints", _tints);
  v("_shade", _shade);
  v("_accessories", _accessories);
  if (v.reading()) {
    if (_shade < 0 || _shade >= 1) v.context().Fail("_shade must be 0 or more and less than 1");
    for (const Color& c : _tints)
      if (c.r < 0 || c.g < 0 || c.b < 0 || c.a < 0) v.context().Fail("_tints must not hold negative colours");
  }
}

void VisitorLook::Dress(uint64_t runSeed, int spawnIndex) {
  std::mt19937_64 rng(Mix(runSeed ^ Mix(static_cast<uint64_t>(spawnIndex) + 0x51ED270B27ull)));
  // Plain arithmetic on the raw draws, not the library's distributions, so a
  // seed dresses a visitor alike on every platform.
  Color c{1, 1, 1, 1};
  _picked = -1;
  if (!_tints.empty()) {
    _picked = static_cast<int>(rng() % _tints.size());
    c = _tints[static_cast<size_t>(_picked)];
  }
  if (_shade > 0) {
    float unit = static_cast<float>(rng() >> 40) / static_cast<float>(1ull << 24);  // [0, 1)
    float k = 1 + _shade * (2 * unit - 1);
    c.r *= k;
    c.g *= k;
    c.b *= k;
  }
  _applied = c;
  _worn.clear();
  for (const std::string& name : _accessories)
    if (rng() >> 63) _worn.push_back(name);

  SkinnedModelRenderer* r = _renderer.Get();
  if (!r) return;
  r->tint = c;
  if (_accessories.empty()) return;
  SkinnedModelSwitch* monster = _monster.Get();
  if (!_baseKept) {
    _humanMeshes = r->meshes;
    if (monster) _monsterMeshes = monster->meshes;
    _baseKept = true;
  }
  // An empty list shows every mesh of the file; wearing means naming the form's own.
  r->meshes = With(_humanMeshes, _worn);
  if (monster && !_monsterMeshes.empty()) monster->meshes = With(_monsterMeshes, _worn);
  if (monster && monster->isActiveAndEnabled() && !monster->meshes.empty())
    r->ShowMeshes(monster->meshes, monster);
  else
    r->ShowMeshes(r->meshes);
}
