/*
 * Encodes one mono float buffer into an Ogg Vorbis file. Samples go to the encoder in chunks, come
 * back as blocks, then packets, and are gathered into pages that stdio writes. Failures surface as
 * std::runtime_error.
 */
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "tools/soundgen/Dsp.h"

namespace soundgen {

void WriteOgg(const std::string& path, const Buffer& samples, int rate, float quality) {
  // Every libvorbis/libogg object is cleared on every way out.
  struct State {
    vorbis_info vi;
    vorbis_comment vc;
    vorbis_dsp_state vd;
    vorbis_block vb;
    ogg_stream_state os;
    // Each flag is set only after its init call, so a throw halfway clears just what exists. The
    // destructor goes in reverse order, because the block refers to the dsp state and that to the
    // info.
    bool dsp = false, block = false, stream = false;
    State() {
      vorbis_info_init(&vi);
      vorbis_comment_init(&vc);
    }
    ~State() {
      if (stream) ogg_stream_clear(&os);
      if (block) vorbis_block_clear(&vb);
      if (dsp) vorbis_dsp_clear(&vd);
      vorbis_comment_clear(&vc);
      vorbis_info_clear(&vi);
    }
  } s;
  if (vorbis_encode_init_vbr(&s.vi, 1, rate, quality) != 0)
    throw std::runtime_error(path + ": the Vorbis encoder refuses " + std::to_string(rate) + " Hz at quality " +
                             std::to_string(quality));
  vorbis_comment_add_tag(&s.vc, "ENCODER", "lo_soundgen");
  if (vorbis_analysis_init(&s.vd, &s.vi) != 0) throw std::runtime_error(path + ": cannot start the Vorbis encoder");
  s.dsp = true;
  vorbis_block_init(&s.vd, &s.vb);
  s.block = true;
  // A fixed stream serial keeps the generated files the same on every build.
  ogg_stream_init(&s.os, 0x4C4F5347);
  s.stream = true;

  // Opened only once the encoder has accepted the settings, so a refused rate or quality does not
  // truncate an existing file.
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!f) throw std::runtime_error("cannot write " + path);
  bool ok = true;
  // A failed write makes ok stay false and skips later writes; the error is thrown only after the
  // file is closed.
  auto writePage = [&](const ogg_page& og) {
    ok = ok && std::fwrite(og.header, 1, og.header_len, f.get()) == static_cast<size_t>(og.header_len);
    ok = ok && std::fwrite(og.body, 1, og.body_len, f.get()) == static_cast<size_t>(og.body_len);
  };

  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&s.vd, &s.vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&s.os, &header);
  ogg_stream_packetin(&s.os, &comments);
  ogg_stream_packetin(&s.os, &codebooks);
  ogg_page og;
  // The audio starts on a page of its own, as decoders expect.
  while (ogg_stream_flush(&s.os, &og) != 0) writePage(og);

  bool eos = false;
  // Must run after every vorbis_analysis_wrote to take out the blocks that are ready; a chunk may
  // yield none.
  auto drain = [&] {
    ogg_packet op;
    while (vorbis_analysis_blockout(&s.vd, &s.vb) == 1) {
      // No packet is taken here, since the bitrate engine hands them out below.
      vorbis_analysis(&s.vb, nullptr);
      vorbis_bitrate_addblock(&s.vb);
      while (vorbis_bitrate_flushpacket(&s.vd, &op) != 0) {
        ogg_stream_packetin(&s.os, &op);
        while (!eos && ogg_stream_pageout(&s.os, &og) != 0) {
          writePage(og);
          eos = ogg_page_eos(&og) != 0;
        }
      }
    }
  };
  constexpr size_t CHUNK = 4096;
  for (size_t at = 0; at < samples.size(); at += CHUNK) {
    // The last chunk may be short: 10000 samples go in as 4096, 4096 and 1808.
    const size_t n = std::min(CHUNK, samples.size() - at);
    float** in = vorbis_analysis_buffer(&s.vd, static_cast<int>(n));
    for (size_t i = 0; i < n; ++i) in[0][i] = std::clamp(samples[at + i], -1.0f, 1.0f);
    vorbis_analysis_wrote(&s.vd, static_cast<int>(n));
    drain();
  }
  vorbis_analysis_wrote(&s.vd, 0);  // the end of the sound
  drain();
  while (!eos && ogg_stream_flush(&s.os, &og) != 0) writePage(og);
  ok = std::fflush(f.get()) == 0 && ok;
  // The close stands before ok so that it runs even after a failure, and release() keeps the
  // unique_ptr from closing the file twice.
  ok = std::fclose(f.release()) == 0 && ok;
  if (!ok) throw std::runtime_error("cannot write " + path);
}

}  // namespace soundgen
