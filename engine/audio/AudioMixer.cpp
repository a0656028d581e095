/*
 * Builds a mixer from JSON, turns its decibel volumes into linear gains, and reads and writes
 * references to mixers and groups in data. Groups live in one vector and refer to their parents by
 * index; FromJson admits only parents with a smaller index, and the walk to the root in GroupGain
 * relies on that to end. Exposed parameters are a map onto the same indices. The field codecs
 * fetch mixers through the AudioDevice, so references to one name share one object.
 */
#include "engine/audio/AudioMixer.h"

#include <cmath>
#include <stdexcept>

#include "engine/audio/AudioDevice.h"
#include "engine/scene/Engine.h"

namespace engine {

AudioMixer::AudioMixer(std::string name, std::vector<Group> groups, std::map<std::string, int> exposed)
    : _name(std::move(name)), _groups(std::move(groups)), _exposed(std::move(exposed)) {}

std::shared_ptr<AudioMixer> AudioMixer::FromJson(const std::string &name, const Json &doc, const std::string &label) {
  // Throws each time it is called, so the code after a check can take the checked condition as
  // given.
  auto bad = [&](const std::string &what) { throw std::runtime_error(label + ": " + what); };
  if (!doc.is_object() || !doc.contains("groups") || !doc["groups"].is_array() || doc["groups"].empty())
    bad("a mixer needs a non-empty \"groups\" list");
  std::vector<Group> groups;
  std::vector<std::string> parents;
  for (auto &g : doc["groups"]) {
    if (!g.is_object() || !g.contains("name") || !g["name"].is_string()) bad("every group needs a \"name\" text");
    Group grp;
    grp.name = g["name"].get<std::string>();
    for (auto &other : groups)
      if (other.name == grp.name) bad("group \"" + grp.name + "\" is listed twice");
    if (g.contains("volume")) {
      if (!g["volume"].is_number()) bad("group \"" + grp.name + "\": \"volume\" must be a number of decibels");
      grp.volumeDb = g["volume"].get<float>();
    }
    // A parent that is missing or not text becomes empty, which leaves the group a root with
    // parent -1.
    parents.push_back(g.contains("parent") && g["parent"].is_string() ? g["parent"].get<std::string>() : "");
    groups.push_back(grp);
  }
  auto find = [&](const std::string &n) {
    for (size_t i = 0; i < groups.size(); ++i)
      if (groups[i].name == n) return static_cast<int>(i);
    return -1;
  };
  for (size_t i = 0; i < groups.size(); ++i) {
    if (parents[i].empty()) continue;
    // In the list Master, Music, a Music with parent Master finds 0, below its own index 1, and is
    // accepted; a group naming itself finds its own index and is refused.
    int p = find(parents[i]);
    // Parents come first, which also rules out cycles.
    if (p < 0 || p >= static_cast<int>(i))
      bad("group \"" + groups[i].name + "\": parent \"" + parents[i] + "\" must be a group listed before it");
    groups[i].parent = p;
  }
  std::map<std::string, int> exposed;
  if (doc.contains("exposed")) {
    if (!doc["exposed"].is_object()) bad("\"exposed\" must map parameter names to group names");
    for (auto it = doc["exposed"].begin(); it != doc["exposed"].end(); ++it) {
      if (!it.value().is_string()) bad("exposed parameter \"" + it.key() + "\" must name a group");
      int g = find(it.value().get<std::string>());
      if (g < 0)
        bad("exposed parameter \"" + it.key() + "\" names unknown group \"" + it.value().get<std::string>() + "\"");
      exposed[it.key()] = g;
    }
  }
  return std::make_shared<AudioMixer>(name, std::move(groups), std::move(exposed));
}

bool AudioMixer::SetFloat(const std::string &parameter, float decibels) {
  auto it = _exposed.find(parameter);
  if (it == _exposed.end() || !std::isfinite(decibels)) return false;
  // Stored without a range check; anything at or below SILENT_DB is turned into 0 when the gain is
  // computed.
  _groups[it->second].volumeDb = decibels;
  return true;
}

bool AudioMixer::GetFloat(const std::string &parameter, float &decibels) const {
  auto it = _exposed.find(parameter);
  if (it == _exposed.end()) return false;
  decibels = _groups[it->second].volumeDb;
  return true;
}

int AudioMixer::FindGroup(const std::string &name) const {
  for (size_t i = 0; i < _groups.size(); ++i)
    if (_groups[i].name == name) return static_cast<int>(i);
  return -1;
}

float AudioMixer::DecibelsToLinear(float db) {
  if (db <= SILENT_DB) return 0.0f;
  // Amplitude decibels: -20 gives 0.1, 0 gives 1 and +20 gives 10.
  return std::pow(10.0f, db / 20.0f);
}

float AudioMixer::GroupGain(int group) const {
  float g = 1.0f;
  // Index -1 skips the loop and yields 1. Music at -20 dB under Master at -20 dB gives 0.1 * 0.1 =
  // 0.01, and one silent ancestor makes the result 0.
  for (int i = group; i >= 0 && i < static_cast<int>(_groups.size()); i = _groups[i].parent)
    g *= DecibelsToLinear(_groups[i].volumeDb);
  return g;
}

void FieldCodec<AudioMixerGroup>::Read(const Json &j, AudioMixerGroup &v, FieldContext &c) {
  if (j.is_null()) {
    v = {};
    return;
  }
  if (!j.is_string()) c.Fail(std::string("expected a mixer group as \"Mixer/Group\", got ") + JsonTypeName(j));
  std::string s = j.get<std::string>();
  auto slash = s.find('/');
  // Splits at the first slash: "Main/Music" gives "Main" and "Music", while "Main" or "Main/"
  // leaves the group name empty and so selects index 0.
  std::string mixerName = s.substr(0, slash), groupName = slash == std::string::npos ? "" : s.substr(slash + 1);
  std::shared_ptr<AudioMixer> mixer;
  try {
    mixer = Engine::Get().GetSubsystem<AudioDevice>().LoadMixer(mixerName);
  } catch (const std::exception &e) {
    c.Fail(e.what());
  }
  int g = groupName.empty() ? 0 : mixer->FindGroup(groupName);
  if (g < 0) c.Fail("mixer \"" + mixerName + "\" has no group \"" + groupName + "\"");
  v.mixer = mixer;
  v.group = g;
}

Json FieldCodec<AudioMixerGroup>::Write(const AudioMixerGroup &v, FieldContext &) {
  // An unset reference becomes null, which Read turns back into an empty one.
  if (!v) return nullptr;
  return v.mixer->name() + "/" + v.name();
}

void FieldCodec<std::shared_ptr<AudioMixer>>::Read(const Json &j, std::shared_ptr<AudioMixer> &v, FieldContext &c) {
  if (j.is_null()) {
    v.reset();
    return;
  }
  if (!j.is_string()) c.Fail(std::string("expected a mixer name, got ") + JsonTypeName(j));
  try {
    v = Engine::Get().GetSubsystem<AudioDevice>().LoadMixer(j.get<std::string>());
  } catch (const std::exception &e) {
    c.Fail(e.what());
  }
}

Json FieldCodec<std::shared_ptr<AudioMixer>>::Write(const std::shared_ptr<AudioMixer> &v, FieldContext &) {
  if (!v) return nullptr;
  return v->name();
}

}  // namespace engine
