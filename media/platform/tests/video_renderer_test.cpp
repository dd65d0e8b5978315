// The video renderer base on the graph's clock: samples presented when their start comes,
// time spent paused not counted, the end announced after the last sample's stop, stops
// that end every wait, and the video header's fields.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "media/platform/clock.h"
#include "media/platform/filter_graph.h"

namespace {

using namespace plat;

constexpr int64_t kMs = 10'000;  // 100 ns units

const MediaType kVideo = MakeVideoMediaType(MEDIASUBTYPE_RGB24, 1, -1, 100 * kMs);

// Pushes `count` one-pixel samples from a thread of its own, sample i stamped [i, i + 1)
// × 100 ms and holding the byte i (or stamped with no time), then the end of the stream.
class TimedSource : public GraphFilter {
 public:
  TimedSource(int count, bool timed) : out_(this), count_(count), timed_(timed) {}
  int PinCount() override { return 1; }
  GraphPin* GetPin(int index) override { return index == 0 ? &out_ : nullptr; }

  HRESULT Pause() override {
    const bool starting = State() == FilterState::Stopped;
    const HRESULT hr = GraphFilter::Pause();
    if (starting) {
      stop_ = false;
      thread_.Start(&Entry, this);
    }
    return hr;
  }
  HRESULT Stop() override {
    stop_ = true;
    if (out_.Allocator() != nullptr) out_.Allocator()->Decommit();
    thread_.Join();
    return GraphFilter::Stop();
  }
  std::atomic<bool> ended{false};

 protected:
  ~TimedSource() override {
    Stop();
    DetachPins();
  }

 private:
  class Pin : public OutputPin {
   public:
    explicit Pin(GraphFilter* f) : OutputPin(f, "Out") {}
    HRESULT GetMediaType(int index, MediaType* type) override {
      if (index != 0) return VFW_S_NO_MORE_ITEMS;
      *type = kVideo;
      return S_OK;
    }
    HRESULT CheckMediaType(const MediaType& type) override { return type.majorType == MEDIATYPE_Video ? S_OK : S_FALSE; }

   protected:
    HRESULT DecideBufferSize(MemoryAllocator* a, AllocatorProperties*) override {
      AllocatorProperties actual;
      return a->SetProperties(AllocatorProperties{2, 4, 1, 0}, &actual);
    }
  };

  static uint32_t Entry(void* self) {
    static_cast<TimedSource*>(self)->Loop();
    return 0;
  }
  void Loop() {
    for (int i = 0; i < count_ && !stop_; ++i) {
      MediaSample* s = nullptr;
      if (Failed(out_.GetDeliveryBuffer(&s))) return;
      s->Pointer()[0] = uint8_t(i);
      s->SetActualDataLength(4);
      if (timed_) s->SetTime(i * 100 * kMs, (i + 1) * 100 * kMs);
      const HRESULT hr = out_.Deliver(s);
      s->Release();
      if (hr != S_OK) return;
    }
    if (!stop_) out_.DeliverEndOfStream();
    ended = true;
  }

  Pin out_;
  int count_;
  bool timed_;
  Thread thread_;
  std::atomic<bool> stop_{false};
};

// Keeps the byte of each sample it presents.
class Presenter : public VideoRendererFilter {
 public:
  Presenter() : VideoRendererFilter("In") {}
  std::vector<int> Shown() {
    std::lock_guard<std::mutex> guard(mutex_);
    return shown_;
  }

 protected:
  HRESULT CheckMediaType(const MediaType& type) override {
    return type.majorType == MEDIATYPE_Video ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT DoRenderSample(MediaSample* s) override {
    std::lock_guard<std::mutex> guard(mutex_);
    shown_.push_back(s->Pointer()[0]);
    return S_OK;
  }

 private:
  std::mutex mutex_;
  std::vector<int> shown_;
};

class VideoRendererTest : public testing::Test {
 protected:
  void SetUp() override { UseManualClock(true); }
  void TearDown() override {
    if (graph_) graph_->Stop();
    UseManualClock(false);
  }

  void Build(int count, bool timed) {
    graph_ = FilterGraph::Create();
    source_ = Ref<TimedSource>::Adopt(new TimedSource(count, timed));
    presenter_ = Ref<Presenter>::Adopt(new Presenter);
    ASSERT_EQ(graph_->AddFilter(source_.get(), "Source"), S_OK);
    ASSERT_EQ(graph_->AddFilter(presenter_.get(), "Presenter"), S_OK);
    ASSERT_EQ(graph_->Render(source_->GetPin(0)), S_OK);
  }
  // What was shown after a moment of real time, long enough for a sample that is due (or
  // wrongly taken for due) to show.
  std::vector<int> Settled() {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return presenter_->Shown();
  }
  // Waits (in real time) until `n` samples were shown, then settles.
  std::vector<int> ShownAfter(size_t n) {
    for (int i = 0; i < 400 && presenter_->Shown().size() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return Settled();
  }
  static void Advance(int64_t ms) { AdvanceManualClock(uint64_t(ms) * 1'000'000); }
  bool Completed(uint32_t timeoutMs) {
    int32_t code = 0;
    return graph_->WaitForCompletion(timeoutMs, &code) == S_OK && code == EC_COMPLETE;
  }

  Ref<FilterGraph> graph_;
  Ref<TimedSource> source_;
  Ref<Presenter> presenter_;
};

TEST_F(VideoRendererTest, SamplesAreShownWhenDueAndTheEndAfterTheLastStop) {
  Build(3, true);
  ASSERT_EQ(graph_->Run(), S_OK);
  EXPECT_EQ(ShownAfter(1), (std::vector<int>{0}));
  Advance(99);
  EXPECT_EQ(Settled(), (std::vector<int>{0}));
  Advance(1);
  EXPECT_EQ(ShownAfter(2), (std::vector<int>{0, 1}));
  Advance(100);
  EXPECT_EQ(ShownAfter(3), (std::vector<int>{0, 1, 2}));
  // The last sample lasts until 300 ms.
  EXPECT_FALSE(Completed(30));
  Advance(100);
  EXPECT_TRUE(Completed(2000));
}

TEST_F(VideoRendererTest, TimeSpentPausedDoesNotCount) {
  Build(3, true);
  ASSERT_EQ(graph_->Run(), S_OK);
  Advance(150);
  EXPECT_EQ(ShownAfter(2), (std::vector<int>{0, 1}));
  ASSERT_EQ(graph_->Pause(), S_OK);
  Advance(10'000);
  EXPECT_EQ(Settled(), (std::vector<int>{0, 1}));
  ASSERT_EQ(graph_->Run(), S_OK);
  Advance(49);
  EXPECT_EQ(Settled(), (std::vector<int>{0, 1}));
  Advance(1);
  EXPECT_EQ(ShownAfter(3), (std::vector<int>{0, 1, 2}));
  // An end that comes while paused waits for the run and for its time.
  ASSERT_EQ(graph_->Pause(), S_OK);
  Advance(1000);
  EXPECT_FALSE(Completed(30));
  ASSERT_EQ(graph_->Run(), S_OK);
  EXPECT_FALSE(Completed(30));
  Advance(100);
  EXPECT_TRUE(Completed(2000));
}

// Samples without times are shown at once and the end follows them.
TEST_F(VideoRendererTest, UntimedSamplesAreShownAtOnce) {
  Build(3, false);
  ASSERT_EQ(graph_->Run(), S_OK);
  EXPECT_EQ(ShownAfter(3), (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(Completed(2000));
}

// A move of the position restarts the streams, and stream time starts from 0 again.
TEST_F(VideoRendererTest, AMoveOfThePositionStartsStreamTimeAgain) {
  Build(3, true);
  ASSERT_EQ(graph_->Run(), S_OK);
  Advance(150);
  EXPECT_EQ(ShownAfter(2), (std::vector<int>{0, 1}));
  const int64_t start = 0;
  ASSERT_EQ(graph_->SetPositions(&start, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning), S_OK);
  EXPECT_EQ(ShownAfter(3), (std::vector<int>{0, 1, 0}));
  Advance(99);
  EXPECT_EQ(Settled(), (std::vector<int>{0, 1, 0}));
  Advance(1);
  EXPECT_EQ(ShownAfter(4), (std::vector<int>{0, 1, 0, 1}));
}

// A stop ends a sample's wait and the end's wait, whatever the clock says.
TEST_F(VideoRendererTest, StopsEndEveryWait) {
  for (int count : {3, 1}) {
    SCOPED_TRACE(count);
    Build(count, true);
    ASSERT_EQ(graph_->Run(), S_OK);
    EXPECT_EQ(ShownAfter(1), (std::vector<int>{0}));
    ASSERT_EQ(graph_->Stop(), S_OK);
    EXPECT_FALSE(Completed(0));
    // The source's thread has been joined by the stop.
    EXPECT_EQ(presenter_->Shown(), (std::vector<int>{0}));
  }
}

TEST(VideoInfoTest, HeaderFieldsRoundTripAndShortBlocksAreRefused) {
  VideoInfo info{};
  for (MediaTypeId sub : {MEDIASUBTYPE_RGB24, MEDIASUBTYPE_RGB32}) {
    const MediaType t = MakeVideoMediaType(sub, 5, -3, 333'333);
    ASSERT_TRUE(ReadVideoInfo(t, &info));
    EXPECT_EQ(info.width, 5);
    EXPECT_EQ(info.height, -3);
    EXPECT_EQ(info.averageTimePerFrame, 333'333);
    EXPECT_EQ(info.bitCount, sub == MEDIASUBTYPE_RGB24 ? 24 : 32);
    EXPECT_EQ(info.imageSize, sub == MEDIASUBTYPE_RGB24 ? 16u * 3 : 20u * 3);
  }
  MediaType t = MakeVideoMediaType(MEDIASUBTYPE_RGB24, 5, 3, 0);
  t.format.pop_back();
  EXPECT_FALSE(ReadVideoInfo(t, &info));
  EXPECT_FALSE(ReadVideoInfo(MakePcmMediaType(1, 8000, 16), &info));
}

}  // namespace
