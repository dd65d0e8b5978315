// Fuzz driver of the audio codec layer: a format block and source data.
#include "media/sound/tests/fuzz/sound_fuzz.h"

QZ_SOUND_FUZZ_DRIVER("audio_codec", FuzzAudioCodec(data, size))
