/*
 * Turns relative asset paths into files by searching an ordered list of root directories, and
 * reads them whole as bytes or text. All calls share one process-wide list, so changing the roots
 * affects each later lookup. Both readers resolve the path first and throw std::runtime_error on
 * failure, whereas a plain lookup returns nullopt.
 */
#include "engine/core/Assets.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace engine {
namespace {
std::vector<std::string>& RootList() {
  // Built on first use, so static initializers in other files can already call in.
  static std::vector<std::string> roots{LO_GENERATED_ASSETS, LO_SOURCE_ASSETS};
  return roots;
}
}  // namespace

void Assets::SetRoots(std::vector<std::string> roots) { RootList() = std::move(roots); }
void Assets::AddRootFront(const std::string& root) { RootList().insert(RootList().begin(), root); }
const std::vector<std::string>& Assets::Roots() { return RootList(); }

std::string Assets::UseInstalledRoot(const std::string& executableDir, const std::string& relativeDataDir,
                                     const std::string& markerAsset) {
  namespace fs = std::filesystem;
  if (executableDir.empty()) return "";
  std::error_code ec;
  // Normalizing folds the dots away: "/opt/game/bin" with "../share" gives "/opt/game/share".
  fs::path root = (fs::path(executableDir) / relativeDataDir).lexically_normal();
  // Without the marker file the current roots stay as they were; with it, they are all replaced.
  if (!fs::is_regular_file(root / markerAsset, ec)) return "";
  RootList() = {root.string()};
  return root.string();
}

std::optional<std::string> Assets::Resolve(const std::string& assetPath) {
  namespace fs = std::filesystem;
  // Asset paths are relative and stay inside their root.
  fs::path rel(assetPath);
  if (assetPath.empty() || rel.is_absolute()) return std::nullopt;
  // Compares whole components, so "a/../b" is refused but "a..b" passes.
  for (auto& part : rel)
    if (part == "..") return std::nullopt;
  // The first root holding the file wins, so earlier roots override later ones.
  for (auto& root : RootList()) {
    fs::path p = fs::path(root) / rel;
    std::error_code ec;
    if (fs::is_regular_file(p, ec)) return p.string();
  }
  return std::nullopt;
}

namespace {
// The whole file in one read into a buffer of its size (not a character at a time).
template <class Buffer>
Buffer ReadWhole(const std::string& assetPath) {
  auto full = Assets::Resolve(assetPath);
  if (!full) throw std::runtime_error("asset not found: " + assetPath);
  std::ifstream f(*full, std::ios::binary | std::ios::ate);
  if (!f) throw std::runtime_error("cannot open " + *full);
  // Opening with ate put the position at the end, so it equals the size.
  const std::streamoff size = f.tellg();
  if (size < 0) throw std::runtime_error("cannot read " + *full + ": its size is unknown");
  Buffer data(static_cast<size_t>(size), 0);
  f.seekg(0);
  if (size > 0 && !f.read(reinterpret_cast<char*>(data.data()), size))
    throw std::runtime_error("cannot read " + *full + ": it ended after " + std::to_string(f.gcount()) + " of " +
                             std::to_string(size) + " bytes");
  return data;
}
}  // namespace

std::vector<unsigned char> Assets::ReadBytes(const std::string& assetPath) {
  return ReadWhole<std::vector<unsigned char>>(assetPath);
}

std::string Assets::ReadText(const std::string& assetPath) { return ReadWhole<std::string>(assetPath); }

}  // namespace engine
