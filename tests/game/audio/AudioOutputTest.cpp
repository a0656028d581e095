// The shipped clip database and the real output path: a key played through the
// facade made from its template, rendered by OpenAL Soft's loopback device.
#include "engine/data/SceneLoader.h"
#include "game/audio/BGMusicPlay.h"
#include "tests/game/audio/AudioTestScene.h"

using namespace audiotest;

namespace {
struct AudioOutputTest : AudioScene {
  AudioOutputTest() {
    // The shipped settings, read once for the whole suite.
    static const auto shipped = AudioConfiguration::Load(AudioConfiguration::AssetPath());
    AudioConfiguration::SetInstance(shipped);
    AudioManagement::Init();
  }
};
}  // namespace

TEST_F(AudioOutputTest, EveryKeyTheGamePlaysHasAClip) {
  const char* keys[] = {"Click", "Click3", "Shutter", "Extinguisher", "Knock", "Scary", "BG1", "BG2", "BG3",
                        // use sounds of the kiosk's things
                        "Door", "Lock", "CardReader", "Switch", "Grill", "Wrap", "Drink", "Monitor", "Refill"};
  AudioDatabase& db = *AudioManagement::Instance()->database();
  for (const char* k : keys) {
    SCOPED_TRACE(k);
    auto clip = db.GetClip(k);
    ASSERT_NE(clip, nullptr);
    EXPECT_GT(clip->length(), 0.05f);
    EXPECT_EQ(AudioManagement::Instance()->cache().at(k), clip) << "preloaded";
  }
  // Music long enough to loop without being noticed; the hiss short and seamless.
  for (const char* k : {"BG1", "BG2", "BG3"}) EXPECT_GE(db.GetClip(k)->length(), 60.0f) << k;
}

TEST_F(AudioOutputTest, AKeyPlayedThroughTheFacadeIsInTheRenderedOutput) {
  engine::SceneLoader::Instantiate(engine::TemplateRef{"audio/AudioManager.json"}, *scene);
  AudioManager* facade = AudioManager::Instance();
  ASSERT_NE(facade, nullptr);
  Step();  // the facade starts: mixer levels at 0 dB, "BG1" starts on the music source
  EXPECT_EQ(facade->musicAudioSource()->CurrentKey, "BG1");
  facade->StopMusic();
  Step();
  auto knock = AudioManagement::Instance()->database()->GetClip("Knock");
  ASSERT_EQ(knock->frequency(), RATE);
  // Its samples as the file holds them (once OpenAL has them the clip keeps no copy).
  const std::vector<int16_t> pcm = knock->DecodeAll();
  device->StartCapture();
  facade->PlayEffect("Knock");
  Step(static_cast<int>(knock->samples() * 60 / RATE) + 30);  // the clip and half a second more
  auto out = device->TakeCapture();
  ASSERT_GE(out.size(), static_cast<size_t>(knock->samples()));
  // Sample for sample at the effects group's gain (the master keeps some
  // headroom for effects over music), after the mixer's first ramp.
  auto mixer = device->LoadMixer("GameMixer");
  const float gain = mixer->GroupGain(mixer->FindGroup("Effects"));
  EXPECT_NEAR(gain, 0.708f, 0.001f);
  double worst = 0, energy = 0;
  for (int64_t i = 64; i < knock->samples(); ++i) {
    double want = gain * pcm.at(static_cast<size_t>(i)) / 32768.0;
    worst = std::max(worst, std::abs(out[i] - want));
    energy += want * want;
  }
  EXPECT_GT(energy, 100.0) << "the knock is not silence";
  EXPECT_LT(worst, 2e-3);
  // And it ends: the rest is silence.
  for (size_t i = knock->samples() + 8; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << i;
}
