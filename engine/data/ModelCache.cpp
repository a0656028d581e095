/*
 * Keeps one store for the process that maps asset paths to loaded models, with a null entry for
 * each path that failed with a ModelError. Get fills it on first request and drops pixels no
 * material uses as base colour; ReleasePixels later frees the rest, and Pixels reads them from the
 * file again when needed. Callers hold plain pointers into the store, valid until Clear. There is
 * no locking here.
 */
#include "engine/data/ModelCache.h"

#include <map>
#include <optional>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
struct Store {
  std::map<std::string, std::unique_ptr<GltfModel>, std::less<>> byPath;  // null: could not be used
  // Borrowed pointers; byPath owns the models, so both must be cleared together.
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
  // Swapping with an empty vector frees the memory, which clear() need not do.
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
    // Comes last, so a model that failed to load never gets into the list.
    s.loaded.push_back(model.get());
  } catch (const ModelError& e) {
    Log::Error("Model", std::string(e.what()) + "; objects showing it draw nothing");
  }
  // Also stores the null left by a failure, so the file is not tried again.
  return s.byPath.emplace(assetPath, std::move(model)).first->second.get();
}

const std::vector<uint8_t>& ModelCache::Pixels(const GltfModel& model, int image, std::vector<uint8_t>& scratch) {
  scratch.clear();
  if (image < 0 || image >= static_cast<int>(model.images.size())) return scratch;
  const ModelImage& img = model.images[static_cast<size_t>(image)];
  if (!img.rgba.empty()) return img.rgba;
  // Four bytes per pixel; a file changed since the first read is refused unless this size still
  // matches.
  const size_t size = static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4;
  try {
    std::optional<std::string> file = Assets::Resolve(model.file);
    if (!file) throw ModelError(model.file + ": no such model file among the assets any more");
    GltfModel again = GltfModel::Load(*file);
    if (image >= static_cast<int>(again.images.size()) || again.images[static_cast<size_t>(image)].rgba.size() != size)
      throw ModelError(model.file + ": image " + std::to_string(image) + " is not the one first read");
    scratch.swap(again.images[static_cast<size_t>(image)].rgba);
  } catch (const ModelError& e) {
    Log::Error("Model", std::string(e.what()) + "; drawing that image white");
  }
  return scratch;
}

void ModelCache::ReleasePixels(const GltfModel& model) {
  // Found by address, so a model that is not in the store is left alone.
  for (auto& [path, m] : TheStore().byPath)
    if (m.get() == &model) {
      for (ModelImage& img : m->images) std::vector<uint8_t>().swap(img.rgba);
      return;
    }
}

const std::vector<const GltfModel*>& ModelCache::Loaded() { return TheStore().loaded; }

void ModelCache::Clear() {
  TheStore().byPath.clear();
  TheStore().loaded.clear();
}

}  // namespace engine
