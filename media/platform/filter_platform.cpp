// The platform's own filters: the MPEG audio decoder, which stands for a parser and a
// decoder in one, and the null renderer. The audio renderer and the movie filters have
// files of their own.
#include <cstring>
#include <new>

#include "media/platform/audio_codec.h"
#include "media/platform/filter_graph.h"
#include "media/platform/mpeg_audio_header.h"

namespace plat {
namespace {

// Reads of the stream: this many bytes a request, this many requests in flight.
constexpr int32_t kPullBytes = 32768;
constexpr int32_t kPullBuffers = 4;
// PCM samples handed on: this many bytes at most, two buffers.
constexpr int32_t kPcmBytes = 65536;
constexpr int32_t kPcmBuffers = 2;
// The codec is fed this much at a time: the PCM of a piece fits the output buffer (short
// of the lowest bit rates), so that little waits in the codec between buffers.
constexpr size_t kFeedBytes = 2048;

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

bool SameStream(const MpegAudioHeader& a, const MpegAudioHeader& b) {
  return a.version == b.version && a.layer == b.layer && a.sampleRate == b.sampleRate;
}

class MpegAudioDecoder : public GraphFilter {
 public:
  MpegAudioDecoder() : input_(this), output_(this) {}
  ~MpegAudioDecoder() override {
    Stop();
    input_.DisconnectReader();
    DetachPins();
  }

  int PinCount() override { return 2; }
  GraphPin* GetPin(int index) override {
    return index == 0 ? static_cast<GraphPin*>(&input_) : index == 1 ? static_cast<GraphPin*>(&output_) : nullptr;
  }

  HRESULT Pause() override {
    CriticalSectionGuard guard(filterLock_);
    const bool starting = State() == FilterState::Stopped;
    if (starting && input_.IsConnected() && output_.IsConnected() && !OpenCodec()) return E_OUTOFMEMORY;
    HRESULT hr = GraphFilter::Pause();
    // Pulling starts once the output's buffers are committed; with no output connected
    // there is nowhere for the PCM to go.
    if (Succeeded(hr) && starting && codec_ != nullptr) {
      skip_ = dataStart_ % input_.Alignment();
      hr = input_.StartPulling(dataStart_);
      if (Failed(hr)) Stop();
    }
    return hr;
  }

  HRESULT Stop() override {
    CriticalSectionGuard guard(filterLock_);
    // The pull thread may wait for an output buffer: decommitting answers it at once.
    if (MemoryAllocator* a = output_.Allocator()) a->Decommit();
    input_.StopPulling();
    if (pending_ != nullptr) pending_->Release();
    pending_ = nullptr;
    CloseAudioCodecStream(codec_);
    codec_ = nullptr;
    return GraphFilter::Stop();
  }

 private:
  class In : public InputPin, public PullPin {
   public:
    explicit In(MpegAudioDecoder* filter) : InputPin(filter, "Input"), owner_(filter) {}

    HRESULT CheckMediaType(const MediaType& type) override {
      const bool stream = type.majorType == MEDIATYPE_Stream &&
                          (type.subType == MEDIASUBTYPE_MPEG1Audio || type.subType == nullptr);
      return stream ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    // The data are pulled, never pushed.
    HRESULT Receive(MediaSample*) override { return E_UNEXPECTED; }

   protected:
    HRESULT CompleteConnect(GraphPin* other) override {
      AsyncReader* reader = other->QueryAsyncReader();
      if (reader == nullptr) return E_NOINTERFACE;
      HRESULT hr = ConnectReader(reader, AllocatorProperties{kPullBuffers, kPullBytes, 1, 0});
      if (Succeeded(hr) && !owner_->Sniff()) hr = VFW_E_UNSUPPORTED_STREAM;
      if (Failed(hr)) DisconnectReader();
      return hr;
    }
    void BreakConnect() override {
      DisconnectReader();
      InputPin::BreakConnect();
    }
    HRESULT PullReceive(MediaSample* sample) override { return owner_->Decode(sample); }
    void PullEndOfStream() override { owner_->EndDecode(); }
    void PullError(HRESULT hr) override { owner_->NotifyEvent(EC_ERRORABORT, hr, 0); }

   private:
    MpegAudioDecoder* owner_;
  };

  class Out : public OutputPin {
   public:
    explicit Out(MpegAudioDecoder* filter) : OutputPin(filter, "Output"), owner_(filter) {}

    HRESULT GetMediaType(int index, MediaType* type) override {
      if (type == nullptr) return E_POINTER;
      if (index != 0 || !owner_->input_.IsConnected()) return VFW_S_NO_MORE_ITEMS;
      *type = owner_->OutputType();
      return S_OK;
    }
    HRESULT CheckMediaType(const MediaType& type) override {
      if (!owner_->input_.IsConnected()) return VFW_E_NOT_CONNECTED;
      const MediaType mine = owner_->OutputType();
      const bool same = type.majorType == mine.majorType && type.subType == mine.subType &&
                        type.formatType == mine.formatType && type.format == mine.format;
      return same ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }

   protected:
    HRESULT DecideBufferSize(MemoryAllocator* allocator, AllocatorProperties* request) override {
      const int32_t frame = 2 * owner_->channels_;
      AllocatorProperties want = *request;
      if (want.buffers < kPcmBuffers) want.buffers = kPcmBuffers;
      if (want.bufferSize < kPcmBytes) want.bufferSize = kPcmBytes;
      want.bufferSize -= want.bufferSize % frame;
      AllocatorProperties actual;
      const HRESULT hr = allocator->SetProperties(want, &actual);
      if (Failed(hr)) return hr;
      // A buffer must hold one sample frame at least.
      return actual.bufferSize >= frame ? S_OK : E_FAIL;
    }

   private:
    MpegAudioDecoder* owner_;
  };

  MediaType OutputType() const { return MakePcmMediaType(channels_, rate_, 16); }

  // Reads `n` bytes at `position` through the reader's aligned reads.
  bool ReadAt(int64_t position, int32_t n, uint8_t* out) {
    const int64_t align = input_.Alignment();
    const int64_t first = position / align * align;
    const int64_t end = (position + n + align - 1) / align * align;
    std::vector<uint8_t> buffer(size_t(end - first + align));
    uint8_t* p = buffer.data();
    p += (align - reinterpret_cast<uintptr_t>(p) % align) % align;
    if (Failed(input_.Reader()->SyncRead(first, int32_t(end - first), p))) return false;
    std::memcpy(out, p + (position - first), size_t(n));
    return true;
  }

  // As a parser would: after any ID3v2 tag, the stream must open with two consecutive
  // valid frame headers of one stream kind. The first gives the output format.
  bool Sniff() {
    int64_t total = 0, available = 0;
    if (Failed(input_.Reader()->Length(&total, &available)) || total < 4) return false;
    int64_t start = 0;
    uint8_t tag[10] = {};
    const int32_t head = total < 10 ? int32_t(total) : 10;
    if (!ReadAt(0, head, tag)) return false;
    if (tag[0] == 'I' && tag[1] == 'D' && tag[2] == '3') {
      if (head < 10) return false;
      start = ((int64_t(tag[6] & 0x7F) * 128 + (tag[7] & 0x7F)) * 128 + (tag[8] & 0x7F)) * 128 + (tag[9] & 0x7F) + 10;
      if (tag[3] == 4 && (tag[5] & 0x10) != 0) start += 10;
    }
    uint8_t bytes[4];
    MpegAudioHeader first, second;
    if (start > total - 4 || !ReadAt(start, 4, bytes) || !ParseMpegAudioHeader(bytes, &first)) return false;
    const int64_t next = start + first.frameBytes;
    if (next > total - 4 || !ReadAt(next, 4, bytes) || !ParseMpegAudioHeader(bytes, &second) ||
        !SameStream(first, second)) {
      return false;
    }
    dataStart_ = start;
    channels_ = first.channels;
    rate_ = first.sampleRate;
    bitRate_ = first.bitRate;
    return true;
  }

  // The codec layer's MPEG audio stream for the first frame's format.
  bool OpenCodec() {
    uint8_t format[kAudioFormatBytes] = {};
    const uint32_t average = uint32_t(bitRate_) * 1000 / 8;
    const uint32_t fields[] = {kAudioTagMpegLayer3, uint32_t(channels_), uint32_t(rate_), average, 1, 0, 0};
    const int widths[] = {2, 2, 4, 4, 2, 2, 2};
    for (int i = 0, at = 0; i < 7; at += widths[i++]) {
      for (int b = 0; b < widths[i]; ++b) format[at + b] = static_cast<uint8_t>(fields[i] >> (8 * b));
    }
    uint8_t pcm[kAudioFormatBytes];
    if (!SuggestAudioCodecPcm(format, sizeof format, pcm)) return false;
    codec_ = OpenAudioCodecStream(format, sizeof format, pcm);
    blockAlign_ = Le16(pcm + 12);
    started_ = false;
    delivered_ = 0;
    return codec_ != nullptr;
  }

  // On the pull thread: feeds a read to the codec and hands on every full PCM buffer.
  HRESULT Decode(MediaSample* sample) {
    const uint8_t* data = sample->Pointer();
    int64_t n = sample->ActualDataLength();
    const int64_t skip = skip_ < n ? skip_ : n;
    data += skip;
    n -= skip;
    skip_ -= skip;
    for (int64_t at = 0; at < n; at += int64_t(kFeedBytes)) {
      const size_t piece = size_t(n - at < int64_t(kFeedBytes) ? n - at : int64_t(kFeedBytes));
      const HRESULT hr = Convert(data + at, piece);
      if (Failed(hr)) return hr;
    }
    return S_OK;
  }

  HRESULT Convert(const uint8_t* data, size_t n) {
    for (;;) {
      if (pending_ == nullptr) {
        const HRESULT hr = output_.GetDeliveryBuffer(&pending_);
        if (Failed(hr)) return hr;
        pendingFill_ = 0;
      }
      size_t used = 0, made = 0;
      const size_t room = size_t(pending_->Size() - pendingFill_);
      const int flags = started_ ? 0 : kAudioConvertStart;
      started_ = true;
      if (!ConvertAudioCodecStream(codec_, data, n, pending_->Pointer() + pendingFill_, room, flags, &used, &made)) {
        return E_FAIL;
      }
      data = nullptr;
      n = 0;
      pendingFill_ += int32_t(made);
      // Room for another sample frame means the codec holds nothing more.
      if (pendingFill_ + blockAlign_ <= pending_->Size()) return S_OK;
      const HRESULT hr = DeliverPending();
      if (Failed(hr)) return hr;
    }
  }

  HRESULT DeliverPending() {
    MediaSample* s = pending_;
    pending_ = nullptr;
    const int64_t average = int64_t(rate_) * blockAlign_;
    s->SetActualDataLength(pendingFill_);
    s->SetTime(delivered_ * kUnitsPerSecond / average, (delivered_ + pendingFill_) * kUnitsPerSecond / average);
    delivered_ += pendingFill_;
    const HRESULT hr = output_.Deliver(s);
    s->Release();
    return hr;
  }

  void EndDecode() {
    HRESULT hr = Convert(nullptr, 0);
    if (Succeeded(hr) && pending_ != nullptr && pendingFill_ > 0) hr = DeliverPending();
    if (Failed(hr)) {
      NotifyEvent(EC_ERRORABORT, hr, 0);
      return;
    }
    output_.DeliverEndOfStream();
  }

  In input_;
  Out output_;
  int64_t dataStart_ = 0;
  int channels_ = 2;
  int rate_ = 44100;
  int bitRate_ = 128;
  // Streaming state, owned by the pull thread while it runs.
  AudioCodecStream* codec_ = nullptr;
  int32_t blockAlign_ = 4;
  bool started_ = false;
  int64_t skip_ = 0;
  MediaSample* pending_ = nullptr;
  int32_t pendingFill_ = 0;
  int64_t delivered_ = 0;
};

class NullRenderer : public RendererFilter {
 public:
  NullRenderer() : RendererFilter("In") {}

 protected:
  HRESULT CheckMediaType(const MediaType&) override { return S_OK; }
  HRESULT DoRenderSample(MediaSample*) override { return S_OK; }
};

}  // namespace

GraphFilter* CreateMpegAudioDecoder() { return new (std::nothrow) MpegAudioDecoder; }
GraphFilter* CreateNullRenderer() { return new (std::nothrow) NullRenderer; }

}  // namespace plat
