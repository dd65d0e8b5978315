// Device start-up and shutdown: the display system held as the device library, the
// vertical-blank clock, the device itself with its formats and shaders (device_objects.h,
// shaders.h), the change of the display mode for a full screen, and the measurement of the
// vertical-blank interval that the presents keep to. When the device cannot be made, the
// library runs on the software path.
#pragma once

#include <cstdint>

// Brings the device up, or the software path when device rendering was refused or a
// device step failed: 0, or -1 when the display system cannot be had or the display mode
// of a full screen cannot be set.
int StartGraphicsDevice();
// Takes it down again (the shaders and the device objects released, the desktop's display
// mode back where a full screen set its own, the clock dropped, the display-mode list
// freed). Safe on a partly started or already
// ended device; 0.
int ShutdownDevice();
// Makes the vertical-blank clock, replacing one already held; 0.
int CreateDirectDrawObject();
// Sets the display to the screen size, depth and refresh rate: with the refresh rate,
// without it, and for a 320x240 screen as 640x480 shown doubled. 0 or -1.
int ApplyDisplayMode();
// Measures the vertical-blank interval (-1 when it never settles), then waits for one
// blank; 0.
int MeasureVerticalBlank();
// Waits for the start of the next vertical blank: sleeps until shortly before it is due
// (3 ms before with a measured interval, 4 ms after the last blank without one), in whole
// milliseconds, then waits for it.
void WaitVerticalBlank();

// The measured interval in microseconds (-1: not measured), and the time of the last
// blank waited for (GetMicroTime microseconds).
int64_t GetVerticalBlankInterval();
uint64_t GetLastVerticalBlankTime();
