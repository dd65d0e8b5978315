/*
 * Encodes mono float samples into an in-memory Ogg Vorbis stream with libvorbisenc's VBR mode. The
 * three header packets go out on their own pages first. Samples are then fed in chunks of 4096,
 * and each chunk is drained through analysis, bitrate management and the Ogg stream into pages
 * appended to the output. A zero-length write marks the end, after which pages are taken until the
 * end-of-stream page or a final flush.
 */
#include "tools/sampledata/sounds/vorbis_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace sampledata::sounds {

namespace {

// A page is its header bytes followed by its body bytes, which is how Ogg lays pages out in a
// file.
void AppendPage(std::vector<uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<uint8_t> EncodeVorbis(const Buffer& samples, float quality, int serial) {
  std::vector<uint8_t> out;
  vorbis_info info;
  vorbis_info_init(&info);
  // On refusal only the info is cleared before returning empty, since nothing else has been
  // initialised yet.
  if (vorbis_encode_init_vbr(&info, 1, kSampleRate, quality) != 0) {
    vorbis_info_clear(&info);
    return out;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, serial);

  ogg_packet header, commentHeader, codeHeader;
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentHeader);
  ogg_stream_packetin(&stream, &codeHeader);
  ogg_page page;
  // The headers stand on pages of their own, as decoders expect.
  while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);

  constexpr size_t kChunk = 4096;
  size_t at = 0;
  bool done = false;
  while (!done) {
    // at never passes samples.size(), so 10000 samples give chunks of 4096, 4096 and 1808, then 0.
    const size_t n = std::min(kChunk, samples.size() - at);
    if (n == 0) {
      vorbis_analysis_wrote(&dsp, 0);  // the end: the last page gets the exact length
    } else {
      float** buffers = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
      std::copy(samples.begin() + at, samples.begin() + at + n, buffers[0]);
      vorbis_analysis_wrote(&dsp, static_cast<int>(n));
      at += n;
    }
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) {
          AppendPage(out, page);
          // The end-of-stream page only comes out after the zero-length write, so it ends the
          // loop.
          if (ogg_page_eos(&page)) done = true;
        }
      }
    }
    if (n == 0 && !done) {
      // Whatever the stream still holds after the last packet.
      while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);
      done = true;
    }
  }

  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

}  // namespace sampledata::sounds
