#include "media/raster/tests/support/image_oracle.h"

#include <algorithm>
#include <cstring>

#include "media/raster/blend_tables.h"

namespace oracle {

namespace {

// Channels of one pixel, lowest first: 0 blue, 1 green, 2 red.
struct Channels {
  int64_t v[3];
};

int64_t MaxOf(int bits, int channel) { return bits == 32 ? 255 : (channel == 1 ? 63 : 31); }

Channels Decode(uint32_t pixel, int bits) {
  if (bits == 16) return {{pixel & 31, (pixel >> 5) & 63, (pixel >> 11) & 31}};
  return {{pixel & 255, (pixel >> 8) & 255, (pixel >> 16) & 255}};
}

// The colour bits only (byte 3 of a 32-bit pixel is 0).
uint32_t Encode(const Channels& c, int bits) {
  if (bits == 16) return uint32_t(c.v[0]) | uint32_t(c.v[1]) << 5 | uint32_t(c.v[2]) << 11;
  return uint32_t(c.v[0]) | uint32_t(c.v[1]) << 8 | uint32_t(c.v[2]) << 16;
}

uint32_t Top(uint32_t pixel, int bits) { return bits == 32 ? (pixel & 0xFF000000u) : 0; }

bool IsWhite(uint32_t bright) { return (bright & 0xFFFFFFu) == 0xFFFFFFu; }

// The bright colour's byte for a channel: 0 blue, 1 green, 2 red.
int64_t BrightOf(uint32_t bright, int channel) { return (bright >> (8 * channel)) & 255; }

// Weighted form: d + floor((s - d) * n / den).
int64_t Toward(int64_t d, int64_t s, int64_t n, int64_t den) { return d + FloorDiv((s - d) * n, den); }

// ---- mode 2 additions ----

// The lowest channel of an addition: exact, saturating.
int64_t AddLowest(int64_t d, int64_t e, int64_t max, bool* carry) {
  *carry = d + e > max;
  return std::min(max, d + e);
}

// A channel above another: the halves add; past half the maximum it saturates (a 6-bit
// channel keeps its lowest bit there); otherwise twice the sum plus the lowest bit.
int64_t AddUpper(int64_t d, int64_t e, int64_t max, bool lowBit, bool* carry) {
  const int64_t h = d / 2 + e / 2;
  *carry = h > max / 2;
  if (*carry) return max == 63 ? 62 + lowBit : max;
  return 2 * h + lowBit;
}

Channels AddChannels(const Channels& d, const Channels& e, int bits, bool merge, bool* redCarry) {
  Channels out{};
  bool carry = false;
  out.v[0] = AddLowest(d.v[0], e.v[0], MaxOf(bits, 0), &carry);
  for (int ch = 1; ch < 3; ++ch) {
    const bool low = carry || (merge && ((d.v[ch] | e.v[ch]) & 1) != 0);
    out.v[ch] = AddUpper(d.v[ch], e.v[ch], MaxOf(bits, ch), low, &carry);
  }
  *redCarry = carry;
  return out;
}

uint32_t Add(uint32_t d, uint32_t e, int bits, bool merge) {
  bool redCarry = false;
  const Channels out = AddChannels(Decode(d, bits), Decode(e, bits), bits, merge, &redCarry);
  // A 32-bit pixel's byte 3 becomes red's carry.
  return Encode(out, bits) | (bits == 32 && redCarry ? 0x01000000u : 0u);
}

// ---- mode 3 subtraction ----

// One pixel. Blue is exact, clamped at 0. Green and red subtract their halves (clamped
// at 0, then doubled); each lowest bit tells whether the channel below stayed clear, but
// a 16-bit green's lowest bit is always 0.
Channels SubChannels(const Channels& d, const Channels& s, int bits, bool* redClear) {
  Channels out{};
  bool below = d.v[0] >= s.v[0];
  out.v[0] = below ? d.v[0] - s.v[0] : 0;
  for (int ch = 1; ch < 3; ++ch) {
    const bool clear = d.v[ch] / 2 >= s.v[ch] / 2;
    const bool lowBit = bits == 32 ? below : (ch == 2 && below);
    out.v[ch] = clear ? 2 * (d.v[ch] / 2 - s.v[ch] / 2) + lowBit : 0;
    below = clear;
  }
  *redClear = below;
  return out;
}

// A 32-bit pixel's byte 3 becomes 0.
uint32_t Subtract(uint32_t d, uint32_t s, int bits) {
  bool redClear = false;
  return Encode(SubChannels(Decode(d, bits), Decode(s, bits), bits, &redClear), bits);
}

// ---- the modes, one pixel ----

// The source channels after the bright colour.
Channels Brightened(const Channels& s, uint32_t bright) {
  if (IsWhite(bright)) return s;
  Channels out{};
  for (int ch = 0; ch < 3; ++ch) out.v[ch] = Scale255(BrightOf(bright, ch), s.v[ch]);
  return out;
}

// The special forms of the general path: no blend image, white, a source without alpha.
bool GeneralPlain(const PixelCase& c) {
  return c.path == Outcome::General && !c.blend && IsWhite(c.bright) && !c.sourceAlpha;
}

uint32_t Mode0(const PixelCase& c) {
  const Channels s = Brightened(Decode(c.colour, c.bits), c.bright);
  const Channels d = Decode(c.dst, c.bits);
  int64_t w = 0;
  int64_t scale = 256;
  if (!c.translucent) {
    if (!c.blend) {
      // Copied whole when white (a 32-bit pixel with its byte 3), else stored brightened.
      if (IsWhite(c.bright)) return c.bits == 16 ? (c.colour & 0xFFFFu) : c.colour;
      return Encode(s, c.bits) | Top(c.dst, c.bits);
    }
    w = c.t;
  } else {
    w = c.blend ? int64_t{c.a} * c.t : c.a;
    scale = c.blend ? 65536 : 256;
  }
  Channels out{};
  for (int ch = 0; ch < 3; ++ch) out.v[ch] = FloorDiv(d.v[ch] * (scale - w) + s.v[ch] * w, scale);
  return Encode(out, c.bits) | Top(c.dst, c.bits);
}

// The weighted forms that move each channel from d toward a target m (modes 1, 10 and
// 11): opaque pixels by t * p / 65536 with a blend image, else on 16-bit fields by
// p / 255 truncated toward zero and on 32-bit bytes by p / 256; translucent pixels by
// a * t * p / 2^24 or a * p / 65536. All but the truncated form round down.
int64_t TowardChannel(const PixelCase& c, int64_t d, int64_t m) {
  const int64_t p = c.param;
  if (c.translucent) {
    return c.blend ? Toward(d, m, int64_t{c.a} * c.t * p, 16777216) : Toward(d, m, int64_t{c.a} * p, 65536);
  }
  if (c.blend) return Toward(d, m, int64_t{c.t} * p, 65536);
  if (c.bits == 16) return d + p * (m - d) / 255;  // C++ division truncates toward zero
  return Toward(d, m, p, 256);
}

uint32_t Mode1(const PixelCase& c) {
  const int64_t p = c.param;
  const Channels raw = Decode(c.colour, c.bits);
  const Channels s = Brightened(raw, c.bright);
  const Channels d = Decode(c.dst, c.bits);
  Channels out{};
  if (!c.translucent && GeneralPlain(c) && p == 128) {
    for (int ch = 0; ch < 3; ++ch) out.v[ch] = raw.v[ch] / 2 + d.v[ch] / 2;
    return Encode(out, c.bits);  // a 32-bit pixel's byte 3 becomes 0
  }
  if (!c.translucent && GeneralPlain(c) && c.bits == 16) {
    const int64_t k = p / 4;
    for (int ch = 0; ch < 3; ++ch) out.v[ch] = (raw.v[ch] * k + d.v[ch] * (63 - k)) / 63;
    return Encode(out, c.bits);
  }
  for (int ch = 0; ch < 3; ++ch) out.v[ch] = TowardChannel(c, d.v[ch], s.v[ch]);
  return Encode(out, c.bits) | Top(c.dst, c.bits);
}

// The source term of modes 2 and 3, per channel.
Channels SourceTerm(const PixelCase& c) {
  const int64_t p = c.param;
  const Channels raw = Decode(c.colour, c.bits);
  const Channels s = Brightened(raw, c.bright);
  const int64_t a = c.a;
  const int64_t t = c.t;
  Channels e{};
  for (int ch = 0; ch < 3; ++ch) {
    if (c.bits == 16) {
      if (!c.translucent) {
        e.v[ch] = c.blend ? Scale255(p, s.v[ch] * t / 256) : Scale255(p, s.v[ch]);
      } else if (c.blend) {
        e.v[ch] = Scale255(p, s.v[ch] * a * t / 65536);
      } else {
        // The alpha before the bright colour.
        const int64_t v = raw.v[ch] * a / 256;
        e.v[ch] = Scale255(p, IsWhite(c.bright) ? v : Scale255(BrightOf(c.bright, ch), v));
      }
    } else {
      if (!c.translucent) {
        e.v[ch] = c.blend ? s.v[ch] * t * p / 65536 : Scale255(p, s.v[ch]);
      } else {
        e.v[ch] = c.blend ? s.v[ch] * a * t * p / 16777216 : s.v[ch] * a * p / 65536;
      }
    }
  }
  return e;
}

uint32_t Mode2(const PixelCase& c) {
  // The general path's fast form at 255 (a 16-bit pixel taken alone, not in a pair).
  if (!c.translucent && GeneralPlain(c) && c.param == 255) return Add(c.dst, c.colour & 0xFFFFFFu, c.bits, false);
  return Add(c.dst, Encode(SourceTerm(c), c.bits), c.bits, true);
}

// At 255 without blend image, white, without alpha, the term is the source colour itself
// (X(255, s) = s), so no case of its own.
uint32_t Mode3(const PixelCase& c) { return Subtract(c.dst, Encode(SourceTerm(c), c.bits), c.bits); }

// floor(d * s * w / (2^n * S)), n the channel's width; w and S those of the plain draw.
uint32_t Mode4(const PixelCase& c) {
  const Channels s = Brightened(Decode(c.colour, c.bits), c.bright);
  const Channels d = Decode(c.dst, c.bits);
  int64_t w = 1;
  int64_t scale = 1;
  if (c.translucent) {
    w = c.blend ? int64_t{c.a} * c.t : c.a;
    scale = c.blend ? 65536 : 256;
  } else if (c.blend) {
    w = c.t;
    scale = 256;
  }
  Channels out{};
  for (int ch = 0; ch < 3; ++ch) out.v[ch] = d.v[ch] * s.v[ch] * w / ((MaxOf(c.bits, ch) + 1) * scale);
  return Encode(out, c.bits) | Top(c.dst, c.bits);
}

// Toward the complement of the source, brightened after the inversion.
uint32_t Mode10(const PixelCase& c) {
  Channels inverted = Decode(c.colour, c.bits);
  for (int ch = 0; ch < 3; ++ch) inverted.v[ch] = MaxOf(c.bits, ch) - inverted.v[ch];
  const Channels s = Brightened(inverted, c.bright);
  const Channels d = Decode(c.dst, c.bits);
  Channels out{};
  for (int ch = 0; ch < 3; ++ch) out.v[ch] = TowardChannel(c, d.v[ch], s.v[ch]);
  return Encode(out, c.bits) | Top(c.dst, c.bits);
}

// Toward the product m = floor(s' * d / 2^n). A translucent 16-bit pixel without blend
// image under a white bright colour takes green on a product kept to 1/32 of a step.
uint32_t Mode11(const PixelCase& c) {
  const Channels s = Brightened(Decode(c.colour, c.bits), c.bright);
  const Channels d = Decode(c.dst, c.bits);
  Channels out{};
  for (int ch = 0; ch < 3; ++ch) {
    const int64_t m = s.v[ch] * d.v[ch] / (MaxOf(c.bits, ch) + 1);
    out.v[ch] = TowardChannel(c, d.v[ch], m);
  }
  if (c.bits == 16 && c.translucent && !c.blend && IsWhite(c.bright)) {
    const int64_t dg = d.v[1];
    out.v[1] = FloorDiv(dg * 2097152 + (s.v[1] * dg / 2 - 32 * dg) * c.a * c.param, 2097152);
  }
  return Encode(out, c.bits) | Top(c.dst, c.bits);
}

// ---- frames ----

struct Geometry {
  int64_t left, top, right, bottom;
};

// The clip rectangle inside the destination, intersected with the area.
bool Clip(const RasterImgView& dst, const DrawSettings& s, Geometry* g) {
  g->left = std::max({g->left, int64_t{s.clip.left}, int64_t{0}});
  g->top = std::max({g->top, int64_t{s.clip.top}, int64_t{0}});
  g->right = std::min({g->right, int64_t{s.clip.right}, int64_t{dst.Width}});
  g->bottom = std::min({g->bottom, int64_t{s.clip.bottom}, int64_t{dst.Height}});
  return g->right > g->left && g->bottom > g->top;
}

bool Compatible(const RasterImgView& dst, const RasterImgView& src) {
  if (!IsRasterImgValid(&dst) || !IsRasterImgValid(&src)) return false;
  const RasterImgBlock* d = dst.Block;
  const RasterImgBlock* s = src.Block;
  return s->Kind == d->Kind && !d->PaletteFlag && !d->AlphaFlag && s->Kind <= 1;
}

// The mode as drawn at the draw state's parameter, clamped into param.
int EffectiveMode(const DrawSettings& s, bool paletteSource, int* param) {
  *param = std::clamp(s.param, 0, 255);
  return DrawnMode(s.mode, *param, paletteSource);
}

// One source pixel as fetched.
struct Fetched {
  uint32_t raw;     // the value compared with the key
  uint32_t colour;  // the colour
  uint32_t a;
};

Fetched Fetch(const RasterImgView& src, int64_t col, int64_t row) {
  const RasterImgBlock* b = src.Block;
  const int bits = b->Kind == 0 ? 16 : 32;
  const uint8_t* p = src.Pixels + b->Pitch * row;
  Fetched f{};
  if (b->PaletteFlag) {
    f.raw = p[col];
    if (bits == 16) {
      uint16_t e;
      std::memcpy(&e, b->Palette + 2 * f.raw, 2);
      f.colour = e;
    } else {
      std::memcpy(&f.colour, b->Palette + 4 * f.raw, 4);
    }
    return f;
  }
  if (b->AlphaFlag) {
    uint32_t v;
    std::memcpy(&v, p + 4 * col, 4);
    f.colour = bits == 16 ? (v & 0xFFFFu) : v;
    f.a = bits == 16 ? (v >> 16) & 255 : v >> 24;
    f.raw = v;
    return f;
  }
  if (bits == 16) {
    uint16_t v;
    std::memcpy(&v, p + 2 * col, 2);
    f.raw = f.colour = v;
  } else {
    std::memcpy(&f.colour, p + 4 * col, 4);
    f.raw = f.colour;
  }
  return f;
}

enum class Class { Hidden, Opaque, Translucent };

Class Classify(const RasterImgBlock* b, const Fetched& f, bool transparency) {
  if (b->AlphaFlag) {
    if (!transparency) return Class::Translucent;
    if (f.a == 0) return Class::Hidden;
    return f.a == 255 ? Class::Opaque : Class::Translucent;
  }
  // The whole key against the whole raw value.
  return transparency && f.raw == b->TransparentKey ? Class::Hidden : Class::Opaque;
}

struct DestAccess {
  std::vector<uint8_t>& plane;
  const RasterImgView& dst;
  int bits;
  size_t Offset(int64_t x, int64_t y) const {
    return size_t(dst.Pixels - dst.Block->Pixels) + size_t(dst.Block->Pitch * y) + size_t(x * (bits / 8));
  }
  uint32_t Load(int64_t x, int64_t y) const {
    uint32_t v = 0;
    std::memcpy(&v, plane.data() + Offset(x, y), bits / 8);
    return v;
  }
  void Store(int64_t x, int64_t y, uint32_t v) const { std::memcpy(plane.data() + Offset(x, y), &v, bits / 8); }
};

uint32_t BlendThreshold(const RasterImgView* blend, int64_t col, int64_t row) {
  return BlendImageThresholdTable[blend->Pixels[blend->Block->Pitch * row + col]];
}

// Draws source pixel (col, row) onto destination pixel (x, y).
void DrawPixel(const DestAccess& out, int64_t x, int64_t y, const RasterImgView& src, int64_t col, int64_t row,
               bool transparency, const RasterImgView* blend, int mode, int param, uint32_t bright,
               Outcome path) {
  const Fetched f = Fetch(src, col, row);
  const Class cls = Classify(src.Block, f, transparency);
  if (cls == Class::Hidden) return;
  PixelCase c;
  c.bits = out.bits;
  c.path = path;
  c.sourceAlpha = src.Block->AlphaFlag != 0;
  c.translucent = cls == Class::Translucent;
  c.a = f.a;
  c.blend = blend != nullptr;
  c.t = blend != nullptr ? BlendThreshold(blend, col, row) : 0;
  c.colour = f.colour;
  c.dst = out.Load(x, y);
  c.mode = mode;
  c.param = param;
  c.bright = bright;
  out.Store(x, y, Pixel(c));
}

// Modes 2 and 3 at 255 on the general path of a 16-bit source without alpha, no blend
// image, white: pairs from the first pixel of the row, a pair with one hidden pixel
// and an odd last pixel done alone.
void PairsRow(const DestAccess& out, int64_t y, int64_t left, int64_t right, const RasterImgView& src,
              int64_t colOffset, int64_t row, bool transparency, int mode) {
  auto alone = [mode](uint32_t d, uint32_t c) { return mode == 2 ? AddNoMerge(d, c, 16) : SubtractOne(d, c, 16); };
  auto pair = [mode](uint32_t d2, uint32_t c2) { return mode == 2 ? AddPairNoMerge(d2, c2) : SubtractPair(d2, c2); };
  auto hidden = [&](int64_t x) { return Classify(src.Block, Fetch(src, x - colOffset, row), transparency) == Class::Hidden; };
  auto colour = [&](int64_t x) { return Fetch(src, x - colOffset, row).colour; };
  int64_t x = left;
  for (; x + 1 < right; x += 2) {
    const bool h0 = hidden(x);
    const bool h1 = hidden(x + 1);
    if (h0 && h1) continue;
    if (h0 || h1) {
      const int64_t at = h0 ? x + 1 : x;
      out.Store(at, y, alone(out.Load(at, y), colour(at)));
      continue;
    }
    const uint32_t d2 = out.Load(x, y) | out.Load(x + 1, y) << 16;
    const uint32_t r = pair(d2, colour(x) | colour(x + 1) << 16);
    out.Store(x, y, r & 0xFFFFu);
    out.Store(x + 1, y, r >> 16);
  }
  if (x < right && !hidden(x)) out.Store(x, y, alone(out.Load(x, y), colour(x)));
}

}  // namespace

int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if (a % b != 0 && ((a < 0) != (b < 0))) --q;
  return q;
}

int64_t Scale255(int64_t a, int64_t b) { return a * b / 255; }

int DrawnMode(int32_t mode, int param, bool paletteSource) {
  const uint32_t m = static_cast<uint32_t>(mode);  // a negative mode is no mode
  if (m == 1 && param == 255) return 0;
  if (m > 4 && m != 10 && m != 11) return -1;
  if ((m == 1 || m == 2) && param == 0) return -1;
  if (m == 3 && param == 0 && !paletteSource) return -1;
  return static_cast<int>(m);
}

uint32_t AddMerging(uint32_t d, uint32_t e, int bits) { return Add(d, e, bits, true); }
uint32_t AddNoMerge(uint32_t d, uint32_t e, int bits) { return Add(d, e, bits, false); }

uint32_t AddPairNoMerge(uint32_t d2, uint32_t e2) {
  bool leftRedCarry = false;
  const Channels left = AddChannels(Decode(d2 & 0xFFFFu, 16), Decode(e2 & 0xFFFFu, 16), 16, false, &leftRedCarry);
  // The right pixel's blue adds like an upper channel, its lowest bit the left red carry.
  const Channels dr = Decode(d2 >> 16, 16);
  const Channels er = Decode(e2 >> 16, 16);
  Channels right{};
  bool carry = false;
  right.v[0] = AddUpper(dr.v[0], er.v[0], 31, leftRedCarry, &carry);
  for (int ch = 1; ch < 3; ++ch) right.v[ch] = AddUpper(dr.v[ch], er.v[ch], MaxOf(16, ch), carry, &carry);
  return Encode(left, 16) | Encode(right, 16) << 16;
}

uint32_t SubtractOne(uint32_t d, uint32_t s, int bits) { return Subtract(d, s, bits); }

uint32_t SubtractPair(uint32_t d2, uint32_t s2) {
  bool leftRedClear = false;
  const Channels left = SubChannels(Decode(d2 & 0xFFFFu, 16), Decode(s2 & 0xFFFFu, 16), 16, &leftRedClear);
  // The right pixel as one alone, but for its blue: its halves subtract like an upper
  // channel's, the lowest bit telling whether the left pixel's red stayed clear.
  const Channels dr = Decode(d2 >> 16, 16);
  const Channels sr = Decode(s2 >> 16, 16);
  bool unused = false;
  Channels right = SubChannels(dr, sr, 16, &unused);
  right.v[0] = dr.v[0] / 2 >= sr.v[0] / 2 ? 2 * (dr.v[0] / 2 - sr.v[0] / 2) + leftRedClear : 0;
  return Encode(left, 16) | Encode(right, 16) << 16;
}

uint32_t Pixel(const PixelCase& c) {
  switch (c.mode) {
    case 0: return Mode0(c);
    case 1: return c.param == 255 ? Mode0(c) : Mode1(c);
    case 2: return Mode2(c);
    case 3: return Mode3(c);
    case 4: return Mode4(c);
    case 10: return Mode10(c);
    case 11: return Mode11(c);
    default: return c.dst;
  }
}

std::vector<uint8_t> Snapshot(const RasterImgView& view) {
  const RasterImgBlock* b = view.Block;
  return std::vector<uint8_t>(b->Pixels, b->Pixels + b->Pitch * b->Height);
}

Outcome DrawPlain(std::vector<uint8_t>& plane, const RasterImgView& dst, const RasterImgView& src, int x, int y,
                  int transparencyFlag, const RasterImgView* blend, const DrawSettings& settings) {
  if (!Compatible(dst, src)) return Outcome::Refused;
  int param = 0;
  const int mode = EffectiveMode(settings, src.Block->PaletteFlag != 0, &param);
  if (mode < 0) return Outcome::Refused;
  Geometry g{x, y, int64_t{x} + src.Width, int64_t{y} + src.Height};
  if (!Clip(dst, settings, &g)) return Outcome::Refused;
  // The blend image must hold every pixel read, at the source's columns and rows.
  if (blend != nullptr &&
      (!IsRasterImgValid(blend) || blend->Width < g.right - x || blend->Height < g.bottom - y)) {
    return Outcome::Refused;
  }
  const RasterImgBlock* sb = src.Block;
  const bool wholeBlockVisible = src.Pixels == sb->Pixels && src.Width == sb->Width && src.Height == sb->Height &&
                                 g.right - g.left == src.Width && g.bottom - g.top == src.Height;
  const Outcome path =
      transparencyFlag == 1 && sb->SkipPlaneFlag == 1 && wholeBlockVisible ? Outcome::Skip : Outcome::General;
  const DestAccess out{plane, dst, sb->Kind == 0 ? 16 : 32};
  const bool transparency = transparencyFlag != 0;
  const bool pairs = (mode == 2 || mode == 3) && param == 255 && path == Outcome::General && blend == nullptr &&
                     IsWhite(settings.bright) && !sb->AlphaFlag && out.bits == 16;
  for (int64_t row = g.top; row < g.bottom; ++row) {
    if (pairs) {
      PairsRow(out, row, g.left, g.right, src, x, row - y, transparency, mode);
      continue;
    }
    for (int64_t col = g.left; col < g.right; ++col) {
      DrawPixel(out, col, row, src, col - x, row - y, transparency, blend, mode, param, settings.bright, path);
    }
  }
  return path;
}

Outcome DrawStretched(std::vector<uint8_t>& plane, const RasterImgView& dst, const RasterImgView& src,
                      const QzRect& corners, int transparencyFlag, const RasterImgView* blend,
                      const DrawSettings& settings) {
  if (!Compatible(dst, src)) return Outcome::Refused;
  const int64_t left = std::min(corners.left, corners.right);
  const int64_t right = std::max(corners.left, corners.right);
  const int64_t top = std::min(corners.top, corners.bottom);
  const int64_t bottom = std::max(corners.top, corners.bottom);
  const bool mirrorX = corners.left > corners.right;
  const bool mirrorY = corners.top > corners.bottom;
  const int64_t w = right - left;
  const int64_t h = bottom - top;
  if (w == 0 || h == 0) return Outcome::Refused;
  const int64_t sw = src.Width;
  const int64_t sh = src.Height;
  if (w == sw && h == sh && !mirrorX && !mirrorY) {
    return DrawPlain(plane, dst, src, int(left), int(top), transparencyFlag, blend, settings);
  }
  if (sw <= 0 || sh <= 0) return Outcome::Refused;
  int param = 0;
  const int mode = EffectiveMode(settings, src.Block->PaletteFlag != 0, &param);
  if (mode < 0) return Outcome::Refused;
  const int64_t stepX = w * 65536 / sw;
  const int64_t stepY = h * 65536 / sh;
  if (stepX == 0 || stepY == 0) return Outcome::Refused;
  Geometry g{left, top, right, bottom};
  if (!Clip(dst, settings, &g)) return Outcome::Refused;

  // Destination column k from the unclipped edge shows source column floor(k * 65536 / step).
  auto column = [&](int64_t x) {
    const int64_t u = (x - left) * 65536 / stepX;
    return mirrorX ? sw - 1 - u : u;
  };
  auto row = [&](int64_t y) {
    const int64_t v = (y - top) * 65536 / stepY;
    return mirrorY ? sh - 1 - v : v;
  };
  int64_t colMin = INT64_MAX, colMax = INT64_MIN, rowMin = INT64_MAX, rowMax = INT64_MIN;
  for (int64_t x = g.left; x < g.right; ++x) {
    colMin = std::min(colMin, column(x));
    colMax = std::max(colMax, column(x));
  }
  for (int64_t y = g.top; y < g.bottom; ++y) {
    rowMin = std::min(rowMin, row(y));
    rowMax = std::max(rowMax, row(y));
  }
  if (colMin < 0 || rowMin < 0 || colMax >= sw || rowMax >= sh) return Outcome::Refused;
  if (blend != nullptr && (!IsRasterImgValid(blend) || blend->Width <= colMax || blend->Height <= rowMax)) {
    return Outcome::Refused;
  }
  const DestAccess out{plane, dst, src.Block->Kind == 0 ? 16 : 32};
  for (int64_t y = g.top; y < g.bottom; ++y) {
    for (int64_t x = g.left; x < g.right; ++x) {
      DrawPixel(out, x, y, src, column(x), row(y), transparencyFlag != 0, blend, mode, param, settings.bright,
                Outcome::Stretched);
    }
  }
  return Outcome::Stretched;
}

// ---- random test images ----

ImageStore::~ImageStore() {
  for (RasterImgView& v : views_) ReleaseRasterImgView(&v);
}

RasterImgView* ImageStore::NewView() {
  views_.push_back(RasterImgView{});
  return &views_.back();
}

namespace {

uint32_t Pick(std::mt19937& rng, std::initializer_list<uint32_t> values) {
  return *(values.begin() + std::uniform_int_distribution<size_t>(0, values.size() - 1)(rng));
}

uint32_t Random32(std::mt19937& rng) { return static_cast<uint32_t>(rng()); }

// A colour: one of the telling values, or random.
uint32_t Colour(int kind, std::mt19937& rng) {
  const bool random = rng() % 2 == 0;
  if (kind == 0) return random ? Random32(rng) & 0xFFFFu : Pick(rng, {0x0000, 0xFFFF, 0x0821, 0xF7DF, 0x8410, 0x001F});
  return random ? Random32(rng)
                : Pick(rng, {0x00000000u, 0x00FFFFFFu, 0xFFFFFFFFu, 0x80808080u, 0x01010101u, 0xFF000000u});
}

uint32_t AlphaValue(std::mt19937& rng) {
  return rng() % 3 == 0 ? Random32(rng) & 255 : Pick(rng, {0, 1, 128, 254, 255, 255, 0});
}

}  // namespace

RasterImgView* ImageStore::Source(int kind, SourceForm form, int width, int height, uint32_t key, bool planes,
                                  std::mt19937& rng, bool longRuns) {
  const int palette = form == SourceForm::Palette;
  const int alpha = form == SourceForm::Alpha;
  RasterImgView* view = NewView();
  if (InitRasterImg(view, width, height, -1, key, kind, palette, alpha, planes ? 1 : 0, nullptr) != 0) return nullptr;

  // A decoded image in the block's own format, so that the conversion is a copy.
  PixelFormatDesc format = *RasterImgPixelFormat(kind, alpha, palette);
  const int bytes = format.BytesPerPixel;
  if (palette) {
    for (int i = 0; i < 256; ++i) {
      const uint32_t c = i % 3 == 0 ? Pick(rng, {0x000000u, 0xFFFFFFu, 0x808080u}) : Random32(rng);
      format.Palette[i][0] = uint8_t(c);
      format.Palette[i][1] = uint8_t(c >> 8);
      format.Palette[i][2] = uint8_t(c >> 16);
      format.Palette[i][3] = 0;
    }
  }
  BaseImage image{};
  image.Format = format;
  image.Width = width;
  image.Height = height;
  image.Pitch = (width * bytes + 3) & ~3;
  std::vector<uint8_t> pixels(size_t(image.Pitch) * std::max(height, 1));
  image.Pixels = pixels.data();
  // Runs of equal pixels now and then, as in real pictures.
  uint32_t last = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t v;
      if (longRuns && x > 0 && rng() % 32 != 0) {
        const uint32_t alphaMask = kind == 0 ? 0x00FF0000u : 0xFF000000u;
        v = alpha ? ((last & alphaMask) | (Colour(kind, rng) & ~alphaMask)) : last;
      } else if (x > 0 && rng() % 4 == 0) {
        v = last;
      } else if (palette) {
        v = rng() % 4 == 0 ? (key & 0xFFu) : Random32(rng) % 12;
      } else if (alpha) {
        const uint32_t c = Colour(kind, rng);
        v = kind == 0 ? (c | AlphaValue(rng) << 16 | (Random32(rng) & 0xFF000000u)) : ((c & 0xFFFFFFu) | AlphaValue(rng) << 24);
      } else {
        v = rng() % 4 == 0 ? key : Colour(kind, rng);
      }
      last = v;
      std::memcpy(pixels.data() + size_t(image.Pitch) * y + size_t(x) * bytes, &v, bytes);
    }
  }
  if (width > 0 && height > 0 &&
      CopyBaseImageToRasterImg(&image, nullptr, view, 0, 0, width, height, 0, 0, 0) < 0) {
    return nullptr;
  }
  return view;
}

RasterImgView* ImageStore::Destination(int kind, int width, int height, int pitch, std::mt19937& rng) {
  RasterImgView* view = NewView();
  if (InitRasterImg(view, width, height, pitch, 0, kind, 0, 0, 0, nullptr) != 0) return nullptr;
  RasterImgBlock* b = view->Block;
  for (int64_t i = 0; i < b->Pitch * height; ++i) b->Pixels[i] = uint8_t(rng());
  return view;
}

RasterImgView* ImageStore::BlendImage(int width, int height, std::mt19937& rng) {
  RasterImgView* view = NewView();
  if (InitRasterImg(view, width, height, -1, 0, 2, 0, 0, 0, nullptr) != 0) return nullptr;
  RasterImgBlock* b = view->Block;
  for (int64_t i = 0; i < b->Pitch * height; ++i) {
    b->Pixels[i] = uint8_t(rng() % 3 == 0 ? Pick(rng, {0, 255, 128}) : rng());
  }
  return view;
}

RasterImgView* ImageStore::Derived(const RasterImgView* from, int x, int y, int width, int height) {
  RasterImgView* view = NewView();
  DeriveRasterImgView(view, from, x, y, width, height);
  return IsRasterImgValid(view) ? view : nullptr;
}

RasterImgView* ImageStore::Raw(int kind, int palette, int alpha, int width, int height, std::mt19937& rng) {
  RasterImgView* view = NewView();
  if (InitRasterImg(view, width, height, -1, 0, kind, palette, alpha, 0, nullptr) != 0) return nullptr;
  RasterImgBlock* b = view->Block;
  for (int64_t i = 0; i < b->Pitch * height; ++i) b->Pixels[i] = uint8_t(rng());
  return view;
}

}  // namespace oracle
