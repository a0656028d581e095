#pragma once
// A mixer: a tree of groups, each with a volume in decibels, and exposed
// parameters that name a group's volume ("MusicVolume" -> the Music group).
// Sources send to a group; their gain is multiplied by every group up to the
// root. Mixers are JSON assets under audio/mixers/<Name>.json:
//   { "groups": [ { "name": "Master" },
//                 { "name": "Music", "parent": "Master", "volume": 0 } ],
//     "exposed": { "MusicVolume": "Music" } }
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/Fields.h"

namespace engine {

class AudioMixer {
 public:
  // At or below this level a group is silent (the bottom of a level slider).
  static constexpr float SILENT_DB = -80.0f;

  struct Group {
    std::string name;
    int parent = -1;
    float volumeDb = 0;
  };

  AudioMixer(std::string name, std::vector<Group> groups, std::map<std::string, int> exposed);
  // Throws std::runtime_error naming `label` for bad content.
  static std::shared_ptr<AudioMixer> FromJson(const std::string &name, const Json &doc, const std::string &label);

  const std::string &name() const { return _name; }
  // Sets an exposed parameter; false (and nothing changes) if it is not
  // exposed.
  bool SetFloat(const std::string &parameter, float decibels);
  bool GetFloat(const std::string &parameter, float &decibels) const;
  // Group index by name, or -1.
  int FindGroup(const std::string &name) const;
  const std::vector<Group> &groups() const { return _groups; }
  // Linear gain of a group including its parents.
  float GroupGain(int group) const;

  static float DecibelsToLinear(float db);

 private:
  std::string _name;
  std::vector<Group> _groups;
  std::map<std::string, int> _exposed;
};

// One group of a mixer, as a source's output or a facade's field. Written in
// data as "Mixer/Group" (or just "Mixer" for its first group).
struct AudioMixerGroup {
  std::shared_ptr<AudioMixer> mixer;
  int group = -1;
  explicit operator bool() const { return mixer && group >= 0; }
  AudioMixer *audioMixer() const { return mixer.get(); }
  std::string name() const { return *this ? mixer->groups()[group].name : std::string(); }
  float Gain() const { return *this ? mixer->GroupGain(group) : 1.0f; }
  bool operator==(const AudioMixerGroup &o) const { return mixer == o.mixer && group == o.group; }
};

template <>
struct FieldCodec<AudioMixerGroup> {
  static void Read(const Json &j, AudioMixerGroup &v, FieldContext &c);
  static Json Write(const AudioMixerGroup &v, FieldContext &);
};
template <>
struct FieldCodec<std::shared_ptr<AudioMixer>> {
  static void Read(const Json &j, std::shared_ptr<AudioMixer> &v, FieldContext &c);
  static Json Write(const std::shared_ptr<AudioMixer> &v, FieldContext &);
};

}  // namespace engine
