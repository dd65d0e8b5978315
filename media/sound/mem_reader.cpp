// The memory stream and the memory reader with its request queue and worker thread.
#include <cstring>

#include "media/core/memory.h"
#include "media/platform/clock.h"
#include "media/sound/mp3_graph_filters.h"

using namespace plat;

// --- the memory stream ---

CMemStream::CMemStream(const uint8_t* data, int64_t length, uint32_t rateKilobytes)
    : data_(data), length_(length), rate_(rateKilobytes), createdAt_(TimeGetTime()) {}

// Allocates through QZ_ALLOC, and both delete overloads free through QZ_FREE, so a stream made by
// CreateMemStream's new (std::nothrow) and released by DeleteMemStream stays with one allocator.
void* CMemStream::operator new(size_t size, const std::nothrow_t&) noexcept { return QZ_ALLOC(size); }
void CMemStream::operator delete(void* p) noexcept { QZ_FREE(p); }
void CMemStream::operator delete(void* p, const std::nothrow_t&) noexcept { QZ_FREE(p); }

namespace {

// A rate of 0 would divide by zero: it paces nothing, like the unpaced rate.
bool Paced(uint32_t rate) { return rate != kMemStreamUnpaced && rate != 0; }

}  // namespace

HRESULT CMemStream::SetPointer(int64_t position) {
  CriticalSectionGuard guard(lock_);
  // The position may equal length_, which puts the stream at its end so the next Read gives 0
  // bytes; a position out of range leaves position_ as it was and returns S_FALSE.
  if (position < 0 || position > length_) return S_FALSE;
  position_ = position;
  return S_OK;
}

HRESULT CMemStream::Read(uint8_t* buffer, int32_t bytes, int32_t* bytesRead) {
  CriticalSectionGuard guard(lock_);
  // n is the bytes left, cut to the request and never negative: with length 1000, position 900 and
  // bytes 256, n is 100.
  int64_t n = length_ - position_;
  if (n > bytes) n = bytes;
  if (n < 0) n = 0;
  if (Paced(rate_)) {
    // A kilobyte a second is a byte a millisecond.
    const int64_t due = (position_ + n) / int64_t(rate_);
    // The unsigned subtraction gives the forward difference even if the millisecond clock has
    // wrapped. Example: rate 4, position 0, n 400 gives due 100; after 30 ms elapsed it sleeps 70,
    // while lock_ is still held.
    const int64_t elapsed = int64_t(uint32_t(TimeGetTime() - createdAt_));
    if (elapsed < due) Sleep(uint32_t(due - elapsed));
  }
  if (n > 0) std::memcpy(buffer, data_ + position_, size_t(n));
  position_ += n;
  *bytesRead = int32_t(n);
  return S_OK;
}

int64_t CMemStream::Size(int64_t* available) {
  CriticalSectionGuard guard(lock_);
  if (available != nullptr) {
    if (Paced(rate_)) {
      // Bytes let through so far grow by rate_ per millisecond since creation, capped at length_:
      // rate 4 after 250 ms gives 1000.
      const int64_t let = int64_t(rate_) * int64_t(uint32_t(TimeGetTime() - createdAt_));
      *available = let < length_ ? let : length_;
    } else {
      *available = length_;
    }
  }
  return length_;
}

CMemStream* CreateMemStream(const uint8_t* data, int64_t length, uint32_t rateKilobytes) {
  // Null data or a negative length gives null, as does a failed allocation.
  if (data == nullptr || length < 0) return nullptr;
  return new (std::nothrow) CMemStream(data, length, rateKilobytes);
}

void DeleteMemStream(CMemStream* stream) { delete stream; }

// --- the memory reader ---

void* CMemReader::operator new(size_t size, const std::nothrow_t&) noexcept { return QZ_ALLOC(size); }
void CMemReader::operator delete(void* p) noexcept { QZ_FREE(p); }
void CMemReader::operator delete(void* p, const std::nothrow_t&) noexcept { QZ_FREE(p); }

CMemReader::CMemReader(CMemStream* stream, const MediaType& type)
    : PullSourceFilter(type), stream_(stream), align_(stream->Alignment()) {}

// The worker thread is stopped and joined before the reader goes away.
CMemReader::~CMemReader() { CloseWorker(); }

CMemReader* CreateMemReader(CMemStream* stream, const MediaType& type, HRESULT* result) {
  CMemReader* reader = stream != nullptr ? new (std::nothrow) CMemReader(stream, type) : nullptr;
  // E_POINTER for a missing stream is told apart from E_OUTOFMEMORY for a failed allocation.
  if (result != nullptr) *result = reader != nullptr ? S_OK : stream == nullptr ? E_POINTER : E_OUTOFMEMORY;
  return reader;
}

HRESULT CMemReader::Stop() {
  const HRESULT hr = PullSourceFilter::Stop();
  CloseWorker();
  return hr;
}

// Requests still queued are aborted; the worker leaves and is joined.
void CMemReader::CloseWorker() {
  {
    std::lock_guard<std::mutex> guard(queueLock_);
    while (!pending_.empty()) {
      // Queued requests move to finished_ marked VFW_E_WRONG_STATE, so WaitForNext still hands
      // back their samples.
      pending_.front().result = VFW_E_WRONG_STATE;
      finished_.push_back(pending_.front());
      pending_.pop_front();
    }
    exit_ = true;
  }
  work_.notify_all();
  done_.notify_all();
  // The join runs outside queueLock_, because the waking worker must take that lock before it can
  // see exit_ and leave.
  if (workerStarted_) worker_.Join();
  workerStarted_ = false;
  std::lock_guard<std::mutex> guard(queueLock_);
  // exit_ is cleared again so a later Request can start a fresh worker.
  exit_ = false;
}

uint32_t CMemReader::WorkerEntry(void* self) {
  static_cast<CMemReader*>(self)->Worker();
  return 0;
}

void CMemReader::Worker() {
  std::unique_lock<std::mutex> lock(queueLock_);
  for (;;) {
    work_.wait(lock, [this] { return exit_ || !pending_.empty(); });
    if (exit_) return;
    while (!pending_.empty()) {
      ReadRequest request = pending_.front();
      pending_.pop_front();
      // inService_ counts requests taken from pending_ but not yet in finished_; BeginFlush and
      // WaitForNext's flushing test rely on it.
      ++inService_;
      // The stream has its own lock; the queue stays open meanwhile.
      lock.unlock();
      Complete(&request);
      lock.lock();
      finished_.push_back(request);
      done_.notify_all();
      // Only the last request in service wakes a BeginFlush waiting on allDone_.
      if (--inService_ == 0 && flushWaiting_) allDone_.notify_all();
    }
  }
}

void CMemReader::Complete(ReadRequest* request) {
  // The stream's own lock spans both seek and read, so no other caller can move its pointer in
  // between; bytesRead is zeroed first so a refused seek reports 0 bytes.
  stream_->Lock();
  request->bytesRead = 0;
  HRESULT hr = stream_->SetPointer(request->position);
  if (hr == S_OK) {
    hr = stream_->Read(request->buffer, request->length, &request->bytesRead);
    // A read cut short by the end of the data says so.
    if (hr == S_OK && request->bytesRead != request->length) hr = S_FALSE;
  }
  stream_->Unlock();
  request->result = hr;
}

HRESULT CMemReader::RequestAllocator(MemoryAllocator* preferred, const AllocatorProperties& properties,
                                     MemoryAllocator** actual) {
  if (actual == nullptr) return E_POINTER;
  *actual = nullptr;
  const int32_t streamAlign = stream_->Alignment();
  // An allocator suits only if its agreed alignment is a multiple of the stream's: with stream
  // alignment 4, 8 suits and 2 does not.
  auto suits = [streamAlign](const AllocatorProperties& p) { return p.align % streamAlign == 0; };
  AllocatorProperties got;
  if (preferred != nullptr && Succeeded(preferred->SetProperties(properties, &got)) && suits(got)) {
    // Either path hands the caller its own reference; the Ref holding own keeps only its own
    // reference.
    preferred->AddRef();
    *actual = preferred;
    align_ = got.align;
    return S_OK;
  }
  Ref<MemoryAllocator> own = MemoryAllocator::Create();
  if (!own) return E_OUTOFMEMORY;
  AllocatorProperties wanted = properties;
  if (wanted.align < streamAlign) wanted.align = streamAlign;
  HRESULT hr = own->SetProperties(wanted, &got);
  if (Failed(hr)) return hr;
  if (!suits(got)) return VFW_E_BADALIGN;
  align_ = got.align;
  *actual = own.get();
  own->AddRef();
  return S_OK;
}

HRESULT CMemReader::Request(MediaSample* sample, uintptr_t user) {
  if (sample == nullptr) return E_POINTER;
  int64_t start = 0, stop = 0;
  HRESULT hr = sample->GetTime(&start, &stop);
  if (Failed(hr)) return hr;
  // Sample times divide by kUnitsPerSecond into byte positions and lengths.
  const int64_t position = start / kUnitsPerSecond;
  int64_t length = (stop - start) / kUnitsPerSecond;
  if (position < 0 || length < 0) return E_INVALIDARG;
  // A request that passes the end is cut at the length rounded up to the alignment.
  const int64_t total = stream_->Size(nullptr);
  // Example: align 512 and total 1000 give 1024; position 768 with length 512 is cut to 256 and
  // the sample's stop time rewritten to match.
  const int64_t alignedTotal = (total + align_ - 1) / align_ * align_;
  if (position > alignedTotal) return E_INVALIDARG;
  if (position + length > alignedTotal) {
    length = alignedTotal - position;
    sample->SetTime(start, alignedTotal * kUnitsPerSecond);
  }
  if (length > sample->Size()) return VFW_E_BUFFER_OVERFLOW;
  if (!IsAligned(position) || !IsAligned(length) || !IsAligned(int64_t(reinterpret_cast<uintptr_t>(sample->Pointer())))) {
    return VFW_E_BADALIGN;
  }
  std::lock_guard<std::mutex> guard(queueLock_);
  // No request is queued during a flush.
  if (flushing_) return VFW_E_WRONG_STATE;
  if (!workerStarted_) {
    // The worker starts with the first accepted request.
    if (!worker_.Start(&CMemReader::WorkerEntry, this)) return kThreadNotCreated;
    workerStarted_ = true;
  }
  pending_.push_back(ReadRequest{position, int32_t(length), sample->Pointer(), sample, user, 0, S_OK});
  work_.notify_all();
  return S_OK;
}

HRESULT CMemReader::WaitForNext(uint32_t timeoutMs, MediaSample** sample, uintptr_t* user) {
  if (sample == nullptr || user == nullptr) return E_POINTER;
  *sample = nullptr;
  *user = 0;
  std::unique_lock<std::mutex> lock(queueLock_);
  // While flushing, a request still being read is waited for: it comes back too, and its
  // sample with it.
  auto ready = [this] { return !finished_.empty() || (flushing_ && inService_ == 0); };
  if (timeoutMs == kInfinite) {
    done_.wait(lock, ready);
  } else {
    done_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
  }
  // Nothing finished after the wait means a flush is under way or the timeout ran out.
  if (finished_.empty()) return flushing_ ? VFW_E_WRONG_STATE : VFW_E_TIMEOUT;
  const ReadRequest request = finished_.front();
  finished_.pop_front();
  *sample = request.sample;
  *user = request.user;
  // The sample's actual length is set only for a successful result.
  if (Succeeded(request.result)) request.sample->SetActualDataLength(request.bytesRead);
  return request.result;
}

HRESULT CMemReader::SyncReadAligned(MediaSample* sample) {
  if (sample == nullptr) return E_POINTER;
  int64_t start = 0, stop = 0;
  HRESULT hr = sample->GetTime(&start, &stop);
  if (Failed(hr)) return hr;
  const int64_t position = start / kUnitsPerSecond;
  const int64_t length = (stop - start) / kUnitsPerSecond;
  // This reads on the caller's thread without the queue; unlike Request, a length over the
  // sample's size is refused rather than cut.
  if (position < 0 || length < 0 || length > sample->Size()) return E_INVALIDARG;
  if (!IsAligned(position) || !IsAligned(length) || !IsAligned(int64_t(reinterpret_cast<uintptr_t>(sample->Pointer())))) {
    return VFW_E_BADALIGN;
  }
  ReadRequest request{position, int32_t(length), sample->Pointer(), sample, 0, 0, S_OK};
  Complete(&request);
  if (Succeeded(request.result)) sample->SetActualDataLength(request.bytesRead);
  return request.result;
}

HRESULT CMemReader::SyncRead(int64_t position, int32_t length, uint8_t* buffer) {
  if (buffer == nullptr) return E_POINTER;
  if (position < 0 || length < 0) return E_INVALIDARG;
  if (!IsAligned(position) || !IsAligned(length) || !IsAligned(int64_t(reinterpret_cast<uintptr_t>(buffer)))) {
    return VFW_E_BADALIGN;
  }
  // No sample goes with this request, so only the buffer is filled and the result returned.
  ReadRequest request{position, length, buffer, nullptr, 0, 0, S_OK};
  Complete(&request);
  return request.result;
}

HRESULT CMemReader::Length(int64_t* total, int64_t* available) {
  if (total == nullptr || available == nullptr) return E_POINTER;
  *total = stream_->Size(available);
  return S_OK;
}

HRESULT CMemReader::BeginFlush() {
  std::unique_lock<std::mutex> lock(queueLock_);
  flushing_ = true;
  // Pending requests are aborted as in CloseWorker, and waiters are woken to collect them.
  while (!pending_.empty()) {
    pending_.front().result = VFW_E_WRONG_STATE;
    finished_.push_back(pending_.front());
    pending_.pop_front();
  }
  done_.notify_all();
  // The requests being read finish first: their buffers are not touched afterwards.
  flushWaiting_ = true;
  allDone_.wait(lock, [this] { return inService_ == 0; });
  flushWaiting_ = false;
  return S_OK;
}

HRESULT CMemReader::EndFlush() {
  std::lock_guard<std::mutex> guard(queueLock_);
  // Clearing flushing_ lets Request queue again.
  flushing_ = false;
  return S_OK;
}
