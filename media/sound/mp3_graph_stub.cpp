// MP3 through a filter graph, the last decoder. Until the graph exists, it refuses every
// file, so a file that no other decoder opens fails as it would after a failed conversion.
#include "media/sound/sound_decoder.h"

int ConvertMp3ByGraph(SoundDecoderState*) { return -1; }
