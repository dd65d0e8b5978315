// The font table: making a font with its cache geometry, releasing it, and the queries
// and setters on a handle.
#include "media/graphics/font_handles.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "media/core/library_state.h"
#include "media/core/log.h"
#include "media/core/memory.h"
#include "media/core/utils.h"
#include "media/core/window.h"
#include "media/graphics/draw_calls.h"
#include "media/graphics/draw_target.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/graph_handles.h"
#include "media/graphics/graph_settings.h"
#include "media/platform/font.h"

FontTable g_fontTable;

namespace {

constexpr int kFontTypeEdged = 1;
constexpr int kFontTypeAntialiased = 2;
// The face every font without a face name asks for first.
constexpr char kDefaultFaceName[] = "ＭＳ ゴシック";
// The side of the texture cache before it grows, and the fewest glyphs it holds.
constexpr int kTextureCacheSide = 512;
constexpr int kFewestTextureGlyphs = 10;
// The software cache holds about this many pixels of cells, and at least 20 glyphs.
constexpr int64_t kSoftCachePixels = 327680;
constexpr int kFewestSoftGlyphs = 20;

int g_textureCacheOverride = -1;

int SlotOf(int handle) { return handle & 0xFFFF; }

int HandleOf(uint32_t check, int slot) {
  return static_cast<int>(((check | 0x2000u) << 16) | static_cast<uint32_t>(slot));
}

int RoundUp8(int v) { return (v + 7) / 8 * 8; }

// The font of the layer, tried as the record asks: with a face name, its own character
// set, then the default set, then Shift-JIS; without one, the default face with its own
// set, the default face with the default set upright, then any face with the default set
// upright. Null when every try fails (logged).
std::unique_ptr<plat::Font> OpenRecordFont(const FontRecord& r) {
  const int weight = static_cast<int>(std::clamp<int64_t>(int64_t{r.Thickness} * 100, 0, 1000));
  const bool italic = r.Italic != 0;
  const int charset = FontCharsetOfCode(r.CharSetCode);
  std::unique_ptr<plat::Font> font;
  if (r.FaceName[0] != 0) {
    for (int set : {charset, plat::kDefaultCharset, plat::kShiftJisCharset}) {
      font = plat::OpenFont(r.FaceName, r.Size, weight, italic, set);
      if (font) return font;
    }
    WriteLog("指定のフォントの作成に失敗しました\n");
    return nullptr;
  }
  font = plat::OpenFont(kDefaultFaceName, r.Size, weight, italic, charset);
  if (!font) font = plat::OpenFont(kDefaultFaceName, r.Size, weight, false, plat::kDefaultCharset);
  if (!font) font = plat::OpenFont("", r.Size, weight, false, plat::kDefaultCharset);
  if (!font) WriteLog("フォントの作成に失敗しました\n");
  return font;
}

// The texture cache: a square of 512 that grows, its shorter side first, until it holds
// ten cells.
void LayOutTextureCache(FontRecord& r) {
  int width = kTextureCacheSide, height = kTextureCacheSide;
  int64_t count = int64_t{width / r.CellSize} * (height / r.CellSize);
  while (count < kFewestTextureGlyphs) {
    if (width <= height) {
      width *= 2;
    } else {
      height *= 2;
    }
    count = int64_t{height / r.CellSize} * (width / r.CellSize);
  }
  r.CacheWidth = width;
  r.CacheHeight = height;
  r.GlyphCount = static_cast<int32_t>(std::min<int64_t>(count, kMaxCachedGlyphs));
  r.CellsPerColumn = height / r.CellSize;
  r.CacheLost = 1;
}

// The staging image: the cache graph's size and 16-bit format, zeroed. False when its
// pixels cannot be had (logged).
bool MakeStagingImage(FontRecord& r) {
  const bool antialiased = (r.FontType & kFontTypeAntialiased) != 0;
  const PixelFormatDesc* format = PixelFormatForGraphFlags(antialiased ? 1 : 0, antialiased ? 0 : 1, 0, 0);
  r.Staging.Format = *format;
  r.Staging.Width = (r.FontType & kFontTypeEdged) ? r.CacheWidth * 2 : r.CacheWidth;
  r.Staging.Height = r.CacheHeight;
  r.Staging.Pitch = format->BytesPerPixel * r.Staging.Width;
  r.Staging.MipCount = 0;
  const int64_t bytes = int64_t{r.Staging.Pitch} * r.Staging.Height;
  r.Staging.Pixels = static_cast<uint8_t*>(QZ_ALLOC_ZEROED(static_cast<size_t>(bytes)));
  if (r.Staging.Pixels == nullptr) {
    WriteLog("文字キャッシュ基本イメージ用のメモリの確保に失敗しました\n");
    return false;
  }
  return true;
}

// The software cache: one column of cells, 1 bit per pixel for plain fonts, a byte for
// the others. False when its bitmap cannot be had (logged).
bool MakeSoftCache(FontRecord& r) {
  r.SoftCacheBits = r.FontType == 0 ? 1 : 8;
  const int64_t cell = r.CellSize;
  const int64_t count = std::clamp<int64_t>(kSoftCachePixels / (cell * cell), kFewestSoftGlyphs, kMaxCachedGlyphs);
  r.GlyphCount = static_cast<int32_t>(count);
  r.CacheWidth = r.CellSize;
  r.CacheHeight = static_cast<int32_t>(count * cell);
  r.CellsPerColumn = r.GlyphCount;
  r.SoftCachePitch = static_cast<int32_t>((cell * r.SoftCacheBits + 7) / 8);
  const int64_t bytes = int64_t{r.CacheHeight} * r.SoftCachePitch;
  r.SoftCache = static_cast<uint8_t*>(QZ_ALLOC_ZEROED(static_cast<size_t>(bytes)));
  if (r.SoftCache == nullptr) {
    WriteLogFormat("フォントのキャッシュ用メモリの確保に失敗しました in CreateFontHandle");
    return false;
  }
  return true;
}

// A font half made: released through its slot with check number 0, so that whatever it
// holds so far goes with it.
int DiscardHalfMadeFont(FontRecord& r, int slot) {
  r.Check = 0;
  ReleaseFontHandle(HandleOf(0, slot));
  return -1;
}

}  // namespace

int FontCharsetOfCode(int code) {
  static constexpr int kCharsets[] = {plat::kDefaultCharset, plat::kShiftJisCharset, plat::kHangeulCharset,
                                      plat::kChineseBig5Charset, plat::kGb2312Charset};
  return code >= 0 && code <= 4 ? kCharsets[code] : plat::kDefaultCharset;
}

void ForceFontTextureCacheForTest(int flag) { g_textureCacheOverride = flag; }

// --- making and releasing ---

int CreateFontHandle(const char* face, int size, int thickness, int fontType, int charSetCode, int edgeSize,
                     int italic, int slot, int check) {
  // Once the window is going, no font is made (the graphics end re-makes the default one).
  if (g_mainWindow.destroyed) return -1;

  if (fontType == -1) fontType = 0;
  fontType &= kFontTypeEdged | kFontTypeAntialiased;
  if (edgeSize > 1) fontType |= kFontTypeEdged;
  if (size == -1) size = 16;
  if (thickness == -1) thickness = 6;
  if (edgeSize == -1) edgeSize = 1;
  if (charSetCode == -1) charSetCode = g_charSetKind;
  if (charSetCode < 0 || charSetCode > 4) charSetCode = 0;
  // A slot or check number the table cannot hold, or an outline wider than any glyph,
  // names no font.
  if (slot < -1 || slot >= kMaxFontHandles || check < -1 || check > 0x7FF) return -1;
  if (edgeSize < 0 || edgeSize > kMaxFontEdgeSize) return -1;

  FontTable& t = g_fontTable;
  if (slot == -1) {
    slot = 0;
    while (slot < kMaxFontHandles && t.Slots[slot] != nullptr) ++slot;
    if (slot == kMaxFontHandles) {
      WriteLogFormat("作成できるフォントハンドル数 %d の限界を超えました", kMaxFontHandles);
      return -1;
    }
  } else if (t.Slots[slot] != nullptr) {
    return -1;
  }

  void* memory = QZ_ALLOC_ZEROED(sizeof(FontRecord));
  if (memory == nullptr) return WriteLog("フォント管理用メモリ領域の確保に失敗しました\n");
  auto* r = static_cast<FontRecord*>(memory);
  t.Slots[slot] = r;
  r->CacheGraph = -1;
  r->EdgeGraph = -1;
  if (QueryColorDepth() == 8) fontType &= ~kFontTypeAntialiased;
  r->EdgeSize = edgeSize;
  r->FontType = fontType;
  r->Size = size;
  r->Thickness = thickness;
  r->Italic = italic;
  r->CharSpacing = 0;
  if (check == -1) {
    r->Check = t.NextCheck;
    t.NextCheck = (t.NextCheck + 1) & 0x7FF;
  } else {
    r->Check = static_cast<uint32_t>(check);
  }
  r->TextureCache = g_textureCacheOverride != -1 ? g_textureCacheOverride : (GetRenderingPathInUse() == 1 ? 1 : 0);
  // A name longer than the field is cut on a character boundary.
  CopyStringBounded(r->FaceName, face != nullptr ? face : "", kFontFaceNameSize);
  r->CharSetCode = charSetCode;

  std::unique_ptr<plat::Font> font = OpenRecordFont(*r);
  if (!font) return DiscardHalfMadeFont(*r, slot);
  r->Font = font.release();

  const plat::FontMetrics metrics = r->Font->Metrics();
  const bool edged = (fontType & kFontTypeEdged) != 0;
  int cell = RoundUp8(metrics.maxCharWidth + 2 + (edged ? 2 * edgeSize : 0));
  int line = metrics.height + (edged ? 2 * edgeSize : 0);
  if (line % 2 != 0) ++line;
  if (cell < line) cell = line;
  r->CellSize = cell;
  r->LineHeight = line;

  const int handle = HandleOf(r->Check, slot);
  if (r->TextureCache) {
    LayOutTextureCache(*r);
    if (CreateFontCacheGraph(handle) != 0) {
      WriteLog("テクスチャ文字キャッシュの作成に失敗しました\n");
      r->TextureCache = 0;
    } else if (!MakeStagingImage(*r)) {
      return DiscardHalfMadeFont(*r, slot);
    }
  }
  if (!r->TextureCache && !MakeSoftCache(*r)) return DiscardHalfMadeFont(*r, slot);

  ClearFontGlyphCache(handle);
  r->LostFlag = nullptr;
  return handle;
}

int ReleaseFontHandle(int handle) {
  FontRecord* r = FontRecordFromHandle(handle);
  if (r == nullptr) return -1;
  delete r->Font;
  if (r->SoftCache != nullptr) QZ_FREE(r->SoftCache);
  if (r->CacheGraph >= 0) {
    DeleteGraphHandle(r->CacheGraph);
    if (r->EdgeGraph >= 0) DeleteGraphHandle(r->EdgeGraph);
  }
  if (r->Staging.Pixels != nullptr) QZ_FREE(r->Staging.Pixels);
  if (r->LostFlag != nullptr) *r->LostFlag = 1;
  QZ_FREE(r);
  g_fontTable.Slots[SlotOf(handle)] = nullptr;
  return 0;
}

FontRecord* FontRecordFromHandle(int handle) {
  if (handle < 0 || (handle & 0x78000000) != kFontHandleType) return nullptr;
  const int slot = SlotOf(handle);
  if (slot >= kMaxFontHandles) return nullptr;
  FontRecord* r = g_fontTable.Slots[slot];
  if (r == nullptr || (r->Check << 16) != (static_cast<uint32_t>(handle) & 0x07FF0000u)) return nullptr;
  return r;
}

int IsFontHandleValid(int handle) { return FontRecordFromHandle(handle) != nullptr ? 1 : 0; }

// --- queries and setters ---

int GetFontHandleSize(int handle) {
  const FontRecord* r = FontRecordFromHandle(handle);
  return r != nullptr ? r->Size : -1;
}

int GetFontFaceAndSize(char* face, int* size, int* thickness, int handle) {
  const FontRecord* r = FontRecordFromHandle(handle);
  if (r == nullptr) return -1;
  if (face != nullptr) CopyStringBounded(face, r->FaceName, kFontFaceNameSize);
  if (size != nullptr) *size = r->Size;
  if (thickness != nullptr) *thickness = r->Thickness;
  return 0;
}

int SetFontCharSpacing(int spacing, int handle) {
  FontRecord* r = FontRecordFromHandle(handle);
  if (r == nullptr) return -1;
  r->CharSpacing = spacing;
  return 0;
}

int AttachFontLostFlag(int handle, int32_t* flag) {
  FontRecord* r = FontRecordFromHandle(handle);
  if (r == nullptr) return -1;
  r->LostFlag = flag;
  if (flag != nullptr) *flag = 0;
  return 0;
}

// --- the glyph cache's storage ---

int CreateFontCacheGraph(int handle) {
  FontRecord* r = FontRecordFromHandle(handle);
  if (r == nullptr) return -1;
  if (r->CacheLost != 1) return 0;
  r->CacheLost = 0;
  const bool antialiased = (r->FontType & kFontTypeAntialiased) != 0;
  const bool edged = (r->FontType & kFontTypeEdged) != 0;
  const int savedAlpha = GetBlankGraphAlpha();
  const int savedAlphaTest = GetNewGraphAlphaTest();
  const int savedDepth = GetNewGraphBitDepth();
  SetBlankGraphAlpha(antialiased ? 1 : 0);
  SetNewGraphAlphaTest(antialiased ? 0 : 1);
  SetNewGraphBitDepth(16);
  r->CacheGraph = MakeBlankGraph(edged ? r->CacheWidth * 2 : r->CacheWidth, r->CacheHeight);
  r->EdgeGraph = -1;
  if (r->CacheGraph != -1 && edged) {
    r->EdgeGraph = MakeSubGraph(r->CacheWidth, 0, r->CacheWidth, r->CacheHeight, r->CacheGraph);
  }
  SetBlankGraphAlpha(savedAlpha);
  SetNewGraphAlphaTest(savedAlphaTest);
  SetNewGraphBitDepth(savedDepth);
  if (r->CacheGraph == -1) return -1;
  AttachGraphLostFlag(r->CacheGraph, &r->CacheLost);
  FillGraphColor(r->CacheGraph, 255, 255, 255, 0);
  ClearFontGlyphCache(handle);
  return 0;
}

int ClearFontGlyphCache(int handle) {
  FontRecord* r = FontRecordFromHandle(handle);
  if (r == nullptr) return -1;
  std::memset(static_cast<void*>(r->Codes), 0, sizeof r->Codes);
  std::memset(static_cast<void*>(r->Entries), 0, sizeof r->Entries);
  for (int i = 0; i < r->GlyphCount; ++i) r->Entries[i].CacheSlot = i;
  r->Entries[r->GlyphCount].CacheSlot = -1;
  r->NextEntry = 0;
  return 0;
}
