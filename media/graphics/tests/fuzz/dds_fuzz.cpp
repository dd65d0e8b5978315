// Fuzz driver of the DDS loader.
#include "media/graphics/tests/fuzz/loader_fuzz.h"

QZ_FUZZ_DRIVER("dds", FuzzImageLoader(&LoadDdsImage, data, size))
