/*
 * Builds the waits a sequence can co_await: each function fills a WaitState with a kind and its
 * deadline, frame number or condition, and the returned awaiter moves that state into the chain
 * when the coroutine suspends. Clock and frame are read when the function is called, so an awaiter
 * kept for later is already counting.
 */
#include "engine/scene/Sequence.h"

#include "engine/scene/Engine.h"

namespace engine {

WaitAwaiter Wait(float gameSeconds) {
  detail::WaitState s;
  s.kind = detail::WaitKind::GameTime;
  s.until = Engine::Get().time().time + gameSeconds;
  return {std::move(s)};
}

WaitAwaiter WaitRealtime(float realSeconds) {
  detail::WaitState s;
  s.kind = detail::WaitKind::RealTime;
  s.until = Engine::Get().time().unscaledTime + realSeconds;
  return {std::move(s)};
}

WaitAwaiter NextFrame() {
  detail::WaitState s;
  s.kind = detail::WaitKind::Frame;
  s.frame = Engine::Get().time().frameCount;
  return {std::move(s)};
}

WaitAwaiter EndOfFrame() {
  detail::WaitState s;
  s.kind = detail::WaitKind::EndOfFrame;
  // Awaited during the end-of-frame pass itself: the next frame's.
  auto& e = Engine::Get();
  // At frameCount 10 this records 11 during the end-of-frame pass and 10 otherwise.
  s.frame = e.time().frameCount + (e.phase() == Engine::Phase::EndOfFrame ? 1 : 0);
  return {std::move(s)};
}

WaitAwaiter WaitUntil(std::function<bool()> condition) {
  detail::WaitState s;
  s.kind = detail::WaitKind::Until;
  s.predicate = std::move(condition);
  return {std::move(s)};
}

WaitAwaiter WaitWhile(std::function<bool()> condition) {
  detail::WaitState s;
  s.kind = detail::WaitKind::While;
  s.predicate = std::move(condition);
  return {std::move(s)};
}

}  // namespace engine
