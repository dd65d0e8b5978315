// The sample grabber: a transform in place that checks the type it is offered and
// hands each sample to a callback.
#include "media/core/memory.h"
#include "media/sound/mp3_graph_filters.h"

using namespace plat;

namespace {

// The one buffer of a delivery block that the caller owns.
class GrabberAllocator : public MemoryAllocator {
 public:
  // The allocator does not own `block`, and FreeStorage does nothing with it, so the caller must
  // keep it alive while connected pins can hand out samples from it.
  GrabberAllocator(uint8_t* block, int32_t size) : block_(block), size_(size) {}

  HRESULT SetProperties(const AllocatorProperties&, AllocatorProperties* actual) override {
    // The requested properties are ignored: the base is always asked for one buffer of `size_`
    // bytes, the single buffer that SetDeliveryBuffer insists on.
    return MemoryAllocator::SetProperties(AllocatorProperties{1, size_, 1, 0}, actual);
  }

  // Nothrow allocation through QZ_ALLOC, so SetDeliveryBuffer sees nullptr and answers
  // E_OUTOFMEMORY instead of catching an exception.
  static void* operator new(size_t size, const std::nothrow_t&) noexcept { return QZ_ALLOC(size); }
  static void operator delete(void* p) noexcept { QZ_FREE(p); }
  static void operator delete(void* p, const std::nothrow_t&) noexcept { QZ_FREE(p); }

 protected:
  // Hands out the caller's block for any request of up to `size_` bytes and refuses a larger one
  // with nullptr; no memory is allocated.
  uint8_t* AllocateStorage(const AllocatorProperties&, size_t bytes) override {
    return bytes <= size_t(size_) ? block_ : nullptr;
  }
  void FreeStorage(uint8_t*) override {}

 private:
  uint8_t* block_;
  int32_t size_;
};

}  // namespace

void* CSampleGrabber::operator new(size_t size, const std::nothrow_t&) noexcept { return QZ_ALLOC(size); }
void CSampleGrabber::operator delete(void* p) noexcept { QZ_FREE(p); }
void CSampleGrabber::operator delete(void* p, const std::nothrow_t&) noexcept { QZ_FREE(p); }

CSampleGrabber::CSampleGrabber() : TransformInPlaceFilter("SampleGrabberInputPin", "Output") {}

// The first argument is ignored. `result`, when given, gets S_OK, or E_OUTOFMEMORY together with a
// null return.
CSampleGrabber* CreateSampleGrabber(void*, HRESULT* result) {
  CSampleGrabber* grabber = new (std::nothrow) CSampleGrabber;
  if (result != nullptr) *result = grabber != nullptr ? S_OK : E_OUTOFMEMORY;
  return grabber;
}

void DeleteSampleGrabber(CSampleGrabber* grabber) {
  // Drops a reference instead of deleting, so pins or graphs still holding the filter keep it
  // alive.
  if (grabber != nullptr) grabber->Release();
}

// Only the major, sub and format types are kept. A null `type` leaves `accepted_`
// value-initialised, and CheckInputType compares offered types against that.
HRESULT CSampleGrabber::SetAcceptedMediaType(const MediaType* type) {
  std::lock_guard<std::mutex> guard(lock_);
  accepted_ = MediaType{};
  if (type != nullptr) {
    accepted_.majorType = type->majorType;
    accepted_.subType = type->subType;
    accepted_.formatType = type->formatType;
  }
  return S_OK;
}

HRESULT CSampleGrabber::GetConnectedMediaType(MediaType* type) {
  if (type == nullptr) return E_POINTER;
  return Input()->ConnectionMediaType(type);
}

// Both are set under `lock_`, so Transform never calls a callback with another callback's `user`.
HRESULT CSampleGrabber::SetCallback(SampleGrabberCallback callback, void* user) {
  std::lock_guard<std::mutex> guard(lock_);
  callback_ = callback;
  user_ = user;
  return S_OK;
}

HRESULT CSampleGrabber::SetDeliveryBuffer(const AllocatorProperties& properties, uint8_t* block) {
  // The buffer count is checked first, so `buffers` 2 fails even with a null block.
  if (properties.buffers != 1) return E_INVALIDARG;
  // The allocator can only be swapped before either pin connects. A null block removes it.
  if (Input()->IsConnected() || Output()->IsConnected()) return VFW_E_ALREADY_CONNECTED;
  if (block == nullptr) {
    delivery_.Reset();
    return S_OK;
  }
  if (properties.bufferSize < 1) return E_INVALIDARG;
  delivery_ = Ref<MemoryAllocator>::Adopt(new (std::nothrow) GrabberAllocator(block, properties.bufferSize));
  return delivery_ ? S_OK : E_OUTOFMEMORY;
}

HRESULT CSampleGrabber::CheckInputType(const MediaType& type) {
  std::lock_guard<std::mutex> guard(lock_);
  // Runs under `lock_` because SetAcceptedMediaType may rewrite `accepted_` from another thread.
  return MediaTypeMatches(type, accepted_) ? S_OK : kGrabberTypeRefused;
}

void CSampleGrabber::InputTypeSet(const MediaType&) {
  std::lock_guard<std::mutex> guard(lock_);
  typeChanged_ = true;
}

HRESULT CSampleGrabber::Transform(MediaSample* sample) {
  std::lock_guard<std::mutex> guard(lock_);
  if (callback_ == nullptr) return S_OK;
  int64_t start = 0, stop = 0;
  sample->GetTime(&start, &stop);
  const int64_t offset = StartTime();
  start += offset;
  stop += offset;
  const int changed = typeChanged_ ? 1 : 0;
  typeChanged_ = false;
  return callback_(sample, &start, &stop, changed, user_);
}

// Returns the first pin of `direction` with one reference added for the caller to release. Returns
// nullptr for a null filter or when no pin matches.
GraphPin* FindFilterPin(GraphFilter* filter, PinDirection direction) {
  if (filter == nullptr) return nullptr;
  for (int i = 0, n = filter->PinCount(); i < n; ++i) {
    GraphPin* pin = filter->GetPin(i);
    if (pin != nullptr && pin->Direction() == direction) {
      pin->AddRef();
      return pin;
    }
  }
  return nullptr;
}
