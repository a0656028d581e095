// lo_audio_preview: plays the game's sounds through the game's own audio path
// (the facade made from its template, the clip database, the keyed sources) on
// the default output, in real time, so a person can listen to them. Record it
// with OpenAL Soft's wave backend:
//   ALSOFT_CONF=wave.conf lo_audio_preview        ([general] drivers=wave / [wave] file=out.wav)
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/data/SceneLoader.h"
#include "engine/scene/Engine.h"
#include "game/audio/AudioManager.h"
#include "game/audio/core/AudioManagement.h"

int main() {
  engine::Engine e;
  engine::Scene* scene = e.CreateEmptyScene("preview");
  AudioManagement::Init();
  engine::SceneLoader::Instantiate(engine::TemplateRef{"audio/AudioManager.json"}, *scene);
  AudioManager* audio = AudioManager::Instance();
  if (!audio) return 1;
  struct Cue {
    double at;
    std::string what, key;
  };
  // Music under the night's effects, as a shift would bring them.
  const std::vector<Cue> cues = {{0.0, "music", "BG1"},       {3.0, "effect", "Click"},
                                 {4.0, "effect", "Click3"},   {5.0, "effect", "Knock"},
                                 {8.0, "effect", "Shutter"},  {12.0, "loop", "Extinguisher"},
                                 {15.0, "stop", ""},          {16.0, "effect", "Scary"},
                                 {20.0, "effect", "Door"},    {21.5, "effect", "CardReader"},
                                 {22.5, "effect", "Switch"},  {23.0, "effect", "Grill"},
                                 {24.5, "effect", "Wrap"},    {25.5, "effect", "Drink"},
                                 {26.5, "effect", "Monitor"}, {27.5, "effect", "Refill"},
                                 {28.5, "effect", "Lock"},    {30.0, "music", "BG2"},
                                 {40.0, "music", "BG3"},      {50.0, "end", ""}};
  size_t next = 0;
  const float dt = 1.0f / 60.0f;
  auto start = std::chrono::steady_clock::now();
  for (long frame = 0; next < cues.size(); ++frame) {
    double t = frame * dt;
    while (next < cues.size() && cues[next].at <= t) {
      const Cue& c = cues[next++];
      if (c.what == "music") audio->PlayMusic(c.key);
      if (c.what == "effect") audio->PlayEffect(c.key);
      if (c.what == "loop") audio->PlayLoopEffect(c.key);
      if (c.what == "stop") audio->StopPlayEffect("");
      std::printf("%6.2f s  %s %s\n", t, c.what.c_str(), c.key.c_str());
      std::fflush(stdout);
    }
    e.Frame(dt);
    std::this_thread::sleep_until(start + std::chrono::microseconds(static_cast<long>((frame + 1) * dt * 1e6)));
  }
  return 0;
}
