/*
 * Plays one keyed clip at a time on the engine source created in the constructor. Play starts a
 * sequence that gets the clip, starts it and sets the flags that Update passes to DetectEnd. The
 * global pause hooks save the position and put it back on resume.
 */
#include "game/audio/core/HostAudioProvider.h"

#include "game/audio/core/AudioManagement.h"
#include "game/audio/core/SourceAudio.h"

HostAudioProvider::HostAudioProvider(SourceAudio* sourceAudio) {
  _sourceAudio = sourceAudio;
  _hostSource = CreateAudioSource(*sourceAudio);
}

void HostAudioProvider::Play(const std::string& key, float time) {
  if (key.empty()) {
    AudioManagement::LogError("key is empty, Source Audio PlaySound: " + _sourceAudio->name());
    return;
  }
  // Ends an earlier fetch first, so that its clip cannot arrive late and replace the newer one.
  _playRoutine.Stop();
  _playRoutine = _sourceAudio->StartSequence(PlaySequence(key, time));
}

engine::Sequence HostAudioProvider::PlaySequence(std::string key, float time) {
  // The engine source keeps playing its old clip until the new one is there.
  _clip = nullptr;
  // Together with the cleared clip, this keeps DetectEnd quiet while the new clip is being
  // fetched.
  _loadClip = true;
  _beginPlaying = false;
  engine::AudioClipPtr got;
  co_await Management().GetClip(key, [&got](engine::AudioClipPtr c) { got = std::move(c); });
  if (!got) {
    ReportMissingClip(key);
    co_return;
  }
  _clip = got;
  if (!_hostSource) co_return;
  _hostSource->SetClip(got);
  _hostSource->Play();
  _loadClip = false;
  _beginPlaying = true;
  _hostSource->SetTime(time);
  _lastTime = time;
}

void HostAudioProvider::Stop() {
  if (!_hostSource) return;
  _hostSource->Stop();
  // Keeps a deliberate stop from being reported as a clip that finished by itself.
  _beginPlaying = false;
  _lastTime = 0;
  _hostSource->SetTime(0);
}

void HostAudioProvider::Pause() {
  if (_hostSource) _hostSource->Pause();
}

void HostAudioProvider::UnPause() {
  if (_hostSource) _hostSource->UnPause();
}

void HostAudioProvider::Update() { DetectEnd(_clip != nullptr, _loadClip, _beginPlaying); }

void HostAudioProvider::OnGlobalAudioPaused() {
  // _isFocus lets only the first of several pause calls save the position, so a repeat cannot
  // overwrite it.
  if (_isFocus && _beginPlaying && _hostSource) {
    _lastTime = _hostSource->time();
    AudioManagement::Log(_sourceAudio->CurrentKey + "Set Last Time: " + std::to_string(_lastTime));
  }
  _isFocus = false;
}

void HostAudioProvider::OnGlobalAudioUnpaused() {
  // A clip paused at 12.4 seconds is set back to 12.4. A saved position of 0 is skipped, as there
  // is nothing to restore.
  if (!_isFocus && _beginPlaying && _lastTime > 0 && _hostSource) {
    _hostSource->SetTime(_lastTime);
    AudioManagement::Log(_sourceAudio->CurrentKey + " Last Time: " + std::to_string(_lastTime));
  }
  _isFocus = true;
}
