// Drawings that appear both as sprites and in the larger pictures (title, bonus
// pictures, backgrounds).
#pragma once

#include "tools/sampledata/canvas.h"

namespace sampledata {

// The great dragon in a square picture of 96 x scale pixels (picture `step` 0..9 of its
// breath when breathing, of its gathering glow otherwise; step 0 is the still pose).
Canvas DragonPicture(int step, bool breathing, float scale);

}  // namespace sampledata
