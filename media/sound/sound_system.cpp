// The start and end of the sound system, and the sound thread that keeps the stream
// sounds filled.
#include "media/sound/sound_system.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "media/core/log.h"
#include "media/core/window.h"
#include "media/platform/clock.h"
#include "media/platform/filter_graph.h"
#include "media/platform/text.h"
#include "media/sound/sound_device_choice.h"
#include "media/sound/sound_handle.h"
#include "media/sound/sound_system_state.h"

SoundSystemState g_sound;
plat::CriticalSection g_soundLock;
int g_soundLoadMode = kSoundLoadWhole;
int g_oggSampleWidth = 2;
std::atomic<int> g_soundThreadStop{kSoundThreadRun};

namespace {

// The sound thread and the event that cuts its 30 ms wait short when it is asked to
// stop. Never destroyed: a thread let go at an exit (see StopSoundThreadAtExit) may still
// wait on the event and writes its ending into the thread's object.
struct SoundThreadSlot {
  plat::Thread thread;
  plat::Event wake;
};
SoundThreadSlot& g_soundThreadSlot = *new SoundThreadSlot;
plat::Thread& g_soundThread = g_soundThreadSlot.thread;
plat::Event& g_soundThreadWake = g_soundThreadSlot.wake;
std::atomic<uint64_t> g_soundThreadPasses{0};
std::atomic<uint32_t> g_passTimeForTest{0};
std::atomic<void (*)()> g_beforeLockForTest{nullptr};
// Set by StopSoundThreadAtExit as the exit begins: the thread, once it holds the sound
// lock, makes no pass more, and the library's end, run later in the exit, leaves the
// system to the exit.
std::atomic<bool> g_soundExitBegun{false};

constexpr uint32_t kSoundThreadPeriodMs = 30;

// At an exit without the end: how long a pass under way is waited for (a pass is work with
// an end, the first fill of a stream the longest: 0.75 s of sound decoded), and then how
// long the thread, kept from its next pass, is given to end.
constexpr auto kExitPassWait = std::chrono::seconds(5);
constexpr uint32_t kExitJoinMs = 500;

// A process that exits without the library's end (a library below that calls exit, say)
// runs this as an exit handler registered at the sound system's first start. An exit
// undoes handlers and static objects in the reverse of the order they came in, so this runs
// before any static object made before that start goes: every file's objects at namespace
// scope, made before main, and function-local ones first reached before the start. A
// function-local static first reached after the start, and a handler registered after it,
// go first.
// The exit is marked begun: the thread, which takes the sound lock before each pass, makes
// no pass more once it holds it, and a later end of the library returns at once. The
// thread is asked to stop; a pass under way is waited for by taking the lock, which is let
// go at once, so that a thread on its way to it reaches it and leaves; the thread is then
// joined. It cannot end while it waits for the lock that the exiting thread held all along
// (taken again at once, the lock is that thread's own): it is let go with the process
// after the join's limit, and stays where it is. An exit never waits for ever on a thread
// that cannot stop.
void StopSoundThreadAtExit() {
  // Not started, ended by the library's end, or a forked child's, which has no thread.
  if (g_sound.device == nullptr || g_soundThread.HasEnded()) return;
  g_soundExitBegun.store(true);
  // Exiting from within the sound thread: the lock is its own already.
  if (plat::GetCurrentThreadId() == g_soundThread.Id()) return;
  g_soundThreadStop.store(kSoundThreadStopRequested);
  g_soundThreadWake.Set();
  const auto until = std::chrono::steady_clock::now() + kExitPassWait;
  bool locked = false;
  while (!(locked = g_soundLock.TryEnter()) && !g_soundThread.HasEnded() &&
         std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (locked) g_soundLock.Leave();
  // A pass still under way at the limit: it is let go all the same.
  g_soundThread.JoinWithin((locked || g_soundThread.HasEnded()) ? kExitJoinMs : 0);
}

// The silence buffer: 100 blocks of 16-bit stereo at 44100 Hz.
constexpr uint32_t kSilenceBytes = 400;
constexpr uint32_t kSilenceFlags = 0x8002;

// Writes a formatted line: the text as given, with a line end unless it has one.
void LogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

void LogLine(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  const int n = FormatStringV(text, sizeof text - 1, format, args);
  va_end(args);
  if (n == 0 || text[n - 1] != '\n') {
    text[n] = '\n';
    text[n + 1] = 0;
  }
  WriteLog(text);
}

const char* OkOrNo(uint32_t flags, uint32_t flag) { return (flags & flag) != 0 ? "OK" : "NO"; }

void LogDeviceReport(const plat::SoundDeviceCaps& caps) {
  WriteLog("DirectSound デバイスを列挙します\n");
  LogIndentIncrease();
  plat::SoundEnumerate(g_sound.device, &EnumSoundDeviceCallback, nullptr);
  LogLine("最大サンプリングレート:%.2fKHz 最小サンプリングレート:%.2fKHz ", caps.maxSecondarySampleRate / 1000.0,
          caps.minSecondarySampleRate / 1000.0);
  LogLine("総サウンドメモリ領域:%.2fKB 空きサウンドメモリ領域:%.2fKB \n", caps.totalHwMemBytes / 1024.0,
          caps.freeHwMemBytes / 1024.0);
  WriteLog("利用可能サンプリング精度\n");
  LogLine(" プライマリ １６bit = %s  ８bit = %s ", OkOrNo(caps.flags, plat::DSCAPS_PRIMARY16BIT),
          OkOrNo(caps.flags, plat::DSCAPS_PRIMARY8BIT));
  LogLine(" セカンダリ １６bit = %s  ８bit = %s \n", OkOrNo(caps.flags, plat::DSCAPS_SECONDARY16BIT),
          OkOrNo(caps.flags, plat::DSCAPS_SECONDARY8BIT));
  WriteLog("利用可能チャンネル\n");
  LogLine(" プライマリ MONO = %s  STEREO = %s ", OkOrNo(caps.flags, plat::DSCAPS_PRIMARYMONO),
          OkOrNo(caps.flags, plat::DSCAPS_PRIMARYSTEREO));
  LogLine(" セカンダリ MONO = %s  STEREO = %s \n", OkOrNo(caps.flags, plat::DSCAPS_SECONDARYMONO),
          OkOrNo(caps.flags, plat::DSCAPS_SECONDARYSTEREO));
  LogIndentDecrease();
}

// The primary format from the capabilities: stereo and 16 bits where the device has
// them, at its highest secondary rate but no more than 44100.
plat::SoundPcmFormat PrimaryFormatFor(const plat::SoundDeviceCaps& caps) {
  plat::SoundPcmFormat f;
  f.formatTag = plat::kSoundFormatPcm;
  f.channels = (caps.flags & plat::DSCAPS_PRIMARYSTEREO) ? 2 : 1;
  f.bitsPerSample = (caps.flags & plat::DSCAPS_PRIMARY16BIT) ? 16 : 8;
  f.samplesPerSec = caps.maxSecondarySampleRate < 44100 ? caps.maxSecondarySampleRate : 44100;
  f.blockAlign = static_cast<uint16_t>(f.bitsPerSample / 8 * f.channels);
  f.avgBytesPerSec = f.blockAlign * f.samplesPerSec;
  return f;
}

// A silent buffer that plays for as long as the system runs; the system goes on without
// it when it cannot be made.
void StartSilenceBuffer() {
  plat::SoundBufferDescription d;
  d.flags = kSilenceFlags;
  d.bufferBytes = kSilenceBytes;
  d.format = {plat::kSoundFormatPcm, 2, 44100, 176400, 4, 16};
  plat::SoundBuffer* buffer = nullptr;
  if (!plat::SoundSucceeded(plat::SoundCreateBuffer(g_sound.device, d, &buffer))) {
    WriteLog("無音バッファの作成に失敗しました");
    return;
  }
  void* first = nullptr;
  void* second = nullptr;
  uint32_t firstBytes = 0, secondBytes = 0;
  if (!plat::SoundSucceeded(plat::SoundBufferLock(buffer, 0, kSilenceBytes, &first, &firstBytes, &second,
                                                  &secondBytes, 0))) {
    WriteLog("無音バッファのロックに失敗しました");
    plat::SoundBufferRelease(buffer);
    return;
  }
  std::memset(first, 0, firstBytes);
  if (second != nullptr) std::memset(second, 0, secondBytes);
  plat::SoundBufferUnlock(buffer, first, firstBytes, second, secondBytes);
  plat::SoundBufferPlay(buffer, plat::DSBPLAY_LOOPING);
  g_sound.silence = buffer;
}

plat::SoundDeviceKind PlatformKindOf(int choice) {
  switch (choice) {
    case kSoundDeviceSilent:
      return plat::SoundDeviceKind::Null;
    case kSoundDeviceManual:
      return plat::SoundDeviceKind::Manual;
    default:
      return plat::SoundDeviceKind::Sdl;
  }
}

// Releases the device and what was made on it; the system is not started afterwards.
void ReleaseDevice() {
  // The movies' audio renderers let their buffers go first.
  plat::SetGraphSoundDevice(nullptr);
  if (g_sound.silence != nullptr) {
    plat::SoundBufferStop(g_sound.silence);
    plat::SoundBufferRelease(g_sound.silence);
  }
  if (g_sound.primary != nullptr) {
    plat::SoundBufferStop(g_sound.primary);
    plat::SoundBufferRelease(g_sound.primary);
  }
  plat::SoundRelease(g_sound.device);
  g_sound.silence = nullptr;
  g_sound.primary = nullptr;
  g_sound.device = nullptr;
}

}  // namespace

int InitSoundSystem() {
  if (g_sound.device != nullptr) return -1;

  // 1. The sound lock lives as long as the program.
  WriteLog("DirectSound の初期化を行います\n");
  WriteLog("DirectSound インターフェースの取得を行います....  ");

  // 2.
  plat::SelectSoundBackend(PlatformKindOf(GetSelectedSoundDevice()));
  plat::SoundDevice* device = nullptr;
  if (!plat::SoundSucceeded(plat::SoundCreate(&device))) {
    WriteLog("DirectSoundインターフェースの作成に失敗しました\n");
    return -1;
  }
  WriteLog("成功\n");
  WriteLog("引き続きインターフェースの初期化処理...  ");
  if (!plat::SoundSucceeded(plat::SoundInitialize(device))) {
    WriteLog("初期化に失敗しました\n");
    plat::SoundRelease(device);
    return -1;
  }
  WriteLog("成功\n");
  const char* reason = plat::SoundFallbackReason(device);
  if (reason[0] != 0) {
    LogLine("サウンド出力デバイスを開けないため、音を出さずに続けます：%s",
            plat::Utf8ToCp932Skipping(reason).c_str());
  }

  // 3. The cooperative level has nothing to stand for here: the device is the
  // process's own.

  // 4.
  plat::SoundBufferDescription primary;
  primary.flags = plat::DSBCAPS_PRIMARYBUFFER;
  if (!plat::SoundSucceeded(plat::SoundCreateBuffer(device, primary, &g_sound.primary))) {
    WriteLog("DirectSoundのプライマリサウンドバッファの作成に失敗しました\n");
    plat::SoundRelease(device);
    g_sound.primary = nullptr;
    return -1;
  }
  g_sound.device = device;
  plat::SoundDeviceCaps caps;
  plat::SoundGetCaps(device, caps);
  if (!plat::SoundSucceeded(plat::SoundBufferSetFormat(g_sound.primary, PrimaryFormatFor(caps)))) {
    WriteLog("DirectSoundのプライマリサウンドバッファのフォーマット設定に失敗しました\n");
  }

  // 5.
  StartSilenceBuffer();
  // Movies played through filter graphs are heard on the same device.
  plat::SetGraphSoundDevice(device);

  // 6.
  g_soundLoadMode = kSoundLoadWhole;
  g_oggSampleWidth = 2;
  ListInit(&g_sound.streamHead, &g_sound.streamTail);

  // 7.
  LogDeviceReport(caps);

  // 8. A thread that cannot be made fails the start: the end would wait for its answer
  // for ever.
  static const bool exitStopsTheThread = std::atexit(&StopSoundThreadAtExit) == 0;
  (void)exitStopsTheThread;
  g_soundThreadStop.store(kSoundThreadRun);
  g_soundThreadWake.Reset();
  if (!g_soundThread.Start(&SoundThreadProc, nullptr)) {
    WriteLog("サウンドスレッドの作成に失敗しました\n");
    ReleaseDevice();
    return -1;
  }
  g_sound.threadId = g_soundThread.Id();
  // Time-critical where the system allows it; an unprivileged process runs it as it is.
  g_soundThread.RaiseToTimeCritical();
  WriteLog("DirectSound の初期化は正常に終了しました\n");
  return 0;
}

int EndSoundSystem() {
  if (g_sound.device == nullptr) return -1;
  // Run later in an exit that stopped the thread (or let it go, where it may still use the
  // device): the system is left to the exit.
  if (g_soundExitBegun.load()) return -1;

  // 1. The thread answers 2; the window is kept alive meanwhile until an end is asked
  // for. A thread that is gone cannot answer: so it is in a forked child, which has no
  // sound thread.
  g_soundThreadStop.store(kSoundThreadStopRequested);
  g_soundThreadWake.Set();
  bool pumping = true;
  while (g_soundThreadStop.load() != kSoundThreadStopped && !g_soundThread.HasEnded()) {
    plat::Sleep(2);
    if (pumping && ProcessMessagesOnce() != 0) pumping = false;
  }
  g_soundThread.Join();
  g_sound.threadId = 0;

  // 2. The temporary MIDI file goes with the music.
  DeleteAllSounds();
  DeleteAllMusic();

  // 3.
  ReleaseDevice();
  WriteLog("DirectSound の終了処理は正常に終了しました\n");
  return 0;
}

uint32_t SoundThreadProc(void*) {
  if (g_soundThreadStop.load() == kSoundThreadStopRequested) {
    g_soundThreadStop.store(kSoundThreadStopped);
    return 0;
  }
  for (;;) {
    if (auto* hook = g_beforeLockForTest.load(std::memory_order_relaxed)) hook();
    {
      plat::CriticalSectionGuard guard(g_soundLock);
      // The stop may come while the thread heads for the lock: at an exit, which may have
      // taken the lock meanwhile, no pass is made.
      if (g_soundExitBegun.load()) break;
      if (const uint32_t ms = g_passTimeForTest.load(std::memory_order_relaxed); ms != 0) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
        }
      }
      if (g_sound.device != nullptr) UpdateActiveStreamSounds();
      g_soundThreadPasses.fetch_add(1);
    }
    // Real time even under a test's manual clock: the device plays in real time.
    g_soundThreadWake.Wait(kSoundThreadPeriodMs);
    if (g_soundThreadStop.load() == kSoundThreadStopRequested) break;
  }
  g_soundThreadStop.store(kSoundThreadStopped);
  return 0;
}

int UpdateActiveStreamSounds() {
  int updated = 0;
  for (ListNode* node = g_sound.streamHead.next; node != nullptr && node != &g_sound.streamTail;
       node = node->next) {
    const auto* record = reinterpret_cast<const SoundHandleRecord*>(node->data);
    if (record->stream.active) {
      UpdateStreamSound(static_cast<int>(node->key));
      ++updated;
    }
  }
  return updated;
}

uint64_t GetSoundThreadPassCount() { return g_soundThreadPasses.load(); }

void SetSoundThreadPassTimeForTest(uint32_t ms) { g_passTimeForTest.store(ms, std::memory_order_relaxed); }

void SetSoundThreadBeforeLockHookForTest(void (*hook)()) { g_beforeLockForTest.store(hook, std::memory_order_relaxed); }

bool EnumSoundDeviceCallback(const char* description, const char* module, void*) {
  LogLine("モジュール名:%15s  ドライバ記述:%s ", plat::Utf8ToCp932Skipping(module).c_str(),
          plat::Utf8ToCp932Skipping(description).c_str());
  return true;
}

// --- the device choice ---

namespace {
std::atomic<int> g_deviceChoice{kSoundDeviceSystem};
}

int SelectSoundDevice(int device) {
  if (device != kSoundDeviceSystem && device != kSoundDeviceSilent && device != kSoundDeviceManual) return -1;
  g_deviceChoice.store(device);
  return 0;
}

int GetSelectedSoundDevice() { return g_deviceChoice.load(); }

int RenderManualSound(int16_t* stereo, int frames) {
  if (stereo == nullptr || frames < 0) return -1;
  if (g_sound.device == nullptr || plat::SoundRunningKind(g_sound.device) != plat::SoundDeviceKind::Manual) {
    return -1;
  }
  return static_cast<int>(plat::RenderManualSoundDevice(stereo, static_cast<size_t>(frames)));
}
