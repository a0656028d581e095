// The frame loop skips components whose class has no Update or LateUpdate;
// whatever a class does have, however it got it, must still run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Engine.h"

using namespace engine;

namespace {
std::vector<std::string> g_calls;

// Start only: never visited by the loop, but still started.
class StartsOnly : public Component {
  LO_COMPONENT(StartsOnly)
 public:
  void Start() override { g_calls.push_back("StartsOnly.Start"); }
};

// A subclass without its own LO_COMPONENT adds an Update: its base's tables
// do not know of it.
class UpdatesUnannounced : public StartsOnly {
 public:
  void Update() override { g_calls.push_back("UpdatesUnannounced.Update"); }
};

// Update declared by an intermediate class and inherited.
class LateBase : public Component {
 public:
  void LateUpdate() override { g_calls.push_back(std::string(TypeName()) + ".LateUpdate"); }
};
class InheritsLate : public LateBase {
  LO_COMPONENT(InheritsLate)
};

// Both, declared in the class itself.
class Both : public Component {
  LO_COMPONENT(Both)
 public:
  void Update() override { g_calls.push_back("Both.Update"); }
  void LateUpdate() override { g_calls.push_back("Both.LateUpdate"); }
};

TEST(FrameCallbacks, EveryDeclaredOrInheritedCallbackRunsEachFrame) {
  static_assert(FrameCallbacksOf<StartsOnly>() == 0);
  static_assert(FrameCallbacksOf<InheritsLate>() == Component::LATE_UPDATE);
  static_assert(FrameCallbacksOf<Both>() == (Component::UPDATE | Component::LATE_UPDATE));
  g_calls.clear();
  Engine engine;
  Scene* scene = engine.CreateEmptyScene("callbacks");
  SceneObject* o = scene->CreateObject("Holder");
  o->AddComponent<StartsOnly>();
  o->AddComponent<UpdatesUnannounced>();
  o->AddComponent<InheritsLate>();
  Both* both = o->AddComponent<Both>();
  engine.Frame(1.0f / 60.0f);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"StartsOnly.Start", "StartsOnly.Start", "UpdatesUnannounced.Update",
                                                "Both.Update", "InheritsLate.LateUpdate", "Both.LateUpdate"}));

  // Disabled and destroyed components leave; a re-enabled one rejoins in its old place.
  g_calls.clear();
  both->SetEnabled(false);
  engine.Frame(1.0f / 60.0f);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"UpdatesUnannounced.Update", "InheritsLate.LateUpdate"}));
  g_calls.clear();
  SceneObject::Destroy(o->GetComponent<InheritsLate>());
  both->SetEnabled(true);
  engine.Frame(1.0f / 60.0f);
  engine.Frame(1.0f / 60.0f);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"UpdatesUnannounced.Update", "Both.Update", "Both.LateUpdate",
                                                "UpdatesUnannounced.Update", "Both.Update", "Both.LateUpdate"}));
}

}  // namespace

namespace {
// Counts its hooks; the first one's PreUpdate makes many more services, as a
// trigger callback starting the first tween of a run does.
struct Counting : Subsystem {
  int preUpdates = 0, endFrames = 0;
  void PreUpdate(float, float) override { ++preUpdates; }
  void EndFrame() override { ++endFrames; }
};
template <int N>
struct Made : Counting {
  int Order() const override { return -N; }  // each sorts before the ones already there
};
struct Maker : Counting {
  void PreUpdate(float dt, float u) override {
    Counting::PreUpdate(dt, u);
    if (preUpdates != 1) return;
    Engine& e = Engine::Get();
    e.GetSubsystem<Made<1>>(), e.GetSubsystem<Made<2>>(), e.GetSubsystem<Made<3>>(), e.GetSubsystem<Made<4>>();
    e.GetSubsystem<Made<5>>(), e.GetSubsystem<Made<6>>(), e.GetSubsystem<Made<7>>(), e.GetSubsystem<Made<8>>();
  }
};
}  // namespace

TEST(FrameCallbacksTest, ServicesMadeInsideAHookAreUsableAtOnceAndJoinTheNextHook) {
  Engine engine;
  engine.CreateEmptyScene("s");
  Maker& maker = engine.GetSubsystem<Maker>();
  engine.Frame(1.0f / 60);
  // Made in the middle of the PreUpdate walk: not walked again in it, but in
  // every hook after it, and the maker itself ran exactly once.
  EXPECT_EQ(maker.preUpdates, 1);
  EXPECT_EQ(engine.GetSubsystem<Made<8>>().preUpdates, 0);
  EXPECT_EQ(engine.GetSubsystem<Made<8>>().endFrames, 1);
  engine.Frame(1.0f / 60);
  EXPECT_EQ(maker.preUpdates, 2);
  EXPECT_EQ(engine.GetSubsystem<Made<1>>().preUpdates, 1);
  EXPECT_EQ(engine.GetSubsystem<Made<8>>().endFrames, 2);
}
