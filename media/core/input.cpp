// Keyboard, mouse and joypads over the platform's input layer: the DirectInput-shaped
// start with its fallbacks, the keyboard refresh (the device's state, or the window
// system's key state through the fallback key table), the mouse buttons, the joypads
// with their ranges, dead zones and vibration, and the joypad reader.
#include "media/core/input.h"

#include <cmath>
#include <cstring>
#include <string>

#include "media/core/lifecycle.h"
#include "media/core/log.h"
#include "media/core/system_info.h"
#include "media/core/timing.h"
#include "media/core/utils.h"
#include "media/core/window.h"
#include "media/platform/thread.h"
#include "media/platform/window.h"

namespace {

using namespace plat;

// The window system's key state serves keyboard and mouse from this system version on.
constexpr int kOsCodeVista = 0x108;
constexpr int kKeyboardBufferSize = 100;
// How long a press waits for its key's query. A game asks for its keys every frame
// while they mean something, so a press that no query took within this time was made
// where the key meant nothing (in a scene that reads only the mouse, say), and must not
// act later, where it does.
constexpr uint32_t kKeyPressKeptMs = 250;

// The fallback key table: virtual key, DirectInput key code, and a flag (1 for the
// arrow, numeric-pad, navigation, modifier, Pause, Caps Lock, Scroll Lock and function
// keys and the second Enter entry) that nothing here reads.
struct FallbackKey {
  uint16_t virtualKey;
  uint16_t keyCode;
  uint16_t flag;
};
constexpr FallbackKey kFallbackKeys[] = {
    {0x41, 0x1E, 0}, {0x42, 0x30, 0}, {0x43, 0x2E, 0}, {0x44, 0x20, 0}, {0x45, 0x12, 0}, {0x46, 0x21, 0},
    {0x47, 0x22, 0}, {0x48, 0x23, 0}, {0x49, 0x17, 0}, {0x4A, 0x24, 0}, {0x4B, 0x25, 0}, {0x4C, 0x26, 0},
    {0x4D, 0x32, 0}, {0x4E, 0x31, 0}, {0x4F, 0x18, 0}, {0x50, 0x19, 0}, {0x51, 0x10, 0}, {0x52, 0x13, 0},
    {0x53, 0x1F, 0}, {0x54, 0x14, 0}, {0x55, 0x16, 0}, {0x56, 0x2F, 0}, {0x57, 0x11, 0}, {0x58, 0x2D, 0},
    {0x59, 0x15, 0}, {0x5A, 0x2C, 0}, {0x30, 0x0B, 0}, {0x31, 0x02, 0}, {0x32, 0x03, 0}, {0x33, 0x04, 0},
    {0x34, 0x05, 0}, {0x35, 0x06, 0}, {0x36, 0x07, 0}, {0x37, 0x08, 0}, {0x38, 0x09, 0}, {0x39, 0x0A, 0},
    {0x25, 0xCB, 1}, {0x26, 0xC8, 1}, {0x27, 0xCD, 1}, {0x28, 0xD0, 1}, {0xBB, 0x27, 0}, {0xBA, 0x92, 0},
    {0xDB, 0x1A, 0}, {0xDD, 0x1B, 0}, {0xC0, 0x91, 0}, {0xE2, 0x2B, 0}, {0xBC, 0x33, 0}, {0xBD, 0x0C, 0},
    {0xDC, 0x7D, 0}, {0xBE, 0x34, 0}, {0xBF, 0x35, 0}, {0x2E, 0xD3, 1}, {0x1B, 0x01, 0}, {0x20, 0x39, 0},
    {0x08, 0x0E, 0}, {0x09, 0x0F, 0}, {0x0D, 0x1C, 0}, {0x60, 0x52, 1}, {0x61, 0x4F, 1}, {0x62, 0x50, 1},
    {0x63, 0x51, 1}, {0x64, 0x4B, 1}, {0x65, 0x4C, 1}, {0x66, 0x4D, 1}, {0x67, 0x47, 1}, {0x68, 0x48, 1},
    {0x69, 0x49, 1}, {0x6A, 0x37, 1}, {0x6B, 0x4E, 1}, {0x6D, 0x4A, 1}, {0x6E, 0x53, 1}, {0x6F, 0xB5, 1},
    {0x0D, 0x9C, 1}, {0xA0, 0x2A, 1}, {0xA1, 0x36, 1}, {0xA2, 0x1D, 1}, {0xA3, 0x9D, 1}, {0x21, 0xC9, 1},
    {0x22, 0xD1, 1}, {0x23, 0xCF, 1}, {0x24, 0xC7, 1}, {0x2D, 0xD2, 1}, {0xA4, 0x38, 1}, {0xA5, 0xB8, 1},
    {0x91, 0x46, 1}, {0x14, 0x3A, 1}, {0x13, 0xC5, 1}, {0x70, 0x3B, 1}, {0x71, 0x3C, 1}, {0x72, 0x3D, 1},
    {0x73, 0x3E, 1}, {0x74, 0x3F, 1}, {0x75, 0x40, 1}, {0x76, 0x41, 1}, {0x77, 0x42, 1}, {0x78, 0x43, 1},
    {0x79, 0x44, 1}, {0x7A, 0x57, 1}, {0x7B, 0x58, 1}, {0xFFFF, 0, 0},
};
static_assert(sizeof kFallbackKeys / sizeof kFallbackKeys[0] == 100, "99 entries and the end mark");

// Pad 1's keys: down, left, right, up, then buttons 1 to 10.
constexpr int kPadOneKeys[][2] = {
    {0x50, 0xD0}, {0x4B, 0xCB}, {0x4D, 0xCD}, {0x48, 0xC8}, {0x2C, -1}, {0x2D, -1}, {0x2E, -1},
    {0x1E, -1},   {0x1F, -1},   {0x20, -1},   {0x10, -1},   {0x11, -1}, {0x01, -1}, {0x39, -1},
};

struct InputState {
  int object;  // 0 before the start, -1 without DirectInput, 1 with the input object
  int directInput8;
  InputDevice* keyboard;
  Event* keyboardEvent;
  int keyboardLastRefresh;
  uint8_t keys[256];
  InputDevice* mouse;
  int keyStateMouseValid;
  uint8_t keyStateMouse[3];  // left, right, middle
  // The message layer's press counts at the last read of the keys and of the buttons:
  // a key or button that went down since reads as down, even when it is up again.
  uint32_t keyPressesSeen[256];
  uint32_t buttonPressesSeen[3];
  // Keys that went down since a query of theirs last answered them down. A refresh takes
  // a press in whatever asked for it (a pump pass, the mouse, another key); the key then
  // reads as down at its own next query, once, even when it is up again by then.
  uint8_t keysPressedUnread[256];
  int keysPressedAt[256];  // the time of the refresh that took the press in
  int joypadCount;
  JoypadRecord joypads[kMaxJoypads];
  JoypadKeyMapEntry keyMap[kMaxJoypads][kJoypadInputs];
  int startInProgress;
  int refreshReentry;
  // Options kept across starts.
  int noDirectInput;
  int newSystem;
};

InputState g_input = {};
int g_keyboardOff = 0;
// The notification events live as long as the program: each device is given its own.
Event g_keyboardEvent;
Event g_joypadEvents[kMaxJoypads];
// Joysticks of the system's own count (without DirectInput): whether each has a Z and
// an R axis.
bool g_systemJoystickExtraAxes[kMaxJoypads] = {};
int g_systemJoystickCount = 0;

constexpr int kButtonKeys[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};

void ClearInputState() {
  const int noDirectInput = g_input.noDirectInput;
  const int newSystem = g_input.newSystem;
  g_input = InputState{};
  g_input.noDirectInput = noDirectInput;
  g_input.newSystem = newSystem;
  // Presses from before count as read.
  GetKeyPressCounts(g_input.keyPressesSeen);
  for (int i = 0; i < 3; ++i) g_input.buttonPressesSeen[i] = g_input.keyPressesSeen[kButtonKeys[i]];
}

// Whether the key's press, if it has one, is older than it may be kept at this time. The
// milliseconds count 31 bits (GetMilliTime), so the age is taken on that count: a press
// taken in just before it starts again from 0 keeps its quarter second.
bool PressStale(int key, int now) {
  const uint32_t age = (static_cast<uint32_t>(now) - static_cast<uint32_t>(g_input.keysPressedAt[key])) & 0x7FFFFFFFu;
  return age > kKeyPressKeptMs;
}

// Down while held, or pressed since the key was last answered down and within the time a
// press is kept. The age is checked here, at the query, and not only by a refresh that
// reads the keyboard: a query may find no refresh to run (the device's read failed, the
// fallback path asked from a thread other than the window's, a refresh under way), and
// must not answer a press of any age then.
bool KeyDown(int key, int now) {
  if (g_input.keys[key] & 0x80) return true;
  return (g_input.keysPressedUnread[key] & 0x80) != 0 && !PressStale(key, now);
}

void KeepPress(int key, int now) {
  g_input.keysPressedUnread[key] = 0x80;
  g_input.keysPressedAt[key] = now;
}

void DropStalePresses(int now) {
  for (int i = 0; i < 256; ++i) {
    if (PressStale(i, now)) g_input.keysPressedUnread[i] = 0;
  }
}

// The key's answer to a query at this time; a press it answers is read.
int TakeKey(int key, int now) {
  const int down = KeyDown(key, now) ? 1 : 0;
  g_input.keysPressedUnread[key] = 0;
  return down;
}

bool DeviceReadsOnThisSystem() { return g_systemInfo.osCode < kOsCodeVista || g_input.newSystem; }

bool OnLibraryThread() { return static_cast<int>(GetCurrentThreadId()) == g_mainWindow.threadId; }

void LogNamed(const char* format, const char* name) {
  char line[400];
  FormatString(line, format, name);
  WriteLog(line);
  WriteLog("\n");
}

void FillDefaultKeyMap() {
  for (auto& pad : g_input.keyMap) {
    for (JoypadKeyMapEntry& e : pad) e = JoypadKeyMapEntry{-1, -1, {0, 0}};
  }
  int input = 0;
  for (const auto& keys : kPadOneKeys) {
    g_input.keyMap[0][input].key1 = keys[0];
    g_input.keyMap[0][input].key2 = keys[1];
    ++input;
  }
}

void ReleaseJoypad(JoypadRecord& pad) {
  if (pad.device != nullptr) {
    InputUnacquire(pad.device);
    InputSetEventNotification(pad.device, nullptr);
    if (pad.constantForce != nullptr) {
      InputStopEffect(pad.constantForce);
      InputReleaseEffect(pad.constantForce);
    }
    if (pad.sine != nullptr) {
      InputStopEffect(pad.sine);
      InputReleaseEffect(pad.sine);
    }
    InputReleaseDevice(pad.device);
  }
  if (pad.notification != nullptr) pad.notification->Reset();
  pad = JoypadRecord{};
}

void ReleaseAllJoypads() {
  for (JoypadRecord& pad : g_input.joypads) {
    if (pad.used || pad.device != nullptr) ReleaseJoypad(pad);
  }
  g_input.joypadCount = 0;
}

// Range and dead zone of one of the axes X, Y, Z and Rz; false when the joypad lacks it.
bool SetAxisProperties(JoypadRecord& pad, int axis, int min, int max, int deadZone) {
  if (InputJoystickAxisCount(pad.device) <= axis) return false;
  pad.axisMin[axis] = min;
  pad.axisMax[axis] = max;
  pad.axisDeadZone[axis] = deadZone;
  return true;
}

// One joystick of the enumeration; true when it was added as a joypad.
void AddJoypad(int index) {
  JoypadRecord& pad = g_input.joypads[g_input.joypadCount];
  pad = JoypadRecord{};
  WriteLog("入力装置を見つけました\n");
  if (!InputSucceeded(InputCreateDevice(InputDeviceKind::Joystick, index, &pad.device))) {
    WriteLog("入力装置の取得に失敗しました\n");
    pad = JoypadRecord{};
    return;
  }
  std::string instance, product;
  InputGetJoystickNames(index, instance, product);
  CopyStringBounded(pad.instanceName, instance.c_str(), static_cast<int>(sizeof pad.instanceName));
  CopyStringBounded(pad.productName, product.c_str(), static_cast<int>(sizeof pad.productName));
  LogIndentIncrease();
  LogNamed("デバイスの登録名:%s", pad.instanceName);
  LogNamed("デバイスの製品登録名:%s", pad.productName);
  LogIndentDecrease();

  auto drop = [&pad](const char* message) {
    InputReleaseDevice(pad.device);
    pad = JoypadRecord{};
    WriteLog(message);
  };
  if (!InputSucceeded(InputSetDataFormat(pad.device, InputDeviceKind::Joystick))) {
    drop("ジョイパッドデバイスではありませんでした、又は設定に失敗しました\n");
    return;
  }
  if (!InputSucceeded(InputSetCooperativeLevel(pad.device, g_mainWindow.window, DISCL_EXCLUSIVE | DISCL_FOREGROUND))) {
    WriteLog("ジョイパッドデバイスの協調レベルの設定に失敗しました\n");
  }
  if (!SetAxisProperties(pad, kJoystickAxisX, -kJoypadAxisRange, kJoypadAxisRange, kJoypadDeadZone)) {
    drop("ジョイパッドデバイスのＸ軸関係の設定に失敗しました\n");
    return;
  }
  if (!SetAxisProperties(pad, kJoystickAxisY, -kJoypadAxisRange, kJoypadAxisRange, kJoypadDeadZone)) {
    drop("ジョイパッドデバイスのＹ軸関係の設定に失敗しました\n");
    return;
  }
  SetAxisProperties(pad, kJoystickAxisZ, -kJoypadAxisRange, kJoypadAxisRange, kJoypadDeadZone);
  SetAxisProperties(pad, kJoystickAxisRz, -kJoypadAxisRange, kJoypadAxisRange, kJoypadDeadZone);

  const bool sine = InputSucceeded(InputCreateEffect(pad.device, InputEffectKind::Sine, &pad.sine));
  const bool constant = InputSucceeded(InputCreateEffect(pad.device, InputEffectKind::ConstantForce, &pad.constantForce));
  if (!sine || !constant) WriteLog("周期的エフェクトの作成に失敗しました。\n");

  pad.vibrationState = 0;
  pad.vibrationStrength = 10000;
  pad.vibrationDuration = -1;
  pad.constantPlaying = pad.sinePlaying = 0;
  pad.deadZoneFraction = 0.25;
  Event* event = &g_joypadEvents[g_input.joypadCount];
  event->Reset();
  const InputResult notify = InputSetEventNotification(pad.device, event);
  if (notify != DI_OK && notify != DI_POLLEDDEVICE) {
    char line[96];
    FormatString(line, "ジョイパッドのイベントのセットアップに失敗しました 0x%x\n", static_cast<unsigned>(notify));
    drop(line);
    return;
  }
  InputAcquire(pad.device);
  pad.notification = event;
  pad.used = 1;
  pad.lastInput = pad.lastX = pad.lastY = 0;
  ++g_input.joypadCount;
  WriteLog("ジョイパッドの追加は正常に終了しました\n");
}

// The start without DirectInput: joypads are only counted.
void StartWithoutDirectInput() {
  WriteLog("DirectInput を使用しません。\n");
  g_input.noDirectInput = 1;
  g_systemJoystickCount = CountSystemJoysticks(g_systemJoystickExtraAxes);
  char line[64];
  FormatString(line, "パッドの数は %d 個です\n", g_systemJoystickCount);
  WriteLog(line);
  g_input.object = -1;
  WriteLog("入力関連の初期化をしました\n");
  g_input.joypadCount = kMaxJoypads;
}

// Creates and initialises the input object of one version; false when it cannot be had.
bool CreateInputObject(int version) {
  const InputResult created = InputCreate(version);
  if (!InputSucceeded(created)) {
    WriteLog(version == 7 ? "取得に失敗。\n" : "取得に失敗。");
    if (version == 7) {
      char line[64];
      FormatString(line, "エラーコード 0x%x\n", static_cast<unsigned>(created));
      WriteLog(line);
    }
    return false;
  }
  WriteLog("成功\n");
  if (version == 7) LogIndentIncrease();
  WriteLog("引き続き初期化処理... ");
  const bool initialised = InputSucceeded(InputInitialize(version == 7 ? 0x700 : 0x800));
  if (version == 7) LogIndentDecrease();
  if (!initialised) {
    WriteLog("初期化に失敗。");
    InputRelease();
    return false;
  }
  WriteLog("初期化成功\n");
  return true;
}

[[noreturn]] void FailDevice(InputDevice*& device, const char* message) {
  if (device != nullptr) InputReleaseDevice(device);
  device = nullptr;
  TerminateAndExit(message);
}

struct DeviceFailureMessages {
  const char* create;
  const char* format;
  const char* cooperation;
};

// The system keyboard or mouse, non-exclusive and in the background; a device that cannot
// be had ends the program.
void CreateSystemDevice(InputDeviceKind kind, InputDevice*& device, const DeviceFailureMessages& messages) {
  if (!InputSucceeded(InputCreateDevice(kind, 0, &device))) FailDevice(device, messages.create);
  if (!InputSucceeded(InputSetDataFormat(device, kind))) FailDevice(device, messages.format);
  if (!InputSucceeded(InputSetCooperativeLevel(device, g_mainWindow.window, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND))) {
    FailDevice(device, messages.cooperation);
  }
}

void StartMouse() {
  WriteLog("マウスデバイスの初期化... ");
  CreateSystemDevice(InputDeviceKind::Mouse, g_input.mouse,
                     {"マウスデバイスの取得に失敗しました", "マウスデバイスのデータ形式の設定に失敗しました",
                      "マウスデバイスの協調レベルの設定に失敗しました"});
  WriteLog("初期化成功\n");
}

// False when the keyboard's event cannot be set up.
bool StartKeyboard() {
  WriteLog("キーボードデバイスの初期化... ");
  CreateSystemDevice(InputDeviceKind::Keyboard, g_input.keyboard,
                     {"キーボードデバイスの取得に失敗しました", "キーボードデバイスのデータ形式の設定に失敗しました",
                      "キーボードデバイスの協調レベルの設定に失敗しました"});
  if (!InputSucceeded(InputSetBufferSize(g_input.keyboard, kKeyboardBufferSize))) {
    WriteLog("キーボードのプロパティ設定に失敗しました\n");
  }
  g_keyboardEvent.Reset();
  const InputResult notify = InputSetEventNotification(g_input.keyboard, &g_keyboardEvent);
  if (notify != DI_OK && notify != DI_POLLEDDEVICE) {
    WriteLog("キーボードイベントのセットアップが失敗しました\n");
    return false;
  }
  g_input.keyboardEvent = &g_keyboardEvent;
  if (!InputSucceeded(InputAcquire(g_input.keyboard)) && !InputSucceeded(InputAcquire(g_input.keyboard))) {
    FailDevice(g_input.keyboard, "キーボードデバイスの取得に失敗しました");
  }
  WriteLog("初期化成功\n");
  return true;
}

JoypadRecord* PadRecord(int pad) {
  pad &= ~0x1000;
  if (pad < 1 || pad > kMaxJoypads) return nullptr;
  return &g_input.joypads[pad - 1];
}

bool PadHasDevice(const JoypadRecord* r) { return r != nullptr && r->used && r->device != nullptr; }

// Starts input for a query that finds it not started; the start's result.
int StartForQuery() {
  if (IsWindowClosing()) return 0;
  return InitDirectInput();
}

bool ReadJoystick(JoypadRecord& pad, JoystickState& state) {
  if (InputSucceeded(InputGetJoystickState(pad.device, state))) return true;
  InputAcquire(pad.device);
  return InputSucceeded(InputGetJoystickState(pad.device, state));
}

int PovDirections(uint32_t pov) {
  if ((pov & 0xFFFF) == 0xFFFF) return 0;
  int bits = 0;
  if (pov >= 31500 || pov <= 4500) bits |= kJoypadUp;
  if (pov >= 4500 && pov <= 13500) bits |= kJoypadRight;
  if (pov >= 13500 && pov <= 22500) bits |= kJoypadDown;
  if (pov >= 22500 && pov <= 31500) bits |= kJoypadLeft;
  return bits;
}

}  // namespace

int ScaleJoypadAxis(int raw, int min, int max, int deadZone) {
  const double position = raw < 0 ? raw / 32768.0 : raw / 32767.0;
  const double zone = deadZone <= 0 ? 0.0 : deadZone >= 10000 ? 1.0 : deadZone / 10000.0;
  const double magnitude = std::fabs(position);
  double scaled = 0.0;
  if (magnitude > zone && zone < 1.0) scaled = (magnitude - zone) / (1.0 - zone);
  if (position < 0) scaled = -scaled;
  // -1 .. 1 onto min .. max; the centre of an even range rounds toward min.
  const double centre = (static_cast<double>(min) + max) / 2.0;
  const double half = (static_cast<double>(max) - min) / 2.0;
  return static_cast<int>(std::lround(centre + scaled * half));
}

int InitDirectInput() {
  if (g_input.object != 0 || g_input.startInProgress) return 0;
  ClearInputState();
  g_input.startInProgress = 1;

  bool haveObject = false;
  if (!g_input.noDirectInput) {
    WriteLog("DirectInput関係初期化処理\n");
    LogIndentIncrease();
    WriteLog("DirectInput7 の取得中... ");
    haveObject = CreateInputObject(7);
    if (!haveObject) {
      WriteLog("DirectInput8 の取得を試みます...");
      haveObject = CreateInputObject(8);
      if (haveObject) g_input.directInput8 = 1;
    }
    if (!haveObject) LogIndentDecrease();
  }

  if (!haveObject) {
    StartWithoutDirectInput();
  } else {
    g_input.object = 1;
    if (g_mainWindow.window != nullptr) BringWindowToTop(g_mainWindow.window);
    ProcessMessagesOnce();
    InitJoypads();
    StartMouse();
    g_input.keyboardLastRefresh = GetMilliTime();
    if (!g_keyboardOff) {
      if (!StartKeyboard()) {
        LogIndentDecrease();
        g_input.startInProgress = 0;
        return -1;
      }
      g_input.keyboardLastRefresh = GetMilliTime();
    }
    LogIndentDecrease();
    WriteLog("DirectInput 関連の初期化は正常に終了しました\n");
  }

  FillDefaultKeyMap();
  g_input.startInProgress = 0;
  return 0;
}

int InitJoypads() {
  if (g_input.object != 1) return -1;
  ReleaseAllJoypads();
  WriteLog("ジョイパッドの初期化... \n");
  g_input.joypadCount = 0;
  const int attached = InputCountJoysticks();
  for (int i = 0; i < attached && g_input.joypadCount < kMaxJoypads; ++i) AddJoypad(i);
  WriteLog("ジョイパッドの初期化は正常に終了しました\n");
  return 0;
}

int EndJoypads() {
  if (g_input.object == 0) return -1;
  if (g_input.object == 1) ReleaseAllJoypads();
  return 0;
}

int EndInput() {
  if (g_input.object == 0) return 0;
  if (g_input.object == -1) {
    WriteLog("入力関連の終了処理... 完了\n");
  } else {
    WriteLog("DirectInput 関連の終了処理... 完了\n");
    ReleaseAllJoypads();
    if (g_input.keyboard != nullptr) {
      InputUnacquire(g_input.keyboard);
      InputReleaseDevice(g_input.keyboard);
      g_keyboardEvent.Reset();
    }
    if (g_input.mouse != nullptr) {
      InputUnacquire(g_input.mouse);
      InputReleaseDevice(g_input.mouse);
    }
    InputRelease();
  }
  ClearInputState();
  return 0;
}

int RefreshKeyboardState() {
  if (g_input.refreshReentry) return 0;
  g_input.refreshReentry = 1;
  int refreshed = 0;
  if (g_input.keyboard != nullptr && !g_input.noDirectInput && !g_keyboardOff && DeviceReadsOnThisSystem()) {
    const bool signalled = g_input.keyboardEvent != nullptr && g_input.keyboardEvent->IsSet();
    if ((GetMilliTime() != g_input.keyboardLastRefresh || signalled) && ProcessMessagesOnce() == 0) {
      uint8_t pressed[256];
      bool read = InputSucceeded(InputGetKeyboardKeys(g_input.keyboard, g_input.keys, pressed));
      if (!read) {
        InputAcquire(g_input.keyboard);
        read = InputSucceeded(InputGetKeyboardKeys(g_input.keyboard, g_input.keys, pressed));
      }
      if (read) {
        g_input.keyboardLastRefresh = GetMilliTime();
        if (g_input.keyboardEvent != nullptr && g_input.keyboardEvent->IsSet()) g_input.keyboardEvent->Reset();
        DropStalePresses(g_input.keyboardLastRefresh);
        // The right Shift key is the window system's, held or not; the device's presses of
        // it do not count.
        pressed[0x36] = 0;
        for (int i = 0; i < 256; ++i) {
          if (pressed[i] & 0x80) KeepPress(i, g_input.keyboardLastRefresh);
        }
        g_input.keys[0x36] = GetKeyState(VK_RSHIFT) < 0 ? 0x80 : 0;
        refreshed = 1;
      }
    }
  } else if (OnLibraryThread()) {
    const int now = GetMilliTime();
    if (now != g_input.keyboardLastRefresh) {
      ProcessMessagesOnce();
      uint8_t vk[256];
      GetKeyboardState(vk);
      // The buttons as they are now; their presses since are the mouse read's.
      g_input.keyStateMouseValid = 1;
      g_input.keyStateMouse[0] = (vk[VK_LBUTTON] & 0x80) ? 1 : 0;
      g_input.keyStateMouse[1] = (vk[VK_RBUTTON] & 0x80) ? 1 : 0;
      g_input.keyStateMouse[2] = (vk[VK_MBUTTON] & 0x80) ? 1 : 0;
      // A key that went down since the last refresh is kept for its query, even when it is
      // up again now.
      uint32_t presses[256];
      GetKeyPressCounts(presses);
      DropStalePresses(now);
      std::memset(g_input.keys, 0, sizeof g_input.keys);
      for (const FallbackKey* k = kFallbackKeys; k->virtualKey != 0xFFFF; ++k) {
        if (vk[k->virtualKey] & 0x80) g_input.keys[k->keyCode] = 0x80;
        if (presses[k->virtualKey] != g_input.keyPressesSeen[k->virtualKey]) KeepPress(k->keyCode, now);
      }
      std::memcpy(g_input.keyPressesSeen, presses, sizeof presses);
      g_input.keyboardLastRefresh = now;
      refreshed = 1;
    }
  }
  g_input.refreshReentry = 0;
  return refreshed;
}

int CheckKeyDown(int key) {
  WaitWhileInactive();
  if (g_input.object == 0) return StartForQuery();
  RefreshKeyboardState();
  if (key < 0 || key > 255) return 0;
  return TakeKey(key, GetMilliTime());
}

int GetAllKeyStates(char states[256]) {
  WaitWhileInactive();
  if (g_input.object == 0) {
    // The start's result; the keys read as up, as nothing was read yet.
    std::memset(states, 0, 256);
    return StartForQuery();
  }
  RefreshKeyboardState();
  const int now = GetMilliTime();
  for (int i = 0; i < 256; ++i) states[i] = static_cast<char>(TakeKey(i, now));
  return 0;
}

int GetMouseButtons() {
  if (g_input.mouse != nullptr && !g_input.noDirectInput && DeviceReadsOnThisSystem()) {
    MouseState state{};
    if (!InputSucceeded(InputGetMouseState(g_input.mouse, state))) {
      InputAcquire(g_input.mouse);
      if (!InputSucceeded(InputGetMouseState(g_input.mouse, state))) return 0;
    }
    int bits = 0;
    for (int i = 0; i < 8; ++i) {
      if (state.buttons[i] & 0x80) bits |= 1 << i;
    }
    return bits;
  }
  RefreshKeyboardState();
  // A button that went down since the last read shows down at this one, even when it is
  // up again: a tap (press and release back to back) between two frames is a click.
  int pressed = 0;
  if (OnLibraryThread()) {
    uint32_t presses[256];
    GetKeyPressCounts(presses);
    for (int i = 0; i < 3; ++i) {
      if (presses[kButtonKeys[i]] != g_input.buttonPressesSeen[i]) pressed |= 1 << i;
      g_input.buttonPressesSeen[i] = presses[kButtonKeys[i]];
    }
  }
  if (g_input.keyStateMouseValid) {
    return g_input.keyStateMouse[0] | (g_input.keyStateMouse[1] << 1) | (g_input.keyStateMouse[2] << 2) | pressed;
  }
  return (GetKeyState(VK_LBUTTON) < 0 ? 1 : 0) | (GetKeyState(VK_RBUTTON) < 0 ? 2 : 0) |
         (GetKeyState(VK_MBUTTON) < 0 ? 4 : 0) | pressed;
}

int ResetInputCooperation() {
  if (g_input.object != 1) return 0;
  const uint32_t level = IsWindowActive() ? (DISCL_EXCLUSIVE | DISCL_FOREGROUND) : (DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
  for (int i = 0; i < g_input.joypadCount; ++i) {
    JoypadRecord& pad = g_input.joypads[i];
    if (!PadHasDevice(&pad)) continue;
    InputUnacquire(pad.device);
    InputSetCooperativeLevel(pad.device, g_mainWindow.window, level);
    InputAcquire(pad.device);
  }
  if (g_input.keyboard != nullptr) {
    InputUnacquire(g_input.keyboard);
    InputAcquire(g_input.keyboard);
  }
  return 0;
}

int StopJoypadVibration(int pad) {
  JoypadRecord* r = PadRecord(pad);
  if (r != nullptr) {
    r->vibrationState = 0;
    r->vibrationStrength = 10000;
    ApplyJoypadVibration();
  }
  return 0;
}

int StartJoypadVibration(int pad, int strength, int durationMs) {
  JoypadRecord* r = PadRecord(pad);
  if (g_input.object != 1 || !PadHasDevice(r)) return -1;
  r->vibrationState = 1;
  r->vibrationStrength = strength < 0 ? 0 : strength > 10000 ? 10000 : strength;
  r->vibrationDuration = durationMs < 0 ? -1 : durationMs;
  r->vibrationElapsed = 0;
  r->vibrationLastUpdate = GetMilliTime();
  ApplyJoypadVibration();
  return 0;
}

int UpdateJoypadTimers() {
  if (g_input.object != 1) return 0;
  for (int i = 0; i < g_input.joypadCount; ++i) {
    JoypadRecord& pad = g_input.joypads[i];
    if (!PadHasDevice(&pad) || pad.vibrationState != 1 || pad.vibrationDuration < 0) continue;
    const int now = GetMilliTime();
    const int passed = now - pad.vibrationLastUpdate;
    pad.vibrationElapsed += passed > 0 ? passed : 0;
    pad.vibrationLastUpdate = now;
    if (pad.vibrationElapsed >= pad.vibrationDuration) StopJoypadVibration(i + 1);
  }
  ApplyJoypadVibration();
  InputKeepEffectsPlaying();
  return 0;
}

int ApplyJoypadVibration() {
  if (g_input.object != 1) return 0;
  const bool active = IsWindowActive() != 0;
  for (int i = 0; i < g_input.joypadCount; ++i) {
    JoypadRecord& pad = g_input.joypads[i];
    if (!PadHasDevice(&pad)) continue;
    const int constant = active && pad.vibrationState == 1 ? 1 : 0;
    const int sine = constant && pad.vibrationStrength > 5000 ? 1 : 0;
    if (constant != pad.constantPlaying) {
      if (pad.constantForce != nullptr) constant ? InputStartEffect(pad.constantForce) : InputStopEffect(pad.constantForce);
      pad.constantPlaying = constant;
    }
    if (sine != pad.sinePlaying) {
      if (pad.sine != nullptr) sine ? InputStartEffect(pad.sine) : InputStopEffect(pad.sine);
      pad.sinePlaying = sine;
    }
  }
  return 0;
}

int GetJoypadCount() {
  // Without DirectInput the state counts every pad slot; the joysticks found are these.
  if (g_input.object == -1) return g_systemJoystickCount;
  return g_input.object == 1 ? g_input.joypadCount : 0;
}

int GetJoypadInputState(int pad) {
  JoypadRecord* r = PadRecord(pad);
  if (r == nullptr) return 0;
  if (g_input.object == 0) StartForQuery();
  RefreshKeyboardState();
  int bits = 0;
  JoystickState state;
  if (g_input.object == 1 && PadHasDevice(r) && ReadJoystick(*r, state)) {
    const int x = ScaleJoypadAxis(state.axes[kJoystickAxisX], r->axisMin[0], r->axisMax[0], r->axisDeadZone[0]);
    const int y = ScaleJoypadAxis(state.axes[kJoystickAxisY], r->axisMin[1], r->axisMax[1], r->axisDeadZone[1]);
    if (x < 0) bits |= kJoypadLeft;
    if (x > 0) bits |= kJoypadRight;
    if (y < 0) bits |= kJoypadUp;
    if (y > 0) bits |= kJoypadDown;
    bits |= PovDirections(state.pov[0]);
    for (int b = 0; b < kJoypadInputs - 4; ++b) {
      if (state.buttons[b] & 0x80) bits |= JoypadButtonBit(b + 1);
    }
    r->lastX = x;
    r->lastY = y;
  }
  const JoypadKeyMapEntry* map = g_input.keyMap[(pad & ~0x1000) - 1];
  const int now = GetMilliTime();
  auto down = [now](int key) { return key >= 0 && key < 256 && KeyDown(key, now); };
  for (int i = 0; i < kJoypadInputs; ++i) {
    if (down(map[i].key1) || down(map[i].key2)) bits |= 1 << i;
  }
  // Only now, as one key may serve several inputs: the presses answered are read.
  for (int i = 0; i < kJoypadInputs; ++i) {
    for (const int key : {map[i].key1, map[i].key2}) {
      if (key >= 0 && key < 256) g_input.keysPressedUnread[key] = 0;
    }
  }
  r->lastInput = bits;
  return bits;
}

int GetJoypadAnalogInput(int* x, int* y, int pad) {
  if (x != nullptr) *x = 0;
  if (y != nullptr) *y = 0;
  JoypadRecord* r = PadRecord(pad);
  if (g_input.object != 1 || !PadHasDevice(r)) return -1;
  JoystickState state;
  if (!ReadJoystick(*r, state)) return 0;
  r->lastX = ScaleJoypadAxis(state.axes[kJoystickAxisX], r->axisMin[0], r->axisMax[0], r->axisDeadZone[0]);
  r->lastY = ScaleJoypadAxis(state.axes[kJoystickAxisY], r->axisMin[1], r->axisMax[1], r->axisDeadZone[1]);
  if (x != nullptr) *x = r->lastX;
  if (y != nullptr) *y = r->lastY;
  return 0;
}

int SetJoypadKeyMapping(int pad, int input, int key1, int key2) {
  pad &= ~0x1000;
  if (pad < 1 || pad > kMaxJoypads || input < 0 || input >= kJoypadInputs) return -1;
  auto valid = [](int k) { return k >= 0 && k < 256 ? k : -1; };
  g_input.keyMap[pad - 1][input].key1 = valid(key1);
  g_input.keyMap[pad - 1][input].key2 = valid(key2);
  return 0;
}

int SetNoDirectInputOption(int flag) {
  g_input.noDirectInput = flag != 0 ? 1 : 0;
  return 0;
}

int SetKeyboardOffOption(int flag) {
  g_keyboardOff = flag != 0 ? 1 : 0;
  return 0;
}

int SetNewSystemInputOption(int flag) {
  g_input.newSystem = flag != 0 ? 1 : 0;
  return 0;
}

int GetInputObjectState() { return g_input.object; }

const JoypadRecord* GetJoypadRecord(int pad) { return PadRecord(pad); }
