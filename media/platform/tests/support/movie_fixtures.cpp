/*
 * Builds test movies entirely in memory. EncodeMovie opens a muxer whose output goes to a
 * MemoryFile and sets up a video encoder, plus an audio encoder when sound is wanted. For each
 * frame it fills a 4:2:0 picture from PicturePixel and feeds in the tone samples due by that
 * frame's end, then drains both encoders and writes the trailer. FrameShown runs the reverse check
 * on decoded pixels: it matches the block colours and reads the bar's grey back to a frame index
 * through FrameLevel. Once ok turns false, EncodeMovie returns an empty string rather than a
 * partial file.
 */
#include "media/platform/tests/support/movie_fixtures.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <cmath>
#include <cstring>
#include <vector>

namespace moviefix {
namespace {

// Colours of the four top-half blocks as 0x00RRGGBB; PicturePixel, BlockColour and FrameShown all
// read this one table, so the encoder and the checker agree.
constexpr uint32_t kBlocks[4] = {0xC82828, 0x28C828, 0x2828C8, 0xC8C828};

// The file grows in memory; the muxers seek back to mend sizes.
struct MemoryFile {
  // The whole file so far; the muxer may append at the end or write back over earlier bytes.
  std::string bytes;
  // Offset of the next write; Seek sets it and Write advances it.
  int64_t position = 0;

  // A write that reaches past the end grows the string first, so a write after a backward seek
  // overwrites in place. For example, with size 100 and position 96, an 8-byte write resizes the
  // string to 104.
  static int Write(void* self, uint8_t* data, int size) {
    auto* f = static_cast<MemoryFile*>(self);
    const size_t end = size_t(f->position) + size_t(size);
    if (f->bytes.size() < end) f->bytes.resize(end);
    std::memcpy(&f->bytes[size_t(f->position)], data, size_t(size));
    f->position += size;
    return size;
  }
  static int64_t Seek(void* self, int64_t offset, int whence) {
    auto* f = static_cast<MemoryFile*>(self);
    // AVSEEK_SIZE asks for the size without moving. AVSEEK_FORCE is masked off, so a forced seek
    // is handled like a plain one, and an unknown whence returns -1.
    if (whence & AVSEEK_SIZE) return int64_t(f->bytes.size());
    switch (whence & ~AVSEEK_FORCE) {
      case SEEK_SET:
        f->position = offset;
        break;
      case SEEK_CUR:
        f->position += offset;
        break;
      case SEEK_END:
        f->position = int64_t(f->bytes.size()) + offset;
        break;
      default:
        return -1;
    }
    return f->position;
  }
};

// Rounds and clamps to 0..255, so a matrix result such as -3.2 or 260.7 gives 0 or 255 instead of
// wrapping.
uint8_t Clip(double v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : std::lround(v)); }

// The picture's pixel as 0x00RRGGBB.
uint32_t PicturePixel(const MovieRecipe& r, int frame, int x, int y) {
  // Top half: the block index is x*4/width capped at 3, so with width 64, x 0..15 is block 0 and x
  // 48..63 is block 3. Bottom half: equal red, green and blue at the frame's level.
  if (y < r.height / 2) return kBlocks[std::min(3, x * 4 / r.width)];
  const uint32_t g = uint32_t(FrameLevel(frame));
  return g << 16 | g << 8 | g;
}

// Fills a 4:2:0 picture from the pixels, by the standard-definition matrix in the
// limited range (what a decoder takes when the stream says nothing).
void FillPicture(const MovieRecipe& r, int frame, AVFrame* f) {
  auto rgb = [&](int x, int y, double* R, double* G, double* B) {
    const uint32_t p = PicturePixel(r, frame, x, y);
    *R = (p >> 16) & 0xFF;
    *G = (p >> 8) & 0xFF;
    *B = p & 0xFF;
  };
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x) {
      double R, G, B;
      rgb(x, y, &R, &G, &B);
      // Luma for every pixel: the weights sum to 219, so black gives 16 and white gives
      // 16+219=235.
      f->data[0][y * f->linesize[0] + x] = Clip(16 + (65.481 * R + 128.553 * G + 24.966 * B) / 255);
    }
  }
  // Chroma at half resolution in both directions, taken from the top-left pixel of each 2x2 square
  // rather than averaged.
  for (int y = 0; y < r.height / 2; ++y) {
    for (int x = 0; x < r.width / 2; ++x) {
      double R, G, B;
      rgb(2 * x, 2 * y, &R, &G, &B);
      // Each chroma row of weights sums to zero, so grey gives 128 in both planes and only luma
      // carries the bar's frame level.
      f->data[1][y * f->linesize[1] + x] = Clip(128 + (-37.797 * R - 74.203 * G + 112.0 * B) / 255);
      f->data[2][y * f->linesize[2] + x] = Clip(128 + (112.0 * R - 93.786 * G - 18.214 * B) / 255);
    }
  }
}

// An encoder context and the stream its packets go to. The destructor frees only the context; the
// stream belongs to the format context.
struct Encoder {
  AVCodecContext* context = nullptr;
  AVStream* stream = nullptr;
  ~Encoder() { avcodec_free_context(&context); }
};

// Sends a frame (null: the end) and writes every packet the encoder gives.
bool Encode(AVFormatContext* out, Encoder& e, AVFrame* frame) {
  if (avcodec_send_frame(e.context, frame) < 0) return false;
  AVPacket* packet = av_packet_alloc();
  bool ok = true;
  for (;;) {
    const int r = avcodec_receive_packet(e.context, packet);
    // EAGAIN means the encoder wants more input, and EOF comes once a null frame has drained it;
    // both end this call without failure.
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) break;
    if (r < 0) {
      ok = false;
      break;
    }
    // Packets come out in the codec's time base and are moved to the stream's, which the muxer may
    // change while writing the header.
    av_packet_rescale_ts(packet, e.context->time_base, e.stream->time_base);
    packet->stream_index = e.stream->index;
    if (av_interleaved_write_frame(out, packet) < 0) ok = false;
  }
  av_packet_free(&packet);
  return ok;
}

bool OpenVideo(const MovieRecipe& r, AVFormatContext* out, Encoder& e) {
  // The container fixes the video codec; when the library lacks that encoder, the call fails and
  // the movie comes out empty.
  const char* name = r.container == Container::MpegProgram ? "mpeg1video"
                     : r.container == Container::Mp4         ? "libx264"
                                                              : "libvpx";
  const AVCodec* codec = avcodec_find_encoder_by_name(name);
  if (codec == nullptr) return false;
  e.stream = avformat_new_stream(out, nullptr);
  e.context = avcodec_alloc_context3(codec);
  AVCodecContext* c = e.context;
  c->width = r.width;
  c->height = r.height;
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  // One tick per frame, so frame i's pts is simply i.
  c->time_base = AVRational{1, r.fps};
  c->framerate = AVRational{r.fps, 1};
  c->gop_size = 12;
  c->thread_count = 1;
  if (r.container == Container::MpegProgram) {
    c->max_b_frames = 2;
    c->flags |= AV_CODEC_FLAG_QSCALE;
    // FF_QP2LAMBDA turns a quantiser into the lambda that global_quality takes, giving MPEG-1 a
    // fixed quantiser of 2.
    c->global_quality = FF_QP2LAMBDA * 2;
  } else if (r.container == Container::Mp4) {
    // These options go to the encoder's private data, not to the shared context fields.
    av_opt_set(c->priv_data, "preset", "veryfast", 0);
    av_opt_set(c->priv_data, "crf", "16", 0);
  } else {
    // Two bits per pixel per second: 64x48 at 25 fps gives 153600 bit/s.
    c->bit_rate = int64_t{r.width} * r.height * r.fps * 2;
    c->qmin = 2;
    c->qmax = 12;
    av_opt_set(c->priv_data, "deadline", "realtime", 0);
    av_opt_set(c->priv_data, "cpu-used", "8", 0);
  }
  // Muxers that keep codec headers out of band need the encoder to emit them as extradata.
  if (out->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(c, codec, nullptr) < 0) return false;
  // Copied after avcodec_open2 so the stream takes the codec's time base and parameters that
  // opening filled in.
  e.stream->time_base = c->time_base;
  e.stream->avg_frame_rate = c->framerate;
  return avcodec_parameters_from_context(e.stream->codecpar, c) >= 0;
}

bool OpenAudio(const MovieRecipe& r, AVFormatContext* out, Encoder& e) {
  const char* name = r.container == Container::MpegProgram ? "mp2" : r.container == Container::Mp4 ? "aac" : "libvorbis";
  const AVCodec* codec = avcodec_find_encoder_by_name(name);
  if (codec == nullptr) return false;
  e.stream = avformat_new_stream(out, nullptr);
  e.context = avcodec_alloc_context3(codec);
  AVCodecContext* c = e.context;
  c->sample_rate = r.sampleRate;
  av_channel_layout_default(&c->ch_layout, r.channels);
  // mp2 takes interleaved 16-bit samples, while AAC and Vorbis take planar float; FillTone writes
  // whichever format the frame names.
  c->sample_fmt = r.container == Container::MpegProgram ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_FLTP;
  c->bit_rate = 160000;
  // One tick per sample, so a sound frame's pts is the count of samples before it.
  c->time_base = AVRational{1, r.sampleRate};
  if (out->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(c, codec, nullptr) < 0) return false;
  e.stream->time_base = c->time_base;
  return avcodec_parameters_from_context(e.stream->codecpar, c) >= 0;
}

// The tone's samples from `from` on, into the frame's planes or its one plane.
void FillTone(const MovieRecipe& r, int64_t from, AVFrame* f) {
  const bool planar = f->format == AV_SAMPLE_FMT_FLTP;
  for (int i = 0; i < f->nb_samples; ++i) {
    // Amplitude 0.5. The phase comes from the absolute sample index from+i, so consecutive frames
    // join without a jump.
    const double v = 0.5 * std::sin(2 * M_PI * r.toneHz * double(from + i) / r.sampleRate);
    for (int ch = 0; ch < r.channels; ++ch) {
      if (planar) {
        reinterpret_cast<float*>(f->data[ch])[i] = float(v);
      } else {
        reinterpret_cast<int16_t*>(f->data[0])[i * r.channels + ch] = int16_t(std::lround(v * 32767));
      }
    }
  }
}

}  // namespace

// block & 3 keeps any index inside the table; for example, 5 gives block 1.
uint32_t BlockColour(int block) { return kBlocks[block & 3]; }

// Levels repeat every 25 frames: frame 0 is 16, frame 24 is 232, and frame 25 is 16 again.
int FrameLevel(int frame) { return 16 + 9 * (frame % 25); }

const char* ContainerName(Container c) {
  return c == Container::MpegProgram ? "mpeg" : c == Container::Mp4 ? "mp4" : "webm";
}

const char* ContainerExtension(Container c) {
  return c == Container::MpegProgram ? "mpg" : c == Container::Mp4 ? "mp4" : "webm";
}

std::string EncodeMovie(const MovieRecipe& r) {
  av_log_set_level(AV_LOG_QUIET);
  AVFormatContext* out = nullptr;
  const char* muxer = r.container == Container::MpegProgram ? "mpeg" : r.container == Container::Mp4 ? "mp4" : "webm";
  if (avformat_alloc_output_context2(&out, nullptr, muxer, nullptr) < 0) return {};
  MemoryFile file;
  constexpr int kIoBytes = 65536;
  auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBytes));
  // A write flag of 1 and no read callback make a write-only context whose writes and seeks go to
  // `file`.
  out->pb = avio_alloc_context(buffer, kIoBytes, 1, &file, nullptr, &MemoryFile::Write, &MemoryFile::Seek);
  Encoder video, audio;
  // Short-circuit order: audio is opened only when sound is wanted, and the header is written only
  // after every stream exists.
  bool ok = out->pb != nullptr && OpenVideo(r, out, video) && (!r.withSound || OpenAudio(r, out, audio)) &&
            avformat_write_header(out, nullptr) >= 0;
  AVFrame* picture = av_frame_alloc();
  AVFrame* sound = av_frame_alloc();
  if (ok) {
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = r.width;
    picture->height = r.height;
    ok = av_frame_get_buffer(picture, 0) >= 0;
  }
  int64_t soundDone = 0;
  // The track length in samples; for example, 25 frames at 25 fps and 44100 Hz give 44100.
  const int64_t soundTotal = int64_t{r.frames} * r.sampleRate / r.fps;
  for (int i = 0; ok && i < r.frames; ++i) {
    // The encoder may still hold a reference to the previous picture, so the buffer is made
    // writable before it is overwritten.
    ok = av_frame_make_writable(picture) >= 0;
    FillPicture(r, i, picture);
    picture->pts = i;
    ok = ok && Encode(out, video, picture);
    // The sound up to the end of this picture.
    const int64_t due = std::min(soundTotal, int64_t{i + 1} * r.sampleRate / r.fps);
    // The encoder's fixed frame size is used when it reports one, and 1024 otherwise. Whole frames
    // are sent, so soundDone can pass `due`; for example, two 1152-sample frames reach 2304 for a
    // due of 1764.
    const int frameSize = r.withSound && audio.context->frame_size > 0 ? audio.context->frame_size : 1024;
    while (ok && r.withSound && soundDone < due) {
      // Each sound frame gets a fresh buffer, since the encoder may still reference the last one.
      av_frame_unref(sound);
      sound->format = audio.context->sample_fmt;
      sound->sample_rate = r.sampleRate;
      av_channel_layout_copy(&sound->ch_layout, &audio.context->ch_layout);
      sound->nb_samples = frameSize;
      ok = av_frame_get_buffer(sound, 0) >= 0;
      if (!ok) break;
      FillTone(r, soundDone, sound);
      sound->pts = soundDone;
      soundDone += frameSize;
      ok = Encode(out, audio, sound);
    }
  }
  // A null frame drains each encoder of its delayed packets before the trailer is written.
  ok = ok && Encode(out, video, nullptr) && (!r.withSound || Encode(out, audio, nullptr));
  ok = ok && av_write_trailer(out) >= 0;
  av_frame_free(&picture);
  av_frame_free(&sound);
  // The custom AVIO context and its buffer are freed by the caller whatever ok says; the buffer is
  // taken from pb because the context may have replaced the one allocated above.
  if (out->pb != nullptr) {
    avio_flush(out->pb);
    av_freep(&out->pb->buffer);
    avio_context_free(&out->pb);
  }
  avformat_free_context(out);
  return ok ? file.bytes : std::string();
}

int FrameShown(const std::function<uint32_t(int x, int y)>& pixel, int width, int height, int frames, int tolerance) {
  auto near = [tolerance](uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16}) {
      if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    }
    return true;
  };
  for (int b = 0; b < 4; ++b) {
    // Each block is sampled at its centre, a quarter of the way down; for width 64 that is x = 8,
    // 24, 40 and 56.
    if (!near(pixel(width / 8 + b * width / 4, height / 4), kBlocks[b])) return -1;
  }
  const uint32_t bar = pixel(width / 2, height * 3 / 4);
  const int level = int((bar >> 8) & 0xFF);
  // Only frames 0..24 are tried because levels repeat after 25. Levels are 9 apart, so green
  // within 4 matches at most one frame; for example, green 115 matches frame 11.
  for (int f = 0; f < frames && f < 25; ++f) {
    if (std::abs(level - FrameLevel(f)) <= 4 && near(bar, uint32_t(FrameLevel(f)) * 0x010101u)) return f;
  }
  return -1;
}

int FrameShownRgb24(const uint8_t* pixels, int pitch, int width, int height, int frames, int tolerance) {
  return FrameShown(
      [&](int x, int y) {
        // Rows are pitch bytes apart and pixels 3 bytes each, stored blue, green, red, so p[2] is
        // red.
        const uint8_t* p = pixels + ptrdiff_t{pitch} * y + 3 * x;
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
      },
      width, height, frames, tolerance);
}

}  // namespace moviefix
