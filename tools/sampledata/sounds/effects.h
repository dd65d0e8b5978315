// The game's 38 sound effects, "sound\SE\01.ogg" to "38.ogg". Effect n plays when the
// game requests id 1000 + n: attacks of the five classes and of the enemies, footsteps,
// magic, traps, the dark boss, items, switches, placed objects and the menus.
#pragma once

#include "tools/sampledata/sounds/synth.h"

namespace sampledata::sounds {

constexpr int kEffectCount = 38;

// Effect 1..38, mastered; 0.05 to 2 seconds long. Empty for other numbers.
Buffer RenderEffect(int number);

}  // namespace sampledata::sounds
