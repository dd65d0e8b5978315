// The glyph cache of a font and the layout of strings over it.
//
// A string is split into characters by the lead-byte rule of the font's character set: a
// lead byte and the byte after it make one character, any other byte (and a lead byte
// that ends the string) is a character of its own. The cache is keyed by the character's
// bytes as they lie in memory read as one little-endian word (trail << 8 | lead); the
// font layer is asked for lead × 256 + trail. A glyph is rendered by the font layer once,
// into the font's cache (its software bitmap or its staging image and cache graph), and
// copied from there for every later use. Entries are taken as a ring: after glyph-count
// renderings the oldest glyph makes room.
//
// A glyph whose outline the layer cannot give is cached as the face's missing-glyph
// symbol, or as a blank of advance 0 when even that fails, with one log line: a code
// always ends up with an entry of its own.
//
// Main thread only. The character records and code lists of a string are static scratch
// shared by every font, so nothing here is re-entrant.
#pragma once

#include <cstdint>

#include "media/core/math3d.h"
#include "media/graphics/font_handles.h"
#include "media/raster/raster_image.h"

// One character of a string being laid out: its first byte, its second byte (0 for a
// single-byte character) and a 0.
struct GlyphCharRecord {
  uint8_t First;
  uint8_t Second;
  uint8_t Zero;
};
static_assert(sizeof(GlyphCharRecord) == 3, "a character record is three bytes");

// The code table's key of a character: its bytes read as a little-endian word.
inline uint32_t GlyphTableKey(const GlyphCharRecord& c) { return c.First | uint32_t{c.Second} << 8; }
// The code the font layer is asked for: lead × 256 + trail, or the single byte.
inline uint32_t GlyphOutlineCode(const GlyphCharRecord& c) {
  return c.Second != 0 ? uint32_t{c.First} << 8 | c.Second : c.First;
}

// Splits at most byteLimit bytes of the string (-1: all of it) into character records
// (the buffer holds one record per byte) and renders, in one pass, the characters that
// are not cached yet: at most glyph-count of them, each once. 0, or -1 for a bad handle.
int PrepareStringGlyphs(int byteLimit, const char* string, int handle, GlyphCharRecord* records, int* count);

// Renders the characters into the next cache entries, replacing the oldest glyphs. The
// last entry used, or null for a bad handle or an empty list.
GlyphCacheEntry* RenderGlyphToCache(int handle, int count, const GlyphCharRecord* chars);

// Lays out at most byteLimit bytes of the string (-1: all of it) in the font, the pen
// starting at x. With drawFlag 1 every glyph is drawn with its top-left at the pen plus
// its origin, at y plus its offset: software cache fonts write their cells into dst
// within the clip rectangle (transFlag 1 leaves uncovered pixels alone, 0 writes them as
// 0); texture cache fonts draw the edge and then the body cell of the cache graph
// through the draw calls, under the draw state's clip rectangle and blend mode. The
// colours are colour values of the screen format, first multiplied by the draw state's
// bright colour. Width and height (either may be null) get the total advance and the
// line height. The total advance, or -1 for a bad handle or a character that could not
// be cached (logged).
int LayoutCachedString(int drawFlag, int x, int y, uint32_t colour, RASTERIMG* dst, const QzRect* clip,
                       int transFlag, int handle, uint32_t edgeColour, const char* string, int byteLimit,
                       int* width, int* height);

// The measure of LayoutCachedString over the whole string, and the rectangle its glyph
// boxes cover relative to the pen's start and the line's top (empty when nothing would be
// drawn): outside it a layout writes no pixel.
int MeasureCachedStringInk(int handle, const char* string, int* width, int* height, QzRect* ink);

// A colour value of the screen format multiplied channel by channel by the draw state's
// bright colour (c × bright / 255, truncated), without the bits a colour value sets
// outside its channels: the value text pixels are written with.
uint32_t BrightenedTextColour(uint32_t colour);

// The neighbourhood an edge of the given size spreads over around each covered pixel: a
// square of (2 × edge + 1) rows of as many bytes each, 1 where the edge reaches.
// Size 1 is the four direct neighbours, sizes 2 to 4 discs, larger sizes (and 0) the
// whole square.
const uint8_t* GlyphEdgeMask(int edgeSize);

// Where the cell of a cache slot starts in the font's cache image (its body half), and
// how many of its columns and rows lie inside the image.
struct GlyphCell {
  int X, Y, Width, Height;
};
GlyphCell GlyphCellOfSlot(const FontRecord& font, int slot);
