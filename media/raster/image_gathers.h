// Internal to the image kernels: the look-up of the palette entries of a span's indices,
// built once per instruction-set level (image_gathers.cpp).
#pragma once

#include <cstdint>

#include "media/raster/level_namespace.h"

namespace imgk {
inline namespace QZ_RASTER_LEVEL_NS {

// out[i] = entry indices[i] of a palette table of 256 16-bit or 32-bit entries, for i
// below n. The table's block must hold 1024 bytes, so that 4 bytes can be read at any
// entry (a palette block holds 2048).
void GatherEntries(uint16_t* out, const uint8_t* indices, const uint8_t* palette, int n);
void GatherEntries(uint32_t* out, const uint8_t* indices, const uint8_t* palette, int n);

}  // namespace QZ_RASTER_LEVEL_NS
}  // namespace imgk
