// Media types, samples, the memory allocator, pins and the filter base of the filter
// graph.
#include <cstdlib>
#include <cstring>

#include "media/platform/filter_graph.h"

namespace plat {

// --- media types ---

bool MediaTypeMatches(const MediaType& type, const MediaType& pattern) {
  // A null field in the pattern matches anything. Set fields are compared as ids with `==`, and
  // the format bytes are never compared, so a pattern with only `majorType` set accepts every
  // subtype and format of that major type.
  return (pattern.majorType == nullptr || pattern.majorType == type.majorType) &&
         (pattern.subType == nullptr || pattern.subType == type.subType) &&
         (pattern.formatType == nullptr || pattern.formatType == type.formatType);
}

// Builds the format block in the WAVEFORMATEX little-endian layout, 18 bytes, with format tag 1
// and no extra bytes. For 2 channels, 44100 Hz and 16 bits, blockAlign is 4 and the average is
// 176400 bytes per second.
MediaType MakePcmMediaType(int channels, int rate, int bits) {
  MediaType t;
  t.majorType = MEDIATYPE_Audio;
  t.subType = MEDIASUBTYPE_PCM;
  t.formatType = FORMAT_WaveFormatEx;
  const uint32_t blockAlign = uint32_t(channels * bits / 8);
  const uint32_t average = uint32_t(rate) * blockAlign;
  // The values are paired by position with `widths` below, so adding a field means adding its
  // width at the same index.
  const uint32_t fields[] = {1, uint32_t(channels), uint32_t(rate), average, blockAlign, uint32_t(bits), 0};
  const int widths[] = {2, 2, 4, 4, 2, 2, 2};
  for (int i = 0; i < 7; ++i) {
    for (int b = 0; b < widths[i]; ++b) t.format.push_back(static_cast<uint8_t>(fields[i] >> (8 * b)));
  }
  return t;
}

namespace {

// Writes the low `bytes` bytes of `value`, least significant first. The vector must already reach
// `at + bytes`; nothing is appended.
void PutLe(std::vector<uint8_t>& out, size_t at, uint64_t value, int bytes) {
  for (int b = 0; b < bytes; ++b) out[at + size_t(b)] = static_cast<uint8_t>(value >> (8 * b));
}

uint64_t GetLe(const std::vector<uint8_t>& in, size_t at, int bytes) {
  uint64_t value = 0;
  for (int b = 0; b < bytes; ++b) value |= uint64_t(in[at + size_t(b)]) << (8 * b);
  return value;
}

// Offsets in the video header.
constexpr size_t kAverageTimeAt = 40;
// Start of the bitmap header inside the video format block. The fields written below sit at fixed
// offsets from it.
constexpr size_t kBitmapAt = 48;

}  // namespace

// The block is zero-filled to `kVideoInfoBytes` first, so every field not written here stays 0.
// Only RGB32 gets 32 bits; every other subtype is described as 24-bit.
MediaType MakeVideoMediaType(MediaTypeId subType, int32_t width, int32_t height, int64_t averageTimePerFrame) {
  MediaType t;
  t.majorType = MEDIATYPE_Video;
  t.subType = subType;
  t.formatType = FORMAT_VideoInfo;
  t.format.assign(kVideoInfoBytes, 0);
  const int bits = subType == MEDIASUBTYPE_RGB32 ? 32 : 24;
  // Rows are padded to a multiple of 4 bytes. For width 641 at 24 bits, 1923 + 3 = 1926, and
  // masking gives 1924.
  const int64_t row = (int64_t{width} * bits / 8 + 3) & ~int64_t{3};
  // A negative height is stored as given, but the image size uses its magnitude. Height -480 with
  // 1924-byte rows gives 923520 bytes.
  const int64_t rows = height < 0 ? -int64_t{height} : int64_t{height};
  PutLe(t.format, kAverageTimeAt, uint64_t(averageTimePerFrame), 8);
  PutLe(t.format, kBitmapAt, 40, 4);
  PutLe(t.format, kBitmapAt + 4, uint32_t(width), 4);
  PutLe(t.format, kBitmapAt + 8, uint32_t(height), 4);
  PutLe(t.format, kBitmapAt + 12, 1, 2);
  PutLe(t.format, kBitmapAt + 14, uint32_t(bits), 2);
  PutLe(t.format, kBitmapAt + 20, uint32_t(row * rows), 4);
  return t;
}

// Fails without touching `info` when the type isn't a video-info format or its block is too short
// for the fixed offsets read below. The height keeps its sign.
bool ReadVideoInfo(const MediaType& type, VideoInfo* info) {
  if (type.formatType != FORMAT_VideoInfo || type.format.size() < kVideoInfoBytes || info == nullptr) return false;
  info->averageTimePerFrame = int64_t(GetLe(type.format, kAverageTimeAt, 8));
  info->width = int32_t(uint32_t(GetLe(type.format, kBitmapAt + 4, 4)));
  info->height = int32_t(uint32_t(GetLe(type.format, kBitmapAt + 8, 4)));
  info->bitCount = uint16_t(GetLe(type.format, kBitmapAt + 14, 2));
  info->imageSize = uint32_t(GetLe(type.format, kBitmapAt + 20, 4));
  return true;
}

// --- samples ---

void MediaSample::Release() {
  // Only the release that drops the count from 1 to 0 hands the sample back. That release also
  // drops the allocator reference taken in `GetBuffer`.
  if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) owner_->ReturnSample(this);
}

HRESULT MediaSample::SetActualDataLength(int32_t length) {
  // The length must lie in 0..size_. Anything else leaves the old length unchanged.
  if (length < 0 || length > size_) return VFW_E_BUFFER_OVERFLOW;
  length_ = length;
  return S_OK;
}

HRESULT MediaSample::GetTime(int64_t* start, int64_t* stop) const {
  // Times count only after `SetTime`. `GetBuffer` clears the flag each time the sample is handed
  // out again, so stale times are never reported.
  if (!timeValid_) return VFW_E_SAMPLE_TIME_NOT_SET;
  if (start != nullptr) *start = start_;
  if (stop != nullptr) *stop = stop_;
  return S_OK;
}

void MediaSample::SetTime(int64_t start, int64_t stop) {
  start_ = start;
  stop_ = stop;
  timeValid_ = true;
}

// --- the memory allocator ---

namespace {

// Storage larger than this is refused: no stream here needs buffers of such a size.
constexpr int64_t kMaxStorageBytes = int64_t(1) << 30;

// Rounds `n` up to a multiple of `align`, which must be positive. For example, 116 with align 32
// gives 128.
int64_t AlignUp(int64_t n, int64_t align) { return (n + align - 1) / align * align; }

}  // namespace

Ref<MemoryAllocator> MemoryAllocator::Create() {
  return Ref<MemoryAllocator>::Adopt(new (std::nothrow) MemoryAllocator);
}

MemoryAllocator::~MemoryAllocator() {
  std::lock_guard<std::mutex> guard(mutex_);
  FreeBuffersLocked();
}

// Properties can change only while the allocator is decommitted and no sample is out, because
// changing them frees the existing buffers.
HRESULT MemoryAllocator::SetProperties(const AllocatorProperties& request, AllocatorProperties* actual) {
  if (actual == nullptr) return E_POINTER;
  std::lock_guard<std::mutex> guard(mutex_);
  if (committed_) return VFW_E_ALREADY_COMMITTED;
  if (outstanding_ > 0) return VFW_E_BUFFERS_OUTSTANDING;
  // An alignment of 0 or less means 1. Any other value must be a power of two, so 24 is refused
  // (24 & 23 = 16).
  const int32_t align = request.align <= 0 ? 1 : request.align;
  if ((align & (align - 1)) != 0) return VFW_E_BADALIGN;
  if (request.buffers < 1 || request.bufferSize < 1 || request.prefix < 0) return E_INVALIDARG;
  FreeBuffersLocked();
  properties_ = request;
  properties_.align = align;
  propertiesSet_ = true;
  *actual = properties_;
  return S_OK;
}

HRESULT MemoryAllocator::GetProperties(AllocatorProperties* properties) {
  if (properties == nullptr) return E_POINTER;
  std::lock_guard<std::mutex> guard(mutex_);
  *properties = properties_;
  return S_OK;
}

HRESULT MemoryAllocator::Commit() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (!propertiesSet_) return VFW_E_SIZENOTSET;
  if (committed_) return S_OK;
  // After a `Decommit` with samples still out, the storage survives. A later `Commit` then reuses
  // it without applying new properties.
  if (storage_ == nullptr) {
    const AllocatorProperties& p = properties_;
    // Each buffer's stride covers its prefix and data rounded up to the alignment. With prefix 16,
    // size 100 and align 32, the stride is 128. Because the stride is a multiple of the alignment,
    // every buffer's data stays aligned when the first buffer's is.
    const int64_t stride = AlignUp(int64_t(p.prefix) + p.bufferSize, p.align);
    const int64_t bytes = stride * p.buffers;
    if (bytes > kMaxStorageBytes) return E_OUTOFMEMORY;
    storage_ = AllocateStorage(p, size_t(bytes));
    if (storage_ == nullptr) return E_OUTOFMEMORY;
    for (int32_t i = 0; i < p.buffers; ++i) {
      auto* s = new (std::nothrow) MediaSample(this, storage_ + i * stride + p.prefix, p.bufferSize);
      if (s == nullptr) {
        // A failed allocation frees every sample made so far and the storage, leaving the
        // allocator uncommitted.
        FreeBuffersLocked();
        return E_OUTOFMEMORY;
      }
      samples_.push_back(s);
      free_.push_back(s);
    }
  }
  committed_ = true;
  return S_OK;
}

// When samples are still out, freeing is left to the last `ReturnSample`. The notify wakes threads
// blocked in `GetBuffer`, which then return `VFW_E_NOT_COMMITTED`.
HRESULT MemoryAllocator::Decommit() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    committed_ = false;
    if (outstanding_ == 0) FreeBuffersLocked();
  }
  freed_.notify_all();
  return S_OK;
}

HRESULT MemoryAllocator::GetBuffer(MediaSample** sample) {
  if (sample == nullptr) return E_POINTER;
  *sample = nullptr;
  std::unique_lock<std::mutex> lock(mutex_);
  // Blocks until a sample is free or the allocator is decommitted. A decommit takes priority even
  // when samples are free.
  freed_.wait(lock, [this] { return !committed_ || !free_.empty(); });
  if (!committed_) return VFW_E_NOT_COMMITTED;
  MediaSample* s = free_.back();
  free_.pop_back();
  ++outstanding_;
  // Each sample handed out starts with one reference, no data and no time, whatever it held
  // before.
  s->refs_.store(1, std::memory_order_relaxed);
  s->length_ = 0;
  s->timeValid_ = false;
  AddRef();  // a sample that is out keeps its allocator
  *sample = s;
  return S_OK;
}

void MemoryAllocator::ReturnSample(MediaSample* sample) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    free_.push_back(sample);
    --outstanding_;
    if (!committed_ && outstanding_ == 0) FreeBuffersLocked();
  }
  freed_.notify_all();
  // Done after unlocking, since this may drop the last reference and destroy the allocator
  // together with its mutex.
  Release();
}

void MemoryAllocator::FreeBuffersLocked() {
  for (MediaSample* s : samples_) delete s;
  samples_.clear();
  free_.clear();
  if (storage_ != nullptr) FreeStorage(storage_);
  storage_ = nullptr;
}

uint8_t* MemoryAllocator::AllocateStorage(const AllocatorProperties& p, size_t bytes) {
  // The data of each buffer, after its prefix, falls on the alignment.
  void* base = std::malloc(bytes + size_t(p.align));
  if (base == nullptr) return nullptr;
  storageBase_ = base;
  const uintptr_t first = reinterpret_cast<uintptr_t>(base) + uintptr_t(p.prefix);
  // The mask rounds up correctly only because `SetProperties` accepts powers of two only. With
  // base 0x1008, prefix 16 and align 32, `first` is 0x1018, `aligned` is 0x1020, and the storage
  // starts at 0x1010.
  const uintptr_t aligned = (first + uintptr_t(p.align) - 1) & ~(uintptr_t(p.align) - 1);
  return reinterpret_cast<uint8_t*>(aligned - uintptr_t(p.prefix));
}

// The pointer passed in is offset from the block `malloc` returned, so the saved base is freed
// instead.
void MemoryAllocator::FreeStorage(uint8_t*) {
  std::free(storageBase_);
  storageBase_ = nullptr;
}

// --- pins ---

GraphPin::GraphPin(GraphFilter* filter, PinDirection direction, const char* name)
    : filter_(filter), direction_(direction), name_(name) {}

// Pins have no count of their own. Holding a pin holds its filter, and with it the pin.
void GraphPin::AddRef() { filter_->AddRef(); }
void GraphPin::Release() { filter_->Release(); }

HRESULT GraphPin::ConnectionMediaType(MediaType* type) const {
  if (type == nullptr) return E_POINTER;
  if (connected_ == nullptr) {
    *type = MediaType{};
    return VFW_E_NOT_CONNECTED;
  }
  *type = type_;
  return S_OK;
}

// The base pin proposes no types, so `Connect` falls through to the other pin's proposals.
HRESULT GraphPin::GetMediaType(int, MediaType*) { return VFW_S_NO_MORE_ITEMS; }

HRESULT GraphPin::SetMediaType(const MediaType& type) {
  type_ = type;
  return S_OK;
}

HRESULT GraphPin::Disconnect() {
  if (connected_ == nullptr) return S_FALSE;
  // Ordinary disconnection is refused while the filter is paused or running. `DetachPins` does not
  // check this.
  if (filter_->State() != FilterState::Stopped) return VFW_E_NOT_STOPPED;
  BreakConnect();
  connected_ = nullptr;
  type_ = MediaType{};
  return S_OK;
}

HRESULT InputPin::ReceiveConnection(GraphPin* connector, const MediaType& type) {
  if (connector == nullptr) return E_POINTER;
  if (connected_ != nullptr) return VFW_E_ALREADY_CONNECTED;
  if (filter_->State() != FilterState::Stopped) return VFW_E_NOT_STOPPED;
  HRESULT hr = CheckMediaType(type);
  // Any success code other than `S_OK` counts as a refusal.
  if (hr != S_OK) return Failed(hr) ? hr : VFW_E_TYPE_NOT_ACCEPTED;
  // The peer is recorded before `SetMediaType` and `CompleteConnect` so that both can see it. On
  // failure all three steps are undone.
  connected_ = connector;
  hr = SetMediaType(type);
  if (Succeeded(hr)) hr = CompleteConnect(connector);
  if (Failed(hr)) {
    BreakConnect();
    connected_ = nullptr;
    type_ = MediaType{};
  }
  return hr;
}

HRESULT InputPin::CheckStreaming() const {
  if (filter_->State() == FilterState::Stopped) return VFW_E_WRONG_STATE;
  // Flushing is not an error: the caller gets `S_FALSE` and the sample is not processed.
  if (IsFlushing()) return S_FALSE;
  return S_OK;
}

HRESULT InputPin::Receive(MediaSample*) { return CheckStreaming(); }

HRESULT InputPin::BeginFlush() {
  flushing_.store(true, std::memory_order_release);
  return S_OK;
}

HRESULT InputPin::EndFlush() {
  flushing_.store(false, std::memory_order_release);
  return S_OK;
}

HRESULT InputPin::GetAllocator(MemoryAllocator** allocator) {
  if (allocator == nullptr) return E_POINTER;
  // The pin creates its allocator on first request. The extra reference belongs to the caller, and
  // `DecideAllocator` adopts it.
  if (!allocator_) allocator_ = MemoryAllocator::Create();
  if (!allocator_) return E_OUTOFMEMORY;
  allocator_->AddRef();
  *allocator = allocator_.get();
  return S_OK;
}

HRESULT InputPin::NotifyAllocator(MemoryAllocator* allocator, bool) {
  if (allocator == nullptr) return E_POINTER;
  // The allocator the output pin chose replaces any this pin created.
  allocator_ = allocator;
  return S_OK;
}

void InputPin::BreakConnect() { allocator_.Reset(); }

namespace {

// Types are proposed from index 0 up to this many per pin.
constexpr int kMaxProposedTypes = 64;

bool IsCompleteType(const MediaType* type) {
  return type != nullptr && type->majorType != nullptr && type->subType != nullptr;
}

}  // namespace

HRESULT OutputPin::Connect(InputPin* receiver, const MediaType* type) {
  if (receiver == nullptr) return E_POINTER;
  if (connected_ != nullptr || receiver->IsConnected()) return VFW_E_ALREADY_CONNECTED;
  if (filter_->State() != FilterState::Stopped || receiver->Filter()->State() != FilterState::Stopped) {
    return VFW_E_NOT_STOPPED;
  }
  // A type with both major type and subtype set is tried alone, with no proposals. A partial type
  // is used only as a pattern for the proposed types.
  if (IsCompleteType(type)) return AttemptConnection(receiver, *type);
  const MediaType pattern = type != nullptr ? *type : MediaType{};
  HRESULT last = VFW_E_NO_ACCEPTABLE_TYPES;
  // The output pin proposes first, then the receiver, each from index 0 until a proposal is not
  // `S_OK` or 64 have been tried.
  for (GraphPin* proposer : {static_cast<GraphPin*>(this), static_cast<GraphPin*>(receiver)}) {
    for (int i = 0; i < kMaxProposedTypes; ++i) {
      MediaType candidate;
      if (proposer->GetMediaType(i, &candidate) != S_OK) break;
      if (!MediaTypeMatches(candidate, pattern)) continue;
      last = AttemptConnection(receiver, candidate);
      if (Succeeded(last)) return last;
    }
  }
  // This is the failure of the last attempt, or `VFW_E_NO_ACCEPTABLE_TYPES` when no proposal
  // matched the pattern.
  return last;
}

HRESULT OutputPin::AttemptConnection(InputPin* receiver, const MediaType& type) {
  HRESULT hr = CheckMediaType(type);
  if (hr != S_OK) return Failed(hr) ? hr : VFW_E_TYPE_NOT_ACCEPTED;
  // The peer is set before the receiver is asked, so a failure anywhere below is undone in one
  // place.
  connected_ = receiver;
  hr = SetMediaType(type);
  if (Succeeded(hr)) hr = receiver->ReceiveConnection(this, type);
  if (Succeeded(hr)) {
    hr = CompleteConnect(receiver);
    // The receiver has already accepted, so it is disconnected. This succeeds because `Connect`
    // has checked that its filter is stopped.
    if (Failed(hr)) receiver->Disconnect();
  }
  if (Failed(hr)) {
    BreakConnect();
    connected_ = nullptr;
    type_ = MediaType{};
    return hr;
  }
  return S_OK;
}

// `AttemptConnection` passes only its `InputPin` receiver here, which makes the cast hold.
HRESULT OutputPin::CompleteConnect(GraphPin* other) { return DecideAllocator(static_cast<InputPin*>(other)); }

HRESULT OutputPin::DecideAllocator(InputPin* receiver) {
  AllocatorProperties request;
  receiver->GetAllocatorRequirements(&request);
  MemoryAllocator* offered = nullptr;
  // The receiver's allocator is preferred. If sizing it or notifying fails, the pin falls back to
  // an allocator of its own. Sizing works on a copy, so the fallback starts from the receiver's
  // unmodified requirements.
  if (Succeeded(receiver->GetAllocator(&offered))) {
    Ref<MemoryAllocator> a = Ref<MemoryAllocator>::Adopt(offered);
    AllocatorProperties wanted = request;
    if (Succeeded(DecideBufferSize(a.get(), &wanted)) && Succeeded(receiver->NotifyAllocator(a.get(), false))) {
      allocator_ = a;
      return S_OK;
    }
  }
  Ref<MemoryAllocator> own = MemoryAllocator::Create();
  if (!own) return E_OUTOFMEMORY;
  HRESULT hr = DecideBufferSize(own.get(), &request);
  if (Succeeded(hr)) hr = receiver->NotifyAllocator(own.get(), false);
  if (Failed(hr)) return hr;
  allocator_ = own;
  return S_OK;
}

HRESULT OutputPin::DecideBufferSize(MemoryAllocator* allocator, AllocatorProperties* request) {
  // Requirements of 0 or less become 1 buffer of 4096 bytes. The actual properties reported back
  // are discarded.
  if (request->buffers < 1) request->buffers = 1;
  if (request->bufferSize < 1) request->bufferSize = 4096;
  AllocatorProperties actual;
  return allocator->SetProperties(*request, &actual);
}

void OutputPin::BreakConnect() { allocator_.Reset(); }

// Buffers exist only while the filter is paused or running. Pausing commits the allocator, and
// stopping decommits it.
HRESULT OutputPin::Active() { return allocator_ ? allocator_->Commit() : S_OK; }

HRESULT OutputPin::Inactive() { return allocator_ ? allocator_->Decommit() : S_OK; }

HRESULT OutputPin::GetDeliveryBuffer(MediaSample** sample) {
  if (sample == nullptr) return E_POINTER;
  *sample = nullptr;
  if (!allocator_) return VFW_E_NO_ALLOCATOR;
  // This can block until a sample is free or the allocator is decommitted.
  return allocator_->GetBuffer(sample);
}

HRESULT OutputPin::Deliver(MediaSample* sample) {
  if (connected_ == nullptr) return VFW_E_NOT_CONNECTED;
  // `connected_` on an output pin is set only by `AttemptConnection`, always to an `InputPin`.
  return static_cast<InputPin*>(connected_)->Receive(sample);
}

HRESULT OutputPin::DeliverEndOfStream() {
  if (connected_ == nullptr) return VFW_E_NOT_CONNECTED;
  return static_cast<InputPin*>(connected_)->EndOfStream();
}

HRESULT OutputPin::DeliverBeginFlush() {
  if (connected_ == nullptr) return VFW_E_NOT_CONNECTED;
  return static_cast<InputPin*>(connected_)->BeginFlush();
}

HRESULT OutputPin::DeliverEndFlush() {
  if (connected_ == nullptr) return VFW_E_NOT_CONNECTED;
  return static_cast<InputPin*>(connected_)->EndFlush();
}

// The pin downstream takes the pull interface in its own completion; there is no
// allocator to agree here.
HRESULT AsyncReaderOutputPin::CompleteConnect(GraphPin*) { return S_OK; }

// --- filters ---

void GraphFilter::DetachPins() {
  // Unlike `Disconnect`, this unlinks both sides without checking the filter state. The movie
  // source's destructor uses it.
  for (int i = 0, n = PinCount(); i < n; ++i) {
    GraphPin* pin = GetPin(i);
    GraphPin* peer = pin != nullptr ? pin->connected_ : nullptr;
    if (peer == nullptr) continue;
    peer->BreakConnect();
    peer->connected_ = nullptr;
    peer->type_ = MediaType{};
    pin->BreakConnect();
    pin->connected_ = nullptr;
  }
}

HRESULT GraphFilter::Stop() {
  CriticalSectionGuard guard(filterLock_);
  HRESULT result = S_OK;
  // A filter that is already stopped only has its state stored again. Otherwise every connected
  // pin is made inactive, and the first failure is kept while the rest still run.
  if (State() != FilterState::Stopped) {
    for (int i = 0, n = PinCount(); i < n; ++i) {
      GraphPin* pin = GetPin(i);
      if (pin == nullptr || !pin->IsConnected()) continue;
      const HRESULT hr = pin->Inactive();
      if (Failed(hr) && Succeeded(result)) result = hr;
    }
  }
  // The state becomes Stopped even when a pin failed.
  state_.store(FilterState::Stopped, std::memory_order_release);
  return result;
}

HRESULT GraphFilter::Pause() {
  CriticalSectionGuard guard(filterLock_);
  // Allocators are committed only on the move from Stopped. Going from Running to Paused only
  // changes the state. A pin failure returns before the state changes.
  if (State() == FilterState::Stopped) {
    for (int i = 0, n = PinCount(); i < n; ++i) {
      GraphPin* pin = GetPin(i);
      if (pin == nullptr || !pin->IsConnected()) continue;
      const HRESULT hr = pin->Active();
      if (Failed(hr)) return hr;
    }
  }
  state_.store(FilterState::Paused, std::memory_order_release);
  return S_OK;
}

HRESULT GraphFilter::Run(int64_t start) {
  CriticalSectionGuard guard(filterLock_);
  if (State() == FilterState::Stopped) {
    // A stopped filter passes through `Pause` first so its allocators are committed before it
    // runs.
    const HRESULT hr = Pause();
    if (Failed(hr)) return hr;
  }
  start_.store(start, std::memory_order_release);
  state_.store(FilterState::Running, std::memory_order_release);
  return S_OK;
}

void GraphFilter::NotifyEvent(int32_t code, intptr_t parameter1, intptr_t parameter2) {
  // Without a graph, the event is dropped.
  if (graph_ != nullptr) graph_->NotifyEvent(this, code, parameter1, parameter2);
}

}  // namespace plat
