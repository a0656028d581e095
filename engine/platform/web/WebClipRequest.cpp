// The clip fetcher of the browser build: the same AudioClipRequest as on the
// desktop (same schemes, same size limit, same decoders), but the transfer is
// the browser's fetch, which reports back on the main thread between frames,
// so no worker thread is needed. file:// names a file of the page's own
// packed data (the desktop build reads the local disk the same way).
// WAV and Ogg Vorbis are decoded by the engine's own decoders; MP3 by the
// browser's audio decoder (decodeAudioData), which hands the samples back
// between frames, so an MP3 request is done a little after its bytes arrive.
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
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
  std::string uri;  // the clip's name, as the desktop decoders name it
  // Handed to the browser's decoder under this number (not the request's
  // address, which a later request may reuse after this one is destroyed).
  unsigned serial = 0;
  bool browserDecoding = false, browserDone = false;
  AudioClipPtr browserClip;
};
std::map<const AudioClipRequest*, Pending>& Requests() {
  static std::map<const AudioClipRequest*, Pending> m;
  return m;
}

// Ends a request once its bytes (or the browser's decoding) are in: set by
// AudioClipRequest::Get, whose code may reach the request's private steps.
void (*g_finish)(AudioClipRequest*) = nullptr;

std::string TooLarge(const std::string& uri) {
  return uri + ": larger than " + std::to_string(AudioClipRequest::MAX_BYTES) + " bytes";
}

bool LooksLikeMp3(const std::vector<unsigned char>& b) {
  bool id3 = b.size() >= 3 && b[0] == 'I' && b[1] == 'D' && b[2] == '3';
  bool frameSync = b.size() >= 2 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0;
  return id3 || frameSync;
}

// Decodes with the browser's own decoder at 44.1 kHz (it resamples), keeps at
// most two channels as 16-bit samples, and calls lo_web_clip_decoded with the
// result or the browser's reason.
EM_JS(void, lo_web_decode_audio, (unsigned serial, const unsigned char* data, int size), {
  var bytes = HEAPU8.slice(data, data + size).buffer;
  var fail = function(why) {
    var text = String(why && why.message ? why.message : why || 'the browser could not decode it');
    var n = lengthBytesUTF8(text) + 1, p = _malloc(n);
    stringToUTF8(text, p, n);
    _lo_web_clip_decoded(serial, 0, 0, 0, 0, p);
    _free(p);
  };
  var Ctx = (typeof OfflineAudioContext !== 'undefined') ? OfflineAudioContext : null;
  if (!Ctx) return fail('this browser has no audio decoder');
  var ctx = new Ctx(1, 1, 44100);
  ctx.decodeAudioData(bytes).then(function(buf) {
    var ch = Math.min(2, buf.numberOfChannels), frames = buf.length;
    var out = _malloc(Math.max(1, frames * ch * 2));
    var view = new Int16Array(HEAPU8.buffer, out, frames * ch);
    for (var c = 0; c < ch; ++c) {
      var src = buf.getChannelData(c);
      for (var i = 0; i < frames; ++i) {
        var s = Math.max(-1, Math.min(1, src[i]));
        view[i * ch + c] = s < 0 ? s * 32768 : s * 32767;
      }
    }
    _lo_web_clip_decoded(serial, out, frames, ch, buf.sampleRate, 0);
    _free(out);
  }, fail);
});

}  // namespace

// The browser decoder's answer, for a request that may have been destroyed meanwhile.
extern "C" EMSCRIPTEN_KEEPALIVE void lo_web_clip_decoded(unsigned serial, const int16_t* samples, int frames,
                                                         int channels, int rate, const char* error) {
  for (auto& [request, p] : Requests()) {
    if (p.serial != serial || !p.browserDecoding) continue;
    p.browserDecoding = false;
    p.browserDone = true;
    if (error) {
      p.error = std::string("the browser could not decode the sound: ") + error;
    } else if (frames <= 0) {
      p.error = "the browser's decoder found no audio";
    } else {
      try {
        p.browserClip = std::make_shared<AudioClip>(
            p.uri, std::vector<int16_t>(samples, samples + static_cast<size_t>(frames) * channels), channels, rate);
      } catch (const std::exception& e) {
        p.error = e.what();
      }
    }
    g_finish(const_cast<AudioClipRequest*>(request));
    return;
  }
}

std::unique_ptr<AudioClipRequest> AudioClipRequest::Get(const std::string& uri, AudioType type) {
  g_finish = [](AudioClipRequest* req) { req->Run(); };
  std::unique_ptr<AudioClipRequest> r(new AudioClipRequest(uri, type));
  std::string lower = Lower(uri.substr(0, 8));
  if (!(lower.rfind("file://", 0) == 0 || lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0)) {
    r->_error = "only file://, http:// and https:// addresses can be fetched: " + uri;
    r->_done = true;
    return r;
  }
  Pending& p = Requests()[r.get()];
  p.uri = uri;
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
  Pending& q = it->second;
  bool mp3 = _type == AudioType::MPEG || (_type == AudioType::Unknown && LooksLikeMp3(q.body));
  if (q.error.empty() && mp3 && !q.browserDone) {
    static unsigned serials = 0;
    q.serial = ++serials;
    q.browserDecoding = true;
    lo_web_decode_audio(q.serial, q.body.data(), static_cast<int>(q.body.size()));
    return;  // lo_web_clip_decoded comes back here
  }
  Pending p = std::move(q);
  Requests().erase(it);
  if (p.error.empty() && p.browserDone) {
    _clip = std::move(p.browserClip);
  } else if (p.error.empty()) {
    try {
      _clip = DecodeBody(_type, p.body, _uri);
    } catch (const std::exception& e) {
      p.error = e.what();
    }
  }
  _error = std::move(p.error);
  _done.store(true, std::memory_order_release);
}

}  // namespace engine
#endif
