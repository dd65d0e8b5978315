// ConvertPixelRect: every format change of a pixel rectangle in the library. The cases
// are tried in a fixed order (palette remap, into one byte, one byte to one byte, same
// layout, key to alpha, the fast pairs) before the general per-channel rule, and each
// case gives exactly the values the general description of that case gives.
#include <cstring>

#include "media/graphics/base_image.h"
#include "media/graphics/pixel_helpers.h"

using pixel::Channel;
using pixel::Load16;
using pixel::Load24;
using pixel::Load32;
using pixel::ShiftLeft;
using pixel::Store16;
using pixel::Store24;
using pixel::Store32;

namespace {

// --- format shapes ---

constexpr uint32_t kR888 = 0xFF0000, kG888 = 0xFF00, kB888 = 0xFF;

bool HasMasks(const PixelFormatDesc& f, uint32_t r, uint32_t g, uint32_t b) {
  return f.RedMask == r && f.GreenMask == g && f.BlueMask == b;
}
bool IsPalette888(const PixelFormatDesc& f) { return f.BytesPerPixel == 1 && HasMasks(f, kR888, kG888, kB888); }
bool Is24Bit888(const PixelFormatDesc& f) {
  return f.BitsPerPixel == 24 && f.BytesPerPixel == 3 && HasMasks(f, kR888, kG888, kB888);
}
bool Is32Bit888(const PixelFormatDesc& f) {
  return f.BitsPerPixel == 32 && f.BytesPerPixel == 4 && HasMasks(f, kR888, kG888, kB888);
}
bool Is16Bit(const PixelFormatDesc& f, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return f.BitsPerPixel == 16 && f.BytesPerPixel == 2 && HasMasks(f, r, g, b) && f.AlphaMask == a;
}
bool Is565(const PixelFormatDesc& f) { return Is16Bit(f, 0xF800, 0x7E0, 0x1F, 0); }
bool Is555(const PixelFormatDesc& f) { return Is16Bit(f, 0x7C00, 0x3E0, 0x1F, 0); }
bool Is1555(const PixelFormatDesc& f) { return Is16Bit(f, 0x7C00, 0x3E0, 0x1F, 0x8000); }
bool Is8888(const PixelFormatDesc& f) { return Is32Bit888(f) && f.AlphaMask == 0xFF000000u; }

// --- walking the rectangle ---

struct Geometry {
  const uint8_t* src;  // first source pixel of the rectangle
  ptrdiff_t srcPitch;
  int sb;              // source bytes per pixel
  uint8_t* dst;        // destination pixel at (dstX, dstY)
  ptrdiff_t dstPitch;
  int db;              // destination bytes per pixel
  int w, h;
  bool mirror;         // rows written from their right end
};

// Calls f(source pixel, destination pixel, column, row) for every pixel, rows top to
// bottom and source columns left to right. SB and DB fix the pixel sizes at compile
// time for the hot loops; 0 takes them from the geometry.
template <int SB, int DB, class F>
inline void ForEachPixel(const Geometry& g, F&& f) {
  const ptrdiff_t sb = SB ? SB : g.sb;
  const ptrdiff_t db = DB ? DB : g.db;
  for (int j = 0; j < g.h; ++j) {
    const uint8_t* s = g.src + ptrdiff_t(j) * g.srcPitch;
    uint8_t* d = g.dst + ptrdiff_t(j) * g.dstPitch;
    if (g.mirror) {
      d += ptrdiff_t(g.w - 1) * db;
      for (int i = 0; i < g.w; ++i, s += sb, d -= db) f(s, d, i, j);
    } else {
      for (int i = 0; i < g.w; ++i, s += sb, d += db) f(s, d, i, j);
    }
  }
}

// The fast pairs: every pixel of a row is f(source pixel), stored in DB bytes. Plain
// index loops over separate rows, so that the compiler can vectorise them.
template <int DB>
inline void StoreN(uint8_t* d, uint32_t v) {
  if constexpr (DB == 2) {
    Store16(d, v);
  } else if constexpr (DB == 3) {
    Store24(d, v);
  } else {
    Store32(d, v);
  }
}

template <int SB, int DB, class F>
__attribute__((noinline)) void MapRows(const Geometry& g, F&& f) {
  for (int j = 0; j < g.h; ++j) {
    const uint8_t* __restrict s = g.src + ptrdiff_t(j) * g.srcPitch;
    uint8_t* __restrict d = g.dst + ptrdiff_t(j) * g.dstPitch;
    const int w = g.w;
    for (int i = 0; i < w; ++i) StoreN<DB>(d + ptrdiff_t(i) * DB, f(s + ptrdiff_t(i) * SB));
  }
}

// --- nearest palette entries, remembered per colour ---

class NearestCache {
 public:
  explicit NearestCache(const PixelFormatDesc& f) : format_(f) { std::memset(tags_, 0, sizeof(tags_)); }
  uint8_t Index(int r, int g, int b) {
    const uint32_t rgb = uint32_t(r & 0xFF) << 16 | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF);
    const uint32_t slot = (rgb ^ (rgb >> 10) ^ (rgb >> 17)) & (kSlots - 1);
    if (tags_[slot] != (rgb | 0x1000000u)) {
      tags_[slot] = rgb | 0x1000000u;
      index_[slot] = static_cast<uint8_t>(ColorValueForFormat(&format_, r, g, b, 0));
    }
    return index_[slot];
  }

 private:
  static constexpr uint32_t kSlots = 1024;
  const PixelFormatDesc& format_;
  uint32_t tags_[kSlots];
  uint8_t index_[kSlots];
};

// --- the cases ---

int PaletteRemap(const Geometry& g, const PixelFormatDesc& sf, const PixelFormatDesc& df) {
  uint8_t map[256];
  bool known[256] = {};
  ForEachPixel<1, 1>(g, [&](const uint8_t* s, uint8_t* d, int, int) {
    const uint8_t i = s[0];
    if (!known[i]) {
      known[i] = true;
      map[i] = static_cast<uint8_t>(ColorValueForFormat(&df, sf.Palette[i][2], sf.Palette[i][1], sf.Palette[i][0], 0));
    }
    d[0] = map[i];
  });
  return 0;
}

int IntoOneByte(const Geometry& g, const PixelFormatDesc& sf, const PixelFormatDesc& df) {
  if (sf.BitsPerPixel != 16 && sf.BitsPerPixel != 24 && sf.BitsPerPixel != 32) return 0;
  NearestCache cache(df);
  ForEachPixel<0, 1>(g, [&](const uint8_t* s, uint8_t* d, int, int) {
    int r, gr, b, a;
    SplitPixelToRgba(&sf, pixel::LoadRaw(s, g.sb), &r, &gr, &b, &a);
    d[0] = cache.Index(r, gr, b);
  });
  return 0;
}

int CopyOneByte(const Geometry& g) {
  uint8_t highest = 0;
  if (!g.mirror) {
    for (int j = 0; j < g.h; ++j) {
      const uint8_t* s = g.src + ptrdiff_t(j) * g.srcPitch;
      for (int i = 0; i < g.w; ++i) highest = s[i] > highest ? s[i] : highest;
      std::memmove(g.dst + ptrdiff_t(j) * g.dstPitch, s, static_cast<size_t>(g.w));
    }
    return highest;
  }
  ForEachPixel<1, 1>(g, [&](const uint8_t* s, uint8_t* d, int, int) {
    highest = s[0] > highest ? s[0] : highest;
    d[0] = s[0];
  });
  return highest;
}

uint32_t CutKey(uint32_t key, int bytes) { return bytes >= 4 ? key : key & pixel::PixelWidthMask(8u * bytes); }

template <int B>
void CopySameLayoutPixels(const Geometry& g, bool keySkip, uint32_t key) {
  ForEachPixel<B, B>(g, [&](const uint8_t* s, uint8_t* d, int, int) {
    if (keySkip && pixel::LoadRaw(s, B) == key) return;
    std::memcpy(d, s, B);
  });
}

int CopySameLayout(const Geometry& g, bool keySkip, uint32_t key) {
  if (!g.mirror && !keySkip) {
    const size_t rowBytes = size_t(g.w) * size_t(g.sb);
    for (int j = 0; j < g.h; ++j) {
      std::memmove(g.dst + ptrdiff_t(j) * g.dstPitch, g.src + ptrdiff_t(j) * g.srcPitch, rowBytes);
    }
    return 0;
  }
  key = CutKey(key, g.sb);
  switch (g.sb) {
    case 1: CopySameLayoutPixels<1>(g, keySkip, key); break;
    case 2: CopySameLayoutPixels<2>(g, keySkip, key); break;
    case 3: CopySameLayoutPixels<3>(g, keySkip, key); break;
    default: CopySameLayoutPixels<4>(g, keySkip, key); break;
  }
  return 0;
}

int KeyToAlphaSameColor(const Geometry& g, const PixelFormatDesc& sf, const PixelFormatDesc& df, uint32_t key) {
  const uint32_t keyValue =
      ColorValueForFormat(&df, int((key >> 16) & 0xFF), int((key >> 8) & 0xFF), int(key & 0xFF), 255);
  const uint32_t outside = sf.BitsPerPixel == 32 ? ~(sf.RedMask | sf.GreenMask | sf.BlueMask) : 0;
  const uint32_t alphaMask = df.AlphaMask;
  ForEachPixel<0, 0>(g, [&](const uint8_t* s, uint8_t* d, int, int) {
    const uint32_t p = pixel::LoadRaw(s, g.sb) | outside;
    pixel::StoreRaw(d, g.db, p == keyValue ? p & ~alphaMask : p | alphaMask);
  });
  return 0;
}

// 565 and 555 forms of a 0x00RRGGBB colour.
inline uint32_t To565(uint32_t p) { return ((p >> 8) & 0xF800) | ((p >> 5) & 0x7E0) | ((p >> 3) & 0x1F); }
inline uint32_t To555(uint32_t p) { return ((p >> 9) & 0x7C00) | ((p >> 6) & 0x3E0) | ((p >> 3) & 0x1F); }
inline uint32_t Widen565To888(uint32_t x) { return ((x & 0x1F) << 3) | ((x & 0x7E0) << 5) | ((x & 0xF800) << 8); }
inline uint32_t Narrow565To555(uint32_t x) { return ((x & 0xFFC0) >> 1) | (x & 0x1F); }

// 24-bit B, G, R to B, G, R, 0xFF: four pixels from three 32-bit words at a time.
void Rows24To32(const Geometry& g) {
  for (int j = 0; j < g.h; ++j) {
    const uint8_t* s = g.src + ptrdiff_t(j) * g.srcPitch;
    uint8_t* d = g.dst + ptrdiff_t(j) * g.dstPitch;
    int i = 0;
    for (; i + 4 <= g.w; i += 4, s += 12, d += 16) {
      const uint32_t w0 = Load32(s), w1 = Load32(s + 4), w2 = Load32(s + 8);
      Store32(d, w0 | 0xFF000000u);
      Store32(d + 4, (w0 >> 24) | (w1 << 8) | 0xFF000000u);
      Store32(d + 8, (w1 >> 16) | (w2 << 16) | 0xFF000000u);
      Store32(d + 12, (w2 >> 8) | 0xFF000000u);
    }
    for (; i < g.w; ++i, s += 3, d += 4) Store32(d, Load24(s) | 0xFF000000u);
  }
}

// The pairs served without splitting channels. Returns false when the pair is not one.
bool FastPair(const Geometry& g, const PixelFormatDesc& sf, const PixelFormatDesc& df) {
  if (IsPalette888(sf)) {
    uint32_t p[256];
    for (int i = 0; i < 256; ++i) p[i] = pixel::PaletteEntry(sf, uint32_t(i));
    if (Is565(df) && df.UnusedMask == 0) {
      MapRows<1, 2>(g, [&](const uint8_t* s) { return To565(p[s[0]]); });
      return true;
    }
    if (Is555(df) && df.UnusedMask == 0x8000) {
      MapRows<1, 2>(g, [&](const uint8_t* s) { return To555(p[s[0]]) | 0x8000; });
      return true;
    }
    if (Is32Bit888(df) && df.AlphaMask == 0 && df.UnusedMask == 0xFF000000u) {
      MapRows<1, 4>(g, [&](const uint8_t* s) { return p[s[0]] | 0xFF000000u; });
      return true;
    }
    return false;
  }
  if (Is24Bit888(sf)) {
    if (Is565(df) && df.UnusedMask == 0) {
      MapRows<3, 2>(g, [](const uint8_t* s) {
        return uint32_t(s[2] >> 3) << 11 | uint32_t(s[1] >> 2) << 5 | uint32_t(s[0] >> 3);
      });
      return true;
    }
    if (Is555(df) && df.UnusedMask == 0x8000) {
      MapRows<3, 2>(g, [](const uint8_t* s) {
        return uint32_t(s[2] >> 3) << 10 | uint32_t(s[1] >> 3) << 5 | uint32_t(s[0] >> 3) | 0x8000;
      });
      return true;
    }
    if (Is32Bit888(df) && (df.AlphaMask | df.UnusedMask) == 0xFF000000u) {
      Rows24To32(g);
      return true;
    }
    return false;
  }
  if (Is32Bit888(sf) && Is565(df) && df.UnusedMask == 0) {
    MapRows<4, 2>(g, [](const uint8_t* s) {
      const uint32_t x = Load32(s);
      return ((x & 0xF8) >> 3) | ((x & 0xFC00) >> 5) | ((x >> 8) & 0xF800);
    });
    return true;
  }
  if (Is565(sf)) {
    if (df.BitsPerPixel == 24 && df.BytesPerPixel == 3 && HasMasks(df, kR888, kG888, kB888) && df.AlphaMask == 0) {
      MapRows<2, 3>(g, [](const uint8_t* s) {
        const uint32_t x = Load16(s);
        return ((x & 0x1F) << 3) | (((x >> 5) & 0x3F) << 10) | (((x >> 8) & 0xF8) << 16);
      });
      return true;
    }
    if (Is32Bit888(df) && df.AlphaMask == 0) {
      MapRows<2, 4>(g, [](const uint8_t* s) { return Widen565To888(Load16(s)); });
      return true;
    }
    if (Is555(df)) {
      MapRows<2, 2>(g, [](const uint8_t* s) { return Narrow565To555(Load16(s)); });
      return true;
    }
    return false;
  }
  if (Is555(sf) && Is565(df)) {
    MapRows<2, 2>(g, [](const uint8_t* s) {
      const uint32_t x = Load16(s);
      return ((x & 0x7FE0) << 1) | (x & 0x3F);
    });
    return true;
  }
  return false;
}

// The fast pairs under key to alpha (key given as 0x00RRGGBB).
bool FastKeyPair(const Geometry& g, const PixelFormatDesc& sf, const PixelFormatDesc& df, uint32_t key) {
  const bool to1555 = Is1555(df), to8888 = Is8888(df);
  if (!to1555 && !to8888) return false;
  const uint32_t k = key & 0xFFFFFF;
  if (IsPalette888(sf) || Is24Bit888(sf)) {
    // The colour with its alpha bits, computed once per palette entry.
    uint32_t p[256];
    if (IsPalette888(sf)) {
      for (int i = 0; i < 256; ++i) {
        const uint32_t c = pixel::PaletteEntry(sf, uint32_t(i));
        p[i] = to1555 ? To555(c) | (c == k ? 0 : 0x8000) : c | (c == k ? 0 : 0xFF000000u);
      }
      if (to1555) {
        MapRows<1, 2>(g, [&](const uint8_t* s) { return p[s[0]]; });
      } else {
        MapRows<1, 4>(g, [&](const uint8_t* s) { return p[s[0]]; });
      }
    } else if (to1555) {
      MapRows<3, 2>(g, [k](const uint8_t* s) {
        const uint32_t c = Load24(s);
        return To555(c) | (c == k ? 0 : 0x8000);
      });
    } else {
      MapRows<3, 4>(g, [k](const uint8_t* s) {
        const uint32_t c = Load24(s);
        return c | (c == k ? 0 : 0xFF000000u);
      });
    }
    return true;
  }
  if (Is565(sf)) {
    const uint32_t key555 = To555(k);
    if (to1555) {
      MapRows<2, 2>(g, [key555](const uint8_t* s) {
        const uint32_t c = Narrow565To555(Load16(s));
        return c | (c == key555 ? 0 : 0x8000);
      });
    } else {
      MapRows<2, 4>(g, [key555](const uint8_t* s) {
        const uint32_t x = Load16(s);
        return Widen565To888(x) | (Narrow565To555(x) == key555 ? 0 : 0xFF000000u);
      });
    }
    return true;
  }
  return false;
}

// --- the general rule ---

constexpr uint8_t kDitherMatrix[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};

// One channel's way from the source width to the destination width.
struct ChannelPlan {
  uint32_t srcMask = 0;
  unsigned srcShift = 0, srcWidth = 0;
  unsigned dstShift = 0, dstWidth = 0;
  uint32_t dstMax = 0;
  unsigned drop = 0;        // bits dropped by narrowing (0 when not narrowed)
  uint32_t dropMask = 0;
  bool table = false;       // rescaled through `values`
  uint32_t values[256];

  void Set(uint32_t sMask, unsigned sShift, unsigned sWidth, uint32_t dMask, unsigned dShift, unsigned dWidth) {
    // A shift past the pixel selects nothing; kept below 32 so that the loop shifts plainly.
    srcMask = sShift < 32 ? sMask : 0;
    srcShift = sShift < 32 ? sShift : 0;
    srcWidth = sWidth;
    dstShift = dShift;
    dstWidth = dWidth;
    dstMax = Channel(dMask, dMask, dShift);
    drop = sWidth > dWidth ? sWidth - dWidth : 0;
    dropMask = static_cast<uint32_t>(pixel::WidthMax(drop));
    table = sWidth != dWidth && sWidth <= 8;
    if (table) {
      for (uint32_t v = 0; v < (1u << sWidth); ++v) values[v] = pixel::Rescale(v, sWidth, dWidth);
    }
  }
  uint32_t Rescale(uint32_t v) const {
    if (table) return values[v & 0xFF];
    return pixel::Rescale(v, srcWidth, dstWidth);
  }
};

struct GeneralPlan {
  const PixelFormatDesc* sf;
  const PixelFormatDesc* df;
  const PixelFormatDesc* af;  // alpha source format, null when none is given
  const uint8_t* alphaSrc;    // first alpha-source pixel of the rectangle
  ptrdiff_t alphaPitch;
  bool useAlphaSrc, keyAlpha, keySkip, colorClear, alphaFromRed;
  int ditherMode;
  uint32_t skipKey;           // key cut to the source pixel width
  uint32_t keyR, keyG, keyB;  // the key's channels in the source format
};

// Which alpha a pixel gets under the general rule (the first that applies).
enum class AlphaRule { kKey, kFromRed, kAlphaSource, kFull, kZero, kSourceAlpha };

// Everything the general rule derives once per call.
struct GeneralState {
  GeneralPlan plan;
  const PixelFormatDesc* sf;
  const PixelFormatDesc* df;
  ChannelPlan ch[4];  // red, green, blue, source alpha
  ChannelPlan alphaFromSource;
  AlphaRule alphaRule;
  uint32_t fullAlpha;
  bool widthsChanged;
  bool dither[4];
  bool anyDither;
  uint32_t allMasks;
  uint32_t carry[4];
  unsigned dstShift[4];  // below 32; dstKeep is 0 for a channel shifted out of the pixel
  uint32_t dstKeep[4];

  // r << red shift | g << green shift | b << blue shift | alpha << alpha shift.
  inline __attribute__((always_inline)) uint32_t Compose(const uint32_t out[4]) const {
    return ((out[0] << dstShift[0]) & dstKeep[0]) | ((out[1] << dstShift[1]) & dstKeep[1]) |
           ((out[2] << dstShift[2]) & dstKeep[2]) | ((out[3] << dstShift[3]) & dstKeep[3]);
  }

  // Converts one pixel; column i and row j are indices within the rectangle.
  template <int SB, int DB>
  inline __attribute__((always_inline)) void Pixel(const uint8_t* s, uint8_t* d, int i, int j) {
    const GeneralPlan& p = plan;
    const uint32_t raw = pixel::LoadRaw(s, SB);
    // A 1-byte source is skipped by its index, the value the key names for that depth.
    if (p.keySkip && raw == p.skipKey) return;
    const uint32_t value = SB == 1 ? pixel::PaletteEntry(*sf, raw) : raw;
    uint32_t src[4];
    for (int c = 0; c < 3; ++c) src[c] = (value & ch[c].srcMask) >> ch[c].srcShift;
    src[3] = 0;
    uint32_t out[4] = {0, 0, 0, 0};
    switch (alphaRule) {
      case AlphaRule::kKey:
        out[3] = (src[0] == p.keyR && src[1] == p.keyG && src[2] == p.keyB) ? 0 : fullAlpha;
        break;
      case AlphaRule::kFromRed: out[3] = src[0]; break;
      case AlphaRule::kAlphaSource:
        if (p.af == nullptr) {
          out[3] = 0;
        } else {
          const PixelFormatDesc& af = *p.af;
          const uint8_t* a = p.alphaSrc + ptrdiff_t(j) * p.alphaPitch + ptrdiff_t(i) * af.BytesPerPixel;
          out[3] = alphaFromSource.Rescale(Channel(pixel::LoadValue(af, a), af.RedMask, af.RedShift));
        }
        break;
      case AlphaRule::kFull: out[3] = fullAlpha; break;
      case AlphaRule::kZero: out[3] = 0; break;
      case AlphaRule::kSourceAlpha:
        src[3] = (value & ch[3].srcMask) >> ch[3].srcShift;
        out[3] = ch[3].Rescale(src[3]);
        break;
    }
    if (p.colorClear) {
      out[0] = out[1] = out[2] = 0;
    } else {
      for (int c = 0; c < 3; ++c) out[c] = ch[c].Rescale(src[c]);
    }
    uint32_t result = Compose(out);
    if (widthsChanged) {
      if (anyDither) {
        const uint64_t m = kDitherMatrix[(i & 3) + 4 * (j & 3)];
        for (int c = 0; c < 4; ++c) {
          if (!dither[c]) continue;
          const uint32_t dropped = src[c] & ch[c].dropMask;
          if (p.ditherMode == 1) {
            if (((m << ch[c].drop) >> 4) < dropped) ++out[c];
          } else {
            const uint64_t sum = uint64_t(carry[c]) + dropped;
            if (sum > ch[c].dropMask) ++out[c];
            carry[c] = static_cast<uint32_t>(sum & ch[c].dropMask);
          }
        }
      }
      // Each channel held to its mask, the value recomposed keeping the bits outside them.
      for (int c = 0; c < 4; ++c) {
        if (out[c] > ch[c].dstMax) out[c] = ch[c].dstMax;
      }
      result = (result & ~allMasks) | Compose(out);
    }
    if constexpr (DB == 1) {
      d[0] = static_cast<uint8_t>(result);
    } else if constexpr (DB == 2) {
      Store16(d, result | df->UnusedMask);
    } else if constexpr (DB == 3) {
      Store24(d, result);
    } else {
      Store32(d, result | df->UnusedMask);
    }
  }

  // The loop works on a local copy: the destination bytes may alias anything the state
  // is reached through, but never a local whose address stays inside this function.
  template <int SB, int DB>
  void Run(const Geometry& g) const {
    GeneralState local = *this;
    ForEachPixel<SB, DB>(g, [&local](const uint8_t* s, uint8_t* d, int i, int j)
                                __attribute__((always_inline)) { local.Pixel<SB, DB>(s, d, i, j); });
  }
};

template <int SB>
void RunGeneral(GeneralState& state, const Geometry& g) {
  switch (g.db) {
    case 1: state.Run<SB, 1>(g); break;
    case 2: state.Run<SB, 2>(g); break;
    case 3: state.Run<SB, 3>(g); break;
    default: state.Run<SB, 4>(g); break;
  }
}

int GeneralRule(const Geometry& g, const GeneralPlan& plan) {
  const PixelFormatDesc& sf = *plan.sf;
  const PixelFormatDesc& df = *plan.df;
  GeneralState st;
  st.plan = plan;
  st.sf = &sf;
  st.df = &df;
  ChannelPlan* ch = st.ch;
  ch[0].Set(sf.RedMask, sf.RedShift, sf.RedWidth, df.RedMask, df.RedShift, df.RedWidth);
  ch[1].Set(sf.GreenMask, sf.GreenShift, sf.GreenWidth, df.GreenMask, df.GreenShift, df.GreenWidth);
  ch[2].Set(sf.BlueMask, sf.BlueShift, sf.BlueWidth, df.BlueMask, df.BlueShift, df.BlueWidth);
  ch[3].Set(sf.AlphaMask, sf.AlphaShift, sf.AlphaWidth, df.AlphaMask, df.AlphaShift, df.AlphaWidth);
  if (plan.useAlphaSrc && plan.af != nullptr) {
    const PixelFormatDesc& af = *plan.af;
    st.alphaFromSource.Set(af.RedMask, af.RedShift, af.RedWidth, df.AlphaMask, df.AlphaShift, df.AlphaWidth);
  }
  st.fullAlpha = Channel(df.AlphaMask, df.AlphaMask, df.AlphaShift);
  if (plan.keyAlpha) {
    st.alphaRule = AlphaRule::kKey;
  } else if (plan.alphaFromRed) {
    st.alphaRule = AlphaRule::kFromRed;
  } else if (plan.useAlphaSrc) {
    st.alphaRule = AlphaRule::kAlphaSource;
  } else if (sf.AlphaWidth == 0) {
    st.alphaRule = AlphaRule::kFull;
  } else if (df.AlphaWidth == 0) {
    st.alphaRule = AlphaRule::kZero;
  } else {
    st.alphaRule = AlphaRule::kSourceAlpha;
  }
  const bool rgbChanged = ch[0].srcWidth != ch[0].dstWidth || ch[1].srcWidth != ch[1].dstWidth ||
                          ch[2].srcWidth != ch[2].dstWidth;
  st.widthsChanged =
      rgbChanged || (st.alphaRule == AlphaRule::kSourceAlpha && ch[3].srcWidth != ch[3].dstWidth);
  // Channels that dithering may raise: narrowed colour channels (not when the colour is
  // cleared) and a narrowed alpha of the source itself. An alpha taken from a separate
  // alpha source is not dithered, so that its edges stay where the alpha image puts them.
  for (bool& d : st.dither) d = false;
  if (plan.ditherMode == 1 || plan.ditherMode == 2) {
    for (int c = 0; c < 3; ++c) st.dither[c] = !plan.colorClear && ch[c].drop > 0;
    st.dither[3] = st.alphaRule == AlphaRule::kSourceAlpha && ch[3].drop > 0;
  }
  st.anyDither = st.dither[0] || st.dither[1] || st.dither[2] || st.dither[3];
  st.allMasks = df.RedMask | df.GreenMask | df.BlueMask | df.AlphaMask;
  for (uint32_t& c : st.carry) c = 0;
  const unsigned shifts[4] = {df.RedShift, df.GreenShift, df.BlueShift, df.AlphaShift};
  for (int c = 0; c < 4; ++c) {
    st.dstShift[c] = shifts[c] < 32 ? shifts[c] : 0;
    st.dstKeep[c] = shifts[c] < 32 ? 0xFFFFFFFFu : 0;
  }
  switch (g.sb) {
    case 1: RunGeneral<1>(st, g); break;
    case 2: RunGeneral<2>(st, g); break;
    case 3: RunGeneral<3>(st, g); break;
    default: RunGeneral<4>(st, g); break;
  }
  return 0;
}

bool PlainFormat(const PixelFormatDesc* f) {
  return f != nullptr && f->BlockKind == 0 && f->BytesPerPixel >= 1 && f->BytesPerPixel <= 4;
}

}  // namespace

int ConvertPixelRect(void* dst, int dstPitch, const PixelFormatDesc* dstFormat, const void* src, int srcPitch,
                     const PixelFormatDesc* srcFormat, const void* alphaSrc, int alphaPitch,
                     const PixelFormatDesc* alphaFormat, int dstX, int dstY, const QzRect* srcRect, int mirror,
                     int keyToAlpha, uint32_t keyColor, int ditherMode, int colorClear, int alphaFromRed,
                     int keySkip, int paletteRemap) {
  if (srcRect == nullptr) return -1;
  const int64_t w = int64_t(srcRect->right) - srcRect->left, h = int64_t(srcRect->bottom) - srcRect->top;
  if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) return -1;
  if (dst == nullptr || src == nullptr || !PlainFormat(dstFormat) || !PlainFormat(srcFormat)) return -1;
  const PixelFormatDesc& df = *dstFormat;
  const PixelFormatDesc& sf = *srcFormat;
  if (alphaSrc != nullptr && alphaFormat != nullptr && !PlainFormat(alphaFormat)) return -1;

  Geometry g;
  g.sb = sf.BytesPerPixel;
  g.db = df.BytesPerPixel;
  g.src = static_cast<const uint8_t*>(src) + ptrdiff_t(srcRect->top) * srcPitch + ptrdiff_t(srcRect->left) * g.sb;
  g.srcPitch = srcPitch;
  g.dst = static_cast<uint8_t*>(dst) + ptrdiff_t(dstY) * dstPitch + ptrdiff_t(dstX) * g.db;
  g.dstPitch = dstPitch;
  g.w = static_cast<int>(w);
  g.h = static_cast<int>(h);
  g.mirror = mirror != 0;

  // Derived settings.
  const bool dstAlpha = df.AlphaWidth != 0, srcAlpha = sf.AlphaWidth != 0;
  const bool useAlphaSrc = dstAlpha && alphaSrc != nullptr && !srcAlpha;
  const bool keyAlpha = keyToAlpha != 0 && dstAlpha && !srcAlpha && alphaSrc == nullptr && alphaFromRed == 0;
  const bool skip = keySkip != 0 && !g.mirror;

  if (paletteRemap != 0 && g.sb == 1 && g.db == 1 && std::memcmp(sf.Palette, df.Palette, sizeof(sf.Palette)) != 0) {
    return PaletteRemap(g, sf, df);
  }
  if (g.db == 1 && g.sb != 1) return IntoOneByte(g, sf, df);
  if (g.db == 1 && g.sb == 1 && colorClear == 0 && !skip) return CopyOneByte(g);
  const bool sameLayout = sf.BitsPerPixel == df.BitsPerPixel && g.sb == g.db &&
                          HasMasks(sf, df.RedMask, df.GreenMask, df.BlueMask) && sf.AlphaMask == df.AlphaMask;
  if (sameLayout && !useAlphaSrc && !keyAlpha && colorClear == 0 && alphaFromRed == 0) {
    return CopySameLayout(g, skip, keyColor);
  }
  // Key to alpha between equal colour layouts only sets or clears the alpha bits (a
  // colour-clear request goes on to the general rule, which clears the colour).
  if (keyAlpha && !skip && colorClear == 0 && sf.BitsPerPixel == df.BitsPerPixel && g.sb == g.db &&
      HasMasks(sf, df.RedMask, df.GreenMask, df.BlueMask)) {
    return KeyToAlphaSameColor(g, sf, df, keyColor);
  }
  if (!skip && ditherMode == 0 && colorClear == 0 && alphaFromRed == 0 && !g.mirror && !useAlphaSrc) {
    if (keyAlpha ? FastKeyPair(g, sf, df, keyColor) : FastPair(g, sf, df)) return 0;
  }

  GeneralPlan plan{};
  plan.sf = &sf;
  plan.df = &df;
  plan.af = alphaFormat;
  plan.useAlphaSrc = useAlphaSrc;
  if (useAlphaSrc && alphaFormat != nullptr) {
    plan.alphaSrc = static_cast<const uint8_t*>(alphaSrc) + ptrdiff_t(srcRect->top) * alphaPitch +
                    ptrdiff_t(srcRect->left) * alphaFormat->BytesPerPixel;
    plan.alphaPitch = alphaPitch;
  }
  plan.keyAlpha = keyAlpha;
  plan.keySkip = skip;
  plan.colorClear = colorClear != 0;
  plan.alphaFromRed = alphaFromRed != 0 && !keyAlpha;
  plan.ditherMode = ditherMode;
  plan.skipKey = CutKey(keyColor, g.sb);
  if (keyAlpha) {
    // The key as the source format would hold it (its nearest palette entry for a
    // 1-byte source), split by the source masks.
    const int kr = int((keyColor >> 16) & 0xFF), kg = int((keyColor >> 8) & 0xFF), kb = int(keyColor & 0xFF);
    uint32_t keyValue = ColorValueForFormat(&sf, kr, kg, kb, 255);
    if (g.sb == 1) keyValue = pixel::PaletteEntry(sf, keyValue);
    plan.keyR = Channel(keyValue, sf.RedMask, sf.RedShift);
    plan.keyG = Channel(keyValue, sf.GreenMask, sf.GreenShift);
    plan.keyB = Channel(keyValue, sf.BlueMask, sf.BlueShift);
  }
  return GeneralRule(g, plan);
}
