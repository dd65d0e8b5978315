// Time and waiting: the millisecond and microsecond clocks, local date and time, and
// a wait that keeps the window alive.
#pragma once

#include <cstdint>

int GetMilliTime();
uint64_t GetMicroTime(int useTimeStampCounter);
int GetLocalDateTime(int parts[6]);
// fileTime: 100-ns units since 1601-01-01 UTC.
void FileTimeToDateParts(uint64_t fileTime, int parts[6]);
int WaitMilliseconds(int ms);

// product[0] is the low 64 bits.
void Multiply64To128(uint64_t a, uint64_t b, uint64_t product[2]);
// Writes the low 64 bits of dividend / divisor; divisor must not be 0.
void Divide128By64(const uint64_t dividend[2], uint64_t divisor, uint64_t* quotient);

// Queries the high-resolution counter and sets the performance-counter flag (start-up).
void InitTimeSources();

// The pump the wait keeps the window alive with (the library's pump by default).
using WaitPumpFunction = int (*)();
void SetWaitPumpFunction(WaitPumpFunction pump);
