#pragma once
// A small scene drawn through the real renderer in an offscreen GL ES context
// of W x H pixels, and its pixels read back. The context is opened once a
// suite; every test gets a fresh engine and an empty scene. Skipped where no
// GL ES 3 context can be made.
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"

namespace engine::fixtures {

struct Rgb {
  int r, g, b;
  int sum() const { return r + g + b; }
};

template <int W, int H>
class GlSceneTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = W, kHeight = H;

  static void SetUpTestSuite() {
    // Never a real window in tests: the offscreen driver needs no display.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    platform = new SdlPlatform();
    SdlPlatform::Options o;
    o.width = W;
    o.height = H;
    o.vsync = false;
    if (!platform->Open(o, openError)) {
      delete platform;
      platform = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete platform;
    platform = nullptr;
  }
  void SetUp() override {
    if (!platform) GTEST_SKIP() << "no GL ES 3 context: " << openError;
    engine = std::make_unique<Engine>();
    scene = engine->CreateEmptyScene("render test");
    ASSERT_TRUE(platform->Attach(*engine));
    engine->input().SetScreenSize({W, H});
    engine->GetSubsystem<Renderer>().SetScreenSize(W, H);
  }
  void TearDown() override {
    if (engine) engine->Shutdown();
    engine.reset();
  }

  void Frame() { engine->Frame(1.0f / 60.0f); }
  Rgb Pixel(int x, int y) {
    unsigned char px[4] = {};
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    return {px[0], px[1], px[2]};
  }
  // The pixel where `cam` shows the world point `world`.
  Rgb PixelAt(const Camera& cam, Vec3 world) {
    Vec3 p = cam.WorldToScreenPoint(world);
    return Pixel(static_cast<int>(p.x), static_cast<int>(p.y));
  }
  // The whole back buffer, RGBA, bottom row first.
  std::vector<unsigned char> Picture() {
    std::vector<unsigned char> v(static_cast<size_t>(W) * H * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, v.data());
    return v;
  }
  // Pixels of `after` darker than in `before` by more than 30 (r+g+b): a shadow.
  static int PixelsDarker(const std::vector<unsigned char>& before, const std::vector<unsigned char>& after) {
    int n = 0;
    for (size_t i = 0; i < before.size(); i += 4)
      if ((before[i] + before[i + 1] + before[i + 2]) - (after[i] + after[i + 1] + after[i + 2]) > 30) ++n;
    return n;
  }
  // Screenshots for people to look at; tests never compare them.
  void Shot(const std::string& name) {
    std::string dir = std::string(LO_TEST_BINARY_DIR) + "/render-shots";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(platform->Screenshot(dir + "/" + name + ".png"));
  }

  static inline SdlPlatform* platform = nullptr;
  static inline std::string openError;
  std::unique_ptr<Engine> engine;
  Scene* scene = nullptr;
};

}  // namespace engine::fixtures
