// The input layer: keyboard and mouse devices over the states that the message layer
// notes from the window's events, joysticks and their effects over SDL.
#include "media/platform/input.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "media/platform/clock.h"
#include "media/platform/text.h"
#include "media/platform/window_backend.h"

namespace plat {

struct InputDevice {
  InputDeviceKind kind = InputDeviceKind::Keyboard;
  // Set by InputSetDataFormat only when the format names the device's own kind; InputAcquire
  // refuses the device until then.
  bool formatSet = false;
  // While false, each read returns DIERR_NOTACQUIRED; a joystick read also clears it when it finds
  // the joystick detached, so the caller has to acquire again.
  bool acquired = false;
  // Holds flags that InputSetCooperativeLevel accepted, with exactly one of exclusive or
  // nonexclusive and exactly one of foreground or background set.
  uint32_t cooperation = 0;
  HWND window = nullptr;
  uint32_t bufferSize = 0;
  // Not owned here; Notify sets it on each change the message layer notes for this device's kind,
  // whether or not the device is acquired.
  Event* notification = nullptr;
  // Joysticks.
  SDL_Joystick* joystick = nullptr;
  // Opened only when the haptic subsystem started and the joystick reports haptic support; without
  // it, effects fall back to the rumble motors.
  SDL_Haptic* haptic = nullptr;
  // Owned by the device; InputReleaseDevice releases each effect before closing the haptic and the
  // joystick.
  std::vector<InputEffect*> effects;
  // The strengths SendRumble last sent; a nonzero pair means a rumble is running that
  // InputKeepEffectsPlaying has to renew.
  uint16_t rumbleLow = 0;
  uint16_t rumbleHigh = 0;
  // A TimeGetTime value; elapsed time is taken by unsigned subtraction, so it stays right across a
  // wrap of the clock.
  uint32_t rumbleSentAt = 0;
  // Keyboard and mouse: the keys or buttons that went down since this device's last
  // read. A read shows them down even when they are up again (a tap that came and went
  // between two reads); their release shows at the next read.
  uint8_t pressedSinceRead[256] = {};
};

// An effect belongs to one device and is listed in that device's effects until InputReleaseEffect
// frees it.
struct InputEffect {
  InputDevice* device = nullptr;
  InputEffectKind kind = InputEffectKind::ConstantForce;
  int hapticId = -1;  // -1: played on the rumble motors
  // For rumble effects this flag alone decides what SendRumble sends; for haptic effects it
  // follows a run or stop that succeeded.
  bool playing = false;
};

namespace {

// SDL ends a rumble after at most about a minute; a rumble that plays until stopped is
// given again well before that.
constexpr uint32_t kRumbleSpanMs = 30000;
// A rumble still playing is sent again once 5000 ms have passed since the last send, provided
// InputKeepEffectsPlaying is called often enough, so each 30000 ms span is renewed long before it
// runs out.
constexpr uint32_t kRumbleRenewMs = 5000;

// One shared state for all calls. The mutex is recursive because locked calls call each other:
// InputRelease calls InputReleaseDevice, which calls InputReleaseEffect, which calls
// InputStopEffect.
struct InputLayer {
  std::recursive_mutex mutex;
  // Set by InputCreate and cleared by InputRelease; InputInitialize, device creation and joystick
  // counting all need it set.
  bool object = false;
  bool joysticksStarted = false;
  bool hapticsStarted = false;
  std::vector<InputDevice*> devices;
  // Held state per DirectInput key code, 0x80 for down and 0 for up, shared by every keyboard
  // device.
  uint8_t keys[256] = {};
  // Indexed left 0, right 1, middle 2, then the two side buttons at 3 and 4.
  uint8_t mouseButtons[8] = {};
  // Motion summed since the last mouse read; a read by any mouse device zeroes it for all of them.
  int32_t mouseDx = 0, mouseDy = 0, mouseDz = 0;
  // A bit mask set by FailInputCallsForTest; each bit that is set makes one kind of call fail.
  uint32_t failures = 0;
  // Counters that go up on every read call, even when the read then fails.
  InputCallCounts counts;
};

// Created on first use and never deleted, so calls made while other statics are being destroyed
// still find it.
InputLayer& L() {
  static auto* layer = new InputLayer;
  return *layer;
}

using Lock = std::lock_guard<std::recursive_mutex>;

bool Failing(uint32_t what) { return (L().failures & what) != 0; }

// SDL's joystick system, polled: its events are switched off so that nothing piles up
// in SDL's queue while no window takes it in.
bool StartJoysticks() {
  InputLayer& l = L();
  if (l.joysticksStarted) return true;
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return false;
  SDL_JoystickEventState(SDL_IGNORE);
  l.joysticksStarted = true;
  // A haptic start that fails does not fail the joystick start; it only leaves devices without a
  // haptic handle.
  l.hapticsStarted = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
  return true;
}

// Quits only the subsystems that are marked started; used by InputRelease and by
// CountSystemJoysticks to undo a start it made itself.
void StopJoysticks() {
  InputLayer& l = L();
  if (l.hapticsStarted) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
  if (l.joysticksStarted) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  l.hapticsStarted = false;
  l.joysticksStarted = false;
}

// Marks a key or button pressed for every device of its kind, up to its next read.
void NotePressed(InputDeviceKind kind, int index) {
  for (InputDevice* d : L().devices) {
    if (d->kind == kind) d->pressedSinceRead[index] = 0x80;
  }
}

// Only the keyboard and mouse notes call this, so a joystick's notification event is never set
// here.
void Notify(InputDeviceKind kind) {
  for (InputDevice* d : L().devices) {
    if (d->kind == kind && d->notification != nullptr) d->notification->Set();
  }
}

// Each exported device call checks this first, so a pointer that was already released, or never
// created, gets an error and is not dereferenced.
bool Listed(InputDevice* device) {
  const auto& v = L().devices;
  return device != nullptr && std::find(v.begin(), v.end(), device) != v.end();
}

// Only rumble effects count here: a playing constant force turns the low motor full on and a
// playing sine turns the high motor full on. For example, one of each playing sends (0xFFFF,
// 0xFFFF) for 30000 ms; once both stop, (0, 0) goes out once with length 0.
void SendRumble(InputDevice* d) {
  uint16_t low = 0, high = 0;
  for (InputEffect* e : d->effects) {
    if (!e->playing || e->hapticId >= 0) continue;
    if (e->kind == InputEffectKind::ConstantForce) low = 0xFFFF;
    if (e->kind == InputEffectKind::Sine) high = 0xFFFF;
  }
  // Nothing is playing now and nothing was playing before, so no call is made and the send time
  // stays unchanged.
  if (low == 0 && high == 0 && d->rumbleLow == 0 && d->rumbleHigh == 0) return;
  SDL_JoystickRumble(d->joystick, low, high, (low | high) != 0 ? kRumbleSpanMs : 0);
  d->rumbleLow = low;
  d->rumbleHigh = high;
  d->rumbleSentAt = TimeGetTime();
}

// Maps the eight hat directions clockwise from up in steps of 4500; centered, or any bit mix not
// listed, gives 0xFFFFFFFF.
uint32_t PovOfHat(Uint8 hat) {
  switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return 0xFFFFFFFFu;
  }
}

// A null name becomes an empty string before the conversion.
std::string NameToCp932(const char* utf8) { return Utf8ToCp932Skipping(utf8 != nullptr ? utf8 : ""); }

}  // namespace

// --- the input object ---

InputResult InputCreate(int version) {
  // The test failure is checked before the version, so a failing version 7 or 8 gives
  // REGDB_E_CLASSNOTREG, and any other version gives DIERR_INVALIDPARAM.
  InputLayer& l = L();
  Lock guard(l.mutex);
  if ((version == 7 && Failing(kFailInputCreate7)) || (version == 8 && Failing(kFailInputCreate8))) {
    return REGDB_E_CLASSNOTREG;
  }
  if (version != 7 && version != 8) return DIERR_INVALIDPARAM;
  l.object = true;
  return DI_OK;
}

// This check takes 0x700 or 0x800, unlike InputCreate, which takes 7 or 8.
InputResult InputInitialize(int version) {
  InputLayer& l = L();
  Lock guard(l.mutex);
  if (!l.object) return DIERR_GENERIC;
  if (Failing(kFailInputInitialize)) return DIERR_GENERIC;
  return (version == 0x700 || version == 0x800) ? DI_OK : DIERR_INVALIDPARAM;
}

// Each device release also releases that device's effects. After this, device creation fails until
// InputCreate is called again.
void InputRelease() {
  InputLayer& l = L();
  Lock guard(l.mutex);
  while (!l.devices.empty()) InputReleaseDevice(l.devices.back());
  StopJoysticks();
  l.object = false;
}

// --- devices ---

InputResult InputCreateDevice(InputDeviceKind kind, int joystickIndex, InputDevice** device) {
  // The output is set to null before any check, so the caller sees null on every failure.
  InputLayer& l = L();
  Lock guard(l.mutex);
  *device = nullptr;
  if (!l.object) return DIERR_GENERIC;
  if ((kind == InputDeviceKind::Mouse && Failing(kFailMouseDevice)) ||
      (kind == InputDeviceKind::Keyboard && Failing(kFailKeyboardDevice)) ||
      (kind == InputDeviceKind::Joystick && Failing(kFailJoystickDevice))) {
    return DIERR_GENERIC;
  }
  auto* d = new InputDevice;
  d->kind = kind;
  if (kind == InputDeviceKind::Joystick) {
    // joystickIndex is SDL's device index, in the range counted by InputCountJoysticks; if the
    // open fails, the new record is freed and never listed.
    if (!StartJoysticks() || (d->joystick = SDL_JoystickOpen(joystickIndex)) == nullptr) {
      delete d;
      return DIERR_GENERIC;
    }
    // A negative error from SDL_JoystickIsHaptic counts as no haptic.
    if (l.hapticsStarted && SDL_JoystickIsHaptic(d->joystick) == 1) {
      d->haptic = SDL_HapticOpenFromJoystick(d->joystick);
    }
  }
  l.devices.push_back(d);
  *device = d;
  return DI_OK;
}

// The format has to name the device's own kind: for example, a keyboard device given the Mouse
// format gets DIERR_INVALIDPARAM.
InputResult InputSetDataFormat(InputDevice* device, InputDeviceKind format) {
  Lock guard(L().mutex);
  if (!Listed(device) || device->kind != format) return DIERR_INVALIDPARAM;
  device->formatSet = true;
  return DI_OK;
}

InputResult InputSetCooperativeLevel(InputDevice* device, HWND window, uint32_t flags) {
  Lock guard(L().mutex);
  if (!Listed(device)) return DIERR_INVALIDPARAM;
  // Each of these is true only when exactly one flag of its pair is set; with both exclusive and
  // nonexclusive set, or neither, the call fails.
  const bool oneAccess = ((flags & DISCL_EXCLUSIVE) != 0) != ((flags & DISCL_NONEXCLUSIVE) != 0);
  const bool oneTime = ((flags & DISCL_FOREGROUND) != 0) != ((flags & DISCL_BACKGROUND) != 0);
  if (!oneAccess || !oneTime) return DIERR_INVALIDPARAM;
  device->cooperation = flags;
  device->window = window;
  return DI_OK;
}

InputResult InputSetBufferSize(InputDevice* device, uint32_t entries) {
  Lock guard(L().mutex);
  if (!Listed(device)) return DIERR_INVALIDPARAM;
  device->bufferSize = entries;
  return DI_OK;
}

// Joysticks give DI_POLLEDDEVICE because their state is read only by polling in
// InputGetJoystickState, and nothing here sets their event.
InputResult InputSetEventNotification(InputDevice* device, Event* event) {
  Lock guard(L().mutex);
  if (!Listed(device)) return DIERR_INVALIDPARAM;
  if (device->kind == InputDeviceKind::Keyboard && Failing(kFailKeyboardNotification)) return DIERR_GENERIC;
  device->notification = event;
  return device->kind == InputDeviceKind::Joystick ? DI_POLLEDDEVICE : DI_OK;
}

// A joystick must still be attached to be acquired.
InputResult InputAcquire(InputDevice* device) {
  Lock guard(L().mutex);
  if (!Listed(device) || !device->formatSet) return DIERR_INVALIDPARAM;
  if (device->kind == InputDeviceKind::Joystick && !SDL_JoystickGetAttached(device->joystick)) {
    return DIERR_GENERIC;
  }
  // What went down while the device was not acquired is not its input.
  if (!device->acquired) std::memset(device->pressedSinceRead, 0, sizeof device->pressedSinceRead);
  device->acquired = true;
  return DI_OK;
}

// Leaves pressedSinceRead as it is; the next InputAcquire clears it because acquired is now false.
InputResult InputUnacquire(InputDevice* device) {
  Lock guard(L().mutex);
  if (!Listed(device)) return DIERR_INVALIDPARAM;
  device->acquired = false;
  return DI_OK;
}

// Effects go first because destroying them needs the haptic handle; the haptic is closed before
// the joystick it was opened from.
void InputReleaseDevice(InputDevice* device) {
  InputLayer& l = L();
  Lock guard(l.mutex);
  if (!Listed(device)) return;
  while (!device->effects.empty()) InputReleaseEffect(device->effects.back());
  if (device->haptic != nullptr) SDL_HapticClose(device->haptic);
  if (device->joystick != nullptr) SDL_JoystickClose(device->joystick);
  std::erase(l.devices, device);
  delete device;
}

// held is the shared live state and pressed is this device's since-read marks, cleared after
// copying. A key tapped down and up between two reads gives held 0 and pressed 0x80, then 0 and 0
// at the next read.
InputResult InputGetKeyboardKeys(InputDevice* device, uint8_t held[256], uint8_t pressed[256]) {
  InputLayer& l = L();
  Lock guard(l.mutex);
  ++l.counts.keyboardReads;
  if (!Listed(device) || device->kind != InputDeviceKind::Keyboard) return DIERR_INVALIDPARAM;
  if (!device->acquired) return DIERR_NOTACQUIRED;
  if (Failing(kFailKeyboardRead)) return DIERR_GENERIC;
  std::memcpy(held, l.keys, sizeof l.keys);
  std::memcpy(pressed, device->pressedSinceRead, sizeof device->pressedSinceRead);
  std::memset(device->pressedSinceRead, 0, sizeof device->pressedSinceRead);
  return DI_OK;
}

// The OR makes a tap that came and went between reads show as down exactly once.
InputResult InputGetKeyboardState(InputDevice* device, uint8_t state[256]) {
  uint8_t pressed[256];
  const InputResult r = InputGetKeyboardKeys(device, state, pressed);
  if (InputSucceeded(r)) {
    for (int i = 0; i < 256; ++i) state[i] |= pressed[i];
  }
  return r;
}

InputResult InputGetMouseState(InputDevice* device, MouseState& state) {
  InputLayer& l = L();
  Lock guard(l.mutex);
  ++l.counts.mouseReads;
  if (!Listed(device) || device->kind != InputDeviceKind::Mouse) return DIERR_INVALIDPARAM;
  if (!device->acquired) return DIERR_NOTACQUIRED;
  state.x = l.mouseDx;
  state.y = l.mouseDy;
  state.z = l.mouseDz;
  // Each button shows as down if it is held now or went down since this device's last read.
  for (size_t i = 0; i < sizeof state.buttons; ++i) state.buttons[i] = l.mouseButtons[i] | device->pressedSinceRead[i];
  // Only the button part of the marks is cleared, the same span that was just copied out.
  std::memset(device->pressedSinceRead, 0, sizeof state.buttons);
  l.mouseDx = l.mouseDy = l.mouseDz = 0;
  return DI_OK;
}

InputResult InputGetJoystickState(InputDevice* device, JoystickState& state) {
  InputLayer& l = L();
  Lock guard(l.mutex);
  ++l.counts.joystickReads;
  if (!Listed(device) || device->kind != InputDeviceKind::Joystick) return DIERR_INVALIDPARAM;
  if (!device->acquired) return DIERR_NOTACQUIRED;
  // Joystick events are switched off, so this update is what refreshes the polled axes, hats and
  // buttons before they are read.
  SDL_JoystickUpdate();
  if (!SDL_JoystickGetAttached(device->joystick)) {
    device->acquired = false;
    return DIERR_NOTACQUIRED;
  }
  // Zeroing first leaves axes and buttons beyond the joystick's own counts at 0.
  std::memset(&state, 0, sizeof state);
  // A negative count from an SDL error runs the loop zero times.
  const int axes = std::min(SDL_JoystickNumAxes(device->joystick), 6);
  for (int i = 0; i < axes; ++i) state.axes[i] = SDL_JoystickGetAxis(device->joystick, i);
  const int hats = SDL_JoystickNumHats(device->joystick);
  // Hats beyond the joystick's count read as 0xFFFFFFFF, the same as centered.
  for (int i = 0; i < 4; ++i) state.pov[i] = i < hats ? PovOfHat(SDL_JoystickGetHat(device->joystick, i)) : 0xFFFFFFFFu;
  const int buttons = std::min(SDL_JoystickNumButtons(device->joystick), 32);
  for (int i = 0; i < buttons; ++i) state.buttons[i] = SDL_JoystickGetButton(device->joystick, i) ? 0x80 : 0;
  return DI_OK;
}

// A negative SDL error count becomes 0.
int InputJoystickAxisCount(InputDevice* device) {
  Lock guard(L().mutex);
  if (!Listed(device) || device->joystick == nullptr) return 0;
  return std::max(SDL_JoystickNumAxes(device->joystick), 0);
}

// --- joysticks attached ---

int InputCountJoysticks() {
  // This starts the joystick subsystem if needed, and it stays started until InputRelease.
  InputLayer& l = L();
  Lock guard(l.mutex);
  if (!l.object || !StartJoysticks()) return 0;
  SDL_JoystickUpdate();  // finds joysticks attached since the last look
  return std::max(SDL_NumJoysticks(), 0);
}

// Gives nothing until something has started joysticks; both names get the same converted string.
bool InputGetJoystickNames(int index, std::string& instanceName, std::string& productName) {
  InputLayer& l = L();
  Lock guard(l.mutex);
  if (!l.joysticksStarted) return false;
  const char* name = SDL_JoystickNameForIndex(index);
  if (name == nullptr) return false;
  instanceName = NameToCp932(name);
  productName = instanceName;
  return true;
}

// --- force feedback ---

InputResult InputCreateEffect(InputDevice* device, InputEffectKind kind, InputEffect** effect) {
  // A haptic effect is used when the device supports the type. Otherwise the rumble motors are
  // used if the joystick has them; with neither, the record is freed and DIERR_UNSUPPORTED is
  // returned.
  Lock guard(L().mutex);
  *effect = nullptr;
  if (!Listed(device) || device->joystick == nullptr) return DIERR_INVALIDPARAM;
  if (Failing(kFailEffects)) return DIERR_GENERIC;
  auto* e = new InputEffect;
  e->device = device;
  e->kind = kind;
  const unsigned wanted = kind == InputEffectKind::ConstantForce ? SDL_HAPTIC_CONSTANT : SDL_HAPTIC_SINE;
  if (device->haptic != nullptr && (SDL_HapticQuery(device->haptic) & wanted) != 0) {
    SDL_HapticEffect h;
    std::memset(&h, 0, sizeof h);
    if (kind == InputEffectKind::ConstantForce) {
      h.type = SDL_HAPTIC_CONSTANT;
      h.constant.direction.type = SDL_HAPTIC_CARTESIAN;
      h.constant.direction.dir[0] = 1;
      // Infinite length, so the effect plays until InputStopEffect or its release.
      h.constant.length = SDL_HAPTIC_INFINITY;
      h.constant.level = 0x7FFF;
    } else {
      h.type = SDL_HAPTIC_SINE;
      h.periodic.direction.type = SDL_HAPTIC_POLAR;
      h.periodic.length = SDL_HAPTIC_INFINITY;
      h.periodic.period = 1500;
      h.periodic.magnitude = 0x7FFF;
      h.periodic.attack_length = 500;
      h.periodic.attack_level = 0;
      h.periodic.fade_length = 1000;
      h.periodic.fade_level = 0;
    }
    // A failure here leaves hapticId negative, which sends the effect down the rumble path below.
    e->hapticId = SDL_HapticNewEffect(device->haptic, &h);
  }
  if (e->hapticId < 0 && SDL_JoystickHasRumble(device->joystick) != SDL_TRUE) {
    delete e;
    return DIERR_UNSUPPORTED;
  }
  device->effects.push_back(e);
  *effect = e;
  return DI_OK;
}

namespace {
// Haptic path: a stop is not checked, while a start that fails returns DIERR_GENERIC and leaves
// playing unchanged. Rumble path: the flag changes first, then SendRumble works out the motors
// again from all of the device's effects.
InputResult SetEffectPlaying(InputEffect* effect, bool play) {
  Lock guard(L().mutex);
  if (effect == nullptr) return DIERR_INVALIDPARAM;
  InputDevice* d = effect->device;
  if (effect->hapticId >= 0) {
    if (!play) {
      SDL_HapticStopEffect(d->haptic, effect->hapticId);
    } else if (SDL_HapticRunEffect(d->haptic, effect->hapticId, 1) != 0) {
      return DIERR_GENERIC;
    }
    effect->playing = play;
    return DI_OK;
  }
  effect->playing = play;
  SendRumble(d);
  return DI_OK;
}
}  // namespace

InputResult InputStartEffect(InputEffect* effect) { return SetEffectPlaying(effect, true); }

InputResult InputStopEffect(InputEffect* effect) { return SetEffectPlaying(effect, false); }

// A playing effect is stopped first, so a rumble is sent again without it.
void InputReleaseEffect(InputEffect* effect) {
  Lock guard(L().mutex);
  if (effect == nullptr) return;
  InputDevice* d = effect->device;
  if (effect->playing) InputStopEffect(effect);
  if (effect->hapticId >= 0) SDL_HapticDestroyEffect(d->haptic, effect->hapticId);
  std::erase(d->effects, effect);
  delete effect;
}

// Has to be called regularly. Sent at 1000 and now 6000 gives 5000, so it is sent again; sent at
// 0xFFFFF000 and now 0x388 also gives 5000 after the wrap.
void InputKeepEffectsPlaying() {
  InputLayer& l = L();
  Lock guard(l.mutex);
  const uint32_t now = TimeGetTime();
  for (InputDevice* d : l.devices) {
    if ((d->rumbleLow | d->rumbleHigh) != 0 && now - d->rumbleSentAt >= kRumbleRenewMs) SendRumble(d);
  }
}

// --- the system's joystick count ---

int CountSystemJoysticks(bool twoExtraAxes[16]) {
  // Opens each index briefly and stops at the first one that fails to open, so the count covers
  // only the leading indexes that open, capped at 16.
  InputLayer& l = L();
  Lock guard(l.mutex);
  for (int i = 0; i < 16; ++i) twoExtraAxes[i] = false;
  const bool started = l.joysticksStarted;
  if (!StartJoysticks()) return 0;
  SDL_JoystickUpdate();
  int count = 0;
  const int attached = std::min(SDL_NumJoysticks(), 16);
  for (; count < attached; ++count) {
    SDL_Joystick* j = SDL_JoystickOpen(count);
    if (j == nullptr) break;
    // true when the joystick has at least four axes.
    twoExtraAxes[count] = SDL_JoystickNumAxes(j) >= 4;
    SDL_JoystickClose(j);
  }
  // The subsystem is stopped again only when this call was the one that started it.
  if (!started) StopJoysticks();
  return count;
}

// --- notes from the message layer ---

void NoteKeyboardEvent(int scancode, bool down) {
  // Codes that map to 0 are dropped, and a repeated down for a key already down is dropped too, so
  // a key repeat neither marks a press nor notifies.
  InputLayer& l = L();
  Lock guard(l.mutex);
  const int code = DirectInputKeyFromScancode(scancode);
  if (code == 0) return;
  const uint8_t value = down ? 0x80 : 0;
  if (l.keys[code] == value) return;
  l.keys[code] = value;
  if (down) NotePressed(InputDeviceKind::Keyboard, code);
  Notify(InputDeviceKind::Keyboard);
}

void NoteMouseButtonEvent(int button, bool down) {
  InputLayer& l = L();
  // SDL numbers left 1, middle 2, right 3, so SDL button 3 lands at index 1 and button 2 at index
  // 2.
  Lock guard(l.mutex);
  // Left, right, middle, then the side buttons.
  static const int kIndex[] = {-1, 0, 2, 1, 3, 4};
  if (button < 1 || button > 5) return;
  // There is no check for an unchanged state here, unlike keys, so each event notifies.
  l.mouseButtons[kIndex[button]] = down ? 0x80 : 0;
  if (down) NotePressed(InputDeviceKind::Mouse, kIndex[button]);
  Notify(InputDeviceKind::Mouse);
}

void NoteMouseMotionEvent(int dx, int dy) {
  InputLayer& l = L();
  Lock guard(l.mutex);
  l.mouseDx += dx;
  l.mouseDy += dy;
  if (dx != 0 || dy != 0) Notify(InputDeviceKind::Mouse);
}

void NoteMouseWheelEvent(int notches) {
  InputLayer& l = L();
  Lock guard(l.mutex);
  // Each notch counts 120: two notches add 240, and one notch back takes off 120.
  l.mouseDz += notches * 120;
  if (notches != 0) Notify(InputDeviceKind::Mouse);
}

// Clears the shared states and each device's marks without setting any notification event.
void ResetInputDeviceStates() {
  InputLayer& l = L();
  Lock guard(l.mutex);
  std::memset(l.keys, 0, sizeof l.keys);
  std::memset(l.mouseButtons, 0, sizeof l.mouseButtons);
  l.mouseDx = l.mouseDy = l.mouseDz = 0;
  for (InputDevice* d : l.devices) std::memset(d->pressedSinceRead, 0, sizeof d->pressedSinceRead);
}

// --- tests ---

void FailInputCallsForTest(uint32_t mask) {
  // Replaces the whole mask; 0 ends all failures.
  Lock guard(L().mutex);
  L().failures = mask;
}

InputCallCounts GetInputCallCounts() {
  Lock guard(L().mutex);
  return L().counts;
}

namespace {

// A test joystick whose low and high fields keep the last rumble SDL asked of it.
struct VirtualJoystick {
  SDL_Joystick* joystick = nullptr;
  uint16_t low = 0;
  uint16_t high = 0;
};

std::vector<VirtualJoystick*>& Virtuals() {
  static auto* v = new std::vector<VirtualJoystick*>;
  return *v;
}

// SDL calls this through desc.Rumble with the record as userdata; returning 0 reports success to
// SDL.
int SDLCALL RecordRumble(void* userdata, Uint16 low, Uint16 high) {
  auto* v = static_cast<VirtualJoystick*>(userdata);
  v->low = low;
  v->high = high;
  return 0;
}

// An id outside the list does nothing, and the work runs under the layer's mutex.
template <typename Use>
void WithVirtual(int id, Use use) {
  Lock guard(L().mutex);
  auto& all = Virtuals();
  if (id >= 0 && id < static_cast<int>(all.size())) use(*all[id]);
}

}  // namespace

// Each successful attach starts the joystick subsystem once more; DetachVirtualJoysticksForTest
// quits it once for each joystick. The returned id indexes Virtuals and is not SDL's device index.
int AttachVirtualJoystickForTest(int axes, int buttons, int hats, const char* nameUtf8) {
  Lock guard(L().mutex);
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return -1;
  SDL_JoystickEventState(SDL_IGNORE);
  auto* v = new VirtualJoystick;
  SDL_VirtualJoystickDesc desc;
  std::memset(&desc, 0, sizeof desc);
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = static_cast<Uint16>(axes);
  desc.nbuttons = static_cast<Uint16>(buttons);
  desc.nhats = static_cast<Uint16>(hats);
  desc.name = nameUtf8;
  desc.userdata = v;
  desc.Rumble = &RecordRumble;
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  // Each failure undoes the attach and the subsystem start, so nothing is left behind.
  if (index < 0 || (v->joystick = SDL_JoystickOpen(index)) == nullptr) {
    if (index >= 0) SDL_JoystickDetachVirtual(index);
    delete v;
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    return -1;
  }
  Virtuals().push_back(v);
  return static_cast<int>(Virtuals().size()) - 1;
}

void DetachVirtualJoysticksForTest() {
  Lock guard(L().mutex);
  for (VirtualJoystick* v : Virtuals()) {
    // The instance ID is read before the close; SDL's device index for it is then looked up, since
    // indexes shift as other joysticks detach.
    const SDL_JoystickID id = SDL_JoystickInstanceID(v->joystick);
    SDL_JoystickClose(v->joystick);
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id) {
        SDL_JoystickDetachVirtual(i);
        break;
      }
    }
    delete v;
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }
  // After this, all earlier ids are out of range and the setters ignore them.
  Virtuals().clear();
}

void SetVirtualJoystickAxisForTest(int id, int axis, int16_t value) {
  // Takes effect in what InputGetJoystickState reads, because that call runs SDL_JoystickUpdate
  // first.
  WithVirtual(id, [&](VirtualJoystick& v) { SDL_JoystickSetVirtualAxis(v.joystick, axis, value); });
}

void SetVirtualJoystickButtonForTest(int id, int button, bool down) {
  WithVirtual(id, [&](VirtualJoystick& v) { SDL_JoystickSetVirtualButton(v.joystick, button, down ? 1 : 0); });
}

void SetVirtualJoystickHatForTest(int id, int hat, uint8_t bits) {
  WithVirtual(id, [&](VirtualJoystick& v) { SDL_JoystickSetVirtualHat(v.joystick, hat, bits); });
}

void GetVirtualJoystickRumbleForTest(int id, uint16_t& low, uint16_t& high) {
  // An unknown id leaves both at 0.
  low = high = 0;
  WithVirtual(id, [&](VirtualJoystick& v) {
    low = v.low;
    high = v.high;
  });
}

}  // namespace plat
