// Fuzz driver of the BMP loader.
#include "media/graphics/tests/fuzz/loader_fuzz.h"

QZ_FUZZ_DRIVER("bmp", FuzzImageLoader(&LoadBmpImage, data, size))
