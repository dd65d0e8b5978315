// The video decoder of movie streams: packets in, pictures out as 24-bit RGB (blue,
// green, red) of the stream's size, top row first, rows padded to 4 bytes, each stamped
// with its presentation time. A picture whose size or format changes within the stream
// is scaled to the stream's size, so the renderer keeps one buffer for the whole movie.
#include <new>

#include "media/platform/filter_codec_decoder.h"

namespace plat {
namespace {

// Pictures handed on: this many buffers.
constexpr int32_t kPictureBuffers = 3;
// Bytes after a picture's last row that the colour converter may write to.
constexpr int32_t kPictureSlack = 64;
// A stream that says nothing of its rate is taken for 25 pictures a second.
constexpr int64_t kDefaultFrameTime = kUnitsPerSecond / 25;

class VideoDecoder : public CodecDecoderFilter {
 public:
  VideoDecoder()
      : CodecDecoderFilter(Kind{MEDIATYPE_Video, "video decoder: ", "a video stream whose parameters do not read",
                                "a video codec the decoders do not know"}) {}

 protected:
  ~VideoDecoder() override {
    DetachPins();
    CloseCodec();
  }

 private:
  const char* RefusedStream(const AVCodecParameters& p) const override {
    return p.width <= 0 || p.height <= 0 || int64_t{p.width} * p.height > kMaxMoviePixels
               ? "a picture size the decoder refuses"
               : nullptr;
  }

  void TakeStream(const AVCodecParameters& p, int64_t frameTime) override {
    width_ = p.width;
    height_ = p.height;
    pitch_ = int32_t((int64_t{width_} * 3 + 3) & ~int64_t{3});
    frameTime_ = frameTime > 0 ? frameTime : kDefaultFrameTime;
  }

  MediaType OutputType() const override { return MakeVideoMediaType(MEDIASUBTYPE_RGB24, width_, -height_, frameTime_); }

  HRESULT OutputBuffers(AllocatorProperties* wanted) const override {
    const int64_t bytes = int64_t{pitch_} * height_ + kPictureSlack;
    if (bytes > INT32_MAX) return E_OUTOFMEMORY;
    *wanted = AllocatorProperties{kPictureBuffers, int32_t(bytes), 32, 0};
    return S_OK;
  }

  void ForgetStream() override { nextTime_ = 0; }

  void CloseConverter() override {
    sws_freeContext(scaler_);
    scaler_ = nullptr;
  }

  HRESULT DeliverFrame(const AVFrame* frame) override {
    // A picture without a time follows the one before it.
    const int64_t stamp = frame->best_effort_timestamp;
    const int64_t start = stamp != AV_NOPTS_VALUE ? ClampStreamTime(stamp) : nextTime_;
    const int64_t length = frame->pkt_duration > 0 ? ClampStreamTime(frame->pkt_duration) : frameTime_;
    const int64_t stop = ClampStreamTime(start + length);
    nextTime_ = stop;
    // Pictures before the position (after a move to a point between key pictures) are
    // decoded but not shown.
    if (stop <= 0 || frame->width <= 0 || frame->height <= 0) return S_OK;
    const auto format = AVPixelFormat(frame->format);
    if (format == AV_PIX_FMT_NONE || !sws_isSupportedInput(format)) return S_OK;
    scaler_ = sws_getCachedContext(scaler_, frame->width, frame->height, format, width_, height_, AV_PIX_FMT_BGR24,
                                   SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (scaler_ == nullptr) return S_OK;
    // The picture's own colour matrix and range: wide pictures are mostly of the
    // high-definition matrix, and some codecs use the full range.
    const int space = frame->colorspace == AVCOL_SPC_UNSPECIFIED || frame->colorspace == AVCOL_SPC_RGB
                          ? (frame->height > 576 ? SWS_CS_ITU709 : SWS_CS_DEFAULT)
                          : int(frame->colorspace);
    const int fullRange = frame->color_range == AVCOL_RANGE_JPEG || format == AV_PIX_FMT_YUVJ420P ||
                                  format == AV_PIX_FMT_YUVJ422P || format == AV_PIX_FMT_YUVJ444P
                              ? 1
                              : 0;
    sws_setColorspaceDetails(scaler_, sws_getCoefficients(space), fullRange, sws_getCoefficients(SWS_CS_DEFAULT), 1,
                             0, 1 << 16, 1 << 16);

    MediaSample* out = nullptr;
    HRESULT hr = Output().GetDeliveryBuffer(&out);
    if (Failed(hr)) return hr;
    uint8_t* planes[4] = {out->Pointer(), nullptr, nullptr, nullptr};
    int strides[4] = {pitch_, 0, 0, 0};
    sws_scale(scaler_, frame->data, frame->linesize, 0, frame->height, planes, strides);
    out->SetActualDataLength(pitch_ * height_);
    out->SetTime(start, stop);
    hr = Output().Deliver(out);
    out->Release();
    return hr;
  }

  SwsContext* scaler_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t pitch_ = 0;
  int64_t frameTime_ = kDefaultFrameTime;
  int64_t nextTime_ = 0;
};

}  // namespace

GraphFilter* CreateVideoDecoder() { return new (std::nothrow) VideoDecoder; }

}  // namespace plat
