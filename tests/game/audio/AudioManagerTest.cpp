// The facade: the effect pool, loops, stopping, fades, levels and the music.
#include <cmath>
#include <functional>

#include "engine/audio/AudioListener.h"
#include "engine/data/Preferences.h"
#include "game/audio/BGMusicPlay.h"
#include "game/audio/core/AudioMixerVolume.h"
#include "game/shell/SaveSystem.h"
#include "tests/game/audio/AudioTestScene.h"

using namespace audiotest;

namespace {
// A facade over three effect sources and a music source, as scene data lays it out.
struct AudioManagerTest : AudioScene {
  std::shared_ptr<engine::AudioMixer> mixer;
  AudioManager* facade = nullptr;
  // Plain pointers to components of the current scene. They have to be dropped when the scene is
  // replaced, and MakeFacade appends to the list without clearing it.
  std::vector<SourceAudio*> fx;
  SourceAudio* music = nullptr;

  AudioManagerTest() {
    // "Click" and "Extinguisher" share the 0.1 s clip, "Knock" and "BG1" the 3 s one. Tests can
    // therefore let a short effect end while a long one still plays.
    StartCore({Entry("Click", shortClip), Entry("Knock", longClip), Entry("Extinguisher", shortClip),
               Entry("BG1", longClip), Entry("BG2", otherClip)});
    mixer = device->LoadMixer("GameMixer");
  }
  // Made in a frame's gap, started by the next frame.
  void MakeFacade(float musicLevel = 0.5f) {
    // Builds the sources first, then the facade, and fills its fields in two passes: this document
    // names the mixer group with an empty pool, then SetPool supplies the references. The facade
    // starts only in the next Step, so its start finds the fields filled.
    auto* root = scene->CreateObject("AudioManager");
    const engine::Json doc = {{"_effectAudioSource", engine::Json::array()}, {"_mixerGroup", "GameMixer/Master"}};
    for (int i = 0; i < 3; ++i)
      fx.push_back(scene->CreateObject("fx" + std::to_string(i))->AddComponent<SourceAudio>());
    music = scene->CreateObject("music")->AddComponent<SourceAudio>();
    // Set before the facade starts, because its start may replace this level with a saved one.
    music->Volume(musicLevel);
    facade = root->AddComponent<AudioManager>();
    engine::FieldContext ctx;
    engine::FieldVisitor v(doc, ctx);
    facade->Fields(v);
    SetPool(fx, music);
  }
  void SetPool(const std::vector<SourceAudio*>& pool, SourceAudio* m) {
    engine::FieldContext ctx;
    // Refs are set through the facade's own field list, as the loader does.
    std::map<std::string, engine::SceneObject*> ids;
    // Describes the pool by ids, as scene data would. For one source the document holds ["fx0"]
    // and "music", and the map leads those ids back to the live objects. Tests also call this on a
    // running facade to swap its pool.
    engine::Json doc = {{"_effectAudioSource", engine::Json::array()}, {"_musicAudioSource", "music"}};
    for (size_t i = 0; i < pool.size(); ++i) {
      std::string id = "fx" + std::to_string(i);
      ids[id] = &pool[i]->gameObject();
      doc["_effectAudioSource"].push_back(id);
    }
    ids["music"] = &m->gameObject();
    const engine::Json& in = doc;
    engine::FieldVisitor v(in, ctx);
    facade->Fields(v);
    // Must follow Fields, which hands the context the ids to resolve. The at() throws on an id
    // that is not in the map, so a misspelt reference does not pass unnoticed.
    ctx.ResolveAll([&](const std::string& id) { return ids.at(id); });
  }
  float Param(const char* name) {
    // 99 is a level no test expects, so a read that leaves it untouched cannot be taken for a real
    // result.
    float db = 99;
    EXPECT_TRUE(mixer->GetFloat(name, db));
    return db;
  }
};
}  // namespace

// With three sources the four effects land on 0, 1, 2 and again 0, which overwrites "Click" there.
// The shared index then stands at 1, the source for the next effect.
TEST_F(AudioManagerTest, EffectsTakeThePoolInTurn) {
  MakeFacade();
  Step();
  const char* keys[] = {"Click", "Knock", "Extinguisher", "Knock"};
  for (const char* k : keys) facade->PlayEffect(k);
  EXPECT_EQ(fx[0]->CurrentKey, "Knock") << "the fourth effect wraps round to source 0";
  EXPECT_EQ(fx[1]->CurrentKey, "Knock");
  EXPECT_EQ(fx[2]->CurrentKey, "Extinguisher");
  EXPECT_EQ(AudioManager::indexSourceEffect(), 1);
}

TEST_F(AudioManagerTest, LoopFlagOutlivesLaterEffectsUntilStopPlayEffect) {
  MakeFacade();
  Step();
  facade->PlayEffect("Click");             // source 0
  facade->PlayLoopEffect("Extinguisher");  // source 1, looping
  facade->PlayEffect("Click");             // source 2
  facade->PlayEffect("Knock");             // source 0
  facade->PlayEffect("Click");             // source 1: still looping
  Step(60);                                // "Click" lasts 0.1 s
  EXPECT_TRUE(fx[1]->IsPlaying()) << "a later effect on a looping source loops too";
  EXPECT_TRUE(fx[1]->Loop());
  EXPECT_FALSE(fx[2]->IsPlaying());
  EXPECT_TRUE(fx[0]->IsPlaying()) << "Knock is 3 s long";
  // Sets up the contrast for the stop below: source 2 has finished its clip, so its flag must
  // survive, while the playing source 1 has its flag cleared.
  fx[2]->Loop(true);  // not playing: StopPlayEffect leaves its flag alone
  // The key makes no difference: the sources playing "Knock" and "Click" both stop.
  facade->StopPlayEffect("any key at all");
  EXPECT_FALSE(fx[0]->IsPlaying()) << "Knock stops too";
  EXPECT_FALSE(fx[1]->IsPlaying());
  EXPECT_FALSE(fx[1]->Loop());
  EXPECT_TRUE(fx[2]->Loop());
}

// A knock on a door is heard from the door: full level within 3 m of the
// listener (at the origin here), fading beyond; the pool's source plays flat
// again for the next ordinary effect, and the facade's stop stops it too.
TEST_F(AudioManagerTest, AnEffectFromAPointIsHeardFromThereAndItsSourcePlaysFlatAgain) {
  MakeFacade();
  Step();
  // Plays one effect and returns the root mean square of the output captured over nine frames,
  // 0.15 s. Each measurement covers the same number of frames, so the ratios below compare levels
  // directly. The max with 1 avoids a division by zero if nothing was captured.
  auto rms = [&](const std::function<void()>& play) {
    device->StartCapture();
    play();
    Step(9);  // the whole 0.1 s clip, so nothing of it is left for the next
    auto out = device->TakeCapture();
    double e = 0;
    for (float x : out) e += x * x;
    return std::sqrt(e / std::max<size_t>(out.size(), 1));
  };
  double flat = rms([&] { facade->PlayEffect("Click"); });  // source 0
  // The later results are divided by this level, so near silence here would make the ratios
  // meaningless.
  ASSERT_GT(flat, 0.01);
  double near = rms([&] { facade->PlayEffectAt("Click", {0, 0, -2}); });  // source 1
  double far = rms([&] { facade->PlayEffectAt("Click", {0, 0, -12}); });  // source 2
  EXPECT_NEAR(near / flat, 1.0, 0.1) << "within 3 m: full level";
  EXPECT_NEAR(far / flat, 0.25, 0.05) << "12 m away: 3 / (3 + 9) of it";
  EXPECT_EQ(fx[2]->SpatialBlend(), 1);
  EXPECT_NEAR(Distance(fx[2]->transform().position(), engine::Vec3{0, 0, -12}), 0, 1e-5f);
  // This effect and the next only move the pool on, so that the third lands on source 2, which was
  // last played from a point.
  rms([&] { facade->PlayEffect("Click"); });  // source 0
  rms([&] { facade->PlayEffect("Click"); });  // source 1
  double again = rms([&] { facade->PlayEffect("Click"); });  // source 2, still standing 12 m off
  EXPECT_EQ(fx[2]->SpatialBlend(), 0);
  EXPECT_NEAR(again / flat, 1.0, 0.1) << "an ordinary effect on it is flat again";
  // The pool is back at source 0. The 3 s clip is needed because the short one could end by itself
  // and make the stop look effective.
  facade->PlayEffectAt("Knock", {0, 0, -12});  // the long clip
  Step();
  facade->StopPlayEffect("Extinguisher");
  EXPECT_FALSE(fx[0]->IsPlaying()) << "the facade's stop stops a positioned effect too";
}

TEST_F(AudioManagerTest, ASmallerPoolStartsOverAndAnEmptyOneReports) {
  MakeFacade();
  Step();
  facade->PlayEffect("Click");
  facade->PlayEffect("Click");  // index now 2
  // The index stands at 2 while the new pool has one source, so the next effect must fall back to
  // source 0 instead of reading past the end.
  SetPool({fx[0]}, music);
  facade->PlayEffect("Knock");
  EXPECT_EQ(fx[0]->CurrentKey, "Knock");
  SetPool({}, music);
  facade->PlayEffect("Knock");
  EXPECT_TRUE(Logged("no effect sources"));
}

// Starts from silence, so each expected level is simply the target times the elapsed share of the
// fade's length.
TEST_F(AudioManagerTest, FadesFollowGameTimeAndLandOnTheTarget) {
  MakeFacade(0.0f);
  Step();
  facade->MusicLowFadeBack(1.0f);  // towards _musicVolume, 0.12
  // Uneven frames, and a frame at half speed: the fade follows game time.
  const float frames[] = {0.1f, 0.25f, 0.05f, 0.2f, 0.3f, 0.2f};
  // The first step runs when the fade starts, with the last frame's time.
  EXPECT_NEAR(music->Volume(), 0.12f * (DT / 1.0f), 1e-5) << "the level moves at once";
  // The first step has already used one frame, 1/60 s. After the fifth frame 0.9 + 0.0167 s have
  // passed, giving about 0.11; the sixth passes 1 s, and the level is held at 0.12.
  float elapsed = DT;
  for (float dt : frames) {
    Step(1, dt);
    elapsed += dt;
    EXPECT_NEAR(music->Volume(), 0.12f * std::min(1.0f, elapsed), 1e-5) << "after " << elapsed << " s";
  }
  // Compared exactly: the last step has to set the target itself, not a sum that carries rounding
  // errors.
  EXPECT_EQ(music->Volume(), 0.12f) << "exactly the target";
  Step();
  EXPECT_EQ(engine::Engine::Get().RunningSequenceCount(), 0u) << "the fade has ended";

  music->Volume(0.4f);
  // The second argument is the fade's length and the third its target. A length of 0 must not jump
  // to the target 1, so the level stays at 0.4.
  facade->StartSequence(facade->MusicFade(music, 0.0f, 1.0f));
  Step(3);
  EXPECT_EQ(music->Volume(), 0.4f) << "a fade of no length leaves the level alone";
  // Set before the fade starts, yet the first step still uses the previous frame's time: 0.4 * (1
  // - 0.0167 / 0.5) is about 0.387. Later frames add no game time, so ten of them change nothing.
  engine::Time::SetTimeScale(0);
  facade->MusicLowFade(0.5f, 0.0f);  // its first step still takes the last frame's time
  float first = music->Volume();
  EXPECT_NEAR(first, 0.4f * (1 - DT / 0.5f), 1e-6);
  Step(10);
  EXPECT_EQ(music->Volume(), first) << "frozen game time freezes the fade";
  // The scale is set through a static call and not on this fixture, so it is put back for whatever
  // runs next.
  engine::Time::SetTimeScale(1);
}

// The two mappings agree only at the ends. The facade's is linear, 80 * level - 80, so 0.5 gives
// -40. The slider's is logarithmic, 20 * log10(level), so 0.5 gives about -6.02. Both clamp the
// level to 0..1, and the slider's result stops at -80: 0.00005 would give about -86.
TEST(AudioLevels, DecibelMappings) {
  struct Case {
    float level, facadeDb, sliderDb;
  };
  for (Case c : {Case{0, -80, -80}, Case{0.5f, -40, -6.0206f}, Case{1, 0, 0}, Case{1.7f, 0, 0}, Case{-0.3f, -80, -80},
                 Case{0.00005f, -79.996f, -80}}) {
    SCOPED_TRACE(c.level);
    EXPECT_NEAR(AudioManager::LevelToDecibels(c.level), c.facadeDb, 1e-3);
    EXPECT_NEAR(AudioMixerVolume::LevelToDecibels(c.level), c.sliderDb, 1e-3);
  }
}

// Two stores feed the start. Preferences set the mixer's decibels, with 0 dB when nothing is
// stored; 0.5 gives -40 and 1.7 is clamped to 0. The save store sets the music source's own level,
// and only if "MusicVolumeSeted" is there as well; otherwise the source keeps its 0.5.
TEST_F(AudioManagerTest, StartSetsTheMixerFromPreferencesAndTheMusicFromTheSaveStore) {
  struct Case {
    const char* what;
    std::optional<float> fx, musicPref;
    std::optional<std::string> seted, saved;
    float fxDb, musicDb, musicLevel;
  };
  const Case cases[] = {
      {"empty stores", {}, {}, {}, {}, 0, 0, 0.5f},
      {"stored levels", 0.5f, 1.7f, {}, {}, -40, 0, 0.5f},
      {"saved music level", {}, {}, "1", "0.35", 0, 0, 0.35f},
      {"saved level without the flag", {}, {}, {}, "0.35", 0, 0, 0.5f},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto& prefs = engine.GetSubsystem<engine::Preferences>();
    // Clears the previous row's values, which would otherwise stand in for the ones this row
    // leaves out.
    prefs.DeleteAll();
    if (c.fx) prefs.SetFloat("EffectsVolume", *c.fx);
    if (c.musicPref) prefs.SetFloat("MusicVolume", *c.musicPref);
    scene = engine.CreateEmptyScene("audio");
    // The old pointers belong to the scene just replaced, and MakeFacade would append the new
    // sources behind them.
    fx.clear();
    // The save component and its values must be there before the Step below, in which the facade
    // starts and reads them.
    auto* save = scene->CreateObject("save")->AddComponent<SaveSystem>();
    if (c.seted) save->SaveInfo("MusicVolumeSeted", *c.seted);
    if (c.saved) save->SaveInfo("MusicVolume", *c.saved);
    // 5 dB is not expected in any row, so both parameters pass only if the facade's start writes
    // them, even when no preference is stored.
    mixer->SetFloat("EffectsVolume", 5);
    mixer->SetFloat("MusicVolume", 5);
    MakeFacade(0.5f);
    Step();
    EXPECT_NEAR(Param("EffectsVolume"), c.fxDb, 1e-4);
    EXPECT_NEAR(Param("MusicVolume"), c.musicDb, 1e-4);
    EXPECT_NEAR(music->Volume(), c.musicLevel, 1e-6);
  }
}

TEST_F(AudioManagerTest, MusicPlaysAndSwitchesFromItsStart) {
  MakeFacade();
  auto* bg = scene->CreateObject("bg")->AddComponent<BGMusicPlay>();
  // With a single key in the list the random choice is fixed, so the test can name the track it
  // expects and can ask for the same one twice.
  const engine::Json doc = {{"_audioKeys", {"BG2"}}};
  engine::FieldContext ctx;
  engine::FieldVisitor v(doc, ctx);
  bg->Fields(v);
  Step();
  EXPECT_EQ(music->CurrentKey, "BG1") << "the scene starts with BG1";
  Step(30);
  bg->PlayRandomMusic();
  EXPECT_EQ(music->CurrentKey, "BG2");
  Step(30);
  // About half a second into the track, so a restart from 0 can be told apart from playing on.
  float t = music->Time();
  bg->PlayRandomMusic();
  EXPECT_LT(music->Time(), t) << "the same key starts again from its beginning";
  EXPECT_NEAR(music->Time(), 0.0f, 1e-4);

  int finished = 0;
  // Switched on so that the next call can be seen to switch it off: a looping track would not
  // reach the end that the callback waits for.
  music->Loop(true);
  auto id = facade->FollowOnceMusicFinish([&] { ++finished; });
  EXPECT_FALSE(music->Loop());
  facade->PlayMusic("Click");  // 0.1 s
  // Twelve frames are 0.2 s, enough for the 0.1 s clip to end and be reported.
  Step(12);
  EXPECT_EQ(finished, 1);
  // After this the end of the second "Click" must not be counted, so the total stays at 1.
  facade->UnfolloFromFinishMusic(id);
  facade->PlayMusicOnce("Click");
  Step(12);
  EXPECT_EQ(finished, 1);
  facade->StopMusic();
  EXPECT_FALSE(music->IsPlaying());
}

// The facade that came first stays the instance. The newcomer gives up only its component, which
// is checked after a frame, and leaves its object to whatever else lives on it.
TEST_F(AudioManagerTest, ASecondFacadeRemovesOnlyItself) {
  MakeFacade();
  auto* other = scene->CreateObject("other");
  other->AddComponent<AudioManager>();
  Step();
  EXPECT_EQ(AudioManager::Instance(), facade);
  EXPECT_EQ(other->GetComponent<AudioManager>(), nullptr) << "the newcomer removed itself";
  EXPECT_NE(scene->Find("other"), nullptr) << "its object stays";
}
