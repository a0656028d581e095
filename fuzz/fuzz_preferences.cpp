// The preferences file and the save store inside it, as a player's disk might
// hold them after a crash, an edit or a bad sector. Whatever the file, loading
// never crashes; what is kept is saved, and read back it is exactly the same
// with nothing more to complain about (a second load finds no bad value).
#include <fstream>
#include <string>

#include "engine/data/Preferences.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "fuzz/FuzzSupport.h"
#include "game/shell/SaveSystem.h"

using namespace engine;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ClearScratch();
  const std::string file = (fuzz::ScratchDir() / "preferences.json").string();
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  std::string kept;
  {
    Engine e;
    auto& prefs = e.GetSubsystem<Preferences>();
    prefs.SetFilePath(file);
    Scene* scene = e.CreateEmptyScene("main", 1);
    SaveSystem* saves = scene->CreateObject("Saves")->AddComponent<SaveSystem>();
    // Every value the game reads comes back as text, and a write goes through.
    for (const char* key : {"HealthCount", "TimeRemaining", "MoneyInMap", "OnboardingEnded"})
      (void)saves->GiveInfo(key, "0");
    saves->SaveInfo("HealthCount", "3");
    FUZZ_CHECK(saves->GiveInfo("HealthCount", "0") == "3", "a saved value reads back");
    FUZZ_CHECK(prefs.Save(), "the scratch folder takes the save");
    kept = prefs.Serialize();
  }
  // Read back: the same values, and nothing set aside or reported.
  LogCapture log;
  Engine e;
  auto& prefs = e.GetSubsystem<Preferences>();
  prefs.SetFilePath(file);
  Scene* scene = e.CreateEmptyScene("main", 1);
  SaveSystem* saves = scene->CreateObject("Saves")->AddComponent<SaveSystem>();
  FUZZ_CHECK(saves->GiveInfo("HealthCount", "0") == "3", "the saved value survives a restart");
  FUZZ_CHECK(prefs.Serialize() == kept, "a saved file reads back as it was written");
  FUZZ_CHECK(log.Count(LogLevel::Warning) == 0 && log.Count(LogLevel::Error) == 0,
             "a file the store wrote is read without complaint");
  return 0;
}
