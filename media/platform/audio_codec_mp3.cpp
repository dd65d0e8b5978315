// MPEG audio through libmpg123's feed interface. The decoder is set up so that its output
// matches the frame walk that measured the sound: gapless trimming off, the Info frame
// decoded as a frame like the others, nothing printed, and signed 16-bit samples at the
// source's rate and channels. Every chunk fed is drained at once; what does not fit the
// caller's block waits here for the next call.
#include <mpg123.h>

#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "media/platform/audio_codec.h"
#include "media/platform/audio_codec_internal.h"

namespace plat::codec {
namespace {

constexpr uint32_t kMpegRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
// Room added to the waiting PCM at a time: about two frames of stereo MPEG-1.
constexpr size_t kPendingStep = 8192;

bool LibraryReady() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] { ready = mpg123_init() == MPG123_OK; });
  return ready;
}

class MpegCodec : public Codec {
 public:
  explicit MpegCodec(const SourceFormat& f)
      : rate_(f.rate), channels_(f.channels), frameBytes_(2u * f.channels), sourceAverage_(f.averageBytes) {}
  ~MpegCodec() override { Close(); }

  bool Open() {
    if (!LibraryReady()) return false;
    int error = MPG123_OK;
    handle_ = mpg123_new(nullptr, &error);
    if (handle_ == nullptr) return false;
    if (mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_IGNORE_INFOFRAME, 0) != MPG123_OK ||
        mpg123_param(handle_, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0) != MPG123_OK ||
        mpg123_format_none(handle_) != MPG123_OK ||
        mpg123_format(handle_, rate_, channels_ == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_SIGNED_16) !=
            MPG123_OK ||
        mpg123_open_feed(handle_) != MPG123_OK) {
      Close();
      return false;
    }
    return true;
  }

  // A decoder starts afresh as a new one: the old is deleted.
  void Restart() override {
    pending_.clear();
    pendingStart_ = 0;
    Close();
    Open();
  }

  bool Convert(const uint8_t* source, size_t sourceBytes, uint8_t* output, size_t outputBytes, size_t* sourceUsed,
               size_t* outputMade) override {
    if (handle_ == nullptr) return false;
    // Whole sample frames only, as every codec gives.
    outputBytes -= outputBytes % frameBytes_;
    size_t made = TakePending(output, outputBytes);
    if (sourceBytes != 0 && mpg123_feed(handle_, source, sourceBytes) != MPG123_OK) {
      *outputMade = made;
      return false;
    }
    *sourceUsed = sourceBytes;
    // Drain: straight into the caller's block while nothing waits, then into the waiting
    // PCM, so that the order of the samples holds.
    for (;;) {
      size_t done = 0;
      int result;
      if (pending_.size() == pendingStart_ && made < outputBytes) {
        result = mpg123_read(handle_, output + made, outputBytes - made, &done);
        made += done;
      } else {
        const size_t end = pending_.size();
        pending_.resize(end + kPendingStep);
        result = mpg123_read(handle_, pending_.data() + end, kPendingStep, &done);
        pending_.resize(end + done);
      }
      if (result == MPG123_NEW_FORMAT) continue;
      // Wants more data, or cannot go on with this data.
      if (result != MPG123_OK || done == 0) break;
    }
    *outputMade = made;
    return true;
  }

  int64_t OutputSize(int64_t sourceBytes) const override {
    if (sourceBytes <= 0 || sourceAverage_ == 0) return 0;
    const int64_t pcmAverage = int64_t(rate_) * 2 * channels_;
    return (sourceBytes * pcmAverage + sourceAverage_ - 1) / sourceAverage_;
  }

 private:
  size_t TakePending(uint8_t* output, size_t outputBytes) {
    size_t n = pending_.size() - pendingStart_;
    if (n > outputBytes) n = outputBytes;
    if (n != 0) std::memcpy(output, pending_.data() + pendingStart_, n);
    pendingStart_ += n;
    if (pendingStart_ == pending_.size()) {
      pending_.clear();
      pendingStart_ = 0;
    }
    return n;
  }

  void Close() {
    if (handle_ != nullptr) mpg123_delete(handle_);
    handle_ = nullptr;
  }

  mpg123_handle* handle_ = nullptr;
  long rate_;
  int channels_;
  size_t frameBytes_;  // bytes of one PCM sample frame
  uint32_t sourceAverage_;
  std::vector<uint8_t> pending_;
  size_t pendingStart_ = 0;
};

}  // namespace

bool MpegFormatFits(const SourceFormat& f) {
  for (uint32_t rate : kMpegRates) {
    if (f.rate == rate) return true;
  }
  return false;
}

std::unique_ptr<Codec> MakeMpegCodec(const SourceFormat& f) {
  if (!MpegFormatFits(f)) return nullptr;
  std::unique_ptr<MpegCodec> codec(new (std::nothrow) MpegCodec(f));
  if (codec == nullptr || !codec->Open()) return nullptr;
  return codec;
}

}  // namespace plat::codec
