// The image kernels in destination megapixels per second: the plain kernel, and the
// stretched kernel mirrored at the same size (one source pixel per destination pixel)
// and magnified twice, on a 640 x 480 screen-size draw and on a 64 x 64 sprite drawn
// onto a 640 x 480 screen, 16-bit and 32-bit, under the blend modes 0, 1 and 2.
//
// Sources look like game pictures: noise colours inside an ellipse, the key (or alpha 0)
// outside it and, for alpha sources, a soft edge of translucent pixels.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "media/graphics/draw_state.h"
#include "media/raster/blend_tables.h"
#include "media/raster/image_kernels.h"

namespace {

// Selects how MakeSource fills the source: Palette sets InitRasterImg's palette flag and writes
// one index byte per pixel, and Alpha sets its alpha flag and writes four bytes per pixel even at
// kind 0.
enum class Form { Direct, Palette, Alpha };

// One timed draw: mode, param and bright go into g_drawState, transparency becomes the kernel's
// flag argument, and blend makes RunCase attach a gradient blend image.
struct Case {
  const char* name;
  int mode;
  int param;
  Form form;
  bool transparency;
  bool blend;
  uint32_t bright;
};

constexpr uint32_t kWhite = 0x00FFFFFFu;
constexpr Case kCases[] = {
    {"copy", 0, 255, Form::Direct, false, false, kWhite},
    {"keyed_copy", 0, 255, Form::Direct, true, false, kWhite},
    {"palette_keyed_copy", 0, 255, Form::Palette, true, false, kWhite},
    {"keyed_bright", 0, 255, Form::Direct, true, false, 0x00C08040u},
    {"alpha", 0, 255, Form::Alpha, true, false, kWhite},
    {"blend_image", 0, 255, Form::Direct, false, true, kWhite},
    {"half_p128", 1, 128, Form::Direct, true, false, kWhite},
    {"translucent_p100", 1, 100, Form::Direct, true, false, kWhite},
    {"translucent_alpha_p100", 1, 100, Form::Alpha, true, false, kWhite},
    {"add_p255", 2, 255, Form::Direct, true, false, kWhite},
    {"add_p200", 2, 200, Form::Direct, true, false, kWhite},
    {"add_alpha_p255", 2, 255, Form::Alpha, true, false, kWhite},
};

enum class Kernel { Plain, StretchedMirror, Stretched2x };

// Deterministic xor-shift and multiply mixing, so every run draws the same palette and pixel
// noise.
uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  return x ^ (x >> 16);
}

// Holds one RunCase call's three views and releases all of them, the blend view too even when the
// case never filled it, when RunCase returns.
struct Images {
  RasterImgView dst{};
  RasterImgView src{};
  RasterImgView blend{};
  ~Images() {
    ReleaseRasterImgView(&dst);
    ReleaseRasterImgView(&src);
    ReleaseRasterImgView(&blend);
  }
};

// Fills a source: 0 outside the ellipse, 1 at its soft edge, 2 inside.
int Region(int x, int y, int w, int h) {
  // Normalises to pixel centres over the half-axes, so the ellipse touches all four sides: with w
  // = 64 and x = 0, dx = (0.5 - 32) / 32 = -0.984.
  const double dx = (x + 0.5 - w / 2.0) / (w / 2.0);
  const double dy = (y + 0.5 - h / 2.0) / (h / 2.0);
  const double r = std::sqrt(dx * dx + dy * dy);
  // The soft edge is the ring 0.85 < r <= 1; at x = 0 on the middle row of a 64 x 64 source, r is
  // about 0.984, so region 1.
  return r > 1.0 ? 0 : (r > 0.85 ? 1 : 2);
}

void MakeSource(RasterImgView* v, int kind, Form form, int w, int h) {
  // Palette sources use index 0 as their key; direct and alpha sources use a 16-bit or 32-bit key
  // value by kind.
  const uint32_t key = form == Form::Palette ? 0 : (kind == 0 ? 0xF81Fu : 0x00FF00FFu);
  InitRasterImg(v, w, h, -1, key, kind, form == Form::Palette, form == Form::Alpha, 0, nullptr);
  RasterImgBlock* b = v->Block;
  if (form == Form::Palette) {
    // Palette entries are 2 bytes each at kind 0 and 4 bytes each, with the top byte cleared, at
    // kind 1.
    for (int i = 0; i < 256; ++i) {
      const uint32_t c = Hash(i);
      if (kind == 0) {
        const uint16_t e = static_cast<uint16_t>(c);
        std::memcpy(b->Palette + 2 * i, &e, 2);
      } else {
        const uint32_t e = c & 0xFFFFFFu;
        std::memcpy(b->Palette + 4 * i, &e, 4);
      }
    }
    b->PaletteCount = 256;
  }
  for (int y = 0; y < h; ++y) {
    uint8_t* row = v->Pixels + b->Pitch * y;
    for (int x = 0; x < w; ++x) {
      const int region = Region(x, y, w, h);
      // Multiplying y by 4096 gives each pixel its own hash input for widths up to 4096.
      const uint32_t c = Hash(y * 4096 + x);
      if (form == Form::Palette) {
        // Index 0 is the key, so pixels inside the ellipse take only 1 to 255.
        row[x] = region == 0 ? 0 : static_cast<uint8_t>(1 + c % 255);
      } else if (form == Form::Alpha) {
        // Alpha is 0 outside, 1 to 254 on the edge and 255 inside, packed above the colour in bits
        // 16 to 23 at kind 0 and bits 24 to 31 at kind 1.
        const uint32_t a = region == 0 ? 0 : (region == 1 ? 1 + c % 254 : 255);
        const uint32_t p = kind == 0 ? ((c & 0xFFFFu) | a << 16) : ((c & 0xFFFFFFu) | a << 24);
        std::memcpy(row + 4 * x, &p, 4);
      } else if (kind == 0) {
        // An inside pixel whose hash equals the key is moved up by one.
        const uint16_t p = region == 0 ? static_cast<uint16_t>(key) : static_cast<uint16_t>(c == key ? c + 1 : c);
        std::memcpy(row + 2 * x, &p, 2);
      } else {
        const uint32_t p = region == 0 ? key : (c & 0xFFFFFFu);
        std::memcpy(row + 4 * x, &p, 4);
      }
    }
  }
}

// All setup runs before the timed loop: tables, a cleared 640 x 480 destination, a source sized so
// the output is w x h, and the global draw state.
void RunCase(benchmark::State& state, Kernel kernel, int kind, bool sprite, const Case& c) {
  BuildBlendTables();
  BuildBlendImageTable(128, 255);
  Images img;
  CreateRasterImgView(&img.dst, 640, 480, kind);
  ClearRasterImgRect(&img.dst, nullptr, 0x00406080u);
  const int w = sprite ? 64 : 640;
  const int h = sprite ? 64 : 480;
  // For the 2x kernel the source is half size, so 32 x 32 becomes 64 x 64 and 320 x 240 becomes
  // 640 x 480.
  const int sw = kernel == Kernel::Stretched2x ? w / 2 : w;
  const int sh = kernel == Kernel::Stretched2x ? h / 2 : h;
  MakeSource(&img.src, kind, c.form, sw, sh);
  const RasterImgView* blend = nullptr;
  if (c.blend) {
    // One byte per pixel, rising from 0 on the left to (sw - 1) * 255 / sw on the right, 254 for
    // sw = 640.
    InitRasterImg(&img.blend, sw, sh, -1, 0, 2, 0, 0, 0, nullptr);
    for (int y = 0; y < sh; ++y) {
      for (int x = 0; x < sw; ++x) img.blend.Pixels[img.blend.Block->Pitch * y + x] = static_cast<uint8_t>(x * 255 / sw);
    }
    blend = &img.blend;
  }
  g_drawState.BlendMode = c.mode;
  g_drawState.BlendParam = c.param;
  g_drawState.BrightColor = c.bright;
  g_drawState.ClipRect = QzRect{0, 0, 640, 480};
  // At (100, 100) a 64 x 64 sprite lies inside the 640 x 480 clip.
  const int x = sprite ? 100 : 0;
  const int y = sprite ? 100 : 0;
  const int flag = c.transparency ? 1 : 0;
  // Left x + w exceeds right x, which asks the stretched kernel to flip horizontally at the same
  // size.
  const QzRect mirrored{x + w, y, x, y + h};
  const QzRect magnified{x, y, x + w, y + h};
  for (auto _ : state) {
    switch (kernel) {
      case Kernel::Plain: DrawRasterImg(&img.dst, &img.src, x, y, flag, blend); break;
      case Kernel::StretchedMirror: DrawRasterImgStretched(&img.dst, &img.src, &mirrored, flag, blend); break;
      case Kernel::Stretched2x: DrawRasterImgStretched(&img.dst, &img.src, &magnified, flag, blend); break;
    }
    benchmark::DoNotOptimize(img.dst.Pixels);
    benchmark::ClobberMemory();
  }
  // The rate counts w * h destination pixels per iteration whatever the kernel or transparency:
  // 4096 for a sprite.
  state.counters["Mpix/s"] =
      benchmark::Counter(double(w) * h * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// Registers every kernel, depth, size and case as "kernel/depth/size/case".
const bool kRegistered = [] {
  // Registers 3 kernels x 2 depths x 2 sizes x 12 cases = 144 benchmarks.
  const char* kernels[] = {"plain", "stretched_mirror", "stretched_2x"};
  for (int k = 0; k < 3; ++k) {
    for (int kind = 0; kind <= 1; ++kind) {
      for (int sprite = 0; sprite <= 1; ++sprite) {
        for (const Case& c : kCases) {
          const std::string name = std::string(kernels[k]) + (kind == 0 ? "/16/" : "/32/") +
                                   (sprite ? "sprite64/" : "screen640/") + c.name;
          // Capturing c by reference is fine because kCases has static storage and outlives every
          // run.
          benchmark::RegisterBenchmark(name.c_str(), [k, kind, sprite, &c](benchmark::State& s) {
            RunCase(s, static_cast<Kernel>(k), kind, sprite != 0, c);
          })->Unit(benchmark::kMicrosecond);
        }
      }
    }
  }
  // Returning a value lets the lambda run during static initialisation, before benchmark main.
  return true;
}();

}  // namespace
