// Typed text, the input method, the clipboard, and keyboard, mouse and joypad input,
// with the library running on the scripted window backend; joypads are SDL's virtual
// joysticks.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "media/core/input.h"
#include "media/core/library_state.h"
#include "media/core/system_info.h"
#include "media/core/tests/support/scripted_library.h"
#include "media/core/timing.h"
#include "media/core/typed_text.h"
#include "media/platform/input.h"
#include "media/platform/window.h"

namespace {

using namespace plat;

// USB HID usages of the keys the tests press.
constexpr int kKeyA = 4;
constexpr int kKeyZ = 29;
constexpr int kKeyEnter = 40;
constexpr int kKeyBackspace = 42;
constexpr int kKeyDelete = 76;
constexpr int kKeyLeft = 80;
constexpr int kKeyPadEnter = 88;
constexpr int kKeyPad5 = 93;
constexpr int kKeyF12 = 69;
constexpr int kKeyLeftCtrl = 224;
constexpr int kKeyRightShift = 229;

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

class InputTest : public qztest::ScriptedLibraryTest {
 protected:
  void TearDown() override {
    qztest::ScriptedLibraryTest::TearDown();
    FailInputCallsForTest(0);
    SetNoDirectInputOption(0);
    SetNewSystemInputOption(0);
    DetachVirtualJoysticksForTest();
  }

  // Everything in the typed-character ring, one character per string.
  static std::vector<std::string> TypedChars() {
    std::vector<std::string> out;
    char c[2];
    for (int n; (n = PopTypedChar(c, 1)) > 0;) out.emplace_back(c, n);
    return out;
  }

  // A pump pass in a millisecond of its own, so that the keyboard is read afresh.
  static void Pass() {
    AdvanceManualClock(1'000'000);
    PumpWindowMessages();
  }

  static std::vector<int> KeysDown() {
    char states[256];
    EXPECT_EQ(GetAllKeyStates(states), 0);
    std::vector<int> down;
    for (int i = 0; i < 256; ++i) {
      if (states[i] != 0) down.push_back(i);
    }
    return down;
  }

  // The pad number (1 to 16) of the joypad with this name, 0 when none.
  static int PadNamed(const char* name) {
    for (int pad = 1; pad <= kMaxJoypads; ++pad) {
      const JoypadRecord* r = GetJoypadRecord(pad);
      if (r->used && std::string(r->instanceName) == name) return pad;
    }
    return 0;
  }
};

// --- typed text ---

TEST_F(InputTest, TypedTextAndEditKeysReachTheRingAsCp932) {
  ASSERT_EQ(InitMediaLibrary(), 0);
  Pass();
  TypedChars();
  // Text that an input method composed arrives as characters while the library keeps the
  // window's input method off; its composition is not shown to the library.
  backend_->PushEditing("\xE3\x81\xAB", 1);
  backend_->PushText("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E" "a");  // "日本語a"
  const struct {
    int scancode;
    const char* typed;
  } keys[] = {{kKeyLeft, "\x1D"}, {kKeyDelete, "\x10"}, {kKeyEnter, "\r"}, {kKeyBackspace, "\b"}, {kKeyA, ""}};
  for (const auto& k : keys) {
    backend_->PushKey(k.scancode, true);
    backend_->PushKey(k.scancode, false);
  }
  for (int i = 0; i < 3; ++i) Pass();
  EXPECT_EQ(GetImeCompositionState()->composing, 0);
  EXPECT_EQ(TypedChars(), (std::vector<std::string>{"\x93\xFA", "\x96\x7B", "\x8C\xEA", "a", "\x1D", "\x10", "\r", "\b"}));
}

TEST_F(InputTest, CompositionIsHeldAndItsResultTyped) {
  ASSERT_EQ(InitMediaLibrary(), 0);
  EnableIme(1);
  EXPECT_TRUE(IsImeEnabled(GetMainWindowHandle()));
  TypedChars();
  backend_->PushEditing("\xE3\x81\xAB\xE3\x81\xBB\xE3\x82\x93\xE3\x81\x94", 2, 2);  // "にほんご"
  Pass();
  const ImeCompositionState* ime = GetImeCompositionState();
  EXPECT_EQ(ime->composing, 1);
  EXPECT_STREQ(GetImeCompositionText(), "\x82\xC9\x82\xD9\x82\xF1\x82\xB2");
  EXPECT_EQ(ime->cursorChars, 2);
  ASSERT_EQ(ime->clauseCount, 3);
  EXPECT_EQ(ime->clauses[1], 4u);
  EXPECT_EQ(ime->clauses[2], 8u);

  backend_->PushText("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");  // "日本語": three double-byte characters
  Pass();
  EXPECT_EQ(ime->composing, 0);
  EXPECT_STREQ(GetImeCompositionText(), "");
  EXPECT_EQ(TypedChars(), (std::vector<std::string>{"\x93\xFA", "\x96\x7B", "\x8C\xEA"}));

  // Switching the input method off drops a composition in progress.
  backend_->PushEditing("\xE3\x81\x82", 1);
  Pass();
  EXPECT_EQ(ime->composing, 1);
  EnableIme(0);
  EXPECT_EQ(ime->composing, 0);
  EXPECT_STREQ(GetImeCompositionText(), "");
  EXPECT_FALSE(IsImeEnabled(GetMainWindowHandle()));
}

TEST_F(InputTest, CompositionLongerThanItsAreaKeepsTheTerminator) {
  ASSERT_EQ(InitMediaLibrary(), 0);
  EnableIme(1);
  TypedChars();
  // 600 double-byte characters: 1200 bytes for an area of 1024 and its terminator.
  const std::string long_text = Repeat("\xE3\x81\x82", 600);
  backend_->PushEditing(long_text, 600);
  Pass();
  const ImeCompositionState* ime = GetImeCompositionState();
  ASSERT_EQ(std::string(GetImeCompositionText()).size(), 1024u);
  EXPECT_EQ(ime->cursorChars, 512);
  backend_->PushText(long_text);
  Pass();
  const std::vector<std::string> typed = TypedChars();
  ASSERT_EQ(typed.size(), 512u);  // what the area holds, whole characters
  EXPECT_EQ(typed.back(), "\x82\xA0");
}

TEST_F(InputTest, InputMethodNotificationsWithoutACandidateList) {
  ASSERT_EQ(InitMediaLibrary(), 0);
  const HWND w = GetMainWindowHandle();
  for (WPARAM notice : {IMN_OPENCANDIDATE, IMN_CHANGECANDIDATE, IMN_SETCANDIDATEPOS, IMN_CLOSECANDIDATE}) {
    EXPECT_EQ(SendMessage(w, WM_IME_NOTIFY, notice, 0), 0);
  }
  EXPECT_EQ(GetImeCompositionState()->candidateListSize, 0);
  ExpectInOrder({"漢字変換候補のデータサイズが０でした  DefHWND:", "漢字変換候補のデータサイズが０でした  DefHWND:",
                 "漢字変換候補のデータサイズが０でした  DefHWND:"});
  EnableIme(1);
  EXPECT_EQ(SendMessage(w, WM_IME_NOTIFY, IMN_SETOPENSTATUS, 0), 0);
  EXPECT_EQ(GetImeCompositionState()->openStatus, 1);
  EnableIme(0);
  EXPECT_EQ(SendMessage(w, WM_IME_NOTIFY, IMN_SETOPENSTATUS, 0), 0);
  EXPECT_EQ(GetImeCompositionState()->openStatus, 0);
}

TEST_F(InputTest, ClipboardTextInCp932) {
  ASSERT_EQ(InitMediaLibrary(), 0);
  backend_->SetClipboardContents("1\n\xE8\xA1\xA8");  // "1", a line end, "表"
  const int size = ReadClipboardText(nullptr);
  ASSERT_EQ(size, 6);
  std::vector<char> text(size);
  ASSERT_EQ(ReadClipboardText(text.data()), 0);
  EXPECT_STREQ(text.data(), "1\r\n\x95\x5C");

  EXPECT_EQ(WriteClipboardText("\x83\x65\r\nx"), 0);  // "テ", a line end, "x"
  std::string utf8;
  ASSERT_TRUE(backend_->ClipboardContents(utf8));
  EXPECT_EQ(utf8, "\xE3\x83\x86\nx");

  // A clipboard that cannot be had is a failure, for reading and for writing.
  backend_->FailClipboard(true);
  EXPECT_EQ(ReadClipboardText(nullptr), -1);
  EXPECT_EQ(WriteClipboardText("y"), -1);
  backend_->FailClipboard(false);
  backend_->ClearClipboard();
  EXPECT_EQ(ReadClipboardText(nullptr), -1);
}

// --- keyboard and mouse ---

TEST_F(InputTest, KeysFollowTheWindowSystemThroughTheFallbackTable) {
  ASSERT_EQ(InitMediaLibrary(), 0);
  EXPECT_EQ(GetInputObjectState(), 1);
  EXPECT_EQ(g_systemInfo.osCode, 0x109);
  const struct {
    int scancode;
    std::vector<int> codes;
  } cases[] = {
      {kKeyA, {0x1E}},          {kKeyEnter, {0x1C, 0x9C}},  {kKeyPadEnter, {0x1C, 0x9C}}, {kKeyLeft, {0xCB}},
      {kKeyRightShift, {0x36}}, {kKeyLeftCtrl, {0x1D}},     {kKeyF12, {0x58}},            {kKeyPad5, {0x4C}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scancode);
    backend_->PushKey(c.scancode, true);
    Pass();
    EXPECT_EQ(KeysDown(), c.codes);
    for (int code : c.codes) EXPECT_EQ(CheckKeyDown(code), 1);
    backend_->PushKey(c.scancode, false);
    Pass();
    EXPECT_TRUE(KeysDown().empty());
  }
  EXPECT_EQ(CheckKeyDown(-1), 0);
  EXPECT_EQ(CheckKeyDown(256), 0);
}

TEST_F(InputTest, TwoReadsInOneMillisecondReadTheKeysOnce) {
  ASSERT_EQ(InitMediaLibrary(), 0);
  SetManualClockStep(0);
  backend_->PushKey(kKeyA, true);
  AdvanceManualClock(1'000'000);
  EXPECT_EQ(CheckKeyDown(0x1E), 1);
  backend_->PushKey(kKeyA, false);
  EXPECT_EQ(CheckKeyDown(0x1E), 1);  // the same millisecond: the keys are not read again
  AdvanceManualClock(1'000'000);
  EXPECT_EQ(CheckKeyDown(0x1E), 0);
}

TEST_F(InputTest, MouseButtonsAsABitmask) {
  ASSERT_EQ(InitMediaLibrary(), 0);
  const struct {
    int button;
    bool down;
    int mask;
  } steps[] = {{1, true, 1}, {2, true, 5}, {3, true, 7}, {1, false, 6}, {2, false, 2}, {3, false, 0}};
  for (const auto& s : steps) {
    backend_->PushButton(s.button, s.down, 10, 10);
    Pass();
    EXPECT_EQ(GetMouseButtons(), s.mask) << s.button;
  }
}

// A key or button pressed and released between two reads (a touchpad's tap, a key sent
// by a tool) reads as down once, at the next read, on both the window system's state and
// the devices; the keys' read and the buttons' read each see it.
TEST_F(InputTest, ATapBetweenTwoReadsReadsAsDownOnce) {
  for (const int newSystem : {0, 1}) {
    SCOPED_TRACE(newSystem ? "devices" : "window system");
    SetNewSystemInputOption(newSystem);
    ASSERT_EQ(InitMediaLibrary(), 0);
    Pass();
    EXPECT_EQ(GetMouseButtons(), 0);
    backend_->PushKey(kKeyA, true);
    backend_->PushKey(kKeyA, false);
    backend_->PushButton(3, true, 10, 10);
    backend_->PushButton(3, false, 10, 10);
    Pass();
    EXPECT_EQ(KeysDown(), std::vector<int>{0x1E});
    EXPECT_EQ(GetMouseButtons(), 2);
    Pass();
    EXPECT_TRUE(KeysDown().empty());
    EXPECT_EQ(GetMouseButtons(), 0);
    // Held across reads: down while held, no second press at its release.
    backend_->PushButton(1, true, 10, 10);
    Pass();
    EXPECT_EQ(GetMouseButtons(), 1);
    Pass();
    EXPECT_EQ(GetMouseButtons(), 1);
    backend_->PushButton(1, false, 10, 10);
    Pass();
    EXPECT_EQ(GetMouseButtons(), 0);
    EndMediaLibrary();
  }
}

// A key pressed since a key query last saw it reads as down at that key's next query,
// whichever read (a pump pass, the mouse, another key's query) took the keyboard in
// first, and only once, if that query comes within a quarter second, whether or not its
// own read of the keyboard runs; a held key reads down at every query until its release.
// Each case runs on the window system's state and on the devices, in milliseconds of the
// test's own, so that every read after a step of the clock takes the keyboard in afresh.
TEST_F(InputTest, AKeyPressIsKeptUntilAQueryOfThatKeyReadsIt) {
  constexpr int kSpace = 0x39, kZ = 0x2C;
  enum class Do { Tap, Press, Release, Ms, Pass, Mouse, Key, All, Pad, Restart, FailReads, Reads, Elsewhere, ToWrap };
  struct Step {
    Do what;
    int key = 0;
    // Key and Elsewhere: 1 or 0; Pad: pad 1's bits; Ms: milliseconds, 1 when 0; ToWrap:
    // milliseconds before the library's millisecond clock wraps
    int value = 0;
    std::vector<int> down = {};  // All: the key codes down
  };
  const struct {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"a mouse read took the tap in first",
       {{Do::Tap, kSpace}, {Do::Ms}, {Do::Mouse}, {Do::Ms}, {Do::Key, kSpace, 1}, {Do::Key, kSpace, 0},
        {Do::Ms}, {Do::Key, kSpace, 0}}},
      {"a pump pass took the tap in first",
       {{Do::Tap, kSpace}, {Do::Pass}, {Do::Ms}, {Do::Key, kSpace, 1}, {Do::Ms}, {Do::Key, kSpace, 0}}},
      {"another key's query took the tap in first",
       {{Do::Tap, kZ}, {Do::Ms}, {Do::Key, kSpace, 0}, {Do::Ms}, {Do::Key, kZ, 1}, {Do::Ms}, {Do::Key, kZ, 0}}},
      {"all keys after another read",
       {{Do::Tap, kZ}, {Do::Tap, kSpace}, {Do::Pass}, {Do::Ms}, {Do::All, 0, 0, {kZ, kSpace}}, {Do::All},
        {Do::Ms}, {Do::Key, kSpace, 0}}},
      {"pad 1's keys after another read",
       {{Do::Tap, kZ}, {Do::Pass}, {Do::Ms}, {Do::Pad, 0, JoypadButtonBit(1)}, {Do::Pad}, {Do::Ms}, {Do::Key, kZ, 0}}},
      {"a tap one key's query read is not read again by all keys",
       {{Do::Tap, kZ}, {Do::Ms}, {Do::Key, kZ, 1}, {Do::All}, {Do::Ms}, {Do::All}}},
      {"a press seen held by another read, released before its query",
       {{Do::Press, kZ}, {Do::Pass}, {Do::Release, kZ}, {Do::Ms}, {Do::Key, kZ, 1}, {Do::Ms}, {Do::Key, kZ, 0}}},
      {"a held key reads down at every query and up after its release",
       {{Do::Press, kSpace}, {Do::Pass}, {Do::Key, kSpace, 1}, {Do::Key, kSpace, 1}, {Do::All, 0, 0, {kSpace}},
        {Do::Ms}, {Do::Mouse}, {Do::Key, kSpace, 1}, {Do::Pass}, {Do::Pad, 0, JoypadButtonBit(10)},
        {Do::Key, kSpace, 1}, {Do::Release, kSpace}, {Do::Pass}, {Do::Key, kSpace, 0}, {Do::All}}},
      // A press kept a quarter second for its query, and no longer: one made where the
      // key meant nothing must not act later.
      {"a tap waits a quarter second for its query",
       {{Do::Tap, kSpace}, {Do::Pass}, {Do::Ms, 0, 249}, {Do::Mouse}, {Do::Ms}, {Do::Key, kSpace, 1}}},
      {"a tap no query asked for within a quarter second is dropped",
       {{Do::Tap, kSpace}, {Do::Tap, kZ}, {Do::Pass}, {Do::Ms, 0, 250}, {Do::Mouse}, {Do::Ms}, {Do::Key, kSpace, 0},
        {Do::Pad}, {Do::All}}},
      {"a tap not read before the end is not read after a new start",
       {{Do::Tap, kSpace}, {Do::Pass}, {Do::Restart}, {Do::Ms}, {Do::Key, kSpace, 0}, {Do::All}}},
      // The quarter second holds at a query that reads nothing new: the device's read
      // fails, or the query comes from a thread other than the window's, which does not
      // take the window system's state in. A held key still reads down there.
      {"a tap past its quarter second, at a key's and pad 1's query whose read fails",
       {{Do::Tap, kZ}, {Do::Tap, kSpace}, {Do::Pass}, {Do::Ms, 0, 251}, {Do::FailReads}, {Do::Key, kSpace, 0},
        {Do::Pad}, {Do::Reads}, {Do::Ms}, {Do::All}}},
      {"a tap past its quarter second, at all keys' query whose read fails",
       {{Do::Tap, kSpace}, {Do::Pass}, {Do::Ms, 0, 251}, {Do::FailReads}, {Do::All}}},
      {"a tap within its quarter second, at a query whose read fails",
       {{Do::Tap, kSpace}, {Do::Pass}, {Do::Ms, 0, 250}, {Do::FailReads}, {Do::Key, kSpace, 1}, {Do::Key, kSpace, 0}}},
      {"a tap past its quarter second, at a query from another thread",
       {{Do::Tap, kSpace}, {Do::Pass}, {Do::Ms, 0, 251}, {Do::Elsewhere, kSpace, 0}, {Do::Key, kSpace, 0}}},
      {"a held key past a quarter second, at queries that read nothing new",
       {{Do::Press, kSpace}, {Do::Pass}, {Do::Ms, 0, 300}, {Do::Elsewhere, kSpace, 1}, {Do::FailReads},
        {Do::Key, kSpace, 1}, {Do::All, 0, 0, {kSpace}}, {Do::Pad, 0, JoypadButtonBit(10)}, {Do::Key, kSpace, 1},
        {Do::Release, kSpace}}},
      // The clock of milliseconds counts 31 bits: a press taken in just before it starts
      // again from 0 waits its quarter second across it, and no longer. (Last: the clock
      // stays past the wrap.)
      {"a tap across the wrap of the millisecond clock waits a quarter second",
       {{Do::ToWrap, 0, 10}, {Do::Tap, kSpace}, {Do::Pass}, {Do::Ms, 0, 250}, {Do::Mouse}, {Do::Key, kSpace, 1}}},
      {"a tap across the wrap of the millisecond clock is dropped after a quarter second",
       {{Do::ToWrap, 0, 10}, {Do::Tap, kSpace}, {Do::Pass}, {Do::Ms, 0, 251}, {Do::Key, kSpace, 0}}},
  };
  auto scancode = [](int code) { return code == kSpace ? 44 : kKeyZ; };
  for (const int newSystem : {0, 1}) {
    SetNewSystemInputOption(newSystem);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (newSystem ? ", devices" : ", window system"));
      ASSERT_EQ(InitMediaLibrary(), 0);
      // The back screen: the front screen's refresh would move the clock on to the next
      // vertical blank inside a pass.
      SetDrawTarget(-2);
      SetManualClockStep(0);
      Pass();
      int at = 0;
      for (const Step& s : c.steps) {
        SCOPED_TRACE(at++);
        switch (s.what) {
          case Do::Tap:
            backend_->PushKey(scancode(s.key), true);
            backend_->PushKey(scancode(s.key), false);
            break;
          case Do::Press:
          case Do::Release:
            backend_->PushKey(scancode(s.key), s.what == Do::Press);
            break;
          case Do::Ms:
            AdvanceManualClock(1'000'000ull * (s.value > 0 ? s.value : 1));
            break;
          case Do::Pass:
            Pass();
            break;
          case Do::Mouse:
            EXPECT_EQ(GetMouseButtons(), 0);
            break;
          case Do::Key:
            EXPECT_EQ(CheckKeyDown(s.key), s.value);
            break;
          case Do::All:
            EXPECT_EQ(KeysDown(), s.down);
            break;
          case Do::Pad:
            EXPECT_EQ(GetJoypadInputState(1), s.value);
            break;
          case Do::Restart:
            SetManualClockStep(100'000);
            EndMediaLibrary();
            ASSERT_EQ(InitMediaLibrary(), 0);
            SetDrawTarget(-2);
            SetManualClockStep(0);
            break;
          case Do::FailReads:
          case Do::Reads:
            FailInputCallsForTest(s.what == Do::FailReads ? uint32_t{kFailKeyboardRead} : 0u);
            break;
          case Do::Elsewhere: {
            int down = -1;
            std::thread([&down, key = s.key] { down = CheckKeyDown(key); }).join();
            EXPECT_EQ(down, s.value);
            break;
          }
          case Do::ToWrap: {
            const uint32_t to = (0x80000000u - static_cast<uint32_t>(GetMilliTime() + s.value)) & 0x7FFFFFFFu;
            AdvanceManualClock(1'000'000ull * to);
            EXPECT_EQ(GetMilliTime(), 0x7FFFFFFF - (s.value - 1));
            break;
          }
        }
      }
      FailInputCallsForTest(0);
      SetManualClockStep(100'000);
      EndMediaLibrary();
    }
  }
}

TEST_F(InputTest, NewSystemOptionReadsTheDevices) {
  SetNewSystemInputOption(1);
  ASSERT_EQ(InitMediaLibrary(), 0);
  const InputCallCounts before = GetInputCallCounts();
  backend_->PushKey(kKeyA, true);
  backend_->PushKey(kKeyRightShift, true);
  Pass();
  EXPECT_EQ(KeysDown(), (std::vector<int>{0x1E, 0x36}));
  EXPECT_GT(GetInputCallCounts().keyboardReads, before.keyboardReads);
  backend_->PushButton(1, true, 0, 0);
  backend_->PushButton(5, true, 0, 0);  // the second side button: bit 4
  Pass();
  EXPECT_EQ(GetMouseButtons(), 1 | 16);
  EXPECT_GT(GetInputCallCounts().mouseReads, before.mouseReads);
}

TEST_F(InputTest, StartFallsBackToTheSecondVersionAndThenToNoDirectInput) {
  FailInputCallsForTest(kFailInputCreate7);
  ASSERT_EQ(InitMediaLibrary(), 0);
  EXPECT_EQ(GetInputObjectState(), 1);
  ExpectInOrder({"DirectInput関係初期化処理\r\n", "DirectInput7 の取得中... 取得に失敗。\r\n", "エラーコード 0x80040154\r\n",
                 "DirectInput8 の取得を試みます...成功\r\n", "マウスデバイスの初期化... 初期化成功\r\n",
                 "キーボードデバイスの初期化... 初期化成功\r\n", "DirectInput 関連の初期化は正常に終了しました\r\n"});
  EndMediaLibrary();
  EXPECT_EQ(GetInputObjectState(), 0);

  FailInputCallsForTest(kFailInputCreate7 | kFailInputCreate8);
  ASSERT_EQ(InitMediaLibrary(), 0);
  EXPECT_EQ(GetInputObjectState(), -1);
  ExpectInOrder({"DirectInput8 の取得を試みます...取得に失敗。DirectInput を使用しません。\r\n", "パッドの数は ",
                 "入力関連の初期化をしました\r\n"});
  backend_->PushKey(kKeyA, true);
  backend_->PushButton(3, true, 0, 0);
  Pass();
  EXPECT_EQ(CheckKeyDown(0x1E), 1);
  EXPECT_EQ(GetMouseButtons(), 2);
  // Pad 1 follows its keys without any joypad.
  EXPECT_EQ(GetJoypadInputState(1), JoypadButtonBit(4));
  EndMediaLibrary();
  ExpectInOrder({"入力関連の終了処理... 完了\r\n"});

  // The choice stays: a later start goes without DirectInput at once.
  FailInputCallsForTest(0);
  ASSERT_EQ(InitMediaLibrary(), 0);
  EXPECT_EQ(GetInputObjectState(), -1);
}

TEST_F(InputTest, KeyboardEventThatCannotBeSetUpFailsTheStart) {
  FailInputCallsForTest(kFailKeyboardNotification);
  EXPECT_EQ(InitMediaLibrary(), -1);
  ExpectInOrder({"キーボードイベントのセットアップが失敗しました\r\n", "DirectInput 関連の終了処理... 完了\r\n"});
  EXPECT_EQ(GetInputObjectState(), 0);
  FailInputCallsForTest(0);
  ASSERT_EQ(InitMediaLibrary(), 0);  // nothing of the failed start stands in the way
  EXPECT_EQ(GetInputObjectState(), 1);
}

TEST_F(InputTest, MouseDeviceThatCannotBeHadEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  FailInputCallsForTest(kFailMouseDevice);
  EXPECT_EXIT(InitMediaLibrary(), ::testing::ExitedWithCode(255), "");
  ExpectInOrder({"マウスデバイスの初期化... マウスデバイスの取得に失敗しました\r\n"});
}

TEST_F(InputTest, QueryBeforeTheStartStartsInputWithoutWaitingForAWindow) {
  g_mainWindow.closing = 0;  // as in a program that has not started the library yet
  EXPECT_EQ(CheckKeyDown(0x1E), 0);  // the start's result
  EXPECT_EQ(GetInputObjectState(), 1);
  char states[256];
  EXPECT_EQ(GetAllKeyStates(states), 0);
  EXPECT_EQ(EndInput(), 0);
  EXPECT_EQ(GetInputObjectState(), 0);
  EXPECT_EQ(EndInput(), 0);
}

// --- joypads ---

TEST_F(InputTest, JoypadsAreFoundAndReadWithRangeAndDeadZone) {
  const int stick = AttachVirtualJoystickForTest(4, 12, 1, "Pad A");
  ASSERT_GE(stick, 0);
  ASSERT_GE(AttachVirtualJoystickForTest(1, 2, 0, "One Axis"), 0);
  ASSERT_EQ(InitMediaLibrary(), 0);
  const int pad = PadNamed("Pad A");
  ASSERT_GT(pad, 0);
  EXPECT_EQ(PadNamed("One Axis"), 0);
  ExpectInOrder({"ジョイパッドの初期化... \r\n", "入力装置を見つけました\r\n", "\tデバイスの登録名:Pad A\r\n",
                 "\tデバイスの製品登録名:Pad A\r\n", "ジョイパッドの追加は正常に終了しました\r\n",
                 "ジョイパッドデバイスのＹ軸関係の設定に失敗しました\r\n", "ジョイパッドの初期化は正常に終了しました\r\n"});
  const JoypadRecord* r = GetJoypadRecord(pad);
  EXPECT_EQ(r->vibrationStrength, 10000);
  EXPECT_EQ(r->deadZoneFraction, 0.25);
  EXPECT_NE(r->constantForce, nullptr);

  SetVirtualJoystickAxisForTest(stick, 0, -20000);  // left, beyond the dead zone
  SetVirtualJoystickAxisForTest(stick, 1, 6000);    // inside the dead zone
  SetVirtualJoystickButtonForTest(stick, 0, true);
  SetVirtualJoystickHatForTest(stick, 0, 1);  // up
  EXPECT_EQ(GetJoypadInputState(pad), kJoypadLeft | kJoypadUp | JoypadButtonBit(1));
  EXPECT_EQ(GetJoypadInputState(pad | 0x1000), kJoypadLeft | kJoypadUp | JoypadButtonBit(1));
  int x = 0, y = 99;
  ASSERT_EQ(GetJoypadAnalogInput(&x, &y, pad), 0);
  EXPECT_EQ(x, ScaleJoypadAxis(-20000, -1000, 1000, 2500));
  EXPECT_EQ(y, 0);

  // Keys map onto pad 1's inputs; other pads have none until given some.
  SetVirtualJoystickAxisForTest(stick, 0, 0);
  SetVirtualJoystickButtonForTest(stick, 0, false);
  SetVirtualJoystickHatForTest(stick, 0, 0);
  backend_->PushKey(kKeyZ, true);
  Pass();
  EXPECT_EQ(GetJoypadInputState(1), JoypadButtonBit(1));
  EXPECT_EQ(GetJoypadInputState(2), 0);
  ASSERT_EQ(SetJoypadKeyMapping(2, 6, 0x2C, -1), 0);
  EXPECT_EQ(GetJoypadInputState(2), JoypadButtonBit(3));
  EXPECT_EQ(GetJoypadInputState(0), 0);
  EXPECT_EQ(GetJoypadInputState(17), 0);
  EXPECT_EQ(GetJoypadAnalogInput(&x, &y, 16), -1);
}

TEST_F(InputTest, VibrationStopsOnTheFirstPassAtOrAfterItsDuration) {
  const int stick = AttachVirtualJoystickForTest(2, 4, 0, "Shaker");
  ASSERT_GE(stick, 0);
  ASSERT_EQ(InitMediaLibrary(), 0);
  // The back screen, as the game chooses it: the front screen's refresh would move the
  // clock on to the next vertical blank inside a pass.
  SetDrawTarget(-2);
  const int pad = PadNamed("Shaker");
  ASSERT_GT(pad, 0);
  SetManualClockStep(0);
  uint16_t low = 0, high = 0;

  ASSERT_EQ(StartJoypadVibration(pad, 8000, 200), 0);
  GetVirtualJoystickRumbleForTest(stick, low, high);
  EXPECT_EQ(low, 0xFFFF);
  EXPECT_EQ(high, 0xFFFF);  // strong: the periodic effect too
  AdvanceManualClock(199'000'000);
  PumpWindowMessages();
  GetVirtualJoystickRumbleForTest(stick, low, high);
  EXPECT_EQ(low, 0xFFFF);
  AdvanceManualClock(1'000'000);
  PumpWindowMessages();
  GetVirtualJoystickRumbleForTest(stick, low, high);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 0);
  EXPECT_EQ(GetJoypadRecord(pad)->vibrationState, 0);
  EXPECT_EQ(GetJoypadRecord(pad)->vibrationStrength, 10000);

  // Weak and without a limit: only the steady force, until stopped; an inactive window
  // stills the pad meanwhile.
  ASSERT_EQ(StartJoypadVibration(pad, 3000, -1), 0);
  AdvanceManualClock(60'000'000'000);
  PumpWindowMessages();
  GetVirtualJoystickRumbleForTest(stick, low, high);
  EXPECT_EQ(low, 0xFFFF);
  EXPECT_EQ(high, 0);
  const HWND w = GetMainWindowHandle();
  SendMessage(w, WM_ACTIVATE, WA_INACTIVE, 0);
  GetVirtualJoystickRumbleForTest(stick, low, high);
  EXPECT_EQ(low, 0);
  SendMessage(w, WM_ACTIVATE, WA_ACTIVE, 0);
  GetVirtualJoystickRumbleForTest(stick, low, high);
  EXPECT_EQ(low, 0xFFFF);
  EXPECT_EQ(StopJoypadVibration(pad | 0x1000), 0);
  GetVirtualJoystickRumbleForTest(stick, low, high);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(StartJoypadVibration(16, 5000, 10), -1);  // no joypad there
}

TEST(JoypadAxisTest, RangeAndDeadZoneApplyToTheRawPosition) {
  const struct {
    int raw, deadZone, value;
  } cases[] = {
      {0, 2500, 0},          {8191, 2500, 0},       {-8192, 2500, 0},      {32767, 2500, 1000},
      {-32768, 2500, -1000}, {-20480, 2500, -500},  {20479, 2500, 500},    {16384, 0, 500},
      {32767, 10000, 0},     {-32768, 0, -1000},
  };
  for (const auto& c : cases) EXPECT_EQ(ScaleJoypadAxis(c.raw, -1000, 1000, c.deadZone), c.value) << c.raw;
  EXPECT_EQ(ScaleJoypadAxis(32767, 0, 100, 0), 100);
  EXPECT_EQ(ScaleJoypadAxis(0, 0, 100, 0), 50);
}

}  // namespace
