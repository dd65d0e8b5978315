// The library's pseudo-random generator: MT19937 with its 1998 seeding rule.
#pragma once

#include <cstdint>

int SeedRandom(uint32_t seed);
// An integer from 0 to n inclusive; one output word per call (n < 0 gives 0).
int GetRandom(int n);
uint32_t NextRandomWord();
void SeedRandomState(uint32_t seed);
