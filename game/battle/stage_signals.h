// What battle code tells the rest of the stage as it goes: the sound effects it asks for
// (played by the next frame's sound update) and the request bits of the stage's monitor.
#pragma once

#include <cstdint>

// Asks for sound effect `effectId` (1000 + the game object's request byte) at the next
// frame; an id without a request byte is ignored.
void RequestSoundEffect(int32_t effectId);
// Sets the bits in the request bits of the stage's monitor; a stage without a monitor
// (as in the unit tests) takes none.
void RaiseMonitorBits(int32_t bits);
