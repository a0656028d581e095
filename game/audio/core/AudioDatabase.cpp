/*
 * Loads the clip list from its JSON asset and answers lookups by key. Load fills _items only;
 * Initialize must then build _data, the index that GetData and GetClipPath read. The field codec
 * at the end lets another asset refer to a database by its path, so reading such a field loads the
 * whole database.
 */
#include "game/audio/core/AudioDatabase.h"

#include <stdexcept>
#include <utility>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"

std::shared_ptr<AudioDatabase> AudioDatabase::Load(const std::string& assetPath) {
  auto full = engine::Assets::Resolve(assetPath);
  if (!full) throw std::runtime_error("clip database not found: " + assetPath);
  engine::Json doc;
  try {
    doc = engine::Json::parse(engine::Assets::ReadText(assetPath));
  } catch (const engine::Json::parse_error& e) {
    throw std::runtime_error(*full + ": not valid JSON: " + e.what());
  }
  if (!doc.is_object()) throw std::runtime_error(*full + ": a clip database is a JSON object with \"_items\"");
  auto db = std::make_shared<AudioDatabase>();
  engine::FieldContext ctx;
  ctx.file = *full;
  ctx.objectName = "AudioDatabase";
  try {
    engine::FieldVisitor v(std::as_const(doc), ctx);
    db->Fields(v);
    auto unused = v.UnusedKeys();
    if (!unused.empty()) ctx.Fail("unknown field '" + unused.front() + "'");
  } catch (const engine::SceneDataError& e) {
    throw std::runtime_error(e.what());
  }
  // Kept so that the field codec can write the database back as this path.
  db->_assetPath = assetPath;
  return db;
}

void AudioDatabase::Initialize() {
  // Starting from an empty index drops keys whose entries were deleted or renamed since the last
  // call. The index holds copies, so changing an item afterwards does not change what GetData
  // returns.
  _data.clear();
  for (auto& item : _items)
    if (!item.Key.empty() && !item.Name.empty()) _data[item.Key] = item;
}

const AudioData& AudioDatabase::GetData(const std::string& key) const {
  auto it = _data.find(key);
  if (it == _data.end()) throw engine::OperationError("Audio Database not found data at key: " + key);
  return it->second;
}

std::string AudioDatabase::GetClipPath(const std::string& key) const {
  const AudioData& d = GetData(key);
  // For example, folder "audio/clips" and name "Knock.wav" give "audio/clips/Knock.wav".
  return d.FolderPath + "/" + d.Name;
}

void AudioDatabase::DeleteDta(int index) {
  // An index outside the list is ignored. A deleted entry can still be found by its key until
  // Initialize runs again.
  if (index < 0 || index >= static_cast<int>(_items.size())) return;
  _items.erase(_items.begin() + index);
}

void engine::FieldCodec<std::shared_ptr<AudioDatabase>>::Read(const Json& j, std::shared_ptr<AudioDatabase>& v,
                                                              FieldContext& c) {
  if (j.is_null()) {
    v.reset();
    return;
  }
  if (!j.is_string()) c.Fail(std::string("expected the clip database's asset path, got ") + JsonTypeName(j));
  try {
    v = AudioDatabase::Load(j.get<std::string>());
  } catch (const std::exception& e) {
    // A failed load is reported again through the outer context, as an error of the field that
    // named the database.
    c.Fail(e.what());
  }
}

engine::Json engine::FieldCodec<std::shared_ptr<AudioDatabase>>::Write(const std::shared_ptr<AudioDatabase>& v,
                                                                       FieldContext&) {
  // A database built in memory has no asset path to refer to, so it is written as null, just like
  // an absent one.
  if (!v || v->assetPath().empty()) return nullptr;
  return v->assetPath();
}
