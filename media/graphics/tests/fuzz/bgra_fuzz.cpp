// Fuzz driver of the BGRA loader.
#include "media/graphics/tests/fuzz/loader_fuzz.h"

QZ_FUZZ_DRIVER("bgra", FuzzImageLoader(&LoadBgraImage, data, size))
