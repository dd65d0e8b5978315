// The filter graph: allocators, connections, rendering through the graph's filters and
// the registries, runs to completion or to an error, stops that join every thread,
// positions on the steady clock, and the MPEG audio decoder's refusals.
#include "media/platform/filter_graph.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "media/platform/clock.h"
#include "testing/temp_dir.h"

namespace {

using namespace plat;
using Bytes = std::vector<uint8_t>;

// Sets only the major and sub type and leaves the rest at MediaType's defaults; the tests below
// use a null field in a sink pattern where any value should be taken.
MediaType TypeOf(MediaTypeId major, MediaTypeId sub) {
  MediaType t;
  t.majorType = major;
  t.subType = sub;
  return t;
}

const MediaTypeIdTag kTextTag{"Text"};
// A media type id is a pointer, so kText differs from every other id by the tag's address, and the
// comparisons below are by identity.
const MediaTypeId kText = &kTextTag;

// A source pushing `count` samples of `bytes` bytes (byte values counting up) from a
// thread of its own, then the end of its stream, or an error abort after `failAfter`.
class PushSource : public GraphFilter {
 public:
  // The default failAfter of -1 never equals a loop index, so such a source never aborts.
  PushSource(const MediaType& type, int count, int bytes, int failAfter = -1)
      : out_(this, type, bytes), count_(count), bytes_(bytes), failAfter_(failAfter) {}
  int PinCount() override { return 1; }
  GraphPin* GetPin(int index) override { return index == 0 ? &out_ : nullptr; }
  OutputPin* Out() { return &out_; }

  // Only a pause out of Stopped starts the push thread, and only when the pin is connected, so a
  // pause from Running leaves the thread alone. stop_ is cleared first so that a thread started
  // after an earlier Stop does not leave at once.
  HRESULT Pause() override {
    const bool starting = State() == FilterState::Stopped;
    const HRESULT hr = GraphFilter::Pause();
    if (starting && out_.IsConnected()) {
      stop_ = false;
      thread_.Start(&Entry, this);
    }
    return hr;
  }
  // The order matters. stop_ is set, then the allocator is decommitted, which wakes a
  // GetDeliveryBuffer blocked on the two-buffer pool so Loop can break, and only then can Join
  // return. The base Stop runs last, once the thread is gone.
  HRESULT Stop() override {
    stop_ = true;
    if (out_.Allocator() != nullptr) out_.Allocator()->Decommit();
    thread_.Join();
    return GraphFilter::Stop();
  }
  // A negative duration_ stands for an unknown length and gives E_NOTIMPL, which the positions
  // test expects GetStopPosition to pass on.
  HRESULT GetDuration(int64_t* duration) override {
    *duration = duration_;
    return duration_ >= 0 ? S_OK : E_NOTIMPL;
  }
  // Only records each position the graph seeks to, for the test to compare; nothing is moved.
  HRESULT SetStreamPosition(int64_t position) override {
    seeks.push_back(position);
    return S_OK;
  }

  int64_t duration_ = -1;
  std::vector<int64_t> seeks;
  // Loop sets this to 1 while it runs; tests read it to tell whether Stop has joined the thread.
  std::atomic<int> running{0};

 protected:
  ~PushSource() override {
    // Stopping first joins the push thread before the pins are detached.
    Stop();
    DetachPins();
  }

 private:
  // The output pin offers exactly one type, the source's own, and accepts a proposal only when its
  // major and sub type equal that type.
  class Pin : public OutputPin {
   public:
    Pin(GraphFilter* f, const MediaType& type, int bytes) : OutputPin(f, "Out"), type_(type), bytes_(bytes) {}
    HRESULT GetMediaType(int index, MediaType* type) override {
      // Any index past 0 ends the type enumeration.
      if (index != 0) return VFW_S_NO_MORE_ITEMS;
      *type = type_;
      return S_OK;
    }
    HRESULT CheckMediaType(const MediaType& type) override {
      return type.majorType == type_.majorType && type.subType == type_.subType ? S_OK : S_FALSE;
    }

   protected:
    // Ignores the downstream request and asks for two buffers of bytes_ each with alignment 1.
    // With only two in the pool, samples held downstream make GetDeliveryBuffer wait.
    HRESULT DecideBufferSize(MemoryAllocator* a, AllocatorProperties* request) override {
      AllocatorProperties actual;
      return a->SetProperties(AllocatorProperties{2, bytes_, 1, 0}, &actual);
    }

   private:
    MediaType type_;
    int bytes_;
  };

  static uint32_t Entry(void* self) {
    static_cast<PushSource*>(self)->Loop();
    return 0;
  }
  // Byte values count up across samples in a uint8_t, so they wrap at 256 and the sink sees them
  // in delivery order; 3 samples of 4 bytes give 0 to 11. At i == failAfter_ the error is raised
  // before a buffer is taken, so failAfter_ 2 with 8-byte samples delivers 16 bytes. A failed
  // buffer fetch or delivery, as after a decommit, ends the loop.
  void Loop() {
    running = 1;
    uint8_t value = 0;
    for (int i = 0; i < count_ && !stop_; ++i) {
      if (i == failAfter_) {
        NotifyEvent(EC_ERRORABORT, E_FAIL, 0);
        running = 0;
        return;
      }
      MediaSample* s = nullptr;
      if (Failed(out_.GetDeliveryBuffer(&s))) break;
      for (int b = 0; b < bytes_; ++b) s->Pointer()[b] = value++;
      s->SetActualDataLength(bytes_);
      const HRESULT hr = out_.Deliver(s);
      s->Release();
      if (Failed(hr)) break;
    }
    // After a stop no end of stream is sent, so a stopped run is not reported as complete.
    if (!stop_) out_.DeliverEndOfStream();
    running = 0;
  }

  Pin out_;
  int count_, bytes_, failAfter_;
  Thread thread_;
  std::atomic<bool> stop_{false};
};

// A sink that takes types matching its pattern and keeps every byte it renders.
class RecordingSink : public RendererFilter {
 public:
  explicit RecordingSink(const MediaType& pattern) : RendererFilter("In"), pattern_(pattern) {}
  // Returns a copy under the lock, because DoRenderSample appends from the streaming thread.
  Bytes Received() {
    std::lock_guard<std::mutex> guard(mutex_);
    return received_;
  }

 protected:
  HRESULT CheckMediaType(const MediaType& type) override {
    // A MediaType{} pattern is used below for sinks that should take any type.
    return MediaTypeMatches(type, pattern_) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT DoRenderSample(MediaSample* s) override {
    std::lock_guard<std::mutex> guard(mutex_);
    received_.insert(received_.end(), s->Pointer(), s->Pointer() + s->ActualDataLength());
    return S_OK;
  }

 private:
  MediaType pattern_;
  std::mutex mutex_;
  Bytes received_;
};

// A source of bytes read by pulling, answering every request at once.
class BytesReader : public PullSourceFilter {
 public:
  explicit BytesReader(Bytes data) : PullSourceFilter(TypeOf(MEDIATYPE_Stream, MEDIASUBTYPE_MPEG1Audio)), data_(data) {}

  // Takes the offered allocator as it is: it sets the requested properties on it and returns it
  // with a reference added for the caller.
  HRESULT RequestAllocator(MemoryAllocator* preferred, const AllocatorProperties& p, MemoryAllocator** actual) override {
    AllocatorProperties got;
    const HRESULT hr = preferred->SetProperties(p, &got);
    if (Failed(hr)) return hr;
    preferred->AddRef();
    *actual = preferred;
    return S_OK;
  }
  // Reads the sample's start as a byte position times kUnitsPerSecond and the span as the byte
  // count, then cuts the count to what is left and never below 0. For example, 1000 bytes and a
  // 417-byte request at 800 copy 200; at 1200 they copy 0. The sample is queued at once, so every
  // request is answered without waiting.
  HRESULT Request(MediaSample* s, uintptr_t user) override {
    std::lock_guard<std::mutex> guard(mutex_);
    // New requests are refused while a flush is on.
    if (flushing_) return VFW_E_WRONG_STATE;
    int64_t start, stop;
    s->GetTime(&start, &stop);
    const int64_t at = start / kUnitsPerSecond;
    const int64_t n = std::max<int64_t>(0, std::min<int64_t>((stop - start) / kUnitsPerSecond, int64_t(data_.size()) - at));
    if (n > 0) std::memcpy(s->Pointer(), data_.data() + at, size_t(n));
    s->SetActualDataLength(int32_t(n));
    done_.push_back(s);
    return S_OK;
  }
  // Never waits: an empty queue gives VFW_E_WRONG_STATE at once. A sample taken during a flush is
  // still handed out, with that same error.
  HRESULT WaitForNext(uint32_t, MediaSample** s, uintptr_t* user) override {
    std::lock_guard<std::mutex> guard(mutex_);
    *user = 0;
    *s = nullptr;
    if (done_.empty()) return VFW_E_WRONG_STATE;
    *s = done_.front();
    done_.pop_front();
    return flushing_ ? VFW_E_WRONG_STATE : S_OK;
  }
  HRESULT SyncReadAligned(MediaSample*) override { return E_NOTIMPL; }
  HRESULT SyncRead(int64_t at, int32_t n, uint8_t* buffer) override {
    // A read out of range copies nothing and gives S_FALSE; the bound is checked in 64 bits.
    if (at < 0 || at + n > int64_t(data_.size())) return S_FALSE;
    std::memcpy(buffer, data_.data() + at, size_t(n));
    return S_OK;
  }
  HRESULT Length(int64_t* total, int64_t* available) override {
    *total = *available = int64_t(data_.size());
    return S_OK;
  }
  HRESULT BeginFlush() override {
    std::lock_guard<std::mutex> guard(mutex_);
    flushing_ = true;
    return S_OK;
  }
  HRESULT EndFlush() override {
    std::lock_guard<std::mutex> guard(mutex_);
    flushing_ = false;
    return S_OK;
  }

 private:
  Bytes data_;
  std::mutex mutex_;
  std::deque<MediaSample*> done_;
  bool flushing_ = false;
};

template <class T>
Ref<T> Make(T* p) {
  // Wraps a newly created filter through Ref::Adopt, so the tests hold it in a Ref.
  return Ref<T>::Adopt(p);
}

// Filter names in the graph's own order, the form the tests compare.
std::vector<std::string> Names(FilterGraph* g) {
  std::vector<std::string> names;
  for (const Ref<GraphFilter>& f : g->Filters()) names.push_back(f->Name());
  return names;
}

// Arguments are channels, rate and bits, as the decoder test's single-channel 44100 Hz type shows:
// two channels at 8000 Hz, 16-bit.
const MediaType kPcm = MakePcmMediaType(2, 8000, 16);

TEST(MemoryAllocatorTest, PropertiesCommitAndBuffers) {
  Ref<MemoryAllocator> a = MemoryAllocator::Create();
  AllocatorProperties got;
  MediaSample* s = nullptr;
  EXPECT_EQ(a->Commit(), VFW_E_SIZENOTSET);
  EXPECT_EQ(a->GetBuffer(&s), VFW_E_NOT_COMMITTED);
  struct Case {
    AllocatorProperties request;
    HRESULT result;
  };
  // Fields are count, size, alignment and a last value. Alignment 3 is refused while 0, 1 and 64
  // are taken, and a zero count or size is an invalid argument. got keeps the last accepted
  // request: 3 buffers of 100 bytes aligned to 64.
  for (const Case& c : {Case{{2, 100, 3, 0}, VFW_E_BADALIGN}, Case{{0, 100, 1, 0}, E_INVALIDARG},
                        Case{{2, 0, 1, 0}, E_INVALIDARG}, Case{{2, 100, 0, 0}, S_OK}, Case{{3, 100, 64, 5}, S_OK}}) {
    EXPECT_EQ(a->SetProperties(c.request, &got), c.result) << c.request.align;
  }
  EXPECT_EQ(got.align, 64);
  ASSERT_EQ(a->Commit(), S_OK);
  // Once committed, the properties can no longer change.
  EXPECT_EQ(a->SetProperties({1, 10, 1, 0}, &got), VFW_E_ALREADY_COMMITTED);
  MediaSample* samples[3];
  for (MediaSample*& m : samples) {
    ASSERT_EQ(a->GetBuffer(&m), S_OK);
    // Each buffer starts on the requested 64-byte boundary and holds 100 bytes; a length past the
    // size overflows, and a fresh sample has no time.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(m->Pointer()) % 64, 0u);
    EXPECT_EQ(m->Size(), 100);
    EXPECT_EQ(m->SetActualDataLength(101), VFW_E_BUFFER_OVERFLOW);
    EXPECT_EQ(m->GetTime(nullptr, nullptr), VFW_E_SAMPLE_TIME_NOT_SET);
  }
  // All three are out: a fourth waits until the allocator is decommitted.
  HRESULT waited = S_OK;
  std::thread waiter([&] {
    MediaSample* w = nullptr;
    waited = a->GetBuffer(&w);
  });
  // The sleep lets the waiter block in GetBuffer on the empty pool before the decommit. The test
  // expects the decommit to wake it with VFW_E_NOT_COMMITTED.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  a->Decommit();
  waiter.join();
  EXPECT_EQ(waited, VFW_E_NOT_COMMITTED);
  // Even decommitted, the properties stay fixed while any of the three samples is out; releasing
  // them all frees the change.
  EXPECT_EQ(a->SetProperties({1, 10, 1, 0}, &got), VFW_E_BUFFERS_OUTSTANDING);
  for (MediaSample* m : samples) m->Release();
  EXPECT_EQ(a->SetProperties({1, 10, 1, 0}, &got), S_OK);
}

TEST(FilterGraphTest, ConnectionsAgreeOnATypeOrFail) {
  Ref<FilterGraph> g = FilterGraph::Create();
  auto source = Make(new PushSource(kPcm, 1, 4));
  auto sink = Make(new RecordingSink(TypeOf(MEDIATYPE_Audio, MEDIASUBTYPE_PCM)));
  auto textSink = Make(new RecordingSink(TypeOf(kText, nullptr)));
  ASSERT_EQ(g->AddFilter(source.get(), "Source"), S_OK);
  ASSERT_EQ(g->AddFilter(sink.get(), "Sink"), S_OK);
  // A second filter given the name Sink is stored as "Sink 0001", as the next line checks.
  ASSERT_EQ(g->AddFilter(textSink.get(), "Sink"), S_OK);
  EXPECT_EQ(Names(g.get()), (std::vector<std::string>{"Source", "Sink", "Sink 0001"}));
  GraphPin* out = source->GetPin(0);
  // ConnectDirect takes the output pin first; swapped pins give VFW_E_INVALID_DIRECTION.
  EXPECT_EQ(g->ConnectDirect(sink->GetPin(0), out, nullptr), VFW_E_INVALID_DIRECTION);
  // A refused type leaves both pins unconnected.
  EXPECT_EQ(g->ConnectDirect(out, textSink->GetPin(0), nullptr), VFW_E_TYPE_NOT_ACCEPTED);
  EXPECT_FALSE(out->IsConnected());
  EXPECT_FALSE(textSink->GetPin(0)->IsConnected());
  ASSERT_EQ(g->ConnectDirect(out, sink->GetPin(0), nullptr), S_OK);
  MediaType t;
  ASSERT_EQ(sink->GetPin(0)->ConnectionMediaType(&t), S_OK);
  EXPECT_EQ(t.format, kPcm.format);
  EXPECT_EQ(out->ConnectedTo(), sink->GetPin(0));
  // An output pin holds one connection only.
  EXPECT_EQ(g->ConnectDirect(out, textSink->GetPin(0), nullptr), VFW_E_ALREADY_CONNECTED);
  ASSERT_EQ(g->Run(), S_OK);
  // Changes to connections or to the filter set need a stopped graph.
  EXPECT_EQ(g->Disconnect(out), VFW_E_NOT_STOPPED);
  EXPECT_EQ(g->RemoveFilter(sink.get()), VFW_E_NOT_STOPPED);
  ASSERT_EQ(g->Stop(), S_OK);
  // Removing a filter breaks both ends of its connections.
  ASSERT_EQ(g->RemoveFilter(sink.get()), S_OK);
  EXPECT_FALSE(out->IsConnected());
  EXPECT_EQ(sink->Graph(), nullptr);
}

TEST(FilterGraphTest, RenderTakesGraphFiltersThenTransformsThenTheAudioRenderer) {
  // A filter in the graph that takes the type is used first.
  {
    Ref<FilterGraph> g = FilterGraph::Create();
    auto source = Make(new PushSource(kPcm, 1, 4));
    auto sink = Make(new RecordingSink(TypeOf(MEDIATYPE_Audio, nullptr)));
    g->AddFilter(source.get(), "Source");
    g->AddFilter(sink.get(), "Sink");
    ASSERT_EQ(g->Render(source->GetPin(0)), S_OK);
    EXPECT_EQ(source->GetPin(0)->ConnectedTo(), sink->GetPin(0));
    // Rendering a pin that is already connected is refused.
    EXPECT_EQ(g->Render(source->GetPin(0)), VFW_E_ALREADY_CONNECTED);
  }
  // Audio that nothing takes ends in the audio renderer.
  {
    Ref<FilterGraph> g = FilterGraph::Create();
    auto source = Make(new PushSource(kPcm, 1, 4));
    g->AddFilter(source.get(), "Source");
    ASSERT_EQ(g->Render(source->GetPin(0)), S_OK);
    // When no filter in the graph takes PCM, Render adds a filter named "Audio Renderer" after the
    // source.
    EXPECT_EQ(Names(g.get()), (std::vector<std::string>{"Source", "Audio Renderer"}));
  }
  // A type that nothing takes: every filter tried is taken out again, also a registered
  // transform whose output (text again) nothing ends, however deep the chain is tried.
  {
    Ref<FilterGraph> g = FilterGraph::Create();
    auto source = Make(new PushSource(TypeOf(kText, kText), 1, 4));
    g->AddFilter(source.get(), "Source");
    EXPECT_EQ(g->Render(source->GetPin(0)), VFW_E_CANNOT_RENDER);
    EXPECT_EQ(Names(g.get()), (std::vector<std::string>{"Source"}));
    // The registered transform takes text and puts out text, so each try leads to another text pin
    // that nothing ends. The id it returns is passed to RemoveGraphTransform at the end, leaving
    // the registry as it was for other tests.
    const int id = AddGraphTransform("Text Pass", [] {
      struct PassThrough : TransformInPlaceFilter {
        PassThrough() : TransformInPlaceFilter("In", "Out") {}
        HRESULT CheckInputType(const MediaType& t) override { return t.majorType == kText ? S_OK : S_FALSE; }
        HRESULT Transform(MediaSample*) override { return S_OK; }
      };
      return static_cast<GraphFilter*>(new PassThrough);
    });
    EXPECT_EQ(g->Render(source->GetPin(0)), VFW_E_CANNOT_RENDER);
    EXPECT_EQ(Names(g.get()), (std::vector<std::string>{"Source"}));
    auto audio = Make(new RecordingSink(TypeOf(MEDIATYPE_Audio, nullptr)));
    g->AddFilter(audio.get(), "Audio Sink");
    // Connect through a transform fails as well, and it takes out whatever it added; only the two
    // filters placed by the test remain.
    EXPECT_EQ(g->Connect(source->GetPin(0), audio->GetPin(0)), VFW_E_CANNOT_CONNECT);
    EXPECT_EQ(Names(g.get()), (std::vector<std::string>{"Source", "Audio Sink"}));
    // A text sink takes the text as it is: no transform comes between.
    auto text = Make(new RecordingSink(TypeOf(kText, nullptr)));
    g->AddFilter(text.get(), "Text Sink");
    // With the audio sink gone, the text sink is the only filter that could take the source.
    g->RemoveFilter(audio.get());
    ASSERT_EQ(g->Connect(source->GetPin(0), text->GetPin(0)), S_OK);
    EXPECT_EQ(source->GetPin(0)->ConnectedTo(), text->GetPin(0));
    RemoveGraphTransform(id);
  }
}

TEST(FilterGraphTest, ARunCompletesOnceEverySinkHasItsEnd) {
  Ref<FilterGraph> g = FilterGraph::Create();
  // first pushes 5 × 8 = 40 bytes to sinkA, and second pushes 3 × 4 = 12 bytes, 0 to 11, to sinkB;
  // EC_COMPLETE is expected only once both have their end of stream.
  auto first = Make(new PushSource(kPcm, 5, 8));
  auto second = Make(new PushSource(kPcm, 3, 4));
  auto sinkA = Make(new RecordingSink(MediaType{}));
  auto sinkB = Make(new RecordingSink(MediaType{}));
  for (GraphFilter* f : {static_cast<GraphFilter*>(first.get()), static_cast<GraphFilter*>(second.get()),
                         static_cast<GraphFilter*>(sinkA.get()), static_cast<GraphFilter*>(sinkB.get())}) {
    g->AddFilter(f, "f");
  }
  ASSERT_EQ(g->ConnectDirect(first->GetPin(0), sinkA->GetPin(0), nullptr), S_OK);
  ASSERT_EQ(g->ConnectDirect(second->GetPin(0), sinkB->GetPin(0), nullptr), S_OK);
  int32_t code = -1;
  // Before Run, and again after Stop, a zero-time wait gives E_ABORT.
  EXPECT_EQ(g->WaitForCompletion(0, &code), E_ABORT);
  ASSERT_EQ(g->Run(), S_OK);
  ASSERT_EQ(g->WaitForCompletion(5000, &code), S_OK);
  EXPECT_EQ(code, EC_COMPLETE);
  EXPECT_EQ(sinkA->Received().size(), 40u);
  EXPECT_EQ(sinkB->Received(), (Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  ASSERT_EQ(g->Stop(), S_OK);
  EXPECT_EQ(first->running, 0);
  EXPECT_EQ(g->WaitForCompletion(0, &code), E_ABORT);

  // An error on a streaming thread ends the run with EC_ERRORABORT.
  Ref<FilterGraph> h = FilterGraph::Create();
  // With failAfter 2, samples 0 and 1 (16 bytes) go out, then the abort arrives, and the
  // completion code is EC_ERRORABORT.
  auto failing = Make(new PushSource(kPcm, 5, 8, 2));
  auto sink = Make(new RecordingSink(MediaType{}));
  h->AddFilter(failing.get(), "Source");
  h->AddFilter(sink.get(), "Sink");
  ASSERT_EQ(h->Render(failing->GetPin(0)), S_OK);
  ASSERT_EQ(h->Run(), S_OK);
  ASSERT_EQ(h->WaitForCompletion(5000, &code), S_OK);
  EXPECT_EQ(code, EC_ERRORABORT);
  EXPECT_EQ(sink->Received().size(), 16u);
}

// A paused sink holds the sample it was given; a stop still returns at once, with the
// source's thread ended, and a run from a pause delivers the rest.
TEST(FilterGraphTest, StopEndsEveryThreadEvenWithASampleHeld) {
  Ref<FilterGraph> g = FilterGraph::Create();
  // A million 4-byte samples keep the push thread busy far past the test's span.
  auto source = Make(new PushSource(kPcm, 1000000, 4));
  auto sink = Make(new RecordingSink(MediaType{}));
  g->AddFilter(source.get(), "Source");
  g->AddFilter(sink.get(), "Sink");
  ASSERT_EQ(g->Render(source->GetPin(0)), S_OK);
  ASSERT_EQ(g->Pause(), S_OK);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(source->running, 1);
  EXPECT_TRUE(sink->Received().empty());
  ASSERT_EQ(g->Run(), S_OK);
  while (sink->Received().size() < 400) std::this_thread::yield();
  // Stop must return even though the source may be waiting in delivery or in a buffer fetch;
  // running back at 0 shows the thread was joined.
  ASSERT_EQ(g->Stop(), S_OK);
  EXPECT_EQ(source->running, 0);
  EXPECT_EQ(g->State(), FilterState::Stopped);
  EXPECT_EQ(sink->State(), FilterState::Stopped);
}

TEST(FilterGraphTest, PositionsRunOnTheSteadyClock) {
  UseManualClock(true);
  Ref<FilterGraph> g = FilterGraph::Create();
  auto source = Make(new PushSource(kPcm, 1000000, 4));
  auto sink = Make(new RecordingSink(MediaType{}));
  g->AddFilter(source.get(), "Source");
  g->AddFilter(sink.get(), "Sink");
  ASSERT_EQ(g->Render(source->GetPin(0)), S_OK);
  int64_t p = -1;
  EXPECT_EQ(g->GetStopPosition(&p), E_NOTIMPL);
  source->duration_ = 30'000'000;
  ASSERT_EQ(g->GetStopPosition(&p), S_OK);
  EXPECT_EQ(p, 30'000'000);
  ASSERT_EQ(g->Run(), S_OK);
  // The position moves one unit per 100 clock units: 1'500'000'000 gives 15'000'000.
  AdvanceManualClock(1'500'000'000);
  ASSERT_EQ(g->GetCurrentPosition(&p), S_OK);
  EXPECT_EQ(p, 15'000'000);
  ASSERT_EQ(g->Pause(), S_OK);
  AdvanceManualClock(1'000'000'000);
  g->GetCurrentPosition(&p);
  EXPECT_EQ(p, 15'000'000);
  ASSERT_EQ(g->Run(), S_OK);
  // 15'000'000 plus 20'000'000 would be 35'000'000, but the position is held at the 30'000'000
  // duration.
  AdvanceManualClock(2'000'000'000);
  g->GetCurrentPosition(&p);
  EXPECT_EQ(p, 30'000'000);  // no further than the end
  // A move to 0 restarts the streams from there and the graph runs on.
  const int64_t zero = 0;
  ASSERT_EQ(g->SetPositions(&zero, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning), S_OK);
  EXPECT_EQ(source->seeks, (std::vector<int64_t>{0}));
  EXPECT_EQ(g->State(), FilterState::Running);
  // After the move to 0, 250'000'000 clock units give 2'500'000.
  AdvanceManualClock(250'000'000);
  g->GetCurrentPosition(&p);
  EXPECT_EQ(p, 2'500'000);
  const int64_t stop = 1'000'000;
  ASSERT_EQ(g->SetPositions(nullptr, AM_SEEKING_NoPositioning, &stop, AM_SEEKING_AbsolutePositioning), S_OK);
  g->GetStopPosition(&p);
  EXPECT_EQ(p, 1'000'000);
  // 2 is not a flag value the graph takes here, so it gives E_INVALIDARG.
  EXPECT_EQ(g->SetPositions(&zero, 2, nullptr, 0), E_INVALIDARG);
  g->Stop();
  // Restores the steady clock for the tests that follow.
  UseManualClock(false);
}

// Sources for a file are chosen by their sniff of its first bytes.
TEST(FilterGraphTest, RenderFileChoosesASourceBySniffing) {
  qztest::TempDir dir;
  qztest::WriteWholeFile(dir.File("take.bin"), "TSRC and more");
  qztest::WriteWholeFile(dir.File("other.bin"), "OggS....");
  const std::string take = dir.WindowsPath() + "\\take.bin";
  // The sniff gets the file's first bytes and their count; only a head opening with the four bytes
  // TSRC picks this entry, whose filter pushes 2 samples of 4 bytes.
  const int id = AddGraphSource(GraphSourceEntry{
      "Test Source", [](const uint8_t* head, size_t n) { return n >= 4 && std::memcmp(head, "TSRC", 4) == 0; },
      [](const char*, HRESULT* hr) {
        *hr = S_OK;
        return static_cast<GraphFilter*>(new PushSource(kPcm, 2, 4));
      }});
  Ref<FilterGraph> g = FilterGraph::Create();
  // A file no entry takes gives VFW_E_UNSUPPORTED_STREAM, a missing one gives kFileNotFound, and
  // neither leaves a filter behind.
  EXPECT_EQ(g->RenderFile((dir.WindowsPath() + "\\other.bin").c_str()), VFW_E_UNSUPPORTED_STREAM);
  EXPECT_EQ(g->RenderFile((dir.WindowsPath() + "\\missing.bin").c_str()), kFileNotFound);
  EXPECT_TRUE(g->Filters().empty());
  ASSERT_EQ(g->RenderFile(take.c_str()), S_OK);
  // The source filter is named after the path exactly as given.
  EXPECT_EQ(Names(g.get()), (std::vector<std::string>{take, "Audio Renderer"}));
  ASSERT_EQ(g->Run(), S_OK);
  int32_t code = 0;
  ASSERT_EQ(g->WaitForCompletion(5000, &code), S_OK);
  EXPECT_EQ(code, EC_COMPLETE);
  RemoveGraphSource(id);
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// MPEG-1 layer III frames, 128 kbit/s at 44100 Hz, single channel: 417 bytes each.
Bytes Frames(int count, uint8_t layerByte = 0xFB) {
  Bytes out;
  for (int i = 0; i < count; ++i) {
    Bytes frame(417, 0);
    frame[0] = 0xFF, frame[1] = layerByte, frame[2] = 0x90, frame[3] = 0xC0;
    out.insert(out.end(), frame.begin(), frame.end());
  }
  return out;
}

Bytes Id3(int version, int flags, int size) {
  // Only the low two 7-bit groups of the size are written, so size must stay below 16384; 300
  // gives bytes 2 and 44 (2 × 128 + 44). Flag 0x10 appends a ten-byte footer of zeros after the
  // body.
  Bytes tag = {'I', 'D', '3', uint8_t(version), 0, uint8_t(flags), 0, 0, uint8_t(size >> 7), uint8_t(size & 0x7F)};
  tag.resize(10 + size_t(size), 0);
  if (flags & 0x10) tag.resize(tag.size() + 10, 0);
  return tag;
}

// Like a parser, the decoder takes only a stream that opens, after any ID3v2 tag, with
// two consecutive frame headers of one kind.
TEST(MpegAudioDecoderTest, TakesOnlyAStreamThatOpensWithTwoFrames) {
  struct Case {
    const char* what;
    Bytes data;
    bool taken;
  };
  const Bytes one = Frames(1);
  const Case cases[] = {
      {"two frames", Frames(2), true},
      {"an ID3v2.3 tag, then frames", Concat({Id3(3, 0, 300), Frames(3)}), true},
      {"an ID3v2.4 tag with its footer", Concat({Id3(4, 0x10, 200), Frames(3)}), true},
      {"one frame, then junk", Concat({one, Bytes(500, 0x41)}), false},
      {"one frame cut short", Bytes(one.begin(), one.begin() + 300), false},
      {"junk before the first frame", Concat({Bytes(10, 0x41), Frames(3)}), false},
      {"a layer III frame, then a layer II one", Concat({one, Frames(1, 0xFD)}), false},
      {"an Ogg page", Concat({Bytes{'O', 'g', 'g', 'S'}, Bytes(900, 0)}), false},
      {"three bytes", Bytes{0xFF, 0xFB, 0x90}, false},
      {"a tag that runs past the end", Concat({Id3(3, 0, 900)}), false},
  };
  // Each case gets a fresh graph; a refusal must leave only the reader in it.
  for (const Case& c : cases) {
    Ref<FilterGraph> g = FilterGraph::Create();
    auto reader = Make(new BytesReader(c.data));
    g->AddFilter(reader.get(), "Reader");
    const HRESULT hr = g->Render(reader->GetPin(0));
    EXPECT_EQ(Succeeded(hr), c.taken) << c.what;
    if (c.taken) {
      EXPECT_EQ(Names(g.get()), (std::vector<std::string>{"Reader", "MPEG Audio Decoder", "Audio Renderer"}));
      MediaType t;
      // Filters()[2] is the audio renderer; its input is expected to carry one 16-bit channel at
      // 44100 Hz.
      ASSERT_EQ(g->Filters()[2]->GetPin(0)->ConnectionMediaType(&t), S_OK);
      EXPECT_EQ(t.format, MakePcmMediaType(1, 44100, 16).format) << c.what;
    } else {
      EXPECT_EQ(Names(g.get()), (std::vector<std::string>{"Reader"})) << c.what;
    }
  }
}

// Empty frames decode to silence, 1152 samples each, handed to the sink in order; the
// stop ends the pull thread.
TEST(MpegAudioDecoderTest, DecodesThroughAGraph) {
  Ref<FilterGraph> g = FilterGraph::Create();
  auto reader = Make(new BytesReader(Frames(100)));
  auto sink = Make(new RecordingSink(TypeOf(MEDIATYPE_Audio, nullptr)));
  g->AddFilter(reader.get(), "Reader");
  g->AddFilter(sink.get(), "Sink");
  ASSERT_EQ(g->Render(reader->GetPin(0)), S_OK);
  ASSERT_EQ(g->Run(), S_OK);
  int32_t code = 0;
  ASSERT_EQ(g->WaitForCompletion(5000, &code), S_OK);
  EXPECT_EQ(code, EC_COMPLETE);
  const Bytes pcm = sink->Received();
  // 100 frames × 1152 samples × 2 bytes for one 16-bit channel = 230400 bytes.
  EXPECT_EQ(pcm.size(), 100u * 1152 * 2);
  EXPECT_EQ(pcm, Bytes(pcm.size(), 0));
  ASSERT_EQ(g->Stop(), S_OK);
  // Run again from the start.
  ASSERT_EQ(g->Run(), S_OK);
  ASSERT_EQ(g->WaitForCompletion(5000, &code), S_OK);
  // The second run starts again from the first byte, and the sink keeps everything it got, so it
  // holds twice as much.
  EXPECT_EQ(sink->Received().size(), 2 * pcm.size());
}

}  // namespace
