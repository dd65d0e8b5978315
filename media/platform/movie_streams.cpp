// The media type of a movie's compressed stream, and the decoders made from it.
#include "media/platform/movie_streams.h"

#include <cstring>
#include <mutex>

namespace plat {
namespace {

// The codec parameters as the format block carries them, followed by the codec's extra
// data. Both ends are this process: the fields are copied as they lie in memory.
struct PackedParameters {
  // Checked first on reading, so a format block of the right length but another layout is refused.
  uint32_t magic;
  int32_t codecType;
  int32_t codecId;
  uint32_t codecTag;
  int32_t format;
  int32_t bitsPerCoded;
  int64_t bitRate;
  int32_t bitsPerRaw;
  int32_t profile;
  int32_t level;
  int32_t width;
  int32_t height;
  int32_t sarNum;
  int32_t sarDen;
  int32_t fieldOrder;
  int32_t colorRange;
  int32_t colorPrimaries;
  int32_t colorTrc;
  int32_t colorSpace;
  int32_t chromaLocation;
  int32_t videoDelay;
  int32_t channelOrder;
  int32_t channels;
  uint64_t channelMask;
  int32_t sampleRate;
  int32_t blockAlign;
  int32_t frameSize;
  int32_t initialPadding;
  int32_t trailingPadding;
  int32_t seekPreroll;
  int64_t averageTimePerFrame;
  // The number of extra-data bytes that follow the struct in the format block; reading requires
  // the block to be exactly that much longer.
  uint32_t extradataSize;
  // Brings the struct to 144 bytes, a multiple of its 8-byte fields' alignment, so no unset
  // padding lies at its end; MakeCodecStreamType zeroes it.
  uint32_t reserved;
};

constexpr uint32_t kPackedMagic = 0x50435A51;  // "QZCP"
// Extra data beyond this is no codec's: the type is refused.
constexpr uint32_t kMaxExtradata = 1u << 24;

}  // namespace

// Two clamped times sum to at most 2^61 in magnitude, well inside int64_t, so a time from a
// damaged file such as INT64_MAX becomes 2^60 before any arithmetic.
int64_t ClampStreamTime(int64_t t) { return t > kMaxStreamTime ? kMaxStreamTime : t < -kMaxStreamTime ? -kMaxStreamTime : t; }

// std::call_once runs the setup exactly once even when decoders open on several threads;
// OpenStreamDecoder calls this before allocating anything.
void SetUpMovieLibraries() {
  static std::once_flag once;
  std::call_once(once, [] {
    av_log_set_level(AV_LOG_QUIET);
    av_max_alloc(kMaxMovieAllocation);
  });
}

MediaType MakeCodecStreamType(const AVStream* stream) {
  const AVCodecParameters* p = stream->codecpar;
  MediaType t;
  // Any stream that is not video is typed as audio.
  t.majorType = p->codec_type == AVMEDIA_TYPE_VIDEO ? MEDIATYPE_Video : MEDIATYPE_Audio;
  t.subType = MEDIASUBTYPE_CodecPackets;
  t.formatType = FORMAT_CodecParameters;
  // Value-initialized, so every field not set below, such as the time per frame of audio or of a
  // video without a known rate, stays 0.
  PackedParameters k{};
  k.magic = kPackedMagic;
  k.codecType = p->codec_type;
  k.codecId = p->codec_id;
  k.codecTag = p->codec_tag;
  k.format = p->format;
  k.bitsPerCoded = p->bits_per_coded_sample;
  k.bitRate = p->bit_rate;
  k.bitsPerRaw = p->bits_per_raw_sample;
  k.profile = p->profile;
  k.level = p->level;
  k.width = p->width;
  k.height = p->height;
  k.sarNum = p->sample_aspect_ratio.num;
  k.sarDen = p->sample_aspect_ratio.den;
  k.fieldOrder = p->field_order;
  k.colorRange = p->color_range;
  k.colorPrimaries = p->color_primaries;
  k.colorTrc = p->color_trc;
  k.colorSpace = p->color_space;
  k.chromaLocation = p->chroma_location;
  k.videoDelay = p->video_delay;
  // A layout of named channels keeps its mask; any other keeps its channel count.
  k.channelOrder = p->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? AV_CHANNEL_ORDER_NATIVE : AV_CHANNEL_ORDER_UNSPEC;
  k.channels = p->ch_layout.nb_channels;
  // A layout without named channels carries mask 0, and reading rebuilds it from the channel count
  // alone.
  k.channelMask = p->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? p->ch_layout.u.mask : 0;
  k.sampleRate = p->sample_rate;
  k.blockAlign = p->block_align;
  k.frameSize = p->frame_size;
  k.initialPadding = p->initial_padding;
  k.trailingPadding = p->trailing_padding;
  k.seekPreroll = p->seek_preroll;
  AVRational rate = stream->avg_frame_rate;
  // The average frame rate is used when known, else the real base frame rate.
  if (rate.num <= 0 || rate.den <= 0) rate = stream->r_frame_rate;
  if (p->codec_type == AVMEDIA_TYPE_VIDEO && rate.num > 0 && rate.den > 0) {
    // The duration of one frame in 100 ns units: at 30000/1001 frames a second, 1001/30000 s
    // rescales to 333667 after rounding.
    k.averageTimePerFrame = av_rescale_q(1, av_inv_q(rate), kGraphTimeBase);
  }
  // A null buffer or a nonpositive size is packed as no extra data.
  const uint32_t extra = p->extradata != nullptr && p->extradata_size > 0 ? uint32_t(p->extradata_size) : 0;
  k.extradataSize = extra;
  // The format block is the packed struct followed directly by the extra data.
  t.format.resize(sizeof k + extra);
  std::memcpy(t.format.data(), &k, sizeof k);
  if (extra > 0) std::memcpy(t.format.data() + sizeof k, p->extradata, extra);
  return t;
}

bool ReadCodecStreamType(const MediaType& type, AVCodecParameters* p, int64_t* averageTimePerFrame) {
  // The size is checked before the struct is copied out, so the copy never reads past the block.
  if (type.subType != MEDIASUBTYPE_CodecPackets || type.formatType != FORMAT_CodecParameters ||
      type.format.size() < sizeof(PackedParameters)) {
    return false;
  }
  PackedParameters k;
  // Copied into a local rather than cast in place, so the block's alignment does not matter.
  std::memcpy(&k, type.format.data(), sizeof k);
  // Trailing bytes beyond the extra data are refused as well as missing ones.
  if (k.magic != kPackedMagic || k.extradataSize > kMaxExtradata ||
      type.format.size() != sizeof k + size_t(k.extradataSize)) {
    return false;
  }
  const bool video = type.majorType == MEDIATYPE_Video;
  // The packed codec type must agree with the major type, and the major type must be video or
  // audio.
  if (k.codecType != (video ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO) || (!video && type.majorType != MEDIATYPE_Audio)) {
    return false;
  }
  p->codec_type = AVMediaType(k.codecType);
  p->codec_id = AVCodecID(k.codecId);
  p->codec_tag = k.codecTag;
  p->format = k.format;
  p->bits_per_coded_sample = k.bitsPerCoded;
  p->bit_rate = k.bitRate;
  p->bits_per_raw_sample = k.bitsPerRaw;
  p->profile = k.profile;
  p->level = k.level;
  p->width = k.width;
  p->height = k.height;
  p->sample_aspect_ratio = AVRational{k.sarNum, k.sarDen};
  p->field_order = AVFieldOrder(k.fieldOrder);
  p->color_range = AVColorRange(k.colorRange);
  p->color_primaries = AVColorPrimaries(k.colorPrimaries);
  p->color_trc = AVColorTransferCharacteristic(k.colorTrc);
  p->color_space = AVColorSpace(k.colorSpace);
  p->chroma_location = AVChromaLocation(k.chromaLocation);
  p->video_delay = k.videoDelay;
  // Frees whatever layout the parameters held before one is rebuilt; with neither a mask nor a
  // positive count, the layout stays in the cleared state.
  av_channel_layout_uninit(&p->ch_layout);
  if (k.channelOrder == AV_CHANNEL_ORDER_NATIVE && k.channelMask != 0) {
    av_channel_layout_from_mask(&p->ch_layout, k.channelMask);
  } else if (k.channels > 0) {
    av_channel_layout_default(&p->ch_layout, k.channels);
  }
  p->sample_rate = k.sampleRate;
  p->block_align = k.blockAlign;
  p->frame_size = k.frameSize;
  p->initial_padding = k.initialPadding;
  p->trailing_padding = k.trailingPadding;
  p->seek_preroll = k.seekPreroll;
  // Drops any earlier extra data so that refilling the same parameters does not leak it.
  av_freep(&p->extradata);
  p->extradata_size = 0;
  if (k.extradataSize > 0) {
    // av_mallocz leaves the padding bytes after the data zeroed, as the decoders read past the
    // end.
    p->extradata = static_cast<uint8_t*>(av_mallocz(size_t(k.extradataSize) + AV_INPUT_BUFFER_PADDING_SIZE));
    // On a failed allocation, false with no extra data attached.
    if (p->extradata == nullptr) return false;
    std::memcpy(p->extradata, type.format.data() + sizeof k, k.extradataSize);
    p->extradata_size = int(k.extradataSize);
  }
  // A nonpositive packed value is reported as 0, meaning unknown.
  if (averageTimePerFrame != nullptr) *averageTimePerFrame = k.averageTimePerFrame > 0 ? k.averageTimePerFrame : 0;
  return true;
}

// Each failure sets `why` and returns null; a returned context belongs to the caller, who frees it
// with avcodec_free_context.
AVCodecContext* OpenStreamDecoder(const AVCodecParameters* parameters, const char** why) {
  SetUpMovieLibraries();
  const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
  if (codec == nullptr) {
    *why = "no decoder for the stream's codec";
    return nullptr;
  }
  AVCodecContext* c = avcodec_alloc_context3(codec);
  if (c == nullptr || avcodec_parameters_to_context(c, parameters) < 0) {
    // Also handles a failed allocation, since avcodec_free_context accepts a pointer to null.
    avcodec_free_context(&c);
    *why = "the stream's codec parameters are not taken";
    return nullptr;
  }
  c->pkt_timebase = kGraphTimeBase;
  // Pictures larger than a movie may have are refused by the decoder itself, also when
  // the size changes within the stream.
  c->max_pixels = kMaxMoviePixels;
  // Small pictures decode on the streaming thread alone; large ones take more threads.
  const int64_t pixels = int64_t{parameters->width} * parameters->height;
  // 0 lets the library choose the thread count; 1920x1080 is 2073600 pixels, above 921600, while
  // 1280x720 exactly stays single-threaded.
  c->thread_count = pixels > 1280 * 720 ? 0 : 1;
  if (avcodec_open2(c, codec, nullptr) < 0) {
    avcodec_free_context(&c);
    *why = "the stream's decoder does not open";
    return nullptr;
  }
  return c;
}

}  // namespace plat
