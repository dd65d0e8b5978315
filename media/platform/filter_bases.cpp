// The bases of filters: a source read by pulling and the puller that reads it, a
// transform in place, and a renderer-shaped sink.
#include <algorithm>
#include <climits>

#include "media/platform/filter_graph.h"

namespace plat {

// --- a source read by pulling ---

class PullSourceFilter::Pin : public AsyncReaderOutputPin {
 public:
  explicit Pin(PullSourceFilter* filter) : AsyncReaderOutputPin(filter, "Output"), owner_(filter) {}

  HRESULT GetMediaType(int index, MediaType* type) override {
    if (type == nullptr) return E_POINTER;
    if (index != 0) return VFW_S_NO_MORE_ITEMS;
    *type = owner_->type_;
    return S_OK;
  }
  HRESULT CheckMediaType(const MediaType& type) override {
    return type.majorType == owner_->type_.majorType && type.subType == owner_->type_.subType ? S_OK : S_FALSE;
  }

  HRESULT RequestAllocator(MemoryAllocator* preferred, const AllocatorProperties& properties,
                           MemoryAllocator** actual) override {
    return owner_->RequestAllocator(preferred, properties, actual);
  }
  HRESULT Request(MediaSample* sample, uintptr_t user) override { return owner_->Request(sample, user); }
  HRESULT WaitForNext(uint32_t timeoutMs, MediaSample** sample, uintptr_t* user) override {
    return owner_->WaitForNext(timeoutMs, sample, user);
  }
  HRESULT SyncReadAligned(MediaSample* sample) override { return owner_->SyncReadAligned(sample); }
  HRESULT SyncRead(int64_t position, int32_t length, uint8_t* buffer) override {
    return owner_->SyncRead(position, length, buffer);
  }
  HRESULT Length(int64_t* total, int64_t* available) override { return owner_->Length(total, available); }
  HRESULT BeginFlush() override { return owner_->BeginFlush(); }
  HRESULT EndFlush() override { return owner_->EndFlush(); }

 private:
  PullSourceFilter* owner_;
};

PullSourceFilter::PullSourceFilter(const MediaType& type) : type_(type), output_(new Pin(this)) {}

PullSourceFilter::~PullSourceFilter() {
  DetachPins();
  delete output_;
}

GraphPin* PullSourceFilter::GetPin(int index) { return index == 0 ? output_ : nullptr; }

// --- the puller ---

PullPin::~PullPin() { StopPulling(); }

HRESULT PullPin::ConnectReader(AsyncReader* reader, const AllocatorProperties& want) {
  if (reader == nullptr) return E_POINTER;
  Ref<MemoryAllocator> mine = MemoryAllocator::Create();
  if (!mine) return E_OUTOFMEMORY;
  MemoryAllocator* actual = nullptr;
  const HRESULT hr = reader->RequestAllocator(mine.get(), want, &actual);
  if (Failed(hr)) return hr;
  if (actual == nullptr) return E_POINTER;
  allocator_ = Ref<MemoryAllocator>::Adopt(actual);
  allocator_->GetProperties(&properties_);
  if (properties_.buffers < 1 || properties_.bufferSize < 1) {
    allocator_.Reset();
    return VFW_E_SIZENOTSET;
  }
  reader_ = reader;
  return S_OK;
}

void PullPin::DisconnectReader() {
  StopPulling();
  reader_ = nullptr;
  allocator_.Reset();
}

HRESULT PullPin::StartPulling(int64_t start) {
  if (reader_ == nullptr) return VFW_E_NOT_CONNECTED;
  StopPulling();
  const HRESULT hr = allocator_->Commit();
  if (Failed(hr)) return hr;
  start_ = start < 0 ? 0 : start / Alignment() * Alignment();
  stopping_.store(false, std::memory_order_release);
  if (!thread_.Start(&PullPin::ThreadEntry, this)) return kThreadNotCreated;
  pulling_ = true;
  return S_OK;
}

void PullPin::StopPulling() {
  // Only a running thread needs the reader: a reader that is going away is not called.
  if (!pulling_) return;
  pulling_ = false;
  // A thread waiting for a buffer or for a read gets its answer at once: the buffers are
  // decommitted and the reader aborts the reads in flight.
  stopping_.store(true, std::memory_order_release);
  allocator_->Decommit();
  reader_->BeginFlush();
  thread_.Join();
  reader_->EndFlush();
}

uint32_t PullPin::ThreadEntry(void* self) {
  static_cast<PullPin*>(self)->Loop();
  return 0;
}

void PullPin::Loop() {
  auto stopping = [this] { return stopping_.load(std::memory_order_acquire); };
  int64_t total = 0, available = 0;
  HRESULT error = reader_->Length(&total, &available);
  const int64_t size = properties_.bufferSize;
  int64_t position = start_;
  int inFlight = 0;
  while (Succeeded(error) && !stopping()) {
    // Keep every buffer in flight; the reader cuts the last request at the end.
    while (Succeeded(error) && position < total && inFlight < properties_.buffers && !stopping()) {
      MediaSample* sample = nullptr;
      error = allocator_->GetBuffer(&sample);
      if (Failed(error)) break;
      sample->SetTime(position * kUnitsPerSecond, (position + size) * kUnitsPerSecond);
      error = reader_->Request(sample, 0);
      if (Failed(error)) {
        sample->Release();
        break;
      }
      position += size;
      ++inFlight;
    }
    if (Failed(error) || inFlight == 0) break;
    MediaSample* sample = nullptr;
    uintptr_t user = 0;
    const HRESULT read = reader_->WaitForNext(kInfinite, &sample, &user);
    if (sample == nullptr) {
      error = Failed(read) ? read : E_UNEXPECTED;
      break;
    }
    --inFlight;
    if (Succeeded(read) && !stopping()) error = PullReceive(sample);
    if (Failed(read)) error = read;
    sample->Release();
  }
  // What is still in flight comes back: read to the end, or aborted by the flush.
  while (inFlight > 0) {
    MediaSample* sample = nullptr;
    uintptr_t user = 0;
    reader_->WaitForNext(kInfinite, &sample, &user);
    if (sample == nullptr) break;
    sample->Release();
    --inFlight;
  }
  if (stopping()) return;
  if (Failed(error)) {
    PullError(error);
  } else {
    PullEndOfStream();
  }
}

// --- transform in place ---

class TransformInPlaceFilter::In : public InputPin {
 public:
  In(TransformInPlaceFilter* filter, const char* name) : InputPin(filter, name), owner_(filter) {}

  HRESULT CheckMediaType(const MediaType& type) override {
    HRESULT hr = owner_->CheckInputType(type);
    if (hr != S_OK) return hr;
    // A type the sink already connected downstream refuses is refused here too.
    GraphPin* downstream = owner_->Output()->ConnectedTo();
    if (downstream != nullptr) hr = downstream->CheckMediaType(type);
    return hr;
  }
  HRESULT GetAllocator(MemoryAllocator** allocator) override {
    if (allocator == nullptr) return E_POINTER;
    if (MemoryAllocator* own = owner_->InputAllocator()) {
      own->AddRef();
      *allocator = own;
      return S_OK;
    }
    return InputPin::GetAllocator(allocator);
  }
  HRESULT Receive(MediaSample* sample) override {
    HRESULT hr = CheckStreaming();
    if (hr != S_OK) return hr;
    hr = owner_->Transform(sample);
    if (hr != S_OK) return Failed(hr) ? hr : S_OK;
    return owner_->Output()->IsConnected() ? owner_->Output()->Deliver(sample) : S_OK;
  }
  HRESULT EndOfStream() override {
    return owner_->Output()->IsConnected() ? owner_->Output()->DeliverEndOfStream() : S_OK;
  }
  HRESULT BeginFlush() override {
    InputPin::BeginFlush();
    return owner_->Output()->IsConnected() ? owner_->Output()->DeliverBeginFlush() : S_OK;
  }
  HRESULT EndFlush() override {
    InputPin::EndFlush();
    return owner_->Output()->IsConnected() ? owner_->Output()->DeliverEndFlush() : S_OK;
  }

 protected:
  HRESULT SetMediaType(const MediaType& type) override {
    InputPin::SetMediaType(type);
    owner_->InputTypeSet(type);
    return S_OK;
  }

 private:
  TransformInPlaceFilter* owner_;
};

class TransformInPlaceFilter::Out : public OutputPin {
 public:
  Out(TransformInPlaceFilter* filter, const char* name) : OutputPin(filter, name), owner_(filter) {}

  // The output offers and takes only the input's type.
  HRESULT GetMediaType(int index, MediaType* type) override {
    if (type == nullptr) return E_POINTER;
    if (index != 0) return VFW_S_NO_MORE_ITEMS;
    return owner_->input_->ConnectionMediaType(type) == S_OK ? S_OK : VFW_S_NO_MORE_ITEMS;
  }
  HRESULT CheckMediaType(const MediaType& type) override {
    MediaType in;
    if (owner_->input_->ConnectionMediaType(&in) != S_OK) return VFW_E_NOT_CONNECTED;
    const bool same = in.majorType == type.majorType && in.subType == type.subType &&
                      in.formatType == type.formatType && in.format == type.format;
    return same ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }

 protected:
  // Samples pass through in the buffers the pin upstream fills: nothing to allocate.
  HRESULT DecideAllocator(InputPin*) override { return S_OK; }

 private:
  TransformInPlaceFilter* owner_;
};

TransformInPlaceFilter::TransformInPlaceFilter(const char* inputName, const char* outputName)
    : input_(new In(this, inputName)), output_(new Out(this, outputName)) {}

TransformInPlaceFilter::~TransformInPlaceFilter() {
  DetachPins();
  delete input_;
  delete output_;
}

GraphPin* TransformInPlaceFilter::GetPin(int index) {
  return index == 0 ? static_cast<GraphPin*>(input_) : index == 1 ? static_cast<GraphPin*>(output_) : nullptr;
}

InputPin* TransformInPlaceFilter::Input() const { return input_; }
OutputPin* TransformInPlaceFilter::Output() const { return output_; }

// --- the renderer-shaped sink ---

class RendererFilter::In : public InputPin {
 public:
  In(RendererFilter* filter, const char* name) : InputPin(filter, name), owner_(filter) {}
  HRESULT CheckMediaType(const MediaType& type) override { return owner_->CheckMediaType(type); }
  HRESULT Receive(MediaSample* sample) override { return owner_->ReceiveSample(sample); }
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
    const HRESULT hr = owner_->SetMediaType(type);
    if (Succeeded(hr)) InputPin::SetMediaType(type);
    return hr;
  }

 private:
  RendererFilter* owner_;
};

RendererFilter::RendererFilter(const char* pinName, bool scheduled)
    : input_(new In(this, pinName)), scheduled_(scheduled) {}

RendererFilter::~RendererFilter() {
  DetachPins();
  delete input_;
}

GraphPin* RendererFilter::GetPin(int index) { return index == 0 ? input_ : nullptr; }

// Each change of state is published under the wait lock, so that a sample waiting in
// the paused state never misses it.
HRESULT RendererFilter::Stop() {
  const HRESULT hr = GraphFilter::Stop();
  {
    std::lock_guard<std::mutex> guard(waitMutex_);
    endOfStream_ = false;
    completeSent_ = false;
    rendered_ = false;
    lastStop_ = 0;
  }
  stateChanged_.notify_all();
  return hr;
}

bool RendererFilter::EndOfStreamReceived() {
  std::lock_guard<std::mutex> guard(waitMutex_);
  return endOfStream_;
}

HRESULT RendererFilter::Pause() {
  const HRESULT hr = GraphFilter::Pause();
  { std::lock_guard<std::mutex> guard(waitMutex_); }
  stateChanged_.notify_all();
  return hr;
}

HRESULT RendererFilter::Run(int64_t start) {
  const HRESULT hr = GraphFilter::Run(start);
  bool send = false;
  {
    std::lock_guard<std::mutex> guard(waitMutex_);
    // An end that came while paused is announced once running; a scheduled renderer's
    // streaming thread announces it itself when its time comes.
    if (Succeeded(hr) && !scheduled_ && endOfStream_ && !completeSent_) send = completeSent_ = true;
  }
  stateChanged_.notify_all();
  if (send) NotifyEvent(EC_COMPLETE, S_OK, reinterpret_cast<intptr_t>(this));
  return hr;
}

namespace {

// Longest real wait for a sample's time before the clock is read again: the clock may be
// the tests' manual clock, which moves without waking anyone.
constexpr int64_t kClockPollUnits = 50'000;  // 5 ms

}  // namespace

template <class Gone>
bool RendererFilter::WaitUntilDue(std::unique_lock<std::mutex>& lock, int64_t due, Gone gone) {
  for (;;) {
    const FilterState state = State();
    if (state == FilterState::Stopped || flushing_ || gone()) return false;
    if (state == FilterState::Running) {
      // The start is read afresh on each pass: a pause and a run move it.
      const int64_t wait = StartTime() + due - GraphClockNow();
      if (wait <= 0) return true;
      stateChanged_.wait_for(lock, std::chrono::microseconds(std::min(wait, kClockPollUnits) / 10 + 1));
    } else {
      stateChanged_.wait(lock);
    }
  }
}

HRESULT RendererFilter::ReceiveSample(MediaSample* sample) {
  if (sample == nullptr) return E_POINTER;
  int64_t start = 0, stop = 0;
  const bool timed = scheduled_ && Succeeded(sample->GetTime(&start, &stop));
  {
    std::unique_lock<std::mutex> lock(waitMutex_);
    if (State() == FilterState::Stopped) return VFW_E_WRONG_STATE;
    // A sample without times is due at once; so is the first picture of a paused graph.
    const bool poster = scheduled_ && !rendered_ && State() == FilterState::Paused && !flushing_;
    if (!poster && !WaitUntilDue(lock, timed ? start : INT64_MIN / 2, [this] { return endOfStream_; })) {
      return State() == FilterState::Stopped ? VFW_E_WRONG_STATE : S_FALSE;
    }
    rendered_ = true;
    if (timed && stop > lastStop_) lastStop_ = stop;
  }
  return DoRenderSample(sample);
}

HRESULT RendererFilter::ReceiveEndOfStream() {
  bool send = false;
  {
    std::unique_lock<std::mutex> lock(waitMutex_);
    if (State() == FilterState::Stopped) return VFW_E_WRONG_STATE;
    if (flushing_) return S_OK;
    endOfStream_ = true;
    if (scheduled_) {
      // The streaming thread waits for the last sample's end; a stop or a flush ends the
      // wait, and the end of the stream with it.
      send = WaitUntilDue(lock, lastStop_, [this] { return !endOfStream_ || completeSent_; });
      if (send) completeSent_ = true;
    } else if (State() == FilterState::Running && !completeSent_) {
      send = completeSent_ = true;
    }
  }
  if (send) NotifyEvent(EC_COMPLETE, S_OK, reinterpret_cast<intptr_t>(this));
  return S_OK;
}

void RendererFilter::Flush(bool begin) {
  {
    std::lock_guard<std::mutex> guard(waitMutex_);
    flushing_ = begin;
    if (begin) {
      endOfStream_ = false;
      completeSent_ = false;
      rendered_ = false;
      lastStop_ = 0;
    }
  }
  stateChanged_.notify_all();
}

}  // namespace plat
