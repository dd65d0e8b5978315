// The audio decoder of movie streams: packets in, 16-bit PCM out in the stream's channels
// (more than two are mixed down to two) at the stream's rate (one the sound device cannot
// play becomes 48000), its wave format given with the type. The samples handed on follow
// each other without gaps from the time of the first decoded sound.
#include <mutex>
#include <new>

#include "media/platform/movie_streams.h"

namespace plat {
namespace {

// PCM handed on: this many buffers of this many bytes at most.
constexpr int32_t kPcmBuffers = 4;
constexpr int32_t kPcmBytes = 32768;
// Rates the sound output plays as they are.
constexpr int kLowestRate = 8000;
constexpr int kHighestRate = 192000;
constexpr int kFallbackRate = 48000;

class AudioDecoder : public GraphFilter {
 public:
  AudioDecoder() : input_(this), output_(this) {}

  int PinCount() override { return 2; }
  GraphPin* GetPin(int index) override {
    return index == 0 ? static_cast<GraphPin*>(&input_) : index == 1 ? static_cast<GraphPin*>(&output_) : nullptr;
  }

  HRESULT Stop() override {
    CriticalSectionGuard guard(filterLock_);
    if (MemoryAllocator* a = output_.Allocator()) a->Decommit();
    const HRESULT hr = GraphFilter::Stop();
    std::lock_guard<std::mutex> receiving(receiveLock_);
    Reset();
    return hr;
  }

 protected:
  ~AudioDecoder() override {
    DetachPins();
    CloseCodec();
  }

 private:
  class In : public InputPin {
   public:
    explicit In(AudioDecoder* owner) : InputPin(owner, "Input"), owner_(owner) {}

    HRESULT CheckMediaType(const MediaType& type) override {
      if (type.majorType != MEDIATYPE_Audio || type.subType != MEDIASUBTYPE_CodecPackets) return VFW_E_TYPE_NOT_ACCEPTED;
      AVCodecParameters* p = avcodec_parameters_alloc();
      const char* why = nullptr;
      if (p == nullptr || !ReadCodecStreamType(type, p, nullptr)) {
        why = "an audio stream whose parameters do not read";
      } else if (p->sample_rate <= 0 || p->ch_layout.nb_channels <= 0) {
        why = "an audio stream without a rate or channels";
      } else if (avcodec_find_decoder(p->codec_id) == nullptr) {
        why = "an audio codec the decoders do not know";
      }
      if (why != nullptr) {
        const AVCodecDescriptor* d = p != nullptr ? avcodec_descriptor_get(p->codec_id) : nullptr;
        NoteGraphProblem(std::string("audio decoder: ") + why + (d != nullptr ? std::string(" (") + d->name + ")" : ""));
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
    AudioDecoder* owner_;
  };

  class Out : public OutputPin {
   public:
    explicit Out(AudioDecoder* owner) : OutputPin(owner, "Output"), owner_(owner) {}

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
      const int32_t block = 2 * owner_->channels_;
      return allocator->SetProperties(AllocatorProperties{kPcmBuffers, kPcmBytes - kPcmBytes % block, 16, 0}, &actual);
    }

   private:
    AudioDecoder* owner_;
  };

  MediaType OutputType() const { return MakePcmMediaType(channels_, rate_, 16); }

  HRESULT OpenCodec(const MediaType& type) {
    CloseCodec();
    AVCodecParameters* p = avcodec_parameters_alloc();
    const char* why = "out of memory";
    if (p != nullptr && ReadCodecStreamType(type, p, nullptr)) codec_ = OpenStreamDecoder(p, &why);
    if (codec_ != nullptr) {
      channels_ = p->ch_layout.nb_channels >= 2 ? 2 : 1;
      rate_ = p->sample_rate >= kLowestRate && p->sample_rate <= kHighestRate ? p->sample_rate : kFallbackRate;
    }
    avcodec_parameters_free(&p);
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (codec_ == nullptr || packet_ == nullptr || frame_ == nullptr) {
      NoteGraphProblem(std::string("audio decoder: ") + why);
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
    swr_free(&resampler_);
    av_channel_layout_uninit(&resamplerLayout_);
  }

  void Reset() {
    if (codec_ != nullptr) avcodec_flush_buffers(codec_);
    // The resampler keeps samples of the stream before: a new start begins without them.
    swr_free(&resampler_);
    av_channel_layout_uninit(&resamplerLayout_);
    timed_ = false;
    firstTime_ = 0;
    delivered_ = 0;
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
    int sent = avcodec_send_packet(codec_, packet_);
    if (sent == AVERROR(EAGAIN)) {
      const HRESULT hr = DeliverSounds();
      if (hr != S_OK) return hr;
      sent = avcodec_send_packet(codec_, packet_);
    }
    packet_->data = nullptr;
    packet_->size = 0;
    return DeliverSounds();
  }

  HRESULT Drain() {
    {
      std::lock_guard<std::mutex> receiving(receiveLock_);
      if (codec_ == nullptr) return VFW_E_NOT_CONNECTED;
      avcodec_send_packet(codec_, nullptr);
      HRESULT hr = DeliverSounds();
      // What the resampler still holds.
      if (hr == S_OK && resampler_ != nullptr) hr = Convert(nullptr, 0);
      if (Failed(hr)) return hr;
    }
    return output_.DeliverEndOfStream();
  }

  HRESULT DeliverSounds() {
    for (;;) {
      if (avcodec_receive_frame(codec_, frame_) < 0) return S_OK;
      HRESULT hr = S_OK;
      if (frame_->nb_samples > 0 && frame_->sample_rate > 0 && frame_->ch_layout.nb_channels > 0 && PrepareResampler(frame_)) {
        if (!timed_) {
          timed_ = true;
          firstTime_ = frame_->best_effort_timestamp != AV_NOPTS_VALUE ? ClampStreamTime(frame_->best_effort_timestamp) : 0;
        }
        hr = Convert(const_cast<const uint8_t**>(frame_->extended_data), frame_->nb_samples);
      }
      av_frame_unref(frame_);
      if (hr != S_OK) return hr;
    }
  }

  // A resampler from the frame's format, rate and channels; made anew when they change.
  bool PrepareResampler(const AVFrame* frame) {
    AVChannelLayout in{};
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
      av_channel_layout_default(&in, frame->ch_layout.nb_channels);
    } else if (av_channel_layout_copy(&in, &frame->ch_layout) < 0) {
      return false;
    }
    const bool same = resampler_ != nullptr && resamplerFormat_ == frame->format && resamplerRate_ == frame->sample_rate &&
                      av_channel_layout_compare(&resamplerLayout_, &in) == 0;
    if (same) {
      av_channel_layout_uninit(&in);
      return true;
    }
    swr_free(&resampler_);
    av_channel_layout_uninit(&resamplerLayout_);
    AVChannelLayout out{};
    av_channel_layout_default(&out, channels_);
    const bool made = swr_alloc_set_opts2(&resampler_, &out, AV_SAMPLE_FMT_S16, rate_, &in,
                                          AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr) >= 0 &&
                      swr_init(resampler_) >= 0;
    av_channel_layout_uninit(&out);
    if (!made) {
      swr_free(&resampler_);
      av_channel_layout_uninit(&in);
      return false;
    }
    resamplerLayout_ = in;
    resamplerFormat_ = frame->format;
    resamplerRate_ = frame->sample_rate;
    return true;
  }

  // Converts the samples (none: what the resampler holds) into output buffers and hands
  // each on.
  HRESULT Convert(const uint8_t** data, int count) {
    const int block = 2 * channels_;
    for (;;) {
      MediaSample* out = nullptr;
      HRESULT hr = output_.GetDeliveryBuffer(&out);
      if (Failed(hr)) return hr;
      const int room = out->Size() / block;
      uint8_t* to = out->Pointer();
      const int made = swr_convert(resampler_, &to, room, data, count);
      data = nullptr;
      count = 0;
      if (made <= 0) {
        out->Release();
        return S_OK;
      }
      out->SetActualDataLength(made * block);
      out->SetTime(ClampStreamTime(firstTime_ + delivered_ * kUnitsPerSecond / rate_),
                   ClampStreamTime(firstTime_ + (delivered_ + made) * kUnitsPerSecond / rate_));
      delivered_ += made;
      hr = output_.Deliver(out);
      out->Release();
      if (hr != S_OK) return hr;
      // A buffer that was not filled means the resampler has nothing more.
      if (made < room) return S_OK;
    }
  }

  In input_;
  Out output_;
  std::mutex receiveLock_;
  AVCodecContext* codec_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  SwrContext* resampler_ = nullptr;
  AVChannelLayout resamplerLayout_{};
  int resamplerFormat_ = -1;
  int resamplerRate_ = 0;
  int channels_ = 2;
  int rate_ = 44100;
  bool timed_ = false;
  int64_t firstTime_ = 0;
  int64_t delivered_ = 0;
};

}  // namespace

GraphFilter* CreateAudioDecoder() { return new (std::nothrow) AudioDecoder; }

}  // namespace plat
