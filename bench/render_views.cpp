// Pictures of the same views of the real game, made the same way every time
// (fixed seed, fixed 1/60 s steps, scripted look), so that two builds of the
// renderer can be compared picture by picture:
//   bench_render_views --out DIR [--assets A] [--only VIEW,VIEW...]
//                                            writes street, kiosk, nightvision,
//                                            creature, screamer, loading, the items in
//                                            the hand (hand_*.png), and the people and
//                                            monsters: visitor, visitors, dressed, monster,
//                                            creature1, creature3, doorcreature,
//                                            screamer2 and dancer .png (--only: just
//                                            those views); with --assets, the game's
//                                            assets are looked for in A first (an
//                                            older copy, to compare)
//   bench_render_views --compare DIR_A DIR_B per view: mean and largest
//                                            difference, share of pixels off by
//                                            more than 8, and a diff_*.png in DIR_B
// Needs a GL ES 3 context (SDL_VIDEODRIVER=offscreen works).
#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>
#pragma GCC diagnostic pop
#include <stb_image.h>

#include "app/Runner.h"
#include "engine/core/Log.h"
#include "engine/data/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/data/SceneLoader.h"
#include "game/devices/Door.h"
#include "game/devices/DoorLock.h"
#include "game/devices/SecureDisplayManager.h"
#include "game/kiosk/CollectItem.h"
#include "game/kiosk/RaycastInteractor.h"
#include "game/player/FirstPersonCharacter.h"
#include "game/player/LinkToPlayerInScene.h"
#include "game/visitors/EnemyUnderGround.h"
#include "game/visitors/Scream.h"
#include "game/visitors/VisitorLook.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

constexpr int kWidth = 1280, kHeight = 720;
std::string g_assets;  // looked in first, when set

struct Run {
  std::unique_ptr<lastorder::Session> session;
  fs::path data;
  Engine& e() { return session->engine(); }
  Scene& scene() { return *e().activeScene(); }

  // `lives`: the lives a returning player left the last night with (0: full).
  // `loading`: where to write a picture of the loading view on the way (none if empty).
  bool Start(bool insideKiosk, int lives = 0, const fs::path& loading = {}) {
    data = fs::temp_directory_path() / ("lo_views_" + std::to_string(::getpid()));
    fs::remove_all(data);
    fs::create_directories(data);
    if (insideKiosk && lives > 0)
      std::ofstream(data / "preferences.json")
          << R"({"Saves": "{\"OnboardingEnded\":\"1\",\"HealthCount\":\")" << lives << R"(\"}"})";
    else if (insideKiosk)
      std::ofstream(data / "preferences.json") << R"({"Saves": "{\"OnboardingEnded\":\"1\"}"})";
    lastorder::Options o;
    o.seed = 7;
    o.width = kWidth;
    o.height = kHeight;
    o.controls = "desktop";
    o.dataDir = data.string();
    o.assetsDir = g_assets;
    session = std::make_unique<lastorder::Session>(o);
    std::string error;
    if (!session->Start(error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return false;
    }
    for (int i = 0; i < 600 && !session->MainSceneReady(); ++i) {
      if (i == 20 && !loading.empty()) Shot(loading);
      Frame();
    }
    return session->MainSceneReady();
  }
  ~Run() {
    session.reset();
    fs::remove_all(data);
  }
  // A fixed step without the window's clock, so both builds see the same frames.
  void Frame(const std::function<void(Input&)>& script = nullptr) {
    e().input().BeginFrame();
    if (script) script(e().input());
    e().Frame(1.0f / 60.0f);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  static float Wrap(float d) {
    while (d > 180) d -= 360;
    while (d < -180) d += 360;
    return d;
  }
  static Vec2 Angles(Vec3 d) {
    return {std::atan2(-d.x, -d.z) * RAD2DEG, std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * RAD2DEG};
  }
  // Turns the view onto a point with the mouse, for a fixed number of frames.
  void LookAt(Vec3 target, int frames) {
    for (int i = 0; i < frames; ++i)
      Frame([&](Input& in) {
        // The mouse turns the view only while the cursor is captured (a tutorial window frees it).
        in.cursorLockState = CursorLockMode::Locked;
        Transform& cam = Camera::main()->transform();
        Vec2 want = Angles(target - cam.position()), have = Angles(cam.forward());
        Vec2 px{std::clamp(-Wrap(want.x - have.x) * 3.0f, -40.0f, 40.0f),
                std::clamp((want.y - have.y) * 3.0f, -40.0f, 40.0f)};
        in.MouseMove(in.mousePosition(), px);
      });
  }
  bool Shot(const fs::path& png) {
    Frame();  // drawn, not yet presented: the back buffer holds it
    std::vector<unsigned char> px(static_cast<size_t>(kWidth) * kHeight * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    stbi_flip_vertically_on_write(1);
    bool ok = stbi_write_png(png.string().c_str(), kWidth, kHeight, 4, px.data(), kWidth * 4) != 0;
    std::printf("%s %s\n", ok ? "wrote" : "could not write", png.string().c_str());
    return ok;
  }
};

template <class T>
T* Find(Scene& s, const std::string& path) {
  SceneObject* o = s.Find(path);
  return o ? o->GetComponent<T>() : nullptr;
}

// The views asked for with --only (all when empty).
std::vector<std::string> g_only;
bool Want(const std::string& view) {
  return g_only.empty() || std::find(g_only.begin(), g_only.end(), view) != g_only.end();
}

int Shoot(const fs::path& out) {
  fs::create_directories(out);
  Log::SetQuiet(true);
  bool ok = true;
  if (Want("street")) {
    Run r;  // a new player in the street by the kiosk (and the loading view before it)
    ok = r.Start(false, 0, out / "loading.png") && (r.Frames(120), r.Shot(out / "street.png")) && ok;
  }
  if (Want("kiosk")) {
    Run r;  // a returning player inside the kiosk
    ok = r.Start(true) && (r.Frames(120), r.Shot(out / "kiosk.png")) && ok;
  }
  // A returning player inside the kiosk, holding an item (put in the hand as the look ray does).
  for (const char* item : {"cola", "coffee", "lavash", "meat"}) {
    if (!Want(std::string("hand_") + item)) continue;
    Run r;
    if (!r.Start(true)) {
      ok = false;
      continue;
    }
    auto* ray = r.scene().FindComponent<RaycastInteractor>();
    SceneObject* o = SceneLoader::Instantiate(TemplateRef{std::string("templates/items/") + item + ".json"},
                                              Camera::main()->transform().position(), Quat::Identity(), r.scene());
    auto* collect = o ? o->GetComponent<CollectItem>() : nullptr;
    if (!ray || !collect) {
      std::fprintf(stderr, "cannot put %s in the hand\n", item);
      ok = false;
      continue;
    }
    r.Frames(2);
    collect->GiveRaycaster(ray);
    collect->TakeToHand();
    r.Frames(60);
    ok = r.Shot(out / (std::string("hand_") + item + ".png")) && ok;
  }
  if (Want("nightvision")) {
    Run r;  // the security monitor's camera view with night vision on
    if (r.Start(true)) {
      auto* manager = Find<SecureDisplayManager>(r.scene(), "SecureDisplayManager");
      auto* night = Find<Button>(r.scene(), "CameraViewCanvas/NightVisionButton");
      if (manager && night) {
        manager->EnableCamera();
        r.Frames(2);
        night->Click();
        r.Frames(60);
        ok = r.Shot(out / "nightvision.png") && ok;
      } else {
        std::fprintf(stderr, "no security monitor in the scene\n");
        ok = false;
      }
    }
  }
  if (Want("creature")) {
    Run r;  // the creature fully out of the ground, seen from the street
    if (r.Start(false)) {
      auto* enemy = Find<EnemyUnderGround>(r.scene(), "EnemyUnderGround");
      if (enemy) {
        enemy->SetEnemyHight(enemy->stageCount() - 1);
        r.LookAt(enemy->transform().position() + Vec3{0, 1.2f, 0}, 150);
        ok = r.Shot(out / "creature.png") && ok;
      } else {
        std::fprintf(stderr, "no creature in the scene\n");
        ok = false;
      }
    }
  }
  if (Want("screamer")) {
    Run r;  // a screamer brought out by the lamp, looked at
    if (r.Start(false)) {
      SceneObject* o = r.scene().Find("ScreamerBehindLamp");
      Scream* scream = o ? o->GetComponent<Scream>() : nullptr;
      if (!scream) {
        for (SceneObject* root : r.scene().RootObjects())
          if (Scream* s = root->GetComponent<Scream>()) {
            scream = s;
            break;
          }
      }
      if (scream) {
        scream->Enable();
        r.Frames(2);
        r.LookAt(scream->transform().position() + Vec3{0, 1.5f, 0}, 90);
        ok = r.Shot(out / "screamer.png") && ok;
        // The fright itself, in front of the player: the head turn, then a moment into the lunge.
        Transform& cam = Camera::main()->transform();
        Vec3 ahead = cam.position() + Vec3{cam.forward().x, 0, cam.forward().z}.Normalized() * 3.5f;
        scream->transform().SetPosition({ahead.x, 0.05f, ahead.z});
        scream->Play();
        r.Frames(95);
        ok = r.Shot(out / "screamer_lunge.png") && ok;
      } else {
        std::fprintf(stderr, "no screamer in the scene\n");
        ok = false;
      }
    }
  }
  // The people and monsters, one view each.
  auto visitorsAtTheWindow = [&](Run& r, const std::vector<std::string>& kinds) {
    // The shutter up, and visitors standing at the window as if they had walked there.
    if (SceneObject* shutter = r.scene().Find("RollerShutter")) shutter->SetActive(false);
    SceneObject* spot = r.scene().Find("VisitorKioskSpot");
    if (!spot) return std::vector<SceneObject*>{};
    std::vector<SceneObject*> made;
    float x = -0.75f * static_cast<float>(kinds.size() - 1) * 0.5f;
    for (const std::string& k : kinds) {
      made.push_back(SceneLoader::Instantiate({"templates/visitors/" + k + ".json"},
                                              spot->transform().position() + Vec3{x, 0, 0}, Quat::Identity(),
                                              r.scene()));
      x += 0.75f;
    }
    return made;
  };
  if (Want("visitor")) {
    Run r;  // a visitor at the window, seen from inside
    if (r.Start(true)) {
      auto v = visitorsAtTheWindow(r, {"worker"});
      r.Frames(60);
      if (!v.empty()) r.LookAt(v[0]->transform().position() + Vec3{0, 1.45f, 0}, 60);
      ok = !v.empty() && r.Shot(out / "visitor.png") && ok;
    }
  }
  if (Want("visitors")) {
    Run r;  // the four kinds of visitor side by side
    if (r.Start(true)) {
      auto v = visitorsAtTheWindow(r, {"worker", "student", "pensioner", "clerk"});
      r.Frames(60);
      if (SceneObject* spot = r.scene().Find("VisitorKioskSpot"))
        r.LookAt(spot->transform().position() + Vec3{0, 1.2f, 0}, 60);
      ok = v.size() == 4 && r.Shot(out / "visitors.png") && ok;
    }
  }
  if (Want("dressed")) {
    Run r;  // visitors as the night dresses them: colours and accessories from the look's own seed
    if (r.Start(true)) {
      auto v = visitorsAtTheWindow(r, {"worker", "pensioner", "worker", "clerk"});
      int n = 0;
      for (SceneObject* o : v)
        if (auto* look = o->GetComponent<VisitorLook>()) look->Dress(1, ++n);
      r.Frames(60);
      if (SceneObject* spot = r.scene().Find("VisitorKioskSpot"))
        r.LookAt(spot->transform().position() + Vec3{0, 1.2f, 0}, 60);
      ok = v.size() == 4 && r.Shot(out / "dressed.png") && ok;
    }
  }
  if (Want("monster")) {
    Run r;  // a monster at the window on the security camera's night vision
    if (r.Start(true)) {
      auto v = visitorsAtTheWindow(r, {"clerk"});
      auto* manager = Find<SecureDisplayManager>(r.scene(), "SecureDisplayManager");
      auto* night = Find<Button>(r.scene(), "CameraViewCanvas/NightVisionButton");
      if (!v.empty() && manager && night) {
        if (Transform* m = v[0]->transform().Find("Body/Monster")) m->gameObject().SetActive(true);
        manager->EnableCamera();
        r.Frames(2);
        night->Click();
        r.Frames(60);
        ok = r.Shot(out / "monster.png") && ok;
      } else {
        ok = false;
      }
    }
  }
  for (int stage : {1, 3}) {
    if (!Want("creature" + std::to_string(stage))) continue;
    Run r;  // the creature at a later stage (lives lost last night), through the open window
    if (r.Start(true, stage)) {
      auto* enemy = Find<EnemyUnderGround>(r.scene(), "EnemyUnderGround");
      if (SceneObject* shutter = r.scene().Find("RollerShutter")) shutter->SetActive(false);
      if (enemy) {
        r.Frames(30);
        r.LookAt(enemy->transform().position() + Vec3{0, 1.2f, 0}, 150);
        ok = r.Shot(out / ("creature" + std::to_string(stage) + ".png")) && ok;
      } else {
        ok = false;
      }
    }
  }
  if (Want("doorcreature")) {
    Run r;  // the thing behind the back door, seen through the open side door from inside
    if (r.Start(true)) {
      SceneObject* c = r.scene().Find("DoorCreature");
      Door* door = Find<Door>(r.scene(), "KioskDoor");
      FirstPersonCharacter* player = LinkToPlayerInScene::Player();
      if (c && door && player) {
        if (!door->isOpen()) door->OpenOrCloseDoor();
        player->TeleportPosition({0.6f, 0.1f, -2.1f}, false, true);
        c->SetActive(true);
        r.Frames(30);
        r.LookAt(c->transform().position() + Vec3{0, 1.6f, 0}, 150);
        ok = r.Shot(out / "doorcreature.png") && ok;
      } else {
        std::fprintf(stderr, "no door creature in the scene\n");
        ok = false;
      }
    }
  }
  if (Want("screamer2")) {
    Run r;  // the screamer in the kiosk's corner by the back door, staring
    if (r.Start(true)) {
      SceneObject* o = r.scene().Find("ScreamerByBackDoor");
      Scream* scream = o ? o->GetComponent<Scream>() : nullptr;
      if (scream) {
        scream->Enable();
        r.Frames(2);
        r.LookAt(scream->transform().position() + Vec3{0, 1.6f, 0}, 90);
        ok = r.Shot(out / "screamer2.png") && ok;
      } else {
        ok = false;
      }
    }
  }
  if (Want("dancer")) {
    Run r;  // the tutorial's dancing monster across the road
    if (r.Start(false)) {
      SceneObject* d = r.scene().Find("DancingMonster");
      if (d) {
        d->SetActive(true);
        r.LookAt(d->transform().position() + Vec3{0, 1.2f, 0}, 120);
        ok = r.Shot(out / "dancer.png") && ok;
      } else {
        ok = false;
      }
    }
  }
  return ok ? 0 : 1;
}

int Compare(const fs::path& a, const fs::path& b) {
  int status = 0;
  for (const char* view : {"street", "kiosk", "nightvision", "creature", "screamer", "visitor", "visitors", "monster",
                           "creature1", "creature3", "doorcreature", "screamer2", "dancer"}) {
    std::string name = std::string(view) + ".png";
    int wa, ha, na, wb, hb, nb;
    unsigned char* pa = stbi_load((a / name).string().c_str(), &wa, &ha, &na, 3);
    unsigned char* pb = stbi_load((b / name).string().c_str(), &wb, &hb, &nb, 3);
    if (!pa || !pb || wa != wb || ha != hb) {
      std::printf("%-12s cannot compare (missing or different sizes)\n", view);
      status = 1;
    } else {
      size_t n = static_cast<size_t>(wa) * ha;
      double sum = 0;
      int largest = 0;
      size_t off = 0;
      std::vector<unsigned char> diff(n * 3);
      for (size_t i = 0; i < n; ++i) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(pa[i * 3 + c] - pb[i * 3 + c]));
        sum += d;
        largest = std::max(largest, d);
        if (d > 8) ++off;
        unsigned char v = static_cast<unsigned char>(std::min(255, d * 8));
        diff[i * 3] = diff[i * 3 + 1] = diff[i * 3 + 2] = v;
      }
      std::printf("%-12s mean %.3f  largest %3d  pixels off by more than 8: %.3f%%\n", view, sum / n, largest,
                  100.0 * off / n);
      stbi_write_png((b / ("diff_" + name)).string().c_str(), wa, ha, 3, diff.data(), wa * 3);
    }
    stbi_image_free(pa);
    stbi_image_free(pb);
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // --out DIR, then any of --assets A and --only VIEW,VIEW...
  if (args.size() >= 2 && args[0] == "--out" && args.size() % 2 == 0) {
    for (size_t i = 2; i + 1 < args.size(); i += 2) {
      if (args[i] == "--assets") {
        g_assets = args[i + 1];
      } else if (args[i] == "--only") {
        const std::string& list = args[i + 1];
        for (size_t a = 0, b; a <= list.size(); a = b + 1) {
          b = list.find(',', a);
          if (b == std::string::npos) b = list.size();
          g_only.push_back(list.substr(a, b - a));
        }
      } else {
        std::fprintf(stderr, "unknown option %s\n", args[i].c_str());
        return 2;
      }
    }
    return Shoot(args[1]);
  }
  if (args.size() == 3 && args[0] == "--compare") return Compare(args[1], args[2]);
  std::fprintf(stderr, "usage: %s --out DIR [--assets A] [--only VIEW,VIEW...] | --compare DIR_A DIR_B\n", argv[0]);
  return 2;
}
