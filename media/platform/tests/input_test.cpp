// The input layer: keyboard and mouse devices fed by the window's events, and joysticks
// and their effects on SDL's virtual joysticks.
#include "media/platform/input.h"

#include <gtest/gtest.h>

#include <string>

#include "media/platform/clock.h"
#include "media/platform/window.h"
#include "media/platform/window_backend.h"

namespace {

using namespace plat;

LRESULT PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}

class InputLayerTest : public ::testing::Test {
 protected:
  // Each test starts from a fresh message layer and scripted backend, with the clock manual and no
  // input calls set to fail; the window must exist before Open, which hands it to the cooperative
  // level.
  void SetUp() override {
    ResetMessageLayerForTests();
    backend_ = &UseScriptedWindowBackend();
    backend_->Reset();
    UseManualClock(true);
    FailInputCallsForTest(0);
    WindowClass c;
    c.proc = &PlainProc;
    c.name = "InputTestClass";
    ASSERT_TRUE(RegisterWindowClass(c));
    window_ = CreateWindowEx(0, "InputTestClass", "t", WS_POPUP, 0, 0, 320, 240);
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(InputCreate(7), DI_OK);
    ASSERT_EQ(InputInitialize(0x700), DI_OK);
  }
  // The input layer is released before the virtual joysticks are detached and the message layer
  // reset, roughly the reverse of SetUp.
  void TearDown() override {
    InputRelease();
    DetachVirtualJoysticksForTest();
    ResetMessageLayerForTests();
    UseManualClock(false);
  }

  // Takes the backend's events in, as a message loop does, and drops the messages.
  void Pump() {
    // Loops until the queue is empty, so every event pushed before the call has reached the
    // devices when it returns.
    MSG m;
    while (PeekMessage(m, nullptr, PM_REMOVE)) {
    }
  }

  // The device comes back set to its own kind's format and to a non-exclusive background level but
  // not acquired; a failed step is only reported, and the pointer is returned all the same.
  InputDevice* Open(InputDeviceKind kind, int index = 0) {
    InputDevice* d = nullptr;
    EXPECT_EQ(InputCreateDevice(kind, index, &d), DI_OK);
    EXPECT_EQ(InputSetDataFormat(d, kind), DI_OK);
    EXPECT_EQ(InputSetCooperativeLevel(d, window_, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DI_OK);
    return d;
  }

  // The index of the attached joystick with this (CP932) name, -1 when none.
  static int JoystickIndex(const std::string& name) {
    // Searches from the highest index down, so when several joysticks share the name the highest
    // index wins; the name is compared in its CP932 bytes, not in the UTF-8 it was attached with.
    const int n = InputCountJoysticks();
    for (int i = n - 1; i >= 0; --i) {
      std::string instance, product;
      if (InputGetJoystickNames(i, instance, product) && instance == name) return i;
    }
    return -1;
  }

  ScriptedWindowBackend* backend_ = nullptr;
  HWND window_ = nullptr;
};

TEST_F(InputLayerTest, KeyboardStateFollowsTheKeysByPositionAheadOfTheMessages) {
  InputDevice* keyboard = Open(InputDeviceKind::Keyboard);
  Event changed;
  ASSERT_EQ(InputSetEventNotification(keyboard, &changed), DI_OK);
  uint8_t keys[256];
  // Before acquisition a read is refused rather than answered with an empty state.
  EXPECT_EQ(InputGetKeyboardState(keyboard, keys), DIERR_NOTACQUIRED);
  ASSERT_EQ(InputAcquire(keyboard), DI_OK);

  const struct {
    int scancode;
    int code;
  } cases[] = {{4, 0x1E},    {29, 0x2C},   {39, 0x0B},   {40, 0x1C},   {88, 0x9C},  {80, 0xCB},
               {229, 0x36},  {225, 0x2A},  {228, 0x9D},  {70, 0xB7},   {68, 0x57},  {135, 0x73},
               {137, 0x7D},  {138, 0x79},  {139, 0x7B},  {53, 0x29}};
  // Each pair is a backend scancode and the slot of the 256-byte state it must set to 0x80.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scancode);
    changed.Reset();
    backend_->PushKey(c.scancode, true);
    MSG m;
    PeekMessage(m, nullptr, PM_NOREMOVE);  // takes the event in; the message stays queued
    EXPECT_TRUE(changed.IsSet());
    ASSERT_EQ(InputGetKeyboardState(keyboard, keys), DI_OK);
    EXPECT_EQ(keys[c.code], 0x80);
    backend_->PushKey(c.scancode, false);
    // Pump drains the down message left queued above together with the up.
    Pump();
    ASSERT_EQ(InputGetKeyboardState(keyboard, keys), DI_OK);
    EXPECT_EQ(keys[c.code], 0);
  }
  EXPECT_EQ(DirectInputKeyFromScancode(0), 0);
  // Scancodes with no mapping, including one past the table, give 0.
  EXPECT_EQ(DirectInputKeyFromScancode(300), 0);
}

// The read in two parts tells a tap (up again, pressed since) from a key held; each
// read of either kind clears the presses.
TEST_F(InputLayerTest, KeyboardKeysTellTheKeysHeldFromThePressesSinceTheLastRead) {
  InputDevice* keyboard = Open(InputDeviceKind::Keyboard);
  ASSERT_EQ(InputAcquire(keyboard), DI_OK);
  backend_->PushKey(4, true);  // A: a tap
  backend_->PushKey(4, false);
  backend_->PushKey(29, true);  // Z: held
  Pump();
  uint8_t held[256], pressed[256], state[256];
  // A was let go before the read, so it is only pressed; Z is both held and pressed.
  ASSERT_EQ(InputGetKeyboardKeys(keyboard, held, pressed), DI_OK);
  EXPECT_EQ(held[0x1E], 0);
  EXPECT_EQ(pressed[0x1E], 0x80);
  EXPECT_EQ(held[0x2C], 0x80);
  EXPECT_EQ(pressed[0x2C], 0x80);
  // The first read cleared the presses: Z stays held, and neither key shows a press.
  ASSERT_EQ(InputGetKeyboardKeys(keyboard, held, pressed), DI_OK);
  EXPECT_EQ(pressed[0x1E], 0);
  EXPECT_EQ(held[0x2C], 0x80);
  EXPECT_EQ(pressed[0x2C], 0);
  backend_->PushKey(4, true);
  backend_->PushKey(4, false);
  Pump();
  // A reads 0x80 here though it is up again, because it was pressed since the last read; this read
  // clears that press, as the next one shows.
  ASSERT_EQ(InputGetKeyboardState(keyboard, state), DI_OK);
  EXPECT_EQ(state[0x1E], 0x80);
  EXPECT_EQ(state[0x2C], 0x80);
  ASSERT_EQ(InputGetKeyboardKeys(keyboard, held, pressed), DI_OK);
  EXPECT_EQ(pressed[0x1E], 0);
  ASSERT_EQ(InputUnacquire(keyboard), DI_OK);
  // Once unacquired the device refuses the read.
  EXPECT_EQ(InputGetKeyboardKeys(keyboard, held, pressed), DIERR_NOTACQUIRED);
}

TEST_F(InputLayerTest, MouseReportsMotionSinceTheLastReadAndEightButtons) {
  InputDevice* mouse = Open(InputDeviceKind::Mouse);
  ASSERT_EQ(InputAcquire(mouse), DI_OK);
  backend_->PushMouseMove(10, 10, 3, 4);
  backend_->PushMouseMove(12, 9, 2, -1);
  backend_->PushWheel(2);
  backend_->PushButton(1, true, 0, 0);
  backend_->PushButton(3, true, 0, 0);
  backend_->PushButton(5, true, 0, 0);  // a side button: no message, but the device sees it
  Pump();
  MouseState state{};
  ASSERT_EQ(InputGetMouseState(mouse, state), DI_OK);
  // Motion is the sum of the relative parts, 3+2 and 4-1; the wheel reports 120 per notch, so 2
  // notches give 240.
  EXPECT_EQ(state.x, 5);
  EXPECT_EQ(state.y, 3);
  EXPECT_EQ(state.z, 240);
  // Button 1 lands in slot 0, button 3 in slot 1 and button 5 in slot 4.
  const uint8_t held[8] = {0x80, 0x80, 0, 0, 0x80, 0, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(state.buttons[i], held[i]) << i;
  // The read consumed the motion and the wheel; buttons still down stay set.
  ASSERT_EQ(InputGetMouseState(mouse, state), DI_OK);
  EXPECT_EQ(state.x, 0);
  EXPECT_EQ(state.z, 0);
  EXPECT_EQ(state.buttons[0], 0x80);
  // A device of another kind refuses the mouse's format.
  InputDevice* keyboard = nullptr;
  ASSERT_EQ(InputCreateDevice(InputDeviceKind::Keyboard, 0, &keyboard), DI_OK);
  EXPECT_LT(InputSetDataFormat(keyboard, InputDeviceKind::Mouse), 0);
}

TEST_F(InputLayerTest, JoystickReportsAxesHatsAndButtons) {
  const int id = AttachVirtualJoystickForTest(4, 12, 1, "Pad \xE3\x83\x86");  // "Pad テ"
  ASSERT_GE(id, 0);
  const int index = JoystickIndex("Pad \x83\x65");
  ASSERT_GE(index, 0);
  InputDevice* pad = Open(InputDeviceKind::Joystick, index);
  Event unused;
  // A joystick is polled, so it takes no event and answers DI_POLLEDDEVICE.
  EXPECT_EQ(InputSetEventNotification(pad, &unused), DI_POLLEDDEVICE);
  EXPECT_EQ(InputJoystickAxisCount(pad), 4);
  ASSERT_EQ(InputAcquire(pad), DI_OK);

  SetVirtualJoystickAxisForTest(id, 0, -32768);
  SetVirtualJoystickAxisForTest(id, 3, 12345);
  SetVirtualJoystickHatForTest(id, 0, 2 | 4);  // right and down
  SetVirtualJoystickButtonForTest(id, 11, true);
  JoystickState state{};
  ASSERT_EQ(InputGetJoystickState(pad, state), DI_OK);
  EXPECT_EQ(state.axes[kJoystickAxisX], -32768);
  EXPECT_EQ(state.axes[kJoystickAxisY], 0);
  // Axis 3 of the virtual joystick is reported as Rz.
  EXPECT_EQ(state.axes[kJoystickAxisRz], 12345);
  EXPECT_EQ(state.axes[4], 0);  // no fifth axis
  // Right and down together read 13500, hundredths of a degree; the second hat does not exist and
  // reads centred, 0xFFFFFFFF.
  EXPECT_EQ(state.pov[0], 13500u);
  EXPECT_EQ(state.pov[1], 0xFFFFFFFFu);
  EXPECT_EQ(state.buttons[11], 0x80);
  EXPECT_EQ(state.buttons[0], 0);
  SetVirtualJoystickHatForTest(id, 0, 0);
  ASSERT_EQ(InputGetJoystickState(pad, state), DI_OK);
  EXPECT_EQ(state.pov[0], 0xFFFFFFFFu);
}

TEST_F(InputLayerTest, EffectsPlayOnTheRumbleMotorsUntilStopped) {
  const int id = AttachVirtualJoystickForTest(2, 4, 0, "Rumbler");
  ASSERT_GE(id, 0);
  InputDevice* pad = Open(InputDeviceKind::Joystick, JoystickIndex("Rumbler"));
  InputEffect* constant = nullptr;
  InputEffect* sine = nullptr;
  ASSERT_EQ(InputCreateEffect(pad, InputEffectKind::ConstantForce, &constant), DI_OK);
  ASSERT_EQ(InputCreateEffect(pad, InputEffectKind::Sine, &sine), DI_OK);
  uint16_t low = 0, high = 0;
  const struct {
    InputEffect* effect;
    bool start;
    uint16_t low;
    uint16_t high;
  } steps[] = {{constant, true, 0xFFFF, 0}, {sine, true, 0xFFFF, 0xFFFF}, {constant, false, 0, 0xFFFF},
               {constant, true, 0xFFFF, 0xFFFF}, {sine, false, 0xFFFF, 0}};
  // A constant force runs the low motor at full and a sine the high one; each motor follows only
  // its own effect, so stopping one leaves the other running.
  for (const auto& s : steps) {
    ASSERT_EQ(s.start ? InputStartEffect(s.effect) : InputStopEffect(s.effect), DI_OK);
    GetVirtualJoystickRumbleForTest(id, low, high);
    EXPECT_EQ(low, s.low);
    EXPECT_EQ(high, s.high);
  }
  // Releasing a playing effect stops it.
  InputReleaseEffect(constant);
  GetVirtualJoystickRumbleForTest(id, low, high);
  EXPECT_EQ(low, 0);

  InputEffect* none = nullptr;
  // With effect creation made to fail, the call returns a negative code and leaves the out pointer
  // null.
  FailInputCallsForTest(kFailEffects);
  EXPECT_LT(InputCreateEffect(pad, InputEffectKind::Sine, &none), 0);
  EXPECT_EQ(none, nullptr);
}

TEST_F(InputLayerTest, SystemCountNotesJoysticksWithTwoFurtherAxes) {
  ASSERT_GE(AttachVirtualJoystickForTest(4, 8, 0, "Four"), 0);
  ASSERT_GE(AttachVirtualJoystickForTest(2, 8, 0, "Two"), 0);
  bool extra[16];
  // The flags are indexed like the count, and the two joysticks attached last are taken to be its
  // last two entries: the one with four axes is flagged, the one with two is not.
  const int count = CountSystemJoysticks(extra);
  ASSERT_GE(count, 2);
  EXPECT_TRUE(extra[count - 2]);
  EXPECT_FALSE(extra[count - 1]);
}

}  // namespace
