// Fuzz driver of the decoder state: every decoder in its order, reads, seeks, the
// look-ahead, the whole decode.
#include "media/sound/tests/fuzz/sound_fuzz.h"

QZ_SOUND_FUZZ_DRIVER("sound_decoder", FuzzSoundDecoder(data, size))
