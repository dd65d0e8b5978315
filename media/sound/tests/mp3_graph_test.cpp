// MP3 through the filter graph (decoder kind 3): files that the frame walk refuses decode
// to the codec layer's PCM of their frames; the memory reader's requests, flushes and
// alignment; the sample grabber; the PCM block's growth; the failures of each step, with
// nothing left behind and no streaming thread outliving the conversion.
#include <algorithm>
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "media/core/library_state.h"
#include "media/core/memory.h"
#include "media/platform/clock.h"
#include "media/platform/text.h"
#include "media/platform/thread.h"
#include "media/sound/mp3_graph_filters.h"
#include "media/sound/tests/decoder_test_support.h"
#include "testing/log_capture.h"

namespace {

using namespace plat;
using sndfix::Bytes;
using sndtest::MemoryDecoder;

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes Id3v2(uint32_t size) {
  Bytes tag = {'I', 'D', '3', 3, 0, 0, 0, 0, uint8_t((size >> 7) & 0x7F), uint8_t(size & 0x7F)};
  tag.resize(10 + size, 0);
  return tag;
}

// A frame header the walk refuses (bit-rate index 15), and some bytes after it: the file
// is damaged after its frames.
Bytes DamagedTail() { return Concat({sndfix::MpegHeader(1, 3, 15, 0, 0, 1), Bytes(300, 0x55)}); }

Bytes Encode(int rate, int channels, int kbps, double seconds, bool infoTag = false) {
  return sndfix::LameEncode(rate, channels, kbps, sndfix::Signal(int(rate * seconds), channels, 5), infoTag);
}

class Mp3GraphTest : public ::testing::Test {
 protected:
  void TearDown() override {
    g_libEndRequest = 0;
    FailTrackedAllocationForTest(-1);
    FailThreadStartsForTest(0);
  }
  std::string Log() { return log_.Contents(); }
  qztest::ScopedLogCapture log_;
};

TEST_F(Mp3GraphTest, AFileTheFrameWalkRefusesDecodesThroughTheGraph) {
  struct Case {
    int rate, channels, kbps;
    bool infoTag, id3;
  };
  for (const Case& c : {Case{44100, 2, 128, true, false}, Case{22050, 1, 32, false, true}, Case{16000, 1, 8, false, false},
                        Case{48000, 2, 64, true, true}}) {
    const Bytes mp3 = Encode(c.rate, c.channels, c.kbps, 1.2, c.infoTag);
    const Bytes frames = c.id3 ? Concat({Id3v2(200), mp3}) : mp3;
    // The whole file opens through the codec layer and never reaches the graph.
    MemoryDecoder clean(frames);
    ASSERT_EQ(clean.result, 0);
    EXPECT_EQ(clean.state.kind, kSoundDecoderAcm);
    const Bytes reference = clean.ReadAll();
    ASSERT_FALSE(reference.empty());

    MemoryDecoder d(Concat({frames, DamagedTail()}));
    ASSERT_EQ(d.result, 0) << c.rate;
    EXPECT_EQ(d.state.kind, kSoundDecoderGraphPcm);
    WaveFormatRecord f;
    GetSoundDecoderFormat(&d.state, &f);
    const uint16_t align = uint16_t(2 * c.channels);
    EXPECT_TRUE(SameWaveFormat(f, WaveFormatRecord{1, uint16_t(c.channels), uint32_t(c.rate), uint32_t(c.rate) * align,
                                                   align, 16, 0}));
    EXPECT_EQ(d.state.workSize, int32_t(c.rate) * align);
    EXPECT_EQ(GetSoundDecoderPcmBytes(&d.state), int64_t(reference.size()));
    EXPECT_EQ(d.ReadAll(), reference) << c.rate;
    // Seeks within the PCM in memory.
    SeekSoundDecoder(&d.state, 1000);
    EXPECT_EQ(d.Read(64), sndtest::Slice(reference, 1000 * align, 64));
  }
  EXPECT_EQ(Log().find("失敗"), std::string::npos);
}

// A 3 MB decode ends with a block of 3 MB: it grew by 1 MB at a time.
TEST_F(Mp3GraphTest, ThePcmBlockGrowsByWholeSteps) {
  MemoryDecoder big(Concat({Encode(44100, 2, 64, 15.5), DamagedTail()}));
  ASSERT_EQ(big.result, 0);
  EXPECT_GT(big.state.pcmSize, 2 * kGrabbedPcmStep);
  EXPECT_LE(big.state.pcmSize, 3 * kGrabbedPcmStep);
  EXPECT_EQ(big.state.pcmCapacity, 3 * kGrabbedPcmStep);

  // The callback itself: each append that does not fit grows the block by as many steps
  // as it takes; a block that cannot grow is dropped, and later samples are ignored.
  Ref<MemoryAllocator> a = MemoryAllocator::Create();
  AllocatorProperties got;
  ASSERT_EQ(a->SetProperties({1, int32_t(3 * kGrabbedPcmStep), 1, 0}, &got), S_OK);
  ASSERT_EQ(a->Commit(), S_OK);
  MediaSample* sample = nullptr;
  ASSERT_EQ(a->GetBuffer(&sample), S_OK);
  for (int32_t i = 0; i < sample->Size(); ++i) sample->Pointer()[i] = uint8_t(i * 7);
  SoundDecoderState state{};
  state.pcmBlock = static_cast<uint8_t*>(QZ_ALLOC(0));
  struct Step {
    int64_t length;
    int64_t capacity;  // after the append
  };
  int64_t size = 0;
  for (const Step& s : {Step{100, kGrabbedPcmStep}, Step{kGrabbedPcmStep - 100, kGrabbedPcmStep},
                        Step{1, 2 * kGrabbedPcmStep}, Step{2 * kGrabbedPcmStep, 4 * kGrabbedPcmStep},
                        Step{0, 4 * kGrabbedPcmStep}}) {
    sample->SetActualDataLength(int32_t(s.length));
    EXPECT_EQ(AppendGrabbedPcm(sample, nullptr, nullptr, 0, &state), S_OK);
    size += s.length;
    EXPECT_EQ(state.pcmSize, size);
    EXPECT_EQ(state.pcmCapacity, s.capacity) << s.length;
  }
  // The bytes kept their order through every move.
  EXPECT_EQ(state.pcmBlock[kGrabbedPcmStep + 1 + 5], uint8_t(5 * 7));
  EXPECT_EQ(state.pcmBlock[99], uint8_t(99 * 7));
  sample->SetActualDataLength(int32_t(kGrabbedPcmStep));
  FailTrackedAllocationForTest(0);
  EXPECT_EQ(AppendGrabbedPcm(sample, nullptr, nullptr, 0, &state), S_OK);
  EXPECT_EQ(state.pcmBlock, nullptr);
  EXPECT_EQ(AppendGrabbedPcm(sample, nullptr, nullptr, 0, &state), S_OK);
  EXPECT_EQ(state.pcmBlock, nullptr);
  sample->Release();
}

// A source with no audio stream: a demultiplexer that takes the byte stream and offers
// no output. The graph builds, its end goes to the null renderer, and the grabber has
// no type.
class NoAudioDemultiplexer : public GraphFilter {
 public:
  NoAudioDemultiplexer() : in_(this) {}
  int PinCount() override { return 1; }
  GraphPin* GetPin(int index) override { return index == 0 ? &in_ : nullptr; }

 protected:
  ~NoAudioDemultiplexer() override { DetachPins(); }

 private:
  struct In : InputPin {
    explicit In(GraphFilter* f) : InputPin(f, "Input") {}
    HRESULT CheckMediaType(const MediaType& t) override { return t.majorType == MEDIATYPE_Stream ? S_OK : S_FALSE; }
  } in_;
};

// Every failure logs its step's message and leaves no block and no thread behind.
TEST_F(Mp3GraphTest, FailuresLogTheirStepAndLeaveNothing) {
  const Bytes damaged = Concat({Encode(22050, 1, 32, 0.5), DamagedTail()});
  struct Case {
    const char* what;
    Bytes file;
    bool noAudioSource, endRequested, noThread;
    const char* message;
  };
  const Case cases[] = {
      {"not MPEG audio", Bytes(5000, 'x'), false, false, false, "グラフの構築に失敗しました"},
      {"a source with no audio stream", Concat({Bytes{'T', 'E', 'S', 'T'}, Bytes(5000, 0)}), true, false, false,
       "音声が含まれていないか、オーディオフォーマットの取得に失敗しました。"},
      {"an end request", damaged, false, true, false, "MP3変換の途中でソフトが終了しました"},
      // A graph that cannot start would never complete: the conversion does not wait.
      {"no thread for the graph", damaged, false, false, true, "MP3変換の途中でエラーが発生しました"},
  };
  for (const Case& c : cases) {
    const int id = c.noAudioSource
                       ? AddGraphTransform("No Audio", [] { return static_cast<GraphFilter*>(new NoAudioDemultiplexer); })
                       : 0;
    g_libEndRequest = c.endRequested ? 1 : 0;
    FailThreadStartsForTest(c.noThread ? 1 : 0);
    const size_t logged = Log().size();
    const int live = GetTrackedLiveCount();
    {
      MemoryDecoder d(c.file);
      EXPECT_EQ(d.result, -1) << c.what;
      EXPECT_EQ(d.state.open, 0) << c.what;
    }
    EXPECT_EQ(GetTrackedLiveCount(), live) << c.what;
    EXPECT_NE(Log().find(c.message, logged), std::string::npos) << c.what;
    if (id != 0) RemoveGraphTransform(id);
  }
  g_libEndRequest = 0;

  // A tracked allocation failing at each point in turn: every point of the conversion
  // is met, each ends in its message or a decode, and nothing is left behind.
  std::string messages;
  for (int n = 0; n < 60; ++n) {
    const int live = GetTrackedLiveCount();
    const size_t logged = Log().size();
    FailTrackedAllocationForTest(n);
    {
      MemoryDecoder d(damaged);
      if (d.result == 0) {
        EXPECT_EQ(d.state.kind, kSoundDecoderGraphPcm) << n;
      }
    }
    FailTrackedAllocationForTest(-1);
    EXPECT_EQ(GetTrackedLiveCount(), live) << n;
    messages += Log().substr(logged);
  }
  for (const char* m : {"MP3変換用 CMemStream の作成に失敗しました", "MP3変換用 CMemReader の作成に失敗しました",
                        "MP3変換用 CSampleGrabber の作成に失敗しました",
                        "PCMデータを格納するメモリ領域の確保に失敗しました",
                        "PCMデータを格納するメモリ領域の再確保に失敗しました"}) {
    EXPECT_NE(messages.find(m), std::string::npos) << plat::Cp932ToUtf8Lossy(m);
  }
}

// --- the memory reader ---

class MemReaderTest : public ::testing::Test {
 protected:
  void Open(const Bytes& data, uint32_t rate = kMemStreamUnpaced) {
    data_ = data;
    stream_ = CreateMemStream(data_.data(), int64_t(data_.size()), rate);
    HRESULT hr = E_FAIL;
    reader_ = Ref<CMemReader>::Adopt(CreateMemReader(stream_, MediaType{MEDIATYPE_Stream, MEDIASUBTYPE_MPEG1Audio}, &hr));
    ASSERT_EQ(hr, S_OK);
  }
  // Buffers of `size` bytes at `align`, kept by the reader.
  void Buffers(int count, int size, int align) {
    allocator_ = MemoryAllocator::Create();
    MemoryAllocator* actual = nullptr;
    ASSERT_EQ(reader_->RequestAllocator(allocator_.get(), AllocatorProperties{count, size, align, 0}, &actual), S_OK);
    EXPECT_EQ(actual, allocator_.get());
    actual->Release();
    EXPECT_EQ(reader_->Alignment(), align);
    ASSERT_EQ(allocator_->Commit(), S_OK);
  }
  MediaSample* At(int64_t position, int64_t length) {
    MediaSample* s = nullptr;
    EXPECT_EQ(allocator_->GetBuffer(&s), S_OK);
    s->SetTime(position * kUnitsPerSecond, (position + length) * kUnitsPerSecond);
    return s;
  }
  void TearDown() override {
    reader_.Reset();
    DeleteMemStream(stream_);
  }

  Bytes data_;
  CMemStream* stream_ = nullptr;
  Ref<CMemReader> reader_;
  Ref<MemoryAllocator> allocator_;
};

TEST_F(MemReaderTest, RequestsPastTheEndAreCutToTheAlignment) {
  Open(Bytes{10, 11, 12, 13, 14, 15, 16, 17, 18, 19});
  Buffers(3, 8, 4);
  MediaSample* whole = At(0, 8);
  MediaSample* tail = At(8, 8);
  // The first request starts the worker; a thread the system refuses refuses the request.
  FailThreadStartsForTest(1);
  EXPECT_EQ(reader_->Request(whole, 1), kThreadNotCreated);
  ASSERT_EQ(reader_->Request(whole, 1), S_OK);
  ASSERT_EQ(reader_->Request(tail, 2), S_OK);
  int64_t start = 0, stop = 0;
  tail->GetTime(&start, &stop);
  EXPECT_EQ(stop, 12 * kUnitsPerSecond);  // 10 rounded up to 4
  MediaSample* third = At(16, 4);
  EXPECT_EQ(reader_->Request(third, 3), E_INVALIDARG);
  third->SetTime(2 * kUnitsPerSecond, 6 * kUnitsPerSecond);
  EXPECT_EQ(reader_->Request(third, 3), VFW_E_BADALIGN);
  third->Release();

  MediaSample* s = nullptr;
  uintptr_t user = 0;
  ASSERT_EQ(reader_->WaitForNext(5000, &s, &user), S_OK);
  EXPECT_EQ(s, whole);
  EXPECT_EQ(user, 1u);
  EXPECT_EQ(Bytes(s->Pointer(), s->Pointer() + s->ActualDataLength()), (Bytes{10, 11, 12, 13, 14, 15, 16, 17}));
  // The end cuts the read short: S_FALSE with the bytes there are.
  ASSERT_EQ(reader_->WaitForNext(5000, &s, &user), S_FALSE);
  EXPECT_EQ(s, tail);
  EXPECT_EQ(Bytes(s->Pointer(), s->Pointer() + s->ActualDataLength()), (Bytes{18, 19}));
  EXPECT_EQ(reader_->WaitForNext(10, &s, &user), VFW_E_TIMEOUT);
  EXPECT_EQ(s, nullptr);
  whole->Release();
  tail->Release();
  int64_t total = 0, available = 0;
  ASSERT_EQ(reader_->Length(&total, &available), S_OK);
  EXPECT_EQ(total, 10);
  EXPECT_EQ(available, 10);
}

TEST_F(MemReaderTest, SyncReadsKeepTheAllocatorsAlignment) {
  Open(Bytes(64, 7));
  Buffers(1, 16, 4);
  alignas(16) uint8_t buffer[32];
  struct Case {
    int64_t position;
    int32_t length;
    int offset;  // of the buffer
    HRESULT result;
  };
  for (const Case& c : {Case{4, 8, 0, S_OK}, Case{2, 8, 0, VFW_E_BADALIGN}, Case{4, 6, 0, VFW_E_BADALIGN},
                        Case{4, 8, 1, VFW_E_BADALIGN}, Case{60, 8, 0, S_FALSE}}) {
    EXPECT_EQ(reader_->SyncRead(c.position, c.length, buffer + c.offset), c.result) << c.position << " " << c.length;
  }
  MediaSample* s = At(8, 16);
  EXPECT_EQ(reader_->SyncReadAligned(s), S_OK);
  EXPECT_EQ(s->ActualDataLength(), 16);
  s->SetTime(9 * kUnitsPerSecond, 13 * kUnitsPerSecond);
  EXPECT_EQ(reader_->SyncReadAligned(s), VFW_E_BADALIGN);
  s->Release();
}

// A paced stream lets a byte through each millisecond, so that the first read is still
// being served when the flush begins: the flush waits for it and aborts the others, a
// waiter gets every request back, the served one included, before the flush's "no more",
// and new requests are refused until the flush ends.
TEST_F(MemReaderTest, AFlushWaitsForTheReadInServiceAndAbortsTheRest) {
  Bytes data(200);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i);
  Open(data, 1);
  const uint32_t opened = TimeGetTime();
  Buffers(5, 50, 1);
  MediaSample* samples[4];
  for (int i = 0; i < 4; ++i) {
    samples[i] = At(50 * i, 50);
    ASSERT_EQ(reader_->Request(samples[i], uintptr_t(i)), S_OK);
  }
  struct Back {
    HRESULT hr;
    uintptr_t user;
    Bytes bytes;
  };
  std::vector<Back> back;
  std::thread waiter([&] {
    for (;;) {
      MediaSample* s = nullptr;
      uintptr_t user = 0;
      const HRESULT hr = reader_->WaitForNext(kInfinite, &s, &user);
      if (s == nullptr) {
        back.push_back(Back{hr, 99, {}});
        return;
      }
      back.push_back(Back{hr, user, Bytes(s->Pointer(), s->Pointer() + (hr == S_OK ? s->ActualDataLength() : 0))});
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(15));
  ASSERT_EQ(reader_->BeginFlush(), S_OK);
  const uint32_t flushed = TimeGetTime();
  waiter.join();
  MediaSample* extra = At(0, 50);
  EXPECT_EQ(reader_->Request(extra, 9), VFW_E_WRONG_STATE);
  ASSERT_EQ(back.size(), 5u);
  int served = 0;
  for (size_t i = 0; i < 4; ++i) {
    if (back[i].hr == S_OK) {
      // Served in full before the flush returned: no read writes into it afterwards.
      ++served;
      EXPECT_EQ(back[i].bytes, sndtest::Slice(data, 50 * back[i].user, 50));
      EXPECT_GE(int(flushed - opened), int(50 * (back[i].user + 1)) - 2);
    } else {
      EXPECT_EQ(back[i].hr, VFW_E_WRONG_STATE);
    }
  }
  // The reads end one per 50 ms from the open: none started after the flush began, which
  // waited for the one in service only (the sleep above may stretch on a loaded machine and
  // let more of them end first).
  EXPECT_LE(served, std::min(4, int(flushed - opened) / 50 + 1));
  EXPECT_EQ(back[4].hr, VFW_E_WRONG_STATE);
  ASSERT_EQ(reader_->EndFlush(), S_OK);
  MediaSample* next = nullptr;
  uintptr_t user = 0;
  EXPECT_EQ(reader_->WaitForNext(0, &next, &user), VFW_E_TIMEOUT);
  ASSERT_EQ(reader_->Request(extra, 9), S_OK);
  ASSERT_EQ(reader_->WaitForNext(5000, &next, &user), S_OK);
  EXPECT_EQ(next, extra);
  extra->Release();
  for (MediaSample* s : samples) s->Release();
  // Stopping the reader ends its worker.
  EXPECT_EQ(reader_->Stop(), S_OK);
}

// --- the sample grabber ---

TEST(SampleGrabberTest, RefusesOtherTypesAndHandsEachSampleOn) {
  HRESULT hr = E_FAIL;
  Ref<CSampleGrabber> grabber = Ref<CSampleGrabber>::Adopt(CreateSampleGrabber(nullptr, &hr));
  ASSERT_EQ(hr, S_OK);
  GraphPin* in = grabber->GetPin(0);
  EXPECT_STREQ(in->Name(), "SampleGrabberInputPin");
  const MediaType pcm = MakePcmMediaType(2, 44100, 16);
  const MediaType pattern{MEDIATYPE_Audio, MEDIASUBTYPE_PCM, nullptr, {}};
  struct Case {
    const MediaType* accepted;
    MediaType offered;
    HRESULT result;
  };
  for (const Case& c : {Case{nullptr, MediaType{MEDIATYPE_Stream, nullptr, nullptr, {}}, S_OK},
                        Case{&pattern, pcm, S_OK},
                        Case{&pattern, MediaType{MEDIATYPE_Audio, MEDIASUBTYPE_MPEG1Audio, nullptr, {}}, kGrabberTypeRefused},
                        Case{&pattern, MediaType{MEDIATYPE_Stream, MEDIASUBTYPE_PCM, nullptr, {}}, kGrabberTypeRefused}}) {
    grabber->SetAcceptedMediaType(c.accepted);
    EXPECT_EQ(in->CheckMediaType(c.offered), c.result);
  }

  // Through a graph, into a delivery block of the caller's: the decoder's PCM arrives in
  // that block, the first call saying that the type is new. The audio renderer ends the
  // chain.
  const Bytes file = sndfix::LameEncode(16000, 1, 8, sndfix::Signal(16000, 1), false);
  CMemStream* stream = CreateMemStream(file.data(), int64_t(file.size()), kMemStreamUnpaced);
  Ref<CMemReader> reader =
      Ref<CMemReader>::Adopt(CreateMemReader(stream, MediaType{MEDIATYPE_Stream, MEDIASUBTYPE_MPEG1Audio}, &hr));
  Ref<FilterGraph> graph = FilterGraph::Create();
  static uint8_t block[1000];
  EXPECT_EQ(grabber->SetDeliveryBuffer(AllocatorProperties{2, sizeof block, 1, 0}, block), E_INVALIDARG);
  ASSERT_EQ(grabber->SetDeliveryBuffer(AllocatorProperties{1, sizeof block, 1, 0}, block), S_OK);
  struct Seen {
    int calls = 0, changed = 0, inBlock = 0;
    int64_t bytes = 0;
  } seen;
  grabber->SetCallback(
      [](MediaSample* s, int64_t*, int64_t*, int changed, void* user) {
        auto* v = static_cast<Seen*>(user);
        v->changed += changed;
        v->inBlock += s->Pointer() == block ? 1 : 0;
        v->bytes += s->ActualDataLength();
        ++v->calls;
        return S_OK;
      },
      &seen);
  graph->AddFilter(grabber.get(), "SampleGrabber");
  graph->AddFilter(reader.get(), "MemFile");
  ASSERT_EQ(graph->Render(reader->GetPin(0)), S_OK);
  EXPECT_EQ(grabber->SetDeliveryBuffer(AllocatorProperties{1, sizeof block, 1, 0}, nullptr), VFW_E_ALREADY_CONNECTED);
  MediaType connected;
  ASSERT_EQ(grabber->GetConnectedMediaType(&connected), S_OK);
  EXPECT_EQ(connected.format, MakePcmMediaType(1, 16000, 16).format);
  ASSERT_EQ(graph->Run(), S_OK);
  int32_t code = 0;
  ASSERT_EQ(graph->WaitForCompletion(5000, &code), S_OK);
  EXPECT_EQ(code, EC_COMPLETE);
  graph->Stop();
  EXPECT_EQ(seen.bytes, int64_t(sndfix::Mpg123Reference(file.data(), file.size(), 16000, 1).size()));
  EXPECT_GT(seen.calls, 10);
  EXPECT_EQ(seen.inBlock, seen.calls);
  EXPECT_EQ(seen.changed, 1);
  graph.Reset();
  reader.Reset();
  DeleteMemStream(stream);
}

}  // namespace
