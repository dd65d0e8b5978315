// Fuzz driver of the MP3 frame walk and its ID3 rules.
#include "media/sound/tests/fuzz/sound_fuzz.h"

QZ_SOUND_FUZZ_DRIVER("mp3_walk", FuzzMp3Walk(data, size))
