// The audio renderer: PCM played through a looping buffer of the graph's sound device.
//
// The buffer holds a second of sound. The streaming thread writes each sample after what
// it wrote before and waits while the buffer is full; the buffer plays while the graph
// runs. What lies between the written sound and the play cursor is kept silent, so a
// stream that comes late (a slow decoder, a damaged stretch) is heard as a gap, never as
// the old sound again; the writing then goes on from the cursor. The end of the stream is
// announced once the cursor has passed the last written byte, and the buffer stops there.
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "media/platform/filter_graph.h"
#include "media/platform/sound_device.h"

namespace plat {
namespace {

// How long a wait for room lasts before the play cursor is read again.
constexpr auto kPollInterval = std::chrono::milliseconds(10);
// Silence written before a stream whose first sound comes after the stream's start: at
// most this much.
constexpr int64_t kMaxLeadSilence = 5 * kUnitsPerSecond;

class AudioRenderer;

// The device that renderers play on, and the renderers alive: a change of device takes
// every renderer's buffer away under this lock, before the device can go.
std::mutex& DeviceMutex() {
  static std::mutex m;
  return m;
}
SoundDevice* g_device = nullptr;
std::vector<AudioRenderer*>& LiveRenderers() {
  static std::vector<AudioRenderer*> list;
  return list;
}

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

class AudioRenderer : public GraphFilter {
 public:
  AudioRenderer() : input_(this) {
    std::lock_guard<std::mutex> guard(DeviceMutex());
    LiveRenderers().push_back(this);
  }

  int PinCount() override { return 1; }
  GraphPin* GetPin(int index) override { return index == 0 ? &input_ : nullptr; }

  HRESULT Stop() override {
    const HRESULT hr = GraphFilter::Stop();
    {
      std::lock_guard<std::mutex> guard(mutex_);
      ReleaseBufferLocked();
      endOfStream_ = completeSent_ = false;
    }
    changed_.notify_all();
    return hr;
  }

  HRESULT Pause() override {
    const bool starting = State() == FilterState::Stopped;
    const HRESULT hr = GraphFilter::Pause();
    {
      std::lock_guard<std::mutex> device(DeviceMutex());
      std::lock_guard<std::mutex> guard(mutex_);
      if (Succeeded(hr) && starting) {
        MakeBufferLocked(g_device);
      } else if (buffer_ != nullptr) {
        SoundBufferStop(buffer_);
      }
    }
    changed_.notify_all();
    return hr;
  }

  HRESULT Run(int64_t start) override {
    const HRESULT hr = GraphFilter::Run(start);
    bool send = false;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      if (buffer_ != nullptr && !completeSent_) {
        UpdatePlayedLocked();
        SoundBufferPlay(buffer_, DSBPLAY_LOOPING);
      }
      // An end that came while paused, with nothing left to play, is announced now.
      if (Succeeded(hr) && buffer_ == nullptr && endOfStream_ && !completeSent_) send = completeSent_ = true;
    }
    changed_.notify_all();
    if (send) NotifyEvent(EC_COMPLETE, S_OK, reinterpret_cast<intptr_t>(this));
    return hr;
  }

  void AudioLevelsChanged(int32_t volume, int32_t balance) override {
    std::lock_guard<std::mutex> guard(mutex_);
    ApplyLevelsLocked(volume, balance);
  }

  // The device goes: the buffer goes first. The device lock is held.
  void DeviceGone() {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      ReleaseBufferLocked();
    }
    changed_.notify_all();
  }

 protected:
  ~AudioRenderer() override {
    {
      std::lock_guard<std::mutex> device(DeviceMutex());
      auto& list = LiveRenderers();
      list.erase(std::remove(list.begin(), list.end(), this), list.end());
      std::lock_guard<std::mutex> guard(mutex_);
      ReleaseBufferLocked();
    }
    DetachPins();
  }

 private:
  class In : public InputPin {
   public:
    explicit In(AudioRenderer* owner) : InputPin(owner, "Audio Input pin"), owner_(owner) {}

    // 8- or 16-bit PCM in one or two channels at a rate the sound device plays.
    HRESULT CheckMediaType(const MediaType& type) override {
      if (type.majorType != MEDIATYPE_Audio || type.subType != MEDIASUBTYPE_PCM ||
          type.formatType != FORMAT_WaveFormatEx || type.format.size() < 16) {
        return VFW_E_TYPE_NOT_ACCEPTED;
      }
      const uint8_t* f = type.format.data();
      const uint16_t channels = Le16(f + 2), align = Le16(f + 12), bits = Le16(f + 14);
      const uint32_t rate = Le32(f + 4);
      const bool playable = Le16(f) == kSoundFormatPcm && (channels == 1 || channels == 2) &&
                            (bits == 8 || bits == 16) && align == channels * bits / 8 && rate >= DSBFREQUENCY_MIN &&
                            rate <= DSBFREQUENCY_MAX;
      return playable ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    HRESULT Receive(MediaSample* sample) override {
      const HRESULT hr = CheckStreaming();
      return hr != S_OK ? hr : owner_->Write(sample);
    }
    HRESULT EndOfStream() override { return owner_->ReceiveEndOfStream(); }
    HRESULT BeginFlush() override {
      InputPin::BeginFlush();
      owner_->Flush(true);
      return S_OK;
    }
    HRESULT EndFlush() override {
      owner_->Flush(false);
      return InputPin::EndFlush();
    }

   protected:
    HRESULT SetMediaType(const MediaType& type) override {
      const uint8_t* f = type.format.data();
      SoundPcmFormat& p = owner_->format_;
      p.formatTag = kSoundFormatPcm;
      p.channels = Le16(f + 2);
      p.samplesPerSec = Le32(f + 4);
      p.bitsPerSample = Le16(f + 14);
      p.blockAlign = uint16_t(p.channels * p.bitsPerSample / 8);
      p.avgBytesPerSec = p.samplesPerSec * p.blockAlign;
      return InputPin::SetMediaType(type);
    }

   private:
    AudioRenderer* owner_;
  };

  void MakeBufferLocked(SoundDevice* device) {
    ReleaseBufferLocked();
    endOfStream_ = completeSent_ = false;
    if (device == nullptr || format_.blockAlign == 0) return;
    SoundBufferDescription d;
    d.flags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS;
    d.bufferBytes = std::max<uint32_t>(format_.avgBytesPerSec - format_.avgBytesPerSec % format_.blockAlign,
                                       4u * format_.blockAlign);
    d.format = format_;
    if (!SoundSucceeded(SoundCreateBuffer(device, d, &buffer_))) {
      buffer_ = nullptr;
      return;
    }
    size_ = d.bufferBytes;
    writeOffset_ = 0;
    lastCursor_ = 0;
    written_ = played_ = 0;
    leadWritten_ = false;
    FillLocked(nullptr, 0, size_);
    int32_t volume = 0, balance = 0;
    if (Graph() != nullptr) {
      Graph()->GetVolume(&volume);
      Graph()->GetBalance(&balance);
    }
    ApplyLevelsLocked(volume, balance);
  }

  void ReleaseBufferLocked() {
    if (buffer_ == nullptr) return;
    SoundBufferStop(buffer_);
    SoundBufferRelease(buffer_);
    buffer_ = nullptr;
  }

  void ApplyLevelsLocked(int32_t volume, int32_t balance) {
    if (buffer_ == nullptr) return;
    SoundBufferSetVolume(buffer_, volume);
    SoundBufferSetPan(buffer_, balance);
  }

  // Copies `bytes` bytes (silence for null data) into the buffer from `offset`, wrapping.
  // The copy holds the mixer: after a stall the writing starts at the cursor, where the
  // mixer reads.
  void FillLocked(const uint8_t* data, uint32_t offset, uint32_t bytes) {
    if (bytes == 0) return;
    SoundBufferWrite(buffer_, offset, data, bytes, format_.bitsPerSample == 8 ? 0x80 : 0);
  }

  // Counts what the cursor passed since the last look. A cursor that ran past the written
  // sound (it is playing silence) takes the writing along with it.
  void UpdatePlayedLocked() {
    uint32_t play = 0, write = 0;
    if (!SoundSucceeded(SoundBufferGetCurrentPosition(buffer_, &play, &write)) || play >= size_) return;
    played_ += (play + size_ - lastCursor_) % size_;
    lastCursor_ = play;
    if (played_ > written_) {
      written_ = played_;
      writeOffset_ = play;
    }
  }

  HRESULT Write(MediaSample* sample) {
    std::unique_lock<std::mutex> lock(mutex_);
    // With no sound device the sound goes as it comes.
    if (buffer_ == nullptr) return S_OK;
    const uint32_t block = format_.blockAlign;
    if (!leadWritten_) {
      leadWritten_ = true;
      int64_t start = 0, stop = 0;
      if (Succeeded(sample->GetTime(&start, &stop)) && start > 0) {
        const int64_t lead = std::min(start, kMaxLeadSilence) * format_.avgBytesPerSec / kUnitsPerSecond;
        const HRESULT hr = WriteLocked(lock, nullptr, uint32_t(lead - lead % block));
        if (hr != S_OK) return hr;
      }
    }
    const uint32_t length = uint32_t(std::max(sample->ActualDataLength(), 0));
    return WriteLocked(lock, sample->Pointer(), length - length % block);
  }

  HRESULT WriteLocked(std::unique_lock<std::mutex>& lock, const uint8_t* data, uint32_t bytes) {
    const uint32_t block = format_.blockAlign;
    while (bytes > 0) {
      if (State() == FilterState::Stopped) return VFW_E_WRONG_STATE;
      if (flushing_) return S_FALSE;
      // The device went away: the rest goes unheard.
      if (buffer_ == nullptr) return S_OK;
      UpdatePlayedLocked();
      const uint64_t queued = written_ - played_;
      uint32_t room = queued < size_ ? uint32_t(size_ - queued) : 0;
      room -= room % block;
      if (room == 0) {
        changed_.wait_for(lock, kPollInterval);
        continue;
      }
      const uint32_t chunk = std::min(room, bytes);
      FillLocked(data, writeOffset_, chunk);
      writeOffset_ = (writeOffset_ + chunk) % size_;
      written_ += chunk;
      if (data != nullptr) data += chunk;
      bytes -= chunk;
      // Silence from the end of the sound up to the cursor.
      FillLocked(nullptr, writeOffset_, room - chunk);
    }
    return S_OK;
  }

  HRESULT ReceiveEndOfStream() {
    bool send = false;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (State() == FilterState::Stopped) return VFW_E_WRONG_STATE;
      if (flushing_) return S_OK;
      endOfStream_ = true;
      const uint64_t end = written_;
      // Waits until the cursor has passed the sound; a stop, a flush or the device
      // going ends the wait.
      for (;;) {
        if (State() == FilterState::Stopped || flushing_ || !endOfStream_ || completeSent_) break;
        if (buffer_ == nullptr) {
          send = State() == FilterState::Running;
          break;
        }
        if (State() == FilterState::Running) {
          UpdatePlayedLocked();
          if (played_ >= end) {
            SoundBufferStop(buffer_);
            send = true;
            break;
          }
        }
        changed_.wait_for(lock, kPollInterval);
      }
      if (send) completeSent_ = true;
    }
    if (send) NotifyEvent(EC_COMPLETE, S_OK, reinterpret_cast<intptr_t>(this));
    return S_OK;
  }

  void Flush(bool begin) {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      flushing_ = begin;
      if (begin) {
        endOfStream_ = completeSent_ = false;
        leadWritten_ = false;
        if (buffer_ != nullptr) {
          // The sound written so far is not heard: the buffer starts again silent.
          SoundBufferStop(buffer_);
          SoundBufferSetCurrentPosition(buffer_, 0);
          FillLocked(nullptr, 0, size_);
          writeOffset_ = lastCursor_ = 0;
          written_ = played_ = 0;
        }
      } else if (buffer_ != nullptr && State() == FilterState::Running) {
        SoundBufferPlay(buffer_, DSBPLAY_LOOPING);
      }
    }
    changed_.notify_all();
  }

  In input_;
  SoundPcmFormat format_;
  std::mutex mutex_;
  std::condition_variable changed_;
  SoundBuffer* buffer_ = nullptr;
  uint32_t size_ = 0;
  uint32_t writeOffset_ = 0;  // where the next sound goes
  uint32_t lastCursor_ = 0;   // the play cursor when last read
  uint64_t written_ = 0;      // bytes of sound (and lead silence) written since the start
  uint64_t played_ = 0;       // bytes the cursor has passed since the start
  bool leadWritten_ = false;
  bool flushing_ = false;
  bool endOfStream_ = false;
  bool completeSent_ = false;
};

}  // namespace

GraphFilter* CreateAudioRenderer() { return new (std::nothrow) AudioRenderer; }

void SetGraphSoundDevice(SoundDevice* device) {
  std::lock_guard<std::mutex> guard(DeviceMutex());
  if (device == g_device) return;
  for (AudioRenderer* r : LiveRenderers()) r->DeviceGone();
  g_device = device;
}

}  // namespace plat
