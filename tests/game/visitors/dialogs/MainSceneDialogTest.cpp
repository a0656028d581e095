// The real main scene: the first visitor, looked at through the serving window,
// talks through the message panel and its last line lists its order.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/Runner.h"
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Text.h"
#include "game/player/FirstPersonCharacter.h"
#include "game/player/LinkToPlayerInScene.h"
#include "game/visitors/HumansSpawner.h"

namespace fs = std::filesystem;
using namespace engine;

TEST(MainSceneDialog, TheFirstVisitorTalksAndItsLastLineListsTheShawarma) {
  fs::path dataDir = fs::temp_directory_path() / ("lo_dialog_" + std::to_string(::getpid()));
  fs::remove_all(dataDir);
  fs::create_directories(dataDir);
  Log::SetQuiet(true);
  {
    lastorder::Options o;
    o.headless = true;
    o.seed = 3;
    o.dataDir = dataDir.string();
    o.systemLanguageCode = "en";  // headless runs read the machine's locale; these texts are English
    lastorder::Session s(o);
    std::string error;
    ASSERT_TRUE(s.Start(error)) << error;
    ASSERT_TRUE(s.RunUntilReady(600));
    Scene* main = s.engine().activeScene();
    FirstPersonCharacter* player = LinkToPlayerInScene::Player();
    ASSERT_NE(player, nullptr);
    // Behind the counter, facing the serving window (+Z).
    player->TeleportPosition({-0.2f, 0.12f, -1.0f}, false, true);
    player->transform().SetRotation(Quat::AngleAxis(180, Vec3::Up()));

    // Where the lessons would have got to: the shutter up and the visitors let in.
    main->Find("RollerShutter")->SetActive(false);
    main->Find("HumansSpawner")->GetComponent<HumansSpawner>()->SetEnabled(true);

    SceneObject* panel = main->Find("DialogCanvas/MessagePanel");
    ASSERT_NE(panel, nullptr);
    Text* words = main->Find("DialogCanvas/MessagePanel/Words")->GetComponent<Text>();
    std::vector<std::string> lines;
    LogCapture log;
    for (int i = 0; i < 40 * 60; ++i) {
      s.Step();
      if (panel->activeSelf() && (lines.empty() || lines.back() != words->text())) lines.push_back(words->text());
      if (!lines.empty() && lines.back().find("Shawarma") != std::string::npos) break;
    }
    ASSERT_FALSE(lines.empty()) << "the visitor never spoke";
    for (const std::string& l : lines) EXPECT_TRUE(l.rfind("Customer: ", 0) == 0 || l.rfind("You: ", 0) == 0) << l;
    const std::string& last = lines.back();
    ASSERT_GE(last.size(), std::string(" Shawarma").size());
    EXPECT_EQ(last.substr(last.size() - 9), " Shawarma") << last;
    EXPECT_EQ(last.find(','), std::string::npos) << "the first visitor orders one thing only: " << last;
    for (const LogLine& l : log.Lines())
      if (l.level == LogLevel::Error) ADD_FAILURE() << l.tag << ": " << l.text;
    s.Finish();
  }
  Log::SetQuiet(false);
  fs::remove_all(dataDir);
}
