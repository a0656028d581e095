// A page for the browser check: loads sounds through the engine's clip
// request as the game would, with the browser's fetch and (for MP3) its own
// decoder, and prints one line per case to the console, then "clip-check: done".
#include <emscripten/emscripten.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClipRequest.h"

namespace {

struct Case {
  std::string name;
  std::unique_ptr<engine::AudioClipRequest> request;
  bool reported = false;
};
std::vector<Case> g_cases;

void Poll(void*) {
  bool all = true;
  for (Case& c : g_cases) {
    if (c.reported) continue;
    if (!c.request->isDone()) {
      all = false;
      continue;
    }
    c.reported = true;
    if (c.request->succeeded()) {
      auto clip = c.request->clip();
      std::printf("clip-check: %s ok channels=%d rate=%d seconds=%.2f\n", c.name.c_str(), clip->channels(),
                  clip->frequency(), clip->length());
    } else {
      std::printf("clip-check: %s error: %s\n", c.name.c_str(), c.request->error().c_str());
    }
  }
  if (!all) return;
  std::printf("clip-check: done\n");
  emscripten_cancel_main_loop();
}

}  // namespace

int main() {
  char* origin = emscripten_run_script_string("location.origin");
  std::string base = std::string(origin ? origin : "") + "/clip-check/";
  using engine::AudioType;
  auto add = [](std::string name, const std::string& uri, AudioType type) {
    g_cases.push_back({std::move(name), engine::AudioClipRequest::Get(uri, type)});
  };
  add("mp3-over-http", base + "tone.mp3", AudioType::MPEG);
  add("ogg-over-http", base + "tone.ogg", AudioType::OGGVORBIS);
  add("mp3-sniffed", base + "tone.mp3", AudioType::Unknown);
  add("mp3-packed-file", "file:///clip-check/tone.mp3", AudioType::MPEG);
  add("missing", base + "no-such.mp3", AudioType::MPEG);
  add("not-audio", base + "clip-check.html", AudioType::MPEG);
  add("other-scheme", "ftp://127.0.0.1/tone.mp3", AudioType::MPEG);
  emscripten_set_main_loop_arg(Poll, nullptr, 0, 0);
  return 0;
}
