#pragma once
// Texture ids for camera render targets, shared by whoever names a target in
// an id-based texture slot (interface images that show a camera) and the
// renderer that resolves them. Header-only so that neither side links the
// other. Ids are stable for the whole run.
#include <string>
#include <vector>

namespace engine {

class RenderTargetIds {
 public:
  static constexpr int FIRST_ID = 1 << 20;  // far above any sprite id

  static int IdOf(const std::string& name) {
    auto& names = Names();
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return FIRST_ID + static_cast<int>(i);
    names.push_back(name);
    return FIRST_ID + static_cast<int>(names.size() - 1);
  }
  static bool IsRenderTargetId(int id) { return id >= FIRST_ID && id - FIRST_ID < static_cast<int>(Names().size()); }
  // Empty if the id names no target.
  static std::string NameOf(int id) { return IsRenderTargetId(id) ? Names()[static_cast<size_t>(id - FIRST_ID)] : ""; }
  // The same without a copy; null if the id names no target.
  static const std::string* NameRef(int id) {
    return IsRenderTargetId(id) ? &Names()[static_cast<size_t>(id - FIRST_ID)] : nullptr;
  }

 private:
  static std::vector<std::string>& Names() {
    static std::vector<std::string> names;
    return names;
  }
};

}  // namespace engine
