// The audio core: database indexing, cache rules, lookups, paths, pause and volume.
#include <regex>

#include "engine/audio/AudioListener.h"
#include "game/audio/core/AudioDataProperty.h"
#include "tests/game/audio/AudioTestScene.h"

using namespace audiotest;

namespace {
// A bare component whose only use here is to run sequences: the fixture's Lookup starts the core's
// GetClip sequence on it.
struct Owner : engine::Component {
  LO_COMPONENT(Owner)
};

struct AudioManagementTest : AudioScene {
  // Runs after the AudioScene base is constructed, so the scene it uses already exists.
  Owner* owner = scene->CreateObject("owner")->AddComponent<Owner>();
  // What GetClip delivers for a key: the clip, or nothing if it never called back.
  std::optional<engine::AudioClipPtr> Lookup(AudioManagement& m, const std::string& key) {
    // The optional separates two outcomes that a plain pointer would merge: no callback at all,
    // and a callback that delivered null. The callback writes to this local, so the lookup has to
    // finish inside StartSequence, before the function returns.
    std::optional<engine::AudioClipPtr> got;
    owner->StartSequence(m.GetClip(key, [&](engine::AudioClipPtr c) { got = c; }));
    return got;
  }
};
}  // namespace

TEST_F(AudioManagementTest, CacheAndDatabaseFollowTheirOwnRules) {
  auto first = Noise("first", 0.1f, 10), second = Noise("second", 0.1f, 11), lazy = Noise("lazy", 0.1f, 12),
       nameless = Noise("nameless", 0.1f, 13), hidden = Noise("hidden", 0.1f, 14);
  // The third argument of Entry is the preload flag and the fourth the clip's name. The five
  // entries combine them differently, and two share the key "Click" to show which duplicate wins.
  auto& m = StartCore({Entry("Click", first), Entry("Click", second), Entry("Lazy", lazy, false),
                       Entry("Nameless", nameless, true, ""), Entry("Hidden", hidden, false, "")});
  struct Case {
    const char* key;
    engine::AudioClipPtr expected;  // null: the lookup fails
    bool cached;
  };
  const Case cases[] = {
      {"Click", second, true},       // the later duplicate wins in the cache...
      {"Lazy", lazy, false},         // not preloaded: found through the database, never cached
      {"Nameless", nameless, true},  // no name: not indexed, but preloaded into the cache
      {"Hidden", nullptr, false},    // no name and no preload: not found at all
      {"Missing", nullptr, false},
  };
  // The second round repeats the lookups on the same core, so a first lookup that had put "Lazy"
  // into the cache, or a failed one that had left something behind, would show up here.
  for (int round = 0; round < 2; ++round)
    for (auto& c : cases) {
      SCOPED_TRACE(c.key);
      // Without this, a message from an earlier row or round could satisfy the Logged check below.
      log.Clear();
      auto got = Lookup(m, c.key);
      if (c.expected) {
        // ASSERT rather than EXPECT, because the next line dereferences the optional.
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, c.expected);
      } else {
        EXPECT_FALSE(got.has_value()) << "a failed lookup does not call back";
        EXPECT_TRUE(Logged(std::string("Audio Database not found data at key: ") + c.key));
      }
      // Counted after the lookup, so "Lazy" must have been delivered and still give 0.
      EXPECT_EQ(m.cache().count(c.key), c.cached ? 1u : 0u);
    }
  // ...and in the database index.
  EXPECT_EQ(m.database()->GetClip("Click"), second);
}

// A known key whose entry has no clip still calls back, with null. That differs from an unknown
// key, for which Lookup returns an empty optional.
TEST_F(AudioManagementTest, EntryWithoutClipIsDeliveredEmpty) {
  auto& m = StartDefaultCore();
  auto got = Lookup(m, "NoClip");
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, nullptr);
}

// The same entry gives two paths: the database puts a slash between folder and name, while the
// core appends the name directly to the folder. The entry needs no clip, since only strings are
// compared. An unknown key makes the core throw instead of returning an empty path.
TEST_F(AudioManagementTest, ClipPathsJoinDifferently) {
  AudioData d = Entry("Knock", nullptr, true, "Knock.wav");
  d.FolderPath = "audio/clips";
  auto& m = StartCore({d});
  EXPECT_EQ(m.database()->GetClipPath("Knock"), "audio/clips/Knock.wav");
  EXPECT_EQ(m.GetClipPath("Knock"), "audio/clipsKnock.wav");
  EXPECT_THROW(m.GetClipPath("Nope"), engine::OperationError);
}

TEST_F(AudioManagementTest, StartsWithoutADatabaseAndFailsEveryLookup) {
  // Set before Init, so that the core starts from a configuration that holds no database.
  AudioConfiguration::SetInstance(std::make_shared<AudioConfiguration>());
  AudioManagement::Init();
  AudioManagement* m = AudioManagement::Instance();
  ASSERT_NE(m, nullptr) << "the service exists without a database";
  EXPECT_TRUE(Logged("Audio Management: database has not been created"));
  // Init has just logged the same text; clearing it proves that the lookup reports the problem by
  // itself.
  log.Clear();
  EXPECT_FALSE(Lookup(*m, "Click").has_value());
  EXPECT_TRUE(Logged("Audio Management: database has not been created"));
}

// Compares the instance pointer before and after a scene change and one frame, so a core that was
// destroyed and made anew would not pass.
TEST_F(AudioManagementTest, ServiceSurvivesSceneLoads) {
  StartDefaultCore();
  AudioManagement* m = AudioManagement::Instance();
  EXPECT_EQ(m->gameObject().name, "Audio Management");
  engine.CreateEmptyScene("next");
  Step();
  EXPECT_EQ(AudioManagement::Instance(), m);
}

TEST_F(AudioManagementTest, PauseAndVolume) {
  auto& m = StartDefaultCore();
  int pauses = 0, unpauses = 0;
  m.OnPause.Subscribe([&] { ++pauses; });
  m.OnUnpause.Subscribe([&] { ++unpauses; });
  m.Unpause();
  EXPECT_EQ(unpauses, 0) << "no pause, nothing to end";
  m.Pause();
  // Pause is a state and not a counter: the second call raises no event, and the single Unpause
  // below ends both.
  m.Pause();
  EXPECT_EQ(pauses, 1);
  EXPECT_TRUE(m.IsAudioPause());
  EXPECT_TRUE(engine::AudioListener::pause());
  m.Unpause();
  EXPECT_EQ(unpauses, 1);
  EXPECT_FALSE(engine::AudioListener::pause());

  EXPECT_EQ(m.GetVolume(), 0.0f) << "nothing set yet";
  // Levels are clamped to 0..1 before they are stored: 1.5 becomes 1, -2 becomes 0 and 0.4 stays.
  // The listener must receive the clamped value too, not the raw input.
  for (auto [in, out] : {std::pair{1.5f, 1.0f}, {-2.0f, 0.0f}, {0.4f, 0.4f}}) {
    m.SetVolume(in);
    EXPECT_EQ(m.GetVolume(), out);
    EXPECT_EQ(engine::AudioListener::volume(), out);
  }
}

TEST(AudioData, NewEntriesGetAGuidAndPreload) {
  // Lower-case hex digits in groups of 8, 4, 4, 4 and 12: 32 digits and 4 hyphens make the 36
  // characters expected below.
  const std::regex guid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
  AudioDatabase db;
  db.AddData();
  db.AddData();
  ASSERT_EQ(db.Items().size(), 2u);
  for (auto& d : db.Items()) {
    EXPECT_EQ(d.ID().size(), 36u);
    EXPECT_TRUE(std::regex_match(d.ID(), guid)) << d.ID();
    EXPECT_TRUE(d.Preload);
  }
  EXPECT_NE(db.Items()[0].ID(), db.Items()[1].ID());
  // A copy, so that the comparison after GenerateID is against the old text and not against the
  // entry itself.
  std::string id = db.Items()[0].ID();
  db.Items()[0].GenerateID();
  EXPECT_EQ(db.Items()[0].ID(), id) << "an entry keeps the identity it has";
  db.DeleteDta(0);
  EXPECT_EQ(db.Items().size(), 1u);
  db.Clear();
  EXPECT_TRUE(db.Items().empty());
  AudioDataProperty picked;
  EXPECT_EQ(picked.Key(), "None");
}

TEST(AudioData, BadSettingsNameTheFile) {
  // The shipped settings load; a database with a mistyped field does not.
  auto cfg = AudioConfiguration::Load(AudioConfiguration::AssetPath());
  ASSERT_TRUE(cfg->HasDatabase());
  EXPECT_THROW(AudioConfiguration::Load("audio/NoSuchSettings.json"), std::runtime_error);
  // Written out instead of EXPECT_THROW because the message matters: it must name both the file
  // and the cause. The mixer's file exists but has fields that a database does not know. FAIL is
  // reached only if Load returns normally.
  try {
    AudioDatabase::Load("audio/mixers/GameMixer.json");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("GameMixer.json"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("unknown field"), std::string::npos) << e.what();
  }
}
