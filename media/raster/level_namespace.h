// The namespace that the inline code of the image kernels lives in. The kernels' mode
// bodies are built once per instruction-set level (raster_level.h), each build with its
// own processor options. Every function that such a build compiles out of a header sits
// in the build's own inline namespace, QZ_RASTER_LEVEL_NS ("baseline" unless the build
// names another level), so that the linker never takes one level's copy of a function
// for another's. Sources built once see the baseline's names.
#pragma once

#ifndef QZ_RASTER_LEVEL_NS
#define QZ_RASTER_LEVEL_NS baseline
#endif
