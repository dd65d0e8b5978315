// Internal to the text layout: writing a cell of the software glyph cache into a
// software image.
//
// Two row walkers, templated on the destination's bytes per pixel and on the
// transparent flag: one over the 1-bit cells of plain fonts, one over the byte cells of
// the other types. A byte cell's value is looked up in a 256-entry table of finished
// pixels that the layout builds once per string for its colours (GlyphPixelTable), so
// the walkers hold no per-type rule. A covered pixel (a set bit, a nonzero byte) is
// written; an uncovered one is left alone under the transparent flag, else written as 0.
// Destinations are little-endian pixels of 1, 2 or 4 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "media/graphics/base_image.h"

namespace glyphpx {

template <int Bytes>
inline void Store(uint8_t* p, uint32_t v) {
  if constexpr (Bytes == 1) {
    *p = static_cast<uint8_t>(v);
  } else if constexpr (Bytes == 2) {
    const uint16_t w = static_cast<uint16_t>(v);
    std::memcpy(p, &w, 2);
  } else {
    std::memcpy(p, &v, 4);
  }
}

// The rectangle of a cell to write: where it starts in the cell (srcX in pixels) and
// in the destination, and its size.
struct CellSpan {
  const uint8_t* src;  // the first row of the cell part, at column 0 of the cell
  ptrdiff_t srcPitch;
  int srcX;
  uint8_t* dst;        // the destination pixel of the part's top-left
  ptrdiff_t dstPitch;
  int width, height;
};

// 1-bit cells, most significant bit first: set bits take the colour. Under the
// transparent flag a byte of eight clear bits is stepped over at once.
template <int Bytes, bool Trans>
void WalkBits(const CellSpan& s, uint32_t colour) {
  for (int y = 0; y < s.height; ++y) {
    const uint8_t* row = s.src + s.srcPitch * y;
    uint8_t* d = s.dst + s.dstPitch * y;
    int x = 0;
    while (x < s.width) {
      const int bit = s.srcX + x;
      const uint8_t byte = row[bit >> 3];
      if (Trans && byte == 0 && (bit & 7) == 0 && x + 8 <= s.width) {
        x += 8;
        continue;
      }
      if (byte & (0x80 >> (bit & 7))) {
        Store<Bytes>(d + Bytes * x, colour);
      } else if (!Trans) {
        Store<Bytes>(d + Bytes * x, 0);
      }
      ++x;
    }
  }
}

// Byte cells: a nonzero byte takes its pixel from the table.
template <int Bytes, bool Trans>
void WalkBytes(const CellSpan& s, const uint32_t* table) {
  for (int y = 0; y < s.height; ++y) {
    const uint8_t* row = s.src + s.srcPitch * y + s.srcX;
    uint8_t* d = s.dst + s.dstPitch * y;
    for (int x = 0; x < s.width; ++x) {
      const uint8_t v = row[x];
      if (v != 0) {
        Store<Bytes>(d + Bytes * x, table[v]);
      } else if (!Trans) {
        Store<Bytes>(d + Bytes * x, 0);
      }
    }
  }
}

// The pixels of a byte cell's values for a font type (1 to 3) in the text and edge
// colours (colour values of the destination's format, without alpha bits); alphaShift
// places the alpha of types 2 and 3 (16 for the 16-bit alpha form, 24 for 32 bits), and
// of types 1 when the destination has alpha. Entry 0 is never read.
//   type 1: 1 the text colour, anything else the edge colour;
//   type 2: the text colour at alpha coverage × 16 (coverage = the value, 0 to 15);
//   type 3: body coverage b in the low nibble, edge coverage e in the high one: b = 15
//     the text colour at alpha 255; b = 0 the edge colour at alpha e × 16; otherwise
//     alpha 16b + (15 - b)e and each channel edge + (text - edge) × t / 256, rounded
//     down, with t = b × 4096 / alpha.
void BuildGlyphPixelTable(int fontType, uint32_t colour, uint32_t edgeColour, const PixelFormatDesc& format,
                          int alphaShift, bool alphaForTypeOne, uint32_t table[256]);

}  // namespace glyphpx
