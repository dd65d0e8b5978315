// The input layer, in the shape the library's input code expects of a device input
// system: one input object; a keyboard device with 256 key codes in the DirectInput
// numbering; a mouse device with relative motion and eight buttons; joysticks with
// their names, axes, hats, buttons and two force-feedback effects.
//
// The keyboard and mouse states follow the window's events as the message layer takes
// them in from its backend, ahead of the messages (window.h). Joysticks are SDL's
// joysticks, polled when read; the caller applies ranges and dead zones itself.
// Effects play through SDL's haptic devices where a joystick has one, else through its
// rumble motors (the steady force on the low-frequency motor, the periodic one on the
// high-frequency motor).
#pragma once

#include <cstdint>
#include <string>

#include "media/platform/sync.h"
#include "media/platform/window.h"

namespace plat {

// Results: 0 success, 2 success for a device that has no notification (it is polled),
// negative for failures.
using InputResult = int32_t;
constexpr InputResult DI_OK = 0;
constexpr InputResult DI_POLLEDDEVICE = 2;
constexpr InputResult DIERR_GENERIC = static_cast<int32_t>(0x80004005u);
constexpr InputResult DIERR_UNSUPPORTED = static_cast<int32_t>(0x80004001u);
constexpr InputResult DIERR_NOTACQUIRED = static_cast<int32_t>(0x8007000Cu);
constexpr InputResult DIERR_INVALIDPARAM = static_cast<int32_t>(0x80070057u);
// The input object's class is not to be had.
constexpr InputResult REGDB_E_CLASSNOTREG = static_cast<int32_t>(0x80040154u);

inline bool InputSucceeded(InputResult r) { return r >= 0; }

// Cooperative levels.
constexpr uint32_t DISCL_EXCLUSIVE = 0x1;
constexpr uint32_t DISCL_NONEXCLUSIVE = 0x2;
constexpr uint32_t DISCL_FOREGROUND = 0x4;
constexpr uint32_t DISCL_BACKGROUND = 0x8;

enum class InputDeviceKind { Keyboard, Mouse, Joystick };
enum class InputEffectKind { ConstantForce, Sine };

struct InputDevice;
struct InputEffect;

// --- the input object (one at a time; version 7 or 8) ---
InputResult InputCreate(int version);
InputResult InputInitialize(int version);
void InputRelease();

// --- devices ---
// joystickIndex: 0 .. InputCountJoysticks() - 1 (ignored for the keyboard and mouse).
InputResult InputCreateDevice(InputDeviceKind kind, int joystickIndex, InputDevice** device);
// The data format must be the device's own kind.
InputResult InputSetDataFormat(InputDevice* device, InputDeviceKind format);
InputResult InputSetCooperativeLevel(InputDevice* device, HWND window, uint32_t flags);
InputResult InputSetBufferSize(InputDevice* device, uint32_t entries);
// The event is set whenever the device's state changes; joysticks are polled and
// answer DI_POLLEDDEVICE.
InputResult InputSetEventNotification(InputDevice* device, Event* event);
InputResult InputAcquire(InputDevice* device);
InputResult InputUnacquire(InputDevice* device);
void InputReleaseDevice(InputDevice* device);

// States; each read of an unacquired device fails with DIERR_NOTACQUIRED.
InputResult InputGetKeyboardState(InputDevice* device, uint8_t state[256]);  // 0x80 = down
// The same read in two parts: the keys down now, and the keys that went down since the
// device's last read (a tap that is up again, or a key still held). The state read above
// is the two together.
InputResult InputGetKeyboardKeys(InputDevice* device, uint8_t held[256], uint8_t pressed[256]);
struct MouseState {
  int32_t x, y, z;      // motion since the last read; z: wheel, 120 per notch
  uint8_t buttons[8];   // 0x80 = down: left, right, middle, then the side buttons
};
static_assert(sizeof(MouseState) == 20, "the mouse state is 20 bytes");
InputResult InputGetMouseState(InputDevice* device, MouseState& state);
struct JoystickState {
  // Raw axis positions, -32768 to 32767, in the order X, Y, Z, Rz, Rx, Ry of the
  // joystick's own axes 0 to 5 (a second stick takes Z and Rz); 0 for a missing axis.
  int32_t axes[6];
  uint32_t pov[4];      // hundredths of a degree clockwise from up; 0xFFFFFFFF centred
  uint8_t buttons[32];  // 0x80 = down
};
constexpr int kJoystickAxisX = 0, kJoystickAxisY = 1, kJoystickAxisZ = 2, kJoystickAxisRz = 3;
InputResult InputGetJoystickState(InputDevice* device, JoystickState& state);
// The number of axes of a joystick device (0 for other kinds).
int InputJoystickAxisCount(InputDevice* device);

// --- joysticks attached (the input object must exist) ---
int InputCountJoysticks();
// The names are CP932.
bool InputGetJoystickNames(int index, std::string& instanceName, std::string& productName);

// --- force feedback ---
// DIERR_UNSUPPORTED when the joystick can play neither through haptics nor rumble.
InputResult InputCreateEffect(InputDevice* device, InputEffectKind kind, InputEffect** effect);
// Plays until stopped.
InputResult InputStartEffect(InputEffect* effect);
InputResult InputStopEffect(InputEffect* effect);
void InputReleaseEffect(InputEffect* effect);
// Upkeep of effects that the backend plays for a limited time at once; run it often.
void InputKeepEffectsPlaying();

// --- the joystick count of the system without an input object ---
// Joysticks 0 to 15 that answer, stopping at the first that does not; twoExtraAxes[i]
// tells whether joystick i has a Z and an R axis.
int CountSystemJoysticks(bool twoExtraAxes[16]);

// --- fed by the message layer as it takes the window's events in ---
void NoteKeyboardEvent(int scancode, bool down);
void NoteMouseButtonEvent(int button, bool down);  // 1 left, 2 middle, 3 right, 4 and 5 side
void NoteMouseMotionEvent(int dx, int dy);
void NoteMouseWheelEvent(int notches);
// Forgets every key and button held (a new set of windows starts from nothing held).
void ResetInputDeviceStates();

// --- tests ---
enum InputFailure : uint32_t {
  kFailInputCreate7 = 1u << 0,
  kFailInputCreate8 = 1u << 1,
  kFailInputInitialize = 1u << 2,
  kFailMouseDevice = 1u << 3,
  kFailKeyboardDevice = 1u << 4,
  kFailKeyboardNotification = 1u << 5,
  kFailJoystickDevice = 1u << 6,
  kFailEffects = 1u << 7,
  kFailKeyboardRead = 1u << 8,  // the keyboard's state, as when another program took it
};
// The listed calls fail until the mask is changed again (0: none fails).
void FailInputCallsForTest(uint32_t mask);
// Counts of the calls that reach the devices' states, for tests.
struct InputCallCounts {
  uint64_t keyboardReads = 0;
  uint64_t mouseReads = 0;
  uint64_t joystickReads = 0;
};
InputCallCounts GetInputCallCounts();

// Virtual joysticks (SDL's), standing in for real ones in tests. The joystick system
// stays started while one is attached. Returns an id for the calls below, -1 on failure.
int AttachVirtualJoystickForTest(int axes, int buttons, int hats, const char* nameUtf8);
void DetachVirtualJoysticksForTest();
void SetVirtualJoystickAxisForTest(int id, int axis, int16_t value);
void SetVirtualJoystickButtonForTest(int id, int button, bool down);
// hat: SDL's hat bits (1 up, 2 right, 4 down, 8 left).
void SetVirtualJoystickHatForTest(int id, int hat, uint8_t bits);
// The strengths that the joystick's rumble motors were last given (0 = still).
void GetVirtualJoystickRumbleForTest(int id, uint16_t& low, uint16_t& high);

}  // namespace plat
