// Keyboard, mouse and joypads in their simplest valid form, until the input work
// replaces this file: the start and end succeed, no joypad exists and the keyboard is
// never refreshed.
#include "media/core/input.h"

int InitDirectInput() { return 0; }
int EndInput() { return 0; }
int RefreshKeyboardState() { return 0; }
int UpdateJoypadTimers() { return 0; }
int ResetInputCooperation() { return 0; }
int ApplyJoypadVibration() { return 0; }
