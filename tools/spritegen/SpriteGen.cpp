// lo_spritegen OUTDIR FONTDIR [NAME...]: draws the game's interface sprites
// into OUTDIR/sprites, its surface textures into OUTDIR/textures and its
// desktop icon into OUTDIR/icons. With
// names (e.g. "circle", "asphalt"), only those are drawn.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tools/spritegen/Art.h"

namespace {

std::string NameOf(const std::string& path) {  // "sprites/circle.png" -> "circle"
  std::string n = path.substr(path.find('/') + 1);
  return n.substr(0, n.size() - 4);
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  using namespace spritegen;
  if (argc < 3) {
    std::fprintf(stderr, "usage: lo_spritegen OUTDIR FONTDIR [NAME...]\n");
    return 2;
  }
  const fs::path out(argv[1]), fonts(argv[2]);
  std::vector<Art> all = SpriteArt();
  for (Art& a : TextureArt()) all.push_back(std::move(a));
  for (Art& a : IconArt()) all.push_back(std::move(a));

  std::vector<const Art*> chosen;
  std::set<std::string> wanted(argv + 3, argv + argc);
  const bool everything = wanted.empty();
  for (const Art& a : all)
    if (everything || wanted.erase(NameOf(a.path)) + wanted.erase(a.path.substr(0, a.path.size() - 4)) > 0)
      chosen.push_back(&a);
  if (!wanted.empty()) {
    for (const std::string& w : wanted) std::fprintf(stderr, "lo_spritegen: no image named \"%s\"\n", w.c_str());
    return 2;
  }

  try {
    const Font regular((fonts / "DejaVuSans.ttf").string());
    const Font bold((fonts / "DejaVuSans-Bold.ttf").string());
    const Fonts f{regular, bold};
    for (const char* dir : {"sprites", "textures", "icons"}) {
      std::error_code ec;
      fs::create_directories(out / dir, ec);
      if (ec) throw std::runtime_error((out / dir).string() + ": cannot create the folder: " + ec.message());
    }

    // Each image is independent and seeded by its own name, so drawing them
    // on several threads gives the same files as drawing them one by one.
    std::atomic<size_t> next{0};
    std::mutex failMutex;
    std::vector<std::string> failures;
    auto work = [&] {
      for (size_t i; (i = next++) < chosen.size();) {
        const Art& a = *chosen[i];
        try {
          WritePng((out / a.path).string(), a.draw(f), a.channels);
        } catch (const std::exception& e) {
          std::lock_guard<std::mutex> lock(failMutex);
          failures.push_back(e.what());
        }
      }
    };
    unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < n; ++t) pool.emplace_back(work);
    for (auto& t : pool) t.join();
    if (!failures.empty()) {
      for (const std::string& e : failures) std::fprintf(stderr, "lo_spritegen: %s\n", e.c_str());
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lo_spritegen: %s\n", e.what());
    return 1;
  }
  return 0;
}
