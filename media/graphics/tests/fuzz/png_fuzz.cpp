// Fuzz driver of the PNG loader.
#include "media/graphics/tests/fuzz/loader_fuzz.h"

QZ_FUZZ_DRIVER("png", FuzzImageLoader(&LoadPngImage, data, size))
