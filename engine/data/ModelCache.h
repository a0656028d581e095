#pragma once
// Model files loaded once and shared by every object that shows them. A file
// that cannot be used is one error in the log, naming it, and is remembered as
// missing, so a hundred visitors of a broken model do not repeat the error.
#include <memory>
#include <string>
#include <vector>

#include "engine/data/GltfModel.h"

namespace engine {

class ModelCache {
 public:
  // The model at an asset path ("models/visitor_worker.glb"), or null when it
  // is missing or broken. Models live until the process ends (or Clear).
  // Only base-colour images keep their pixels (the renderers draw nothing
  // else), until they are uploaded (ReleasePixels); the others keep their size
  // and mean.
  static const GltfModel* Get(const std::string& assetPath);
  // The pixels of a model's image: its own while it keeps them, or else read
  // again from its file into `scratch` (a second renderer uploading a model
  // whose pixels the first let go). Empty, with an error in the log naming
  // the file, when the file no longer gives an image of that size.
  static const std::vector<uint8_t>& Pixels(const GltfModel& model, int image, std::vector<uint8_t>& scratch);
  // Lets go of a cached model's pixels once they are on the GPU: the CPU copy
  // of every base colour would otherwise stay for as long as the process runs.
  static void ReleasePixels(const GltfModel& model);
  // Every path asked for so far that loaded, in the order first asked.
  static const std::vector<const GltfModel*>& Loaded();
  // Forgets every model (tests; nothing may still point into them).
  static void Clear();
};

}  // namespace engine
