// Internal to the image kernels: the per-call draw frame that the two kernel frames fill
// and every mode body reads, and the dispatch table of the mode bodies.
//
// A mode body is one function per (row walker, destination depth, source kind); inside
// it the body chooses one fully specialised loop by the tests every mode makes in the
// same order (blend image given, bright colour white, transparency on; the source's
// alpha flag is already part of its kind here) and by any test of its own. The tables
// of bodies are built by template instantiation, one mode per source file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/raster/level_namespace.h"

namespace imgk {

// How a source pixel is read: a palette index, a direct colour, or a direct colour with
// its 8-bit alpha (byte 2 of a 4-byte 16-bit pixel, byte 3 of a 32-bit pixel).
enum class Src { Palette = 0, Direct = 1, Alpha = 2 };

// The row walkers: the plain kernel's general path and skip-plane path, and the
// stretched kernel's counter stepping.
enum class Path { General = 0, Skip = 1, Stretched = 2 };

struct Frame {
  // Clipped size, in destination pixels.
  int width;
  int height;

  // First destination pixel drawn and the destination pitch (rows always go down).
  uint8_t* dst;
  ptrdiff_t dstPitch;

  // First source pixel drawn. Plain kernel: srcPitch goes from one row to the next.
  // Stretched kernel: srcColStep and srcRowStep move one source column or row in the
  // walking direction (negative when mirrored).
  const uint8_t* src;
  ptrdiff_t srcPitch;
  ptrdiff_t srcColStep;
  ptrdiff_t srcRowStep;

  // Blend image (one byte per pixel at the source pixel's position), or null.
  const uint8_t* blend;
  ptrdiff_t blendPitch;
  ptrdiff_t blendColStep;
  ptrdiff_t blendRowStep;

  // Palette sources: the block's table (256 entries of 2 or 4 bytes), read in place.
  const uint8_t* palette;
  // Skip-plane path: the first control byte of the source's skip plane.
  const uint8_t* skip;

  // Transparency. keyed: the transparency flag is on; for a source without alpha it is
  // also off when no pixel can equal the key (a palette key above 255, a 16-bit key
  // above 0xFFFF), which draws the same picture.
  bool keyed;
  uint32_t key;

  // Draw state of the call.
  int param;        // BlendParam, 0..255
  uint32_t bright;  // BrightColor, 0x..RRGGBB
  bool white;       // the bright colour's low three bytes are 0xFFFFFF

  // Stretched stepping: steps and the counters at the first clipped column and row, all
  // 16.16 fixed point in 64 bits.
  int64_t stepX;
  int64_t stepY;
  int64_t colCounter;
  int64_t rowCounter;
};

using BodyFn = void (*)(const Frame&);

// The bodies of one blend mode: [path][0 for 16-bit, 1 for 32-bit][source kind].
struct ModeBodies {
  BodyFn fn[3][2][3];
};

// The mode bodies of one instruction-set level (raster_level.h), each built from the
// same sources with the level's processor options, and the level's table of them by
// blend mode (null where a mode draws nothing).
using ModeTable = const ModeBodies* const[12];

inline namespace QZ_RASTER_LEVEL_NS {
extern const ModeBodies kImageMode0Bodies;
extern const ModeBodies kImageMode1Bodies;
extern const ModeBodies kImageMode2Bodies;
extern const ModeBodies kImageMode3Bodies;
extern const ModeBodies kImageMode4Bodies;
extern const ModeBodies kImageMode10Bodies;
extern const ModeBodies kImageMode11Bodies;
extern ModeTable kLevelModeTable;
}  // namespace QZ_RASTER_LEVEL_NS

// Every level's table, for the kernels' dispatch.
namespace baseline {
extern ModeTable kLevelModeTable;
}
#if defined(QZ_RASTER_HAS_LEVELS)
namespace avx2 {
extern ModeTable kLevelModeTable;
}
namespace avx512 {
extern ModeTable kLevelModeTable;
}
#endif

// The bodies of a blend mode as the kernels dispatch it at the active level (mode 1 at
// parameter 255 draws as mode 0), or null when the mode draws nothing. The mode is
// compared unsigned.
const ModeBodies* ImageModeBodies(uint32_t mode, int param);

}  // namespace imgk
