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
#include <type_traits>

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
// in the destination, and its size; and how many destination pixels its rows have
// left of it and from its start to their end, which a walker may rewrite unchanged.
struct CellSpan {
  const uint8_t* src;  // the first row of the cell part, at column 0 of the cell
  ptrdiff_t srcPitch;
  int srcX;
  uint8_t* dst;        // the destination pixel of the part's top-left
  ptrdiff_t dstPitch;
  int width, height;
  int dstBefore, dstRoom;
};

// Eight pixels at once: a lane mask per byte of bits (bit 7 the first pixel), so that a
// group of set and clear bits is one masked store of the colour.
template <int Bytes>
struct EightPixels {
  using Pixel = std::conditional_t<Bytes == 1, uint8_t, std::conditional_t<Bytes == 2, uint16_t, uint32_t>>;
  using Vector [[gnu::vector_size(8 * Bytes)]] = Pixel;
  Vector masks[256];
  EightPixels() {
    for (int bits = 0; bits < 256; ++bits)
      for (int i = 0; i < 8; ++i) masks[bits][i] = (bits & (0x80 >> i)) ? static_cast<Pixel>(~Pixel{0}) : 0;
  }
  static const EightPixels& Get() {
    static const EightPixels table;
    return table;
  }
  void Put(uint8_t* d, uint32_t bits, const Vector& colour) const {
    Vector v;
    std::memcpy(&v, d, sizeof v);
    const Vector m = masks[bits];
    v = (colour & m) | (v & ~m);
    std::memcpy(d, &v, sizeof v);
  }
};

// 1-bit cells, most significant bit first: set bits take the colour. Under the
// transparent flag the bits of a byte that lie in the span are masked, and the byte's
// eight pixels written as one masked store where the row holds all eight, else pixel by
// pixel; bytes with no set bit are stepped over.
template <int Bytes, bool Trans>
void WalkBits(const CellSpan& s, uint32_t colour) {
  using Eight = EightPixels<Bytes>;
  const Eight& eight = Eight::Get();
  typename Eight::Vector fill;
  for (int i = 0; i < 8; ++i) fill[i] = static_cast<typename Eight::Pixel>(colour);
  const int first = s.srcX, last = s.srcX + s.width;  // bit columns, last exclusive
  for (int y = 0; y < s.height; ++y) {
    const uint8_t* row = s.src + s.srcPitch * y;
    uint8_t* d = s.dst + s.dstPitch * y - static_cast<ptrdiff_t>(Bytes) * first;
    if constexpr (Trans) {
      for (int byteIndex = first >> 3; byteIndex <= (last - 1) >> 3; ++byteIndex) {
        const int base = byteIndex * 8;
        uint32_t bits = row[byteIndex];
        if (base < first) bits &= 0xFFu >> (first - base);
        if (base + 8 > last) bits &= 0xFFu << (base + 8 - last);
        if (bits == 0) continue;
        if (base - first >= -s.dstBefore && base - first + 8 <= s.dstRoom) {
          eight.Put(d + Bytes * base, bits, fill);
          continue;
        }
        while (bits != 0) {
          const int top = 31 - __builtin_clz(bits);  // bit 7 is the byte's first column
          Store<Bytes>(d + Bytes * (base + 7 - top), colour);
          bits &= ~(1u << top);
        }
      }
    } else {
      for (int x = first; x < last; ++x) {
        Store<Bytes>(d + Bytes * x, (row[x >> 3] & (0x80 >> (x & 7))) ? colour : 0);
      }
    }
  }
}

// Byte cells: a nonzero byte takes its pixel from the table. Under the transparent flag
// eight empty bytes are stepped over at once.
template <int Bytes, bool Trans>
void WalkBytes(const CellSpan& s, const uint32_t* table) {
  for (int y = 0; y < s.height; ++y) {
    const uint8_t* row = s.src + s.srcPitch * y + s.srcX;
    uint8_t* d = s.dst + s.dstPitch * y;
    int x = 0;
    while (x < s.width) {
      if (Trans && x + 8 <= s.width) {
        uint64_t eight;
        std::memcpy(&eight, row + x, 8);
        if (eight == 0) {
          x += 8;
          continue;
        }
      }
      const uint8_t v = row[x];
      if (v != 0) {
        Store<Bytes>(d + Bytes * x, table[v]);
      } else if (!Trans) {
        Store<Bytes>(d + Bytes * x, 0);
      }
      ++x;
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
