// The null backend of the sound device: a thread renders one period of the mix per
// period of the monotonic clock and drops it, so that cursors move in real time on a
// machine without sound output.
#include <errno.h>
#include <time.h>

#include <atomic>
#include <vector>

#include "media/platform/sound_mixer.h"
#include "media/platform/thread.h"

namespace plat {
namespace {

constexpr uint32_t kPeriodFrames = 512;
// Behind by more than this (a stopped process, a loaded machine), the thread starts
// counting periods afresh instead of rendering the missed ones in a burst.
constexpr int64_t kMaxLagNs = 200'000'000;

int64_t MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

class NullSoundOutput : public SoundOutput {
 public:
  ~NullSoundOutput() override { Stop(); }

  bool Start(SoundMixer& mixer, uint32_t rate, std::string& error) override {
    Stop();
    mixer_ = &mixer;
    periodNs_ = int64_t{kPeriodFrames} * 1'000'000'000 / rate;
    stop_.store(false);
    thread_ = std::make_unique<Thread>();
    if (!thread_->Start(&NullSoundOutput::Run, this)) {
      thread_.reset();
      error = "the output thread cannot start";
      return false;
    }
    return true;
  }

  void Stop() override {
    if (!thread_) return;
    stop_.store(true);
    thread_->Join();
    thread_.reset();
  }

 private:
  static uint32_t Run(void* self) {
    auto* out = static_cast<NullSoundOutput*>(self);
    std::vector<int16_t> period(2 * kPeriodFrames);
    int64_t due = MonotonicNs();
    while (!out->stop_.load()) {
      {
        std::lock_guard<std::mutex> guard(out->mixer_->mutex);
        out->mixer_->Render(period.data(), kPeriodFrames);
      }
      due += out->periodNs_;
      const int64_t now = MonotonicNs();
      if (now - due > kMaxLagNs) due = now;
      timespec at{static_cast<time_t>(due / 1'000'000'000), static_cast<long>(due % 1'000'000'000)};
      while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
      }
    }
    return 0;
  }

  SoundMixer* mixer_ = nullptr;
  int64_t periodNs_ = 0;
  std::atomic<bool> stop_{false};
  std::unique_ptr<Thread> thread_;
};

}  // namespace

std::unique_ptr<SoundOutput> MakeNullSoundOutput() { return std::make_unique<NullSoundOutput>(); }

}  // namespace plat
