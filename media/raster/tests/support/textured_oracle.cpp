#include "media/raster/tests/support/textured_oracle.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "media/raster/blend_tables.h"
#include "media/raster/tests/support/image_oracle.h"
#include "media/raster/triangle_walk.h"

namespace textured_oracle {
namespace {

using oracle::FloorDiv;
using oracle::Scale255;

// Channels of a pixel at its depth, blue first, and byte 3 of a 32-bit pixel (0 for a
// 16-bit one).
struct Channels {
  int64_t c[3];  // blue, green, red
  int64_t top;
};

int64_t MaxOf(int bits, int i) { return bits == 32 ? 255 : (i == 1 ? 63 : 31); }

Channels Split(uint32_t w, int bits) {
  if (bits == 16) return {{int64_t(w) & 31, int64_t(w >> 5) & 63, int64_t(w >> 11) & 31}, 0};
  return {{int64_t(w) & 0xFF, int64_t(w >> 8) & 0xFF, int64_t(w >> 16) & 0xFF}, int64_t(w >> 24)};
}
uint32_t Join(const Channels& ch, int bits) {
  if (bits == 16) return uint32_t(ch.c[0]) | uint32_t(ch.c[1]) << 5 | uint32_t(ch.c[2]) << 11;
  return uint32_t(ch.c[0]) | uint32_t(ch.c[1]) << 8 | uint32_t(ch.c[2]) << 16 | uint32_t(ch.top) << 24;
}

// The bright colour's byte for channel i (blue, green, red).
int64_t BrightByte(uint32_t bright, int i) { return (bright >> (8 * i)) & 0xFF; }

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
  return oracle::DrawnMode(mode, param, form == Form::Palette) >= 0;
}

bool Pixel(const PixelCase& c, int bits, uint32_t* result) {
  int32_t mode = c.mode;
  const int64_t p = c.param;
  if (mode == 1 && p == 255) mode = 0;

  // With transparency, alpha 0 is skipped but in mode 4, whose alpha form gives black.
  // (The kernels also draw it in mode 11, and on 32 bits in mode 10: the alpha form of
  // those modes gives the pixel back unchanged, the same picture.)
  Weights w;
  if (!TexelWeights(c, mode != 4, &w)) return false;
  const bool alphaForm = w.alphaForm;
  const int64_t weight = w.weight;
  const int factors = w.factors;
  const int64_t scale = int64_t{1} << (8 * factors);

  const bool lit = (c.bright & 0xFFFFFFu) != 0xFFFFFFu;
  const Channels s = Split(c.colour, bits);
  const Channels d = Split(c.dest, bits);
  Channels sLit = s;
  if (lit) {
    for (int i = 0; i < 3; ++i) sLit.c[i] = Scale255(BrightByte(c.bright, i), s.c[i]);
  }

  Channels out = d;  // byte 3 kept unless a mode says otherwise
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
      // The contribution: on 16 bits the weighted channel scaled by p / 255 (without a
      // blend image the alpha comes before the bright colour); on 32 bits the weights
      // and p over 256 at once.
      Channels x{};
      for (int i = 0; i < 3; ++i) {
        if (bits == 32) {
          x.c[i] = factors == 0 ? Scale255(p, sLit.c[i]) : sLit.c[i] * weight * p / (scale * 256);
        } else if (alphaForm && !c.blendImage && lit) {
          x.c[i] = Scale255(p, Scale255(BrightByte(c.bright, i), s.c[i] * c.alpha / 256));
        } else {
          x.c[i] = Scale255(p, sLit.c[i] * weight / scale);
        }
      }
      *result = mode == 2 ? oracle::AddMerging(c.dest, Join(x, bits), bits)
                          : oracle::SubtractOne(c.dest, Join(x, bits), bits);
      return true;
    }
    case 4:
      for (int i = 0; i < 3; ++i) out.c[i] = d.c[i] * sLit.c[i] * weight / ((MaxOf(bits, i) + 1) * scale);
      break;
    default:  // 1, 10, 11: toward a target by the parameter
      for (int i = 0; i < 3; ++i) {
        int64_t target = sLit.c[i];
        const int64_t max = MaxOf(bits, i);
        if (mode == 10) target = lit ? Scale255(BrightByte(c.bright, i), max - s.c[i]) : max - s.c[i];
        if (mode == 11) target = sLit.c[i] * d.c[i] / (max + 1);
        if (bits == 16 && factors == 0) {
          out.c[i] = d.c[i] + (target - d.c[i]) * p / 255;  // toward zero
        } else if (bits == 16 && mode == 11 && i == 1 && alphaForm && !c.blendImage && !lit) {
          // Green keeps five more bits of its product target.
          out.c[i] = FloorDiv((d.c[1] << 21) + (s.c[1] * d.c[1] / 2 - 32 * d.c[1]) * c.alpha * p, int64_t{1} << 21);
        } else {
          out.c[i] = d.c[i] + FloorDiv((target - d.c[i]) * p * weight, scale * 256);
        }
      }
      break;
  }
  *result = Join(out, bits);
  return true;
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
  if (Pixel(c, wide ? 32 : 16, &out)) {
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
