// The film look (PostProcess) and model meshes through the real renderer in an
// offscreen GL ES context, read back as pixels. Skipped where no GL ES 3
// context can be made.
#include <GLES3/gl3.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/data/SceneLoader.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelMeshes.h"
#include "engine/render/PostPass.h"
#include "engine/render/PostProcess.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenEffect.h"
#include "engine/scene/Engine.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/render/GlSceneFixture.h"
#include "tests/engine/render/ModelFixture.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

using namespace engine;

namespace {

constexpr int W = 320, H = 180;
using engine::fixtures::Rgb;

class FilmGl : public engine::fixtures::GlSceneTest<W, H> {
 protected:
  static void SetUpTestSuite() {
    PostPass::SetFloatOnSoftware(true);  // the float path is the one with highlights to test
    GlSceneTest::SetUpTestSuite();
  }
  static void TearDownTestSuite() {
    PostPass::SetFloatOnSoftware(false);
    GlSceneTest::TearDownTestSuite();
  }
  void TearDown() override {
    PostProcess::SetAllowed(true);
    GlSceneTest::TearDown();
  }

  MeshRenderer* Quad(const std::string& name, Vec3 pos, Vec3 scale, Color emission) {
    SceneObject* o = scene->CreateObject(name);
    o->transform().SetLocalPosition(pos);
    o->transform().SetLocalScale(scale);
    auto* m = o->AddComponent<MeshRenderer>();
    m->mesh = PrimitiveType::Quad;
    m->material.unlit = true;
    m->material.color = {0, 0, 0, 1};
    m->material.emission = emission;
    return m;
  }
  Camera* MainCamera() {
    SceneObject* o = scene->CreateObject("Main Camera");
    o->tag = "MainCamera";
    auto* c = o->AddComponent<Camera>();
    c->clearFlags = CameraClearFlags::SolidColor;
    c->backgroundColor = {0.3f, 0.3f, 0.3f, 1};
    return c;
  }
  // A red interface panel in the bottom-left corner, 40 x 30 pixels.
  void Panel() {
    SceneLoader::LoadJsonInto(*scene, Json::parse(R"({"objects": [
      {"name": "Canvas", "rectTransform": {}, "components": [{"type": "Canvas", "referenceResolution": [320, 180]}],
       "children": [{"name": "Panel", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "sizeDelta": [40, 30]}, "components": [{"type": "Image", "color": [1, 0, 0, 1]}]}]}]})"),
                              "panel.json");
    engine->GetSubsystem<UiSystem>();
  }
  // The mean over a square (grain averages out).
  Rgb Mean(int cx, int cy, int half = 6) {
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = cy - half; y <= cy + half; ++y)
      for (int x = cx - half; x <= cx + half; ++x) {
        Rgb p = Pixel(x, y);
        r += p.r;
        g += p.g;
        b += p.b;
        ++n;
      }
    return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
  }
  static bool FloatTargets() {
    GLint n = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &n);
    for (GLint i = 0; i < n; ++i)
      if (std::strcmp(reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i))),
                      "GL_EXT_color_buffer_float") == 0)
        return true;
    return false;
  }
};

}  // namespace

// Off and on: the interface stays sharp on top, the middle of the picture
// keeps its brightness, the corners darken, and light brighter than white
// rolls off instead of clipping. At half scale the picture still fills the
// screen and the interface is still drawn at full resolution.
TEST_F(FilmGl, FilmLookKeepsTheInterfaceOnTopAndBendsOnlyHighlights) {
  Camera* cam = MainCamera();
  auto* film = cam->gameObject().AddComponent<PostProcess>();
  film->grain = 0.03f;
  film->vignette = 0.6f;
  Quad("Bright", {-0.5f, 0, -2}, {0.6f, 0.6f, 1}, {0.9f, 0.9f, 0.9f, 1});
  Quad("Brighter", {0.5f, 0, -2}, {0.6f, 0.6f, 1}, {3, 3, 3, 1});
  Panel();
  // Half a metre off the middle at two metres, under a 60 degree view.
  const int off = static_cast<int>(0.5f / (2.0f * std::tan(30.0f * 3.14159265f / 180.0f)) * (H / 2.0f));
  const int bx = W / 2 - off, brx = W / 2 + off;

  PostProcess::SetAllowed(false);
  Frame();
  Shot("film-off");
  EXPECT_EQ(engine->GetSubsystem<Renderer>().stats().postPasses, 0);
  Rgb centreOff = Mean(W / 2, H - 20), cornerOff = Mean(W - 8, H - 8, 4);
  Rgb brightOff = Mean(bx, H / 2, 3), brighterOff = Mean(brx, H / 2, 3);

  PostProcess::SetAllowed(true);
  Frame();
  Shot("film-on");
  EXPECT_EQ(engine->GetSubsystem<Renderer>().stats().postPasses, 1);
  Rgb centreOn = Mean(W / 2, H - 20), cornerOn = Mean(W - 8, H - 8, 4);
  EXPECT_NEAR(centreOn.g, centreOff.g, 12) << "mid grey keeps its level";
  EXPECT_LT(cornerOn.g, cornerOff.g - 12) << "the corners darken";
  for (int y : {2, 27})
    for (int x : {2, 37}) {
      Rgb p = Pixel(x, y);
      EXPECT_EQ(p.r, 255) << "the interface panel is drawn after the pass, untouched (" << x << "," << y << ")";
      EXPECT_EQ(p.g, 0);
    }
  EXPECT_LT(Pixel(42, 32).r, 200) << "and only where it is";
  if (FloatTargets()) {
    Rgb brightOn = Mean(bx, H / 2, 3), brighterOn = Mean(brx, H / 2, 3);
    EXPECT_EQ(brighterOff.g, 255) << "without the film look it clips";
    EXPECT_LT(brightOn.g, brightOff.g - 10) << "near-white is bent down";
    EXPECT_GT(brighterOn.g, brightOn.g + 15) << "and brighter light still reads brighter";
  }

  film->renderScale = 0.5f;
  Frame();
  Shot("film-half-scale");
  EXPECT_EQ(engine->GetSubsystem<Renderer>().stats().postPasses, 1);
  EXPECT_NEAR(Mean(W / 2, H - 20).g, centreOn.g, 12) << "the smaller picture fills the screen";
  EXPECT_GT(Mean(brx, H / 2, 3).g, 150) << "in the same place";
  EXPECT_EQ(Pixel(39, 29).r, 255) << "the interface keeps its full resolution";
  EXPECT_LT(Pixel(41, 31).r, 200);
}

// A camera with a monitor look (the security screens) keeps exactly that
// look: the film pass does not run for it, with or without a PostProcess.
TEST_F(FilmGl, MonitorCameraKeepsItsOwnLook) {
  Camera* cam = MainCamera();
  Quad("Bright", {0, 0, -2}, {1, 1, 1}, {0.9f, 0.6f, 0.3f, 1});
  ScreenEffectPreset p = ScreenEffectPreset::Normal();
  p.noise = 0;  // the grain moves with time; the rest is the same frame to frame
  auto* fx = cam->gameObject().AddComponent<ScreenEffect>();
  fx->SetPreset(p);
  Frame();
  std::vector<Rgb> before;
  for (int x = 0; x < W; x += 16) before.push_back(Pixel(x, H / 2));
  cam->gameObject().AddComponent<PostProcess>();
  Frame();
  EXPECT_EQ(engine->GetSubsystem<Renderer>().stats().postPasses, 0);
  for (int x = 0, i = 0; x < W; x += 16, ++i) {
    Rgb a = before[static_cast<size_t>(i)], b = Pixel(x, H / 2);
    EXPECT_EQ(a.sum(), b.sum()) << "x " << x;
  }
}

TEST_F(FilmGl, ColourSplitOfAShockFadesOut) {
  Camera* cam = MainCamera();
  auto* film = cam->gameObject().AddComponent<PostProcess>();
  double now = engine->time().unscaledTime;
  EXPECT_FLOAT_EQ(film->AberrationAt(now), 0.0f);
  film->Shock(1.0f, 2.0f);
  struct Case {
    double after;
    float lo, hi;
  };
  const Case cases[] = {{0.0, 0.99f, 1.0f}, {1.0, 0.2f, 0.3f}, {1.9, 0.0f, 0.01f}, {2.5, 0.0f, 0.0f}};
  for (const Case& c : cases) {
    float a = film->AberrationAt(now + c.after);
    EXPECT_GE(a, c.lo) << c.after;
    EXPECT_LE(a, c.hi) << c.after;
  }
  film->Shock(0.3f, 1.0f);
  EXPECT_GT(film->AberrationAt(now), 0.99f) << "a weaker shock does not cut a stronger one short";
  // Drawn with the split on: the edges of a white bar on black fringe red on one side, blue on the other.
  cam->backgroundColor = {0, 0, 0, 1};
  film->vignette = 0;
  film->grain = 0;
  Quad("Bar", {1.7f, 0, -2}, {0.2f, 2, 1}, {1, 1, 1, 1});  // near the edge, where the split is widest
  film->Shock(1.0f, 100.0f);
  Frame();
  Shot("film-shock");
  bool redFringe = false, blueFringe = false;
  for (int x = W / 2; x < W; ++x) {
    Rgb p = Pixel(x, H / 2);
    redFringe |= p.r > p.b + 60;
    blueFringe |= p.b > p.r + 60;
  }
  EXPECT_TRUE(redFringe);
  EXPECT_TRUE(blueFringe);
}

// An image over the whole screen at the bottom of the interface (the game's
// darkened edges) is blended by the film pass instead of a pass of its own:
// the picture is the one the interface would have drawn, and what comes after
// it in the interface still draws where it belongs. An image that leaves part
// of the screen out stays with the interface.
TEST_F(FilmGl, FullScreenImageBlendedByTheFilmPassLooksTheSame) {
  // A sprite whose four texels have four alphas: a mirrored or shifted
  // mapping shows against the interface's own drawing.
  namespace fs = std::filesystem;
  fs::path root = fs::temp_directory_path() / ("lo_film_overlay_" + std::to_string(::getpid()));
  fs::create_directories(root / "sprites");
  const unsigned char px[2 * 2 * 4] = {255, 255, 255, 0, 255, 255, 255, 90, 255, 255, 255, 170, 255, 255, 255, 255};
  ASSERT_TRUE(stbi_write_png((root / "sprites" / "corners.png").string().c_str(), 2, 2, 4, px, 8));
  std::vector<std::string> oldRoots = Assets::Roots();
  Assets::AddRootFront(root.string());
  Camera* cam = MainCamera();
  auto* film = cam->gameObject().AddComponent<PostProcess>();
  film->grain = 0;  // the grain moves with time; the rest is the same frame to frame
  film->vignette = 0.5f;
  Quad("Bright", {0.3f, 0.1f, -2}, {0.8f, 0.5f, 1}, {0.9f, 0.6f, 0.3f, 1});
  struct Case {
    const char* name;
    const char* overlayRect;  // the image's rectTransform
    bool folded;
  };
  const Case cases[] = {
      {"whole screen", R"({"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]})", true},
      {"a pixel short at the top", R"({"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0], "sizeDelta": [0, -1]})",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Tinted blue, strongest where the sprite is opaque.
    SceneLoader::LoadJsonInto(*scene, Json::parse(std::string(R"({"objects": [
      {"name": "Canvas", "rectTransform": {}, "components": [{"type": "Canvas", "referenceResolution": [320, 180]}],
       "children": [
         {"name": "Overlay", "rectTransform": )") + c.overlayRect + R"(,
          "components": [{"type": "Image", "color": [0.1, 0.3, 0.9, 0.7], "sprite": "corners"}]},
         {"name": "Panel", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [40, 30]},
          "components": [{"type": "Image", "color": [1, 0, 0, 1]}]}]}]})"),
                              "overlay.json");
    SceneObject* canvas = scene->Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    engine->GetSubsystem<UiSystem>();
    const Renderer::Stats& stats = engine->GetSubsystem<Renderer>().stats();

    Renderer::SetFullScreenOverlayInFilmPass(false);
    Frame();
    int batchesAlone = stats.uiBatches;
    std::vector<Rgb> reference;
    for (int y = 1; y < H; y += 6)
      for (int x = 1; x < W; x += 6) reference.push_back(Pixel(x, y));

    Renderer::SetFullScreenOverlayInFilmPass(true);
    Frame();
    Shot(std::string("film-overlay-") + (c.folded ? "folded" : "kept"));
    EXPECT_EQ(stats.uiBatches, c.folded ? batchesAlone - 1 : batchesAlone);
    int worst = 0;
    size_t i = 0;
    for (int y = 1; y < H; y += 6)
      for (int x = 1; x < W; x += 6, ++i) {
        Rgb a = reference[i], b = Pixel(x, y);
        worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      }
    EXPECT_LE(worst, 2) << "the largest difference to the interface's own blend, in levels of 255";
    Rgb clear = Pixel(1, H - 2), opaque = Pixel(W - 2, 1), panel = Pixel(20, 15);
    EXPECT_GT(opaque.b, opaque.r + 60) << "the tint where the sprite is opaque";
    EXPECT_LT(clear.b, 120) << "the picture where it is clear";
    EXPECT_EQ(panel.r, 255) << "the panel after the image is drawn, on top";
    EXPECT_EQ(panel.b, 0);
    SceneObject::Destroy(canvas);
    Frame();
  }
  Assets::SetRoots(oldRoots);
  fs::remove_all(root);
}

// A model's mesh draws in its own colour; a broken one draws nothing and the
// frame goes on.
TEST_F(FilmGl, ModelMeshDrawsAndABrokenOneDrawsNothing) {
  Log::SetQuiet(true);
  std::vector<std::string> oldRoots = Assets::Roots();
  auto dir = std::filesystem::temp_directory_path() / ("lo_film_gl_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "models");
  std::vector<uint8_t> glb = test_models::TileGlb();
  std::ofstream(dir / "models" / "tile.glb", std::ios::binary)
      .write(reinterpret_cast<const char*>(glb.data()), static_cast<std::streamsize>(glb.size()));
  std::ofstream(dir / "models" / "broken.glb") << "glTF but not really";
  Assets::AddRootFront(dir.string());
  ModelMeshes::Clear();

  Camera* cam = MainCamera();
  cam->backgroundColor = {0, 0, 0, 1};
  cam->transform().SetLocalPosition({0, 3, 0});
  cam->transform().SetLocalEulerAngles({-90, 0, 0});  // looking down at the tile
  auto make = [&](const std::string& name, float x, const std::string& file) {
    SceneObject* o = scene->CreateObject(name);
    o->transform().SetLocalPosition({x, 0, 0});
    o->transform().SetLocalScale({0.4f, 1, 0.4f});
    auto* r = o->AddComponent<MeshRenderer>();
    r->model = file;
    r->modelMesh = "Tile";
    r->material.unlit = true;
    return r;
  };
  make("Good", -0.8f, "models/tile.glb");
  make("Broken", 0.8f, "models/broken.glb");
  LogCapture log;
  Frame();
  Frame();
  Shot("model-tile");
  Rgb good = Mean(W / 2 - 60, H / 2, 4);
  Rgb broken = Mean(W / 2 + 60, H / 2, 4);
  EXPECT_GT(good.r, 200) << "the tile in its material's red";
  EXPECT_LT(good.g, 30);
  EXPECT_LT(broken.sum(), 20) << "nothing where the broken model would be";
  int errors = 0;
  for (const LogLine& l : log.Lines()) errors += l.level == LogLevel::Error && l.text.find("broken.glb") != std::string::npos;
  EXPECT_EQ(errors, 1);

  ModelMeshes::Clear();
  Assets::SetRoots(oldRoots);
  std::filesystem::remove_all(dir);
  Log::SetQuiet(false);
}
