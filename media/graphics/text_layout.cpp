// Laying out and measuring a string over the glyph cache, and drawing each glyph: from
// the software cache straight into a software image, from the texture cache through
// the draw calls.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "media/core/log.h"
#include "media/core/memory.h"
#include "media/graphics/draw_calls.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/glyph_cache.h"
#include "media/graphics/glyph_pixels.h"

namespace {

constexpr int kFontTypeEdged = 1;
// Strings up to this many bytes keep their character records in static scratch.
constexpr int kStaticStringBytes = 256;

GlyphCharRecord g_records[kStaticStringBytes];

// The text and edge colours multiplied by the draw state's bright colour: as colour
// values of the screen format without alpha bits, and as opaque ARGB for the device.
struct TextColours {
  uint32_t text, edge;
  uint32_t textArgb, edgeArgb;
};

void Brighten(uint32_t value, uint32_t channels, uint32_t* out, uint32_t* argb) {
  const uint32_t bright = g_drawState.BrightColor;
  int r, g, b;
  SplitColorValue(value, &r, &g, &b);
  r = r * static_cast<int>((bright >> 16) & 0xFF) / 255;
  g = g * static_cast<int>((bright >> 8) & 0xFF) / 255;
  b = b * static_cast<int>(bright & 0xFF) / 255;
  *out = ComposeColorValue(r, g, b) & channels;
  *argb = 0xFF000000u | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

// The bits a colour value sets outside its channels are those of black.
uint32_t ColourChannels() { return ComposeColorValue(255, 255, 255) & ~ComposeColorValue(0, 0, 0); }

TextColours BrightenColours(uint32_t colour, uint32_t edgeColour) {
  const uint32_t channels = ColourChannels();
  TextColours c{};
  Brighten(colour, channels, &c.text, &c.textArgb);
  Brighten(edgeColour, channels, &c.edge, &c.edgeArgb);
  return c;
}

// --- software cache: cells written into a software image ---

class SoftGlyphWriter {
 public:
  SoftGlyphWriter(const FontRecord& r, RASTERIMG* dst, const QzRect* clip, int transFlag, const TextColours& c)
      : font_(r), dst_(dst), trans_(transFlag != 0), colour_(c.text) {
    if (!IsRasterImgValid(dst) || clip == nullptr) return;
    const RasterImgBlock* block = dst->Block;
    const int depth = QueryColorDepth();
    bytes_ = RasterImgBytesPerPixel(block);
    const bool kindFits = (depth == 8 && block->Kind == 2) || (depth == 16 && block->Kind == 0) ||
                          (depth == 32 && block->Kind == 1);
    const bool alphaForm = block->AlphaFlag != 0;
    const int alphaShift = block->Kind == 0 ? 16 : 24;
    // Grey levels need somewhere to put their alpha.
    const bool grey = (r.FontType & 2) != 0;
    if (!kindFits || (grey && bytes_ != 4)) return;
    clip_ = *clip;
    const QzRect whole{0, 0, dst->Width, dst->Height};
    ClipRect(&clip_, &whole);
    if (r.FontType == 0) {
      if (alphaForm) colour_ |= 255u << alphaShift;
    } else {
      glyphpx::BuildGlyphPixelTable(r.FontType, c.text, c.edge, *RasterImgPixelFormat(block->Kind, 0, 0),
                                    alphaShift, alphaForm, table_);
    }
    usable_ = true;
  }

  void Draw(const GlyphCacheEntry& e, int x, int y) {
    if (!usable_) return;
    const GlyphCell cell = GlyphCellOfSlot(font_, e.CacheSlot);
    QzRect area{x, y, x + e.BoxWidth, y + e.BoxHeight};
    ClipRect(&area, &clip_);
    if (area.right <= area.left || area.bottom <= area.top) return;
    RasterImgBlock* block = dst_->Block;
    const glyphpx::CellSpan span{
        font_.SoftCache + static_cast<ptrdiff_t>(font_.SoftCachePitch) * (cell.Y + area.top - y),
        font_.SoftCachePitch,
        area.left - x,
        dst_->Pixels + block->Pitch * area.top + static_cast<ptrdiff_t>(bytes_) * area.left,
        block->Pitch,
        area.right - area.left,
        area.bottom - area.top,
        area.left,
        dst_->Width - area.left};
    if (font_.FontType == 0) {
      Dispatch(span, [&]<int B, bool T>(const glyphpx::CellSpan& s) { glyphpx::WalkBits<B, T>(s, colour_); });
    } else {
      Dispatch(span, [&]<int B, bool T>(const glyphpx::CellSpan& s) { glyphpx::WalkBytes<B, T>(s, table_); });
    }
    InvalidateRasterImgPlanes(block);
  }

 private:
  template <class F>
  void Dispatch(const glyphpx::CellSpan& s, F&& walk) {
    switch (bytes_ * 2 + (trans_ ? 1 : 0)) {
      case 2: walk.template operator()<1, false>(s); break;
      case 3: walk.template operator()<1, true>(s); break;
      case 4: walk.template operator()<2, false>(s); break;
      case 5: walk.template operator()<2, true>(s); break;
      case 8: walk.template operator()<4, false>(s); break;
      case 9: walk.template operator()<4, true>(s); break;
      default: break;
    }
  }

  const FontRecord& font_;
  RASTERIMG* dst_;
  bool trans_;
  bool usable_ = false;
  int bytes_ = 0;
  QzRect clip_{};
  uint32_t colour_;
  uint32_t table_[256];
};

// --- texture cache: cells drawn from the cache graph ---

// While a string is drawn, the blend image is off (glyphs are not weighted by it) and the
// bright colour carries the colours: each glyph's edge cell is drawn from the edge graph
// in the edge colour, then its body cell from the cache graph in the text colour. Both
// come back afterwards.
class TextureGlyphDrawer {
 public:
  TextureGlyphDrawer(const FontRecord& r, const TextColours& c, bool active) : font_(r), colours_(c) {
    if (!active) return;
    active_ = true;
    savedBright_ = g_drawState.BrightColor;
    savedBlendImage_ = g_drawState.BlendImage;
    savedPosition_ = g_drawState.BlendBorderPosition;
    savedRange_ = g_drawState.BlendBorderRange;
    if (savedBlendImage_ != -1) SetBlendImage(-1, savedPosition_, savedRange_);
  }
  ~TextureGlyphDrawer() {
    if (!active_) return;
    SetBrightPacked(savedBright_);
    if (savedBlendImage_ != -1) SetBlendImage(savedBlendImage_, savedPosition_, savedRange_);
  }
  TextureGlyphDrawer(const TextureGlyphDrawer&) = delete;
  TextureGlyphDrawer& operator=(const TextureGlyphDrawer&) = delete;

  void Draw(const GlyphCacheEntry& e, int x, int y) {
    const GlyphCell cell = GlyphCellOfSlot(font_, e.CacheSlot);
    if (font_.FontType & kFontTypeEdged) {
      SetBrightPacked(colours_.edgeArgb & 0xFFFFFFu);
      DrawGraphPart(x, y, cell.X, cell.Y, e.BoxWidth, e.BoxHeight, font_.EdgeGraph, 1, 0);
    }
    SetBrightPacked(colours_.textArgb & 0xFFFFFFu);
    DrawGraphPart(x, y, cell.X, cell.Y, e.BoxWidth, e.BoxHeight, font_.CacheGraph, 1, 0);
  }

 private:
  const FontRecord& font_;
  TextColours colours_;
  bool active_ = false;
  uint32_t savedBright_ = 0;
  int savedBlendImage_ = -1, savedPosition_ = 0, savedRange_ = 0;
};

bool IsSpace(const GlyphCharRecord& c) {
  return (c.First == 0x20 && c.Second == 0) || (c.First == 0x81 && c.Second == 0x40);
}

}  // namespace

uint32_t BrightenedTextColour(uint32_t colour) {
  uint32_t value, argb;
  Brighten(colour, ColourChannels(), &value, &argb);
  return value;
}

namespace {

int ClampToInt(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX)); }

// A glyph is drawn only where its box meets the clip rectangle (or, without one, where
// the box's ends are ints): one wholly outside would draw nothing, and the draw calls
// take its corners as ints.
bool Reaches(int64_t gx, int64_t gy, const GlyphCacheEntry& e, const QzRect* clip) {
  const int64_t right = gx + e.BoxWidth, bottom = gy + e.BoxHeight;
  if (clip == nullptr) return gx >= INT_MIN && gy >= INT_MIN && right <= INT_MAX && bottom <= INT_MAX;
  return gx < clip->right && right > clip->left && gy < clip->bottom && bottom > clip->top;
}

// The layout itself; ink, when given, gets the rectangle the glyph boxes that would be
// drawn cover, relative to x, y (empty when there are none).
int Layout(int drawFlag, int x, int y, uint32_t colour, RASTERIMG* dst, const QzRect* clip, int transFlag,
           int handle, uint32_t edgeColour, const char* string, int byteLimit, int* width, int* height,
           QzRect* ink) {
  FontRecord* r = FontRecordFromHandle(handle);
  if (r == nullptr) return -1;
  if (width != nullptr) *width = 0;
  if (height != nullptr) *height = r->LineHeight;
  if (ink != nullptr) *ink = QzRect{0, 0, 0, 0};
  if (string == nullptr || string[0] == 0) return 0;
  const bool draw = drawFlag != 0;
  const TextColours colours = draw ? BrightenColours(colour, edgeColour) : TextColours{};

  const size_t length = byteLimit < 0 ? std::strlen(string) : strnlen(string, static_cast<size_t>(byteLimit));
  GlyphCharRecord* records = g_records;
  if (length > static_cast<size_t>(kStaticStringBytes)) {
    records = static_cast<GlyphCharRecord*>(QZ_ALLOC(length * sizeof(GlyphCharRecord)));
    if (records == nullptr) return WriteLog("文字列描画用のメモリの確保に失敗しました\n");
  }
  auto release = [&] {
    if (records != g_records) QZ_FREE(records);
  };
  int count = 0;
  if (PrepareStringGlyphs(byteLimit, string, handle, records, &count) != 0) {
    release();
    return -1;
  }

  SoftGlyphWriter soft(*r, draw && !r->TextureCache ? dst : nullptr, clip, transFlag, colours);
  TextureGlyphDrawer texture(*r, colours, draw && r->TextureCache);
  // The pen and each glyph's place are summed in 64 bits: a string may be given any
  // position an int holds, and its glyphs lie past it.
  int64_t pen = 0;
  bool inked = false;
  for (int i = 0; i < count; ++i) {
    const GlyphCharRecord& c = records[i];
    const GlyphCodeSlot& slot = r->Codes[GlyphTableKey(c)];
    const GlyphCacheEntry* e = slot.Cached == 1 ? &r->Entries[slot.Entry] : nullptr;
    // More new characters than the cache holds: the rest come one by one, each taking
    // the place of the oldest glyph.
    if (e == nullptr) e = RenderGlyphToCache(handle, 1, &c);
    if (e == nullptr) {
      WriteLogFormat("テキストキャッシュの作成に失敗しました");
      release();
      return -1;
    }
    if (!IsSpace(c) && (e->BoxWidth != 0 || e->BoxHeight != 0)) {
      const int64_t left = pen + e->OriginX, top = e->OffsetY;
      if (!draw) {
        if (ink != nullptr) {
          const QzRect box{ClampToInt(left), ClampToInt(top), ClampToInt(left + e->BoxWidth),
                           ClampToInt(top + e->BoxHeight)};
          *ink = inked ? QzRect{std::min(ink->left, box.left), std::min(ink->top, box.top),
                                std::max(ink->right, box.right), std::max(ink->bottom, box.bottom)}
                       : box;
          inked = true;
        }
      } else if (const int64_t gx = x + left, gy = y + top; Reaches(gx, gy, *e, clip)) {
        if (r->TextureCache) {
          texture.Draw(*e, static_cast<int>(gx), static_cast<int>(gy));
        } else {
          soft.Draw(*e, static_cast<int>(gx), static_cast<int>(gy));
        }
      }
    }
    pen += e->Advance + r->CharSpacing;
  }
  release();
  const int total = ClampToInt(pen);
  if (width != nullptr) *width = total;
  return total;
}

}  // namespace

int LayoutCachedString(int drawFlag, int x, int y, uint32_t colour, RASTERIMG* dst, const QzRect* clip,
                       int transFlag, int handle, uint32_t edgeColour, const char* string, int byteLimit,
                       int* width, int* height) {
  return Layout(drawFlag, x, y, colour, dst, clip, transFlag, handle, edgeColour, string, byteLimit, width, height,
                nullptr);
}

int MeasureCachedStringInk(int handle, const char* string, int* width, int* height, QzRect* ink) {
  return Layout(0, 0, 0, 0, nullptr, nullptr, 1, handle, 0, string, -1, width, height, ink);
}
