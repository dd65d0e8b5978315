// The library on the real SDL2 window backend: headless under the offscreen driver in
// every run, and under a real X server when the smoke test runs it inside Xvfb. The
// library starts once for the whole program (its start-up waits about 100 ms in real
// time); the tests run in order on that one window.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "media/core/library_state.h"
#include "media/core/lifecycle.h"
#include "media/core/log.h"
#include "media/core/system_info.h"
#include "media/core/timing.h"
#include "media/core/typed_text.h"
#include "media/core/window.h"
#include "media/core/window_settings.h"
#include "media/platform/debug_output.h"
#include "media/platform/text.h"
#include "media/platform/window.h"
#include "testing/temp_dir.h"

namespace {

using namespace plat;

int g_timers = 0;
int g_userMessages = 0;

LRESULT Hook(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_TIMER && wParam == 100) ++g_timers;
  if (message == WM_USER) ++g_userMessages;
  return 0;
}

std::string ClassName() {
  const char* inherited = std::getenv("QZ_TEST_CLASS_NAME");
  if (inherited != nullptr) return inherited;
  return "QzSdl-" + std::to_string(::getpid());
}

bool Offscreen() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return driver != nullptr && std::strcmp(driver, "offscreen") == 0;
}

class RealWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (std::getenv("QZ_TEST_SECOND_INSTANCE") != nullptr) return;
    SetDebugOutputEnabled(false);
    dir_ = new qztest::TempDir;
    cwd_ = new qztest::ScopedCurrentDir(dir_->path());
    SetMainWindowClassName(ClassName().c_str());
    SetMainWindowTitle("Corvane \x83\x65\x83\x58\x83\x67");  // "Corvane テスト"
    SetWindowModeFlag(1);
    SetUserMessageHook(&Hook);
    started_ = InitMediaLibrary();
  }
  static void TearDownTestSuite() {
    EndMediaLibrary();
    delete cwd_;
    delete dir_;
  }
  void SetUp() override {
    if (std::getenv("QZ_TEST_SECOND_INSTANCE") != nullptr) GTEST_SKIP() << "second instance run";
    ASSERT_EQ(started_, 0) << Cp932ToUtf8Lossy(Log());
  }

  static std::string Log() { return qztest::ReadWholeFile(dir_->File("Log.txt")); }

  static inline int started_ = -1;
  static inline qztest::TempDir* dir_ = nullptr;
  static inline qztest::ScopedCurrentDir* cwd_ = nullptr;
};

TEST_F(RealWindowTest, StartOpensARealWindow) {
  const HWND window = GetMainWindowHandle();
  ASSERT_NE(window, nullptr);
  EXPECT_NE(GetNativeWindow(window), nullptr);
  EXPECT_TRUE(IsWindowVisible(window));
  RECT client;
  ASSERT_TRUE(GetClientRect(window, client));
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 480);
  // 32-bit desktops report 32 (bytes per pixel x 8), so the start is not refused.
  EXPECT_EQ(g_systemInfo.desktopColorBits % 16, 0);
  EXPECT_NE(g_systemInfo.desktopColorBits, 24);
  EXPECT_NE(Log().find("ウインドウの作成に成功しました\r\n"), std::string::npos);
  EXPECT_EQ(IsWindowActive(), 1);
}

TEST_F(RealWindowTest, CursorPicturesOverTheWindow) {
  std::vector<uint32_t> arrow(16 * 16, 0xFFFFFFFFu);
  ASSERT_TRUE(RegisterCursorResource(108, arrow.data(), 16, 16, 0, 0));
  ASSERT_TRUE(RegisterCursorResource(109, arrow.data(), 8, 8, 4, 4));
  const HWND window = GetMainWindowHandle();
  EXPECT_TRUE(SetWindowCursor(window, 108));
  EXPECT_TRUE(SetWindowCursor(window, 109));
  EXPECT_TRUE(SetWindowCursor(window, 0));
  // Left showing: the end of the window takes it away.
  EXPECT_TRUE(SetWindowCursor(window, 108));
  EXPECT_EQ(PumpWindowMessages(), 0);
}

TEST_F(RealWindowTest, PumpDispatchesAtMostFiveMessagesACall) {
  while (PumpWindowMessages() == 0 && g_userMessages == 0) {
    PostMessage(GetMainWindowHandle(), WM_USER, 0, 0);
  }
  g_userMessages = 0;
  for (int i = 0; i < 12; ++i) PostMessage(GetMainWindowHandle(), WM_USER, 0, 0);
  EXPECT_EQ(PumpWindowMessages(), 0);
  // The pump's own loop takes five; the keyboard refresh at the end of the pass runs a
  // pass of its own, five more, when a new millisecond has begun.
  EXPECT_TRUE(g_userMessages == 5 || g_userMessages == 10) << g_userMessages;
  EXPECT_EQ(PumpWindowMessages(), 0);
  EXPECT_EQ(PumpWindowMessages(), 0);
  EXPECT_EQ(g_userMessages, 12);
}

TEST_F(RealWindowTest, TimerMessagesReachTheHook) {
  SetTimer(GetMainWindowHandle(), 100, 10, nullptr);
  for (int i = 0; i < 100 && g_timers < 3; ++i) WaitMilliseconds(10);
  KillTimer(GetMainWindowHandle(), 100);
  EXPECT_GE(g_timers, 3);
}

TEST_F(RealWindowTest, MessageBoxWithoutADisplayDoesNotBlock) {
  if (!Offscreen()) GTEST_SKIP() << "a real display shows the box and waits for it";
  EXPECT_EQ(MessageBox(GetMainWindowHandle(), "error:Play", "Message", 0), 1);
  EXPECT_EQ(TakeRecordedMessageBoxes().size(), 1u);
}

TEST_F(RealWindowTest, SwitchesToFullScreenAndBack) {
  const HWND window = GetMainWindowHandle();
  ASSERT_EQ(SelectWindowMode(0), 0);
  EXPECT_EQ(QueryWindowMode(), 0);
  DisplayMode mode{};
  ASSERT_TRUE(GetFullScreenMode(mode));
  EXPECT_EQ(mode.width, 640);
  EXPECT_EQ(mode.height, 480);
  EXPECT_EQ(GetWindowStyle(window) & WS_CAPTION, 0u);
  ASSERT_EQ(SelectWindowMode(1), 0);
  EXPECT_FALSE(GetFullScreenMode(mode));
  RECT client;
  ASSERT_TRUE(GetClientRect(window, client));
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 480);
  EXPECT_EQ(PumpWindowMessages(), 0);
  EXPECT_EQ(IsWindowClosing(), 0);
}

TEST_F(RealWindowTest, ClipboardKeepsCp932Text) {
  if (!Offscreen()) GTEST_SKIP() << "a real display's clipboard belongs to the desktop session";
  ASSERT_EQ(WriteClipboardText("Corvane \x83\x65\x83\x58\x83\x67"), 0);
  const int size = ReadClipboardText(nullptr);
  ASSERT_EQ(size, 15);
  std::vector<char> text(size);
  ASSERT_EQ(ReadClipboardText(text.data()), 0);
  EXPECT_STREQ(text.data(), "Corvane \x83\x65\x83\x58\x83\x67");
}

TEST_F(RealWindowTest, SecondProcessWithTheSameClassIsRefused) {
  qztest::TempDir childDir;
  const std::string className = ClassName();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (chdir(childDir.path().c_str()) != 0) _exit(3);
    setenv("QZ_TEST_SECOND_INSTANCE", "1", 1);
    setenv("QZ_TEST_CLASS_NAME", className.c_str(), 1);
    // The refusal's box would wait for a player on a real display: the second instance
    // runs headless, where the box is recorded and its text goes to the error output.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    execl("/proc/self/exe", "second", "--gtest_filter=SecondInstance.*", static_cast<char*>(nullptr));
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string log = qztest::ReadWholeFile(childDir.File("Log.txt"));
  EXPECT_NE(log.find("二重起動されています、ソフトを終了します\r\n"), std::string::npos);
}

TEST_F(RealWindowTest, ClosingTheWindowEndsThePumpAndTheEndTearsDown) {
  PostMessage(GetMainWindowHandle(), WM_SYSCOMMAND, SC_CLOSE, 0);
  int result = 0;
  for (int i = 0; i < 20 && result == 0; ++i) result = PumpWindowMessages();
  EXPECT_EQ(result, -1);
  EXPECT_EQ(IsEndRequested(), 1);
  EXPECT_EQ(EndMediaLibrary(), 0);
  EXPECT_EQ(GetMainWindowHandle(), nullptr);
  EXPECT_EQ(g_libInitialised, 0);
  EXPECT_NE(Log().find("ソフトを終了する準備が整いました\r\n"), std::string::npos);
}

// Run by the test above in a process of its own.
TEST(SecondInstance, StartIsRefused) {
  if (std::getenv("QZ_TEST_SECOND_INSTANCE") == nullptr) GTEST_SKIP() << "run by the double-start test";
  SetDebugOutputEnabled(false);
  SetMainWindowClassName(std::getenv("QZ_TEST_CLASS_NAME"));
  SetWindowModeFlag(1);
  EXPECT_EQ(InitMediaLibrary(), -1);
  EXPECT_EQ(IsEndRequested(), 1);
  EXPECT_EQ(GetMainWindowHandle(), nullptr);
  const std::vector<RecordedMessageBox> boxes = TakeRecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "二重起動されています、ソフトを終了します");
}

}  // namespace
