/*
 * Runs one blocking libcurl transfer on a worker thread and hands the collected body to DecodeBody
 * on that same thread. Get starts the worker; Run fills either _clip or _error and sets _done
 * last, so the caller may read the results only after seeing _done. The curl callbacks reach the
 * Transfer on Run's stack through their user pointer, and through it the request's _cancel flag.
 */
#include "engine/audio/AudioClipRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace engine {

namespace {
struct Transfer {
  std::vector<unsigned char> body;
  std::atomic<bool> *cancel;
  bool tooLarge = false;
};

size_t OnData(char *p, size_t size, size_t n, void *user) {
  auto *t = static_cast<Transfer *>(user);
  size_t bytes = size * n;
  // Checked before the append, so the body never grows past MAX_BYTES even when the server
  // announces no length.
  if (t->body.size() + bytes > AudioClipRequest::MAX_BYTES) {
    t->tooLarge = true;
    return 0;  // ends the transfer with a write error
  }
  t->body.insert(t->body.end(), p, p + bytes);
  return bytes;
}

int OnProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // A non-zero return makes libcurl abort the transfer, which is how the destructor's _cancel ends
  // a running download.
  return static_cast<Transfer *>(user)->cancel->load() ? 1 : 0;
}

bool AllowedScheme(const std::string &uri) {
  std::string lower = uri.substr(0, 8);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.rfind("file://", 0) == 0 || lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
}  // namespace

std::unique_ptr<AudioClipRequest> AudioClipRequest::Get(const std::string &uri, AudioType type) {
  std::unique_ptr<AudioClipRequest> r(new AudioClipRequest(uri, type));
  if (!AllowedScheme(uri)) {
    r->_error = "only file://, http:// and https:// addresses can be fetched: " + uri;
    r->_done = true;
    return r;
  }
  // Runs before the worker exists, so the worker's curl_easy_init finds the global setup finished.
  GlobalInit();
  // The raw pointer stays valid in the thread because the destructor joins before any member goes.
  r->_worker = std::thread([p = r.get()] { p->Run(); });
  return r;
}

AudioClipRequest::AudioClipRequest(std::string uri, AudioType type) : _uri(std::move(uri)), _type(type) {}

AudioClipRequest::~AudioClipRequest() {
  _cancel = true;
  if (_worker.joinable()) _worker.join();
}

void AudioClipRequest::Run() {
  Transfer t;
  t.cancel = &_cancel;
  CURL *c = curl_easy_init();
  if (!c) {
    _error = "could not start a web request";
    _done.store(true, std::memory_order_release);
    return;
  }
  char errbuf[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(c, CURLOPT_URL, _uri.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "file,http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  // Turns HTTP statuses of 400 and above into errors, so an error page is not passed to the
  // decoder.
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 15L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, TIMEOUT_SECONDS);
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(MAX_BYTES));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnData);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
  CURLcode rc = curl_easy_perform(c);
  curl_easy_cleanup(c);
  if (rc != CURLE_OK) {
    if (t.tooLarge)
      _error = _uri + ": larger than " + std::to_string(MAX_BYTES) + " bytes";
    else
      _error = _uri + ": " + (errbuf[0] ? errbuf : curl_easy_strerror(rc));
  } else {
    // An exception leaving the thread function would call std::terminate, so its message is kept
    // for error().
    try {
      _clip = DecodeBody(_type, t.body, _uri);
    } catch (const std::exception &e) {
      _error = e.what();
    }
  }
  // The release store pairs with the acquire in isDone(), making _clip and _error visible to the
  // polling thread.
  _done.store(true, std::memory_order_release);
}

}  // namespace engine
