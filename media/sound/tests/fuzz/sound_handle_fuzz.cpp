// Fuzz driver of the sound handles: loads whole and streamed, loop positions, the ring's
// refills while it plays, deletes.
#include "media/sound/tests/fuzz/sound_fuzz.h"

QZ_SOUND_FUZZ_DRIVER("sound_handle", FuzzSoundHandles(data, size))
