// The software renderer's textured kernels on a 640 x 480 screen of 16 or 32 bits, in
// megapixels covered per second: the map's cell diamonds (32 x 16, two triangles each)
// textured from a 32 x 16 tile; 64 x 64 sprites turned by 30 degrees; and a whole
// 640 x 480 picture turned by 30 degrees at scale 1. Blend modes 0, 1 and 2, from plain
// sources, sources with alpha (drawn with transparency, as sprites are) and palette
// sources of the screen's depth; modes 10 and 11 from sources with alpha.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "bench/raster_bench_scene.h"
#include "media/graphics/draw_state.h"
#include "media/raster/primitives.h"
#include "media/raster/raster_image.h"
#include "media/raster/rotated_image.h"

namespace {

using bench_scene::DiamondTriangles;
using bench_scene::Image;
using bench_scene::kHeight;
using bench_scene::kWidth;
using bench_scene::SetUpDrawState;
constexpr float kTurn = 0.52359878f;  // 30 degrees

// Form 0: plain; 1: with alpha (a quarter transparent, a quarter translucent);
// 2: palette. filler: nonzero gives every texel that plain colour value instead.
void FillSource(Image* image, int form, uint32_t filler) {
  std::mt19937 rng(7);
  RasterImgView& v = image->view;
  const bool wide = v.Block->Kind == 1;
  const int bytes = RasterImgBytesPerPixel(v.Block);
  if (form == 2) {
    const int entry = wide ? 4 : 2;
    for (int i = 0; i < 256; ++i) {
      const uint32_t value = filler != 0 ? filler : static_cast<uint32_t>(rng());
      std::memcpy(v.Block->Palette + entry * i, &value, entry);
    }
  }
  for (int y = 0; y < v.Height; ++y) {
    for (int x = 0; x < v.Width; ++x) {
      uint8_t* p = v.Pixels + v.Block->Pitch * y + bytes * x;
      const uint32_t r = static_cast<uint32_t>(rng());
      if (form == 2) {
        p[0] = static_cast<uint8_t>(r);
        continue;
      }
      const uint32_t word = filler != 0 ? filler : static_cast<uint32_t>(rng());
      std::memcpy(p, &word, wide ? 4 : 2);
      if (form == 1) p[wide ? 3 : 2] = static_cast<uint8_t>(filler != 0 ? 255 : (r >> 16) % 4 == 0 ? 0 : (r >> 24));
    }
  }
}

// Sprite centres 96 pixels apart: turned 64 x 64 sprites never overlap.
std::vector<std::pair<int, int>> SpriteCentres() {
  std::vector<std::pair<int, int>> centres;
  for (int y = 48; y < kHeight; y += 96) {
    for (int x = 48; x < kWidth; x += 96) centres.emplace_back(x, y);
  }
  return centres;
}

// Pixels covered by one pass of draw: a source of blue 1 added in mode 2 on a cleared
// screen adds 1 per covered pixel and pass.
template <class Draw>
int64_t PixelsCovered(int kind, int sourceWidth, int sourceHeight, Draw draw) {
  Image screen(kWidth, kHeight, kind, 0, 0);
  Image ones(sourceWidth, sourceHeight, kind, 0, 0);
  FillSource(&ones, 0, 1);
  SetUpDrawState(2);
  g_drawState.BlendParam = 255;
  draw(&screen.view, &ones.view, 0);
  const int bytes = kind == 0 ? 2 : 4;
  int64_t total = 0;
  for (int y = 0; y < kHeight; ++y) {
    const uint8_t* row = screen.view.Pixels + screen.view.Block->Pitch * y;
    for (int x = 0; x < kWidth; ++x) total += row[bytes * x] & 31;
  }
  return total;
}

template <class Draw>
void Run(benchmark::State& state, int sourceWidth, int sourceHeight, Draw draw) {
  const int kind = static_cast<int>(state.range(0));
  const int mode = static_cast<int>(state.range(1));
  const int form = static_cast<int>(state.range(2));
  const int64_t pixels = PixelsCovered(kind, sourceWidth, sourceHeight, draw);
  Image screen(kWidth, kHeight, kind, 0, 0);
  Image source(sourceWidth, sourceHeight, kind, form == 2 ? 1 : 0, form == 1 ? 1 : 0);
  FillSource(&source, form, 0);
  SetUpDrawState(mode);
  const int trans = form == 1 ? 1 : 0;
  for (auto _ : state) {
    draw(&screen.view, &source.view, trans);
    benchmark::ClobberMemory();
  }
  state.counters["Mpix/s"] =
      benchmark::Counter(double(pixels) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_TexturedDiamonds(benchmark::State& state) {
  const std::vector<TriangleVertex> triangles = DiamondTriangles();
  Run(state, 32, 16, [&](RasterImgView* screen, const RasterImgView* tile, int trans) {
    for (size_t i = 0; i < triangles.size(); i += 3) {
      DrawRasterImgTriangle(screen, tile, &triangles[i], trans, nullptr, 0);
    }
  });
}

void BM_RotatedSprites(benchmark::State& state) {
  const std::vector<std::pair<int, int>> centres = SpriteCentres();
  Run(state, 64, 64, [&](RasterImgView* screen, const RasterImgView* sprite, int trans) {
    for (const auto& c : centres) DrawRasterImgRotated(screen, sprite, c.first, c.second, kTurn, 1.0f, trans, 0, nullptr);
  });
}

void BM_RotatedScreen(benchmark::State& state) {
  Run(state, kWidth, kHeight, [](RasterImgView* screen, const RasterImgView* picture, int trans) {
    DrawRasterImgRotated(screen, picture, kWidth / 2, kHeight / 2, kTurn, 1.0f, trans, 0, nullptr);
  });
}

// Arguments: screen kind (0 16-bit, 1 32-bit), blend mode, source form (0 plain, 1 alpha
// with transparency, 2 palette).
void ModesAndForms(benchmark::internal::Benchmark* b) {
  b->ArgNames({"kind", "mode", "form"});
  for (int kind = 0; kind <= 1; ++kind) {
    for (int mode = 0; mode <= 2; ++mode) {
      for (int form = 0; form <= 2; ++form) b->Args({kind, mode, form});
    }
    // The inverting and the multiplying blend of sprites with alpha.
    for (int mode : {10, 11}) b->Args({kind, mode, 1});
  }
  b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_TexturedDiamonds)->Apply(ModesAndForms);
BENCHMARK(BM_RotatedSprites)->Apply(ModesAndForms);
BENCHMARK(BM_RotatedScreen)->Apply(ModesAndForms);

}  // namespace
