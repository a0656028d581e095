#pragma once
// Timed sequences as C++20 coroutines. A sequence reads straight down its steps:
//
//   Sequence Loader::Run() {
//     co_await Wait(1.0f);          // game seconds (scaled time)
//     DefineLanguage();
//     co_await NextFrame();
//   }
//
// Waits: Wait (game seconds), WaitRealtime (unscaled seconds), NextFrame,
// EndOfFrame (after this frame has been drawn), WaitUntil / WaitWhile (a
// condition tested once per frame), and co_await of another Sequence (runs it
// to its end). Sequences are started through Component::StartSequence, which
// ties them to their owner.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

class Component;

namespace detail {

enum class WaitKind { None, GameTime, RealTime, Frame, EndOfFrame, Until, While };

struct WaitState {
  WaitKind kind = WaitKind::None;
  double until = 0;          // GameTime / RealTime: resume once the clock reaches it
  int64_t frame = 0;         // Frame: resume in a later frame than this
  std::function<bool()> predicate;
};

// Shared by every coroutine frame of one running chain (a root and the sequences
// it awaits): where the chain is waiting and which frame to resume.
struct ChainState {
  WaitState wait;
  std::coroutine_handle<> leaf;
  bool done = false;
  bool stopped = false;
  std::exception_ptr error;
};

}  // namespace detail

class [[nodiscard]] Sequence {
 public:
  struct promise_type {
    std::shared_ptr<detail::ChainState> chain;
    std::coroutine_handle<> continuation;
    Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        auto& p = h.promise();
        // A failed step ends the whole chain: the awaiting sequence does not go on.
        if (p.continuation && !(p.chain && p.chain->error)) return p.continuation;
        if (p.chain) p.chain->done = true;
        return std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() {
      if (chain) chain->error = std::current_exception();
    }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : _h(h) {}
  Sequence(Sequence&& o) noexcept : _h(std::exchange(o._h, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      Destroy();
      _h = std::exchange(o._h, {});
    }
    return *this;
  }
  ~Sequence() { Destroy(); }
  bool Valid() const { return static_cast<bool>(_h); }

  // Awaiting a sequence runs it in the awaiting chain until it ends.
  bool await_ready() const noexcept { return !_h || _h.done(); }
  template <class P>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
    auto& child = _h.promise();
    child.chain = parent.promise().chain;
    child.continuation = parent;
    child.chain->leaf = _h;
    return _h;  // start the child at once
  }
  void await_resume() {}

  Handle Release() { return std::exchange(_h, {}); }

 private:
  void Destroy() {
    if (_h) std::exchange(_h, {}).destroy();
  }
  Handle _h;
  friend class SequenceScheduler;
};

// The awaitable waits. Each records itself in the chain and suspends.
struct WaitAwaiter {
  detail::WaitState state;
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) noexcept {
    auto& chain = h.promise().chain;
    chain->wait = std::move(state);
    chain->leaf = h;
  }
  void await_resume() const noexcept {}
};

WaitAwaiter Wait(float gameSeconds);
WaitAwaiter WaitRealtime(float realSeconds);
WaitAwaiter NextFrame();
WaitAwaiter EndOfFrame();
WaitAwaiter WaitUntil(std::function<bool()> condition);
WaitAwaiter WaitWhile(std::function<bool()> condition);

// A handle to a running sequence; Stop() ends it early. Empty handles are fine to stop.
class SequenceHandle {
 public:
  SequenceHandle() = default;
  explicit SequenceHandle(std::weak_ptr<detail::ChainState> c) : _chain(std::move(c)) {}
  bool IsRunning() const {
    auto c = _chain.lock();
    return c && !c->done && !c->stopped;
  }
  void Stop() {
    if (auto c = _chain.lock()) c->stopped = true;
    _chain.reset();
  }
  bool operator==(const SequenceHandle& o) const { return _chain.lock() == o._chain.lock(); }

 private:
  std::weak_ptr<detail::ChainState> _chain;
};

}  // namespace engine
