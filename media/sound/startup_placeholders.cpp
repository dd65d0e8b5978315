// Simplest valid answers of the sound, music and movie entry points that the library's
// lifecycle calls, until the sound modules replace them.
#include "media/sound/sound_system.h"
#include "media/sound/sound_system_state.h"
