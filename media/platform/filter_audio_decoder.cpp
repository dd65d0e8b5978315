// The audio decoder of movie streams: packets in, 16-bit PCM out in the stream's channels
// (more than two are mixed down to two) at the stream's rate (one the sound device cannot
// play becomes 48000), its wave format given with the type. The samples handed on follow
// each other without gaps from the time of the first decoded sound.
#include <new>

#include "media/platform/filter_codec_decoder.h"

namespace plat {
namespace {

// PCM handed on: this many buffers of this many bytes at most.
constexpr int32_t kPcmBuffers = 4;
constexpr int32_t kPcmBytes = 32768;
// Rates the sound output plays as they are.
constexpr int kLowestRate = 8000;
constexpr int kHighestRate = 192000;
constexpr int kFallbackRate = 48000;

class AudioDecoder : public CodecDecoderFilter {
 public:
  AudioDecoder()
      : CodecDecoderFilter(Kind{MEDIATYPE_Audio, "audio decoder: ", "an audio stream whose parameters do not read",
                                "an audio codec the decoders do not know"}) {}

 protected:
  ~AudioDecoder() override {
    DetachPins();
    CloseCodec();
  }

 private:
  const char* RefusedStream(const AVCodecParameters& p) const override {
    return p.sample_rate <= 0 || p.ch_layout.nb_channels <= 0 ? "an audio stream without a rate or channels" : nullptr;
  }

  void TakeStream(const AVCodecParameters& p, int64_t) override {
    channels_ = p.ch_layout.nb_channels >= 2 ? 2 : 1;
    rate_ = p.sample_rate >= kLowestRate && p.sample_rate <= kHighestRate ? p.sample_rate : kFallbackRate;
  }

  MediaType OutputType() const override { return MakePcmMediaType(channels_, rate_, 16); }

  HRESULT OutputBuffers(AllocatorProperties* wanted) const override {
    const int32_t block = 2 * channels_;
    *wanted = AllocatorProperties{kPcmBuffers, kPcmBytes - kPcmBytes % block, 16, 0};
    return S_OK;
  }

  void ForgetStream() override {
    // The resampler keeps samples of the stream before: a new start begins without them.
    CloseConverter();
    timed_ = false;
    firstTime_ = 0;
    delivered_ = 0;
  }

  void CloseConverter() override {
    swr_free(&resampler_);
    av_channel_layout_uninit(&resamplerLayout_);
  }

  // What the resampler still holds.
  HRESULT DeliverHeld() override { return resampler_ != nullptr ? Convert(nullptr, 0) : S_OK; }

  HRESULT DeliverFrame(const AVFrame* frame) override {
    if (frame->nb_samples <= 0 || frame->sample_rate <= 0 || frame->ch_layout.nb_channels <= 0 ||
        !PrepareResampler(frame)) {
      return S_OK;
    }
    if (!timed_) {
      timed_ = true;
      firstTime_ = frame->best_effort_timestamp != AV_NOPTS_VALUE ? ClampStreamTime(frame->best_effort_timestamp) : 0;
    }
    return Convert(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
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
      HRESULT hr = Output().GetDeliveryBuffer(&out);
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
      hr = Output().Deliver(out);
      out->Release();
      if (hr != S_OK) return hr;
      // A buffer that was not filled means the resampler has nothing more.
      if (made < room) return S_OK;
    }
  }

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
