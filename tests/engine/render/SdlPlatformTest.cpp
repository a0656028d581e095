// The SDL backend on the offscreen video driver: events pushed into SDL's
// queue come out as engine input, focus and quit; screenshots, the save
// folder and the system language. Skipped where no GL ES 3 context can be made.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>

#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"

using namespace engine;

namespace {

// Focus changes in the order the probe was told of them. The list outlives a single test, so SetUp
// clears it.
std::vector<bool> g_focus;

class FocusProbe : public Component {
  LO_COMPONENT(FocusProbe)
 public:
  void OnApplicationFocus(bool hasFocus) override { g_focus.push_back(hasFocus); }
};

// Owns one window and one engine per test. TearDown shuts the engine down first, while the
// platform it is attached to is still open. The members are declared in the order that gives the
// destructors the same sequence: engine, then platform.
class SdlBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument 0 keeps a driver already named in the environment. This has to come before
    // Open, because SDL reads the variable when video starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    g_focus.clear();
    Reopen(true);
  }
  // Closes and opens again, since the touch scheme is an option of Open. SetUp comes through here
  // too, with nothing open yet. GTEST_SKIP returns from this function alone; as SetUp does nothing
  // after the call, gtest then leaves out the test body.
  void Reopen(bool touchScheme) {
    platform.Close();
    SdlPlatform::Options o;
    // The position checks depend on this 200 by 100 size: a finger at x = 0.25 is pixel 50, and
    // one at y = 0.2 is 20 pixels from the top, so 80 from the bottom.
    o.width = 200;
    o.height = 100;
    o.vsync = false;
    o.touchScheme = touchScheme;
    std::string error;
    if (!platform.Open(o, error)) GTEST_SKIP() << "no GL ES 3 context: " << error;
    // Opening a window can queue events of its own, such as shown or focus gained. They are thrown
    // away so that the first Pump sees just what the test pushed.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    platform.Attach(engine);
  }
  void TearDown() override {
    engine.Shutdown();
    platform.Close();
  }
  // One frame of input: what the run loop does before the engine's frame.
  void Pump() {
    // BeginFrame goes before the events, so what they set, such as GetKeyDown or the mouse delta,
    // lasts until the next Pump and can be checked in between.
    engine.input().BeginFrame();
    platform.PumpEvents(engine);
  }
  // SDL copies the event into its queue, so a local is enough. The modifiers stay zero; a test
  // that needs Alt builds its own event.
  static void Key(SDL_Scancode sc, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = sc;
    SDL_PushEvent(&e);
  }
  // x and y are fractions of the window from the top left, as SDL reports fingers. The touch id
  // tells the device: SDL_MOUSE_TOUCHID marks fingers that SDL makes out of the mouse, while 100
  // in these tests stands for a real touch screen.
  static void Finger(Uint32 type, SDL_TouchID touch, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.pressure = 1;
    SDL_PushEvent(&e);
  }
  static void Window(SDL_WindowEventID what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    SDL_PushEvent(&e);
  }

  SdlPlatform platform;
  Engine engine;
};

}  // namespace

TEST(SdlKeys, ScanCodesMapToTheGameKeys) {
  struct Case {
    SDL_Scancode sc;
    Key key;
  };
  // The mapping is not one to one: Escape and AC_BACK share a key, and CapsLock has none. SDL
  // numbers the digit row 1 to 9 and then 0, so a plain offset from 0 would go wrong; hence both
  // ends and the 0 are listed.
  const Case cases[] = {{SDL_SCANCODE_A, Key::A},           {SDL_SCANCODE_W, Key::W},
                        {SDL_SCANCODE_Z, Key::Z},           {SDL_SCANCODE_0, Key::Alpha0},
                        {SDL_SCANCODE_1, Key::Alpha1},      {SDL_SCANCODE_9, Key::Alpha9},
                        {SDL_SCANCODE_F1, Key::F1},         {SDL_SCANCODE_F12, Key::F12},
                        {SDL_SCANCODE_SPACE, Key::Space},   {SDL_SCANCODE_LSHIFT, Key::LeftShift},
                        {SDL_SCANCODE_ESCAPE, Key::Escape}, {SDL_SCANCODE_AC_BACK, Key::Escape},
                        {SDL_SCANCODE_MINUS, Key::Minus},   {SDL_SCANCODE_KP_MINUS, Key::KeypadMinus},
                        {SDL_SCANCODE_UP, Key::UpArrow},    {SDL_SCANCODE_CAPSLOCK, Key::None}};
  for (const Case& c : cases) EXPECT_EQ(SdlPlatform::MapScancode(c.sc), c.key) << SDL_GetScancodeName(c.sc);
}

TEST_F(SdlBackend, KeysGoDownAndUpOncePerPress) {
  Key(SDL_SCANCODE_W, true);
  Pump();
  EXPECT_TRUE(engine.input().GetKeyDown(Key::W));
  EXPECT_TRUE(engine.input().GetKey(Key::W));
  Key(SDL_SCANCODE_W, true, /*repeat=*/true);
  Pump();
  EXPECT_FALSE(engine.input().GetKeyDown(Key::W)) << "held keys repeat in SDL, not in the game";
  EXPECT_TRUE(engine.input().GetKey(Key::W));
  Key(SDL_SCANCODE_W, false);
  Pump();
  EXPECT_TRUE(engine.input().GetKeyUp(Key::W));
  EXPECT_FALSE(engine.input().GetKey(Key::W));
}

TEST_F(SdlBackend, TouchSchemeTurnsTheMouseFingerIntoATouchFromTheBottomLeft) {
  Finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 0, 0.25f, 0.2f);
  Pump();
  ASSERT_EQ(engine.input().touchCount(), 1);
  // t is read just until the next Pump. Later checks ask GetTouch again, because the touch has
  // moved on by then.
  const Touch& t = engine.input().GetTouch(0);
  EXPECT_EQ(t.phase, TouchPhase::Began);
  EXPECT_FLOAT_EQ(t.position.x, 50);
  EXPECT_FLOAT_EQ(t.position.y, 80) << "0.2 from the top of a 100-pixel window";
  Finger(SDL_FINGERMOTION, SDL_MOUSE_TOUCHID, 0, 0.5f, 0.2f);
  Pump();
  EXPECT_EQ(engine.input().GetTouch(0).phase, TouchPhase::Moved);
  // From 0.25 to 0.5 of 200 pixels is 100 - 50 = 50.
  EXPECT_FLOAT_EQ(engine.input().GetTouch(0).deltaPosition.x, 50);
  Finger(SDL_FINGERUP, SDL_MOUSE_TOUCHID, 0, 0.5f, 0.2f);
  Pump();
  EXPECT_EQ(engine.input().GetTouch(0).phase, TouchPhase::Ended);
  // An ended touch stays listed for one frame so the game can see it end. This Pump has no events
  // and drops it.
  Pump();
  EXPECT_EQ(engine.input().touchCount(), 0);
}

TEST_F(SdlBackend, FingersGetSmallIdsThatAreReusedWhenFree) {
  Finger(SDL_FINGERDOWN, 100, 9001, 0.1f, 0.1f);
  Finger(SDL_FINGERDOWN, 100, 9002, 0.9f, 0.9f);
  Pump();
  ASSERT_EQ(engine.input().touchCount(), 2);
  EXPECT_EQ(engine.input().GetTouch(0).fingerId, 0);
  EXPECT_EQ(engine.input().GetTouch(1).fingerId, 1);
  // The next Pump reports this finger as ended; its id 0 is free for the finger that comes down in
  // the Pump after that.
  Finger(SDL_FINGERUP, 100, 9001, 0.1f, 0.1f);
  Pump();
  Finger(SDL_FINGERDOWN, 100, 9003, 0.5f, 0.5f);
  Pump();
  ASSERT_EQ(engine.input().touchCount(), 2);
  // Touches are listed by arrival, not by id: 9002 has moved up to index 0 with its id 1, and 9003
  // follows at index 1 with the freed id 0.
  EXPECT_EQ(engine.input().GetTouch(1).fingerId, 0) << "the freed id comes back";
  Finger(SDL_FINGERMOTION, 100, 4242, 0.5f, 0.5f);  // a finger never seen going down
  Pump();
  EXPECT_EQ(engine.input().touchCount(), 2);
}

TEST_F(SdlBackend, DesktopSchemeIgnoresMouseMadeFingersButKeepsRealOnes) {
  // SetUp opened the platform with the touch scheme on, so it is opened again without it.
  Reopen(false);
  Finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 0, 0.5f, 0.5f);
  Pump();
  EXPECT_EQ(engine.input().touchCount(), 0);
  Finger(SDL_FINGERDOWN, 100, 1, 0.5f, 0.5f);
  Pump();
  EXPECT_EQ(engine.input().touchCount(), 1);
}

TEST_F(SdlBackend, MouseMovesUpwardsAndIgnoresTouchMadeMouseEvents) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = 0;
  e.motion.x = 30;
  e.motion.y = 10;
  e.motion.xrel = 4;
  e.motion.yrel = -3;  // SDL counts down the screen
  SDL_PushEvent(&e);
  SDL_Event b{};
  b.type = SDL_MOUSEBUTTONDOWN;
  b.button.which = 0;
  b.button.button = SDL_BUTTON_RIGHT;
  b.button.x = 30;
  b.button.y = 10;
  SDL_PushEvent(&b);
  Pump();
  // The window is 100 high, so 10 from the top is 90 from the bottom. The step of -3 turns to +3
  // for the same reason.
  EXPECT_EQ(engine.input().mousePosition(), (Vec2{30, 90}));
  EXPECT_EQ(engine.input().mouseDelta(), (Vec2{4, 3}));
  EXPECT_TRUE(engine.input().GetMouseButtonDown(1)) << "right button is button 1";

  // The same event again, now marked as made from a touch. Its xrel of 50 would show in the delta
  // if it got through, and a zero also shows that the last frame's (4, 3) is not carried over.
  e.motion.which = SDL_TOUCH_MOUSEID;
  e.motion.xrel = 50;
  SDL_PushEvent(&e);
  Pump();
  EXPECT_EQ(engine.input().mouseDelta(), (Vec2{0, 0})) << "a finger's copy as a mouse is dropped";
}

TEST_F(SdlBackend, LosingFocusLetsGoOfEverythingAndTellsTheGame) {
  Scene* s = engine.CreateEmptyScene("focus");
  s->CreateObject("probe")->AddComponent<FocusProbe>();
  Key(SDL_SCANCODE_A, true);
  Finger(SDL_FINGERDOWN, 100, 1, 0.5f, 0.5f);
  Pump();
  ASSERT_TRUE(engine.input().GetKey(Key::A));
  // No key-up or finger-up is pushed. The platform has to release A and cancel the touch by
  // itself, since their real ends may go to another window.
  Window(SDL_WINDOWEVENT_FOCUS_LOST);
  Pump();
  EXPECT_FALSE(engine.input().GetKey(Key::A));
  EXPECT_TRUE(engine.input().GetKeyUp(Key::A));
  // Like an ended touch, a cancelled one is still listed for this frame, so the game can react to
  // it.
  ASSERT_EQ(engine.input().touchCount(), 1);
  EXPECT_EQ(engine.input().GetTouch(0).phase, TouchPhase::Canceled);
  Window(SDL_WINDOWEVENT_FOCUS_GAINED);
  Pump();
  EXPECT_EQ(g_focus, (std::vector<bool>{false, true}));
}

TEST_F(SdlBackend, InTheBackgroundNothingIsDrawn) {
  Scene* s = engine.CreateEmptyScene("background");
  s->CreateObject("Cam")->AddComponent<Camera>();
  engine.Frame(1.0f / 60.0f);
  // The count of 1 comes first, so that the 0 below is known to come from being in the background
  // and not from a camera that never drew.
  ASSERT_EQ(engine.GetSubsystem<Renderer>().stats().cameras, 1);
  SDL_Event e{};
  e.type = SDL_APP_WILLENTERBACKGROUND;
  SDL_PushEvent(&e);
  Pump();
  EXPECT_TRUE(platform.inBackground());
  engine.Frame(1.0f / 60.0f);
  EXPECT_EQ(engine.GetSubsystem<Renderer>().stats().cameras, 0);
  e.type = SDL_APP_DIDENTERFOREGROUND;
  SDL_PushEvent(&e);
  Pump();
  EXPECT_FALSE(platform.inBackground());
  engine.Frame(1.0f / 60.0f);
  EXPECT_EQ(engine.GetSubsystem<Renderer>().stats().cameras, 1);
}

TEST_F(SdlBackend, F11AndAltEnterToggleFullscreenAndTheGameSeesNeitherKey) {
  ASSERT_FALSE(platform.fullscreen());
  Key(SDL_SCANCODE_F11, true);
  Pump();
  EXPECT_TRUE(platform.fullscreen());
  EXPECT_FALSE(engine.input().GetKeyDown(engine::Key::F11)) << "the window's key, not the game's";
  Key(SDL_SCANCODE_F11, false);
  Pump();
  // Built by hand because Key sets no modifier. The window is fullscreen from F11 at this point,
  // so this toggle has to bring it back.
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.scancode = SDL_SCANCODE_RETURN;
  e.key.keysym.mod = KMOD_LALT;
  SDL_PushEvent(&e);
  Pump();
  EXPECT_FALSE(platform.fullscreen());
  EXPECT_FALSE(engine.input().GetKeyDown(engine::Key::Return)) << "Alt+Enter does not also press Enter";
  Key(SDL_SCANCODE_RETURN, true);
  Pump();
  EXPECT_TRUE(engine.input().GetKeyDown(engine::Key::Return)) << "Enter alone is the game's";
  EXPECT_FALSE(platform.fullscreen());
  // The interface follows the window's new size at once.
  EXPECT_EQ(engine.input().screenSize().x, static_cast<float>(platform.drawableWidth()));
}

TEST_F(SdlBackend, QuitEventAsksTheEngineToQuit) {
  SDL_Event q{};
  q.type = SDL_QUIT;
  SDL_PushEvent(&q);
  // Both events wait in the same queue. With inputToo false the quit must be acted on and the key
  // press must not reach the input, so Pump, which passes no such flag, is not used.
  Key(SDL_SCANCODE_D, true);
  engine.input().BeginFrame();
  platform.PumpEvents(engine, /*inputToo=*/false);
  EXPECT_TRUE(engine.quitRequested);
  EXPECT_FALSE(engine.input().GetKey(Key::D)) << "a replay brings its own input";
}

TEST_F(SdlBackend, ScreenshotWritesTheDrawnFrame) {
  Scene* s = engine.CreateEmptyScene("shot");
  SceneObject* o = s->CreateObject("Cam");
  auto* cam = o->AddComponent<Camera>();
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = {1, 0, 0, 1};
  Pump();
  // The picture is taken from what this frame drew, so the frame has to run before Screenshot.
  engine.Frame(1.0f / 60.0f);
  std::string path = (std::filesystem::temp_directory_path() / "lo-render-shot.png").string();
  ASSERT_TRUE(platform.Screenshot(path));
  int w = 0, h = 0, n = 0;
  // The 4 asks for RGBA whatever the file holds; n gets the file's own channel count. The result
  // must be freed with stbi_image_free.
  unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, platform.drawableWidth());
  EXPECT_EQ(h, platform.drawableHeight());
  EXPECT_GT(px[0], 250);
  EXPECT_LT(px[1], 5);
  EXPECT_EQ(px[3], 255);
  stbi_image_free(px);
  std::filesystem::remove(path);
  EXPECT_FALSE(platform.Screenshot("/nonexistent-dir/x/shot.png")) << "a failed write is reported";
}

TEST(SdlPlaces, PrefPathIsTheGamesFolderUnderTheUsersData) {
  auto dir = std::filesystem::temp_directory_path() / "lo-pref-test";
  // A folder left from an earlier run would make the is_directory check pass without anything
  // having been created.
  std::filesystem::remove_all(dir);
  setenv("XDG_DATA_HOME", dir.c_str(), 1);
  std::string p = SdlPlatform::DefaultPrefPath();
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(p, (dir / "LastOrder" / "LastOrder").string() + "/");
  EXPECT_TRUE(std::filesystem::is_directory(p)) << "created on the way";
  std::filesystem::remove_all(dir);
}

TEST(SdlPlaces, LanguageCodeIsTheLanguagePartOfTheFirstLocale) {
  struct Case {
    const char* lang;
    const char* code;
  };
  // The code ends before the underscore or dot and is lower-cased, so EN_us gives en. C and POSIX
  // name no language and give an empty code.
  const Case cases[] = {{"ru_RU.UTF-8", "ru"}, {"tr_TR", "tr"}, {"pt_BR.UTF-8", "pt"},
                        {"EN_us", "en"},       {"C", ""},       {"POSIX", ""}};
  // The values are copied, since setenv may invalidate what getenv returned. Afterwards the old
  // pointers serve just to tell an unset variable from an empty one.
  const char* oldLang = getenv("LANG");
  std::string saved = oldLang ? oldLang : "";
  const char* oldLanguage = getenv("LANGUAGE");
  std::string savedLanguage = oldLanguage ? oldLanguage : "";
  // LANGUAGE can name preferred languages too, so it is cleared to let LANG decide alone.
  unsetenv("LANGUAGE");
  SdlPlatform p;
  for (const Case& c : cases) {
    setenv("LANG", c.lang, 1);
    EXPECT_EQ(p.PreferredLanguageCode(), c.code) << c.lang;
  }
  if (oldLang)
    setenv("LANG", saved.c_str(), 1);
  else
    unsetenv("LANG");
  if (oldLanguage) setenv("LANGUAGE", savedLanguage.c_str(), 1);
}
