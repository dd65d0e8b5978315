// Window mode and window settings on the scripted window backend: the switch between
// window mode and full screen, placement, the mouse position in screen-image pixels,
// the cursor, the title and the icon.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "media/core/library_state.h"
#include "media/core/tests/support/scripted_library.h"
#include "media/platform/window.h"

namespace {

using namespace plat;

class WindowSettingsTest : public qztest::ScriptedLibraryTest {
 protected:
  void TearDown() override {
    SetWindowScale(0.0, 0.0);
    SetWindowIcon(0);
    qztest::ScriptedLibraryTest::TearDown();
  }

  // Takes the main window's queued messages without handling them; counts one kind.
  static int TakeQueued(UINT message) {
    int n = 0;
    MSG m;
    while (PeekMessage(m, nullptr, PM_REMOVE)) n += m.message == message ? 1 : 0;
    return n;
  }

  static RECT ClientOnScreen() {
    RECT c{};
    GetClientScreenRect(&c);
    return c;
  }
};

TEST_F(WindowSettingsTest, SelectingTheModeInForceOrBeforeStartTouchesNoWindow) {
  ASSERT_EQ(InitMediaLibrary(), 0);
  PumpWindowMessages();
  const RECT before = ClientOnScreen();
  const int raises = MainNative()->raises;
  const size_t logged = Log().size();
  EXPECT_EQ(SelectWindowMode(1), 0);
  const std::string added = Log().substr(logged);
  EXPECT_NE(added.find("SelectWindowMode実行 \r\n"), std::string::npos);
  EXPECT_EQ(std::count(added.begin(), added.end(), '\n'), 1);  // that line alone
  EXPECT_EQ(ClientOnScreen().left, before.left);
  EXPECT_EQ(MainNative()->raises, raises);

  // Before a start only the flag changes (the log of the last run takes the lines).
  EndMediaLibrary();
  const size_t ended = Log().size();
  EXPECT_EQ(SelectWindowMode(0), 0);
  EXPECT_EQ(QueryWindowMode(), 0);
  ExpectInOrder({"SelectWindowMode実行 \r\n", "ウインドウモードフラグが倒されました\r\n"}, ended);
  EXPECT_EQ(Log().find("ウインドウスタイル", ended), std::string::npos);
  EXPECT_EQ(Log().find("画面モード変更", ended), std::string::npos);
}

TEST_F(WindowSettingsTest, SwitchingToFullScreenAndBackRestylesTheWindowAndTheDisplay) {
  ASSERT_EQ(InitMediaLibrary(), 0);
  PumpWindowMessages();
  const HWND window = GetMainWindowHandle();
  const size_t logged = Log().size();

  ASSERT_EQ(SelectWindowMode(0), 0);
  EXPECT_EQ(QueryWindowMode(), 0);
  EXPECT_EQ(g_mainWindow.displayChanged, 1);
  EXPECT_EQ(g_mainWindow.modeChangeInProgress, 0);
  EXPECT_EQ(GetWindowStyle(window) & ~WS_VISIBLE, WS_POPUP);
  EXPECT_EQ(GetWindowExStyle(window), WS_EX_TOPMOST);
  const ScriptedWindowBackend::NativeWindow* native = MainNative();
  EXPECT_FALSE(native->decorated);
  EXPECT_TRUE(native->topmost);
  EXPECT_TRUE(native->visible);
  ASSERT_TRUE(native->fullScreen);
  EXPECT_EQ(native->fullScreenMode.width, 640);
  EXPECT_EQ(native->fullScreenMode.height, 480);
  RECT c = ClientOnScreen();
  EXPECT_EQ(c.left, 0);
  EXPECT_EQ(c.right, 640);
  EXPECT_EQ(c.bottom, 480);
  EXPECT_FALSE(IsCursorDrawn());
  EXPECT_EQ(IsGraphicsInitialised(), 1);
  ExpectInOrder({"SelectWindowMode実行 \r\n", "ウインドウモードフラグが倒されました\r\n",
                 "ウインドウスタイルをフルスクリーンモード用に変更します... 完了\r\n",
                 "画面モード変更処理を開始します\r\n", "画面モード変更処理は正常に終了しました\r\n"},
                logged);

  // Full screen: the position is the screen's own, and the top edge counts as near.
  backend_->SetPointer(100, 30);
  EXPECT_EQ(PumpWindowMessages(), 0);
  int x = 0, y = 0;
  GetMousePosition(&x, &y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 30);
  EXPECT_EQ(IsCursorNearTop(), 1);
  backend_->SetPointer(100, 300);
  PumpWindowMessages();
  EXPECT_EQ(IsCursorNearTop(), 0);
  EXPECT_FALSE(IsCursorDrawn());

  ASSERT_EQ(SelectWindowMode(1), 0);
  EXPECT_EQ(GetWindowStyle(window), 0x80CA0000u | WS_VISIBLE);
  EXPECT_EQ(GetWindowExStyle(window), 0x300u);
  EXPECT_TRUE(native->decorated);
  EXPECT_FALSE(native->topmost);
  EXPECT_FALSE(native->fullScreen);
  EXPECT_EQ(native->width, 640);
  EXPECT_EQ(native->height, 480);
  RECT outer;
  GetWindowRect(window, outer);
  EXPECT_EQ(outer.left, (1280 - (outer.right - outer.left)) / 2);
  EXPECT_EQ(outer.top, (1024 - (outer.bottom - outer.top)) / 2);
  c = ClientOnScreen();
  EXPECT_EQ(c.left, native->x);
  EXPECT_EQ(c.top, native->y);
  EXPECT_EQ(c.right - c.left, 640);
  EXPECT_TRUE(IsCursorDrawn());
  ExpectInOrder({"ウインドウモードフラグが立てられました\r\n", "ウインドウスタイルをウインドウモード用に変更します... 完了\r\n"},
                logged);
  EXPECT_EQ(PumpWindowMessages(), 0);
  EXPECT_EQ(IsWindowClosing(), 0);
}

TEST_F(WindowSettingsTest, ClientAreaThatWouldStartOffTheDesktopIsMovedOntoIt) {
  // A 640 x 480 client with its frame is larger than this desktop, so centring puts the
  // client area's top left corner off the desktop.
  backend_->SetDesktopMode(DisplayMode{600, 400, 32, 60});
  ASSERT_EQ(InitMediaLibrary(), 0);
  ASSERT_EQ(SelectWindowMode(0), 0);
  ASSERT_EQ(SelectWindowMode(1), 0);
  const RECT c = ClientOnScreen();
  EXPECT_EQ(c.left, 0);
  EXPECT_EQ(c.top, 0);
  EXPECT_EQ(MainNative()->x, 0);
  EXPECT_EQ(MainNative()->y, 0);
  EXPECT_EQ(MainNative()->width, 640);
}

TEST_F(WindowSettingsTest, MousePositionIsInScreenImagePixelsOfTheClientArea) {
  SetWindowScale(2.0, 0.0);  // y reads as 1.0
  ASSERT_EQ(InitMediaLibrary(), 0);
  double sy = 0.0;
  EXPECT_EQ(GetWindowScale(nullptr, &sy), 2.0);
  EXPECT_EQ(sy, 1.0);
  EXPECT_EQ(MainNative()->width, 1280);
  EXPECT_EQ(MainNative()->height, 480);
  const RECT c = ClientOnScreen();
  const struct {
    int screenX, screenY;
    int x, y;
  } cases[] = {{c.left + 10, c.top + 20, 5, 20},
               {c.left + 5, c.top, 2, 0},
               {c.left - 3, c.top - 1, -1, -1},  // left of and above the client area: truncated toward 0
               {c.left - 4, c.top + 479, -2, 479}};
  for (const auto& k : cases) {
    backend_->SetPointer(k.screenX, k.screenY);
    int x = 0, y = 0;
    GetMousePosition(&x, &y);
    EXPECT_EQ(x, k.x) << k.screenX;
    EXPECT_EQ(y, k.y) << k.screenY;
  }
  GetMousePosition(nullptr, nullptr);

  // The user moves the window: the client area follows.
  InputEvent moved;
  moved.kind = InputEvent::Kind::Moved;
  moved.x = 30;
  moved.y = 40;
  backend_->Push(moved);
  PumpWindowMessages();
  const RECT after = ClientOnScreen();
  EXPECT_EQ(after.left, 30);
  EXPECT_EQ(after.top, 40);
  EXPECT_EQ(after.right, 30 + 1280);
  backend_->SetPointer(34, 41);
  int x = 0, y = 0;
  GetMousePosition(&x, &y);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 1);
}

TEST_F(WindowSettingsTest, CursorFollowsTheWishAndReassertsItOnRequest) {
  ASSERT_EQ(InitMediaLibrary(), 0);
  TakeQueued(WM_NULL);
  EXPECT_TRUE(IsCursorDrawn());
  ApplyCursorVisibility(1);  // already shown: nothing happens
  EXPECT_EQ(TakeQueued(WM_SETCURSOR), 0);
  ApplyCursorVisibility(-1);  // the current wish again: a set-cursor message all the same
  EXPECT_EQ(TakeQueued(WM_SETCURSOR), 1);
  EXPECT_TRUE(IsCursorDrawn());
  ApplyCursorVisibility(0);
  EXPECT_EQ(TakeQueued(WM_SETCURSOR), 1);
  EXPECT_FALSE(IsCursorDrawn());
  ApplyCursorVisibility(-1);
  EXPECT_FALSE(IsCursorDrawn());
  ApplyCursorVisibility(1);
  EXPECT_TRUE(IsCursorDrawn());
}

TEST_F(WindowSettingsTest, TitleAndIconReachTheWindow) {
  const uint32_t icon[4] = {0xFF336699, 0xFF336699, 0xFF336699, 0xFF336699};
  ASSERT_TRUE(RegisterIconResource(101, icon, 2, 2));
  SetMainWindowTitle("Corvane \x83\x65\x83\x58\x83\x67");  // "Corvane テスト"
  SetWindowIcon(101);
  ASSERT_EQ(InitMediaLibrary(), 0);
  EXPECT_EQ(MainNative()->titleUtf8, "Corvane \xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88");
  EXPECT_EQ(MainNative()->iconWidth, 2);
  EXPECT_EQ(MainNative()->iconFirstPixel, 0xFF336699u);
  SetMainWindowTitle("\x82\x60");  // "Ａ"
  EXPECT_EQ(MainNative()->titleUtf8, "\xEF\xBC\xA1");
  SetWindowIcon(0);  // the default application icon
  EXPECT_EQ(MainNative()->iconWidth, 0);
  EXPECT_EQ(GetWindowIconId(), 0);
}

}  // namespace
