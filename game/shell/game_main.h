// The program-wide values of the game's frame, the play clock kept by the game's hook on
// the library's window procedure, the five standard colours and the wait for released
// mouse buttons.
#pragma once

#include <cstdint>

#include "media/qzlib.h"

// The play clock: 10 ms ticks of window timer 100, 0 to 8,639,999 (24 hours), then 0.
// Tick stamps are compared by their difference, so the wrap never freezes a wait.
constexpr int kPlayClockTimerId = 100;
constexpr int32_t kPlayClockWrap = 8'640'000;

enum StandardColour { kBlack, kWhite, kGrey, kLightYellow, kPink, kStandardColourCount };

extern int32_t g_screenWidth;
extern int32_t g_screenHeight;
extern int32_t g_gameFont;
extern int32_t g_playClock;
// The play clock when the field animation list was last stepped.
extern int32_t g_fieldStepStamp;
extern uint32_t g_standardColours[kStandardColourCount];
extern uint8_t g_exitFlag;   // set by the exit scene
extern uint8_t g_errorFlag;  // set by an error that leaves the game without valid data
// True while the window tracks the mouse for a leave notification.
extern uint8_t g_mouseTracking;

// Start-up: the library, the screen size, the game font, the shared pointers, the sound
// effects, the scenario engine and InitGame. 0, or -1 when the library cannot start.
int32_t StartGame();
// One frame: input, the scene, the status panel, the overlay list, the present and the
// pump. False once the program has ended (the window closed, the exit chosen or an error),
// after ShutdownGame ran.
bool RunGameFrame();
// The whole life of the game: StartGame, then frames until the end. 0, or -1 when the
// library cannot start.
int32_t WinMain();
// One-time set-up after the library has started: draw target, caption, random seed,
// colours, the hook, the play clock's timer, the icon, the scenario-name table.
int32_t InitGame();
// The game's pictures go, the play clock stops, the cursor comes back, the library ends.
void ShutdownGame();
// The HP/MP panel of the first unit, drawn while a stage is in play.
void DrawStatusPanel();

void MakeBasicColours();
// Waits while the left or right mouse button is held, keeping the mouse record current;
// also returns once the library reports the end of the program.
void WaitKeysReleased();
// Installed with SetUserMessageHook: the library's window procedure calls it first for
// every message and handles the message again afterwards.
plat::LRESULT HookWindowProc(plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
