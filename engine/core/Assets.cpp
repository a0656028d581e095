#include "engine/core/Assets.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace engine {
namespace {
std::vector<std::string>& RootList() {
  static std::vector<std::string> roots{LO_GENERATED_ASSETS, LO_SOURCE_ASSETS};
  return roots;
}
}  // namespace

void Assets::SetRoots(std::vector<std::string> roots) { RootList() = std::move(roots); }
void Assets::AddRootFront(const std::string& root) { RootList().insert(RootList().begin(), root); }
const std::vector<std::string>& Assets::Roots() { return RootList(); }

std::optional<std::string> Assets::Resolve(const std::string& assetPath) {
  namespace fs = std::filesystem;
  // Asset paths are relative and stay inside their root.
  fs::path rel(assetPath);
  if (assetPath.empty() || rel.is_absolute()) return std::nullopt;
  for (auto& part : rel)
    if (part == "..") return std::nullopt;
  for (auto& root : RootList()) {
    fs::path p = fs::path(root) / rel;
    std::error_code ec;
    if (fs::is_regular_file(p, ec)) return p.string();
  }
  return std::nullopt;
}

std::vector<unsigned char> Assets::ReadBytes(const std::string& assetPath) {
  auto full = Resolve(assetPath);
  if (!full) throw std::runtime_error("asset not found: " + assetPath);
  std::ifstream f(*full, std::ios::binary);
  if (!f) throw std::runtime_error("cannot open " + *full);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

std::string Assets::ReadText(const std::string& assetPath) {
  auto b = ReadBytes(assetPath);
  return std::string(b.begin(), b.end());
}

}  // namespace engine
