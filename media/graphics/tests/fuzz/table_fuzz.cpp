// Fuzz driver of the whole loader table through the loader core, with mirroring.
#include "media/graphics/tests/fuzz/loader_fuzz.h"

QZ_FUZZ_DRIVER("table", FuzzLoaderTable(data, size))
