// The library's entry points and lifecycle: init and end under the library lock, the
// per-frame pump, and the fatal exit.
#pragma once

int InitMediaLibrary();
int EndMediaLibrary();
// One pass of the message pump under the library lock: 0 to go on, -1 when the
// program must end.
int PumpWindowMessages();
int RunInitSequence();
int RunEndSequence();
// Logs the message and a line end, runs the end sequence, destroys the library lock
// and ends the process with exit code -1.
[[noreturn]] void TerminateAndExit(const char* message);
[[noreturn]] void FatalErrorExit(const char* format, ...) __attribute__((format(printf, 1, 2)));
int IsEndRequested();
// 1 once the component runtime was started by the library.
int IsComInitialised();
