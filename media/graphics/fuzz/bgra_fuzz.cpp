// Fuzz driver of the BGRA loader.
#include "media/graphics/fuzz/loader_fuzz.h"

QZ_FUZZ_DRIVER("bgra", FuzzImageLoader(&LoadBgraImage, data, size))
