// Filling the glyph cache: strings split into characters, the characters not cached yet
// rendered by the font layer, and their bitmaps written into the cache cells, with the
// edge spread around the body for edged fonts.
#include "media/graphics/glyph_cache.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "media/core/lifecycle.h"
#include "media/core/log.h"
#include "media/core/memory.h"
#include "media/core/utils.h"
#include "media/graphics/graph_handles.h"
#include "media/platform/font.h"

namespace {

constexpr int kFontTypeEdged = 1;
constexpr int kFontTypeAntialiased = 2;
// A code beyond every code page: the font layer answers it with the face's missing-glyph
// symbol.
constexpr uint32_t kMissingGlyphCode = 0x10000;
// Strings up to this many bytes collect their new characters in static scratch.
constexpr int kStaticStringBytes = 256;
// Marks a code collected for rendering while a string is walked.
constexpr uint32_t kCollectedMark = 2;

GlyphCharRecord g_collected[kStaticStringBytes];

// --- edge masks ---

// Sizes 1 to 4, row by row in rows of nine bytes; '#' where the edge reaches.
constexpr const char* kEdgeMaskRows[5][9] = {
    {},
    {".#.", "#.#", ".#."},
    {".###.", "#####", "#####", "#####", ".###."},
    {"...#...", ".#####.", ".#####.", "#######", ".#####.", ".#####.", "...#..."},
    {"..#####..", ".#######.", "#########", "#########", "#########", "#########", "#########", ".#######.",
     "..#####.."},
};

struct EdgeMaskTables {
  uint8_t Small[5][9 * 9] = {};
  uint8_t Square[(2 * kMaxFontEdgeSize + 1) * (2 * kMaxFontEdgeSize + 1)];
  EdgeMaskTables() {
    for (int size = 1; size <= 4; ++size) {
      const int side = 2 * size + 1;
      for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) Small[size][y * side + x] = kEdgeMaskRows[size][y][x] == '#' ? 1 : 0;
    }
    std::memset(Square, 1, sizeof Square);
  }
};

const EdgeMaskTables& EdgeMasks() {
  static const EdgeMaskTables tables;
  return tables;
}

// The offsets an edge reaches from a covered pixel, row by row.
struct Offset {
  int dx, dy;
};
std::vector<Offset> EdgeOffsets(int edge) {
  const uint8_t* mask = GlyphEdgeMask(edge);
  const int side = 2 * edge + 1;
  std::vector<Offset> offsets;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      if (mask[y * side + x]) offsets.push_back({x - edge, y - edge});
  return offsets;
}

// --- outlines ---

// A glyph as the font layer gave it: metrics and, unless blank, its bitmap rows.
struct Outline {
  plat::GlyphMetrics metrics;
  bool blank = true;
  int pitch = 0;
  uint8_t* block = nullptr;  // tracked: one spare row above and below the bitmap
  const uint8_t* Row(int y) const { return block + static_cast<ptrdiff_t>(pitch) * (y + 1); }
  void Reset() {
    if (block != nullptr) QZ_FREE(block);
    *this = Outline{};
  }
  Outline() = default;
  Outline(const Outline&) = delete;
  Outline& operator=(const Outline&) = delete;
  Outline& operator=(Outline&&) = default;
  ~Outline() {
    if (block != nullptr) QZ_FREE(block);
  }
};

enum class Fetch { Done, Failed };

// One glyph from the layer: a size query, then the bitmap. A glyph of size 0 or with an
// empty box is blank: no bitmap is read, and the box counts as 0 × 0.
Fetch FetchOutline(plat::Font& font, uint32_t code, plat::GlyphFormat format, bool space, Outline& out) {
  const int size = font.GlyphOutline(code, format, out.metrics, nullptr, 0);
  if (size < 0) return Fetch::Failed;
  const int boxHeight = out.metrics.blackBoxY;
  if (space || size == 0 || out.metrics.blackBoxX <= 0 || boxHeight <= 0) return Fetch::Done;
  const int pitch = size / boxHeight & ~3;
  if (pitch <= 0) return Fetch::Done;
  const size_t bytes = static_cast<size_t>(size) + 2 * static_cast<size_t>(pitch);
  out.block = static_cast<uint8_t*>(QZ_ALLOC_ZEROED(bytes));
  if (out.block == nullptr) FatalErrorExit("アンチエイリアス文字取得用バッファの確保に失敗しました");
  out.pitch = pitch;
  if (font.GlyphOutline(code, format, out.metrics, out.block + pitch, static_cast<uint32_t>(size)) < 0) {
    return Fetch::Failed;
  }
  out.blank = false;
  return Fetch::Done;
}

// The glyph of a character, or the missing-glyph symbol in its place when the layer
// cannot give it. False when neither can be had: the character is then a blank of
// advance 0.
bool FetchGlyph(plat::Font& font, const GlyphCharRecord& c, plat::GlyphFormat format, Outline& out) {
  const bool space = (c.First == 0x20 && c.Second == 0) || (c.First == 0x81 && c.Second == 0x40);
  if (FetchOutline(font, GlyphOutlineCode(c), format, space, out) == Fetch::Done) return true;
  WriteLog("GetGlyphOutline 関数が失敗しました\n");
  out.Reset();
  return FetchOutline(font, kMissingGlyphCode, format, false, out) == Fetch::Done;
}

// --- writing a glyph into its cell ---

// The cell of a glyph with its pixels reachable as bytes (software types 1 to 3) or
// 16- or 32-bit words (texture cache).
struct CellTarget {
  uint8_t* base;     // the cell's top-left pixel
  ptrdiff_t pitch;
  int width, height; // inside the cell and the image
  int bytes;         // per pixel
  uint8_t* At(int x, int y) const { return base + pitch * y + static_cast<ptrdiff_t>(bytes) * x; }
  uint32_t Get(int x, int y) const {
    uint32_t v = 0;
    std::memcpy(&v, At(x, y), static_cast<size_t>(bytes));
    return v;
  }
  void Put(int x, int y, uint32_t v) const { std::memcpy(At(x, y), &v, static_cast<size_t>(bytes)); }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// The level of every box pixel: 0 or 1 for monochrome outlines, 0 to 16 for grey ones;
// only the part that lands inside the cell, moved right and down by the edge size.
struct Levels {
  std::vector<uint8_t> level;
  int width = 0, height = 0;  // of the box part inside the cell
  int shift = 0;              // where the box starts in the cell, on both axes
  uint8_t At(int x, int y) const { return level[static_cast<size_t>(y) * width + x]; }
};

Levels ReadLevels(const Outline& o, plat::GlyphFormat format, int shift, int cellWidth, int cellHeight) {
  Levels l;
  l.shift = shift;
  if (o.blank) return l;
  const int readable = format == plat::GlyphFormat::Mono1 ? o.pitch * 8 : o.pitch;
  l.width = std::clamp(std::min(o.metrics.blackBoxX, readable), 0, std::max(0, cellWidth - shift));
  l.height = std::clamp(o.metrics.blackBoxY, 0, std::max(0, cellHeight - shift));
  l.level.resize(static_cast<size_t>(l.width) * l.height);
  for (int y = 0; y < l.height; ++y) {
    const uint8_t* row = o.Row(y);
    for (int x = 0; x < l.width; ++x) {
      const uint8_t v = format == plat::GlyphFormat::Mono1 ? (row[x >> 3] >> (7 - (x & 7))) & 1
                                                            : std::min<uint8_t>(row[x], 16);
      l.level[static_cast<size_t>(y) * l.width + x] = v;
    }
  }
  return l;
}

// Calls f(x, y, level, tx, ty) for every covered box pixel (cell x, y) and every cell
// pixel tx, ty its edge reaches, body pixels row by row.
template <class F>
void SpreadEdge(const Levels& l, const std::vector<Offset>& offsets, const CellTarget& cell, F&& f) {
  for (int y = 0; y < l.height; ++y) {
    for (int x = 0; x < l.width; ++x) {
      const uint8_t v = l.At(x, y);
      if (v == 0) continue;
      const int cx = x + l.shift, cy = y + l.shift;
      for (const Offset& o : offsets) {
        const int tx = cx + o.dx, ty = cy + o.dy;
        if (cell.Inside(tx, ty)) f(v, tx, ty);
      }
    }
  }
}

// Software cache, one byte per pixel: type 1 body 1 and edge 2; type 2 coverage
// level - 1; type 3 body coverage in the low nibble and the strongest reaching body
// coverage in the high nibble.
void WriteSoftBytes(const FontRecord& r, const Levels& l, const CellTarget& cell) {
  const bool edged = (r.FontType & kFontTypeEdged) != 0;
  const bool grey = (r.FontType & kFontTypeAntialiased) != 0;
  for (int y = 0; y < l.height; ++y) {
    for (int x = 0; x < l.width; ++x) {
      const uint8_t v = l.At(x, y);
      if (v == 0) continue;
      *cell.At(x + l.shift, y + l.shift) = grey ? static_cast<uint8_t>(v - 1) : 1;
    }
  }
  if (!edged) return;
  const std::vector<Offset> offsets = EdgeOffsets(r.EdgeSize);
  if (grey) {
    SpreadEdge(l, offsets, cell, [&](uint8_t v, int tx, int ty) {
      uint8_t* p = cell.At(tx, ty);
      const int edge = std::max(*p >> 4, v - 1);
      *p = static_cast<uint8_t>((*p & 0x0F) | edge << 4);
    });
  } else {
    SpreadEdge(l, offsets, cell, [&](uint8_t, int tx, int ty) {
      uint8_t* p = cell.At(tx, ty);
      if (*p != 1) *p = 2;
    });
  }
}

// Texture cache: coverage in alpha. Monochrome pixels are opaque white; a grey level v
// of 1 to 16 is (v << (alpha shift + alpha width - 4)) - 1, level 0 white at alpha 0.
struct TexelValues {
  uint32_t opaque, white0;
  int levelShift;
  uint32_t Level(int v) const {
    return v == 0 ? white0 : static_cast<uint32_t>((uint64_t{static_cast<uint32_t>(v)} << levelShift) - 1);
  }
};

void WriteTexels(const FontRecord& r, const Levels& l, const CellTarget& body, const CellTarget& edge) {
  const PixelFormatDesc& f = r.Staging.Format;
  const uint32_t colourBits = f.RedMask | f.GreenMask | f.BlueMask;
  const TexelValues t{colourBits | f.AlphaMask, colourBits, f.AlphaShift + f.AlphaWidth - 4};
  const bool edged = (r.FontType & kFontTypeEdged) != 0;
  const bool grey = (r.FontType & kFontTypeAntialiased) != 0;
  for (int y = 0; y < l.height; ++y) {
    for (int x = 0; x < l.width; ++x) {
      const uint8_t v = l.At(x, y);
      if (grey) {
        body.Put(x + l.shift, y + l.shift, t.Level(v));
      } else if (v != 0) {
        body.Put(x + l.shift, y + l.shift, t.opaque);
      }
    }
  }
  if (!edged) return;
  const std::vector<Offset> offsets = EdgeOffsets(r.EdgeSize);
  if (!grey) {
    SpreadEdge(l, offsets, edge, [&](uint8_t, int tx, int ty) { edge.Put(tx, ty, t.opaque); });
    return;
  }
  // Each covering body level l raises the edge level e to (256 - (16 - e)(16 - l)) / 16.
  std::vector<uint8_t> levels(static_cast<size_t>(edge.width) * edge.height, 0);
  SpreadEdge(l, offsets, edge, [&](uint8_t v, int tx, int ty) {
    uint8_t& e = levels[static_cast<size_t>(ty) * edge.width + tx];
    e = static_cast<uint8_t>((256 - (16 - e) * (16 - v)) / 16);
  });
  const int right = std::min(edge.width, l.width + 2 * l.shift);
  const int bottom = std::min(edge.height, l.height + 2 * l.shift);
  for (int y = 0; y < bottom; ++y)
    for (int x = 0; x < right; ++x) edge.Put(x, y, t.Level(levels[static_cast<size_t>(y) * edge.width + x]));
}

// Software type 0: the outline's rows copied whole into the cell's rows, at most the
// cache pitch of each.
void WriteSoftBits(const FontRecord& r, const Outline& o, const GlyphCell& cell) {
  if (o.blank) return;
  const int rows = std::min(o.metrics.blackBoxY, cell.Height);
  const int bytes = std::min(o.pitch, r.SoftCachePitch);
  for (int y = 0; y < rows; ++y) {
    std::memcpy(r.SoftCache + static_cast<ptrdiff_t>(r.SoftCachePitch) * (cell.Y + y), o.Row(y),
                static_cast<size_t>(bytes));
  }
}

CellTarget SoftCellTarget(const FontRecord& r, const GlyphCell& cell) {
  return {r.SoftCache + static_cast<ptrdiff_t>(r.SoftCachePitch) * cell.Y, r.SoftCachePitch, cell.Width, cell.Height,
          1};
}

CellTarget StagingCellTarget(const FontRecord& r, const GlyphCell& cell, int offsetX) {
  const BaseImage& s = r.Staging;
  const int bytes = s.Format.BytesPerPixel;
  return {s.Pixels + static_cast<ptrdiff_t>(s.Pitch) * cell.Y + static_cast<ptrdiff_t>(bytes) * (cell.X + offsetX),
          s.Pitch, cell.Width, cell.Height, bytes};
}

void ClearCell(const FontRecord& r, const GlyphCell& cell) {
  if (!r.TextureCache) {
    std::memset(r.SoftCache + static_cast<ptrdiff_t>(r.SoftCachePitch) * cell.Y, 0,
                static_cast<size_t>(r.SoftCachePitch) * cell.Height);
    return;
  }
  const int halves = (r.FontType & kFontTypeEdged) ? 2 : 1;
  for (int half = 0; half < halves; ++half) {
    const CellTarget t = StagingCellTarget(r, cell, half * r.CacheWidth);
    for (int y = 0; y < t.height; ++y) std::memset(t.At(0, y), 0, static_cast<size_t>(t.width) * t.bytes);
  }
}

// The cell's body (and edge) part of the staging image put into the cache graph.
void UploadCell(const FontRecord& r, const GlyphCell& cell) {
  const int halves = (r.FontType & kFontTypeEdged) ? 2 : 1;
  for (int half = 0; half < halves; ++half) {
    const int x = cell.X + half * r.CacheWidth;
    const QzRect rect{x, cell.Y, x + cell.Width, cell.Y + cell.Height};
    ReloadGraphPixels(&r.Staging, nullptr, &rect, x, cell.Y, r.CacheGraph, 0, nullptr);
  }
}

int16_t Narrow(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// Takes the entry that is next in the ring for one character and renders it there.
GlyphCacheEntry* RenderOne(FontRecord& r, const GlyphCharRecord& c, plat::GlyphFormat format) {
  const int index = r.NextEntry;
  GlyphCacheEntry& e = r.Entries[index];
  if (e.InUse && e.CodeSlot != nullptr) {
    e.CodeSlot->Cached = 0;
    e.CodeSlot->Entry = 0;
  }
  e.InUse = 0;
  e.CodeSlot = nullptr;
  GlyphCodeSlot& slot = r.Codes[GlyphTableKey(c)];
  // A code rendered again gives up the entry it had.
  if (slot.Cached == 1) {
    r.Entries[slot.Entry].InUse = 0;
    r.Entries[slot.Entry].CodeSlot = nullptr;
  }

  const GlyphCell cell = GlyphCellOfSlot(r, e.CacheSlot);
  ClearCell(r, cell);

  Outline o;
  const bool fetched = FetchGlyph(*r.Font, c, format, o);
  const int edge = (r.FontType & kFontTypeEdged) ? r.EdgeSize : 0;
  e.OriginX = Narrow(o.metrics.originX);
  e.OffsetY = Narrow(r.Font->Metrics().ascent - o.metrics.originY);
  if (fetched) {
    e.Advance = Narrow(o.metrics.cellIncX + 2 * edge);
    e.BoxWidth = Narrow((o.blank ? 0 : o.metrics.blackBoxX) + 2 * edge);
    e.BoxHeight = Narrow((o.blank ? 0 : o.metrics.blackBoxY) + 2 * edge);
  } else {
    e.OriginX = e.OffsetY = e.Advance = e.BoxWidth = e.BoxHeight = 0;
  }
  // A box larger than its cell is drawn only as far as the cell reaches.
  e.BoxWidth = std::min<int16_t>(e.BoxWidth, Narrow(cell.Width));
  e.BoxHeight = std::min<int16_t>(e.BoxHeight, Narrow(cell.Height));

  if (r.TextureCache) {
    const Levels l = ReadLevels(o, format, edge, cell.Width, cell.Height);
    WriteTexels(r, l, StagingCellTarget(r, cell, 0), StagingCellTarget(r, cell, r.CacheWidth));
    UploadCell(r, cell);
  } else if (r.FontType == 0) {
    WriteSoftBits(r, o, cell);
  } else {
    WriteSoftBytes(r, ReadLevels(o, format, edge, cell.Width, cell.Height), SoftCellTarget(r, cell));
  }

  slot.Cached = 1;
  slot.Entry = index;
  e.CodeSlot = &slot;
  e.InUse = 1;
  r.NextEntry = index + 1 >= r.GlyphCount ? 0 : index + 1;
  return &e;
}

}  // namespace

const uint8_t* GlyphEdgeMask(int edgeSize) {
  const EdgeMaskTables& t = EdgeMasks();
  return edgeSize >= 1 && edgeSize <= 4 ? t.Small[edgeSize] : t.Square;
}

GlyphCell GlyphCellOfSlot(const FontRecord& font, int slot) {
  const int cell = font.CellSize;
  if (!font.TextureCache) return {0, slot * cell, cell, cell};
  const int x = slot / font.CellsPerColumn * cell + 1;
  const int y = slot % font.CellsPerColumn * cell + 1;
  return {x, y, std::clamp(font.CacheWidth - x, 0, cell), std::clamp(font.CacheHeight - y, 0, cell)};
}

GlyphCacheEntry* RenderGlyphToCache(int handle, int count, const GlyphCharRecord* chars) {
  FontRecord* r = FontRecordFromHandle(handle);
  if (r == nullptr || count <= 0 || chars == nullptr) return nullptr;
  const plat::GlyphFormat format =
      (r->FontType & kFontTypeAntialiased) ? plat::GlyphFormat::Gray17 : plat::GlyphFormat::Mono1;
  GlyphCacheEntry* last = nullptr;
  for (int i = 0; i < count; ++i) last = RenderOne(*r, chars[i], format);
  return last;
}

int PrepareStringGlyphs(int byteLimit, const char* string, int handle, GlyphCharRecord* records, int* count) {
  FontRecord* r = FontRecordFromHandle(handle);
  if (r == nullptr) return -1;
  if (count != nullptr) *count = 0;
  if (string == nullptr) return 0;
  const size_t length = byteLimit < 0 ? std::strlen(string) : strnlen(string, static_cast<size_t>(byteLimit));

  GlyphCharRecord* collected = g_collected;
  if (length > static_cast<size_t>(kStaticStringBytes)) {
    collected = static_cast<GlyphCharRecord*>(QZ_ALLOC(length * sizeof(GlyphCharRecord)));
    if (collected == nullptr) return WriteLog("文字列描画用のメモリの確保に失敗しました\n");
  }

  int characters = 0, fresh = 0;
  for (size_t i = 0; i < length;) {
    GlyphCharRecord c{static_cast<uint8_t>(string[i]), 0, 0};
    if (i + 1 < length && IsLeadByte(string + i, r->CharSetCode)) {
      c.Second = static_cast<uint8_t>(string[i + 1]);
      i += 2;
    } else {
      i += 1;
    }
    records[characters++] = c;
    GlyphCodeSlot& slot = r->Codes[GlyphTableKey(c)];
    if (slot.Cached == 0 && fresh < r->GlyphCount) {
      slot.Cached = kCollectedMark;
      collected[fresh++] = c;
    }
  }
  for (int i = 0; i < fresh; ++i) r->Codes[GlyphTableKey(collected[i])].Cached = 0;
  if (fresh > 0) RenderGlyphToCache(handle, fresh, collected);

  if (collected != g_collected) QZ_FREE(collected);
  if (count != nullptr) *count = characters;
  return 0;
}
