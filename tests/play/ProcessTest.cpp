// The real executable, as a player or a script starts it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {
struct Result {
  int code;
  std::string output;
};

Result RunGame(const std::string& args, const std::string& env = "") {
  std::string cmd = env + " " + std::string(LO_TEST_BINARY_DIR) + "/last-order " + args + " 2>&1";
  Result r{-1, ""};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) r.output += buf;
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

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
  std::filesystem::create_directories(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.meta);
    const std::string file = dir + "/bad.jsonl";
    {
      FILE* f = fopen(file.c_str(), "w");
      ASSERT_NE(f, nullptr);
      fprintf(f, "{\"format\":\"last-order-input\",\"version\":1,\"meta\":%s}\n{\"dt\":0.0166666675}\n", c.meta);
      fclose(f);
    }
    Result r = RunGame("--headless --replay " + file + " --data-dir " + dir + "/data");
    EXPECT_NE(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("last-order: " + file + ": " + c.says), std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(dir + "/data/preferences.json")) << "refused before the run";
  }
  std::filesystem::remove_all(dir);
}
