#pragma once
// Plays a long clip on one OpenAL source through a short queue of buffers,
// decoded from the clip's Ogg data as they drain, so a track of minutes costs
// a second of PCM instead of all of it. A loop wraps inside the decoder, so the
// loop point is sample-exact with no gap between buffers.
//
// On builds with threads a worker decodes the next buffers ahead, so the frame
// only hands ready PCM to OpenAL; the browser build has none and decodes in the
// frame's audio update. Either way the buffers are the same, in the same order:
// a block decoded ahead is the one the frame would have decoded from the same
// decoder position, and a worker that is late leaves its job to the frame.
#include <cstdint>
#include <vector>

#include "engine/audio/AudioClip.h"

#ifndef __EMSCRIPTEN__
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

struct stb_vorbis;

namespace engine {

class AudioStream {
 public:
  static constexpr int BUFFERS = 4;
  static constexpr float BUFFER_SECONDS = 0.25f;
  // Blocks the worker keeps decoded ahead of the queue.
  static constexpr int AHEAD = 4;

  // How the frame and the worker share the decoding. Tests pin the two ends
  // of the race: `InFrame` as a worker that is always late, `Prompt` as one
  // that is always done (the frame waits for what it was asked).
  enum class DecodeAhead { Worker, InFrame, Prompt };
  static void SetDecodeAhead(DecodeAhead mode);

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
  // One buffer's worth of decoded samples and where it came from.
  struct Block {
    std::vector<float> pcmFloat;  // where OpenAL takes floats (the decoder makes them)
    std::vector<int16_t> pcm;     // elsewhere
    int64_t start = 0;            // the clip frame it starts at
    int got = 0;                  // sample frames in it
    int endAt = -1;               // frames before the clip's end was first met, -1 if it was not
    bool loop = false;            // the loop setting it was decoded with
    bool ended = false;           // the end was met with no loop to go on
  };

  // Decodes the next block from the decoder's position, as the frame always did.
  void Decode(Block &block, bool loop);
  void DecodeRest(Block &block, bool loop, bool wrapped);
  // The next block for the queue: decoded ahead if that fits `loop`, else here.
  Block &Next(bool loop);
  // Queues the next block in `buffer`; its sample frames and start.
  int Fill(unsigned buffer, bool loop, bool ask, int64_t &start);
  void Upload(unsigned buffer, const Block &block);
  void CloseDecoder();
  // Takes the decoder back from the worker and drops what it decoded ahead.
  void Cancel();
  // Asks the worker for the blocks after the decoder's position.
  void Ask(bool loop);

  AudioClipPtr _clip;
  stb_vorbis *_decoder = nullptr;
  unsigned _buffers[BUFFERS] = {};
  bool _made = false;
  // Queued buffers oldest first, with the clip frame each starts at.
  unsigned _queue[BUFFERS] = {};
  int64_t _queueStart[BUFFERS] = {};
  int _queued = 0;
  bool _ended = false;  // what has been queued reached the end
  bool _float = false;
  int _want = 0;  // sample frames a block

  // The decoder's side: whoever holds the decoder moves these.
  int64_t _decodeFrame = 0;   // the clip frame the decoder gives next
  bool _decoderEnded = false;  // it met the end with no loop to go on
  // A ring of blocks: `_ready` decoded ahead from `_head` on, oldest first.
  // The frame uploads the one at `_head` while the worker may fill the slot
  // after the last ready one, so the two never share a block.
  Block _blocks[AHEAD + 1];
  int _head = 0;
  int _ready = 0;

#ifndef __EMSCRIPTEN__
  void Run();
  std::thread _worker;
  std::mutex _mutex;
  std::condition_variable _changed;
  bool _asked = false;  // the worker may take the decoder for the next block
  bool _busy = false;   // it holds the decoder now
  bool _aheadLoop = false;
  bool _quit = false;
#endif
};

}  // namespace engine
