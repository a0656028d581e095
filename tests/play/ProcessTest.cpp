// The real executable, as a player or a script starts it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace {
// One finished run. `code` is -1 when popen fails or when the status from pclose is not a normal
// exit.
struct Result {
  int code;
  std::string output;
};

// Runs the game through a shell and blocks until its output closes, so it suits only runs that end
// by themselves; `Running` handles the others. `args` is shell text: `''` arrives as an empty
// argument, and a path with spaces would be split. `env` goes in front of the binary, so it may be
// a whole `env -u NAME` command.
Result RunGame(const std::string& args, const std::string& env = "") {
  std::string cmd = env + " " + std::string(LO_TEST_BINARY_DIR) + "/last-order " + args + " 2>&1";
  Result r{-1, ""};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) r.output += buf;
  // pclose gives a wait status, not an exit code: an exit with 2 has to be unpacked by WEXITSTATUS
  // before a test can compare it.
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Only clears the path and does not create the folder. The pid keeps test processes running at the
// same time apart, but a second call with the same name in one process wipes the first folder.
std::string TempDir(const char* name) {
  auto d = std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(::getpid()));
  std::filesystem::remove_all(d);
  return d.string();
}
}  // namespace

TEST(ProcessTest, HelpVersionAndBadOptions) {
  Result help = RunGame("--help");
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.output.find("--headless"), std::string::npos);
  Result version = RunGame("--version");
  EXPECT_EQ(version.code, 0);
  // rfind with position 0 can only match at the very start, so this means "begins with".
  EXPECT_EQ(version.output.rfind("last-order ", 0), 0u) << version.output;
  Result bad = RunGame("--frames lots");
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.output.find("--frames needs a whole number"), std::string::npos) << bad.output;
}

TEST(ProcessTest, HeadlessRunEndsByItselfAndLogsReadiness) {
  std::string dir = TempDir("lo_proc_");
  Result r = RunGame("--headless --frames 90 --seed 9 --data-dir " + dir);
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("[message] [ApplicationManager] game is ready"), std::string::npos) << r.output;
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir) / "preferences.json"));
  std::filesystem::remove_all(dir);
}

TEST(ProcessTest, WithNoDisplayItSaysSoInOneLine) {
  std::string dir = TempDir("lo_nodisplay_");
  // Without --headless the game has to open a window, and `env -u` takes away the variables that
  // would lead it to a display.
  Result r = RunGame("--data-dir " + dir, "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
  EXPECT_EQ(r.code, 1) << r.output;
  EXPECT_NE(r.output.find("last-order: cannot open a window"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
  std::filesystem::remove_all(dir);
}

TEST(ProcessTest, AReplayWhoseHeaderHasABadSeedOrControlsIsRefused) {
  struct Case {
    const char* meta;
    const char* says;
  };
  const Case cases[] = {
      {R"({"seed":"12abc","controls":"desktop"})", "the seed in its header is \"12abc\""},
      {R"({"seed":"-5"})", "the seed in its header is \"-5\""},
      {R"({"seed":"99999999999999999999999"})", "the seed in its header is \"99999999999999999999999\", not a whole"},
      {R"({"seed":"7","controls":"joystick"})", "the controls in its header are \"joystick\""},
      {R"({"controls":""})", "the controls in its header are \"\""},
  };
  std::string dir = TempDir("lo_badreplay_");
  // Unlike the other tests, this one writes into the folder before the game starts, so it must
  // exist. The game gets the subfolder `data` for itself.
  std::filesystem::create_directories(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.meta);
    const std::string file = dir + "/bad.jsonl";
    {
      FILE* f = fopen(file.c_str(), "w");
      ASSERT_NE(f, nullptr);
      // Two lines: a header carrying the case's `meta`, then a single frame of 1/60 s. Only the
      // header differs between cases.
      fprintf(f, "{\"format\":\"last-order-input\",\"version\":1,\"meta\":%s}\n{\"dt\":0.0166666675}\n", c.meta);
      fclose(f);
    }
    Result r = RunGame("--headless --replay " + file + " --data-dir " + dir + "/data");
    EXPECT_NE(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("last-order: " + file + ": " + c.says), std::string::npos) << r.output;
    // A normal headless run leaves preferences.json behind, so its absence shows that the refusal
    // came first.
    EXPECT_FALSE(std::filesystem::exists(dir + "/data/preferences.json")) << "refused before the run";
  }
}

namespace {
// The game started in the background, its output read as it comes.
struct Running {
  // Above 0 only while there is a child still to be reaped; `Wait` sets it back to -1 so that the
  // destructor does not signal a pid that may belong to another process by then.
  pid_t pid = -1;
  int out = -1;
  std::string output;

  // Forks and execs without a shell, so `pid` is the game itself, signals reach it directly and
  // arguments need no quoting. The child's stdout and stderr share one pipe. If the pipe cannot be
  // made, `pid` and `out` stay -1.
  explicit Running(const std::vector<std::string>& args, bool keepOutput = true) {
    int p[2];
    if (::pipe(p) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::dup2(p[1], 1);
      ::dup2(p[1], 2);
      ::close(p[0]);
      ::close(p[1]);
      std::string binary = std::string(LO_TEST_BINARY_DIR) + "/last-order";
      std::vector<char*> argv{binary.data()};
      // execv takes pointers to mutable characters, so the arguments are copied; `copy` must stay
      // alive and unchanged until the exec because `argv` points into its strings.
      std::vector<std::string> copy = args;
      for (auto& a : copy) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(binary.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(p[1]);
    // The parent's write end has to be closed by now: while it stayed open, read would never
    // report the end of the output, even after the game had gone.
    out = p[0];
    if (!keepOutput) {
      ::close(out);  // nobody reads: every write of the game hits a closed pipe
      // Tells `Wait` not to read and the destructor not to close the descriptor a second time.
      out = -1;
    }
  }
  // A failed ASSERT leaves the test early with the game still running for its 100000 seconds, so
  // it is killed here and then reaped to leave no zombie.
  ~Running() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    if (out >= 0) ::close(out);
  }
  // Reads until `needle` has been printed; false if the game ended first.
  bool WaitFor(const std::string& needle) {
    char buf[4096];
    // Searches everything read so far, so text split across two reads is still found, and text
    // that has already arrived returns at once without another read.
    while (output.find(needle) == std::string::npos) {
      ssize_t n = ::read(out, buf, sizeof buf);
      if (n <= 0) return false;
      output.append(buf, static_cast<size_t>(n));
    }
    return true;
  }
  // The exit code, or -1 if a signal ended it. Reads the rest of the output.
  int Wait() {
    // A text the game does not print makes `WaitFor` read to the end of the output. This must come
    // before waitpid: a game blocked on a full pipe would never exit, and both sides would wait
    // forever.
    if (out >= 0) WaitFor("\x01never printed\x01");
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

// `Saves` is a string that itself holds JSON, hence the second parse. With exceptions off, a
// missing or broken file gives a discarded value instead of a throw, so callers check is_object()
// before using the result.
nlohmann::json StoredSaves(const std::string& dir) {
  std::ifstream f(std::filesystem::path(dir) / "preferences.json");
  nlohmann::json prefs = nlohmann::json::parse(f, nullptr, false);
  if (!prefs.is_object() || !prefs.contains("Saves")) return nullptr;
  return nlohmann::json::parse(prefs["Saves"].get<std::string>(), nullptr, false);
}
}  // namespace

TEST(ProcessTest, BadValuesAndMissingFoldersOnTheCommandLineAreRefused) {
  const std::string nowhere = "/nonexistent-lo-" + std::to_string(::getpid());
  struct Case {
    std::string args;
    std::string says;
  } cases[] = {
      {"--seconds inf", "--seconds needs a number of seconds from 0 to 1000000"},
      {"--seconds nan", "--seconds needs a number of seconds"},
      {"--seconds 1e30", "--seconds needs a number of seconds"},
      {"--seconds ''", "--seconds needs a number of seconds"},
      {"--screenshot-after -1", "--screenshot-after needs a number of seconds"},
      {"--data-dir ''", "--data-dir needs a path"},
      {"--assets " + nowhere, "--assets: no folder " + nowhere},
      {"--screenshot " + nowhere + "/shot.png", "--screenshot: the folder for " + nowhere + "/shot.png does not exist"},
      {"--dump-scene " + nowhere + "/dump.json", "--dump-scene: the folder for"},
  };
  for (const Case& c : cases) {
    Result r = RunGame("--headless " + c.args);
    // Exit code 2 stands for a bad command line, as in the --frames test; a run that fails later,
    // for example on broken scene data, ends with 1.
    EXPECT_EQ(r.code, 2) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
  }
}

// Broken data the game needs ends the run with one line saying what is wrong,
// never a game running half-built (or without its player or visitors).
TEST(ProcessTest, BrokenSceneDataEndsTheRunWithOneLineAndAnErrorExit) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    // Path inside the assets folder; its parent folders are created for each case.
    const char* file;
    const char* content;
    const char* says;
  } cases[] = {
      {"main scene", "scenes/main.json", R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})",
       "scenes/main.json: object 'X', component Nope: unknown component type 'Nope'"},
      {"included fragment", "scenes/main/threats.json",
       R"({"objects": [{"name": "Lives", "components": [{"type": "PlayerHealthManager", "_playerStartHealth": 1e18}]}]})",
       "scenes/main/threats.json: object 'Lives', component PlayerHealthManager, field '_playerStartHealth': the "
       "number 1e+18 is out of range"},
      {"missing id", "scenes/main.json",
       R"({"objects": [{"name": "Night", "components": [{"type": "PlayerWinManager", "_winWindow": "nowhere"}]}]})",
       "scenes/main.json: object 'Night', component PlayerWinManager, field '_winWindow': no object with id "
       "'nowhere'"},
      {"missing include", "scenes/main.json", R"({"objects": [{"include": "scenes/main/nothere.json"}]})",
       "scenes/main/nothere.json"},
      {"player template", "templates/player.json",
       R"({"objects": [{"name": "Player", "components": [{"type": "FirstPersonCharacter", "bogus": 1}]}]})",
       "the template 'templates/player.json' cannot be built: templates/player.json: object 'Player', component "
       "FirstPersonCharacter: unknown field 'bogus'"},
      {"visitor template", "templates/visitors/student.json", R"({"objects": [{"name": "Student"}, {"name": "Two"}]})",
       "the template 'templates/visitors/student.json' cannot be built"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string assets = TempDir("lo_badassets_");
    std::string data = TempDir("lo_baddata_");
    // The folder holds just the one broken file. The fragment case writes no main.json yet expects
    // the error from threats.json, so these cases rely on the game finding the other files
    // elsewhere.
    fs::create_directories((fs::path(assets) / c.file).parent_path());
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // the game starts.
    std::ofstream(fs::path(assets) / c.file) << c.content;
    Result r = RunGame("--headless --frames 300 --seed 1 --data-dir " + data + " --assets " + assets);
    EXPECT_EQ(r.code, 1) << r.output;
    size_t at = r.output.find("last-order: ");
    ASSERT_NE(at, std::string::npos) << r.output;
    // Cuts out the text from the prefix to the line's end; if no newline follows, the huge length
    // is clamped to the rest of the output.
    std::string line = r.output.substr(at, r.output.find('\n', at) - at);
    EXPECT_NE(line.find(c.says), std::string::npos) << line;
    EXPECT_EQ(r.output.find("last-order: ", at + 1), std::string::npos) << "one line: " << r.output;
    EXPECT_EQ(r.output.find("game is ready"), std::string::npos) << "no half-built game";
    fs::remove_all(assets);
    fs::remove_all(data);
  }
}

// A terminal closed (SIGHUP), Ctrl-C (SIGINT) or a system shutting down
// (SIGTERM): the game quits as the player closing it would, and saves.
TEST(ProcessTest, TermIntAndHupQuitCleanlyWithTheNightSaved) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    std::string dir = TempDir("lo_signal_");
    // Long enough that only the signal can end the run during the test.
    Running game({"--headless", "--seconds", "100000", "--seed", "4", "--data-dir", dir});
    ASSERT_TRUE(game.WaitFor("game is ready")) << game.output;
    // Into the night (a headless run is far faster than real time), not its first frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(game.pid, sig);
    // A signal left to its default action would kill the process, and `Wait` would return -1
    // instead of 0.
    EXPECT_EQ(game.Wait(), 0) << game.output;
    EXPECT_NE(game.output.find("stopped by signal " + std::to_string(sig)), std::string::npos) << game.output;
    nlohmann::json saves = StoredSaves(dir);
    ASSERT_TRUE(saves.is_object() && saves.contains("TimeRemaining")) << saves.dump();
    // The value is stored as text. It must lie from 1 to 5400: the night has neither run out nor
    // gained time.
    int left = std::stoi(saves["TimeRemaining"].get<std::string>());
    EXPECT_GT(left, 0);
    EXPECT_LE(left, 5400);
    std::filesystem::remove_all(dir);
  }
}

// The log piped into a program that has gone: writes fail, the game goes on.
TEST(ProcessTest, AClosedOutputPipeDoesNotKillTheGame) {
  std::string dir = TempDir("lo_pipe_");
  Running game({"--headless", "--frames", "120", "--seed", "5", "--data-dir", dir}, /*keepOutput=*/false);
  // Nothing is read here, as `out` is -1. Were SIGPIPE to end the game, `Wait` would return -1.
  EXPECT_EQ(game.Wait(), 0) << "ended by SIGPIPE";
  EXPECT_TRUE(StoredSaves(dir).is_object());
  std::filesystem::remove_all(dir);
}

TEST(ProcessTest, ASecondCopyOnTheSameDataFolderIsToldTheGameIsRunning) {
  std::string dir = TempDir("lo_twice_");
  Running first({"--headless", "--seconds", "100000", "--seed", "6", "--data-dir", dir});
  // The second copy may start only once the first is up, or the two would race for the folder.
  ASSERT_TRUE(first.WaitFor("game is ready")) << first.output;
  Result second = RunGame("--headless --frames 30 --data-dir " + dir);
  EXPECT_EQ(second.code, 1) << second.output;
  EXPECT_NE(second.output.find("last-order: the game is already running with the data folder " + dir),
            std::string::npos)
      << second.output;
  ::kill(first.pid, SIGTERM);
  // Waiting for the exit matters: the next run expects the folder to be free, which it is not
  // while the first is still shutting down.
  EXPECT_EQ(first.Wait(), 0);
  Result later = RunGame("--headless --frames 30 --data-dir " + dir);
  EXPECT_EQ(later.code, 0) << "once the first has gone, the folder is free: " << later.output;
  std::filesystem::remove_all(dir);
}
