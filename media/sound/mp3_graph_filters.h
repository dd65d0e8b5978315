// The filters that carry an MP3 file image through a filter graph: a memory stream, the
// memory reader that serves it as an MPEG-1 audio byte stream to be pulled, and the
// sample grabber that hands every decoded PCM sample to a callback.
//
// The objects are the library's own and live in the tracked allocator; the graph's
// objects are counted (filter_graph.h): the makers give one reference to the caller.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <new>

#include "media/platform/filter_graph.h"
#include "media/platform/sync.h"
#include "media/platform/thread.h"

// --- the memory stream ---

// The rate that means "no pacing".
inline constexpr uint32_t kMemStreamUnpaced = 0xFFFFFFFFu;

// A block of memory read as a stream, optionally paced: with a rate in kilobytes a
// second, bytes become readable as time passes from the stream's creation.
class CMemStream {
 public:
  CMemStream(const uint8_t* data, int64_t length, uint32_t rateKilobytes);

  // S_FALSE, and no move, beyond the length.
  plat::HRESULT SetPointer(int64_t position);
  // Reads at the position, cut at the end; waits first until a paced stream has let the
  // bytes through. Under the stream's lock.
  plat::HRESULT Read(uint8_t* buffer, int32_t bytes, int32_t* bytesRead);
  // The total length, and what a paced stream has let through so far (all of it
  // without pacing).
  int64_t Size(int64_t* available);
  void Lock() { lock_.Enter(); }
  void Unlock() { lock_.Leave(); }
  // Reads need no alignment.
  int32_t Alignment() const { return 1; }

  static void* operator new(size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* p) noexcept;
  static void operator delete(void* p, const std::nothrow_t&) noexcept;

 private:
  plat::CriticalSection lock_;
  const uint8_t* data_;
  int64_t length_;
  int64_t position_ = 0;
  uint32_t rate_;
  uint32_t createdAt_;
};

// Null when memory runs out. The data stay the caller's.
CMemStream* CreateMemStream(const uint8_t* data, int64_t length, uint32_t rateKilobytes);
void DeleteMemStream(CMemStream* stream);

// --- the memory reader ---

// A source that serves a memory stream through its one output pin ("Output") by
// pulling, with a queue of read requests served by a worker thread of its own.
class CMemReader : public plat::PullSourceFilter {
 public:
  CMemReader(CMemStream* stream, const plat::MediaType& type);

  // Stopping ends the worker thread; the next request starts it again.
  plat::HRESULT Stop() override;

  plat::HRESULT RequestAllocator(plat::MemoryAllocator* preferred, const plat::AllocatorProperties& properties,
                                 plat::MemoryAllocator** actual) override;
  plat::HRESULT Request(plat::MediaSample* sample, uintptr_t user) override;
  plat::HRESULT WaitForNext(uint32_t timeoutMs, plat::MediaSample** sample, uintptr_t* user) override;
  plat::HRESULT SyncReadAligned(plat::MediaSample* sample) override;
  plat::HRESULT SyncRead(int64_t position, int32_t length, uint8_t* buffer) override;
  plat::HRESULT Length(int64_t* total, int64_t* available) override;
  plat::HRESULT BeginFlush() override;
  plat::HRESULT EndFlush() override;

  // The alignment that requests and reads must keep: the chosen allocator's.
  int32_t Alignment() const { return align_; }

  static void* operator new(size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* p) noexcept;
  static void operator delete(void* p, const std::nothrow_t&) noexcept;

 protected:
  ~CMemReader() override;

 private:
  struct ReadRequest {
    int64_t position;
    int32_t length;
    uint8_t* buffer;
    plat::MediaSample* sample;
    uintptr_t user;
    int32_t bytesRead;
    plat::HRESULT result;
  };

  static uint32_t WorkerEntry(void* self);
  void Worker();
  void CloseWorker();
  // Reads a request from the stream; its result and bytes read.
  void Complete(ReadRequest* request);
  bool IsAligned(int64_t n) const { return n % align_ == 0; }

  CMemStream* stream_;
  int32_t align_;
  std::mutex queueLock_;
  std::deque<ReadRequest> pending_;
  std::deque<ReadRequest> finished_;
  std::condition_variable work_;      // a request is pending, or the worker must leave
  std::condition_variable done_;      // a request has finished, or a flush began
  std::condition_variable allDone_;   // none is in service any more while a flush waits
  bool flushing_ = false;
  bool flushWaiting_ = false;
  int inService_ = 0;
  bool exit_ = false;
  plat::Thread worker_;
  bool workerStarted_ = false;
};

// The reader over the stream with its one type; null with E_OUTOFMEMORY in `result`
// when memory runs out.
CMemReader* CreateMemReader(CMemStream* stream, const plat::MediaType& type, plat::HRESULT* result);

// --- the sample grabber ---

// The type refusal of the grabber's input.
inline constexpr plat::HRESULT kGrabberTypeRefused = static_cast<int32_t>(0x80040248u);

// Called with each sample on the streaming thread: the sample, its start and stop times
// with the stream time offset added, whether the media type changed since the last
// call, and the user pointer. Its result goes back upstream.
using SampleGrabberCallback = plat::HRESULT (*)(plat::MediaSample* sample, int64_t* start, int64_t* stop,
                                                int typeChanged, void* user);

class CSampleGrabber : public plat::TransformInPlaceFilter {
 public:
  CSampleGrabber();

  // The type the input takes: each non-null id must match; null takes anything.
  plat::HRESULT SetAcceptedMediaType(const plat::MediaType* type);
  // VFW_E_NOT_CONNECTED while the input is not connected.
  plat::HRESULT GetConnectedMediaType(plat::MediaType* type);
  plat::HRESULT SetCallback(SampleGrabberCallback callback, void* user);
  // Samples are delivered into the caller's block: one buffer (count 1) of the block's
  // size; refused while a pin is connected. A null block goes back to the usual buffers.
  plat::HRESULT SetDeliveryBuffer(const plat::AllocatorProperties& properties, uint8_t* block);

  static void* operator new(size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* p) noexcept;
  static void operator delete(void* p, const std::nothrow_t&) noexcept;

 protected:
  ~CSampleGrabber() override = default;
  plat::HRESULT CheckInputType(const plat::MediaType& type) override;
  plat::HRESULT Transform(plat::MediaSample* sample) override;
  void InputTypeSet(const plat::MediaType& type) override;
  plat::MemoryAllocator* InputAllocator() override { return delivery_.get(); }

 private:
  std::mutex lock_;
  plat::MediaType accepted_;
  SampleGrabberCallback callback_ = nullptr;
  void* user_ = nullptr;
  bool typeChanged_ = false;
  plat::Ref<plat::MemoryAllocator> delivery_;
};

// `outer` is not used: no object here is made part of another. Null with
// E_OUTOFMEMORY in `result` when memory runs out.
CSampleGrabber* CreateSampleGrabber(void* outer, plat::HRESULT* result);
void DeleteSampleGrabber(CSampleGrabber* grabber);

// The first pin of the direction, referenced; null when there is none.
plat::GraphPin* FindFilterPin(plat::GraphFilter* filter, plat::PinDirection direction);

// --- the conversion's callback ---

struct SoundDecoderState;

// The PCM block of a conversion grows in steps of this size.
inline constexpr int64_t kGrabbedPcmStep = 0x100000;

// The grabber callback of ConvertMp3ByGraph (`user` is the decoder state): appends the
// sample's bytes to the state's PCM block, growing it by whole steps until they fit.
// When memory runs out the block is freed and later samples are ignored. Always S_OK.
plat::HRESULT AppendGrabbedPcm(plat::MediaSample* sample, int64_t* start, int64_t* stop, int typeChanged,
                               void* user);
