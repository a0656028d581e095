/*
 * Checks the list of textured triangles that the interface builds for the renderer, and the images
 * those triangles refer to. A fixture loads two canvases and runs one frame; the tests then change
 * components, build the list again and compare batches, colours, positions and uv. Quads that
 * follow one another with the same texture share a batch, so the batch order shows both the draw
 * order and where the texture changes. Other tests cover sprite loading and release, the font
 * atlas, built-in shapes and the warnings for content that can't be shown.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "UiFixture.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/render/RenderTargetIds.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

using namespace uitest;

namespace {

// Half of the reference size: canvas scale 0.5. Front comes first in the file
// but sorts above Back.
const char* kScene = R"({"objects": [
  {"name": "Front", "rectTransform": {}, "components": [{"type": "Canvas", "sortingOrder": 1}],
   "children": [{"name": "Blue", "rectTransform": {"sizeDelta": [200, 100]},
                 "components": [{"type": "Image", "color": [0, 0, 1, 1]}]}]},
  {"name": "Back", "rectTransform": {}, "components": [{"type": "Canvas"}],
   "children": [
     {"name": "Red", "rectTransform": {"sizeDelta": [200, 100]}, "components": [{"type": "Image", "color": [1, 0, 0, 1]}],
      "children": [{"name": "Green", "rectTransform": {"sizeDelta": [20, 20]},
                    "components": [{"type": "Image", "color": [0, 1, 0, 1]}]}]},
     {"name": "Faded", "rectTransform": {"anchoredPosition": [-500, 0]},
      "components": [{"type": "CanvasGroup", "alpha": 0.5}],
      "children": [{"name": "Inner", "rectTransform": {}, "components": [{"type": "CanvasGroup", "alpha": 0.5}],
                    "children": [{"name": "Dim", "rectTransform": {"sizeDelta": [10, 10]},
                                  "components": [{"type": "Image", "color": [1, 1, 1, 0.8]}]}]}]},
     {"name": "Caption", "rectTransform": {"anchoredPosition": [0, -300], "sizeDelta": [600, 80]},
      "components": [{"type": "Text", "text": "Gece vardiyası"}]},
     {"name": "Below", "rectTransform": {"anchoredPosition": [0, -400], "sizeDelta": [50, 50]},
      "components": [{"type": "Image", "color": [1, 1, 0, 1]}]},
     {"name": "Hidden", "active": false, "rectTransform": {}, "components": [{"type": "Image"}]},
     {"name": "Camera View", "rectTransform": {"anchoredPosition": [500, 0], "sizeDelta": [100, 100]},
      "components": [{"type": "Image", "renderTarget": "SecurityCam"}]}]}]})";

struct DrawListTest : UiFixture {
  void SetUp() override {
    // The size is set before the scene loads and the first frame runs, and it matches the size
    // that the tests pass to BuildDrawList.
    engine.input().SetScreenSize({960, 540});
    Load(kScene);
    Frame();
  }
  // The colour sequence of the draw, one entry per quad's first vertex.
  static std::vector<Color> QuadColors(const UiDrawList& list, int texture) {
    std::vector<Color> c;
    for (auto& b : list.batches)
      if (b.texture == texture)
        for (size_t i = 0; i < b.vertices.size(); i += 6) c.push_back(b.vertices[i].color);
    return c;
  }
};

}  // namespace

TEST_F(DrawListTest, CanvasesSortByOrderThenHierarchyInScreenPixels) {
  UiDrawList list = ui().BuildDrawList({960, 540});
  std::vector<int> textures;
  for (auto& b : list.batches) textures.push_back(b.texture);
  int cam = RenderTargetIds::IdOf("SecurityCam");
  // Back: red, green, dim (white), caption (font), below (white), camera; then Front: blue.
  EXPECT_EQ(textures, (std::vector<int>{UiSystem::WHITE_TEXTURE, UiSystem::FONT_TEXTURE, UiSystem::WHITE_TEXTURE, cam,
                                        UiSystem::WHITE_TEXTURE}));
  std::vector<Color> colors = QuadColors(list, UiSystem::WHITE_TEXTURE);
  // The five are red, green, dim, below and blue. Hidden is inactive and adds nothing, and the
  // camera image has a texture of its own.
  ASSERT_EQ(colors.size(), 5u);
  EXPECT_EQ(colors[0], (Color{1, 0, 0, 1})) << "parent before child";
  EXPECT_EQ(colors[1], (Color{0, 1, 0, 1}));
  EXPECT_NEAR(colors[2].a, 0.8f * 0.5f * 0.5f, 1e-6f) << "nested group alphas multiply into the colour's";
  EXPECT_EQ(colors[3], (Color{1, 1, 0, 1}));
  EXPECT_EQ(colors[4], (Color{0, 0, 1, 1})) << "the higher sorting order draws last";

  // Red's quad: 200x100 units at the centre, half size in pixels.
  const auto& v = list.batches[0].vertices;
  // The bounds start inside out, so the first vertex replaces all four of them.
  float x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
  for (int i = 0; i < 6; ++i) {
    x0 = std::min(x0, v[i].position.x), x1 = std::max(x1, v[i].position.x);
    y0 = std::min(y0, v[i].position.y), y1 = std::max(y1, v[i].position.y);
  }
  // The screen centre is (480, 270). At scale 0.5 the quad is 100 by 50 pixels, so it spans 480 -
  // 50 to 480 + 50 and 270 - 25 to 270 + 25.
  EXPECT_NEAR(x0, 430, 1e-3f);
  EXPECT_NEAR(x1, 530, 1e-3f);
  EXPECT_NEAR(y0, 245, 1e-3f);
  EXPECT_NEAR(y1, 295, 1e-3f);

  // The camera image keeps the target's row order (first row at the bottom).
  const auto& camQuad = list.batches[3].vertices;
  ASSERT_EQ(camQuad.size(), 6u);
  EXPECT_EQ(camQuad[0].uv, (Vec2{0, 0}));
  // The texture id leads back to the target's name, so a reader of the list can find out which
  // target a batch shows.
  EXPECT_EQ(ui().RenderTargetName(cam), "SecurityCam");
}

TEST_F(DrawListTest, FadedDisabledAndPersistentContent) {
  // Builds a fresh list on each call, so the count reflects the component changes made just before
  // it.
  auto count = [&] {
    UiDrawList list = ui().BuildDrawList({960, 540});
    return QuadColors(list, UiSystem::WHITE_TEXTURE).size();
  };
  ASSERT_EQ(count(), 5u);
  // Only the outer group is changed. The inner one keeps 0.5, but the product is 0, so Dim drops
  // out.
  Get<CanvasGroup>("Back/Faded")->SetAlpha(0);
  EXPECT_EQ(count(), 4u) << "a fully faded branch is left out";
  Get<Image>("Back/Below")->SetEnabled(false);
  EXPECT_EQ(count(), 3u);
  Get<Canvas>("Front")->SetEnabled(false);
  EXPECT_EQ(count(), 2u) << "a disabled canvas draws nothing";

  // A canvas that survives scene loads draws above the scene's at equal order.
  SceneObject* loading = Obj("Front");
  Get<Canvas>("Front")->SetEnabled(true);
  // The order has to equal Back's for this check to mean anything: at 1, Front would draw last
  // anyway. At 0 its earlier place in the file would put it first, so only its persistence can put
  // blue last.
  Get<Canvas>("Front")->SetSortingOrder(0);
  loading->DontDestroyOnLoad();
  UiDrawList list = ui().BuildDrawList({960, 540});
  EXPECT_EQ(QuadColors(list, UiSystem::WHITE_TEXTURE).back(), (Color{0, 0, 1, 1}));
}

// The list is rebuilt in place from last frame's batches: whatever the batches
// held before must not leak into a list of another shape.
TEST_F(DrawListTest, ARebuiltListHoldsOnlyThisFramesTriangles) {
  // Flattens a list into plain floats, the texture id of a batch followed by eight values per
  // vertex, so that two lists can be compared exactly with one vector comparison.
  auto vertexData = [](const UiDrawList& l) {
    std::vector<float> v;
    for (auto& b : l.batches) {
      v.push_back(static_cast<float>(b.texture));
      for (const UiVertex& x : b.vertices)
        v.insert(v.end(), {x.position.x, x.position.y, x.uv.x, x.uv.y, x.color.r, x.color.g, x.color.b, x.color.a});
    }
    return v;
  };
  const UiDrawList first = ui().BuildDrawList({960, 540});  // a copy, kept across the rebuilds
  ASSERT_EQ(first.batches.size(), 5u);

  // Without the caption the white quads around it run together into fewer, longer batches.
  Get<Text>("Back/Caption")->SetEnabled(false);
  // Held by reference, unlike the copy above, so it has to be read before the next BuildDrawList
  // call.
  const UiDrawList& merged = ui().BuildDrawList({960, 540});
  int cam = RenderTargetIds::IdOf("SecurityCam");
  std::vector<int> textures;
  for (auto& b : merged.batches) textures.push_back(b.texture);
  // Red, green, dim and below now follow one another and form one batch. The camera image still
  // separates them from Front's blue quad, so five batches become three.
  EXPECT_EQ(textures, (std::vector<int>{UiSystem::WHITE_TEXTURE, cam, UiSystem::WHITE_TEXTURE}));
  EXPECT_EQ(merged.batches[0].vertices.size(), 4u * 6) << "red, green, dim and below; nothing left over";
  EXPECT_EQ(merged.batches[1].vertices.size(), 6u);
  EXPECT_EQ(QuadColors(merged, UiSystem::WHITE_TEXTURE).size(), 5u);

  // The list now grows from three batches back to five, the opposite change of shape, and storage
  // that held the merged quads is filled with other content.
  Get<Text>("Back/Caption")->SetEnabled(true);
  EXPECT_EQ(vertexData(ui().BuildDrawList({960, 540})), vertexData(first)) << "back to the first frame's list exactly";
  EXPECT_EQ(vertexData(ui().BuildDrawList({960, 540})), vertexData(first)) << "and again, from reused storage";
}

// Once the renderer holds a sprite, the interface may free its pixels; a
// renderer that lost its copy gets them decoded again.
TEST_F(DrawListTest, AReleasedSpriteKeepsItsShapeAndDecodesAgainOnRequest) {
  namespace fs = std::filesystem;
  // The process id in the name keeps test runs at the same time out of each other's directory.
  fs::path root = fs::temp_directory_path() / ("lo-ui-release-" + std::to_string(getpid()));
  fs::create_directories(root / "sprites");
  const unsigned char px[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
  // The last argument is the row stride in bytes: 2 pixels of 4 channels make 8.
  ASSERT_TRUE(stbi_write_png((root / "sprites" / "dot.png").string().c_str(), 2, 2, 4, px, 8));
  auto oldRoots = Assets::Roots();
  // The temporary root goes in front so that its sprites are found before those of the other
  // roots.
  Assets::AddRootFront(root.string());

  // One sprite comes from a file and the other is built in, so both ways of producing pixels again
  // are covered.
  for (const char* name : {"dot", SpriteLibrary::BUILTIN_RING}) {
    SCOPED_TRACE(name);
    int id = ui().SpriteId(name);
    const UiImage* image = ui().SpriteImage(id);
    ASSERT_NE(image, nullptr);
    // This has to be a copy: the release empties the stored image, and its pixels are needed below
    // for the comparison.
    const UiImage before = *image;
    ASSERT_FALSE(before.pixels.empty());
    ui().ReleaseSpritePixels(id);
    image = ui().SpriteImage(id);
    EXPECT_TRUE(image->pixels.empty()) << "not decoded again by a plain look-up";
    // Clearing a vector leaves its capacity in place, so an empty pixel array alone would not show
    // that the memory was freed.
    EXPECT_EQ(image->pixels.capacity(), 0u) << "the memory itself is given back";
    EXPECT_EQ(image->width, before.width);
    EXPECT_EQ(image->height, before.height);
    EXPECT_EQ(image->version, before.version) << "a renderer's copy of this version stays current";
    // This look-up, unlike the plain one, brings the pixels back. The version must not change, or
    // a renderer would take its valid copy for an outdated one.
    image = ui().SpriteImageWithPixels(id);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixels, before.pixels);
    EXPECT_EQ(image->version, before.version);
  }

  // The roots outlive this test, so the old ones are put back before the directory is deleted.
  Assets::SetRoots(oldRoots);
  fs::remove_all(root);
}

TEST_F(DrawListTest, SpritesLoadByNameAndMissingOnesDrawWhite) {
  namespace fs = std::filesystem;
  fs::path root = fs::temp_directory_path() / ("lo-ui-sprites-" + std::to_string(getpid()));
  fs::create_directories(root / "sprites");
  const unsigned char px[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
  ASSERT_TRUE(stbi_write_png((root / "sprites" / "dot.png").string().c_str(), 2, 2, 4, px, 8));
  // This file exists but can't be decoded, a different case from a sprite with no file at all.
  std::ofstream((root / "sprites" / "broken.png").string()) << "not a picture";
  auto oldRoots = Assets::Roots();
  Assets::AddRootFront(root.string());

  LogCapture logs;
  Log::SetQuiet(true);
  auto* img = Get<Image>("Back/Below");
  img->SetSprite(Sprite("dot"));
  int dot = ui().SpriteId("dot");
  // Ids of loaded sprites start at FIRST_SPRITE_ID, so this also shows that the name did not fall
  // back to the white texture.
  EXPECT_GE(dot, SpriteLibrary::FIRST_SPRITE_ID);
  EXPECT_EQ(ui().SpriteId("dot"), dot) << "one id per name";
  const UiImage* image = ui().SpriteImage(dot);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 2);
  EXPECT_EQ(image->channels, 4);
  EXPECT_EQ(std::vector<uint8_t>(image->pixels.begin(), image->pixels.end()), std::vector<uint8_t>(px, px + 16));

  UiDrawList list = ui().BuildDrawList({960, 540});
  // Points into list, so it is valid only until list is assigned again further down.
  const UiBatch* spriteBatch = nullptr;
  for (auto& b : list.batches)
    if (b.texture == dot) spriteBatch = &b;
  ASSERT_NE(spriteBatch, nullptr);
  // The first vertex has v = 1 here but v = 0 for a camera image, because the rows of the two are
  // stored in opposite order.
  EXPECT_EQ(spriteBatch->vertices[0].uv, (Vec2{0, 1})) << "image files start at the top row";
  EXPECT_EQ(logs.Count(LogLevel::Warning), 0);

  img->SetSprite(Sprite("no_such_icon"));
  // The name is set twice, then looked up, and still only one warning may be logged.
  img->SetSprite(Sprite("no_such_icon"));
  EXPECT_EQ(ui().SpriteId("no_such_icon"), UiSystem::WHITE_TEXTURE);
  EXPECT_EQ(logs.Count(LogLevel::Warning), 1) << "warned once";
  EXPECT_TRUE(logs.Contains(LogLevel::Warning, "sprite 'no_such_icon' not found"));
  list = ui().BuildDrawList({960, 540});
  EXPECT_EQ(QuadColors(list, UiSystem::WHITE_TEXTURE).size(), 5u) << "drawn white, in its place";

  const UiImage* broken = ui().SpriteImage(ui().SpriteId("broken"));
  ASSERT_NE(broken, nullptr);
  // An undecodable file still yields an image, one pixel wide, so callers get something to draw
  // along with the warning.
  EXPECT_EQ(broken->width, 1);
  EXPECT_TRUE(logs.Contains(LogLevel::Warning, "sprites/broken.png"));
  // The font atlas has a texture id but is not a sprite, so looking it up as one gives null.
  EXPECT_EQ(ui().SpriteImage(UiSystem::FONT_TEXTURE), nullptr);

  Log::SetQuiet(false);
  Assets::SetRoots(oldRoots);
  fs::remove_all(root);
}

TEST_F(DrawListTest, TheFontAtlasIsOneChannelWithInk) {
  const UiImage& atlas = ui().FontAtlasWithPixels();
  EXPECT_EQ(atlas.channels, 1);
  ASSERT_GT(atlas.width, 0);
  size_t ink = 0;
  // The comparison adds 1 for each texel above half coverage. An atlas that has a size but no
  // drawn letters would fail the check below.
  for (uint8_t p : atlas.pixels) ink += p > 128;
  EXPECT_GT(ink, 10000u);
  EXPECT_GT(atlas.version, 0u);
}

TEST_F(DrawListTest, ContentTheInterfaceCannotShowIsReported) {
  LogCapture logs;
  Log::SetQuiet(true);
  Load(R"({"objects": [
    {"name": "Flat", "transform": {}, "components": [{"type": "Canvas"}]},
    {"name": "Panel", "rectTransform": {}, "components": [{"type": "Canvas"}],
     "children": [{"name": "Loose", "transform": {}, "components": [{"type": "Image"}]},
                  {"name": "Sign", "rectTransform": {"sizeDelta": [800, 100]},
                   "components": [{"type": "Text", "text": "日本 and 日"}]}]}]})");
  EXPECT_TRUE(logs.Contains(LogLevel::Warning, "canvas 'Flat' has a plain transform"));
  EXPECT_TRUE(logs.Contains(LogLevel::Warning, "Image on 'Loose' is under a canvas but has a plain transform"));
  ui().BuildDrawList({960, 540});
  // The second build must add no warnings. The total is four: two from loading the misplaced
  // objects, and one for each of the two distinct missing letters, although one of them occurs
  // twice in the text.
  ui().BuildDrawList({960, 540});
  EXPECT_TRUE(logs.Contains(LogLevel::Warning, "text on 'Sign' uses U+65E5"));
  EXPECT_TRUE(logs.Contains(LogLevel::Warning, "U+672C"));
  EXPECT_EQ(logs.Count(LogLevel::Warning), 4) << "each missing letter is reported once";
  Log::SetQuiet(false);
}

TEST_F(DrawListTest, RoundShapesAreBuiltIn) {
  LogCapture logs;
  for (const char* name : {SpriteLibrary::BUILTIN_CIRCLE, SpriteLibrary::BUILTIN_RING}) {
    int id = ui().SpriteId(name);
    ASSERT_GE(id, SpriteLibrary::FIRST_SPRITE_ID) << name;
    const UiImage* img = ui().SpriteImage(id);
    ASSERT_NE(img, nullptr);
    const int n = img->width;
    ASSERT_EQ(n, SpriteLibrary::BUILTIN_SIZE);
    // Rows are n pixels wide with four bytes per pixel, and alpha is the last of the four: pixel
    // (1, 0) has its alpha at index 1 * 4 + 3 = 7.
    auto alpha = [&](int x, int y) { return img->pixels[(static_cast<size_t>(y) * n + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0) << name << ": corners are clear";
    EXPECT_EQ(alpha(n / 2, 2), 255) << name << ": the rim is solid";
    // Converting to std::string makes this compare the text; two plain char pointers would be
    // compared by address.
    EXPECT_EQ(alpha(n / 2, n / 2), std::string(name) == SpriteLibrary::BUILTIN_CIRCLE ? 255 : 0)
        << name << ": the centre is filled only for the disc";
  }
  // A name that was searched for and not found would log a warning, as the missing sprite does in
  // the test above.
  EXPECT_EQ(logs.Count(LogLevel::Warning), 0) << "no file is looked for";
}
