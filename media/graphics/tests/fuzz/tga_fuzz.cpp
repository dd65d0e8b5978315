// Fuzz driver of the TGA loader.
#include "media/graphics/tests/fuzz/loader_fuzz.h"

QZ_FUZZ_DRIVER("tga", FuzzImageLoader(&LoadTgaImage, data, size))
