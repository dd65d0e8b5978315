// The vertical-blank clock: what the library times its presents and its vertical-blank
// waits by. No display here offers a blank that a program can wait for (the offscreen
// driver and Xvfb have none at all), so the clock keeps to the refresh period of the
// display mode instead: a blank begins at every multiple of the period counted from the
// zero of the monotonic clock, so every clock ever made agrees on where the blanks fall,
// as the blanks of a real display do not depend on who watches them.
//
// Under the manual clock (clock.h) a wait moves that clock to the blank instead of
// sleeping. Tests may script the blanks: the next waits then end at the given times, one
// each, before the periodic blanks take over again. A wait cannot fail.
#pragma once

#include <cstdint>
#include <vector>

namespace plat {

class VerticalBlankClock {
 public:
  // Waits for the start of the next vertical blank (a blank beginning exactly now counts
  // as passed: the wait goes on to the following one).
  void WaitForVerticalBlank();
  // The spacing of the coming blanks in nanoseconds, known without waiting for them: the
  // refresh period of the display mode. 0 while scripted blanks are pending, whose spacing
  // only the waits show.
  uint64_t KnownPeriod() const;
  // The start of the latest blank at or before now (PerfCounter nanoseconds), by the
  // display's refresh period.
  uint64_t LatestBlank() const;
};

// The refresh rate the blanks keep to: the display mode's, 60 Hz when it names none.
int VerticalBlankRate();
// The start of the first blank after `now` (nanoseconds of the monotonic clock) at a
// refresh rate in Hz.
uint64_t NextVerticalBlankAfter(uint64_t now, int rate);
// The start of the latest blank at or before `now` at a refresh rate in Hz.
uint64_t LatestVerticalBlankAtOrBefore(uint64_t now, int rate);

// Sleeps until the time of the clock (PerfCounter nanoseconds); under the manual clock
// the clock moves there instead. A time already past returns at once.
void SleepUntilCounter(uint64_t time);

// The next waits end at these times of the clock (PerfCounter nanoseconds), in order; a
// time already past ends its wait at once.
void ScriptVerticalBlanks(const std::vector<uint64_t>& times);
void ClearScriptedVerticalBlanks();

}  // namespace plat
