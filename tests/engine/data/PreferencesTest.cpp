/*
 * These tests run Preferences against real files in a temporary folder made for each test. A store
 * is usually filled, saved and destroyed, then a second one opens the same path to show what truly
 * reached the disk. Tests of the write timing go through an Engine, whose frames hand changes to
 * the writer, and one test forks a process and kills it in the middle of its saves. Many stores
 * live in inner blocks because leaving the block destroys the store, which writes whatever is
 * still pending.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "engine/core/Log.h"
#include "engine/data/Preferences.h"
#include "engine/scene/Engine.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
// A missing file reads as an empty string. Binary mode keeps the bytes exactly as stored, which
// the byte for byte comparisons need.
std::string ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The stream closes on return, so the whole text is in the file before a store opens it.
void WriteFile(const fs::path& p, const std::string& text) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << text;
}

// Directory order is unspecified, so the names are sorted. That puts "prefs.json" ahead of longer
// names that begin with it, and tests that pick files by index rely on this.
std::vector<std::string> FilesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct PreferencesTest : ::testing::Test {
  fs::path dir;
  fs::path file;
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so it needs a writable buffer, and afterwards
    // the string holds the real folder name.
    std::string tmpl = (fs::temp_directory_path() / "lo-prefs-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    file = dir / Preferences::DEFAULT_FILE_NAME;
    Log::SetQuiet(true);
  }
  void TearDown() override {
    Log::SetQuiet(false);
    // The error code overload keeps a failed clean-up from throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};
}  // namespace

TEST_F(PreferencesTest, ValuesSurviveARestartWithTheirTypes) {
  {
    Preferences p;
    p.SetFilePath(file.string());
    EXPECT_FALSE(p.HasKey("Lang")) << "first run starts empty";
    p.SetString("Lang", "Türkçe \"quoted\"\nline");
    p.SetFloat("MusicVolume", 0.35f);
    p.SetString("gone", "x");
    p.DeleteKey("gone");
    ASSERT_TRUE(p.Save());
  }
  // The first store is gone by now, so this one knows only what the file tells it.
  Preferences p;
  p.SetFilePath(file.string());
  EXPECT_EQ(p.GetString("Lang"), "Türkçe \"quoted\"\nline");
  EXPECT_FLOAT_EQ(p.GetFloat("MusicVolume", 1.0f), 0.35f);
  EXPECT_FALSE(p.HasKey("gone"));
  // A key read as the other type gives the caller's default.
  EXPECT_FLOAT_EQ(p.GetFloat("Lang", 7.0f), 7.0f);
  EXPECT_EQ(p.GetString("MusicVolume", "dflt"), "dflt");
  EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"prefs.json"}) << "no temporary file is left behind";
}

TEST_F(PreferencesTest, ChangesGoToTheWriterAtTheEndOfTheFrameAndAreWrittenAtShutdown) {
  {
    // The engine owns the store, so the end of this block destroys both before the file is read
    // again.
    Engine engine;
    engine.CreateEmptyScene("test");
    auto& prefs = engine.GetSubsystem<Preferences>();
    prefs.SetFilePath(file.string());
    prefs.SetString("a", "1");
    // The end of the frame hands "a" to the writer thread. Save then waits until it is on disk, so
    // the file can be read straight after.
    engine.Frame(1.0f / 60.0f);
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(prefs.WritesDone(), 1) << "the frame's hand-over and the flush are one write";
    EXPECT_EQ(nlohmann::json::parse(ReadFile(file))["a"], "1");
    EXPECT_FALSE(prefs.IsDirty());

    prefs.SetString("b", "2");  // never reaches an EndFrame
  }
  Preferences p;
  p.SetFilePath(file.string());
  EXPECT_EQ(p.GetString("b"), "2") << "pending changes are written when the store goes away";
}

// A frame's changes go to the writer thread, which writes at most once per
// period and merges what comes meanwhile; a flush (quit, focus loss) writes at
// once without waiting for the period.
TEST_F(PreferencesTest, WritesWithinAPeriodAreMergedAndAFlushWritesAtOnce) {
  // The lambdas capture nothing, so they convert to plain function pointers. An ASSERT inside one
  // leaves only that lambda, not the test.
  struct Case {
    const char* how;
    void (*flush)(Engine&, Preferences&);
  } cases[] = {
      {"save", [](Engine&, Preferences& p) { ASSERT_TRUE(p.Save()); }},
      {"focus lost", [](Engine& e, Preferences&) { e.SendApplicationFocus(false); }},
      {"sent to the background", [](Engine& e, Preferences&) { e.SendApplicationPause(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // The file of the case before must go, or its counter of 100 could pass for this case's
    // result. The engine of that case was already destroyed at the end of its pass.
    fs::remove(file);
    Engine engine;
    engine.CreateEmptyScene("test");
    auto& prefs = engine.GetSubsystem<Preferences>();
    prefs.SetFilePath(file.string());
    prefs.SetWritePeriod(3600);  // nothing but a flush ends the wait after the first write
    for (int frame = 1; frame <= 100; ++frame) {
      prefs.SetFloat("counter", static_cast<float>(frame));
      engine.Frame(1.0f / 60.0f);
    }
    // The count is a limit rather than an exact number because the writer runs on its own thread:
    // it may or may not have made its first write by now. The flush adds at most one more, hence
    // the limit of 2 below.
    EXPECT_LE(prefs.WritesDone(), 1) << "a hundred frames of changes, at most one write so far";
    EXPECT_TRUE(prefs.IsDirty());
    c.flush(engine, prefs);
    EXPECT_LE(prefs.WritesDone(), 2);
    EXPECT_FALSE(prefs.IsDirty());
    EXPECT_EQ(nlohmann::json::parse(ReadFile(file))["counter"].get<float>(), 100.0f) << "the last value is on disk";
  }
}

TEST_F(PreferencesTest, InMemoryStoreNeverTouchesTheOldFile) {
  Preferences p;
  p.SetFilePath(file.string());
  p.SetString("k", "on disk");
  ASSERT_TRUE(p.Save());
  // An empty path turns the store into one that lives in memory only. Save still reports success
  // there, but the old file keeps its old value.
  p.SetFilePath("");
  EXPECT_TRUE(p.IsInMemory());
  EXPECT_FALSE(p.HasKey("k")) << "switching to memory starts empty";
  p.SetString("k", "in memory");
  EXPECT_TRUE(p.Save());
  EXPECT_EQ(p.GetString("k"), "in memory");
  EXPECT_EQ(nlohmann::json::parse(ReadFile(file))["k"], "on disk");
}

TEST_F(PreferencesTest, UnreadableFileIsKeptAsideWithOneWarning) {
  struct Case {
    const char* name;
    std::string content;
  };
  const Case cases[] = {
      {"not JSON", "this is not json"},
      {"cut off", "{\"Lang\":\"Russ"},
      {"empty file", ""},
      {"array at the top", "[\"Lang\",\"Russian\"]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder is emptied for each case, since the file counts below would otherwise include
    // copies kept by earlier cases.
    fs::remove_all(dir);
    fs::create_directories(dir);
    WriteFile(file, c.content);

    LogCapture log;
    Preferences p;
    p.SetFilePath(file.string());
    EXPECT_FALSE(p.HasKey("Lang"));
    EXPECT_FALSE(p.HasKey("Saves"));
    // An ASSERT, because the first log line is read by index further down.
    ASSERT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);

    auto files = FilesIn(dir);
    // One file means that the bad one was moved, not copied: the name prefs.json is free again
    // until the next save.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].rfind("prefs.json.corrupt-", 0), 0u) << files[0];
    EXPECT_EQ(ReadFile(dir / files[0]), c.content) << "the bad file is kept byte for byte";
    const std::string& text = log.Lines()[0].text;
    // The warning has to name both paths, the file that could not be read and the copy that was
    // kept.
    EXPECT_NE(text.find(file.string()), std::string::npos) << text;
    EXPECT_NE(text.find((dir / files[0]).string()), std::string::npos) << text;

    p.SetString("Lang", "German");
    ASSERT_TRUE(p.Save());
    EXPECT_EQ(FilesIn(dir).size(), 2u);
    EXPECT_EQ(ReadFile(dir / files[0]), c.content) << "a fresh save leaves the kept copy alone";
  }
}

// One value that is neither a text nor a float costs that value only: it goes
// to a file of its own, once, and the rest of the settings stay.
TEST_F(PreferencesTest, ABadValueIsSetAsideAloneAndTheRestIsKept) {
  struct Case {
    const char* key;
    // Raw JSON, pasted into the file as it stands. 1e39 is a valid JSON number but lies above the
    // largest float, about 3.4e38.
    const char* value;
  } cases[] = {{"Lang", "null"}, {"Lang", "true"}, {"EffectsVolume", "1e39"}, {"Saves", "{\"a\":\"1\"}"},
               {"Lang", "[\"German\"]"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value);
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The bad value sits between two good ones, as in
    // {"MusicVolume":0.25,"Lang":null,"Other":"kept"}, so the test shows that entries on both
    // sides of it survive.
    WriteFile(file, std::string("{\"MusicVolume\":0.25,\"") + c.key + "\":" + c.value + ",\"Other\":\"kept\"}");

    LogCapture log;
    {
      Preferences p;
      p.SetFilePath(file.string());
      EXPECT_FALSE(p.HasKey(c.key));
      EXPECT_FLOAT_EQ(p.GetFloat("MusicVolume"), 0.25f);
      EXPECT_EQ(p.GetString("Other"), "kept");
      ASSERT_EQ(log.Count(LogLevel::Warning), 1);
      EXPECT_EQ(log.Count(LogLevel::Error), 0);
      EXPECT_NE(log.Lines()[0].text.find(std::string("\"") + c.key + "\""), std::string::npos) << log.Lines()[0].text;
    }
    // The store has been destroyed by now, so a write that was still pending is done before the
    // folder is listed.
    auto files = FilesIn(dir);
    ASSERT_EQ(files.size(), 2u);
    ASSERT_EQ(files[0], "prefs.json");
    EXPECT_EQ(files[1].rfind("prefs.json.set-aside-", 0), 0u) << files[1];
    // Both sides are parsed first, so spacing and the spelling of a number do not matter, only the
    // key and its value.
    EXPECT_EQ(nlohmann::json::parse(ReadFile(dir / files[1])), nlohmann::json::parse(std::string("{\"") + c.key + "\":" + c.value + "}"));
    EXPECT_NE(log.Lines()[0].text.find(files[1]), std::string::npos) << "the warning says where it went";

    // The file was written back without it: the next start has nothing to say.
    log.Clear();
    Preferences again;
    again.SetFilePath(file.string());
    EXPECT_EQ(log.Lines().size(), 0u);
    EXPECT_EQ(FilesIn(dir).size(), 2u);
    EXPECT_EQ(again.GetString("Other"), "kept");
  }
}

// A second copy of the game on the same folder: it is told the folder is in
// use, and never sweeps away the first copy's half-written temporary file.
TEST_F(PreferencesTest, ASecondStoreOnTheFolderSeesItInUseAndLeavesItsFilesAlone) {
  Preferences first;
  first.SetFilePath(file.string());
  EXPECT_TRUE(first.HoldsFolder());
  EXPECT_TRUE(Preferences::FolderInUse(file.string()));
  // This has to come after the first store has opened the folder, because a store that holds the
  // folder clears out leftover temporary files when it starts.
  WriteFile(dir / "prefs.json.tmp-AbC123", "{\"mid\":\"write\"}");  // the first copy's write in progress

  Preferences second;
  second.SetFilePath(file.string());
  EXPECT_FALSE(second.HoldsFolder());
  EXPECT_TRUE(fs::exists(dir / "prefs.json.tmp-AbC123"));

  first.SetFilePath("");
  // The second store is still alive here, but it never held the folder, so it does not keep it in
  // use.
  EXPECT_FALSE(Preferences::FolderInUse(file.string())) << "a store that lets go frees the folder";
}

TEST_F(PreferencesTest, TwoBadFilesInOneSecondAreBothKept) {
  WriteFile(file, "bad one");
  {
    Preferences p;
    p.SetFilePath(file.string());
  }
  // The first store has already moved "bad one" aside, so this creates a new prefs.json instead of
  // overwriting it.
  WriteFile(file, "bad two");
  Preferences p;
  p.SetFilePath(file.string());
  std::vector<std::string> kept;
  // The files are compared by content because their names vary. Had the second copy taken the name
  // of the first, only "bad two" would be left.
  for (auto& name : FilesIn(dir)) kept.push_back(ReadFile(dir / name));
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"bad one", "bad two"}));
}

TEST_F(PreferencesTest, NonFiniteFloatIsRefusedSoTheFileStaysReadable) {
  LogCapture log;
  {
    Preferences p;
    p.SetFilePath(file.string());
    p.SetFloat("EffectsVolume", 0.5f);
    // JSON cannot express NaN or infinity. A refused value changes nothing: the earlier 0.5 stays,
    // and "Other" below is never created.
    p.SetFloat("EffectsVolume", std::numeric_limits<float>::quiet_NaN());
    p.SetFloat("Other", std::numeric_limits<float>::infinity());
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_FLOAT_EQ(p.GetFloat("EffectsVolume"), 0.5f);
  }
  // Nothing called Save; the end of the block wrote the file.
  log.Clear();
  Preferences p;
  p.SetFilePath(file.string());
  EXPECT_EQ(log.Count(LogLevel::Warning), 0) << "the file written is valid";
  EXPECT_FLOAT_EQ(p.GetFloat("EffectsVolume"), 0.5f);
  EXPECT_FALSE(p.HasKey("Other"));
}

TEST_F(PreferencesTest, FailedWriteIsReportedOnceAndKeptInMemory) {
  LogCapture log;
  Engine engine;
  engine.CreateEmptyScene("test");
  auto& prefs = engine.GetSubsystem<Preferences>();
  // The parent folder does not exist, so the write must fail.
  prefs.SetFilePath((dir / "no-such-folder" / "prefs.json").string());
  prefs.SetString("a", "1");
  EXPECT_FALSE(prefs.Save());
  for (int i = 0; i < 5; ++i) engine.Frame(1.0f / 60.0f);
  EXPECT_EQ(log.Count(LogLevel::Error), 1) << "no retry every frame until something changes";
  EXPECT_EQ(prefs.GetString("a"), "1");
  EXPECT_TRUE(prefs.IsDirty());

  // Creating the folder does not start a retry by itself; setting "b" does. The file then holds
  // "a" as well, because the failed write left it in memory.
  fs::create_directories(dir / "no-such-folder");
  prefs.SetString("b", "2");
  engine.Frame(1.0f / 60.0f);
  ASSERT_TRUE(prefs.Save()) << "the next change retries, and now succeeds";
  EXPECT_FALSE(prefs.IsDirty());
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  auto j = nlohmann::json::parse(ReadFile(dir / "no-such-folder" / "prefs.json"));
  EXPECT_EQ(j["a"], "1");
  EXPECT_EQ(j["b"], "2");
}

// A process killed while it saves in a loop leaves a complete file: the old
// content or a new one, never a mix. While it writes, a reader watching the
// file never sees a partial one either (that is what makes the kill safe).
TEST_F(PreferencesTest, KilledWriterNeverLeavesATornFile) {
  // Big values so that each write takes a while.
  auto payload = [](int generation) {
    // The text can be rebuilt from its number alone: generation 27 is "gen27:", then 65536 times
    // 'b' (27 % 26 is 1), then ":end".
    std::string head = "gen" + std::to_string(generation) + ":";
    return head + std::string(64 * 1024, static_cast<char>('a' + generation % 26)) + ":end";
  };
  // A quick look without parsing, used in the watching loop. The quote after ":end" shows that the
  // long string was closed, and a missing or empty file counts as incomplete.
  auto looksComplete = [](const std::string& text) {
    return !text.empty() && text.front() == '{' && text.back() == '}' && text.find(":end\"") != std::string::npos;
  };
  auto check = [&](const std::string& where) {
    std::string text = ReadFile(file);
    nlohmann::json j;
    ASSERT_NO_THROW(j = nlohmann::json::parse(text)) << where << ": file is torn (" << text.size() << " bytes)";
    ASSERT_TRUE(j.contains("payload")) << where;
    std::string value = j["payload"].get<std::string>();
    // Skips "gen"; stoi then stops at the colon, so "gen12:" gives 12.
    int generation = std::stoi(value.substr(3));
    EXPECT_EQ(value, payload(generation)) << where;
    // Payload and counter are set by two calls but saved together, so they must carry the same
    // generation.
    EXPECT_EQ(j["counter"].get<float>(), static_cast<float>(generation)) << where << ": keys from different writes";
  };

  {
    // Puts a complete file in place before the first fork, so there is valid content from the
    // start. The block also ends this store before the fork, which copies only the calling thread
    // and would leave the child without the store's writer.
    Preferences p;
    p.SetFilePath(file.string());
    p.SetString("payload", payload(0));
    p.SetFloat("counter", 0);
    ASSERT_TRUE(p.Save());
  }
  for (int trial = 0; trial < 6; ++trial) {
    // The child sends one byte through this pipe after its first Save. The parent blocks until
    // then, so the watching time starts with a writer that is already at work.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child never leaves its endless loop. Only the kill ends it, so it does not run on into
    // the rest of the test or remove the folder.
    if (pid == 0) {
      ::close(ready[0]);
      Preferences p;
      p.SetFilePath(file.string());
      for (int generation = 1;; ++generation) {
        p.SetString("payload", payload(generation));
        p.SetFloat("counter", static_cast<float>(generation));
        p.Save();
        if (generation == 1) {
          char c = 1;
          (void)!::write(ready[1], &c, 1);
        }
      }
    }
    ::close(ready[1]);
    char c;
    // The parent has closed its own write end, so if the child dies early, read returns 0 and the
    // test fails here instead of hanging.
    ASSERT_EQ(::read(ready[0], &c, 1), 1) << "writer did not start";
    ::close(ready[0]);
    int partial = 0;
    // The time grows from 40 to 75 ms over the six trials, so that the kills fall at different
    // moments of a write.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(40 + 7 * trial);
    while (std::chrono::steady_clock::now() < until) partial += !looksComplete(ReadFile(file));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Confirms that the child was still running when it was killed. waitpid has returned, so
    // nobody is writing when the file is checked below.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(partial, 0) << "trial " << trial << ": a reader saw a partly written file";
    check("after kill " + std::to_string(trial));
  }
  // A later start sweeps away the temporary file a killed write left.
  LogCapture log;
  Preferences p;
  p.SetFilePath(file.string());
  // The kept file reads without complaint, and the sweep itself is silent.
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
  EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"prefs.json"});
}
