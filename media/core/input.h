// Keyboard, mouse and joypads.
#pragma once

int InitDirectInput();
int EndInput();
int RefreshKeyboardState();
int UpdateJoypadTimers();
int ResetInputCooperation();
int ApplyJoypadVibration();
