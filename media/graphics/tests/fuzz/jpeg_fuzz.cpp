// Fuzz driver of the JPEG loader.
#include "media/graphics/tests/fuzz/loader_fuzz.h"

QZ_FUZZ_DRIVER("jpeg", FuzzImageLoader(&LoadJpegImage, data, size))
