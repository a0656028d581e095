// The clip fetcher of the browser build: the same AudioClipRequest as on the
// desktop (same schemes, same size limit, same decoders), but the transfer is
// the browser's fetch, which reports back on the main thread between frames,
// so no worker thread is needed. file:// names a file of the page's own
// packed data (the desktop build reads the local disk the same way).
#ifdef __EMSCRIPTEN__
#include <emscripten/fetch.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "engine/audio/AudioClipRequest.h"

namespace engine {
namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// What a request has received, until Run() decodes it; and the transfer in
// flight, so that destroying a request can cancel its own.
struct Pending {
  emscripten_fetch_t* fetch = nullptr;
  std::vector<unsigned char> body;
  std::string error;
};
std::map<const AudioClipRequest*, Pending>& Requests() {
  static std::map<const AudioClipRequest*, Pending> m;
  return m;
}

std::string TooLarge(const std::string& uri) {
  return uri + ": larger than " + std::to_string(AudioClipRequest::MAX_BYTES) + " bytes";
}

}  // namespace

std::unique_ptr<AudioClipRequest> AudioClipRequest::Get(const std::string& uri, AudioType type) {
  std::unique_ptr<AudioClipRequest> r(new AudioClipRequest(uri, type));
  std::string lower = Lower(uri.substr(0, 8));
  if (!(lower.rfind("file://", 0) == 0 || lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0)) {
    r->_error = "only file://, http:// and https:// addresses can be fetched: " + uri;
    r->_done = true;
    return r;
  }
  Pending& p = Requests()[r.get()];
  if (lower.rfind("file://", 0) == 0) {
    std::ifstream in(uri.substr(7), std::ios::binary | std::ios::ate);
    if (!in) {
      p.error = uri + ": no such file in the page's data";
    } else if (static_cast<std::streamoff>(in.tellg()) > static_cast<std::streamoff>(MAX_BYTES)) {
      p.error = TooLarge(uri);
    } else {
      in.seekg(0);
      p.body.assign(std::istreambuf_iterator<char>(in), {});
    }
    r->Run();
    return r;
  }
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, "GET");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = static_cast<unsigned long>(TIMEOUT_SECONDS) * 1000;
  attr.userData = r.get();
  attr.onsuccess = [](emscripten_fetch_t* f) {
    auto* req = static_cast<AudioClipRequest*>(f->userData);
    Pending& q = Requests()[req];
    q.fetch = nullptr;
    if (f->numBytes > static_cast<uint64_t>(MAX_BYTES))
      q.error = TooLarge(req->_uri);
    else
      q.body.assign(f->data, f->data + f->numBytes);
    emscripten_fetch_close(f);
    req->Run();
  };
  attr.onerror = [](emscripten_fetch_t* f) {
    auto* req = static_cast<AudioClipRequest*>(f->userData);
    Pending& q = Requests()[req];
    q.fetch = nullptr;
    q.error = req->_uri + ": " + (f->status ? "HTTP " + std::to_string(f->status) : std::string("the request failed"));
    emscripten_fetch_close(f);
    req->Run();
  };
  attr.onprogress = [](emscripten_fetch_t* f) {
    // Stop as soon as the body is known to be too large, not once it has all come.
    auto* req = static_cast<AudioClipRequest*>(f->userData);
    if (f->totalBytes <= static_cast<uint64_t>(MAX_BYTES) && f->dataOffset + f->numBytes <= static_cast<uint64_t>(MAX_BYTES))
      return;
    Pending& q = Requests()[req];
    q.fetch = nullptr;
    q.error = TooLarge(req->_uri);
    emscripten_fetch_close(f);
    req->Run();
  };
  p.fetch = emscripten_fetch(&attr, uri.c_str());
  return r;
}

AudioClipRequest::AudioClipRequest(std::string uri, AudioType type) : _uri(std::move(uri)), _type(type) {}

AudioClipRequest::~AudioClipRequest() {
  auto it = Requests().find(this);
  if (it == Requests().end()) return;
  if (it->second.fetch) emscripten_fetch_close(it->second.fetch);  // cancels: no callback follows
  Requests().erase(it);
}

// Decodes what arrived (on the main thread, between frames) and ends the request.
void AudioClipRequest::Run() {
  auto it = Requests().find(this);
  if (it == Requests().end()) return;
  Pending p = std::move(it->second);
  Requests().erase(it);
  if (p.error.empty()) {
    try {
      const unsigned char* d = p.body.data();
      size_t n = p.body.size();
      switch (_type) {
        case AudioType::MPEG:
          _clip = DecodeMp3(d, n, _uri);
          break;
        case AudioType::WAV:
          _clip = DecodeWav(d, n, _uri);
          break;
        case AudioType::OGGVORBIS:
          _clip = DecodeOgg(d, n, _uri);
          break;
        case AudioType::Unknown:
          _clip = AudioClip::Decode(p.body, _uri);
          break;
      }
    } catch (const std::exception& e) {
      p.error = e.what();
    }
  }
  _error = std::move(p.error);
  _done.store(true, std::memory_order_release);
}

}  // namespace engine
#endif
