// The software present and its converter. A present is one pass over the destination
// rows that the client area keeps; each row takes one source row through a column map,
// or copies the row above when both take the same source row (the doubled and scaled
// screens). Rows are converted by one of a few loops chosen once per present: a copy
// where the layouts agree, the widening or narrowing between R5G6B5 and X8R8G8B8, and a
// general loop for any other layout the window may have.
#include "media/platform/screen_present.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plat {
namespace {

// A channel mask as its place and width.
struct Channel {
  int shift = 0;
  int width = 0;
};

Channel ChannelOf(uint32_t mask) {
  Channel c;
  if (mask == 0) return c;
  while ((mask & 1u) == 0) {
    mask >>= 1;
    ++c.shift;
  }
  while ((mask & 1u) != 0) {
    mask >>= 1;
    ++c.width;
  }
  return c;
}

// An 8-bit value at a channel's width: cut from the top when narrower, repeated into
// the low bits when wider.
uint32_t Place(uint32_t v8, const Channel& c) {
  if (c.width == 0) return 0;
  uint32_t v = c.width <= 8 ? v8 >> (8 - c.width) : (v8 << (c.width - 8)) | (v8 >> (16 - c.width));
  return v << c.shift;
}

uint32_t Widen565(uint32_t v) {
  const uint32_t r = (v >> 11) & 31u, g = (v >> 5) & 63u, b = v & 31u;
  return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

// A row of R5G6B5 pixels widened. Eight pixels at a time the channels are widened in
// 16-bit lanes (red alone, green and blue together) and interleaved into X8R8G8B8: half
// the work of widening in 32-bit lanes, which keeps the 16-bit present near the speed of
// the 32-bit one's plain copy.
void WidenRow(const uint8_t* src, uint8_t* dst, int count) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i f8 = _mm_set1_epi16(0xF8), fc = _mm_set1_epi16(0xFC);
  const __m128i three = _mm_set1_epi16(0x03), seven = _mm_set1_epi16(0x07);
  for (; i + 8 <= count; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * static_cast<ptrdiff_t>(i)));
    const __m128i r = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(v, 8), f8), _mm_srli_epi16(v, 13));
    const __m128i g = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(v, 3), fc), _mm_and_si128(_mm_srli_epi16(v, 9), three));
    const __m128i b = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(v, 3), f8), _mm_and_si128(_mm_srli_epi16(v, 2), seven));
    const __m128i gb = _mm_or_si128(_mm_slli_epi16(g, 8), b);
    auto* out = reinterpret_cast<__m128i*>(dst + 4 * static_cast<ptrdiff_t>(i));
    _mm_storeu_si128(out, _mm_unpacklo_epi16(gb, r));
    _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(gb, r));
  }
#endif
  for (; i < count; ++i) {
    uint16_t v;
    std::memcpy(&v, src + 2 * static_cast<ptrdiff_t>(i), 2);
    const uint32_t w = Widen565(v);
    std::memcpy(dst + 4 * static_cast<ptrdiff_t>(i), &w, 4);
  }
}

uint16_t Narrow8888(uint32_t v) {
  return static_cast<uint16_t>(((v >> 8) & 0xF800u) | ((v >> 5) & 0x07E0u) | ((v >> 3) & 0x001Fu));
}

enum class RowKind { kCopy32, kCopy16, kWiden, kNarrow, kGeneral };

// The general loop's channels, each source value already placed in the target's layout,
// made once per present: three look-ups a pixel in place of widening and placing each
// channel. A 30-bit window (10 bits a channel) takes this loop at every present, and
// would otherwise cost many times what the others do. Indexed by the source's own channel
// values: 5, 6 and 5 bits of R5G6B5, or 8 bits.
struct PlacedChannels {
  uint32_t red[256], green[256], blue[256];
};

void PlaceChannels(bool sourceIs16, const Channel& red, const Channel& green, const Channel& blue,
                   PlacedChannels& out) {
  for (uint32_t v = 0; v < 256; ++v) {
    if (sourceIs16) {
      // The source channels widened as Widen565 widens them.
      out.red[v] = v < 32 ? Place(v << 3 | v >> 2, red) : 0;
      out.green[v] = v < 64 ? Place(v << 2 | v >> 4, green) : 0;
      out.blue[v] = v < 32 ? Place(v << 3 | v >> 2, blue) : 0;
    } else {
      out.red[v] = Place(v, red);
      out.green[v] = Place(v, green);
      out.blue[v] = Place(v, blue);
    }
  }
}

struct Plan {
  RowKind kind;
  bool identityColumns;  // destination column x takes source column x - shift
  int firstColumn, lastColumn;  // the destination columns written, last exclusive
  int columnShift;              // source column = destination column + shift, when identity
  const int* columns;           // source column of each written destination column
  const PlacedChannels* placed;  // for the general loop
  bool sourceIs16;
};

uint32_t SourcePixel(const uint8_t* row, int x, bool sixteen) {
  if (sixteen) {
    uint16_t v;
    std::memcpy(&v, row + 2 * static_cast<ptrdiff_t>(x), 2);
    return v;
  }
  uint32_t v;
  std::memcpy(&v, row + 4 * static_cast<ptrdiff_t>(x), 4);
  return v;
}

// A row of the general loop, for one source and one target pixel size.
template <typename Source, typename Target>
void GeneralRow(const Plan& p, const uint8_t* src, uint8_t* dst) {
  const PlacedChannels& c = *p.placed;
  for (int x = p.firstColumn; x < p.lastColumn; ++x) {
    const int sx = p.identityColumns ? x + p.columnShift : p.columns[x - p.firstColumn];
    Source v;
    std::memcpy(&v, src + sizeof(Source) * static_cast<ptrdiff_t>(sx), sizeof v);
    const uint32_t out = sizeof(Source) == 2 ? c.red[v >> 11] | c.green[(v >> 5) & 63u] | c.blue[v & 31u]
                                             : c.red[(v >> 16) & 0xFFu] | c.green[(v >> 8) & 0xFFu] | c.blue[v & 0xFFu];
    const auto written = static_cast<Target>(out);
    std::memcpy(dst + sizeof(Target) * static_cast<ptrdiff_t>(x), &written, sizeof written);
  }
}

// One destination row from one source row.
void ConvertRow(const Plan& p, const uint8_t* src, uint8_t* dst, int bytesPerPixel) {
  if (p.kind == RowKind::kGeneral) {
    if (p.sourceIs16) {
      bytesPerPixel == 4 ? GeneralRow<uint16_t, uint32_t>(p, src, dst) : GeneralRow<uint16_t, uint16_t>(p, src, dst);
    } else {
      bytesPerPixel == 4 ? GeneralRow<uint32_t, uint32_t>(p, src, dst) : GeneralRow<uint32_t, uint16_t>(p, src, dst);
    }
    return;
  }
  const int count = p.lastColumn - p.firstColumn;
  if (p.identityColumns) {
    const int sx = p.firstColumn + p.columnShift;
    switch (p.kind) {
      case RowKind::kCopy32:
        std::memcpy(dst + 4 * static_cast<ptrdiff_t>(p.firstColumn), src + 4 * static_cast<ptrdiff_t>(sx),
                    4 * static_cast<size_t>(count));
        return;
      case RowKind::kCopy16:
        std::memcpy(dst + 2 * static_cast<ptrdiff_t>(p.firstColumn), src + 2 * static_cast<ptrdiff_t>(sx),
                    2 * static_cast<size_t>(count));
        return;
      case RowKind::kWiden:
        WidenRow(src + 2 * static_cast<ptrdiff_t>(sx), dst + 4 * static_cast<ptrdiff_t>(p.firstColumn), count);
        return;
      case RowKind::kNarrow: {
        const auto* in = reinterpret_cast<const uint32_t*>(src) + sx;
        auto* out = reinterpret_cast<uint16_t*>(dst) + p.firstColumn;
        for (int i = 0; i < count; ++i) out[i] = Narrow8888(in[i]);
        return;
      }
      case RowKind::kGeneral:
        break;
    }
  }
  for (int i = 0; i < count; ++i) {
    const int x = p.firstColumn + i;
    const int sx = p.identityColumns ? x + p.columnShift : p.columns[i];
    const uint32_t v = SourcePixel(src, sx, p.sourceIs16);
    uint32_t out;
    switch (p.kind) {
      case RowKind::kCopy32:
      case RowKind::kCopy16:
        out = v;
        break;
      case RowKind::kWiden:
        out = Widen565(v);
        break;
      case RowKind::kNarrow:
        out = Narrow8888(v);
        break;
      case RowKind::kGeneral:  // rows of their own, above
        return;
    }
    std::memcpy(dst + static_cast<ptrdiff_t>(bytesPerPixel) * x, &out, static_cast<size_t>(bytesPerPixel));
  }
}

bool ValidRects(const ScreenImage& image, const RECT& source, const RECT& dest) {
  return image.pixels != nullptr && source.left >= 0 && source.top >= 0 && source.left < source.right &&
         source.top < source.bottom && source.right <= image.width && source.bottom <= image.height &&
         dest.left < dest.right && dest.top < dest.bottom;
}

// The destination rectangle cut to the target.
RECT Visible(const ClientPixels& target, const RECT& dest) {
  return RECT{std::max(dest.left, 0), std::max(dest.top, 0), std::min(dest.right, target.width),
              std::min(dest.bottom, target.height)};
}

}  // namespace

uint32_t ScreenPixelToRgb(ScreenPixelFormat format, uint32_t pixel) {
  return format == ScreenPixelFormat::kR5G6B5 ? Widen565(pixel & 0xFFFFu) : pixel & 0xFFFFFFu;
}

void StretchScreenImage(const ScreenImage& image, const RECT& source, const ClientPixels& target, const RECT& dest) {
  if (!ValidRects(image, source, dest) || target.pixels == nullptr) return;
  if (target.bytesPerPixel != 2 && target.bytesPerPixel != 4) return;
  const RECT visible = Visible(target, dest);
  if (visible.left >= visible.right || visible.top >= visible.bottom) return;

  const int64_t sw = source.right - source.left, sh = source.bottom - source.top;
  const int64_t dw = int64_t{dest.right} - dest.left, dh = int64_t{dest.bottom} - dest.top;
  const bool sixteen = image.format == ScreenPixelFormat::kR5G6B5;

  Plan p{};
  p.sourceIs16 = sixteen;
  const bool xrgb = target.bytesPerPixel == 4 && target.redMask == 0xFF0000u && target.greenMask == 0xFF00u &&
                    target.blueMask == 0xFFu;
  const bool rgb565 = target.bytesPerPixel == 2 && target.redMask == 0xF800u && target.greenMask == 0x07E0u &&
                      target.blueMask == 0x001Fu;
  p.kind = xrgb ? (sixteen ? RowKind::kWiden : RowKind::kCopy32)
                : rgb565 ? (sixteen ? RowKind::kCopy16 : RowKind::kNarrow) : RowKind::kGeneral;
  static thread_local PlacedChannels placed;
  if (p.kind == RowKind::kGeneral) {
    PlaceChannels(sixteen, ChannelOf(target.redMask), ChannelOf(target.greenMask), ChannelOf(target.blueMask), placed);
    p.placed = &placed;
  }
  p.firstColumn = visible.left;
  p.lastColumn = visible.right;
  p.identityColumns = sw == dw;
  p.columnShift = static_cast<int>(int64_t{source.left} - dest.left);
  static thread_local std::vector<int> columns;
  if (!p.identityColumns) {
    columns.resize(static_cast<size_t>(visible.right - visible.left));
    for (int x = visible.left; x < visible.right; ++x) {
      columns[static_cast<size_t>(x - visible.left)] =
          static_cast<int>(source.left + (int64_t{x} - dest.left) * sw / dw);
    }
    p.columns = columns.data();
  }

  auto* out = static_cast<uint8_t*>(target.pixels);
  const auto* in = static_cast<const uint8_t*>(image.pixels);
  int64_t previousRow = -1;
  for (int y = visible.top; y < visible.bottom; ++y) {
    const int64_t sy = source.top + (int64_t{y} - dest.top) * sh / dh;
    uint8_t* dstRow = out + target.pitch * y;
    if (sy == previousRow) {
      const ptrdiff_t offset = static_cast<ptrdiff_t>(target.bytesPerPixel) * visible.left;
      std::memcpy(dstRow + offset, dstRow - target.pitch + offset,
                  static_cast<size_t>(target.bytesPerPixel) * static_cast<size_t>(visible.right - visible.left));
      continue;
    }
    ConvertRow(p, in + image.pitch * sy, dstRow, target.bytesPerPixel);
    previousRow = sy;
  }
}

bool PresentScreenImage(HWND window, const ScreenImage& image, const RECT& source, const RECT& dest) {
  if (!ValidRects(image, source, dest)) return false;
  ClientPixels target;
  if (!LockWindowClientPixels(window, target)) return false;
  StretchScreenImage(image, source, target, dest);
  const RECT visible = Visible(target, dest);
  const RECT shown = visible.left < visible.right && visible.top < visible.bottom ? visible : RECT{0, 0, 0, 0};
  return ShowWindowClientPixels(window, shown);
}

bool ShowPresentedScreen(HWND window) {
  ClientPixels target;
  if (!LockWindowClientPixels(window, target)) return false;
  return ShowWindowClientPixels(window, RECT{0, 0, target.width, target.height});
}

}  // namespace plat
