/*
 * Reads the audio settings asset into one shared configuration. GetInstance calls Load on first
 * use and keeps the result in the static _instance, which SetInstance can replace. Load resolves
 * the path, parses the JSON and fills the object through Fields, turning parse and field errors
 * into std::runtime_error.
 */
#include "game/audio/core/AudioConfiguration.h"

#include <stdexcept>
#include <utility>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"

std::shared_ptr<AudioConfiguration> AudioConfiguration::GetInstance() {
  // _instance is assigned only after Load returns, so a failed load leaves it null and the next
  // call tries again.
  if (!_instance) _instance = Load(AssetPath());
  return _instance;
}

void AudioConfiguration::SetInstance(std::shared_ptr<AudioConfiguration> configuration) {
  _instance = std::move(configuration);
}

std::shared_ptr<AudioConfiguration> AudioConfiguration::Load(const std::string& assetPath) {
  auto full = engine::Assets::Resolve(assetPath);
  if (!full) throw std::runtime_error("audio settings not found: " + assetPath);
  engine::Json doc;
  try {
    doc = engine::Json::parse(engine::Assets::ReadText(assetPath));
  } catch (const engine::Json::parse_error& e) {
    throw std::runtime_error(*full + ": not valid JSON: " + e.what());
  }
  if (!doc.is_object()) throw std::runtime_error(*full + ": the audio settings are a JSON object");
  auto cfg = std::make_shared<AudioConfiguration>();
  engine::FieldContext ctx;
  ctx.file = *full;
  ctx.objectName = NAME;
  try {
    engine::FieldVisitor v(std::as_const(doc), ctx);
    cfg->Fields(v);
    // Keys that Fields did not read are rejected, so a misspelt setting stops the load instead of
    // silently keeping its default.
    auto unused = v.UnusedKeys();
    if (!unused.empty()) ctx.Fail("unknown field '" + unused.front() + "'");
  } catch (const engine::SceneDataError& e) {
    throw std::runtime_error(e.what());
  }
  return cfg;
}

AudioDatabase& AudioConfiguration::GetDatabase() const {
  if (!_database) throw engine::OperationError("Audio Management: database has not been created");
  return *_database;
}
