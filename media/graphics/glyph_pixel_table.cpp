// The pixel each byte of a software glyph cell stands for, per font type: the only
// per-pixel rules of the software text path. Anti-aliased coverage runs 0 to 15, so
// text drawn at full coverage peaks at alpha 240; only type 3's full body reaches 255.
#include "media/graphics/glyph_pixels.h"

namespace glyphpx {
namespace {

uint32_t Channel(uint32_t v, uint32_t mask, int shift) { return (v & mask) >> shift; }

// Type 3 between the edge and the text colour by the body's share t of 256.
uint32_t MixChannels(uint32_t text, uint32_t edge, int t, const PixelFormatDesc& f) {
  const uint32_t masks[3] = {f.RedMask, f.GreenMask, f.BlueMask};
  const int shifts[3] = {f.RedShift, f.GreenShift, f.BlueShift};
  uint32_t out = 0;
  for (int i = 0; i < 3; ++i) {
    const int tc = static_cast<int>(Channel(text, masks[i], shifts[i]));
    const int ec = static_cast<int>(Channel(edge, masks[i], shifts[i]));
    // An arithmetic shift rounds a negative difference down as well.
    const int c = ec + ((tc - ec) * t >> 8);
    out |= (static_cast<uint32_t>(c) << shifts[i]) & masks[i];
  }
  return out;
}

uint32_t TypeThree(int b, int e, uint32_t text, uint32_t edge, const PixelFormatDesc& f, int alphaShift) {
  if (b == 15) return text | 255u << alphaShift;
  if (b == 0) return edge | static_cast<uint32_t>(e * 16) << alphaShift;
  const int alpha = 16 * b + (15 - b) * e;
  const int t = b * 4096 / alpha;
  return MixChannels(text, edge, t, f) | static_cast<uint32_t>(alpha) << alphaShift;
}

}  // namespace

void BuildGlyphPixelTable(int fontType, uint32_t colour, uint32_t edgeColour, const PixelFormatDesc& format,
                          int alphaShift, bool alphaForTypeOne, uint32_t table[256]) {
  table[0] = 0;
  for (int v = 1; v < 256; ++v) {
    switch (fontType) {
      case 1: {
        const uint32_t alpha = alphaForTypeOne ? 255u << alphaShift : 0;
        table[v] = (v == 1 ? colour : edgeColour) | alpha;
        break;
      }
      case 2: table[v] = colour | static_cast<uint32_t>((v & 15) * 16) << alphaShift; break;
      default: table[v] = TypeThree(v & 15, v >> 4, colour, edgeColour, format, alphaShift); break;
    }
  }
}

}  // namespace glyphpx
