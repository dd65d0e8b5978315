// Font handles: the table of at most 40 fonts, each a font of the font layer together
// with the geometry of its own glyph cache; the library's default font, made on demand and
// made again when its settings change; and the re-making of every font in place after
// the graphics device was rebuilt.
//
// A handle is ((check | 0x2000) << 16) | slot: the type 0x20000000 and the 11-bit check
// number of the slot's record come out of one shift. Every call answers a handle that is
// not live (negative, another type, a slot of 40 or more, an empty slot, another check
// number) with -1 (null, or 0 for IsFontHandleValid) and no log line. Main thread only;
// the table and the records take no lock.
//
// The glyph cache is a texture (a graph, drawn through the device) while the device path
// runs, else a bitmap of one column of cells in memory. Filling it and drawing strings
// belong to the text drawing code; this module fixes its geometry when a font is made.
#pragma once

#include <cstdint>

#include "media/graphics/base_image.h"

namespace plat {
class Font;
}

constexpr int kMaxFontHandles = 40;
constexpr int32_t kFontHandleType = 0x20000000;
// Cache entries of a font: at most 2024 glyphs in use and one terminator.
constexpr int kGlyphCacheEntryCount = 2025;
constexpr int kMaxCachedGlyphs = 2024;
// One code slot per 16-bit character code.
constexpr int kGlyphCodeSlotCount = 65536;
constexpr int kFontFaceNameSize = 256;
// The widest outline a font takes, in pixels: a cell stays within a few thousand pixels.
constexpr int kMaxFontEdgeSize = 64;

// The character-set codes of the fonts (0..4); each selects a character set of the font
// layer and the lead-byte rule that splits strings drawn in the font.
int FontCharsetOfCode(int code);

struct GlyphCodeSlot;

// One rendered glyph in a font's cache.
struct GlyphCacheEntry {
  uint8_t InUse;
  int16_t OriginX;   // the glyph box right of the pen
  int16_t OffsetY;   // the top of the glyph box below the line top: ascent - glyph origin y
  int16_t Advance;   // the cell increment, plus 2 × edge size when edged
  int32_t CacheSlot; // fixed per entry: 0..glyph count - 1; -1 marks the terminator
  int16_t BoxWidth, BoxHeight;  // the black box, each plus 2 × edge size when edged
  GlyphCodeSlot* CodeSlot;      // the code slot that points here
};

// What the cache holds of one character code.
struct GlyphCodeSlot {
  uint32_t Cached;  // 1 while the code is in the cache
  int32_t Entry;    // index of its cache entry
};

// One font. A tracked block, zeroed when made; the fields keep this order.
struct FontRecord {
  uint32_t Check;
  int32_t* LostFlag;  // a caller's word, set to 1 when the font is released; null when none
  GlyphCacheEntry Entries[kGlyphCacheEntryCount];
  GlyphCodeSlot Codes[kGlyphCodeSlotCount];
  int32_t NextEntry;      // the entry the next rendered glyph takes
  int32_t GlyphCount;     // cache entries in use, 20..2024
  uint8_t* SoftCache;     // the software cache's bitmap (owned); null on the texture cache
  int32_t SoftCachePitch;
  int32_t SoftCacheBits;  // 1 or 8
  char FaceName[kFontFaceNameSize];  // empty when made without a face name
  int32_t Thickness;      // the font's weight is thickness × 100
  int32_t Size;           // the character cell's height in pixels
  int32_t LineHeight;     // the text height, plus 2 × edge size when edged, made even
  int32_t Italic;
  int32_t CharSpacing;    // extra pixels after every character
  int32_t CellSize;       // the side of one square cache cell
  plat::Font* Font;       // owned
  int32_t FontType;       // bit 0 edged, bit 1 anti-aliased
  int32_t CharSetCode;
  int32_t EdgeSize;
  int32_t CacheWidth, CacheHeight;  // the body half of the cache image
  int32_t CellsPerColumn;
  int32_t CacheGraph;     // -1 when none
  int32_t EdgeGraph;      // the right half of the cache graph, for edged fonts; -1 when none
  int32_t CacheLost;      // 1: the cache graph must be made again
  BaseImage Staging;      // the cache graph's pixels on their way in (owned pixels)
  int32_t TextureCache;   // 1: glyphs live in the cache graph; 0: in the software bitmap
};

// The library's default font: what it is made from, and its handle.
struct DefaultFontSettings {
  char FaceName[kFontFaceNameSize];  // empty: no call sets it
  int32_t Size;
  int32_t Thickness;
  int32_t FontType;
  int32_t CharSetCode;
  int32_t EdgeSize;
  int32_t Italic;
  int32_t CharSpacing;
};

struct FontTable {
  FontRecord* Slots[kMaxFontHandles];
  uint32_t NextCheck;    // 0..2047, then back to 0
  int32_t DefaultHandle; // 0 until the default font is first made
  DefaultFontSettings Default;
};

extern FontTable g_fontTable;

// --- making and releasing fonts ---

// A font by face name (null or empty: the default face), size (-1: 16), thickness (-1: 6),
// font type (-1: 0; an edge size above 1 makes it edged), character-set code (-1: the
// library's; codes outside 0..4 read as 0), edge size (-1: 1; 0..64), italic flag, slot
// (-1: the first free one; else 0..39 and free) and check number (-1: the next one; else
// 0..2047). The handle, or -1 with no record left behind.
int CreateFontHandle(const char* face, int size, int thickness, int fontType, int charSetCode, int edgeSize,
                     int italic, int slot, int check);
// Frees the font, its cache and cache graphs, and sets its lost flag to 1. 0 or -1.
int ReleaseFontHandle(int handle);
int IsFontHandleValid(int handle);
FontRecord* FontRecordFromHandle(int handle);

// --- what a font is ---

int GetFontHandleSize(int handle);
// The face name (into a buffer of 256 bytes), size and thickness; any out pointer may be
// null. 0 or -1.
int GetFontFaceAndSize(char* face, int* size, int* thickness, int handle);
int SetFontCharSpacing(int spacing, int handle);
// Stores the caller's word (null: none), set to 1 when the font is released, and sets
// the word to 0. 0 or -1.
int AttachFontLostFlag(int handle, int32_t* flag);

// --- the glyph cache's storage ---

// Makes the cache graph (and for edged fonts the edge graph over its right half) when its
// lost flag is set, fills it with transparent white and empties the cache. 0 (also when
// nothing was lost), or -1 for a bad handle or a graph that cannot be made.
int CreateFontCacheGraph(int handle);
// Empties the cache: every entry free with its fixed cell, the next entry 0. 0 or -1.
int ClearFontGlyphCache(int handle);

// --- the default font ---

int QueryDefaultFontHandle();
// Makes the default font again unless it is live and made from the current settings. 0.
int RefreshDefaultFont();
// Size (-1: 16) and thickness (-1: 6) of the default font; the face is not used. 0.
int SetDefaultFontSizeThickness(const char* face, int size, int thickness);
// The default font's size, or -1 when it cannot be made.
int GetDefaultFontSize();

// --- the module's life ---

// Graphics start: the table cleared, the default settings, InitFontSystem. 0.
int InitFontModule();
// Releases every font and makes the default font again (from its own values when it was
// live, else from the default settings). 0.
int InitFontSystem();
// Graphics end: InitFontSystem, then the default font released too. 0.
int EndFontModule();
// After a device rebuild: every font made again in its own slot with its own check
// number, so every handle stays live and keeps its character spacing and lost flag. 0.
int RecreateAllFonts();

// Tests: 1 or 0 makes the glyph cache of fonts made from now on a texture or a bitmap
// whatever the path in use; -1 follows the path again.
void ForceFontTextureCacheForTest(int flag);
