/*
 * Tests a Windows-style message layer that runs over a scripted window backend and a manual clock.
 * Each test queues native events, timers, posts or resource registrations, then pulls messages
 * with PeekMessage or Drain and checks their order, parameters and effects on backend state. SetUp
 * resets the layer, selects the scripted backend, switches to manual time and creates one window
 * whose RecordingProc appends every message it receives to g_seen. Tests can therefore compare
 * what was queued (Drain's return) with what the procedure actually saw. Later tests cover the
 * clipboard, display modes, icons, cursors, the instance lock and message boxes.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "media/platform/clock.h"
#include "media/platform/window.h"
#include "media/platform/window_backend.h"

namespace {

using namespace plat;

// One record per message reaching RecordingProc. After a WM_DROPFILES record, each file adds a
// WM_NULL record whose wParam is the file index and whose lParam is the name's byte length.
struct Seen {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// Shared by RecordingProc and the tests. SetUp clears it after creating the window, so
// creation-time messages never count.
std::vector<Seen> g_seen;
// While true, RecordingProc forwards to DefWindowProc. Tests rely on that default handling to
// validate paints, turn WM_CLOSE into destruction and restore the cursor on WM_SETCURSOR.
bool g_passToDefault = true;

LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  g_seen.push_back(Seen{window, message, wParam, lParam});
  if (message == WM_DROPFILES) {
    char name[64];
    const HDROP drop = reinterpret_cast<HDROP>(wParam);
    // Index 0xFFFFFFFF with a null buffer asks for the file count rather than a name, as the drop
    // tests also assert.
    const uint32_t n = DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0);
    for (uint32_t i = 0; i < n; ++i) {
      DragQueryFile(drop, i, name, sizeof name);
      // Records how many bytes were copied for each name, so a test can check lengths after
      // conversion. For example, "/tmp/b.txt" gives 10.
      g_seen.push_back(Seen{window, WM_NULL, i, static_cast<LPARAM>(std::string(name).size())});
    }
    // The procedure finishes the drop itself here; the layer only finishes drops that no procedure
    // reached.
    DragFinish(drop);
  }
  return g_passToDefault ? DefWindowProc(window, message, wParam, lParam) : 0;
}

class MessageLayerTest : public ::testing::Test {
 protected:
  // The layer is reset before the backend is chosen, so no window from an earlier test survives.
  // The manual clock means timers become due only when a test advances it.
  void SetUp() override {
    ResetMessageLayerForTests();
    backend_ = &UseScriptedWindowBackend();
    backend_->Reset();
    UseManualClock(true);
    g_seen.clear();
    g_passToDefault = true;
    WindowClass c;
    c.proc = &RecordingProc;
    c.name = "TestClass";
    ASSERT_TRUE(RegisterWindowClass(c));
    window_ = CreateWindowEx(0, "TestClass", "t", WS_POPUP, 10, 20, 320, 240);
    ASSERT_NE(window_, nullptr);
    g_seen.clear();
  }
  // The layer is reset before the real clock returns, so no timer of this test can fire on real
  // time.
  void TearDown() override {
    ResetMessageLayerForTests();
    UseManualClock(false);
  }

  // Takes and dispatches every message there is, as a message loop does.
  std::vector<MSG> Drain() {
    // The loop stops at 1000 messages, so a queue that refills on every dispatch fails the test
    // instead of hanging it.
    std::vector<MSG> taken;
    MSG m;
    for (int guard = 0; guard < 1000 && PeekMessage(m, nullptr, PM_REMOVE); ++guard) {
      taken.push_back(m);
      // TranslateMessage posts the WM_CHAR messages that the key tests expect right after
      // WM_KEYDOWN, within the same Drain.
      TranslateMessage(m);
      DispatchMessage(m);
    }
    return taken;
  }
  // Reduces messages to their ids, so whole sequences can be compared in one assertion.
  static std::vector<UINT> Numbers(const std::vector<MSG>& messages) {
    std::vector<UINT> out;
    for (const MSG& m : messages) out.push_back(m.message);
    return out;
  }

  ScriptedWindowBackend* backend_ = nullptr;
  HWND window_ = nullptr;
};

TEST_F(MessageLayerTest, RetrievalOrderIsPostedThenQuitThenPaintThenTimer) {
  SetTimer(window_, 7, 10, nullptr);
  // The manual clock counts nanoseconds: 20'000'000 is 20 ms, two 10 ms periods, so timer 7 is
  // due.
  AdvanceManualClock(20'000'000);
  InvalidateRect(window_, nullptr);
  ShowWindow(window_, SW_SHOW);
  PostQuitMessage(3);
  PostMessage(window_, WM_USER + 1, 0, 0);
  PostMessage(window_, WM_USER + 2, 0, 0);

  const std::vector<MSG> taken = Drain();
  // Posted messages come first in posting order even though the quit was posted before them. The
  // quit follows, and paint and timer messages are produced only when nothing else waits.
  ASSERT_EQ(Numbers(taken), (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_QUIT, WM_PAINT, WM_TIMER}));
  EXPECT_EQ(taken[2].wParam, 3u);
  EXPECT_EQ(taken[4].wParam, 7u);
  // The paint was validated by the default procedure and the timer is not due again.
  MSG m;
  // Both synthesized kinds are gone after one round: the paint was validated and the timer's
  // period restarted when it was taken.
  EXPECT_FALSE(PeekMessage(m, nullptr, PM_REMOVE));
}

TEST_F(MessageLayerTest, DueTimerGivesOneMessageAndThenRestartsItsPeriod) {
  SetTimer(window_, 100, 10, nullptr);
  AdvanceManualClock(95'000'000);  // nine periods late: no burst follows
  PostMessage(window_, WM_USER, 0, 0);
  MSG m;
  ASSERT_TRUE(PeekMessage(m, nullptr, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER);  // queued messages come before a due timer
  ASSERT_TRUE(PeekMessage(m, nullptr, PM_REMOVE));
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_FALSE(PeekMessage(m, nullptr, PM_REMOVE));
  // The period restarts when the message is taken, at 95 ms, so the next one is due at 105 ms. At
  // 104 ms nothing is due, and 1 ms more makes it due.
  AdvanceManualClock(9'000'000);
  EXPECT_FALSE(PeekMessage(m, nullptr, PM_REMOVE));
  AdvanceManualClock(1'000'000);
  ASSERT_TRUE(PeekMessage(m, nullptr, PM_REMOVE));
  EXPECT_EQ(m.message, WM_TIMER);

  // Looking without taking leaves the timer due.
  AdvanceManualClock(10'000'000);
  // PM_NOREMOVE reports the due timer without restarting its period, so the PM_REMOVE that follows
  // still gets it.
  ASSERT_TRUE(PeekMessage(m, nullptr, PM_NOREMOVE));
  ASSERT_TRUE(PeekMessage(m, nullptr, PM_REMOVE));
  EXPECT_EQ(m.message, WM_TIMER);

  // Setting the same id again replaces the timer.
  SetTimer(window_, 100, 50, nullptr);
  // The replacement has a 50 ms period, so 10 ms later it is not due even though the old 10 ms one
  // would be.
  AdvanceManualClock(10'000'000);
  EXPECT_FALSE(PeekMessage(m, nullptr, PM_REMOVE));
  // The first kill finds the timer; the second finds none and returns false.
  EXPECT_TRUE(KillTimer(window_, 100));
  EXPECT_FALSE(KillTimer(window_, 100));
}

// Counts KillingRoutine calls; the test resets it because globals outlive each test.
int g_routineCalls = 0;
// A timer callback that kills its own timer while DispatchMessage is running it.
void KillingRoutine(HWND window, UINT message, uintptr_t id, uint32_t) {
  ++g_routineCalls;
  EXPECT_EQ(message, WM_TIMER);
  KillTimer(window, id);
}

TEST_F(MessageLayerTest, TimerRoutineIsCalledByDispatchAndMayKillItsTimer) {
  g_routineCalls = 0;
  // With 32 ms due after the 40 ms advance, dispatch calls the routine instead of the window
  // procedure.
  SetTimer(window_, 0x7FFF, 32, &KillingRoutine);
  AdvanceManualClock(40'000'000);
  Drain();
  EXPECT_EQ(g_routineCalls, 1);
  EXPECT_TRUE(g_seen.empty());  // the window procedure never saw it
  AdvanceManualClock(40'000'000);
  Drain();
  // The routine killed the timer on its first call, so another 40 ms brings no second call.
  EXPECT_EQ(g_routineCalls, 1);
}

TEST_F(MessageLayerTest, NewMouseMoveReplacesOneStillLastInTheQueue) {
  // The move to (1,1) is still last in the queue when (5,6) arrives, so it is replaced. The button
  // press then sits last, so the move to (7,8) is appended.
  backend_->PushMouseMove(1, 1);
  backend_->PushMouseMove(5, 6);
  backend_->PushButton(1, true, 5, 6);
  backend_->PushMouseMove(7, 8);
  const std::vector<MSG> taken = Drain();
  ASSERT_EQ(Numbers(taken), (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_MOUSEMOVE}));
  EXPECT_EQ(taken[0].lParam, MakeLParam(5, 6));
  EXPECT_EQ(taken[2].lParam, MakeLParam(7, 8));
  // The last move carries the left button as held because the press was queued before it.
  EXPECT_EQ(taken[2].wParam & MK_LBUTTON, MK_LBUTTON);
}

TEST_F(MessageLayerTest, StaleMessagesOfAWindowThatIsGoneCanBeDiscarded) {
  HWND other = CreateWindowEx(0, "TestClass", "o", WS_POPUP, 0, 0, 10, 10);
  PostMessage(other, WM_USER, 0, 0);
  PostMessage(window_, WM_USER + 1, 0, 0);
  PostMessage(nullptr, WM_USER + 2, 0, 0);
  PostQuitMessage(0);
  DestroyWindow(other);
  DiscardStaleMessages();
  // After the destroy and the discard, the message for the dead window and the pending quit are
  // gone. The window's own post and the thread post with a null window remain.
  EXPECT_EQ(Numbers(Drain()), (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
}

TEST_F(MessageLayerTest, CloseRequestBecomesCloseThenDestroyThenNcDestroy) {
  backend_->PushSimple(InputEvent::Kind::CloseRequest);
  Drain();
  std::vector<UINT> seen;
  for (const Seen& s : g_seen) seen.push_back(s.message);
  // These are the messages the procedure saw, not the queue. The request arrives as WM_SYSCOMMAND,
  // and default handling then closes and destroys the window.
  EXPECT_EQ(seen, (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
  EXPECT_FALSE(IsWindow(window_));
  EXPECT_FALSE(DestroyWindow(window_));  // a dead window is refused
  EXPECT_EQ(backend_->LiveNativeCount(), 0u);
  // With its last native window gone, the scripted backend reports itself stopped.
  EXPECT_FALSE(backend_->started());     // the last window took the backend down
}

TEST_F(MessageLayerTest, KeysTranslateToVirtualKeysAndCharacterMessages) {
  struct Case {
    int scancode;
    bool ctrl;
    UINT keyMessage;
    int virtualKey;
    int character;  // 0: no character message
  } cases[] = {
      {42, false, WM_KEYDOWN, VK_BACK, 8},   {43, false, WM_KEYDOWN, VK_TAB, 9},
      {40, false, WM_KEYDOWN, VK_RETURN, 13}, {88, false, WM_KEYDOWN, VK_RETURN, 13},
      {41, false, WM_KEYDOWN, VK_ESCAPE, 27}, {80, false, WM_KEYDOWN, VK_LEFT, 0},
      {76, false, WM_KEYDOWN, VK_DELETE, 0}, {4, false, WM_KEYDOWN, 'A', 0},
      {29, true, WM_KEYDOWN, 'Z', 26},       {58, false, WM_KEYDOWN, VK_F1, 0},
      {137, false, WM_KEYDOWN, VK_OEM_5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scancode);
    // For the Ctrl case, scancode 224 is pressed before the key and released after it.
    if (c.ctrl) backend_->PushKey(224, true);
    backend_->PushKey(c.scancode, true, c.ctrl);
    backend_->PushKey(c.scancode, false, c.ctrl);
    if (c.ctrl) backend_->PushKey(224, false);
    std::vector<MSG> taken = Drain();
    // The Ctrl key's own messages are removed, so only the case's key is compared.
    std::erase_if(taken, [](const MSG& m) { return m.wParam == static_cast<WPARAM>(VK_CONTROL); });
    std::vector<UINT> expected{c.keyMessage};
    if (c.character) expected.push_back(WM_CHAR);
    expected.push_back(WM_KEYUP);
    ASSERT_EQ(Numbers(taken), expected);
    EXPECT_EQ(taken[0].wParam, static_cast<WPARAM>(c.virtualKey));
    if (c.character) {
      EXPECT_EQ(taken[1].wParam, static_cast<WPARAM>(c.character));
    }
  }
  // Alt turns key messages into system key messages.
  backend_->PushKey(4, true, false, true);
  EXPECT_EQ(Numbers(Drain()), (std::vector<UINT>{WM_SYSKEYDOWN}));
}

TEST_F(MessageLayerTest, KeyStateFollowsTheMessagesAsTheyAreTaken) {
  backend_->PushKey(229, true);  // right Shift
  MSG m;
  ASSERT_TRUE(PeekMessage(m, nullptr, PM_NOREMOVE));
  EXPECT_EQ(m.wParam, static_cast<WPARAM>(VK_SHIFT));
  // A peeked message leaves the key state unchanged; only taking it updates the state.
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);  // not taken yet
  ASSERT_TRUE(PeekMessage(m, nullptr, PM_REMOVE));
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  // Both the generic and the side-specific entries change; the other side's entry does not.
  EXPECT_LT(GetKeyState(VK_RSHIFT), 0);
  EXPECT_GE(GetKeyState(VK_LSHIFT), 0);
  backend_->PushKey(225, true);   // left Shift too
  backend_->PushKey(229, false);  // right released: Shift is still down
  Drain();
  // The generic Shift stays down while either side is held.
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  backend_->PushKey(225, false);
  // Button 3 is the one the test expects under VK_RBUTTON.
  backend_->PushButton(3, true, 0, 0);
  Drain();
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  uint8_t keys[256];
  GetKeyboardState(keys);
  // The 0x80 bit of an entry marks the key or button as down.
  EXPECT_EQ(keys[VK_RBUTTON] & 0x80, 0x80);
  EXPECT_EQ(keys[VK_LBUTTON] & 0x80, 0);
}

TEST_F(MessageLayerTest, TextBecomesCp932CharacterMessagesOneByteEach) {
  backend_->PushText("a\xE3\x81\x82\xF0\x9F\x98\x80" "b");  // a, HIRAGANA A, an emoji CP932 lacks, b
  std::vector<WPARAM> bytes;
  for (const MSG& m : Drain()) {
    EXPECT_EQ(m.message, WM_CHAR);
    bytes.push_back(m.wParam);
  }
  // Each CP932 byte becomes its own WM_CHAR, lead byte first. The character CP932 lacks produces
  // no message.
  EXPECT_EQ(bytes, (std::vector<WPARAM>{'a', 0x82, 0xA0, 'b'}));
}

TEST_F(MessageLayerTest, CompositionMessagesOnlyWhileTheInputMethodIsOn) {
  SetImeEnabled(window_, false);
  backend_->PushEditing("\xE3\x81\x82", 1);
  // With the input method off, editing events produce no messages at all.
  EXPECT_TRUE(Drain().empty());

  SetImeEnabled(window_, true);
  backend_->PushEditing("\xE3\x81\x82\xE3\x81\x84", 1);
  std::vector<MSG> taken = Drain();
  ASSERT_EQ(Numbers(taken), (std::vector<UINT>{WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION}));
  // The composition message says that string, cursor and clauses can all be read.
  EXPECT_EQ(taken[1].lParam, GCS_COMPSTR | GCS_CURSORPOS | GCS_COMPCLAUSE);
  std::string text;
  int cursor = 0;
  EXPECT_TRUE(GetImeComposition(text, cursor));
  EXPECT_EQ(text, "\x82\xA0\x82\xA2");
  // The cursor was given in characters (1), and each of these characters takes 2 CP932 bytes, so
  // it reads as byte 2.
  EXPECT_EQ(cursor, 2);
  backend_->PushEditing("", 0);
  // An empty edit clears the composition with one more composition message and then ends it.
  EXPECT_EQ(Numbers(Drain()), (std::vector<UINT>{WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION}));
}

TEST_F(MessageLayerTest, TextEndingACompositionIsItsResultWhileTheInputMethodIsOn) {
  SetImeEnabled(window_, true);
  // "にほん" with the cursor after the first character and the last two being converted.
  backend_->PushEditing("\xE3\x81\xAB\xE3\x81\xBB\xE3\x82\x93", 1, 2);
  Drain();
  uint32_t clauses[8] = {};
  // With no buffer the call returns the bytes needed: three 4-byte clause offsets make 12.
  EXPECT_EQ(ImmGetCompositionString(window_, GCS_COMPCLAUSE, nullptr, 0), 12);
  // A 9-byte buffer takes two whole 4-byte offsets, 8 bytes.
  EXPECT_EQ(ImmGetCompositionString(window_, GCS_COMPCLAUSE, clauses, 9), 8);  // whole entries only
  ASSERT_EQ(ImmGetCompositionString(window_, GCS_COMPCLAUSE, clauses, sizeof clauses), 12);
  EXPECT_EQ(clauses[0], 0u);
  EXPECT_EQ(clauses[1], 2u);
  // Offsets are in CP932 bytes: 0, then 2 after the first character, then 6 at the end of the
  // three characters.
  EXPECT_EQ(clauses[2], 6u);
  EXPECT_EQ(ImmGetCompositionString(window_, GCS_CURSORPOS, nullptr, 0), 2);
  char text[8] = {};
  EXPECT_EQ(ImmGetCompositionString(window_, GCS_COMPSTR, nullptr, 0), 6);
  // Three 2-byte characters need 6 bytes; a 5-byte buffer returns 4 bytes and leaves out the split
  // third character.
  ASSERT_EQ(ImmGetCompositionString(window_, GCS_COMPSTR, text, 5), 4);  // never half a character
  EXPECT_EQ(std::string(text, 4), "\x82\xC9\x82\xD9");
  EXPECT_EQ(ImmGetCandidateList(window_, 0, nullptr, 0), 0u);

  // Two results waiting in the queue: each message reads its own.
  backend_->PushText("\xE6\x97\xA5\xE6\x9C\xAC");  // "日本"
  backend_->PushEditing("\xE3\x81\x82", 1);
  backend_->PushText("\xE4\xBA\x9C");  // "亜"
  std::vector<UINT> numbers;
  std::vector<std::string> results;
  MSG m;
  // Each result is read right after its message is taken, before the next one, even though both
  // results were queued beforehand.
  while (PeekMessage(m, nullptr, PM_REMOVE)) {
    numbers.push_back(m.message);
    if (m.message == WM_IME_COMPOSITION && (m.lParam & GCS_RESULTSTR) != 0) {
      char result[16];
      const int n = ImmGetCompositionString(window_, GCS_RESULTSTR, result, sizeof result);
      results.emplace_back(result, n);
    }
  }
  EXPECT_EQ(numbers, (std::vector<UINT>{WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION, WM_IME_STARTCOMPOSITION,
                                        WM_IME_COMPOSITION, WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION}));
  EXPECT_EQ(results, (std::vector<std::string>{"\x93\xFA\x96\x7B", "\x88\x9F"}));

  // With the input method off the same text arrives as characters.
  SetImeEnabled(window_, false);
  EXPECT_FALSE(ImmGetOpenStatus(window_));
  backend_->PushText("\xE6\x97\xA5");
  // The one character arrives as two WM_CHAR messages, one per CP932 byte.
  EXPECT_EQ(Numbers(Drain()), (std::vector<UINT>{WM_CHAR, WM_CHAR}));
}

TEST_F(MessageLayerTest, ClipboardTextIsCp932WithCrLfInside) {
  backend_->SetClipboardContents("a\nb\r\nc\xE8\xA1\xA8\xF0\x9F\x98\x80");  // ..., 表, an emoji
  std::string text;
  ASSERT_TRUE(GetClipboardText(text));
  // A lone LF becomes CRLF, an existing CRLF is not doubled, and the character CP932 lacks is left
  // out.
  EXPECT_EQ(text, "a\r\nb\r\nc\x95\x5C");
  ASSERT_TRUE(SetClipboardText("x\r\ny\x95\x5C"));
  std::string utf8;
  ASSERT_TRUE(backend_->ClipboardContents(utf8));
  // Writing goes the other way: CRLF becomes LF and the CP932 bytes become UTF-8.
  EXPECT_EQ(utf8, "x\ny\xE8\xA1\xA8");
  backend_->ClearClipboard();
  // With the clipboard empty, reading fails rather than returning empty text.
  EXPECT_FALSE(GetClipboardText(text));
  backend_->FailClipboard(true);
  EXPECT_FALSE(SetClipboardText("z"));
}

TEST_F(MessageLayerTest, DisplayModeChangesAreAnnouncedToEveryWindow) {
  const DisplayMode mode{800, 600, 32, 60};
  ASSERT_TRUE(ChangeDisplayMode(window_, &mode));
  // The native record is read after the change, and its pointer is kept to check again after the
  // return to the desktop mode.
  const ScriptedWindowBackend::NativeWindow* native = backend_->Native(backend_->LastNative());
  EXPECT_TRUE(native->fullScreen);
  EXPECT_EQ(native->width, 800);
  DisplayMode shown{};
  ASSERT_TRUE(GetFullScreenMode(shown));
  EXPECT_EQ(shown.height, 600);
  std::vector<MSG> taken = Drain();
  ASSERT_EQ(Numbers(taken), (std::vector<UINT>{WM_DISPLAYCHANGE}));
  // The third DisplayMode field reaches wParam, and width and height are packed into lParam.
  EXPECT_EQ(taken[0].wParam, 32u);
  EXPECT_EQ(taken[0].lParam, MakeLParam(800, 600));

  // Back to the desktop's own mode.
  ASSERT_TRUE(ChangeDisplayMode(window_, nullptr));
  EXPECT_FALSE(native->fullScreen);
  EXPECT_FALSE(GetFullScreenMode(shown));
  taken = Drain();
  ASSERT_EQ(Numbers(taken), (std::vector<UINT>{WM_DISPLAYCHANGE}));
  // lParam carries the desktop's own size once full screen ends.
  EXPECT_EQ(taken[0].lParam, MakeLParam(1280, 1024));
}

TEST_F(MessageLayerTest, WindowsShowTheImageRegisteredForTheirClassIcon) {
  const uint32_t pixels[4] = {0xFF102030, 0, 0, 0};
  // The pointer is taken once and read after every change, which shows the layer updating the
  // existing native window in place.
  const ScriptedWindowBackend::NativeWindow* native = backend_->Native(backend_->LastNative());
  EXPECT_EQ(native->iconWidth, 0);  // the default icon
  ASSERT_TRUE(SetClassIcon("TestClass", 101));
  EXPECT_EQ(native->iconWidth, 0);  // no image for 101 yet
  // Registering the image for an id the class already names pushes it to windows already showing
  // that class.
  ASSERT_TRUE(RegisterIconResource(101, pixels, 2, 2));
  EXPECT_EQ(native->iconWidth, 2);
  EXPECT_EQ(native->iconFirstPixel, 0xFF102030u);
  HWND second = CreateWindowEx(0, "TestClass", "s", WS_POPUP, 0, 0, 10, 10);
  ASSERT_NE(second, nullptr);
  // A window created afterwards starts with the class's registered image.
  EXPECT_EQ(backend_->Native(backend_->LastNative())->iconHeight, 2);
  SetClassIcon("TestClass", IDI_APPLICATION);
  EXPECT_EQ(native->iconWidth, 0);
  // An image with zero width is refused.
  EXPECT_FALSE(RegisterIconResource(7, pixels, 0, 2));
}

TEST_F(MessageLayerTest, WindowsShowTheCursorRegisteredForThem) {
  const uint32_t pixels[6] = {0xFF405060, 0, 0, 0, 0, 0};
  const ScriptedWindowBackend::NativeWindow* native = backend_->Native(backend_->LastNative());
  HWND other = CreateWindowEx(0, "TestClass", "o", WS_POPUP, 0, 0, 10, 10);
  ASSERT_NE(other, nullptr);
  const ScriptedWindowBackend::NativeWindow* otherNative = backend_->Native(backend_->LastNative());
  // An unregistered id is refused and leaves the native cursor untouched, with a change count of
  // 0.
  EXPECT_FALSE(SetWindowCursor(window_, 108));  // nothing registered under 108
  EXPECT_EQ(native->cursorChanges, 0);
  // Six pixels make a 3x2 image with its hot spot at (2,1).
  ASSERT_TRUE(RegisterCursorResource(108, pixels, 3, 2, 2, 1));
  ASSERT_TRUE(SetWindowCursor(window_, 108));
  EXPECT_EQ(native->cursorWidth, 3);
  EXPECT_EQ(native->cursorHotX, 2);
  EXPECT_EQ(native->cursorHotY, 1);
  EXPECT_EQ(native->cursorFirstPixel, 0xFF405060u);
  EXPECT_EQ(otherNative->cursorChanges, 0);  // only the window asked for changes
  // A new picture under the id reaches the window that shows it.
  const uint32_t replaced[1] = {0xFF0000FF};
  ASSERT_TRUE(RegisterCursorResource(108, replaced, 1, 1, 0, 0));
  // Re-registering an id updates the window currently showing it, with no new SetWindowCursor
  // call.
  EXPECT_EQ(native->cursorFirstPixel, 0xFF0000FFu);
  // Id 0 clears the window's custom cursor.
  ASSERT_TRUE(SetWindowCursor(window_, 0));
  EXPECT_EQ(native->cursorWidth, 0);
  EXPECT_FALSE(SetWindowCursor(nullptr, 108));
  // Images the pointer cannot take: no id, no size, a hot spot outside.
  EXPECT_FALSE(RegisterCursorResource(0, pixels, 3, 2, 0, 0));
  EXPECT_FALSE(RegisterCursorResource(109, pixels, 0, 2, 0, 0));
  // The hot spot's x must be below the width, so 3 on a 3-wide image is refused.
  EXPECT_FALSE(RegisterCursorResource(109, pixels, 3, 2, 3, 0));
  EXPECT_FALSE(RegisterCursorResource(109, nullptr, 3, 2, 0, 0));
  DestroyWindow(other);
}

// A minimized window that takes the focus without the desktop having restored it (no
// window manager iconified it) reads as restored, then activated as shown; one the
// desktop reports minimized and restored is activated as it stands.
TEST_F(MessageLayerTest, FocusOnAWindowLeftMinimizedRestoresItFirst) {
  // The window is first shown and drained, so its initial paint is out of the way before it is
  // minimized without a Minimized event.
  ShowWindow(window_, SW_SHOW);
  Drain();
  ShowWindow(window_, SW_MINIMIZE);
  backend_->PushFocus(true);
  std::vector<MSG> taken = Drain();
  ASSERT_EQ(Numbers(taken), (std::vector<UINT>{WM_SIZE, WM_ACTIVATEAPP, WM_ACTIVATE, WM_PAINT}));
  // A restore is reported before the activation, and the window then paints again.
  EXPECT_EQ(taken[0].wParam, static_cast<WPARAM>(SIZE_RESTORED));
  EXPECT_EQ(LowWord(taken[2].wParam), WA_ACTIVE);
  // A high word of 0 means the activation reports the window as not minimized.
  EXPECT_EQ(HighWord(taken[2].wParam), 0);
  EXPECT_FALSE(IsIconic(window_));

  // This time the desktop reports the minimize, so the later focus loss finds the window already
  // minimized.
  backend_->PushSimple(InputEvent::Kind::Minimized);
  backend_->PushFocus(false);
  taken = Drain();
  ASSERT_EQ(Numbers(taken), (std::vector<UINT>{WM_SIZE, WM_ACTIVATEAPP, WM_ACTIVATE}));
  EXPECT_EQ(HighWord(taken[2].wParam), 1);  // losing the focus leaves it minimized
  EXPECT_TRUE(IsIconic(window_));
}

TEST_F(MessageLayerTest, WindowEventsBecomeTheirMessages) {
  backend_->PushWheel(3);
  backend_->PushWheel(-1);
  backend_->PushWheel(0);  // a sideways scroll has no message
  backend_->PushFocus(false);
  backend_->PushFocus(true);
  backend_->PushSimple(InputEvent::Kind::MouseLeave);  // not tracking: nothing
  std::vector<MSG> taken = Drain();
  ASSERT_EQ(Numbers(taken), (std::vector<UINT>{WM_MOUSEWHEEL, WM_MOUSEWHEEL, WM_ACTIVATEAPP, WM_ACTIVATE,
                                               WM_ACTIVATEAPP, WM_ACTIVATE}));
  // Only the direction is kept: 3 and -1 become +WHEEL_DELTA and -WHEEL_DELTA, and 0 gives
  // nothing.
  EXPECT_EQ(SignedHighWord(taken[0].wParam), WHEEL_DELTA);
  EXPECT_EQ(SignedHighWord(taken[1].wParam), -WHEEL_DELTA);
  // Losing focus sends WM_ACTIVATEAPP with 0 and then WA_INACTIVE; gaining it sends 1 and then
  // WA_ACTIVE.
  EXPECT_EQ(taken[2].wParam, 0u);
  EXPECT_EQ(LowWord(taken[3].wParam), WA_INACTIVE);
  EXPECT_EQ(taken[4].wParam, 1u);
  EXPECT_EQ(LowWord(taken[5].wParam), WA_ACTIVE);
  EXPECT_EQ(GetForegroundWindow(), window_);

  // Mouse leave is one-shot while tracking.
  TrackMouseLeave(window_);
  // Tracking is armed once, so only the first of the two leave events gives a message.
  backend_->PushSimple(InputEvent::Kind::MouseLeave);
  backend_->PushSimple(InputEvent::Kind::MouseLeave);
  EXPECT_EQ(Numbers(Drain()), (std::vector<UINT>{WM_MOUSELEAVE}));

  // An exposed window paints once.
  ShowWindow(window_, SW_SHOW);
  // The show's paint is drained first, so only the exposure's paint is counted below.
  Drain();
  backend_->PushSimple(InputEvent::Kind::Exposed);
  EXPECT_EQ(Numbers(Drain()), (std::vector<UINT>{WM_PAINT}));

  // A move reports the new client origin; the layer's own move coming back is quiet.
  InputEvent moved;
  moved.kind = InputEvent::Kind::Moved;
  moved.x = 50;
  moved.y = 60;
  // The second identical move changes nothing, so only one WM_MOVE follows.
  backend_->Push(moved);
  backend_->Push(moved);
  taken = Drain();
  ASSERT_EQ(Numbers(taken), (std::vector<UINT>{WM_MOVE}));
  EXPECT_EQ(taken[0].lParam, MakeLParam(50, 60));
  RECT r;
  GetWindowRect(window_, r);
  EXPECT_EQ(r.left, 50);
  // The window is 320 wide and borderless, so moving its left edge to 50 puts its right edge at
  // 370.
  EXPECT_EQ(r.right, 370);
}

TEST_F(MessageLayerTest, DroppedFilesArriveInCp932AndUnconvertibleNamesAreLeftOut) {
  backend_->PushDrop({"/tmp/\xE8\xA1\xA8.png", "/tmp/\xF0\x9F\x98\x80.png", "/tmp/b.txt"});
  Drain();
  // One WM_DROPFILES record plus one name record for each of the two convertible files. The emoji
  // name is left out.
  ASSERT_EQ(g_seen.size(), 3u);
  EXPECT_EQ(g_seen[0].message, WM_DROPFILES);
  EXPECT_EQ(g_seen[1].lParam, 11);  // "/tmp/" + two bytes + ".png"
  // "/tmp/b.txt" is 10 bytes.
  EXPECT_EQ(g_seen[2].lParam, 10);
}

TEST_F(MessageLayerTest, DropsLeftToAWindowThatIsGoneAreFinishedByTheLayer) {
  HWND other = CreateWindowEx(0, "TestClass", "o", WS_POPUP, 0, 0, 10, 10);
  // The two drops target the window created last, which is other.
  backend_->PushDrop({"/tmp/a.txt"});  // both go to the newest window
  backend_->PushDrop({"/tmp/b.txt"});
  MSG taken;
  ASSERT_TRUE(PeekMessage(taken, nullptr, PM_REMOVE));
  ASSERT_EQ(taken.message, WM_DROPFILES);
  MSG queued;
  ASSERT_TRUE(PeekMessage(queued, nullptr, PM_NOREMOVE));
  ASSERT_EQ(queued.message, WM_DROPFILES);
  // Both drops still have their records before the window is destroyed.
  ASSERT_EQ(DragQueryFile(reinterpret_cast<HDROP>(taken.wParam), 0xFFFFFFFFu, nullptr, 0), 1u);
  ASSERT_EQ(DragQueryFile(reinterpret_cast<HDROP>(queued.wParam), 0xFFFFFFFFu, nullptr, 0), 1u);
  DestroyWindow(other);
  // No procedure can finish either drop now: one is dispatched to nothing, the other
  // discarded with the stale messages. Their records are gone with them.
  DispatchMessage(taken);
  DiscardStaleMessages();
  // A count of 0 shows that the layer released both records.
  EXPECT_EQ(DragQueryFile(reinterpret_cast<HDROP>(taken.wParam), 0xFFFFFFFFu, nullptr, 0), 0u);
  EXPECT_EQ(DragQueryFile(reinterpret_cast<HDROP>(queued.wParam), 0xFFFFFFFFu, nullptr, 0), 0u);
}

TEST_F(MessageLayerTest, CursorShowsWhileTheCountIsNotNegativeAndACursorIsSet) {
  EXPECT_TRUE(IsCursorDrawn());
  // The count starts at 0; hiding makes it -1 and hides the system cursor.
  EXPECT_EQ(ShowCursor(false), -1);
  EXPECT_FALSE(backend_->systemCursorShown());
  EXPECT_EQ(ShowCursor(true), 0);
  EXPECT_TRUE(backend_->systemCursorShown());
  SetCursor(CursorKind::None);
  // Setting no cursor hides it even though the count allows showing.
  EXPECT_FALSE(backend_->systemCursorShown());
  // The default set-cursor handling puts the class cursor back while the count allows it.
  SendMessage(window_, WM_SETCURSOR, 0, 0);
  // Default WM_SETCURSOR handling restores the class cursor because the count is 0.
  EXPECT_TRUE(backend_->systemCursorShown());
  ShowCursor(false);
  SetCursor(CursorKind::None);
  SendMessage(window_, WM_SETCURSOR, 0, 0);
  // With the count at -1, the default handling leaves no cursor set.
  EXPECT_EQ(GetCursor(), CursorKind::None);
  // Brings the count back to 0 for the layer's reset.
  ShowCursor(true);
}

TEST_F(MessageLayerTest, GeometryFollowsTheFrameModel) {
  const uint32_t style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT outer{0, 0, 640, 480};
  // The outer rectangle grows around the 640x480 client, so its left and top go below 0.
  AdjustWindowRectEx(outer, style, WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE);
  HWND framed = CreateWindowEx(WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE, "TestClass", "f", style, 100, 100,
                               outer.right - outer.left, outer.bottom - outer.top);
  RECT client;
  ASSERT_TRUE(GetClientRect(framed, client));
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 480);
  POINT origin{0, 0};
  ClientToScreen(framed, origin);
  // Subtracting the negative left and top puts the client origin right of and below 100.
  EXPECT_EQ(origin.x, 100 - outer.left);
  EXPECT_EQ(origin.y, 100 - outer.top);
  const ScriptedWindowBackend::NativeWindow* native = backend_->Native(backend_->LastNative());
  ASSERT_NE(native, nullptr);
  // The native window gets the client's size and origin and draws its own decoration.
  EXPECT_EQ(native->width, 640);
  EXPECT_EQ(native->x, origin.x);
  EXPECT_TRUE(native->decorated);

  g_seen.clear();
  SetWindowPos(framed, nullptr, 0, 0, 800, 700, SWP_NOZORDER);
  // SetWindowPos sends WM_MOVE and then WM_SIZE synchronously: they are already in g_seen with no
  // Drain.
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[0].message, WM_MOVE);
  EXPECT_EQ(g_seen[1].message, WM_SIZE);
}

TEST_F(MessageLayerTest, InstanceLockIsExclusiveUntilReleased) {
  // The process id keeps concurrent test runs from sharing a lock name.
  const std::string name = "QzTest-\x83\x5C-" + std::to_string(::getpid());
  const int first = AcquireInstanceLock(name.c_str());
  ASSERT_GE(first, 0);
  // A second acquire of a held name returns -1.
  EXPECT_EQ(AcquireInstanceLock(name.c_str()), -1);
  ReleaseInstanceLock(first);
  const int again = AcquireInstanceLock(name.c_str());
  EXPECT_GE(again, 0);
  ReleaseInstanceLock(again);
}

TEST_F(MessageLayerTest, InstanceLocksOfNamesTooLongForAFileNameAreHeldAlike) {
  // 100 double-byte characters escape to 600 bytes, more than a file name holds.
  std::string base = "QzTest-" + std::to_string(::getpid()) + "-";
  // Names this long may not be usable as file names as they stand.
  for (int i = 0; i < 100; ++i) base += "\x82\xA0";
  const std::string name = base + "1";
  const std::string other = base + "2";  // the same but for its last byte
  const int first = AcquireInstanceLock(name.c_str());
  ASSERT_GE(first, 0);
  EXPECT_EQ(AcquireInstanceLock(name.c_str()), -1);
  // Names differing only in their last byte stay separate locks, so shortening a long name does
  // not merge them.
  const int second = AcquireInstanceLock(other.c_str());
  EXPECT_GE(second, 0);
  ReleaseInstanceLock(second);
  ReleaseInstanceLock(first);
}

// A holder killed while a child forked from it lives on (SDL forks one to show a box on
// X11) leaves no lock behind: the next start takes it while the child still has the file.
TEST_F(MessageLayerTest, InstanceLockEndsWithItsProcessEvenWhileItsChildLivesOn) {
  // The report pipe carries whether the holder got the lock. The hold pipe keeps the holder's
  // child alive until the test closes its write end.
  const std::string name = "QzTest-fork-" + std::to_string(::getpid());
  int report[2], hold[2];
  ASSERT_EQ(::pipe(report), 0);
  ASSERT_EQ(::pipe(hold), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    ::close(report[0]);
    ::close(hold[1]);
    // The forked child inherits whatever the lock left open.
    const char taken = AcquireInstanceLock(name.c_str()) >= 0 ? 1 : 0;
    if (::fork() == 0) {
      // The child waits until the test closes its end of the pipe.
      ::close(report[1]);
      char c;
      // read returns only at end of file, once every write end of the hold pipe is closed; EINTR
      // retries.
      while (::read(hold[0], &c, 1) < 0 && errno == EINTR) {
      }
      ::_exit(0);
    }
    // The holder reports and then exits without releasing the lock.
    if (::write(report[1], &taken, 1) != 1) ::_exit(1);
    ::_exit(0);  // ends holding the lock, as a killed program does
  }
  ::close(report[1]);
  ::close(hold[0]);
  char taken = 0;
  // Waiting for the holder's report ensures the lock was taken before the test tries it.
  EXPECT_EQ(::read(report[0], &taken, 1), 1);
  ::close(report[0]);
  int status = 0;
  ::waitpid(holder, &status, 0);
  EXPECT_EQ(taken, 1);
  // The holder has been reaped, but its child still lives, and the lock is still free to take.
  const int lock = AcquireInstanceLock(name.c_str());
  EXPECT_GE(lock, 0);
  ::close(hold[1]);
  ReleaseInstanceLock(lock);
}

TEST_F(MessageLayerTest, InstanceLockWithoutAFolderForItsFileIsUnavailableNotHeld) {
  // The value is copied before setenv, because setenv may invalidate the string getenv returned.
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  const std::string restore = saved != nullptr ? saved : "";
  const std::string missing = "/nonexistent-qz-" + std::to_string(::getpid());
  ::setenv("XDG_RUNTIME_DIR", missing.c_str(), 1);
  // A missing folder gives kInstanceLockUnavailable, distinct from the -1 that means the lock is
  // held.
  EXPECT_EQ(AcquireInstanceLock("QzTest-nowhere"), kInstanceLockUnavailable);
  if (saved != nullptr) ::setenv("XDG_RUNTIME_DIR", restore.c_str(), 1);
  else ::unsetenv("XDG_RUNTIME_DIR");
}

TEST_F(MessageLayerTest, MessageBoxWithoutDisplayIsRecordedAndReturns) {
  // With no display, the box returns 1 at once and is only recorded.
  EXPECT_EQ(MessageBox(window_, "\x96\xE2\x91\xE8", "Message", 0), 1);
  const std::vector<RecordedMessageBox> boxes = TakeRecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Message");
  EXPECT_EQ(boxes[0].text, "\x96\xE2\x91\xE8");
  // Taking the recorded boxes empties the record.
  EXPECT_TRUE(TakeRecordedMessageBoxes().empty());
}

TEST_F(MessageLayerTest, FailingNativeCreationFailsTheWindow) {
  backend_->FailWindowCreation(true);
  // A native creation failure fails the whole window, and an unregistered class fails the same
  // way.
  EXPECT_EQ(CreateWindowEx(0, "TestClass", "x", WS_POPUP, 0, 0, 10, 10), nullptr);
  EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "x", WS_POPUP, 0, 0, 10, 10), nullptr);
  // window_ still uses the class, so unregistering it fails.
  EXPECT_FALSE(UnregisterWindowClass("TestClass"));  // a live window still uses it
}

}  // namespace
