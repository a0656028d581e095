#pragma once
// Multicast callbacks. Raising with no subscribers does nothing; a handler may
// unsubscribe itself (or others) while the event is being raised: removed
// handlers are not called again, handlers added during a raise wait for the next.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

using SubscriptionId = uint64_t;

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  SubscriptionId Subscribe(Handler h) {
    SubscriptionId id = ++_nextId;
    _handlers.push_back({id, std::make_shared<Handler>(std::move(h))});
    return id;
  }
  // Returns false if the id was not subscribed.
  bool Unsubscribe(SubscriptionId id) {
    for (auto it = _handlers.begin(); it != _handlers.end(); ++it)
      if (it->id == id) {
        _handlers.erase(it);
        return true;
      }
    return false;
  }
  void Raise(Args... args) {
    if (_handlers.empty()) return;
    auto snapshot = _handlers;
    for (auto& e : snapshot) {
      if (!Contains(e.id)) continue;
      (*e.fn)(args...);
    }
  }
  void operator()(Args... args) { Raise(args...); }
  bool HasSubscribers() const { return !_handlers.empty(); }
  size_t SubscriberCount() const { return _handlers.size(); }
  void Clear() { _handlers.clear(); }

 private:
  bool Contains(SubscriptionId id) const {
    for (auto& e : _handlers)
      if (e.id == id) return true;
    return false;
  }
  struct Entry {
    SubscriptionId id;
    std::shared_ptr<Handler> fn;
  };
  std::vector<Entry> _handlers;
  SubscriptionId _nextId = 0;
};

// Unsubscribes when it goes out of scope: keep one as a member to tie a
// subscription to its owner's lifetime.
// Warning: the event must outlive the connection, or be reset first via Release().
class ScopedConnection {
 public:
  ScopedConnection() = default;
  template <class... A>
  ScopedConnection(Event<A...>& ev, SubscriptionId id) : _off([&ev, id] { ev.Unsubscribe(id); }) {}
  ScopedConnection(ScopedConnection&& o) noexcept : _off(std::exchange(o._off, nullptr)) {}
  ScopedConnection& operator=(ScopedConnection&& o) noexcept {
    Disconnect();
    _off = std::exchange(o._off, nullptr);
    return *this;
  }
  ~ScopedConnection() { Disconnect(); }
  void Disconnect() {
    if (_off) std::exchange(_off, nullptr)();
  }
  void Release() { _off = nullptr; }

 private:
  std::function<void()> _off;
};

}  // namespace engine
