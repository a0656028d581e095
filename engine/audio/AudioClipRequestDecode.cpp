/*
 * Picks the decoder for a fetched body by the type the caller declared, and lets whatever a
 * decoder throws reach Run, which keeps the message as the request's error.
 */
#include "engine/audio/AudioClipRequest.h"

namespace engine {

AudioClipPtr AudioClipRequest::DecodeBody(AudioType type, const std::vector<unsigned char> &body,
                                          const std::string &uri) {
  const unsigned char *d = body.data();
  size_t n = body.size();
  switch (type) {
    case AudioType::MPEG:
      return DecodeMp3(d, n, uri);
    case AudioType::WAV:
      return DecodeWav(d, n, uri);
    case AudioType::OGGVORBIS:
      return DecodeOgg(d, n, uri);
    case AudioType::Unknown:
      break;
  }
  return AudioClip::Decode(body, uri);
}

}  // namespace engine
