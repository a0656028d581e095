#include "engine/audio/AudioStream.h"

#include <AL/al.h>
#include <AL/alext.h>

#include <algorithm>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace engine {

AudioStream::~AudioStream() { CloseDecoder(); }

void AudioStream::CloseDecoder() {
  if (_decoder) stb_vorbis_close(_decoder);
  _decoder = nullptr;
}

bool AudioStream::Start(unsigned voice, const AudioClipPtr &clip, int64_t startFrame, bool loop) {
  if (!voice || !clip || !clip->streamed()) return false;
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
  const size_t bufferSamples = static_cast<size_t>(BUFFER_SECONDS * _clip->frequency()) * _clip->channels();
  _float = alIsExtensionPresent("AL_EXT_FLOAT32");
  if (_float) {
    _pcmFloat.resize(bufferSamples);
    _pcm.clear();
  } else {
    _pcm.resize(bufferSamples);
    _pcmFloat.clear();
  }
  startFrame = std::clamp<int64_t>(startFrame, 0, std::max<int64_t>(0, _clip->samples() - 1));
  if (startFrame == 0 ? !stb_vorbis_seek_start(_decoder) : !stb_vorbis_seek(_decoder, static_cast<unsigned>(startFrame)))
    return false;
  _decodeFrame = startFrame;
  for (unsigned b : _buffers) {
    if (_ended) break;
    int64_t at = _decodeFrame;
    if (Fill(b, loop) == 0) break;
    alSourceQueueBuffers(voice, 1, &b);
    _queue[_queued] = b;
    _queueStart[_queued] = at;
    ++_queued;
  }
  return _queued > 0;
}

int AudioStream::Fill(unsigned buffer, bool loop) {
  const int channels = _clip->channels();
  const int want = static_cast<int>(_float ? _pcmFloat.size() : _pcm.size()) / channels;
  int got = 0;
  bool wrapped = false;
  while (got < want) {
    const int room = (want - got) * channels;
    int n = _float ? stb_vorbis_get_samples_float_interleaved(_decoder, channels, _pcmFloat.data() + got * channels, room)
                   : stb_vorbis_get_samples_short_interleaved(_decoder, channels, _pcm.data() + got * channels, room);
    if (n > 0) {
      got += n;
      _decodeFrame += n;
      wrapped = false;
      continue;
    }
    // At the end: a loop goes on from the first sample in the same buffer.
    if (!loop || wrapped) {
      _ended = true;
      break;
    }
    stb_vorbis_seek_start(_decoder);
    _decodeFrame = 0;
    wrapped = true;  // a clip that gives nothing from its start would spin
  }
  if (got > 0) {
    if (_float)
      alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_STEREO_FLOAT32, _pcmFloat.data(),
                   static_cast<ALsizei>(got * channels * sizeof(float)), _clip->frequency());
    else
      alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, _pcm.data(),
                   static_cast<ALsizei>(got * channels * sizeof(int16_t)), _clip->frequency());
  }
  return got;
}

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
    int64_t at = _decodeFrame;
    if (Fill(b, loop) == 0) continue;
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
  if (_made) alDeleteBuffers(BUFFERS, _buffers);
  Forget();
}

void AudioStream::Forget() {
  _made = false;
  _queued = 0;
  CloseDecoder();
  _clip.reset();
}

}  // namespace engine
