/*
 * Builds Ogg test files and the pixels a decoder should yield from them. EncodeMovie encodes a
 * moving synthetic pattern with libtheora, can interleave a Vorbis sine track through VorbisTrack,
 * and pages the video either through libogg or through SmallPages, which writes pages by hand with
 * a cap on lacing values per page. RewritePackets and DecodeReference read a file back with
 * libogg: the first re-pages one stream's packets after an edit callback, and the second decodes
 * the Theora stream into packed planes that ExpectedBgra turns into 32-bit pixels by one of two
 * YUV rules. MemorySurface and MakeMemorySurface supply in-memory YUV surfaces whose accepted
 * formats, lock failures and live count are set and tracked through the shared g_surfaceLab.
 */
#include "media/sound/tests/support/theora_fixtures.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace theoratest {
namespace {

void Append(std::string& out, const ogg_page& page) {
  out.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
  out.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
}

// ogg_stream_flush forces out pending packets even on a partly filled page, so a header packet can
// end its page.
void Flush(std::string& out, ogg_stream_state& stream) {
  ogg_page page;
  while (ogg_stream_flush(&stream, &page) > 0) Append(out, page);
}

// pageout emits only the pages libogg judges complete and leaves the rest pending for a later
// Flush.
void Drain(std::string& out, ogg_stream_state& stream) {
  ogg_page page;
  while (ogg_stream_pageout(&stream, &page) > 0) Append(out, page);
}

// A sound stream of a sine tone, encoded as it is asked for.
class VorbisTrack {
 public:
  static constexpr int kRate = 22050;

  // If encoder setup fails, the constructor throws before the other states are initialised, so the
  // destructor never runs on a half-made track.
  VorbisTrack() {
    vorbis_info_init(&info_);
    if (vorbis_encode_init_vbr(&info_, 1, kRate, 0.1f) != 0) throw std::runtime_error("vorbis encoder");
    vorbis_comment_init(&comment_);
    vorbis_analysis_init(&dsp_, &info_);
    vorbis_block_init(&dsp_, &block_);
    ogg_stream_init(&stream_, 0x5A11);
  }
  ~VorbisTrack() {
    ogg_stream_clear(&stream_);
    vorbis_block_clear(&block_);
    vorbis_dsp_clear(&dsp_);
    vorbis_comment_clear(&comment_);
    vorbis_info_clear(&info_);
  }

  // The first header on a page of its own; the other two go with HeadersRest.
  void FirstHeader(std::string& out) {
    // FirstHeader must come before HeadersRest and Until, because all three headers have to
    // precede any audio packet.
    ogg_packet first, comments, codebooks;
    vorbis_analysis_headerout(&dsp_, &comment_, &first, &comments, &codebooks);
    ogg_stream_packetin(&stream_, &first);
    Flush(out, stream_);
    ogg_stream_packetin(&stream_, &comments);
    ogg_stream_packetin(&stream_, &codebooks);
  }
  void HeadersRest(std::string& out) { Flush(out, stream_); }

  // Samples up to `seconds` of sound; 0 or less ends the stream.
  void Until(double seconds, std::string& out) {
    // The total number of samples the stream should hold after this call; for example, 0.5 s at
    // 22050 Hz gives 11025.
    const long target = static_cast<long>(seconds * kRate);
    // Writing zero samples marks the end of the stream, so the blocks that follow flush out the
    // last packets.
    if (seconds <= 0) {
      vorbis_analysis_wrote(&dsp_, 0);
    } else if (target > written_) {
      const int n = static_cast<int>(target - written_);
      float** buffer = vorbis_analysis_buffer(&dsp_, n);
      // The phase carries on from written_, so the tone runs unbroken across calls.
      for (int i = 0; i < n; ++i) buffer[0][i] = 0.3f * std::sin(float(written_ + i) * 0.05f);
      vorbis_analysis_wrote(&dsp_, n);
      written_ = target;
    }
    // Each ready block is analysed and passed to bitrate management, and every packet it releases
    // goes into the Ogg stream.
    while (vorbis_analysis_blockout(&dsp_, &block_) == 1) {
      vorbis_analysis(&block_, nullptr);
      vorbis_bitrate_addblock(&block_);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp_, &packet) != 0) ogg_stream_packetin(&stream_, &packet);
    }
    // Each call's packets go out on their own pages, so that the sound's pages lie among
    // the pictures' pages of the same time, as a muxer lays them out.
    Flush(out, stream_);
  }

 private:
  vorbis_info info_;
  vorbis_comment comment_;
  vorbis_dsp_state dsp_;
  vorbis_block block_;
  ogg_stream_state stream_;
  long written_ = 0;
};

// Pages made by hand, at most `segments` lacing values to a page.
class SmallPages {
 public:
  SmallPages(int serial, int segments) : serial_(serial), segments_(segments) {}

  // Splits the packet into lacing values of 255 followed by one shorter value, which is 0 when the
  // length is a multiple of 255; for example, 600 bytes gives 255, 255, 90. A page goes out as
  // soon as it holds `segments` values, so one packet can span several pages.
  void Packet(const ogg_packet& packet, std::string& out) {
    const unsigned char* data = packet.packet;
    for (long left = packet.bytes;;) {
      const int value = left >= 255 ? 255 : int(left);
      lacing_.push_back(uint8_t(value));
      body_.append(reinterpret_cast<const char*>(data), size_t(value));
      data += value;
      left -= value;
      // The packet's granule position belongs to the page on which the packet ends.
      if (value < 255) granule_ = packet.granulepos, ended_ = true;
      if (int(lacing_.size()) == segments_) Emit(out);
      if (value < 255) break;
    }
  }
  void Flush(std::string& out) {
    if (!lacing_.empty()) Emit(out);
  }

 private:
  // Writes the fixed 27-byte page header: capture pattern, version 0, flags, granule, serial and
  // sequence. The checksum bytes are left zero until ogg_page_checksum_set fills them, and the
  // segment count and lacing table follow.
  void Emit(std::string& out) {
    std::string header(27, '\0');
    std::memcpy(&header[0], "OggS", 4);
    header[5] = char((continued_ ? 1 : 0) | (first_ ? 2 : 0));
    // A page on which no packet ends carries granule -1.
    const int64_t granule = ended_ ? granule_ : -1;
    for (int i = 0; i < 8; ++i) header[6 + i] = char(uint64_t(granule) >> (8 * i));
    for (int i = 0; i < 4; ++i) header[14 + i] = char(uint32_t(serial_) >> (8 * i));
    for (int i = 0; i < 4; ++i) header[18 + i] = char(uint32_t(sequence_) >> (8 * i));
    header[26] = char(lacing_.size());
    header.append(reinterpret_cast<const char*>(lacing_.data()), lacing_.size());
    ogg_page page{reinterpret_cast<unsigned char*>(header.data()), long(header.size()),
                  reinterpret_cast<unsigned char*>(body_.data()), long(body_.size())};
    // page.header points into `header`, so the checksum is written into that string before it is
    // appended to `out`.
    ogg_page_checksum_set(&page);
    out += header;
    out += body_;
    // A final lacing value of 255 means the packet goes on past this page, so the next page gets
    // the continued flag.
    continued_ = lacing_.back() == 255;
    first_ = false;
    ended_ = false;
    ++sequence_;
    lacing_.clear();
    body_.clear();
  }

  int serial_, segments_;
  int sequence_ = 0;
  bool first_ = true, continued_ = false, ended_ = false;
  int64_t granule_ = -1;
  std::vector<uint8_t> lacing_;
  std::string body_;
};

// Any chroma other than k420 or k422 maps to 4:4:4.
th_pixel_fmt PixelFormat(Chroma c) {
  return c == Chroma::k420 ? TH_PF_420 : c == Chroma::k422 ? TH_PF_422 : TH_PF_444;
}

int Clamp(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

}  // namespace

// A diagonal ramp of 150 levels plus an 8-pixel checker that shifts with the frame, giving values
// 30 to 219.
uint8_t PatternLuma(int column, int row, int frame) {
  const int checker = ((column + frame) / 8 + row / 8) % 2 == 0 ? 40 : 0;
  return uint8_t(30 + (column * 2 + row + frame * 2) % 150 + checker);
}

std::string EncodeMovie(const MovieRecipe& recipe) {
  // Frame dimensions are rounded up to a multiple of 16 that covers the offset plus the picture;
  // for example, pictureX 2 and width 31 give 33 + 15 = 48, so 48.
  const int fw = (recipe.pictureX + recipe.width + 15) & ~15, fh = (recipe.pictureY + recipe.height + 15) & ~15;
  th_info info;
  th_info_init(&info);
  info.frame_width = uint32_t(fw);
  info.frame_height = uint32_t(fh);
  info.pic_width = uint32_t(recipe.width);
  info.pic_height = uint32_t(recipe.height);
  info.pic_x = uint32_t(recipe.pictureX);
  info.pic_y = uint32_t(recipe.pictureY);
  info.fps_numerator = recipe.fpsNumerator;
  info.fps_denominator = recipe.fpsDenominator;
  info.pixel_fmt = PixelFormat(recipe.chroma);
  info.quality = recipe.quality;
  info.keyframe_granule_shift = 6;
  th_enc_ctx* encoder = th_encode_alloc(&info);
  th_info_clear(&info);
  if (encoder == nullptr) throw std::runtime_error("theora encoder");
  int every = recipe.keyframeEvery;
  th_encode_ctl(encoder, TH_ENCCTL_SET_KEYFRAME_FREQUENCY_FORCE, &every, sizeof every);

  std::string out;
  ogg_stream_state stream;
  ogg_stream_init(&stream, 0x7E0A);
  SmallPages small(0x7E0A, recipe.pageSegments);
  // The Theora stream's packets go to the Ogg layer's pages or to small ones.
  const auto put = [&](ogg_packet& packet) {
    if (recipe.pageSegments > 0) {
      small.Packet(packet, out);
    } else {
      ogg_stream_packetin(&stream, &packet);
    }
  };
  const auto flush = [&] {
    if (recipe.pageSegments > 0) {
      small.Flush(out);
    } else {
      Flush(out, stream);
    }
  };
  th_comment comment;
  th_comment_init(&comment);
  ogg_packet packet;
  std::unique_ptr<VorbisTrack> sound(recipe.withVorbis ? new VorbisTrack : nullptr);
  // The first page of each stream comes first, then the rest of the headers.
  if (th_encode_flushheader(encoder, &comment, &packet) <= 0) throw std::runtime_error("theora header");
  put(packet);
  flush();
  if (sound != nullptr) sound->FirstHeader(out);
  while (th_encode_flushheader(encoder, &comment, &packet) > 0) put(packet);
  flush();
  if (sound != nullptr) sound->HeadersRest(out);
  th_comment_clear(&comment);

  // Chroma planes are half width unless 4:4:4, and also half height for 4:2:0; for example, a
  // 32x32 frame in 4:2:0 gives 16x16.
  const int cw = recipe.chroma == Chroma::k444 ? fw : fw / 2;
  const int ch = recipe.chroma == Chroma::k420 ? fh / 2 : fh;
  std::vector<uint8_t> y(size_t(fw) * fh), u(size_t(cw) * ch), v(size_t(cw) * ch);
  for (int f = 0; f < recipe.frames; ++f) {
    for (int r = 0; r < fh; ++r) {
      for (int c = 0; c < fw; ++c) y[size_t(r) * fw + c] = PatternLuma(c, r, f);
    }
    for (int r = 0; r < ch; ++r) {
      for (int c = 0; c < cw; ++c) {
        u[size_t(r) * cw + c] = uint8_t(40 + (c * 3 + r + f) % 170);
        v[size_t(r) * cw + c] = uint8_t(40 + (r * 3 + c + f) % 170);
      }
    }
    th_ycbcr_buffer planes;
    planes[0] = {fw, fh, fw, y.data()};
    planes[1] = {cw, ch, cw, u.data()};
    planes[2] = {cw, ch, cw, v.data()};
    if (th_encode_ycbcr_in(encoder, planes) != 0) throw std::runtime_error("theora frame");
    while (th_encode_packetout(encoder, f + 1 == recipe.frames, &packet) > 0) put(packet);
    // Only libogg mode needs draining, because SmallPages emits a page whenever one fills.
    if (recipe.pageSegments == 0) Drain(out, stream);
    // The sound is brought up to the end time of frame f; at 25/1 fps, frame 0 ends at 0.04 s,
    // which is 882 samples.
    if (sound != nullptr) sound->Until(double(f + 1) * recipe.fpsDenominator / recipe.fpsNumerator, out);
  }
  flush();
  if (sound != nullptr) sound->Until(0, out);
  ogg_stream_clear(&stream);
  th_encode_free(encoder);
  return out;
}

std::string EncodeVorbisOnly() {
  std::string out;
  VorbisTrack sound;
  sound.FirstHeader(out);
  sound.HeadersRest(out);
  sound.Until(1.0, out);
  sound.Until(0, out);
  return out;
}

// Follows only the serial of the first page, since pages of any other stream fail pagein and are
// skipped. The callback gets each packet's index and may rewrite its bytes; the packet's other
// fields go through unchanged.
std::string RewritePackets(const std::string& file, const std::function<void(int, std::string&)>& edit) {
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  // The whole file is handed to the sync layer in one buffer.
  std::memcpy(ogg_sync_buffer(&sync, long(file.size())), file.data(), file.size());
  ogg_sync_wrote(&sync, long(file.size()));
  ogg_stream_state in, out;
  bool started = false;
  std::string result;
  int index = 0;
  ogg_page page;
  while (ogg_sync_pageout(&sync, &page) > 0) {
    if (!started) {
      ogg_stream_init(&in, ogg_page_serialno(&page));
      ogg_stream_init(&out, ogg_page_serialno(&page));
      started = true;
    }
    if (ogg_stream_pagein(&in, &page) != 0) continue;
    ogg_packet packet;
    while (ogg_stream_packetout(&in, &packet) > 0) {
      std::string bytes(reinterpret_cast<const char*>(packet.packet), size_t(packet.bytes));
      edit(index, bytes);
      packet.packet = reinterpret_cast<unsigned char*>(bytes.data());
      packet.bytes = long(bytes.size());
      ogg_stream_packetin(&out, &packet);
      // The first header alone on the first page, the other two on pages of their own.
      if (index++ < 3) {
        Flush(result, out);
      } else {
        Drain(result, out);
      }
    }
  }
  // Sends out what is still pending, and clears the stream states only if they were initialised.
  if (started) {
    Flush(result, out);
    ogg_stream_clear(&in);
    ogg_stream_clear(&out);
  }
  ogg_sync_clear(&sync);
  return result;
}

// Tracks the first beginning-of-stream page whose body opens with the Theora identification marker
// and skips pages of other streams. The first three packets are headers, and the decoder is
// allocated after the third. Each later packet adds one picture and one keyframe flag, so `frames`
// and `keyframes` stay the same length.
Reference DecodeReference(const std::string& file) {
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  char* buffer = ogg_sync_buffer(&sync, long(file.size()));
  std::memcpy(buffer, file.data(), file.size());
  ogg_sync_wrote(&sync, long(file.size()));

  Reference out;
  ogg_stream_state stream;
  bool haveStream = false;
  th_info info;
  th_info_init(&info);
  th_comment comment;
  th_comment_init(&comment);
  th_setup_info* setup = nullptr;
  th_dec_ctx* decoder = nullptr;
  int headers = 0;
  ogg_page page;
  while (ogg_sync_pageout(&sync, &page) != 0) {
    if (!haveStream) {
      if (!ogg_page_bos(&page) || page.body_len < 7 || std::memcmp(page.body, "\x80theora", 7) != 0) continue;
      ogg_stream_init(&stream, ogg_page_serialno(&page));
      haveStream = true;
    }
    if (ogg_stream_pagein(&stream, &page) != 0) continue;
    ogg_packet packet;
    while (ogg_stream_packetout(&stream, &packet) > 0) {
      if (headers < 3) {
        if (th_decode_headerin(&info, &comment, &setup, &packet) <= 0) throw std::runtime_error("reference header");
        if (++headers == 3) decoder = th_decode_alloc(&info, setup);
        // The picture region is refreshed after each header; the identification header alone
        // already sets it.
        out.picture = {int(info.pic_x), int(info.pic_y), int(info.pic_width), int(info.pic_height)};
        continue;
      }
      th_decode_packetin(decoder, &packet, nullptr);
      th_ycbcr_buffer planes;
      th_decode_ycbcr_out(decoder, planes);
      Picture p;
      p.yWidth = planes[0].width;
      p.yHeight = planes[0].height;
      p.uvWidth = planes[1].width;
      p.uvHeight = planes[1].height;
      // Drops the stride padding, so the rows are packed at the plane's width.
      auto copy = [](const th_img_plane& plane, std::vector<uint8_t>& to) {
        for (int r = 0; r < plane.height; ++r) {
          const uint8_t* row = plane.data + ptrdiff_t(r) * plane.stride;
          to.insert(to.end(), row, row + plane.width);
        }
      };
      copy(planes[0], p.y);
      copy(planes[1], p.u);
      copy(planes[2], p.v);
      out.frames.push_back(std::move(p));
      out.keyframes.push_back(th_packet_iskeyframe(&packet) == 1);
    }
  }
  if (decoder != nullptr) th_decode_free(decoder);
  th_setup_free(setup);
  th_comment_clear(&comment);
  th_info_clear(&info);
  if (haveStream) ogg_stream_clear(&stream);
  ogg_sync_clear(&sync);
  return out;
}

// Fixed point: each sum is divided by 16384, then clamped. With y 235 and u and v at 128, luma is
// 19070 x 219 = 4176330, and red, green and blue all come to 254, giving 0xFFFEFEFE.
uint32_t TableRule(int y, int u, int v) {
  const auto channel = [](long sum) { return uint32_t(Clamp(int(sum / 16384))); };
  const long luma = 19070L * (y - 16);
  const uint32_t r = channel(luma + 26148L * (v - 128));
  const uint32_t g = channel(luma - 6406L * (u - 128) - 13320L * (v - 128) + 1024);
  const uint32_t b = channel(luma + 33062L * (u - 128));
  return 0xFF000000u | r << 16 | g << 8 | b;
}

// Float arithmetic truncated toward zero before the clamp; with y 235 and u and v at 128 it also
// gives 254 on each channel.
uint32_t FormulaRule(int y, int u, int v) {
  const float luma = float(y - 16) * 1.164f;
  const float cu = float(u - 128), cv = float(v - 128);
  const uint32_t r = uint32_t(Clamp(int(luma + cv * 1.596f)));
  const uint32_t g = uint32_t(Clamp(int(luma - cu * 0.391f - cv * 0.813f)));
  const uint32_t b = uint32_t(Clamp(int(luma + cu * 2.018f)));
  return 0xFF000000u | r << 16 | g << 8 | b;
}

std::vector<uint32_t> ExpectedBgra(const Picture& p) { return ExpectedBgra(p, {0, 0, p.yWidth, p.yHeight}); }

std::vector<uint32_t> ExpectedBgra(const Picture& p, const Region& region) {
  // Only pictures whose chroma planes are half size in both directions use the table rule; 4:2:2
  // and 4:4:4 pictures use the formula.
  const bool is420 = p.yWidth == 2 * p.uvWidth && p.yHeight == 2 * p.uvHeight;
  std::vector<uint32_t> out;
  out.reserve(size_t(region.width) * region.height);
  for (int r = region.top; r < region.top + region.height; ++r) {
    for (int c = region.left; c < region.left + region.width; ++c) {
      const int y = p.y[size_t(r) * p.yWidth + c];
      // Chroma coordinates scale with the plane ratio; in 4:2:0, pixel row 5, column 7 reads
      // chroma row 2, column 3.
      const int cr = r * p.uvHeight / p.yHeight, cc = c * p.uvWidth / p.yWidth;
      const int u = p.u[size_t(cr) * p.uvWidth + cc], v = p.v[size_t(cr) * p.uvWidth + cc];
      out.push_back(is420 ? TableRule(y, u, v) : FormulaRule(y, u, v));
    }
  }
  return out;
}

SurfaceLab g_surfaceLab;

// Fills the buffer with 0xEE so any byte the code never writes stands out; for YV12 at 32x16, the
// pitch is 48 and the size is 48 x 16 + 24 x 16 = 1152.
MemorySurface::MemorySurface(int w, int h, uint32_t code) : width(w), height(h), fourCc(code) {
  // Rows padded by 16 bytes (8 in YV12's chroma rows).
  pitch = (code == kFourCcYv12 ? w : 2 * w) + 16;
  const size_t size = code == kFourCcYv12 ? size_t(pitch) * h + size_t(pitch / 2) * h : size_t(pitch) * h;
  bytes.assign(size, 0xEE);
}

// A second Lock without Unlock aborts. While lockFailures is positive, each call uses one of them
// up and fails without locking.
bool MemorySurface::Lock(uint8_t** bits, int32_t* rowPitch) {
  if (locked) std::abort();
  if (g_surfaceLab.lockFailures > 0) {
    --g_surfaceLab.lockFailures;
    return false;
  }
  locked = true;
  *bits = bytes.data();
  *rowPitch = pitch;
  return true;
}

void MemorySurface::Unlock() {
  if (!locked) std::abort();
  locked = false;
}

// Deletes the surface, so it must not be touched after this call; `last` is cleared if it still
// points here.
void MemorySurface::Release() {
  --g_surfaceLab.live;
  if (g_surfaceLab.last == this) g_surfaceLab.last = nullptr;
  delete this;
}

// Returns nullptr unless fourCc is one of g_surfaceLab.formats; otherwise it counts the surface as
// made and live and records it as the last one.
YuvSurface* MakeMemorySurface(int32_t width, int32_t height, uint32_t fourCc) {
  bool accepted = false;
  for (uint32_t f : g_surfaceLab.formats) accepted = accepted || f == fourCc;
  if (!accepted) return nullptr;
  auto* surface = new MemorySurface(width, height, fourCc);
  ++g_surfaceLab.made;
  ++g_surfaceLab.live;
  g_surfaceLab.last = surface;
  return surface;
}

}  // namespace theoratest
