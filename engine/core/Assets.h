#pragma once
// Asset paths are relative ("scenes/main.json", "audio/Knock.wav"). They are
// looked up in the asset roots in order: the generated assets of the build
// (synthesised sounds), then the source assets. --assets DIR puts a root first.
// An installed game has one root instead, found next to its executable
// (bin/../share/last-order): UseInstalledRoot.
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Assets {
 public:
  static void SetRoots(std::vector<std::string> roots);
  static void AddRootFront(const std::string& root);
  static const std::vector<std::string>& Roots();
  // If `executableDir`/`relativeDataDir` holds the game's data (its loader
  // scene), it becomes the only root and its path is returned; otherwise the
  // roots stay as they are (a build folder) and the result is empty.
  static std::string UseInstalledRoot(const std::string& executableDir, const std::string& relativeDataDir,
                                      const std::string& markerAsset);
  // Full path of an existing asset, or nullopt.
  static std::optional<std::string> Resolve(const std::string& assetPath);
  // Whole file; throws std::runtime_error naming the path if it cannot be read.
  static std::string ReadText(const std::string& assetPath);
  static std::vector<unsigned char> ReadBytes(const std::string& assetPath);
  static bool Exists(const std::string& assetPath) { return Resolve(assetPath).has_value(); }
};

}  // namespace engine
