// Keyboard, mouse and joypads: the keyboard as 256 key codes in the DirectInput
// numbering, the mouse buttons as a bitmask, and up to 16 joypads with vibration.
#pragma once

#include <cstdint>

#include "media/platform/input.h"

constexpr int kMaxJoypads = 16;
constexpr int kJoypadInputs = 32;

// Bits of a joypad's input state: the four directions, then one bit per button from
// bit 4 (button 1) to bit 31 (button 28).
constexpr int kJoypadDown = 1 << 0;
constexpr int kJoypadLeft = 1 << 1;
constexpr int kJoypadRight = 1 << 2;
constexpr int kJoypadUp = 1 << 3;
constexpr int JoypadButtonBit(int button) { return 1 << (3 + button); }  // button 1 to 28

// Every joypad axis reads from -1000 to 1000, with a quarter of its travel around the
// centre reading 0 (dead zones in units of 1/10000 of the travel).
constexpr int kJoypadAxisRange = 1000;
constexpr int kJoypadDeadZone = 2500;

struct JoypadRecord {
  plat::InputDevice* device;
  plat::InputEffect* constantForce;
  plat::InputEffect* sine;
  plat::Event* notification;
  // Reading state: the last state read, kept for the reader.
  int32_t lastInput;
  int32_t lastX;
  int32_t lastY;
  int32_t used;
  // Vibration.
  int32_t vibrationState;     // 1 on, 0 off
  int32_t vibrationStrength;  // 0 to 10000
  int32_t vibrationDuration;  // ms, -1 for no limit
  int32_t vibrationElapsed;   // ms
  int32_t vibrationLastUpdate;  // ms
  int32_t constantPlaying;
  int32_t sinePlaying;
  char instanceName[260];
  char productName[260];
  double deadZoneFraction;  // 0.25: the axes' dead zone as a fraction of their travel
  // Range and dead zone of the axes X, Y, Z and Rz.
  int32_t axisMin[4];
  int32_t axisMax[4];
  int32_t axisDeadZone[4];
};

struct JoypadKeyMapEntry {
  int32_t key1;  // DirectInput key codes, -1 for none
  int32_t key2;
  int32_t reserved[2];
};

int InitDirectInput();
int EndInput();
int InitJoypads();
int EndJoypads();
int RefreshKeyboardState();
// 1 while the key (0 to 255) is down, else 0. A key pressed since its last answer of 1
// answers 1 once even when it is up again (a tap between two frames), whichever read took
// the press in, when asked within a quarter second of that read; so do the two queries
// below, for the keys they answer.
int CheckKeyDown(int key);
// Writes 1 or 0 for each of the 256 key codes.
int GetAllKeyStates(char states[256]);
// Bit 0 left, bit 1 right, bit 2 middle, bits 3-7 the further buttons.
int GetMouseButtons();
int ResetInputCooperation();
// Pad numbers 1 to 16; bit 0x1000 of the argument is ignored.
int StopJoypadVibration(int pad);
int UpdateJoypadTimers();
int ApplyJoypadVibration();

// The joypad reader and vibration start.
int GetJoypadCount();
// The input bits of a pad: its joypad and the keys mapped to it. 0 for a bad pad.
int GetJoypadInputState(int pad);
// The pad's X and Y axes (-1000 to 1000); -1 for a bad pad or one without a joypad.
int GetJoypadAnalogInput(int* x, int* y, int pad);
// Strength 0 to 10000 (above 5000 adds the periodic effect); duration in ms, -1 for no
// limit. -1 for a bad pad or one without a joypad.
int StartJoypadVibration(int pad, int strength, int durationMs);
// Maps keys to one of a pad's 32 inputs; -1 for none.
int SetJoypadKeyMapping(int pad, int input, int key1, int key2);

// Options: input without DirectInput (the window system's key state and counted
// joypads only); no keyboard device; DirectInput keyboard and mouse reading on the
// newer systems too.
int SetNoDirectInputOption(int flag);
int SetKeyboardOffOption(int flag);
int SetNewSystemInputOption(int flag);

// Raw axis (-32768..32767) to the range, with the dead zone around the centre.
int ScaleJoypadAxis(int raw, int min, int max, int deadZone);
// State, for tests and diagnostics: 0 before the start, -1 without DirectInput, 1 with.
int GetInputObjectState();
const JoypadRecord* GetJoypadRecord(int pad);
