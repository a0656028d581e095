#pragma once
// Plays a long clip on one OpenAL source through a short queue of buffers,
// decoded from the clip's Ogg data as they drain, so a track of minutes costs
// a second of PCM instead of all of it. Refilled from the frame's audio update
// (no thread: the browser build has none). A loop wraps inside the decoder,
// so the loop point is sample-exact with no gap between buffers.
#include <cstdint>
#include <vector>

#include "engine/audio/AudioClip.h"

struct stb_vorbis;

namespace engine {

class AudioStream {
 public:
  static constexpr int BUFFERS = 4;
  static constexpr float BUFFER_SECONDS = 0.25f;

  AudioStream() = default;
  ~AudioStream();
  AudioStream(const AudioStream &) = delete;
  AudioStream &operator=(const AudioStream &) = delete;

  // Stops `voice`, empties its queue and queues `clip` from `startFrame`.
  // The caller starts the voice. False if nothing could be queued.
  bool Start(unsigned voice, const AudioClipPtr &clip, int64_t startFrame, bool loop);
  // Puts the buffers the voice has played back in the queue with what comes
  // next; a voice that ran dry while more was to come is started again.
  void Update(unsigned voice, bool loop);
  // The clip frame the voice plays now (while it plays or is paused).
  int64_t Position(unsigned voice) const;
  // Everything up to the clip's end has been queued and no loop goes on.
  bool ended() const { return _ended; }
  // Deletes the buffers and the decoder (the voice must hold no queue).
  void Release();
  // The device is gone and its buffers with it.
  void Forget();

 private:
  int Fill(unsigned buffer, bool loop);
  void CloseDecoder();

  AudioClipPtr _clip;
  stb_vorbis *_decoder = nullptr;
  unsigned _buffers[BUFFERS] = {};
  bool _made = false;
  // Queued buffers oldest first, with the clip frame each starts at.
  unsigned _queue[BUFFERS] = {};
  int64_t _queueStart[BUFFERS] = {};
  int _queued = 0;
  int64_t _decodeFrame = 0;  // the clip frame the decoder gives next
  bool _ended = false;
  // One buffer's worth, reused: floats where OpenAL takes them (the decoder
  // makes floats, so that saves it a conversion), 16-bit samples elsewhere.
  bool _float = false;
  std::vector<float> _pcmFloat;
  std::vector<int16_t> _pcm;
};

}  // namespace engine
