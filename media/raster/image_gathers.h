// Internal to the image kernels: the look-up of the palette entries of a span's indices,
// built once per instruction-set level (image_gathers.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/raster/level_namespace.h"

namespace imgk {
inline namespace QZ_RASTER_LEVEL_NS {

// The look-ups and gathers of the spans, apart from the pixel loops: these run best as
// the compiler builds them (image_gathers.cpp), where the mode bodies' loops are written
// for whole registers.

// out[i] = entry indices[i] of a palette table of 256 16-bit or 32-bit entries, for i
// below n. The table's block must hold 1024 bytes, so that 4 bytes can be read at any
// entry (a palette block holds 2048).
void GatherEntries(uint16_t* out, const uint8_t* indices, const uint8_t* palette, int n);
void GatherEntries(uint32_t* out, const uint8_t* indices, const uint8_t* palette, int n);

// out[i] = BlendImageThresholdTable[bytes[i]], or of bytes[offsets[i]].
void LookUpThresholds(uint8_t* out, const uint8_t* bytes, int n);
void LookUpThresholds(uint8_t* out, const uint8_t* bytes, const ptrdiff_t* offsets, int n);

// n pixels of `size` bytes (1, 2 or 4) into out: those at s + offsets[i], or those from
// `last` backwards (last, last - size, ...).
void GatherPixels(uint8_t* out, const uint8_t* s, const ptrdiff_t* offsets, int n, int size);
void GatherReversed(uint8_t* out, const uint8_t* last, int n, int size);

}  // namespace QZ_RASTER_LEVEL_NS
}  // namespace imgk
