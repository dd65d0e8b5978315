// The library's start, pump and end on the scripted window backend with the manual
// clock: every wait of the start-up (system information, timer test) passes in
// simulated time, and the window's events are pushed by the test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media/core/library_lock.h"
#include "media/core/stream.h"
#include "media/core/library_state.h"
#include "media/core/lifecycle.h"
#include "media/core/log.h"
#include "media/core/system_info.h"
#include "media/core/tests/support/scripted_library.h"
#include "media/core/typed_text.h"
#include "media/core/window.h"
#include "media/core/window_settings.h"
#include "media/graphics/draw_target.h"
#include "media/graphics/graphics_system.h"
#include "media/platform/clock.h"
#include "media/platform/debug_output.h"
#include "media/platform/system_info.h"
#include "media/platform/text.h"
#include "media/platform/window.h"
#include "media/platform/window_backend.h"
#include "testing/temp_dir.h"

namespace {

using namespace plat;

std::vector<MSG> g_hooked;

LRESULT Hook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  g_hooked.push_back(MSG{window, message, wParam, lParam, 0, {0, 0}});
  return 0;
}

int CountHooked(UINT message) {
  int n = 0;
  for (const MSG& m : g_hooked) n += m.message == message ? 1 : 0;
  return n;
}

class LifecycleTest : public qztest::ScriptedLibraryTest {
 protected:
  void SetUp() override {
    qztest::ScriptedLibraryTest::SetUp();
    SetUserMessageHook(&Hook);
    g_hooked.clear();
  }

  void TearDown() override {
    qztest::ScriptedLibraryTest::TearDown();
    SetUserMessageHook(nullptr);
  }

  int TypedBytes() {
    int n = 0;
    char c[2];
    while (PopTypedChar(c, 1) > 0) ++n;
    return n;
  }
};

TEST_F(LifecycleTest, StartOpensTheWindowAndEndTearsEverythingDownInOrder) {
  ASSERT_EQ(InitMediaLibrary(), 0);
  EXPECT_EQ(g_libInitialised, 1);
  EXPECT_EQ(g_libInitInProgress, 0);
  EXPECT_EQ(IsComInitialised(), 1);
  EXPECT_EQ(InitMediaLibrary(), 0);  // already running: nothing more happens
  ASSERT_NE(GetMainWindowHandle(), nullptr);
  EXPECT_EQ(IsWindowActive(), 1);
  EXPECT_EQ(GetDrawTarget(), -4);
  EXPECT_EQ(g_systemInfo.osCode, 0x109);
  EXPECT_EQ(g_systemInfo.desktopColorBits, 32);
  EXPECT_EQ(std::string(g_mainWindowSettings.title), "QzLib");
  EXPECT_FALSE(IsImeEnabled(GetMainWindowHandle()));

  const ScriptedWindowBackend::NativeWindow* native = MainNative();
  ASSERT_NE(native, nullptr);
  EXPECT_TRUE(native->visible);
  EXPECT_TRUE(native->decorated);
  EXPECT_EQ(native->width, 640);
  EXPECT_EQ(native->height, 480);
  // Centred on the 1280 x 1024 desktop by its outer rectangle.
  RECT outer;
  GetWindowRect(GetMainWindowHandle(), outer);
  EXPECT_EQ(outer.left, (1280 - (outer.right - outer.left)) / 2);
  EXPECT_EQ(outer.top, (1024 - (outer.bottom - outer.top)) / 2);
  EXPECT_FALSE(backend_->screenSaverEnabled());

  ExpectInOrder({"システムの情報を出力します\r\n", "\tＱＺライブラリ Ver1.00\r\n", "\tＯＳ  Windows 7 ( Build ",
                 "ＣＯＭの初期化... 成功しました\r\n", "メモリ総量:", "タイマーの精度を検査します\r\n",
                 "精度結果 更新回数 マルチメディアタイマー：", "パフォーマンスカウンターを使用します タイマー分解能 : ",
                 "ソフトの二重起動検査... 二重起動はされていませんでした\r\n",
                 "ウインドウクラスを登録します... 登録に成功しました\r\n",
                 "ウインドウモード起動用のウインドウを作成します\r\n", "ウインドウの作成に成功しました\r\n",
                 "ＩＭＥを無効にしました\r\n", "文字コードバッファの初期化を行います... 完了しました\r\n"});
  EXPECT_EQ(g_perfCounterFlag, 1);

  ASSERT_EQ(EndMediaLibrary(), 0);
  EXPECT_EQ(g_libInitialised, 0);
  EXPECT_EQ(g_libEnding, 1);
  EXPECT_EQ(IsComInitialised(), 0);
  EXPECT_EQ(GetMainWindowHandle(), nullptr);
  EXPECT_EQ(backend_->LiveNativeCount(), 0u);
  EXPECT_TRUE(backend_->screenSaverEnabled());
  EXPECT_EQ(GetLibraryLockState().created, 0);
  EXPECT_EQ(EndMediaLibrary(), 0);  // a second end touches nothing
  EXPECT_EQ(GetLibraryLockState().created, 0);
  ExpectInOrder({"文字コードバッファの初期化を行います", "ウインドウを閉じようとしています\r\n",
                 "ウインドウが破棄されようとしています\r\n", "ソフトを終了する準備が整いました\r\n",
                 "ＣＯＭを終了... 完了\r\n"});
  // The double-start lock went with the window.
  const int lock = AcquireInstanceLock(className_.c_str());
  EXPECT_GE(lock, 0);
  ReleaseInstanceLock(lock);

  // The library starts again after its end.
  ASSERT_EQ(InitMediaLibrary(), 0);
  EXPECT_EQ(PumpWindowMessages(), 0);
}

TEST_F(LifecycleTest, StartRemembersTheDirectoryThatTheEndMakesCurrentAgain) {
  ASSERT_EQ(InitMediaLibrary(), 0);
  EXPECT_EQ(std::string(g_startDirectory), dir_.WindowsPath());
  EXPECT_NE(GetFileStreamFunctions()->read, nullptr);
  EXPECT_NE(GetMemoryStreamFunctions()->close, nullptr);
  ASSERT_EQ(::chdir("/"), 0);
  EndMediaLibrary();
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(std::string(cwd), dir_.path());
}

TEST_F(LifecycleTest, PumpDispatchesAtMostFiveMessagesPerCall) {
  ASSERT_EQ(InitMediaLibrary(), 0);
  // In a new millisecond the keyboard refresh of each pass runs a pass of its own; within
  // one millisecond only the pump's own loop takes messages.
  SetManualClockStep(0);
  EXPECT_EQ(PumpWindowMessages(), 0);
  g_hooked.clear();
  TypedBytes();
  for (int i = 0; i < 12; ++i) PostMessage(GetMainWindowHandle(), WM_CHAR, 'a' + i, 0);
  const int expected[] = {5, 5, 2, 0};
  for (int n : expected) {
    g_hooked.clear();
    EXPECT_EQ(PumpWindowMessages(), 0);
    EXPECT_EQ(CountHooked(WM_CHAR), n);  // the hook saw them...
    EXPECT_EQ(TypedBytes(), n);          // ...and so did the window procedure
  }
  EXPECT_EQ(GetLibraryLockState().depth, 0);
}

TEST_F(LifecycleTest, TimerMessagesReachTheHookOncePerDuePeriod) {
  ASSERT_EQ(InitMediaLibrary(), 0);
  // Drawing on the back screen ends the front screen's refresh timer, whose presents
  // would otherwise move the clock on to a vertical blank in the middle of a pump.
  ASSERT_EQ(SetDrawTarget(-2), 0);
  PumpWindowMessages();
  SetTimer(GetMainWindowHandle(), 100, 10, nullptr);
  g_hooked.clear();
  PumpWindowMessages();
  EXPECT_EQ(CountHooked(WM_TIMER), 0);
  AdvanceManualClock(10'000'000);
  PumpWindowMessages();
  ASSERT_EQ(CountHooked(WM_TIMER), 1);
  EXPECT_EQ(g_hooked.back().wParam, 100u);
  AdvanceManualClock(200'000'000);  // far behind: still one message a pass
  PumpWindowMessages();
  PumpWindowMessages();
  EXPECT_EQ(CountHooked(WM_TIMER), 2);
}

TEST_F(LifecycleTest, ClosingTheWindowMakesThePumpAnswerMinusOne) {
  ASSERT_EQ(InitMediaLibrary(), 0);
  EXPECT_EQ(PumpWindowMessages(), 0);
  backend_->PushSimple(InputEvent::Kind::CloseRequest);
  EXPECT_EQ(PumpWindowMessages(), -1);
  EXPECT_EQ(IsEndRequested(), 1);
  EXPECT_EQ(g_libEnding, 4);
  EXPECT_EQ(g_mainWindow.destroyed, 1);
  EXPECT_EQ(PumpWindowMessages(), -1);
  ExpectInOrder({"ウインドウを閉じようとしています\r\n", "ウインドウが破棄されようとしています\r\n",
                 "ソフトを終了する準備が整いました\r\n"});
  EXPECT_EQ(EndMediaLibrary(), 0);
  EXPECT_EQ(backend_->LiveNativeCount(), 0u);
}

TEST_F(LifecycleTest, QuitMessageEndsThePumpAndTheEndStillClosesTheWindow) {
  ASSERT_EQ(InitMediaLibrary(), 0);
  PumpWindowMessages();
  PostQuitMessage(0);
  EXPECT_EQ(PumpWindowMessages(), -1);
  EXPECT_EQ(IsEndRequested(), 1);
  EXPECT_EQ(g_mainWindow.destroyed, 0);
  // The end's close message is taken after the end was requested and so never reaches
  // the window procedure; the window still goes with the end.
  EXPECT_EQ(EndMediaLibrary(), 0);
  EXPECT_EQ(backend_->LiveNativeCount(), 0u);
  const int lock = AcquireInstanceLock(className_.c_str());
  EXPECT_GE(lock, 0);
  ReleaseInstanceLock(lock);
}

TEST_F(LifecycleTest, WindowProcedureFillsTheLibrarysBuffers) {
  ASSERT_EQ(InitMediaLibrary(), 0);
  const HWND w = GetMainWindowHandle();
  TypedBytes();

  // Characters: 10 arrives as 13, 7 is dropped, printable and the listed controls pass.
  const struct {
    int code;
    int stored;
  } chars[] = {{10, 13}, {7, -1}, {'A', 'A'}, {1, 1}, {27, 27}, {2, -1}, {0xB1, 0xB1}};
  for (const auto& c : chars) {
    SendMessage(w, WM_CHAR, static_cast<WPARAM>(c.code), 0);
    char out[2];
    const int n = PopTypedChar(out, 1);
    EXPECT_EQ(n, c.stored < 0 ? 0 : 1) << c.code;
    if (c.stored >= 0) {
      EXPECT_EQ(static_cast<unsigned char>(out[0]), c.stored);
    }
  }

  // Editing keys push their codes while the ring has room, even its last slot.
  for (int i = 0; i < 1023; ++i) PushTypedChar('x');
  SendMessage(w, WM_KEYDOWN, VK_LEFT, 0);
  EXPECT_EQ(IsTypedCharBufferFull(), 1);
  SendMessage(w, WM_KEYDOWN, VK_RIGHT, 0);  // full: nothing
  char out[2];
  for (int i = 0; i < 1023; ++i) PopTypedChar(out, 1);
  ASSERT_EQ(PopTypedChar(out, 1), 1);
  EXPECT_EQ(out[0], 0x1D);
  EXPECT_EQ(PopTypedChar(out, 1), 0);
  SendMessage(w, WM_KEYDOWN, 'A', 0);  // not an editing key
  EXPECT_EQ(PopTypedChar(out, 1), 0);

  // Wheel: a delta of 0 counts down.
  GetMouseWheelCount(1);
  SendMessage(w, WM_MOUSEWHEEL, MakeWParam(0, 120), 0);
  SendMessage(w, WM_MOUSEWHEEL, MakeWParam(0, 240), 0);
  SendMessage(w, WM_MOUSEWHEEL, MakeWParam(0, 0), 0);
  SendMessage(w, WM_MOUSEWHEEL, MakeWParam(0, -120), 0);
  EXPECT_EQ(GetMouseWheelCount(1), 0);
  EXPECT_EQ(GetMouseWheelCount(0), 0);

  // Clicks: 32 are kept, the 33rd is not.
  ReadClickLog(nullptr, 0, 1);
  for (int i = 0; i < 33; ++i) SendMessage(w, i % 2 ? WM_RBUTTONDOWN : WM_MBUTTONDOWN, 0, 0);
  ClickLogEntry clicks[kClickLogSize];
  EXPECT_EQ(ReadClickLog(clicks, kClickLogSize, 1), 32);
  EXPECT_EQ(clicks[0].button, 4);
  EXPECT_EQ(clicks[1].button, 2);

  // Screen saver and monitor power requests are refused.
  EXPECT_EQ(SendMessage(w, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 1);
  EXPECT_EQ(SendMessage(w, WM_SYSCOMMAND, SC_MONITORPOWER, 0), 1);
  EXPECT_TRUE(IsWindow(w));
}

TEST_F(LifecycleTest, DroppedFilesStopAtAThousandNames) {
  ASSERT_EQ(InitMediaLibrary(), 0);
  std::vector<std::string> names;
  for (int i = 0; i < 600; ++i) names.push_back("/d/f" + std::to_string(i));
  backend_->PushDrop(names);
  backend_->PushDrop(names);
  PumpWindowMessages();
  ASSERT_EQ(GetDroppedFileCount(), 1000);
  EXPECT_STREQ(GetDroppedFileName(0), "/d/f0");
  EXPECT_STREQ(GetDroppedFileName(999), "/d/f399");
  EXPECT_EQ(GetDroppedFileName(1000), nullptr);
  ClearDroppedFileList();
  EXPECT_EQ(GetDroppedFileCount(), 0);
}

// Timer routine that, after the pump has been waiting a while, makes the window
// active again or closes it.
InputEvent::Kind g_wakeWith = InputEvent::Kind::FocusGained;
int g_wakeCalls = 0;
void WakeRoutine(HWND window, UINT, uintptr_t id, uint32_t) {
  ++g_wakeCalls;
  KillTimer(window, id);
  UseScriptedWindowBackend().PushSimple(g_wakeWith);
}

TEST_F(LifecycleTest, InactiveWindowHoldsThePumpUntilActivatedOrClosed) {
  ASSERT_EQ(InitMediaLibrary(), 0);
  // The back screen, as the game chooses it: the front screen's refresh would pass the
  // time in its vertical-blank waits instead of the pump's sleeps.
  SetDrawTarget(-2);
  PumpWindowMessages();
  const struct {
    InputEvent::Kind wake;
    int result;
  } cases[] = {{InputEvent::Kind::FocusGained, 0}, {InputEvent::Kind::CloseRequest, -1}};
  for (const auto& c : cases) {
    g_wakeWith = c.wake;
    g_wakeCalls = 0;
    g_hooked.clear();
    SetTimer(GetMainWindowHandle(), 55, 50, &WakeRoutine);
    backend_->PushFocus(false);
    const uint64_t slept = GetManualClockStats().sleptMilliseconds;
    EXPECT_EQ(PumpWindowMessages(), c.result);
    EXPECT_EQ(g_wakeCalls, 1);  // the pump waited for the timer, 1 ms at a time
    EXPECT_GE(GetManualClockStats().sleptMilliseconds - slept, 40u);
    if (c.result == 0) {
      EXPECT_EQ(IsWindowActive(), 1);
      EXPECT_EQ(CountHooked(WM_ACTIVATE), 2);
    }
  }
}

TEST_F(LifecycleTest, DisplayChangeThatCannotBeFollowedClosesTheWindow) {
  ASSERT_EQ(InitMediaLibrary(), 0);
  PumpWindowMessages();
  backend_->SetDesktopMode(DisplayMode{1280, 1024, 24, 60});
  backend_->PushSimple(InputEvent::Kind::DisplayChanged);
  // The close request is posted and taken in the same pass.
  EXPECT_EQ(PumpWindowMessages(), -1);
  EXPECT_EQ(g_mainWindow.displayChanged, 1);
  EXPECT_EQ(IsWindowClosing(), 1);
  ExpectInOrder({"復元関数が登録されていないためか画面が２４ビットカラーに変更されたため終了します\r\n",
                 "またはスクリーンが小さすぎるためか色ビット数の違いが大きいためか終了します\r\n",
                 "ウインドウを閉じようとしています\r\n"});
}

TEST_F(LifecycleTest, SecondStartWithTheSameClassIsRefused) {
  const int otherInstance = AcquireInstanceLock(className_.c_str());
  ASSERT_GE(otherInstance, 0);
  EXPECT_EQ(InitMediaLibrary(), -1);
  EXPECT_EQ(g_libInitialised, 0);
  EXPECT_EQ(g_libInitInProgress, 0);
  EXPECT_EQ(IsEndRequested(), 1);
  EXPECT_EQ(backend_->LiveNativeCount(), 0u);
  ExpectInOrder({"ソフトの二重起動検査... 二重起動されています、ソフトを終了します\r\n", "ＣＯＭを終了... 完了\r\n"});
  EXPECT_EQ(IsComInitialised(), 0);
  // The player is told in a box, titled with the class name.
  const std::vector<RecordedMessageBox> boxes = TakeRecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, className_);
  EXPECT_EQ(boxes[0].text, "二重起動されています、ソフトを終了します");
  ReleaseInstanceLock(otherInstance);
  EXPECT_EQ(InitMediaLibrary(), 0);
  EXPECT_EQ(PumpWindowMessages(), 0);
  EXPECT_TRUE(TakeRecordedMessageBoxes().empty());
}

// A lock file that cannot be made is no second start: the program runs, unguarded.
TEST_F(LifecycleTest, StartGoesOnWhenTheDoubleStartCheckCannotBeMade) {
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  const std::string restore = saved != nullptr ? saved : "";
  ::setenv("XDG_RUNTIME_DIR", dir_.File("missing").c_str(), 1);
  EXPECT_EQ(InitMediaLibrary(), 0);
  if (saved != nullptr) ::setenv("XDG_RUNTIME_DIR", restore.c_str(), 1);
  else ::unsetenv("XDG_RUNTIME_DIR");
  ExpectInOrder({"ソフトの二重起動検査... 二重起動を検査できませんでした\r\n", "ウインドウの作成に成功しました\r\n"});
  EXPECT_TRUE(TakeRecordedMessageBoxes().empty());
  EXPECT_EQ(g_mainWindow.instanceLock, -1);
  EXPECT_EQ(EndMediaLibrary(), 0);
}

TEST_F(LifecycleTest, FailedWindowCreationEndsWhatTheStartHadBegun) {
  backend_->FailWindowCreation(true);
  EXPECT_EQ(InitMediaLibrary(), -1);
  ExpectInOrder({"ウインドウの作成に失敗しました\r\n", "ＣＯＭを終了... 完了\r\n"});
  EXPECT_EQ(IsComInitialised(), 0);
  EXPECT_EQ(ComponentRuntimeDepth(), 0);
  // Neither the class nor the double-start lock is left behind: a retry starts.
  backend_->FailWindowCreation(false);
  ASSERT_EQ(InitMediaLibrary(), 0);
  EXPECT_NE(GetMainWindowHandle(), nullptr);
}

TEST_F(LifecycleTest, TwentyFourBitDesktopInWindowModeIsRefused) {
  backend_->SetDesktopMode(DisplayMode{1024, 768, 24, 60});
  EXPECT_EQ(InitMediaLibrary(), -1);
  EXPECT_NE(Log().find("ＱＺライブラリは２４ビットカラーモードに対応していません\r\n"), std::string::npos);
  EXPECT_EQ(Log().find("ＣＯＭの初期化"), std::string::npos);  // nothing was started
  EXPECT_EQ(g_libInitInProgress, 0);
  EXPECT_EQ(backend_->LiveNativeCount(), 0u);
}

TEST_F(LifecycleTest, FullScreenStartFallsBackToWindowModeOrDoubles320By240) {
  // No 640 x 480 mode: the start runs in window mode.
  SetWindowModeFlag(0);
  backend_->SetModes({{800, 600, 32, 60}, {1024, 768, 32, 60}});
  ASSERT_EQ(InitMediaLibrary(), 0);
  EXPECT_EQ(QueryWindowMode(), 1);
  EXPECT_TRUE(MainNative()->decorated);
  EXPECT_NE(Log().find("ウインドウモード起動用のウインドウを作成します\r\n"), std::string::npos);
  EndMediaLibrary();

  // 320 x 240 full screen stays full screen, doubled on 640 x 480, cursor hidden.
  SetWindowModeFlag(0);
  SetWantedScreenSize(320, 240);
  ASSERT_EQ(InitMediaLibrary(), 0);
  EXPECT_EQ(QueryWindowMode(), 0);
  EXPECT_EQ(GetPixelDoublingFlag(), 1);
  const ScriptedWindowBackend::NativeWindow* native = MainNative();
  EXPECT_FALSE(native->decorated);
  EXPECT_TRUE(native->topmost);
  EXPECT_EQ(native->width, 640);
  EXPECT_EQ(native->height, 480);
  EXPECT_FALSE(IsCursorDrawn());
  EXPECT_NE(Log().find("フルスクリーンモード用のウインドウを作成します\r\n"), std::string::npos);
  EndMediaLibrary();
  EXPECT_TRUE(IsCursorDrawn());  // the teardown shows it again
}

TEST_F(LifecycleTest, FatalErrorLogsEndsTheLibraryAndExitsWithMinusOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ASSERT_EQ(InitMediaLibrary(), 0);
  EXPECT_EXIT(FatalErrorExit("致命的な誤り %d", 7), ::testing::ExitedWithCode(255), "");
  ExpectInOrder({"致命的な誤り 7\r\n", "ウインドウを閉じようとしています\r\n", "ＣＯＭを終了... 完了\r\n"});
}

}  // namespace
