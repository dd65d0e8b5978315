// Stand-ins for the draw API steps of draw_seam.h. The formats are those of the texture
// kinds a graph request maps to; the fill leaves the graph as it is, which is what the
// device path does to every graph that is not a draw target.
#include "media/graphics/draw_seam.h"

#include "media/graphics/graph_handles.h"

namespace {

struct KindFormats {
  PixelFormatDesc color16, color32, alpha16, alpha32, alphaTest16, alphaTest32, target16, target32, targetAlpha32;
  KindFormats() {
    BuildPixelFormat(&color16, 16, 0xF800, 0x7E0, 0x1F, 0);
    BuildPixelFormat(&color32, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    BuildPixelFormat(&alpha16, 16, 0xF00, 0xF0, 0xF, 0xF000);
    BuildPixelFormat(&alpha32, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    BuildPixelFormat(&alphaTest16, 16, 0x7C00, 0x3E0, 0x1F, 0x8000);
    BuildPixelFormat(&alphaTest32, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    BuildPixelFormat(&target16, 16, 0xF800, 0x7E0, 0x1F, 0);
    BuildPixelFormat(&target32, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    BuildPixelFormat(&targetAlpha32, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
  }
};

}  // namespace

const PixelFormatDesc* PixelFormatForGraphFlags(int alphaChannel, int alphaTest, int is32Bit, int renderTarget) {
  static const KindFormats formats;
  if (renderTarget) {
    if (!alphaChannel && !alphaTest) return is32Bit ? &formats.target32 : &formats.target16;
    return &formats.targetAlpha32;
  }
  if (alphaChannel) return is32Bit ? &formats.alpha32 : &formats.alpha16;
  if (alphaTest) return is32Bit ? &formats.alphaTest32 : &formats.alphaTest16;
  return is32Bit ? &formats.color32 : &formats.color16;
}

int FillGraphColor(int handle, int, int, int, int) { return LookupGraphRecord(handle) != nullptr ? 0 : -1; }
