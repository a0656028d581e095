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
