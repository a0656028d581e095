// The generator program itself: naming images draws only those, every run
// gives the same bytes, and bad arguments fail with a message naming the cause.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "GeneratedImage.h"

namespace fs = std::filesystem;

namespace {

const std::string GENERATOR = std::string(LO_TEST_BINARY_DIR) + "/tools/spritegen/lo_spritegen";
const std::string FONTS = std::string(LO_SOURCE_ASSETS) + "/fonts";

struct RunResult {
  int status;
  std::string errors;
};

// Each test works in its own folder, named after the process id and the test, so tests running
// side by side never share files. It is cleared before the test as well as after, because a
// crashed run that had the same process id may have left files behind.
class Generator : public ::testing::Test {
 protected:
  void SetUp() override {
    _dir = fs::temp_directory_path() / ("lo-spritegen-test-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(_dir);
    fs::create_directories(_dir);
  }
  void TearDown() override { fs::remove_all(_dir); }

  // Runs the generator through the shell. The two folders are quoted to stay single arguments,
  // while `names` is left bare so the shell splits it into one argument per image. The status is
  // the raw value from std::system, so the tests only compare it with zero.
  RunResult Generate(const std::string& out, const std::string& fonts, const std::string& names) {
    fs::path err = _dir / "stderr.txt";
    std::string cmd = "'" + GENERATOR + "' '" + out + "' '" + fonts + "' " + names + " 2>'" + err.string() + "'";
    int rc = std::system(cmd.c_str());
    std::ifstream f(err);
    return {rc, std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>())};
  }

  // A file that cannot be opened reads as an empty string, so callers must rule out emptiness
  // before comparing two results.
  static std::string Bytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }

  fs::path _dir;
};

TEST_F(Generator, DrawsOnlyTheNamedImagesWithTheSameBytesAsTheBuild) {
  fs::path out = _dir / "out";
  RunResult r = Generate(out.string(), FONTS, "circle textures/asphalt sign_shawarma");
  ASSERT_EQ(r.status, 0) << r.errors;
  int files = 0;
  // Folders add 0 and regular files add 1, so three names must leave exactly three files.
  for (auto& e : fs::recursive_directory_iterator(out)) files += e.is_regular_file();
  EXPECT_EQ(files, 3);
  for (const char* rel : {"sprites/circle.png", "textures/asphalt.png", "textures/sign_shawarma.png"}) {
    std::string mine = Bytes(out / rel), build = Bytes(artcheck::GeneratedPath(rel));
    ASSERT_FALSE(mine.empty()) << rel;
    // EXPECT_TRUE on the comparison keeps a failure from printing whole PNG files, as EXPECT_EQ
    // would.
    EXPECT_TRUE(mine == build) << rel << " differs from the build's copy: drawing is not deterministic";
  }
}

TEST_F(Generator, FailsWithAMessageNamingTheCause) {
  fs::path blocker = _dir / "a-file";
  std::ofstream(blocker) << "not a folder";
  struct Case {
    const char* what;
    std::string out, fonts, names, mentions;
  };
  const Case cases[] = {
      {"unknown image", (_dir / "o1").string(), FONTS, "circle no_such_sprite", "no_such_sprite"},
      {"missing fonts", (_dir / "o2").string(), (_dir / "nofonts").string(), "circle", "DejaVuSans.ttf"},
      {"output is a file", blocker.string(), FONTS, "circle", "a-file"},
  };
  for (const Case& c : cases) {
    RunResult r = Generate(c.out, c.fonts, c.names);
    EXPECT_NE(r.status, 0) << c.what;
    EXPECT_NE(r.errors.find(c.mentions), std::string::npos) << c.what << ": " << r.errors;
  }
  // The valid name "circle" comes before the unknown one in that case, so this fails if drawing
  // starts before the whole list is checked.
  EXPECT_FALSE(fs::exists(_dir / "o1" / "sprites" / "circle.png")) << "nothing is drawn when a name is wrong";
}

}  // namespace
