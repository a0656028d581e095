/*
 * Runs coroutine sequences inside a real engine, one simulated frame at a time, and compares what
 * they logged with the expected frames and order. The fixture's component starts the sequences,
 * their bodies append to the shared log, and Step moves the engine on in between. Starting a
 * sequence runs it at once up to its first wait, so the log can change before a frame has passed.
 * The cases cover resume timing, frozen time, stopping, nesting, and sequences that act on their
 * own owner.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Engine.h"

using namespace engine;

namespace {
class Owner : public Component {
  LO_COMPONENT(Owner)
};

struct SequenceTest : ::testing::Test {
  // Members are initialised from top to bottom and each of the next three uses the one before, so
  // this order must stay.
  Engine engine;
  Scene* scene = engine.CreateEmptyScene("test");
  SceneObject* obj = scene->CreateObject("owner");
  Owner* owner = obj->AddComponent<Owner>();
  std::vector<std::string> log;
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0f / 60.0f);
  }
  // Frame count at which something happened.
  std::string At(const char* what) { return std::string(what) + "@" + std::to_string(Time::frameCount()); }
};
}  // namespace

TEST_F(SequenceTest, EachWaitResumesWhenItShould) {
  // The lambda stays in a named local because a coroutine reaches its captures through the closure
  // object. If that object were a temporary, `this` would dangle at the first resume.
  auto seq = [this]() -> Sequence {
    log.push_back(At("start"));
    co_await NextFrame();
    log.push_back(At("nextframe"));
    co_await Wait(0.5f);  // 30 frames of game time
    log.push_back(At("wait"));
    co_await EndOfFrame();
    log.push_back(At("eof"));
    int polls = 0;
    // The condition is polled once a frame, from the frame after the wait began: frames 32, 33 and
    // 34, with the third poll returning true.
    co_await WaitUntil([&polls] { return ++polls == 3; });
    log.push_back(At("until"));
    co_await WaitRealtime(0.1f);
    log.push_back(At("real"));
  };
  owner->StartSequence(seq());
  ASSERT_EQ(log, (std::vector<std::string>{"start@0"})) << "runs at once up to its first wait";
  Step(60);
  EXPECT_EQ(log, (std::vector<std::string>{"start@0", "nextframe@1", "wait@31", "eof@31", "until@34", "real@40"}));
}

TEST_F(SequenceTest, GameTimeWaitsFreezeAtTimeScaleZeroButRealTimeGoesOn) {
  auto game = [this]() -> Sequence {
    co_await Wait(0.1f);
    log.push_back("game");
  };
  auto real = [this]() -> Sequence {
    co_await WaitRealtime(0.1f);
    log.push_back("real");
  };
  owner->StartSequence(game());
  owner->StartSequence(real());
  Time::SetTimeScale(0);
  // Thirty frames are 0.5 s of real time, well past the 0.1 s wait, while game time gains nothing.
  Step(30);
  EXPECT_EQ(log, (std::vector<std::string>{"real"}));
  Time::SetTimeScale(1);
  // The game wait still needs its full 0.1 s, which is six frames at 1/60 s; seven are run.
  Step(7);
  EXPECT_EQ(log, (std::vector<std::string>{"real", "game"}));
}

TEST_F(SequenceTest, StopsWithOwnerDeactivationDestructionAndHandle) {
  // The name is taken by value so that it lives in the coroutine's own frame across the waits.
  auto loop = [this](std::string name) -> Sequence {
    for (;;) {
      co_await NextFrame();
      log.push_back(name);
    }
  };
  SequenceHandle h = owner->StartSequence(loop("a"));
  Step(2);
  EXPECT_EQ(log.size(), 2u);
  h.Stop();
  EXPECT_FALSE(h.IsRunning());
  Step(2);
  EXPECT_EQ(log.size(), 2u);

  owner->StartSequence(loop("b"));
  // "b" is still at its first wait here, so it has logged nothing and the size stays at 2.
  obj->SetActive(false);
  Step(2);
  EXPECT_EQ(log.size(), 2u) << "deactivating the owner's object stops its sequences";
  obj->SetActive(true);
  Step(2);
  EXPECT_EQ(log.size(), 2u) << "and they do not come back";

  SequenceHandle d = owner->StartSequence(loop("c"));
  Step();
  EXPECT_EQ(log.size(), 3u);
  SceneObject::Destroy(obj);
  Step(3);
  EXPECT_EQ(log.size(), 3u) << "an owner that is going runs no more steps";
  EXPECT_FALSE(d.IsRunning());
  EXPECT_EQ(engine.RunningSequenceCount(), 0u);
}

TEST_F(SequenceTest, AwaitingAnotherSequenceAndFailureStopsTheChain) {
  auto inner = [this](bool fail) -> Sequence {
    co_await Wait(0.05f);
    log.push_back("inner");
    if (fail) throw OperationError("no such key");
    co_await NextFrame();
  };
  auto outer = [this, inner](bool fail) -> Sequence {
    log.push_back("outer-begin");
    // The outer sequence resumes only when the inner one has run to its end, including its last
    // NextFrame. An exception in the inner one ends both.
    co_await inner(fail);
    log.push_back("outer-end");
  };
  owner->StartSequence(outer(false));
  Step(10);
  EXPECT_EQ(log, (std::vector<std::string>{"outer-begin", "inner", "outer-end"}));
  log.clear();
  // The capture has to exist before the failing steps run; it still records errors while the log
  // is quiet.
  LogCapture cap;
  Log::SetQuiet(true);
  owner->StartSequence(outer(true));
  Step(10);
  Log::SetQuiet(false);
  EXPECT_EQ(log, (std::vector<std::string>{"outer-begin", "inner"})) << "the failing step ends the sequence";
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "no such key"));
  EXPECT_EQ(engine.RunningSequenceCount(), 0u);
}

TEST_F(SequenceTest, SequenceMayDestroyItsOwnObjectAndStopItself) {
  auto selfDestroy = [this]() -> Sequence {
    co_await NextFrame();
    SceneObject::Destroy(obj);
    log.push_back("after-destroy");  // still runs: destruction is at the end of the frame
    co_await NextFrame();
    log.push_back("never");
  };
  owner->StartSequence(selfDestroy());
  Step(3);
  EXPECT_EQ(log, (std::vector<std::string>{"after-destroy"}));
}

TEST_F(SequenceTest, StoppingAllFromInsideASequenceIsSafe) {
  auto stopper = [this]() -> Sequence {
    co_await NextFrame();
    // The call returns into the sequence it stops: the current step runs on to the next co_await,
    // and nothing resumes it after that.
    owner->StopAllSequences();
    log.push_back("stopped");
    co_await NextFrame();
    log.push_back("never");
  };
  owner->StartSequence(stopper());
  Step(3);
  EXPECT_EQ(log, (std::vector<std::string>{"stopped"}));
}
