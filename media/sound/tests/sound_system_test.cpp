// The sound system's start and end, its thread, and the buffers of the sound handles,
// on the manual sound device.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "media/sound/tests/support/sound_system_fixture.h"

namespace {

using qztest::PcmFormat;
using qztest::SoundSystemTest;

// Waits (in real time, at most 10 s: far longer than the work waited for takes, for a
// thread or a child starved on a busy machine) until `done` holds.
template <typename Done>
bool WithinTenSeconds(Done done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return done();
}

// Waits until the sound thread has made `passes` more, which it does every 30 ms.
bool ThreadPassesBy(uint64_t passes) {
  const uint64_t until = GetSoundThreadPassCount() + passes;
  return WithinTenSeconds([until] { return GetSoundThreadPassCount() >= until; });
}

TEST_F(SoundSystemTest, StartAndEndRunTheirStepsWithTheirLogLines) {
  g_soundLoadMode = 3;
  g_oggSampleWidth = 1;
  ASSERT_EQ(InitSoundSystem(), 0);
  EXPECT_EQ(InitSoundSystem(), -1);  // already started
  ExpectInOrder({"DirectSound の初期化を行います\n", "DirectSound インターフェースの取得を行います....  成功\n",
                 "引き続きインターフェースの初期化処理...  成功\n", "DirectSound デバイスを列挙します\n",
                 "\t最大サンプリングレート:200.00KHz 最小サンプリングレート:0.10KHz \n",
                 "\t総サウンドメモリ領域:0.00KB 空きサウンドメモリ領域:0.00KB \n", "\t利用可能サンプリング精度\n",
                 "\t プライマリ １６bit = OK  ８bit = OK \n", "\t セカンダリ １６bit = OK  ８bit = OK \n",
                 "\t利用可能チャンネル\n", "\t プライマリ MONO = OK  STEREO = OK \n",
                 "\t セカンダリ MONO = OK  STEREO = OK \n", "DirectSound の初期化は正常に終了しました\n"});
  EXPECT_FALSE(Logged("無音"));
  EXPECT_EQ(GetLogIndentLevel(), 0);

  plat::SoundPcmFormat primary;
  ASSERT_EQ(plat::SoundBufferGetFormat(g_sound.primary, primary), plat::DS_OK);
  EXPECT_EQ(primary.channels, 2u);
  EXPECT_EQ(primary.bitsPerSample, 16u);
  EXPECT_EQ(primary.samplesPerSec, 44100u);
  EXPECT_EQ(primary.avgBytesPerSec, 176400u);
  uint32_t status = 0;
  ASSERT_NE(g_sound.silence, nullptr);
  ASSERT_EQ(plat::SoundBufferGetStatus(g_sound.silence, status), plat::DS_OK);
  EXPECT_EQ(status, plat::DSBSTATUS_PLAYING | plat::DSBSTATUS_LOOPING);
  EXPECT_EQ(g_soundLoadMode, 0);
  EXPECT_EQ(g_oggSampleWidth, 2);
  EXPECT_EQ(g_sound.streamHead.next, &g_sound.streamTail);
  EXPECT_NE(g_sound.threadId, 0u);
  EXPECT_TRUE(ThreadPassesBy(2));
  EXPECT_EQ(Render(500), std::vector<int16_t>(1000, 0));

  ASSERT_EQ(EndSoundSystem(), 0);
  EXPECT_TRUE(Logged("DirectSound の終了処理は正常に終了しました\n"));
  EXPECT_EQ(g_sound.device, nullptr);
  EXPECT_EQ(g_soundThreadStop.load(), kSoundThreadStopped);
  EXPECT_EQ(EndSoundSystem(), -1);  // not started
  int16_t frame[2];
  EXPECT_EQ(RenderManualSound(frame, 1), -1);
  // And it starts again.
  ASSERT_EQ(InitSoundSystem(), 0);
  EXPECT_TRUE(ThreadPassesBy(1));
}

TEST_F(SoundSystemTest, StartFailuresLogTheirLine) {
  struct Case {
    uint32_t failures;
    uint32_t refusedFlags;
    int threadFailures;
    const char* line;
    int result;
  } cases[] = {
      {plat::kFailSoundCreate, 0, 0, "DirectSoundインターフェースの作成に失敗しました\n", -1},
      {plat::kFailSoundInitialize, 0, 0, "...  初期化に失敗しました\n", -1},
      {plat::kFailPrimaryBuffer, 0, 0, "DirectSoundのプライマリサウンドバッファの作成に失敗しました\n", -1},
      // A sound thread that cannot be made fails the start, which releases what it made.
      {0, 0, 1, "サウンドスレッドの作成に失敗しました\n", -1},
      // The format and the silence buffer are not needed to go on.
      {plat::kFailPrimaryFormat, 0, 0, "DirectSoundのプライマリサウンドバッファのフォーマット設定に失敗しました\n", 0},
      {0, plat::DSBCAPS_GLOBALFOCUS, 0, "無音バッファの作成に失敗しました", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(plat::Cp932ToUtf8Lossy(c.line));
    plat::FailSoundCallsForTest(c.failures);
    plat::RefuseSoundBufferFlagsForTest(c.refusedFlags);
    plat::FailThreadStartsForTest(c.threadFailures);
    const size_t mark = LogSize();
    EXPECT_EQ(InitSoundSystem(), c.result);
    EXPECT_TRUE(Logged(c.line, mark));
    EXPECT_EQ(g_sound.device != nullptr, c.result == 0);
    EXPECT_EQ(Logged("DirectSound の初期化は正常に終了しました\n", mark), c.result == 0);
    if (c.result == 0) {
      EXPECT_EQ(g_sound.silence != nullptr, c.refusedFlags == 0);
    } else {
      EXPECT_EQ(g_sound.primary, nullptr);
      EXPECT_EQ(g_sound.silence, nullptr);
    }
    plat::FailSoundCallsForTest(0);
    plat::RefuseSoundBufferFlagsForTest(0);
    EndSoundSystem();
    // Nothing is left behind that stops the next start.
    ASSERT_EQ(InitSoundSystem(), 0);
    ASSERT_EQ(EndSoundSystem(), 0);
  }
}

TEST_F(SoundSystemTest, ThePrimaryFormatFollowsTheDeviceCapabilities) {
  const uint32_t all = plat::DSCAPS_PRIMARYMONO | plat::DSCAPS_PRIMARYSTEREO | plat::DSCAPS_PRIMARY8BIT |
                       plat::DSCAPS_PRIMARY16BIT;
  struct Case {
    uint32_t flags, maxRate;
    uint16_t channels, bits;
    uint32_t rate;
  } cases[] = {
      {all, 200000, 2, 16, 44100},
      {all & ~plat::DSCAPS_PRIMARYSTEREO, 200000, 1, 16, 44100},
      {all & ~plat::DSCAPS_PRIMARY16BIT, 200000, 2, 8, 44100},
      {all, 48000, 2, 16, 44100},
      {all, 22050, 2, 16, 22050},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.flags << " " << c.maxRate);
    plat::SoundDeviceCaps caps;
    caps.flags = c.flags;
    caps.minSecondarySampleRate = 100;
    caps.maxSecondarySampleRate = c.maxRate;
    plat::OverrideSoundCapsForTest(&caps);
    ASSERT_EQ(InitSoundSystem(), 0);
    plat::SoundPcmFormat f;
    ASSERT_EQ(plat::SoundBufferGetFormat(g_sound.primary, f), plat::DS_OK);
    EXPECT_EQ(f.channels, c.channels);
    EXPECT_EQ(f.bitsPerSample, c.bits);
    EXPECT_EQ(f.samplesPerSec, c.rate);
    EXPECT_EQ(f.blockAlign, c.channels * c.bits / 8);
    EXPECT_EQ(f.avgBytesPerSec, c.rate * f.blockAlign);
    ASSERT_EQ(EndSoundSystem(), 0);
  }
  EXPECT_TRUE(Logged(" プライマリ MONO = OK  STEREO = NO \n"));
  EXPECT_TRUE(Logged(" プライマリ １６bit = NO  ８bit = OK \n"));
}

// The end asks the thread to stop and waits for its answer, also once the pump reports
// an end; while the test holds the sound lock, the thread cannot finish its pass.
TEST_F(SoundSystemTest, TheEndWaitsForTheThreadsAnswerWhileThePumpReportsAnEnd) {
  ASSERT_EQ(InitSoundSystem(), 0);
  ASSERT_TRUE(ThreadPassesBy(1));
  g_libEndRequest = 1;
  std::atomic<bool> ended{false};
  std::thread ender;
  {
    plat::CriticalSectionGuard hold(g_soundLock);
    const uint64_t passes = GetSoundThreadPassCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(GetSoundThreadPassCount(), passes);  // passes run under the lock only
    ender = std::thread([&ended] {
      EndSoundSystem();
      ended = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(ended.load());
    EXPECT_EQ(g_soundThreadStop.load(), kSoundThreadStopRequested);
    EXPECT_NE(g_sound.device, nullptr);
  }
  ender.join();
  EXPECT_TRUE(ended.load());
  EXPECT_EQ(g_soundThreadStop.load(), kSoundThreadStopped);
  EXPECT_EQ(g_sound.device, nullptr);
}

// A static object, made before main and so before the sound system first starts in this
// process: an exit destroys it after the library's exit handler has run, where a program's
// own exit handler registered before the library started runs too. Armed in a child that
// exits, it stands for both: it reports down a pipe how long the exit took up to it (the
// library's handler, on the monotonic clock) and whether the sound thread had ended, then
// ends the sound system, as such a handler may, and reports that the end returned.
struct ExitReport {
  int64_t handlerMs;
  bool threadEnded;
  int endResult;  // kEndNotReturned until the end has returned
};
constexpr int kEndNotReturned = 99;

struct ExitWitness {
  std::atomic<int> reportFd{-1};
  std::chrono::steady_clock::time_point exitAt;

  ~ExitWitness() {
    if (reportFd.load() < 0) return;
    const auto took = std::chrono::steady_clock::now() - exitAt;
    ExitReport report{std::chrono::duration_cast<std::chrono::milliseconds>(took).count(),
                      g_soundThreadStop.load() == kSoundThreadStopped, kEndNotReturned};
    Report(report);
    report.endResult = EndSoundSystem();
    Report(report);
  }
  void Report(const ExitReport& report) const {
    if (write(reportFd, &report, sizeof report) != static_cast<ssize_t>(sizeof report)) _exit(8);
  }
} g_exitWitness;

// Called by the sound thread on its way to the sound lock, its wait ended just before the
// exit asks for the stop: counts its arrivals there, and holds it when asked to until the
// exiting thread has taken the lock (or, where the exit lets the lock go at once, until a
// moment after the stop was asked for).
std::atomic<int> g_arrivalsAtTheLock{0};
std::atomic<bool> g_holdTillTheExitTakesTheLock{false};
void OnTheWayToTheLock() {
  ++g_arrivalsAtTheLock;
  if (!g_holdTillTheExitTakesTheLock.load()) return;
  while (g_soundThreadStop.load() != kSoundThreadStopRequested) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
  while (std::chrono::steady_clock::now() < until && g_soundLock.TryEnter()) {
    g_soundLock.Leave();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// A process that exits without the library's end (a library below calling exit) must not
// wait for ever on the sound thread, which nobody asked to stop: also not while the exiting
// thread holds the sound lock that the sound thread waits for (the thread is then let go
// where it waits, after the join's limit). A thread that can end, also one busy in a pass
// longer than the join's limit and one that meets the exit on its way to the lock, has
// ended before any static object goes. An end of the library later in the exit returns.
// The exit's own bounds (5 s for a pass under way, 0.5 s for the join) are checked on the
// child's measure of its exit, as the exit itself keeps them; a child starved on a busy
// machine is waited for far longer.
TEST_F(SoundSystemTest, AnExitWithoutTheEndStopsTheThreadBeforeStaticObjectsGo) {
  constexpr int64_t kJoinLimitMs = 500, kPassWaitMs = 5000;
  enum AtTheLock { kNotWatched, kHeldOnTheWay, kWaitingForTheExitingThread };
  struct Case {
    const char* what;
    AtTheLock atTheLock;
    uint32_t passMs;  // how long each pass lasts, busy
    bool ended;       // the thread has ended before the static objects go
    int64_t handlerBelowMs;
  } cases[] = {
      {"the thread between passes", kNotWatched, 0, true, kJoinLimitMs},
      {"the thread on its way to the lock", kHeldOnTheWay, 0, true, kJoinLimitMs},
      // The join's limit is spent, not the wait for a pass.
      {"holding the sound lock that the thread waits for", kWaitingForTheExitingThread, 0, false, kPassWaitMs},
      {"a pass under way past the join's limit", kNotWatched, 1000, true, kPassWaitMs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    std::fflush(nullptr);  // the child's exit writes out what its buffers hold
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(report[0]);
      if (InitSoundSystem() != 0 || !ThreadPassesBy(1)) _exit(2);
      if (c.passMs != 0) {
        SetSoundThreadPassTimeForTest(c.passMs);
        // The next pass is under way once the thread holds the lock.
        const auto heldByTheThread = [] {
          if (!g_soundLock.TryEnter()) return true;
          g_soundLock.Leave();
          return false;
        };
        if (!WithinTenSeconds(heldByTheThread)) _exit(3);
      }
      if (c.atTheLock != kNotWatched) {
        g_holdTillTheExitTakesTheLock = c.atTheLock == kHeldOnTheWay;
        if (c.atTheLock == kWaitingForTheExitingThread) g_soundLock.Enter();
        const int arrivals = g_arrivalsAtTheLock;
        SetSoundThreadBeforeLockHookForTest(&OnTheWayToTheLock);
        if (!WithinTenSeconds([arrivals] { return g_arrivalsAtTheLock > arrivals; })) _exit(4);
      }
      g_exitWitness.exitAt = std::chrono::steady_clock::now();
      g_exitWitness.reportFd = report[1];
      std::exit(7);
    }
    close(report[1]);
    int status = 0;
    pid_t ended = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while ((ended = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (ended == 0) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
    }
    ExitReport last{-1, false, kEndNotReturned};
    for (ExitReport r; read(report[0], &r, sizeof r) == static_cast<ssize_t>(sizeof r);) last = r;
    close(report[0]);
    EXPECT_NE(ended, 0) << "the process still ran a minute after its exit";
    EXPECT_NE(last.endResult, kEndNotReturned) << "an end after the exit handler did not return";
    EXPECT_GE(last.handlerMs, 0) << "the exit handler did not return";
    EXPECT_LT(last.handlerMs, c.handlerBelowMs);
    if (c.ended) {
      EXPECT_TRUE(last.threadEnded) << "a static object went while the sound thread ran";
    }
    if (ended == 0) continue;
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 7) << "2: no start, 3: no pass seen under way, 4: the thread not seen on its "
                                         "way to the lock, 8: no report";
    std::printf("%s: the exit handler took %lld ms\n", c.what, static_cast<long long>(last.handlerMs));
  }
}

TEST_F(SoundSystemTest, TheThreadUpdatesTheActiveStreamsOnly) {
  ASSERT_EQ(InitSoundSystem(), 0);
  const WaveFormatRecord f = PcmFormat(22050, 2, 16);
  plat::CriticalSectionGuard hold(g_soundLock);
  for (int slot = 0; slot < 3; ++slot) {
    const int handle = AddRecord(slot, 7, f);
    ASSERT_EQ(CreateSoundHandleBuffers(-1, &f, 0, kSoundKindStream, 1, handle), 0);
    LookupSoundHandle(handle)->stream.active = slot != 1;
  }
  EXPECT_EQ(UpdateActiveStreamSounds(), 2);
  LookupSoundHandle(handles_[0])->stream.active = 0;
  EXPECT_EQ(UpdateActiveStreamSounds(), 1);
}

TEST_F(SoundSystemTest, CopiesOfAPlainSoundShareItsBytes) {
  ASSERT_EQ(InitSoundSystem(), 0);
  const WaveFormatRecord f = PcmFormat(44100, 1, 16);
  const int h = AddRecord(3, 100, f);
  ASSERT_EQ(CreateSoundHandleBuffers(-1, &f, 8, kSoundKindPlain, 5, h), 0);
  SoundHandleRecord* r = LookupSoundHandle(h);
  EXPECT_EQ(r->copyCount, 5);
  for (int i = 0; i < kMaxSoundCopies; ++i) EXPECT_EQ(r->buffers[i].inUse, i < 5 ? 1 : 0) << i;
  Write(&r->buffers[0], {100, 200, 300, 400});
  ASSERT_EQ(PlaySoundBuffer(&r->buffers[4], 0), 0);
  ASSERT_EQ(PlaySoundBuffer(&r->buffers[2], 0), 0);
  EXPECT_EQ(Render(5), (std::vector<int16_t>{200, 200, 400, 400, 600, 600, 800, 800, 0, 0}));
  // Copies have the flags of the first: all controls.
  EXPECT_EQ(SetSoundBufferFrequency(&r->buffers[1], 22050), 0);

  // Sharing: every copy is a duplicate of the share's first, over its bytes and format.
  const int shared = AddRecord(4, 101, PcmFormat(8000, 1, 8));
  r->pcmBytes = 8;
  ASSERT_EQ(CreateSoundHandleBuffers(h, nullptr, 0, kSoundKindPlain, 3, shared), 0);
  SoundHandleRecord* s = LookupSoundHandle(shared);
  EXPECT_EQ(s->copyCount, 3);
  ASSERT_EQ(PlaySoundBuffer(&s->buffers[2], 0), 0);
  EXPECT_EQ(Render(2), (std::vector<int16_t>{100, 100, 200, 200}));
  const int refused = AddRecord(5, 102, f);
  EXPECT_EQ(CreateSoundHandleBuffers(h, nullptr, 0, kSoundKindStream, 1, refused), -1);
  EXPECT_EQ(CreateSoundHandleBuffers(MakeSoundHandle(99, 3), nullptr, 0, kSoundKindPlain, 1, refused), -1);
  EXPECT_EQ(LookupSoundHandle(refused)->buffers[0].inUse, 0);
}

TEST_F(SoundSystemTest, AFailedDuplicateEndsTheSetOfCopies) {
  ASSERT_EQ(InitSoundSystem(), 0);
  const WaveFormatRecord f = PcmFormat(44100, 1, 16);
  const int h = AddRecord(0, 1, f);
  plat::FailSoundDuplicatesAfterForTest(1);  // the third copy fails
  ASSERT_EQ(CreateSoundHandleBuffers(-1, &f, 4, kSoundKindPlain, 5, h), 0);
  SoundHandleRecord* r = LookupSoundHandle(h);
  EXPECT_EQ(r->copyCount, 2);
  EXPECT_EQ(r->buffers[1].inUse, 1);
  EXPECT_EQ(r->buffers[2].inUse, 0);
  EXPECT_EQ(r->buffers[2].buffer, nullptr);
  // The two play normally.
  Write(&r->buffers[0], {1000, -1000});
  ASSERT_EQ(PlaySoundBuffer(&r->buffers[0], 0), 0);
  ASSERT_EQ(PlaySoundBuffer(&r->buffers[1], 1), 0);
  EXPECT_EQ(Render(3), (std::vector<int16_t>{2000, 2000, -2000, -2000, 1000, 1000}));
}

TEST_F(SoundSystemTest, CopiesFallBackToBuffersWithoutFrequencyControl) {
  ASSERT_EQ(InitSoundSystem(), 0);
  const WaveFormatRecord f = PcmFormat(44100, 2, 16);
  const int h = AddRecord(0, 1, f);
  plat::RefuseSoundBufferFlagsForTest(plat::DSBCAPS_GLOBALFOCUS);  // 0x80E2 is refused, 0xC2 is not
  ASSERT_EQ(CreateSoundHandleBuffers(-1, &f, 400, kSoundKindPlain, 2, h), 0);
  SoundHandleRecord* r = LookupSoundHandle(h);
  EXPECT_EQ(r->copyCount, 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(SetSoundBufferFrequency(&r->buffers[i], 22050), plat::DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(SetSoundBufferVolume(&r->buffers[i], -100), 0);
    EXPECT_EQ(SetSoundBufferPan(&r->buffers[i], 100), 0);
  }

  // Neither form: nothing is made.
  const int none = AddRecord(1, 1, f);
  plat::RefuseSoundBufferFlagsForTest(plat::DSBCAPS_STATIC);
  EXPECT_EQ(CreateSoundHandleBuffers(-1, &f, 400, kSoundKindPlain, 3, none), -1);
  EXPECT_TRUE(Logged("DirectSoundBuffer の作成に失敗しました\n"));
  for (const SoundBufferEntry& e : LookupSoundHandle(none)->buffers) EXPECT_EQ(e.inUse, 0);
}

TEST_F(SoundSystemTest, AStreamGetsOneSecondOfRingAndJoinsTheList) {
  ASSERT_EQ(InitSoundSystem(), 0);
  struct Case {
    WaveFormatRecord format;
    uint32_t ring;
  } cases[] = {{PcmFormat(44100, 2, 16), 176400}, {PcmFormat(22050, 1, 16), 44100}, {PcmFormat(8000, 1, 8), 8000}};
  int slot = 0;
  for (const Case& c : cases) {
    // The sound thread walks the stream list meanwhile: the list changes under the sound
    // lock, as the library's callers hold it.
    plat::CriticalSectionGuard hold(g_soundLock);
    const int h = AddRecord(slot++, 2, c.format);
    ASSERT_EQ(CreateSoundHandleBuffers(-1, &c.format, 0, kSoundKindStream, 4, h), 0);
    SoundHandleRecord* r = LookupSoundHandle(h);
    EXPECT_EQ(r->copyCount, 1);
    EXPECT_EQ(r->stream.bufferBytes, c.ring);
    EXPECT_EQ(r->buffers[1].inUse, 0);
    LockedSoundRegions regions;
    EXPECT_EQ(LockSoundBuffer(&r->buffers[0], c.ring - 1, c.ring, &regions), 0);
    EXPECT_EQ(regions.regionBytes[0] + regions.regionBytes[1], c.ring);
    EXPECT_EQ(UnlockSoundBuffer(&r->buffers[0], &regions), 0);
    EXPECT_NE(LockSoundBuffer(&r->buffers[0], 0, c.ring + 1, &regions), 0);
    EXPECT_EQ(SetSoundBufferFrequency(&r->buffers[0], 30000), 0);
    // Newest first in the list.
    EXPECT_EQ(g_sound.streamHead.next, &r->stream.node);
    EXPECT_EQ(r->stream.node.key, h);
    EXPECT_EQ(r->stream.node.data, reinterpret_cast<intptr_t>(r));
  }
}

TEST_F(SoundSystemTest, AStreamBufferThatCannotBeMadeEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ASSERT_EQ(InitSoundSystem(), 0);
  const WaveFormatRecord f = PcmFormat(44100, 2, 16);
  const int h = AddRecord(0, 1, f);
  plat::RefuseSoundBufferFlagsForTest(plat::DSBCAPS_GETCURRENTPOSITION2);
  EXPECT_EXIT(CreateSoundHandleBuffers(-1, &f, 0, kSoundKindStream, 1, h), testing::ExitedWithCode(255), "");
  // Copies do not ask for the streaming flag.
  EXPECT_EQ(CreateSoundHandleBuffers(-1, &f, 4, kSoundKindPlain, 1, h), 0);
}

TEST_F(SoundSystemTest, SilenceFillsTheFirstRegionThenTheSecond) {
  struct Case {
    uint16_t bits;
    uint32_t n;
    const char* expected;  // the 8 bytes: 'S' silence, '.' untouched
    uint32_t left0, left1;
  } cases[] = {{8, 4, "SSSS....", 1, 3}, {16, 7, "SSSSSSS.", 0, 1}, {8, 20, "SSSSSSSS", 0, 0}, {16, 0, "........", 5, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " " << c.n);
    SoundHandleRecord record{};
    record.format = PcmFormat(44100, 1, c.bits);
    uint8_t bytes[8];
    std::memset(bytes, 0xAA, sizeof bytes);
    LockedSoundRegions regions{};
    regions.write[0] = bytes;
    regions.left[0] = 5;
    regions.write[1] = bytes + 5;
    regions.left[1] = 3;
    WriteSilenceToLockedBuffer(&record, &regions, c.n);
    const uint8_t silence = c.bits == 8 ? 127 : 0;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(bytes[i], c.expected[i] == 'S' ? silence : 0xAA) << i;
    EXPECT_EQ(regions.left[0], c.left0);
    EXPECT_EQ(regions.left[1], c.left1);
    EXPECT_EQ(regions.write[0], bytes + 5 - c.left0);
    EXPECT_EQ(regions.write[1], bytes + 8 - c.left1);
  }
}

TEST_F(SoundSystemTest, WrappersAnswerMinusOneForAnEntryWithoutABuffer) {
  ASSERT_EQ(InitSoundSystem(), 0);
  SoundBufferEntry empty{};
  SoundBufferEntry other{};
  uint32_t value = 0;
  LockedSoundRegions regions{};
  EXPECT_EQ(DuplicateSoundBufferEntry(&other, &empty), -1);
  EXPECT_EQ(ReleaseSoundBuffer(&empty), -1);
  EXPECT_EQ(PlaySoundBuffer(&empty, 1), -1);
  EXPECT_EQ(StopSoundBuffer(&empty), -1);
  EXPECT_EQ(GetSoundBufferStatus(&empty, &value), -1);
  EXPECT_EQ(GetSoundBufferCursor(&empty, &value, nullptr), -1);
  EXPECT_EQ(LockSoundBuffer(&empty, 0, 4, &regions), -1);
  EXPECT_EQ(UnlockSoundBuffer(&empty, &regions), -1);
  EXPECT_EQ(SetSoundBufferFrequency(&empty, 22050), -1);
  EXPECT_EQ(SetSoundBufferPan(&empty, 0), -1);
  EXPECT_EQ(SetSoundBufferVolume(&empty, 0), -1);
  EXPECT_EQ(SetSoundBufferPosition(&empty, 0), -1);
  EXPECT_EQ(other.inUse, 0);
  ASSERT_EQ(EndSoundSystem(), 0);
  plat::SoundBufferDescription d;
  d.flags = kSoundCopyFlags;
  d.bufferBytes = 4;
  d.format = ToPlatformFormat(PcmFormat(44100, 1, 16));
  EXPECT_EQ(CreateSoundBufferEntry(&empty, d), -1);  // no device
}

}  // namespace
