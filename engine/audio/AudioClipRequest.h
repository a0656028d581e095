#pragma once
// A web request for a sound: fetches a file:// or http(s):// URI on a worker
// thread (libcurl), decodes it there, and is polled from the main thread, so a
// timed sequence can wait for it without holding up the frame:
//
//   auto req = AudioClipRequest::Get(uri, AudioType::MPEG);
//   co_await WaitUntil([&] { return req->isDone(); });
//   if (req->succeeded()) Use(req->clip());
//
// Only those three schemes are accepted; redirects may only go to http(s), and
// a body larger than MAX_BYTES fails the request. Destroying the request
// cancels a transfer in progress and waits for the worker to end.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include <thread>

#include "engine/audio/AudioClip.h"

namespace engine {

enum class AudioType { Unknown, WAV, OGGVORBIS, MPEG };

class AudioClipRequest {
 public:
  static constexpr size_t MAX_BYTES = 64u * 1024u * 1024u;
  static constexpr long TIMEOUT_SECONDS = 60;

  static std::unique_ptr<AudioClipRequest> Get(const std::string &uri, AudioType type);
  ~AudioClipRequest();
  AudioClipRequest(const AudioClipRequest &) = delete;
  AudioClipRequest &operator=(const AudioClipRequest &) = delete;

  bool isDone() const { return _done.load(std::memory_order_acquire); }
  // Only meaningful once done.
  bool succeeded() const { return isDone() && _clip != nullptr; }
  const std::string &error() const { return _error; }
  AudioClipPtr clip() const { return isDone() ? _clip : nullptr; }
  const std::string &uri() const { return _uri; }

 private:
  AudioClipRequest(std::string uri, AudioType type);
  void Run();
  // The fetched bytes decoded as `type` (Unknown: by their content); throws
  // with the address on a bad body. Both transfers (curl, the browser's fetch) end here.
  static AudioClipPtr DecodeBody(AudioType type, const std::vector<unsigned char> &body, const std::string &uri);

  std::string _uri;
  AudioType _type;
  std::atomic<bool> _done{false};
  std::atomic<bool> _cancel{false};
  // Written by the worker before _done is set; read after.
  AudioClipPtr _clip;
  std::string _error;
  std::thread _worker;
};

}  // namespace engine
