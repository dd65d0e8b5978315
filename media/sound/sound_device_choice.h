// Which sound device the library's sound starts on.
//
// By default the system's sound output (SDL audio); when it cannot be opened, the sound
// runs on the silent real-time device, so the game and its music handles work on a
// machine without sound. Tests choose the manual device: nothing plays by itself, and
// RenderManualSound renders the mix when the test asks, so cursors and samples are exact
// and no test depends on the wall clock.
//
// Usage in a test, the game's included:
//   SelectSoundDevice(kSoundDeviceManual);   // before InitMediaLibrary (or InitSoundSystem)
//   InitMediaLibrary();
//   ... play sounds ...
//   int16_t mix[2 * 441];
//   RenderManualSound(mix, 441);             // 10 ms of 44.1 kHz stereo, left first
// The choice holds for every later start until it is changed.
#pragma once

#include <cstdint>

inline constexpr int kSoundDeviceSystem = 0;  // SDL audio, else the silent device
inline constexpr int kSoundDeviceSilent = 1;  // real-time, renders and drops the mix
inline constexpr int kSoundDeviceManual = 2;  // renders only through RenderManualSound

// 0, or -1 for an unknown device; takes effect at the next start of the sound system.
int SelectSoundDevice(int device);
int GetSelectedSoundDevice();
// Renders `frames` frames of the mix (signed 16-bit stereo at the output rate, 44100 Hz)
// into `stereo` (2 × frames samples) and moves every playing sound on by them. Returns
// the frames rendered, or -1 unless the sound system runs on the manual device.
int RenderManualSound(int16_t* stereo, int frames);
