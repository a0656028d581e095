#include "engine/audio/AudioStream.h"

#include <AL/al.h>
#include <AL/alext.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace engine {

namespace {
std::atomic<AudioStream::DecodeAhead> g_decodeAhead{AudioStream::DecodeAhead::Worker};
}  // namespace

void AudioStream::SetDecodeAhead(DecodeAhead mode) { g_decodeAhead = mode; }

AudioStream::~AudioStream() {
#ifndef __EMSCRIPTEN__
  if (_worker.joinable()) {
    {
      std::lock_guard lock(_mutex);
      _quit = true;
    }
    _changed.notify_all();
    _worker.join();
  }
#endif
  CloseDecoder();
}

void AudioStream::CloseDecoder() {
  if (_decoder) stb_vorbis_close(_decoder);
  _decoder = nullptr;
}

bool AudioStream::Start(unsigned voice, const AudioClipPtr &clip, int64_t startFrame, bool loop) {
  if (!voice || !clip || !clip->streamed()) return false;
  Cancel();
  alSourceStop(voice);
  alSourcei(voice, AL_BUFFER, 0);  // drops the queue, played or not
  _queued = 0;
  _ended = false;
  if (clip != _clip) {
    CloseDecoder();
    _clip = clip;
  }
  if (!_decoder) {
    const auto &ogg = _clip->encoded();
    int err = 0;
    _decoder = stb_vorbis_open_memory(ogg.data(), static_cast<int>(ogg.size()), &err, nullptr);
    if (!_decoder) return false;  // checked when the clip was read, so not expected
  }
  if (!_made) {
    alGetError();
    alGenBuffers(BUFFERS, _buffers);
    if (alGetError() != AL_NO_ERROR) return false;
    _made = true;
  }
  _want = static_cast<int>(BUFFER_SECONDS * _clip->frequency());
  const size_t bufferSamples = static_cast<size_t>(_want) * _clip->channels();
  _float = alIsExtensionPresent("AL_EXT_FLOAT32");
  for (Block &b : _blocks) {
    if (_float) {
      b.pcmFloat.resize(bufferSamples);
      b.pcm.clear();
    } else {
      b.pcm.resize(bufferSamples);
      b.pcmFloat.clear();
    }
  }
  startFrame = std::clamp<int64_t>(startFrame, 0, std::max<int64_t>(0, _clip->samples() - 1));
  if (startFrame == 0 ? !stb_vorbis_seek_start(_decoder) : !stb_vorbis_seek(_decoder, static_cast<unsigned>(startFrame)))
    return false;
  _decodeFrame = startFrame;
  _decoderEnded = false;
  // The first buffers are decoded here, before the worker is asked for more.
  for (unsigned b : _buffers) {
    if (_ended) break;
    int64_t at = 0;
    if (Fill(b, loop, false, at) == 0) break;
    alSourceQueueBuffers(voice, 1, &b);
    _queue[_queued] = b;
    _queueStart[_queued] = at;
    ++_queued;
  }
  Ask(loop);
  return _queued > 0;
}

void AudioStream::Decode(Block &block, bool loop) {
  block.start = _decodeFrame;
  block.got = 0;
  block.endAt = -1;
  block.loop = loop;
  block.ended = false;
  DecodeRest(block, loop, false);
}

void AudioStream::DecodeRest(Block &block, bool loop, bool wrapped) {
  const int channels = _clip->channels();
  while (block.got < _want) {
    const int room = (_want - block.got) * channels;
    const int at = block.got * channels;
    int n = _float ? stb_vorbis_get_samples_float_interleaved(_decoder, channels, block.pcmFloat.data() + at, room)
                   : stb_vorbis_get_samples_short_interleaved(_decoder, channels, block.pcm.data() + at, room);
    if (n > 0) {
      block.got += n;
      _decodeFrame += n;
      wrapped = false;
      continue;
    }
    if (block.endAt < 0) block.endAt = block.got;
    // At the end: a loop goes on from the first sample in the same buffer.
    if (!loop || wrapped) {
      block.ended = true;
      break;
    }
    stb_vorbis_seek_start(_decoder);
    _decodeFrame = 0;
    wrapped = true;  // a clip that gives nothing from its start would spin
  }
}

void AudioStream::Upload(unsigned buffer, const Block &block) {
  const int channels = _clip->channels();
  if (_float)
    alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_STEREO_FLOAT32, block.pcmFloat.data(),
                 static_cast<ALsizei>(block.got * channels * sizeof(float)), _clip->frequency());
  else
    alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, block.pcm.data(),
                 static_cast<ALsizei>(block.got * channels * sizeof(int16_t)), _clip->frequency());
}

int AudioStream::Fill(unsigned buffer, bool loop, bool ask, int64_t &start) {
  Block &block = Next(loop);
  if (block.got > 0) Upload(buffer, block);
  _ended = block.ended;
  start = block.start;
  const int got = block.got;
  {
#ifndef __EMSCRIPTEN__
    std::lock_guard lock(_mutex);
#endif
    // The block becomes a spare behind the ones still ready.
    if (_ready > 0) {
      _head = (_head + 1) % (AHEAD + 1);
      --_ready;
    }
  }
  if (ask) Ask(loop);
  return got;
}

AudioStream::Block &AudioStream::Next(bool loop) {
#ifndef __EMSCRIPTEN__
  std::unique_lock lock(_mutex);
  if (g_decodeAhead == DecodeAhead::Prompt) _changed.wait(lock, [&] { return !_asked && !_busy; });
#endif
  Block &block = _blocks[_head];
  // A ready block that fits the loop setting is taken as it is, even while the
  // worker decodes the one after it.
  auto misfit = [&] { return _ready > 0 && block.endAt >= 0 && block.loop != loop; };
  if (_ready == 0 || misfit()) {
#ifndef __EMSCRIPTEN__
    // Here the decoder is needed: a job the worker has not begun is the
    // frame's now; one it is on is waited for, as decoding it here would cost
    // the same.
    _asked = false;
    _changed.wait(lock, [&] { return !_busy; });
#endif
  }
  if (_ready == 0) {
    Decode(block, loop);
    _decoderEnded = block.ended;
    return block;
  }
  if (misfit()) {
    // The loop was switched after this block met the clip's end.
    if (block.loop) {
      // Without the loop it stops at the end; what came after the wrap goes.
      block.got = block.endAt;
      block.ended = true;
      _decoderEnded = true;
      _ready = 1;
    } else {
      // It stopped at the end (and the worker with it): go on from the start.
      block.loop = true;
      block.ended = false;
      stb_vorbis_seek_start(_decoder);
      _decodeFrame = 0;
      DecodeRest(block, true, true);
      _decoderEnded = block.ended;
    }
  }
  return block;
}

void AudioStream::Cancel() {
#ifndef __EMSCRIPTEN__
  std::unique_lock lock(_mutex);
  _asked = false;
  _changed.wait(lock, [&] { return !_busy; });
#endif
  _ready = 0;
  _head = 0;
}

#ifdef __EMSCRIPTEN__
void AudioStream::Ask(bool) {}
#else
void AudioStream::Ask(bool loop) {
  if (!_decoder) return;
  {
    std::lock_guard lock(_mutex);
    if (_decoderEnded || _ready >= AHEAD) return;
    _asked = true;
    _aheadLoop = loop;
  }
  if (!_worker.joinable()) _worker = std::thread([this] { Run(); });
  _changed.notify_all();
}

void AudioStream::Run() {
  std::unique_lock lock(_mutex);
  for (;;) {
    _changed.wait(lock, [&] { return _quit || (_asked && g_decodeAhead != DecodeAhead::InFrame); });
    if (_quit) return;
    if (_decoderEnded || _ready >= AHEAD) {
      _asked = false;
      continue;
    }
    _busy = true;
    const bool loop = _aheadLoop;
    Block &block = _blocks[(_head + _ready) % (AHEAD + 1)];
    lock.unlock();
    Decode(block, loop);
    lock.lock();
    _decoderEnded = block.ended;
    ++_ready;
    _busy = false;
    if (_decoderEnded || _ready >= AHEAD) _asked = false;
    _changed.notify_all();
  }
}
#endif

void AudioStream::Update(unsigned voice, bool loop) {
  if (!voice || !_decoder || !_queued) return;
  ALint processed = 0;
  alGetSourcei(voice, AL_BUFFERS_PROCESSED, &processed);
  for (; processed > 0 && _queued > 0; --processed) {
    ALuint b = 0;
    alSourceUnqueueBuffers(voice, 1, &b);
    std::move(_queue + 1, _queue + _queued, _queue);
    std::move(_queueStart + 1, _queueStart + _queued, _queueStart);
    --_queued;
    if (_ended) continue;
    int64_t at = 0;
    if (Fill(b, loop, true, at) == 0) continue;
    alSourceQueueBuffers(voice, 1, &b);
    _queue[_queued] = b;
    _queueStart[_queued] = at;
    ++_queued;
  }
  // A frame longer than the whole queue lets the voice run dry: go on.
  ALint state = AL_STOPPED;
  alGetSourcei(voice, AL_SOURCE_STATE, &state);
  if (state == AL_STOPPED && _queued > 0) alSourcePlay(voice);
}

int64_t AudioStream::Position(unsigned voice) const {
  if (!voice || !_clip || !_queued) return 0;
  ALint offset = 0;
  alGetSourcei(voice, AL_SAMPLE_OFFSET, &offset);
  int64_t total = std::max<int64_t>(1, _clip->samples());
  return (_queueStart[0] + offset) % total;
}

void AudioStream::Release() {
  Cancel();
  if (_made) alDeleteBuffers(BUFFERS, _buffers);
  Forget();
}

void AudioStream::Forget() {
  Cancel();
  _made = false;
  _queued = 0;
  CloseDecoder();
  _clip.reset();
}

}  // namespace engine
