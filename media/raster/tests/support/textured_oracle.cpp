#include "media/raster/tests/support/textured_oracle.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "media/raster/blend_tables.h"
#include "media/raster/triangle_walk.h"

namespace textured_oracle {
namespace {

// floor(n / d) for d > 0, whatever the sign of n.
int64_t FloorDiv(int64_t n, int64_t d) {
  const int64_t q = n / d;
  return (n % d != 0 && n < 0) ? q - 1 : q;
}

// trunc(a * b / 255), toward zero.
int64_t Div255(int64_t a, int64_t b) { return a * b / 255; }

struct Channels {
  int64_t c[3];  // red, green, blue
};

constexpr int64_t kMax[3] = {31, 63, 31};
constexpr int64_t kWidth[3] = {32, 64, 32};

Channels Split(uint32_t w) { return {{int64_t(w >> 11) & 31, int64_t(w >> 5) & 63, int64_t(w) & 31}}; }
uint32_t Join(const Channels& ch) {
  return uint32_t(ch.c[0]) << 11 | uint32_t(ch.c[1]) << 5 | uint32_t(ch.c[2]);
}

// The bright colour's byte for channel i (red, green, blue).
int64_t BrightByte(uint32_t bright, int i) { return (bright >> (16 - 8 * i)) & 0xFF; }

// The weights of a drawn texel: t with a blend image, a in the alpha form; their product
// and count.
struct Weights {
  bool alphaForm;
  int64_t weight;
  int factors;
};

// The transparency test of a texel and its weights; false when it is skipped. Alpha 0
// with transparency is skipped when skipsAlphaZero (which depends on the mode).
bool TexelWeights(const PixelCase& c, bool skipsAlphaZero, Weights* w) {
  w->alphaForm = false;
  if (c.form == Form::Alpha) {
    if (c.transparency) {
      if (c.alpha == 0 && skipsAlphaZero) return false;
      w->alphaForm = c.alpha != 255;
    } else {
      w->alphaForm = true;
    }
  } else if (c.transparency && c.raw == c.key) {
    return false;
  }
  w->weight = 1;
  w->factors = 0;
  if (c.blendImage) w->weight *= c.t, ++w->factors;
  if (w->alphaForm) w->weight *= c.alpha, ++w->factors;
  return true;
}

}  // namespace

bool ModeDraws(Form form, int32_t mode, int32_t param) {
  switch (mode) {
    case 0: case 4: case 10: case 11: return true;
    case 1: case 2: return param != 0;
    case 3: return param != 0 || form == Form::Palette;
    default: return false;
  }
}

uint32_t AddSaturate565ByChannel(uint32_t d, uint32_t x) {
  const Channels a = Split(d), b = Split(x);
  const int64_t blueSum = a.c[2] + b.c[2];
  const bool blueOver = blueSum > 31;
  const int64_t blue = std::min<int64_t>(blueSum, 31);
  const int64_t greenHigh = (a.c[1] >> 1) + (b.c[1] >> 1);
  const bool greenOver = greenHigh > 31;
  const int64_t green = std::min<int64_t>(greenHigh, 31) * 2 + (((a.c[1] | b.c[1]) & 1) | (blueOver ? 1 : 0));
  const int64_t redHigh = (a.c[0] >> 1) + (b.c[0] >> 1);
  const int64_t red = redHigh > 15 ? 31 : redHigh * 2 + (((a.c[0] | b.c[0]) & 1) | (greenOver ? 1 : 0));
  return Join({{red, green, blue}});
}

uint32_t SubSaturate565ByChannel(uint32_t d, uint32_t x) {
  const Channels a = Split(d), b = Split(x);
  const int64_t blue = std::max<int64_t>(a.c[2] - b.c[2], 0);
  const int64_t greenDiff = (a.c[1] >> 1) - (b.c[1] >> 1);
  const int64_t green = greenDiff < 0 ? 0 : greenDiff * 2;
  const int64_t redDiff = (a.c[0] >> 1) - (b.c[0] >> 1);
  const int64_t red = redDiff < 0 ? 0 : redDiff * 2 + (greenDiff < 0 ? 0 : 1);
  return Join({{red, green, blue}});
}

bool Pixel565(const PixelCase& c, uint32_t* result) {
  int32_t mode = c.mode;
  const int64_t p = c.param;
  if (mode == 1 && p == 255) mode = 0;

  // With transparency, alpha 0 is skipped but in modes 4 and 11.
  Weights w;
  if (!TexelWeights(c, mode != 4 && mode != 11, &w)) return false;
  const bool alphaForm = w.alphaForm;
  const int64_t weight = w.weight;
  const int factors = w.factors;
  const int64_t scale = int64_t{1} << (8 * factors);

  const bool lit = (c.bright & 0xFFFFFFu) != 0xFFFFFFu;
  const Channels s = Split(c.colour);
  const Channels d = Split(c.dest);
  Channels sLit = s;
  if (lit) {
    for (int i = 0; i < 3; ++i) sLit.c[i] = Div255(BrightByte(c.bright, i), s.c[i]);
  }

  Channels out{};
  switch (mode) {
    case 0:
      if (factors == 0) {
        *result = lit ? Join(sLit) : c.colour;
        return true;
      }
      for (int i = 0; i < 3; ++i) out.c[i] = d.c[i] + FloorDiv((sLit.c[i] - d.c[i]) * weight, scale);
      break;
    case 2:
    case 3: {
      Channels x{};
      for (int i = 0; i < 3; ++i) {
        int64_t v;
        if (alphaForm && !c.blendImage && lit) {
          v = Div255(BrightByte(c.bright, i), s.c[i] * c.alpha / 256);  // alpha before bright
        } else {
          v = sLit.c[i] * weight / scale;
        }
        x.c[i] = Div255(p, v);
      }
      *result = mode == 2 ? AddSaturate565ByChannel(c.dest, Join(x)) : SubSaturate565ByChannel(c.dest, Join(x));
      return true;
    }
    case 4:
      for (int i = 0; i < 3; ++i) out.c[i] = d.c[i] * sLit.c[i] * weight / (kWidth[i] * scale);
      break;
    default: {  // 1, 10, 11: toward a target by the parameter
      for (int i = 0; i < 3; ++i) {
        int64_t target = sLit.c[i];
        if (mode == 10) target = lit ? Div255(BrightByte(c.bright, i), kMax[i] - s.c[i]) : kMax[i] - s.c[i];
        if (mode == 11) target = sLit.c[i] * d.c[i] / kWidth[i];
        if (factors == 0) {
          out.c[i] = d.c[i] + (target - d.c[i]) * p / 255;
        } else if (mode == 11 && i == 1 && alphaForm && !c.blendImage && !lit) {
          out.c[i] = FloorDiv((d.c[1] << 21) + (s.c[1] * d.c[1] / 2 - 32 * d.c[1]) * c.alpha * p, int64_t{1} << 21);
        } else {
          out.c[i] = d.c[i] + FloorDiv((target - d.c[i]) * p * weight, scale * 256);
        }
      }
      break;
    }
  }
  *result = Join(out);
  return true;
}

namespace {

// Bytes blue, green, red of a 32-bit pixel, and its byte 3.
struct Bytes {
  int64_t c[3];  // blue, green, red
  int64_t top;
};
Bytes SplitBytes(uint32_t w) {
  return {{int64_t(w) & 0xFF, int64_t(w >> 8) & 0xFF, int64_t(w >> 16) & 0xFF}, int64_t(w >> 24)};
}
uint32_t JoinBytes(const Bytes& b) {
  return uint32_t(b.c[0]) | uint32_t(b.c[1]) << 8 | uint32_t(b.c[2]) << 16 | uint32_t(b.top) << 24;
}
// The bright colour's byte for channel i (blue, green, red).
int64_t BrightByte32(uint32_t bright, int i) { return (bright >> (8 * i)) & 0xFF; }

}  // namespace

uint32_t AddSaturate32ByChannel(uint32_t d, uint32_t x) {
  const Bytes a = SplitBytes(d), b = SplitBytes(x);
  Bytes out{};
  const int64_t blueSum = a.c[0] + b.c[0];
  bool below = blueSum > 255;  // the overflow of the channel below
  out.c[0] = std::min<int64_t>(blueSum, 255);
  for (int i = 1; i < 3; ++i) {
    const int64_t high = (a.c[i] >> 1) + (b.c[i] >> 1);
    const bool over = high > 127;
    out.c[i] = over ? 255 : high * 2 + (((a.c[i] | b.c[i]) & 1) | (below ? 1 : 0));
    below = over;
  }
  out.top = below ? 1 : 0;  // red's overflow
  return JoinBytes(out);
}

uint32_t SubSaturate32ByChannel(uint32_t d, uint32_t x) {
  const Bytes a = SplitBytes(d), b = SplitBytes(x);
  Bytes out{};
  const int64_t blueDiff = a.c[0] - b.c[0];
  bool below = blueDiff < 0;  // the channel below went negative
  out.c[0] = std::max<int64_t>(blueDiff, 0);
  for (int i = 1; i < 3; ++i) {
    const int64_t diff = (a.c[i] >> 1) - (b.c[i] >> 1);
    out.c[i] = diff < 0 ? 0 : diff * 2 + (below ? 0 : 1);
    below = diff < 0;
  }
  out.top = 0;
  return JoinBytes(out);
}

bool Pixel8888(const PixelCase& c, uint32_t* result) {
  int32_t mode = c.mode;
  const int64_t p = c.param;
  if (mode == 1 && p == 255) mode = 0;

  // With transparency, alpha 0 is skipped in modes 0 to 3 only.
  Weights w;
  if (!TexelWeights(c, mode <= 3, &w)) return false;
  const int64_t weight = w.weight;
  const int factors = w.factors;
  const int64_t scale = int64_t{1} << (8 * factors);

  const bool lit = (c.bright & 0xFFFFFFu) != 0xFFFFFFu;
  const Bytes s = SplitBytes(c.colour);
  const Bytes d = SplitBytes(c.dest);
  Bytes sLit = s;
  if (lit) {
    for (int i = 0; i < 3; ++i) sLit.c[i] = Div255(BrightByte32(c.bright, i), s.c[i]);
  }

  Bytes out = d;  // byte 3 kept unless a mode says otherwise
  switch (mode) {
    case 0:
      if (factors == 0) {
        if (!lit) {
          *result = c.colour;  // the whole texel or entry, byte 3 included
          return true;
        }
        for (int i = 0; i < 3; ++i) out.c[i] = sLit.c[i];
        break;
      }
      for (int i = 0; i < 3; ++i) out.c[i] = d.c[i] + FloorDiv((sLit.c[i] - d.c[i]) * weight, scale);
      break;
    case 2:
    case 3: {
      Bytes x{};
      for (int i = 0; i < 3; ++i) x.c[i] = factors == 0 ? Div255(p, sLit.c[i]) : sLit.c[i] * weight * p / (scale * 256);
      *result = mode == 2 ? AddSaturate32ByChannel(c.dest, JoinBytes(x)) : SubSaturate32ByChannel(c.dest, JoinBytes(x));
      return true;
    }
    case 4:
      for (int i = 0; i < 3; ++i) out.c[i] = d.c[i] * sLit.c[i] * weight / (256 * scale);
      break;
    default:  // 1, 10, 11: toward a target by the parameter
      for (int i = 0; i < 3; ++i) {
        int64_t target = sLit.c[i];
        if (mode == 10) target = lit ? Div255(BrightByte32(c.bright, i), 255 - s.c[i]) : 255 - s.c[i];
        if (mode == 11) target = sLit.c[i] * d.c[i] / 256;
        out.c[i] = d.c[i] + FloorDiv((target - d.c[i]) * p * weight, scale * 256);
      }
      break;
  }
  *result = JoinBytes(out);
  return true;
}

std::vector<uint8_t> Snapshot(const RasterImgView& view) {
  const RasterImgBlock* b = view.Block;
  return std::vector<uint8_t>(b->Pixels, b->Pixels + b->Pitch * b->Height);
}

namespace {

Form FormOf(const RasterImgBlock* block) {
  if (block->PaletteFlag == 1) return Form::Palette;
  return block->AlphaFlag == 1 ? Form::Alpha : Form::Direct;
}

uint32_t Load16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t Load32(const uint8_t* p) { return Load16(p) | Load16(p + 2) << 16; }

// One destination pixel (x, y of the view) for source position (u, v).
void DrawAt(std::vector<uint8_t>& plane, const RasterImgView& dest, const RasterImgView& src,
            const RasterImgView* blend, int transFlag, const Settings& settings, int64_t x, int64_t y, uint32_t u,
            uint32_t v) {
  if (u >= uint32_t(src.Width) * 262144u || v >= uint32_t(src.Height) * 262144u) return;
  const int64_t tx = u / 262144u, ty = v / 262144u;
  const RasterImgBlock* sb = src.Block;
  PixelCase c;
  c.form = FormOf(sb);
  c.transparency = transFlag != 0;
  c.key = sb->TransparentKey;
  const bool wide = sb->Kind == 1;
  const uint8_t* texel = src.Pixels + sb->Pitch * ty;
  switch (c.form) {
    case Form::Palette:
      c.raw = texel[tx];
      c.colour = wide ? Load32(sb->Palette + 4 * c.raw) : Load16(sb->Palette + 2 * c.raw);
      break;
    case Form::Direct:
      c.raw = c.colour = wide ? Load32(texel + 4 * tx) : Load16(texel + 2 * tx);
      break;
    case Form::Alpha:
      c.raw = c.colour = wide ? Load32(texel + 4 * tx) : Load16(texel + 4 * tx);
      c.alpha = texel[4 * tx + (wide ? 3 : 2)];
      break;
  }
  if (blend != nullptr) {
    c.blendImage = true;
    c.t = BlendImageThresholdTable[blend->Pixels[blend->Block->Pitch * ty + tx]];
  }
  const size_t bytes = wide ? 4 : 2;
  const size_t offset = size_t(dest.Pixels - dest.Block->Pixels) + size_t(dest.Block->Pitch * y) + size_t(bytes * x);
  c.dest = wide ? Load32(&plane[offset]) : Load16(&plane[offset]);
  c.mode = settings.mode;
  c.param = settings.param;
  c.bright = settings.bright;
  uint32_t out;
  if (wide ? Pixel8888(c, &out) : Pixel565(c, &out)) {
    for (size_t i = 0; i < bytes; ++i) plane[offset + i] = uint8_t(out >> (8 * i));
  }
}

QzRect ClipInView(const RasterImgView& dest, const QzRect& clip) {
  return {std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, dest.Width),
          std::min(clip.bottom, dest.Height)};
}

}  // namespace

void DrawTriangle(std::vector<uint8_t>& plane, const RasterImgView& dest, const RasterImgView& src,
                  const TriangleVertex vertices[3], int transFlag, const RasterImgView* blend,
                  const Settings& settings) {
  if (!ModeDraws(FormOf(src.Block), settings.mode, settings.param)) return;
  TriangleSetup setup;
  if (!SetUpTriangle(vertices, &setup)) return;
  const QzRect clip = ClipInView(dest, settings.clip);
  if (clip.right <= clip.left || clip.bottom <= clip.top) return;
  const TextureGradients& g = setup.gradients;
  WalkTriangle(setup, clip, [&](int32_t y, int32_t xStart, int32_t count) {
    for (int32_t x = xStart; x < xStart + count; ++x) {
      // u = anchorU + (x - anchorX) * dudx + (y - anchorY) * dudy, modulo 2^32.
      const uint32_t u = uint32_t(g.anchorU) + uint32_t(x - g.anchorX) * uint32_t(g.dudx) +
                         uint32_t(y - g.anchorY) * uint32_t(g.dudy);
      const uint32_t v = uint32_t(g.anchorV) + uint32_t(x - g.anchorX) * uint32_t(g.dvdx) +
                         uint32_t(y - g.anchorY) * uint32_t(g.dvdy);
      DrawAt(plane, dest, src, blend, transFlag, settings, x, y, u, v);
    }
  });
}

void DrawRotatedBox(std::vector<uint8_t>& plane, const RasterImgView& dest, const RasterImgView& src,
                    const RotatedSetup& setup, int transFlag, const RasterImgView* blend, const Settings& settings) {
  if (!ModeDraws(FormOf(src.Block), settings.mode, settings.param)) return;
  const QzRect& box = setup.box;
  for (int64_t k = 0; k < box.bottom - box.top; ++k) {
    for (int64_t j = 0; j < box.right - box.left; ++j) {
      const uint32_t u = uint32_t(setup.u) + uint32_t(k) * uint32_t(setup.stepUY) + uint32_t(j) * uint32_t(setup.stepUX);
      const uint32_t v = uint32_t(setup.v) + uint32_t(k) * uint32_t(setup.stepVY) + uint32_t(j) * uint32_t(setup.stepVX);
      DrawAt(plane, dest, src, blend, transFlag, settings, box.left + j, box.top + k, u, v);
    }
  }
}

}  // namespace textured_oracle
