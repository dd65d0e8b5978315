// Fuzz driver of the decoder state: every decoder in its order, reads, seeks, the
// look-ahead, the whole decode. Fuzz runs mend the checksums of the Ogg pages they damage,
// so that the damage reaches the Vorbis packets.
#include "media/sound/tests/fuzz/ogg_pages.h"
#include "media/sound/tests/fuzz/sound_fuzz.h"

QZ_OGG_FUZZ_MUTATOR

QZ_SOUND_FUZZ_DRIVER("sound_decoder", FuzzSoundDecoder(data, size))
