#include "engine/data/ModelCache.h"

#include <map>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
struct Store {
  std::map<std::string, std::unique_ptr<GltfModel>, std::less<>> byPath;  // null: could not be used
  std::vector<const GltfModel*> loaded;
};
Store& TheStore() {
  static Store s;
  return s;
}

// Normal, metallic-roughness and emissive images are read for their means at
// most: their pixels would only hold memory (a 256 px image is 256 KB).
void DropUndrawnPixels(GltfModel& m) {
  std::vector<bool> drawn(m.images.size(), false);
  for (const ModelMaterial& mat : m.materials)
    if (mat.baseColorImage >= 0 && mat.baseColorImage < static_cast<int>(drawn.size()))
      drawn[static_cast<size_t>(mat.baseColorImage)] = true;
  for (size_t i = 0; i < m.images.size(); ++i)
    if (!drawn[i]) std::vector<uint8_t>().swap(m.images[i].rgba);
}
}  // namespace

const GltfModel* ModelCache::Get(const std::string& assetPath) {
  Store& s = TheStore();
  auto it = s.byPath.find(assetPath);
  if (it != s.byPath.end()) return it->second.get();
  std::unique_ptr<GltfModel> model;
  try {
    std::optional<std::string> file = Assets::Resolve(assetPath);
    if (!file) throw ModelError(assetPath + ": no such model file among the assets");
    model = std::make_unique<GltfModel>(GltfModel::Load(*file));
    model->file = assetPath;
    DropUndrawnPixels(*model);
    s.loaded.push_back(model.get());
  } catch (const ModelError& e) {
    Log::Error("Model", std::string(e.what()) + "; objects showing it draw nothing");
  }
  return s.byPath.emplace(assetPath, std::move(model)).first->second.get();
}

const std::vector<const GltfModel*>& ModelCache::Loaded() { return TheStore().loaded; }

void ModelCache::Clear() {
  TheStore().byPath.clear();
  TheStore().loaded.clear();
}

}  // namespace engine
