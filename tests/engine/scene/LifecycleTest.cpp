/*
 * Checks when the engine calls a component's callbacks as objects are made, switched, moved and
 * destroyed, and then tests events, transforms and rotation maths on their own. The lifecycle
 * tests put recording components into an empty scene, run frames by hand and compare a shared list
 * of callback names with the expected order. That list is cleared before each of these tests, and
 * often again halfway, so that a check sees just the latest step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"

using namespace engine;

namespace {
std::vector<std::string> g_log;

// Records its callbacks, so a test can read the order.
class Probe : public Component {
  LO_COMPONENT(Probe)
 public:
  explicit Probe(std::string t = "p") : tagName(std::move(t)) {}
  std::string tagName;
  // Optional hooks that let a test act from inside a callback. They run after the callback is
  // recorded, so what they cause comes later in the log.
  std::function<void(Probe&)> onAwake, onUpdate;
  void Awake() override { Rec("Awake"); if (onAwake) onAwake(*this); }
  void OnEnable() override { Rec("OnEnable"); }
  void Start() override { Rec("Start"); }
  void Update() override { Rec("Update"); if (onUpdate) onUpdate(*this); }
  void LateUpdate() override { Rec("LateUpdate"); }
  void OnDisable() override { Rec("OnDisable"); }
  void OnDestroy() override { Rec("OnDestroy"); }
  // Entries look like p.Awake, the tag and then the callback, which keeps several probes apart in
  // one list.
  void Rec(const char* what) { g_log.push_back(tagName + "." + what); }
};

struct LifecycleTest : ::testing::Test {
  Engine engine;
  Scene* scene = engine.CreateEmptyScene("test");
  void SetUp() override { g_log.clear(); }
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0f / 60.0f);
  }
};
}  // namespace

// Awake and OnEnable run inside AddComponent, before any frame. Start waits for the first frame
// and comes just before the first Update.
TEST_F(LifecycleTest, CallbackOrderAcrossFramesAndDestruction) {
  SceneObject* o = scene->CreateObject("a");
  o->AddComponent<Probe>();
  EXPECT_EQ(g_log, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
  Step();
  EXPECT_EQ(g_log, (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.Start", "p.Update", "p.LateUpdate"}));
  g_log.clear();
  SceneObject::Destroy(o);
  EXPECT_TRUE(g_log.empty()) << "destruction waits for the end of the frame";
  // Made after Destroy was called and still valid: the object is there until the end of the next
  // frame, which is when the Ref turns empty.
  Ref<SceneObject> ref(o);
  EXPECT_TRUE(ref);
  Step();
  EXPECT_EQ(g_log, (std::vector<std::string>{"p.OnDisable", "p.OnDestroy"}))
      << "an object that is going gets no more updates";
  EXPECT_FALSE(ref) << "a Ref reads as empty once its object is gone";
}

TEST_F(LifecycleTest, InactiveObjectWakesOnFirstActivation) {
  SceneObject* parent = scene->CreateObject("parent");
  SceneObject* child = scene->CreateObject("child", &parent->transform());
  // The child's own flag stays on; it is inactive through its parent alone. So its probe is not
  // woken when it is added, and waking the parent is enough to wake it.
  parent->SetActive(false);
  child->AddComponent<Probe>("c");
  Step();
  EXPECT_TRUE(g_log.empty());
  parent->SetActive(true);
  EXPECT_EQ(g_log, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
  Step();
  g_log.clear();
  child->SetActive(false);
  parent->SetActive(false);  // child already inactive: nothing more
  EXPECT_EQ(g_log, (std::vector<std::string>{"c.OnDisable"}));
  g_log.clear();
  parent->SetActive(true);  // child still inactive itself
  EXPECT_TRUE(g_log.empty());
  child->SetActive(true);
  EXPECT_EQ(g_log, (std::vector<std::string>{"c.OnEnable"})) << "Awake and Start run once only";
}

TEST_F(LifecycleTest, ObjectsMadeDuringUpdateJoinNextFrame) {
  SceneObject* o = scene->CreateObject("spawner");
  auto* p = o->AddComponent<Probe>();
  int spawned = 0;
  p->onUpdate = [&](Probe&) {
    // Spawns in the first Update only, so that the second frame has exactly one q to count.
    if (spawned++ == 0) {
      scene->CreateObject("late")->AddComponent<Probe>("q");
    }
  };
  Step();
  // Awake ran at once, inside the running Update, yet the new object gets no Update in the frame
  // that made it.
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "q.Update"), 0);
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "q.Awake"), 1);
  g_log.clear();
  Step();
  // Starts come before all updates of a frame, so q.Start is ahead even of the spawner's own
  // Update.
  EXPECT_EQ(g_log[0], "q.Start");
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "q.Update"), 1);
}

TEST_F(LifecycleTest, DestroyingParentTakesChildrenAndDisabledComponentsSkipUpdate) {
  SceneObject* parent = scene->CreateObject("parent");
  SceneObject* child = scene->CreateObject("child", &parent->transform());
  parent->AddComponent<Probe>("a");
  auto* b = child->AddComponent<Probe>("b");
  Step();
  b->SetEnabled(false);
  g_log.clear();
  Step();
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "b.Update"), 0);
  g_log.clear();
  // Shows below that a component goes along when its object's parent is destroyed, although nobody
  // destroyed it or its object directly.
  Ref<Probe> rb(b);
  SceneObject::Destroy(parent);
  Step();
  EXPECT_FALSE(rb);
  EXPECT_EQ(scene->AllObjects().size(), 0u);
  // b was disabled already: it only gets OnDestroy.
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "b.OnDisable"), 0);
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "b.OnDestroy"), 1);
}

TEST_F(LifecycleTest, DontDestroyOnLoadMovesSubtreeToPersistentScene) {
  SceneObject* root = scene->CreateObject("keep");
  scene->CreateObject("kid", &root->transform());
  root->DontDestroyOnLoad();
  EXPECT_EQ(engine.persistentScene().AllObjects().size(), 2u);
  EXPECT_EQ(scene->AllObjects().size(), 0u);
  // Opening another scene must not take the two moved objects with it. They count as two because
  // the child came along with its root.
  engine.CreateEmptyScene("next");
  EXPECT_EQ(engine.persistentScene().AllObjects().size(), 2u);
}

TEST(EventTest, HandlersMayUnsubscribeWhileRaised) {
  Event<int> ev;
  std::vector<std::string> calls;
  SubscriptionId second = 0;
  // The handler uses first and second by reference. It does not run until Raise, and by then both
  // ids have been assigned.
  SubscriptionId first = ev.Subscribe([&](int v) {
    calls.push_back("first" + std::to_string(v));
    ev.Unsubscribe(first);
    ev.Unsubscribe(second);  // removed before its turn: not called
    ev.Subscribe([&](int) { calls.push_back("late"); });
  });
  second = ev.Subscribe([&](int) { calls.push_back("second"); });
  ev.Raise(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first1"}));
  ev.Raise(2);
  // The handler added during the first Raise was not called in it, but it is called in the second.
  // Its predecessor has removed itself, so first2 is missing.
  EXPECT_EQ(calls, (std::vector<std::string>{"first1", "late"}));
  Event<> empty;
  empty.Raise();  // no subscribers: nothing happens
  {
    // The connection unsubscribes when it goes out of scope at the closing brace, so Raise(3) no
    // longer reaches this handler.
    ScopedConnection c(ev, ev.Subscribe([&](int) { calls.push_back("scoped"); }));
  }
  ev.Raise(3);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "scoped"), 0);
}

TEST(TransformTest, ParentChainAndReparentKeepWorldPose) {
  Engine engine;
  Scene* s = engine.CreateEmptyScene("t");
  Transform& p = s->CreateObject("p")->transform();
  Transform& c = s->CreateObject("c")->transform();
  p.SetLocalPosition({1, 0, 0});
  p.SetLocalRotation(Quat::Euler(0, 90, 0));
  p.SetLocalScale({2, 2, 2});
  c.SetPosition({1, 0, -2});
  // The true keeps the world pose, so the local one has to change: the offset (0, 0, -2) turned
  // back by 90 degrees is (2, 0, 0), and halved by the scale it is (1, 0, 0).
  c.SetParent(&p, true);
  Vec3 w = c.position();
  EXPECT_NEAR(w.x, 1, 1e-4);
  EXPECT_NEAR(w.z, -2, 1e-4);
  // Local position: 2 m ahead (-Z) in the world is 2 m along the parent's rotated axes, halved by its scale.
  EXPECT_NEAR(c.localPosition().Length(), 1.0f, 1e-4);
  // Forward of a 90 degree yaw points to -X.
  Vec3 f = p.forward();
  EXPECT_NEAR(f.x, -1, 1e-5);
  EXPECT_NEAR(f.z, 0, 1e-5);
  EXPECT_EQ(p.Find("c"), &c);
  c.SetParent(nullptr, true);
  EXPECT_NEAR(c.position().z, -2, 1e-4);
}

TEST(MathTest, EulerRoundTrips) {
  struct Case { Vec3 e; };
  for (Vec3 e : {Vec3{0, 0, 0}, Vec3{30, 0, 0}, Vec3{0, 120, 0}, Vec3{10, 200, 5}, Vec3{80, 45, 0}, Vec3{350, 10, 20}}) {
    Vec3 back = Quat::Euler(e).EulerAngles();
    // The rotations are compared and not the angles, because different angles can mean the same
    // turn: 350 degrees may come back as -10.
    Quat a = Quat::Euler(e), b = Quat::Euler(back);
    EXPECT_LT(Angle(a, b), 0.01f) << e.x << "," << e.y << "," << e.z;
  }
  Quat look = Quat::LookRotation({1, 0, 0});
  Vec3 f = look * Vec3::Forward();
  EXPECT_NEAR(f.x, 1, 1e-5);
  // The scale differs on each axis, so an inverse that undoes move, turn and scale in the wrong
  // order would not return the point.
  Mat4 m = Mat4::TRS({1, 2, 3}, Quat::Euler(10, 20, 30), {2, 3, 4});
  Vec3 p = m.Inverse().MultiplyPoint(m.MultiplyPoint({0.5f, -1, 2}));
  EXPECT_NEAR(p.x, 0.5f, 1e-4);
  EXPECT_NEAR(p.y, -1, 1e-4);
  EXPECT_NEAR(p.z, 2, 1e-4);
}
