// The filter graph ("minigraph"): a small media pipeline in the shape that the library's
// MP3 conversion and movie code expect of the platform's filter graphs. Filters with
// input and output pins are connected by agreeing on a media type; a graph holds them,
// builds chains by rendering an output pin (or a file) through small registries of
// filters, and runs, pauses and stops them together. Samples travel on the filters' own
// streaming threads: a source either pushes them, or its output pin is read by pulling
// (the pin offers the AsyncReader interface and the filter downstream drives it).
//
// Objects are reference counted. A new object holds one reference for its maker; a pin
// counts on its filter's count; a graph holds a reference on every filter it contains.
// Results are HRESULTs with the platform's values: 0 and other non-negative values are
// success, negative values failures.
//
// The graph's clock is the steady clock (clock.h; the manual clock in tests) in 100 ns
// units. The graph's position is the running time on it, and a video renderer presents
// each sample when the clock reaches the sample's start; every other filter runs as fast
// as its sources and sinks allow. A filter runs with the clock time at which stream time
// 0 falls: the start of the run, moved on by the time spent paused, and stream time
// begins at 0 again after a stop or a move of the position. Stop returns only when every
// streaming thread and worker thread of its filters has ended.
//
// The bases the library's own filters build on are here too: a source whose one output
// pin is read by pulling, a transform that works in place, a renderer-shaped sink, a
// video renderer that presents by the clock, and the memory allocator. So are the
// platform's filters: a movie source over the platform's demuxers (the product's source
// registry), an MPEG audio decoder over the audio codec layer and the video and audio
// decoders of movie streams (its transform registry), a null renderer, and an audio
// renderer that plays PCM through the sound device and ends audio chains nothing else
// takes.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "media/platform/sync.h"
#include "media/platform/thread.h"

namespace plat {

struct SoundDevice;

using HRESULT = int32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<int32_t>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<int32_t>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<int32_t>(0x80004003u);
constexpr HRESULT E_ABORT = static_cast<int32_t>(0x80004004u);
constexpr HRESULT E_FAIL = static_cast<int32_t>(0x80004005u);
constexpr HRESULT E_UNEXPECTED = static_cast<int32_t>(0x8000FFFFu);
constexpr HRESULT E_OUTOFMEMORY = static_cast<int32_t>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<int32_t>(0x80070057u);
// A file that does not exist or cannot be opened.
constexpr HRESULT kFileNotFound = static_cast<int32_t>(0x80070002u);
// The system could not make a thread (not enough memory).
constexpr HRESULT kThreadNotCreated = static_cast<int32_t>(0x80070008u);
constexpr HRESULT VFW_S_NO_MORE_ITEMS = 0x00040103;
constexpr HRESULT VFW_S_PARTIAL_RENDER = 0x00040242;
constexpr HRESULT VFW_E_ALREADY_CONNECTED = static_cast<int32_t>(0x80040204u);
constexpr HRESULT VFW_E_NO_ACCEPTABLE_TYPES = static_cast<int32_t>(0x80040207u);
constexpr HRESULT VFW_E_INVALID_DIRECTION = static_cast<int32_t>(0x80040208u);
constexpr HRESULT VFW_E_NOT_CONNECTED = static_cast<int32_t>(0x80040209u);
constexpr HRESULT VFW_E_NO_ALLOCATOR = static_cast<int32_t>(0x8004020Au);
constexpr HRESULT VFW_E_BUFFER_OVERFLOW = static_cast<int32_t>(0x8004020Du);
constexpr HRESULT VFW_E_BADALIGN = static_cast<int32_t>(0x8004020Eu);
constexpr HRESULT VFW_E_ALREADY_COMMITTED = static_cast<int32_t>(0x8004020Fu);
constexpr HRESULT VFW_E_BUFFERS_OUTSTANDING = static_cast<int32_t>(0x80040210u);
constexpr HRESULT VFW_E_NOT_COMMITTED = static_cast<int32_t>(0x80040211u);
constexpr HRESULT VFW_E_SIZENOTSET = static_cast<int32_t>(0x80040212u);
constexpr HRESULT VFW_E_NOT_FOUND = static_cast<int32_t>(0x80040216u);
constexpr HRESULT VFW_E_CANNOT_CONNECT = static_cast<int32_t>(0x80040217u);
constexpr HRESULT VFW_E_CANNOT_RENDER = static_cast<int32_t>(0x80040218u);
constexpr HRESULT VFW_E_NOT_STOPPED = static_cast<int32_t>(0x80040224u);
constexpr HRESULT VFW_E_WRONG_STATE = static_cast<int32_t>(0x80040227u);
constexpr HRESULT VFW_E_TYPE_NOT_ACCEPTED = static_cast<int32_t>(0x8004022Au);
constexpr HRESULT VFW_E_TIMEOUT = static_cast<int32_t>(0x8004022Eu);
constexpr HRESULT VFW_E_SAMPLE_TIME_NOT_SET = static_cast<int32_t>(0x80040249u);
constexpr HRESULT VFW_E_UNSUPPORTED_STREAM = static_cast<int32_t>(0x80040265u);

inline bool Succeeded(HRESULT hr) { return hr >= 0; }
inline bool Failed(HRESULT hr) { return hr < 0; }

// The graph's clock: the steady clock in 100 ns units.
int64_t GraphClockNow();

// Event codes that filters send the graph.
constexpr int32_t EC_COMPLETE = 1;    // a sink has had the end of its stream
constexpr int32_t EC_ERRORABORT = 3;  // streaming stopped on an error (parameter 1: the HRESULT)

// Times and positions: 100 ns units.
constexpr int64_t kUnitsPerSecond = 10'000'000;

// --- reference counting ---

class GraphObject {
 public:
  GraphObject() = default;
  GraphObject(const GraphObject&) = delete;
  GraphObject& operator=(const GraphObject&) = delete;
  void AddRef() { refs_.fetch_add(1, std::memory_order_relaxed); }
  void Release() {
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }

 protected:
  virtual ~GraphObject() = default;

 private:
  std::atomic<int32_t> refs_{1};
};

// A counted reference; Adopt takes over the maker's reference.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* p) : p_(p) {  // NOLINT: a plain pointer is referenced anew
    if (p_ != nullptr) p_->AddRef();
  }
  Ref(const Ref& other) : Ref(other.p_) {}
  Ref(Ref&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
  ~Ref() { Reset(); }
  Ref& operator=(Ref other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  static Ref Adopt(T* p) {
    Ref r;
    r.p_ = p;
    return r;
  }
  void Reset() {
    if (p_ != nullptr) p_->Release();
    p_ = nullptr;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// --- media types ---

// An identifier of a kind of media, a subtype or a format layout, compared by identity.
// Where a pattern is wanted, null matches any.
struct MediaTypeIdTag {
  const char* name;
};
using MediaTypeId = const MediaTypeIdTag*;

inline constexpr MediaTypeIdTag kStreamTag{"Stream"};
inline constexpr MediaTypeIdTag kAudioTag{"Audio"};
inline constexpr MediaTypeIdTag kMpeg1AudioTag{"MPEG1Audio"};
inline constexpr MediaTypeIdTag kPcmTag{"PCM"};
inline constexpr MediaTypeIdTag kWaveFormatExTag{"WaveFormatEx"};
inline constexpr MediaTypeId MEDIATYPE_Stream = &kStreamTag;  // a byte stream read by pulling
inline constexpr MediaTypeId MEDIATYPE_Audio = &kAudioTag;
inline constexpr MediaTypeId MEDIASUBTYPE_MPEG1Audio = &kMpeg1AudioTag;
inline constexpr MediaTypeId MEDIASUBTYPE_PCM = &kPcmTag;
// Format bytes: the 18-byte wave format (tag, channels, rate, average bytes a second,
// block align, bits, extra size; little-endian) and its extra bytes.
inline constexpr MediaTypeId FORMAT_WaveFormatEx = &kWaveFormatExTag;

inline constexpr MediaTypeIdTag kVideoTag{"Video"};
inline constexpr MediaTypeIdTag kRgb24Tag{"RGB24"};
inline constexpr MediaTypeIdTag kRgb32Tag{"RGB32"};
inline constexpr MediaTypeIdTag kVideoInfoTag{"VideoInfo"};
inline constexpr MediaTypeId MEDIATYPE_Video = &kVideoTag;
// Uncompressed bitmaps: 3 bytes a pixel (blue, green, red) and 4 (blue, green, red, unused),
// rows padded to 4 bytes.
inline constexpr MediaTypeId MEDIASUBTYPE_RGB24 = &kRgb24Tag;
inline constexpr MediaTypeId MEDIASUBTYPE_RGB32 = &kRgb32Tag;
// Format bytes: the 88-byte video header (source and target rectangles, bit rate, error
// rate, average time per frame, then the 40-byte bitmap header: size, width, height,
// planes, bit count, compression, image size, two resolutions, two colour counts;
// little-endian). A positive height is a bitmap stored bottom row first.
inline constexpr MediaTypeId FORMAT_VideoInfo = &kVideoInfoTag;

struct MediaType {
  MediaTypeId majorType = nullptr;
  MediaTypeId subType = nullptr;
  MediaTypeId formatType = nullptr;
  std::vector<uint8_t> format;
};

// True when every non-null id of the pattern equals the type's.
bool MediaTypeMatches(const MediaType& type, const MediaType& pattern);
// An audio/PCM type with its wave format.
MediaType MakePcmMediaType(int channels, int rate, int bits);

constexpr size_t kVideoInfoBytes = 88;
// What the video header says of the pictures.
struct VideoInfo {
  int64_t averageTimePerFrame;  // 100 ns units
  int32_t width;
  int32_t height;  // as stored: positive bottom row first, negative top row first
  uint16_t bitCount;
  uint32_t imageSize;
};
// A video type of the subtype with its header: 24 bits for RGB24, 32 for RGB32; the image
// size is a padded row times the height.
MediaType MakeVideoMediaType(MediaTypeId subType, int32_t width, int32_t height, int64_t averageTimePerFrame);
// The header of a type whose format is FORMAT_VideoInfo; false for another format or a
// format block shorter than the header.
bool ReadVideoInfo(const MediaType& type, VideoInfo* info);

// The packets of one compressed stream of a movie file, as the movie source gives them:
// video or audio major type, this subtype, and a format block that only the platform's
// movie decoders read (the stream's codec and its parameters).
inline constexpr MediaTypeIdTag kCodecPacketsTag{"CodecPackets"};
inline constexpr MediaTypeIdTag kCodecParametersTag{"CodecParameters"};
inline constexpr MediaTypeId MEDIASUBTYPE_CodecPackets = &kCodecPacketsTag;
inline constexpr MediaTypeId FORMAT_CodecParameters = &kCodecParametersTag;

// --- samples and allocators ---

class MemoryAllocator;

// A buffer of an allocator with the data placed in it. A sample goes back to its
// allocator when its last reference is released.
class MediaSample {
 public:
  void AddRef() { refs_.fetch_add(1, std::memory_order_relaxed); }
  void Release();
  uint8_t* Pointer() const { return buffer_; }
  int32_t Size() const { return size_; }
  int32_t ActualDataLength() const { return length_; }
  // VFW_E_BUFFER_OVERFLOW beyond the buffer (and for a negative length).
  HRESULT SetActualDataLength(int32_t length);
  // VFW_E_SAMPLE_TIME_NOT_SET when no time was given.
  HRESULT GetTime(int64_t* start, int64_t* stop) const;
  void SetTime(int64_t start, int64_t stop);
  void ClearTime() { timeValid_ = false; }

 private:
  friend class MemoryAllocator;
  MediaSample(MemoryAllocator* owner, uint8_t* buffer, int32_t size) : owner_(owner), buffer_(buffer), size_(size) {}

  MemoryAllocator* owner_;
  uint8_t* buffer_;
  int32_t size_;
  int32_t length_ = 0;
  int64_t start_ = 0;
  int64_t stop_ = 0;
  bool timeValid_ = false;
  std::atomic<int32_t> refs_{0};
};

struct AllocatorProperties {
  int32_t buffers = 0;
  int32_t bufferSize = 0;
  int32_t align = 0;  // a power of two; 0 counts as 1
  int32_t prefix = 0;
};

// Buffers of one size, handed out as samples. A sample that is out holds a reference on
// its allocator.
class MemoryAllocator : public GraphObject {
 public:
  static Ref<MemoryAllocator> Create();

  // Takes the wanted counts and reports the ones it will make; refused while committed
  // or while samples are out.
  virtual HRESULT SetProperties(const AllocatorProperties& request, AllocatorProperties* actual);
  HRESULT GetProperties(AllocatorProperties* properties);
  // Makes the buffers (VFW_E_SIZENOTSET before SetProperties).
  HRESULT Commit();
  // From now on GetBuffer fails, waiters included; the buffers go once all are back.
  HRESULT Decommit();
  // Waits for a free buffer; VFW_E_NOT_COMMITTED when not committed.
  HRESULT GetBuffer(MediaSample** sample);

 protected:
  MemoryAllocator() = default;
  ~MemoryAllocator() override;
  // The storage of all buffers: count × (prefix + size, rounded up to the alignment),
  // aligned. An allocator over a caller's block overrides both.
  virtual uint8_t* AllocateStorage(const AllocatorProperties& p, size_t bytes);
  virtual void FreeStorage(uint8_t* storage);

 private:
  friend class MediaSample;
  void ReturnSample(MediaSample* sample);
  void FreeBuffersLocked();

  std::mutex mutex_;
  std::condition_variable freed_;
  AllocatorProperties properties_;
  bool propertiesSet_ = false;
  bool committed_ = false;
  uint8_t* storage_ = nullptr;
  void* storageBase_ = nullptr;
  std::vector<MediaSample*> samples_;
  std::vector<MediaSample*> free_;
  int32_t outstanding_ = 0;
};

// --- pins ---

class GraphFilter;
class FilterGraph;
class InputPin;

enum class PinDirection { Input, Output };

// The pull interface of an output pin whose data the pin downstream reads itself.
// Sample times name byte positions × kUnitsPerSecond.
class AsyncReader {
 public:
  // Agrees buffers for requests: keeps `preferred` when it suits the reader, else makes
  // an allocator of its own; the allocator chosen, with its properties set.
  virtual HRESULT RequestAllocator(MemoryAllocator* preferred, const AllocatorProperties& properties,
                                   MemoryAllocator** actual) = 0;
  // Queues a read into the sample, of the bytes its times name.
  virtual HRESULT Request(MediaSample* sample, uintptr_t user) = 0;
  // The next finished request with its sample and user word; VFW_E_TIMEOUT when none
  // finished in time.
  virtual HRESULT WaitForNext(uint32_t timeoutMs, MediaSample** sample, uintptr_t* user) = 0;
  // Reads at once on the calling thread.
  virtual HRESULT SyncReadAligned(MediaSample* sample) = 0;
  virtual HRESULT SyncRead(int64_t position, int32_t length, uint8_t* buffer) = 0;
  virtual HRESULT Length(int64_t* total, int64_t* available) = 0;
  // Aborts the queued requests and refuses new ones until EndFlush.
  virtual HRESULT BeginFlush() = 0;
  virtual HRESULT EndFlush() = 0;

 protected:
  ~AsyncReader() = default;
};

class GraphPin {
 public:
  GraphPin(GraphFilter* filter, PinDirection direction, const char* name);
  virtual ~GraphPin() = default;
  GraphPin(const GraphPin&) = delete;
  GraphPin& operator=(const GraphPin&) = delete;

  // A pin lives as long as its filter.
  void AddRef();
  void Release();

  GraphFilter* Filter() const { return filter_; }
  PinDirection Direction() const { return direction_; }
  const char* Name() const { return name_.c_str(); }
  GraphPin* ConnectedTo() const { return connected_; }
  bool IsConnected() const { return connected_ != nullptr; }
  // VFW_E_NOT_CONNECTED while not connected.
  HRESULT ConnectionMediaType(MediaType* type) const;

  // The types the pin proposes, from index 0; VFW_S_NO_MORE_ITEMS past the last.
  virtual HRESULT GetMediaType(int index, MediaType* type);
  // S_OK when the pin takes the type.
  virtual HRESULT CheckMediaType(const MediaType& type) = 0;
  // Breaks this end of the connection only.
  virtual HRESULT Disconnect();
  // The pull interface of an output pin that is read by pulling; null for others.
  virtual AsyncReader* QueryAsyncReader() { return nullptr; }

 protected:
  friend class GraphFilter;
  friend class OutputPin;
  friend class InputPin;
  virtual HRESULT SetMediaType(const MediaType& type);
  // After both ends hold the type: the last step of a connection (allocators, the pull
  // interface); a failure undoes the connection.
  virtual HRESULT CompleteConnect(GraphPin* other) { return S_OK; }
  virtual void BreakConnect() {}
  // As the filter leaves and enters the stopped state (connected pins only).
  virtual HRESULT Active() { return S_OK; }
  virtual HRESULT Inactive() { return S_OK; }

  GraphFilter* filter_;
  PinDirection direction_;
  std::string name_;
  GraphPin* connected_ = nullptr;
  MediaType type_;
};

class InputPin : public GraphPin {
 public:
  InputPin(GraphFilter* filter, const char* name) : GraphPin(filter, PinDirection::Input, name) {}

  // The input side of a connection: checks the type and the filter's state.
  HRESULT ReceiveConnection(GraphPin* connector, const MediaType& type);

  // Streaming, on the upstream filter's thread. The base refuses while the filter is
  // stopped (VFW_E_WRONG_STATE) and drops samples while flushing (S_FALSE).
  virtual HRESULT Receive(MediaSample* sample);
  virtual HRESULT EndOfStream() { return S_OK; }
  virtual HRESULT BeginFlush();
  virtual HRESULT EndFlush();

  // Allocator negotiation: the pin's own allocator, made on first use, and the one the
  // upstream pin has chosen.
  virtual HRESULT GetAllocator(MemoryAllocator** allocator);
  virtual HRESULT NotifyAllocator(MemoryAllocator* allocator, bool readOnly);
  virtual void GetAllocatorRequirements(AllocatorProperties* properties) {}
  bool IsFlushing() const { return flushing_.load(std::memory_order_acquire); }

 protected:
  // S_OK while samples may come, VFW_E_WRONG_STATE when stopped, S_FALSE while flushing.
  HRESULT CheckStreaming() const;
  void BreakConnect() override;

  Ref<MemoryAllocator> allocator_;
  std::atomic<bool> flushing_{false};
};

class OutputPin : public GraphPin {
 public:
  OutputPin(GraphFilter* filter, const char* name) : GraphPin(filter, PinDirection::Output, name) {}

  // Connects to `receiver` with `type`, or, when `type` is null or has null ids, with
  // the first type both pins take (this pin's types first, then the receiver's).
  HRESULT Connect(InputPin* receiver, const MediaType* type);

  // Push streaming, on the filter's streaming thread.
  HRESULT GetDeliveryBuffer(MediaSample** sample);
  HRESULT Deliver(MediaSample* sample);
  HRESULT DeliverEndOfStream();
  HRESULT DeliverBeginFlush();
  HRESULT DeliverEndFlush();
  MemoryAllocator* Allocator() const { return allocator_.get(); }

 protected:
  HRESULT CompleteConnect(GraphPin* other) override;
  void BreakConnect() override;
  HRESULT Active() override;
  HRESULT Inactive() override;
  // The receiver's allocator when it offers one, else a memory allocator; sized by
  // DecideBufferSize, then announced to the receiver.
  virtual HRESULT DecideAllocator(InputPin* receiver);
  virtual HRESULT DecideBufferSize(MemoryAllocator* allocator, AllocatorProperties* request);

  HRESULT AttemptConnection(InputPin* receiver, const MediaType& type);

  Ref<MemoryAllocator> allocator_;
};

// An output pin read by pulling: it offers its filter's types and the pull interface;
// the pin downstream agrees its own buffers through RequestAllocator.
class AsyncReaderOutputPin : public OutputPin, public AsyncReader {
 public:
  AsyncReaderOutputPin(GraphFilter* filter, const char* name) : OutputPin(filter, name) {}
  AsyncReader* QueryAsyncReader() override { return this; }

 protected:
  HRESULT CompleteConnect(GraphPin* other) override;
  HRESULT Active() override { return S_OK; }
  HRESULT Inactive() override { return S_OK; }
};

// --- filters ---

enum class FilterState { Stopped, Paused, Running };

class GraphFilter : public GraphObject {
 public:
  virtual int PinCount() = 0;
  virtual GraphPin* GetPin(int index) = 0;

  // State changes, from the application's thread. Leaving the stopped state activates
  // the connected pins (allocators are committed); entering it deactivates them.
  virtual HRESULT Stop();
  virtual HRESULT Pause();
  // `start`: the stream time offset, the running time at which stream time 0 falls.
  virtual HRESULT Run(int64_t start);
  FilterState State() const { return state_.load(std::memory_order_acquire); }
  int64_t StartTime() const { return start_.load(std::memory_order_acquire); }

  // The name the graph knows the filter by ("" outside a graph).
  const char* Name() const { return name_.c_str(); }
  FilterGraph* Graph() const { return graph_; }
  // Sends an event to the graph (ignored outside a graph).
  void NotifyEvent(int32_t code, intptr_t parameter1, intptr_t parameter2);

  // Seeking, for filters that know their stream: the length in 100 ns units, and a move
  // of the stream to a position while stopped. The base knows neither.
  virtual HRESULT GetDuration(int64_t* duration) { return E_NOTIMPL; }
  virtual HRESULT SetStreamPosition(int64_t position) { return E_NOTIMPL; }
  // The graph's volume and balance changed (see FilterGraph::SetVolume); filters that
  // play sound take them.
  virtual void AudioLevelsChanged(int32_t volume, int32_t balance) {}

 protected:
  friend class FilterGraph;
  GraphFilter() = default;
  ~GraphFilter() override = default;
  // Unlinks the pins' peers, for a filter that goes while connected; its destructor
  // calls it before its pins go.
  void DetachPins();

  CriticalSection filterLock_;
  std::atomic<FilterState> state_{FilterState::Stopped};
  std::atomic<int64_t> start_{0};
  FilterGraph* graph_ = nullptr;
  std::string name_;
};

// A source whose one output pin ("Output") is read by pulling, offering one media type.
// The filter answers the pin's AsyncReader calls.
class PullSourceFilter : public GraphFilter {
 public:
  int PinCount() override { return 1; }
  GraphPin* GetPin(int index) override;

  virtual HRESULT RequestAllocator(MemoryAllocator* preferred, const AllocatorProperties& properties,
                                   MemoryAllocator** actual) = 0;
  virtual HRESULT Request(MediaSample* sample, uintptr_t user) = 0;
  virtual HRESULT WaitForNext(uint32_t timeoutMs, MediaSample** sample, uintptr_t* user) = 0;
  virtual HRESULT SyncReadAligned(MediaSample* sample) = 0;
  virtual HRESULT SyncRead(int64_t position, int32_t length, uint8_t* buffer) = 0;
  virtual HRESULT Length(int64_t* total, int64_t* available) = 0;
  virtual HRESULT BeginFlush() = 0;
  virtual HRESULT EndFlush() = 0;

 protected:
  explicit PullSourceFilter(const MediaType& type);
  ~PullSourceFilter() override;
  AsyncReaderOutputPin* Output() { return output_; }

 private:
  class Pin;
  MediaType type_;
  AsyncReaderOutputPin* output_;
};

// Reads an AsyncReader on a thread of its own, for a filter whose input is pulled:
// requests of the agreed buffer size from a start position to the reader's length, in
// order, several in flight, each finished one handed to Receive.
class PullPin {
 public:
  PullPin() = default;
  virtual ~PullPin();
  PullPin(const PullPin&) = delete;
  PullPin& operator=(const PullPin&) = delete;

  // Takes the reader and agrees buffers with it (`want`'s count are kept in flight).
  HRESULT ConnectReader(AsyncReader* reader, const AllocatorProperties& want);
  void DisconnectReader();
  AsyncReader* Reader() const { return reader_; }
  int32_t Alignment() const { return properties_.align > 0 ? properties_.align : 1; }
  // Starts the thread at byte `start` (rounded down to the alignment).
  HRESULT StartPulling(int64_t start);
  // Aborts what is in flight and joins the thread.
  void StopPulling();

 protected:
  // On the pull thread: a filled sample (its data from the sample's start position);
  // a failure stops the pulling and goes to PullError.
  virtual HRESULT PullReceive(MediaSample* sample) = 0;
  virtual void PullEndOfStream() = 0;
  virtual void PullError(HRESULT hr) = 0;

 private:
  static uint32_t ThreadEntry(void* self);
  void Loop();

  AsyncReader* reader_ = nullptr;
  Ref<MemoryAllocator> allocator_;
  AllocatorProperties properties_;
  Thread thread_;
  bool pulling_ = false;
  std::atomic<bool> stopping_{false};
  int64_t start_ = 0;
};

// A filter with one input and one output pin whose samples are changed in place and
// passed on: the output takes the input's type, and samples keep the allocator that the
// pin upstream chose.
class TransformInPlaceFilter : public GraphFilter {
 public:
  int PinCount() override { return 2; }
  GraphPin* GetPin(int index) override;

 protected:
  TransformInPlaceFilter(const char* inputName, const char* outputName);
  ~TransformInPlaceFilter() override;

  // Whether the input takes a type (S_OK or a failure).
  virtual HRESULT CheckInputType(const MediaType& type) = 0;
  // On the streaming thread: S_OK passes the sample on, S_FALSE drops it, a failure is
  // returned upstream.
  virtual HRESULT Transform(MediaSample* sample) = 0;
  // Called as the input takes its type.
  virtual void InputTypeSet(const MediaType& type) {}
  // The allocator the input offers upstream; null for the input's own.
  virtual MemoryAllocator* InputAllocator() { return nullptr; }

  InputPin* Input() const;
  OutputPin* Output() const;

 private:
  class In;
  class Out;
  In* input_;
  Out* output_;
};

// A sink with one input pin: renders each sample as it arrives while running, holds it
// while paused, and sends EC_COMPLETE at the end of the stream once running.
class RendererFilter : public GraphFilter {
 public:
  int PinCount() override { return 1; }
  GraphPin* GetPin(int index) override;
  HRESULT Stop() override;
  HRESULT Pause() override;
  HRESULT Run(int64_t start) override;
  // Whether the end of the stream has come since the last stop or flush.
  bool EndOfStreamReceived();

 protected:
  explicit RendererFilter(const char* pinName) : RendererFilter(pinName, false) {}
  // `scheduled`: samples wait for their time on the graph's clock (VideoRendererFilter).
  RendererFilter(const char* pinName, bool scheduled);
  ~RendererFilter() override;

  virtual HRESULT CheckMediaType(const MediaType& type) = 0;
  virtual HRESULT SetMediaType(const MediaType& type) { return S_OK; }
  // On the streaming thread.
  virtual HRESULT DoRenderSample(MediaSample* sample) = 0;

 private:
  class In;
  HRESULT ReceiveSample(MediaSample* sample);
  HRESULT ReceiveEndOfStream();
  void Flush(bool begin);
  // Waits until running with the clock at stream time `due`; false when the wait ends
  // otherwise (stopped, flushing, or `gone` says so), with the lock held throughout.
  template <class Gone>
  bool WaitUntilDue(std::unique_lock<std::mutex>& lock, int64_t due, Gone gone);

  In* input_;
  const bool scheduled_;
  std::mutex waitMutex_;
  std::condition_variable stateChanged_;
  bool flushing_ = false;
  bool endOfStream_ = false;
  bool completeSent_ = false;
  bool rendered_ = false;  // a sample was rendered since the last stop or flush
  int64_t lastStop_ = 0;  // stream time at which the samples rendered so far end
};

// The base of video renderers. Each sample is handed to DoRenderSample on the streaming
// thread once the graph's clock reaches its start time (a sample without times, or a late
// one, at once); while paused the sample is held and the clock's time does not count,
// except the first sample after a stop or a flush, which is shown at once, so that a
// paused graph shows its first picture. The end of the stream is announced (EC_COMPLETE)
// once running with the clock past the stop time of the last sample, the streaming thread
// waiting for it.
class VideoRendererFilter : public RendererFilter {
 protected:
  explicit VideoRendererFilter(const char* pinName) : RendererFilter(pinName, true) {}
};

// --- the graph ---

struct ReferenceClock;  // no clock exists here; the type only names SetSyncSource's argument

// Seeking flags of SetPositions.
constexpr uint32_t AM_SEEKING_NoPositioning = 0;
constexpr uint32_t AM_SEEKING_AbsolutePositioning = 1;

class FilterGraph : public GraphObject {
 public:
  // Null when memory runs out.
  static Ref<FilterGraph> Create();

  // The name is made unique with " 0001", " 0002"... when it is taken.
  HRESULT AddFilter(GraphFilter* filter, const char* name);
  // Disconnects the filter's pins first; refused while the graph is not stopped.
  HRESULT RemoveFilter(GraphFilter* filter);
  // The filters in the order they were added.
  std::vector<Ref<GraphFilter>> Filters();
  HRESULT FindFilterByName(const char* name, GraphFilter** filter);

  // Connects two pins of filters in the graph with a type (or one they agree on).
  HRESULT ConnectDirect(GraphPin* output, GraphPin* input, const MediaType* type);
  // Directly, else through one registered transform.
  HRESULT Connect(GraphPin* output, GraphPin* input);
  HRESULT Disconnect(GraphPin* pin);
  // Builds a chain from an output pin to sinks: pins of filters already in the graph
  // first, then the registered transforms, then, for audio, the audio renderer.
  HRESULT Render(GraphPin* output);
  // A source for the file, chosen by the sources' sniffs of its first bytes, added under
  // the path's name and rendered. `path` is a CP932 Windows-form path.
  HRESULT RenderFile(const char* path);

  // Only null is taken: the graph never has a clock.
  HRESULT SetSyncSource(ReferenceClock* clock);

  HRESULT Run();
  HRESULT Pause();
  // Returns once every filter has stopped and every thread of theirs has ended.
  HRESULT Stop();
  FilterState State() const { return state_; }

  // Waits for the end of the run: S_OK with EC_COMPLETE once every sink has had its
  // end of stream, or EC_ERRORABORT after a filter's error; E_ABORT at the time-out.
  HRESULT WaitForCompletion(uint32_t timeoutMs, int32_t* eventCode);

  HRESULT GetCurrentPosition(int64_t* position);
  // The stop position set, else the longest duration a filter knows.
  HRESULT GetStopPosition(int64_t* position);
  HRESULT SetPositions(const int64_t* current, uint32_t currentFlags, const int64_t* stop, uint32_t stopFlags);

  // The sound of the graph's audio renderers: volume in 1/100 dB (-10000 silence .. 0
  // full) and balance (-10000 left only .. 10000 right only); E_INVALIDARG outside.
  HRESULT SetVolume(int32_t volume);
  HRESULT GetVolume(int32_t* volume);
  HRESULT SetBalance(int32_t balance);
  HRESULT GetBalance(int32_t* balance);

  // From filters, on any thread.
  void NotifyEvent(GraphFilter* from, int32_t code, intptr_t parameter1, intptr_t parameter2);

 protected:
  FilterGraph() = default;
  ~FilterGraph() override;

 private:
  HRESULT RenderPin(GraphPin* output, int depth);
  HRESULT RenderOutputs(GraphFilter* filter, int depth);
  HRESULT ConnectThrough(GraphPin* output, GraphPin* input, int depth);
  bool Contains(GraphFilter* filter);
  // The filters with every filter downstream of another before it.
  std::vector<GraphFilter*> DownstreamFirst();
  void ResetCompletion(bool running);
  int64_t NowUnits() const;

  CriticalSection graphLock_;
  std::vector<GraphFilter*> filters_;
  FilterState state_ = FilterState::Stopped;
  // Position: what it was when the graph last ran, and the clock when it started.
  int64_t positionBase_ = 0;
  int64_t runStartedAt_ = 0;
  // Stream time reached when the graph paused (0 after a stop).
  int64_t pausedStreamTime_ = 0;
  int64_t stopPosition_ = -1;  // -1: the duration
  std::atomic<int32_t> volume_{0};
  std::atomic<int32_t> balance_{0};

  std::mutex eventMutex_;
  std::condition_variable eventSignal_;
  int32_t completion_ = 0;  // 0 none yet, else the event code
  int sinksAtRun_ = 0;
  std::vector<GraphFilter*> completedSinks_;
};

// --- registries ---

// Makes a filter with one reference for the caller; null when it cannot.
using GraphFilterMaker = GraphFilter* (*)();
// A source for a file: whether the first bytes are its kind, and the filter over the file.
struct GraphSourceEntry {
  const char* name;
  bool (*sniff)(const uint8_t* head, size_t size);
  GraphFilter* (*open)(const char* path, HRESULT* result);
};

// Transforms that Render and Connect try, in the order added; the product registers the
// MPEG audio decoder and the movie video and audio decoders. An id for removal.
int AddGraphTransform(const char* name, GraphFilterMaker make);
void RemoveGraphTransform(int id);
// Sources that RenderFile chooses from, in the order added; the product registers the
// movie source. Sources added later are tried only when no earlier sniff took the file.
int AddGraphSource(const GraphSourceEntry& entry);
void RemoveGraphSource(int id);

// What went wrong while a file was rendered, in the words of the filters that refused it
// (a stream no decoder takes, a picture too large): collected on the rendering thread and
// taken, each text once, by the caller that logs them. CP932.
void NoteGraphProblem(const std::string& text);
std::vector<std::string> TakeGraphProblems();

// The sound device that audio renderers play on; null (the start) makes them play
// nothing. Changing it takes their buffers away first, so that the device can go.
void SetGraphSoundDevice(SoundDevice* device);

// --- the platform's filters ---

// Takes a byte stream of MPEG audio (stream/MPEG-1 audio) and gives 16-bit PCM of the
// first frame's rate and channels (audio/PCM with its wave format), decoded as the audio
// codec layer decodes. Like a parser it refuses, as its input connects, a stream that
// does not open (after any ID3v2 tag) with two consecutive valid frame headers.
GraphFilter* CreateMpegAudioDecoder();
// Takes any type and drops every sample.
GraphFilter* CreateNullRenderer();
// Takes audio/PCM (8 or 16 bits, one or two channels) with a wave format and plays it
// through the graph's sound device at the graph's volume and balance, from a buffer of a
// second that it keeps filled ahead of the play cursor; the end of the stream is
// announced once what was written has played. Without a sound device it drops every
// sample as it comes.
GraphFilter* CreateAudioRenderer();

// Movies: the source sniffs the first bytes of a file for a movie container (program
// and transport streams, AVI, MP4/MOV, Matroska/WebM, Ogg and a few more), and gives one
// output pin per video and audio stream of the file, pushing its packets (video or
// audio, MEDIASUBTYPE_CodecPackets) from threads of its own, stamped in stream time. It
// knows its duration and seeks. Files whose pictures exceed kMaxMoviePixels are refused.
bool SniffMovieFile(const uint8_t* head, size_t size);
GraphFilter* OpenMovieSource(const char* path, HRESULT* result);
// Takes a video stream's packets and gives each decoded picture as 24-bit RGB of the
// stream's size, top row first, stamped with its presentation time.
GraphFilter* CreateVideoDecoder();
// Takes an audio stream's packets and gives 16-bit PCM in one or two channels.
GraphFilter* CreateAudioDecoder();
// The largest picture of a movie stream: 2^26 pixels.
constexpr int64_t kMaxMoviePixels = int64_t{1} << 26;

}  // namespace plat
