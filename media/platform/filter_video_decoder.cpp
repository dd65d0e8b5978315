// The video decoder of movie streams: packets in, pictures out as 24-bit RGB (blue,
// green, red) of the stream's size, top row first, rows padded to 4 bytes, each stamped
// with its presentation time. A picture whose size or format changes within the stream
// is scaled to the stream's size, so the renderer keeps one buffer for the whole movie.
#include <mutex>
#include <new>

#include "media/platform/movie_streams.h"

namespace plat {
namespace {

// Pictures handed on: this many buffers.
constexpr int32_t kPictureBuffers = 3;
// Bytes after a picture's last row that the colour converter may write to.
constexpr int32_t kPictureSlack = 64;
// A stream that says nothing of its rate is taken for 25 pictures a second.
constexpr int64_t kDefaultFrameTime = kUnitsPerSecond / 25;

class VideoDecoder : public GraphFilter {
 public:
  VideoDecoder() : input_(this), output_(this) {}

  int PinCount() override { return 2; }
  GraphPin* GetPin(int index) override {
    return index == 0 ? static_cast<GraphPin*>(&input_) : index == 1 ? static_cast<GraphPin*>(&output_) : nullptr;
  }

  HRESULT Stop() override {
    CriticalSectionGuard guard(filterLock_);
    // A streaming thread waiting for an output buffer is answered at once; the one in
    // the decoder finishes before the decoder is reset.
    if (MemoryAllocator* a = output_.Allocator()) a->Decommit();
    const HRESULT hr = GraphFilter::Stop();
    std::lock_guard<std::mutex> receiving(receiveLock_);
    Reset();
    return hr;
  }

 protected:
  ~VideoDecoder() override {
    DetachPins();
    CloseCodec();
  }

 private:
  class In : public InputPin {
   public:
    explicit In(VideoDecoder* owner) : InputPin(owner, "Input"), owner_(owner) {}

    HRESULT CheckMediaType(const MediaType& type) override {
      if (type.majorType != MEDIATYPE_Video || type.subType != MEDIASUBTYPE_CodecPackets) return VFW_E_TYPE_NOT_ACCEPTED;
      AVCodecParameters* p = avcodec_parameters_alloc();
      const char* why = nullptr;
      if (p == nullptr || !ReadCodecStreamType(type, p, nullptr)) {
        why = "a video stream whose parameters do not read";
      } else if (p->width <= 0 || p->height <= 0 || int64_t{p->width} * p->height > kMaxMoviePixels) {
        why = "a picture size the decoder refuses";
      } else if (avcodec_find_decoder(p->codec_id) == nullptr) {
        why = "a video codec the decoders do not know";
      }
      if (why != nullptr) {
        const AVCodecDescriptor* d = p != nullptr ? avcodec_descriptor_get(p->codec_id) : nullptr;
        NoteGraphProblem(std::string("video decoder: ") + why + (d != nullptr ? std::string(" (") + d->name + ")" : ""));
      }
      avcodec_parameters_free(&p);
      return why == nullptr ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    HRESULT Receive(MediaSample* sample) override {
      const HRESULT hr = CheckStreaming();
      return hr != S_OK ? hr : owner_->Decode(sample);
    }
    HRESULT EndOfStream() override {
      const HRESULT hr = CheckStreaming();
      return hr != S_OK ? hr : owner_->Drain();
    }
    HRESULT BeginFlush() override {
      InputPin::BeginFlush();
      return owner_->output_.DeliverBeginFlush();
    }
    HRESULT EndFlush() override {
      {
        std::lock_guard<std::mutex> receiving(owner_->receiveLock_);
        owner_->Reset();
      }
      InputPin::EndFlush();
      return owner_->output_.DeliverEndFlush();
    }

   protected:
    HRESULT CompleteConnect(GraphPin*) override { return owner_->OpenCodec(type_); }
    void BreakConnect() override {
      owner_->CloseCodec();
      InputPin::BreakConnect();
    }

   private:
    VideoDecoder* owner_;
  };

  class Out : public OutputPin {
   public:
    explicit Out(VideoDecoder* owner) : OutputPin(owner, "Output"), owner_(owner) {}

    HRESULT GetMediaType(int index, MediaType* type) override {
      if (type == nullptr) return E_POINTER;
      if (index != 0 || owner_->codec_ == nullptr) return VFW_S_NO_MORE_ITEMS;
      *type = owner_->OutputType();
      return S_OK;
    }
    HRESULT CheckMediaType(const MediaType& type) override {
      if (owner_->codec_ == nullptr) return VFW_E_NOT_CONNECTED;
      const MediaType mine = owner_->OutputType();
      return type.majorType == mine.majorType && type.subType == mine.subType && type.formatType == mine.formatType &&
                     type.format == mine.format
                 ? S_OK
                 : VFW_E_TYPE_NOT_ACCEPTED;
    }

   protected:
    HRESULT DecideBufferSize(MemoryAllocator* allocator, AllocatorProperties*) override {
      AllocatorProperties actual;
      const int64_t bytes = int64_t{owner_->pitch_} * owner_->height_ + kPictureSlack;
      if (bytes > INT32_MAX) return E_OUTOFMEMORY;
      return allocator->SetProperties(AllocatorProperties{kPictureBuffers, int32_t(bytes), 32, 0}, &actual);
    }

   private:
    VideoDecoder* owner_;
  };

  MediaType OutputType() const { return MakeVideoMediaType(MEDIASUBTYPE_RGB24, width_, -height_, frameTime_); }

  HRESULT OpenCodec(const MediaType& type) {
    CloseCodec();
    AVCodecParameters* p = avcodec_parameters_alloc();
    int64_t frameTime = 0;
    const char* why = "out of memory";
    if (p != nullptr && ReadCodecStreamType(type, p, &frameTime)) codec_ = OpenStreamDecoder(p, &why);
    if (codec_ != nullptr) {
      width_ = p->width;
      height_ = p->height;
      pitch_ = int32_t((int64_t{width_} * 3 + 3) & ~int64_t{3});
      frameTime_ = frameTime > 0 ? frameTime : kDefaultFrameTime;
    }
    avcodec_parameters_free(&p);
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (codec_ == nullptr || packet_ == nullptr || frame_ == nullptr) {
      NoteGraphProblem(std::string("video decoder: ") + why);
      CloseCodec();
      return VFW_E_TYPE_NOT_ACCEPTED;
    }
    Reset();
    return S_OK;
  }

  void CloseCodec() {
    avcodec_free_context(&codec_);
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    sws_freeContext(scaler_);
    scaler_ = nullptr;
  }

  // The decoder forgets what it held, for a new start of the stream.
  void Reset() {
    if (codec_ != nullptr) avcodec_flush_buffers(codec_);
    nextTime_ = 0;
  }

  HRESULT Decode(MediaSample* sample) {
    std::lock_guard<std::mutex> receiving(receiveLock_);
    if (codec_ == nullptr) return VFW_E_NOT_CONNECTED;
    av_packet_unref(packet_);
    packet_->data = sample->Pointer();
    packet_->size = sample->ActualDataLength();
    int64_t start = 0, stop = 0;
    packet_->pts = Succeeded(sample->GetTime(&start, &stop)) ? start : AV_NOPTS_VALUE;
    packet_->dts = AV_NOPTS_VALUE;
    // A packet the decoder cannot take now goes in once it has given out its pictures;
    // a damaged packet is left out, and the stream goes on.
    int sent = avcodec_send_packet(codec_, packet_);
    if (sent == AVERROR(EAGAIN)) {
      const HRESULT hr = DeliverPictures();
      if (hr != S_OK) return hr;
      sent = avcodec_send_packet(codec_, packet_);
    }
    packet_->data = nullptr;
    packet_->size = 0;
    return DeliverPictures();
  }

  HRESULT Drain() {
    {
      std::lock_guard<std::mutex> receiving(receiveLock_);
      if (codec_ == nullptr) return VFW_E_NOT_CONNECTED;
      avcodec_send_packet(codec_, nullptr);
      const HRESULT hr = DeliverPictures();
      if (Failed(hr)) return hr;
    }
    return output_.DeliverEndOfStream();
  }

  // Every picture the decoder has ready; S_OK, or what delivering one answered when it
  // was not S_OK.
  HRESULT DeliverPictures() {
    for (;;) {
      if (avcodec_receive_frame(codec_, frame_) < 0) return S_OK;
      const HRESULT hr = DeliverPicture(frame_);
      av_frame_unref(frame_);
      if (hr != S_OK) return hr;
    }
  }

  HRESULT DeliverPicture(AVFrame* frame) {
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
    HRESULT hr = output_.GetDeliveryBuffer(&out);
    if (Failed(hr)) return hr;
    uint8_t* planes[4] = {out->Pointer(), nullptr, nullptr, nullptr};
    int strides[4] = {pitch_, 0, 0, 0};
    sws_scale(scaler_, frame->data, frame->linesize, 0, frame->height, planes, strides);
    out->SetActualDataLength(pitch_ * height_);
    out->SetTime(start, stop);
    hr = output_.Deliver(out);
    out->Release();
    return hr;
  }

  In input_;
  Out output_;
  // Held while a sample is decoded, so that a stop resets the decoder only between two.
  std::mutex receiveLock_;
  AVCodecContext* codec_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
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
