// The software renderer's primitive kernels filling a 640 x 480 screen, in megapixels
// written per second: the map's cell diamonds (32 x 16, two triangles each), the same
// cells as 32 x 16 boxes, the diamonds' outlines as lines, and one whole-screen box;
// blend modes 0, 1 and 2 on 16-bit and 32-bit destinations.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/raster_bench_scene.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/pixel_helpers.h"
#include "media/raster/primitives.h"
#include "media/raster/raster_image.h"

namespace {

using bench_scene::DiamondTriangles;
using bench_scene::Image;
using bench_scene::kHeight;
using bench_scene::kWidth;
using bench_scene::SetUpDrawState;

std::vector<QzRect> CellBoxes() {
  std::vector<QzRect> boxes;
  for (int y = 0; y < kHeight; y += 16) {
    for (int x = 0; x < kWidth; x += 32) boxes.push_back({x, y, x + 32, y + 16});
  }
  return boxes;
}

// Pixels written by one pass of draw: each write adds 1 in mode 2 on a cleared screen.
template <class Draw>
int64_t PixelsWritten(Draw draw) {
  Image counter(kWidth, kHeight, 1);
  SetUpDrawState(2);
  g_drawState.BlendParam = 255;
  draw(&counter.view, 0x000001u);
  int64_t total = 0;
  for (int y = 0; y < kHeight; ++y) {
    const uint8_t* row = counter.view.Pixels + counter.view.Block->Pitch * y;
    for (int x = 0; x < kWidth; ++x) total += pixel::Load32(row + 4 * x);
  }
  return total;
}

template <class Draw>
void Run(benchmark::State& state, Draw draw) {
  const int kind = static_cast<int>(state.range(0));
  const int mode = static_cast<int>(state.range(1));
  const int64_t pixels = PixelsWritten(draw);
  Image screen(kWidth, kHeight, kind);
  SetUpDrawState(mode);
  const uint32_t colour = kind == 0 ? 0x7BCFu : 0x00406080u;
  for (auto _ : state) {
    draw(&screen.view, colour);
    benchmark::ClobberMemory();
  }
  state.counters["Mpix/s"] =
      benchmark::Counter(double(pixels) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_Diamonds(benchmark::State& state) {
  const std::vector<TriangleVertex> triangles = DiamondTriangles();
  Run(state, [&](RasterImgView* view, uint32_t colour) {
    for (size_t i = 0; i < triangles.size(); i += 3) {
      DrawRasterImgTriangle(view, nullptr, &triangles[i], 0, nullptr, colour);
    }
  });
}

void BM_CellBoxes(benchmark::State& state) {
  const std::vector<QzRect> boxes = CellBoxes();
  Run(state, [&](RasterImgView* view, uint32_t colour) {
    for (const QzRect& box : boxes) FillRasterImgRect(view, &box, colour);
  });
}

// The cell diamonds' outlines: four lines each, as the map's grid draws them.
void BM_DiamondOutlines(benchmark::State& state) {
  const std::vector<TriangleVertex> triangles = DiamondTriangles();
  Run(state, [&](RasterImgView* view, uint32_t colour) {
    // Each diamond is an upper (top, right, left) and a lower (left, right, bottom) triangle.
    for (size_t i = 0; i < triangles.size(); i += 6) {
      const TriangleVertex& top = triangles[i];
      const TriangleVertex& right = triangles[i + 1];
      const TriangleVertex& left = triangles[i + 2];
      const TriangleVertex& bottom = triangles[i + 5];
      DrawRasterImgLine(view, top.x, top.y, right.x, right.y, colour);
      DrawRasterImgLine(view, right.x, right.y, bottom.x, bottom.y, colour);
      DrawRasterImgLine(view, bottom.x, bottom.y, left.x, left.y, colour);
      DrawRasterImgLine(view, left.x, left.y, top.x, top.y, colour);
    }
  });
}

void BM_ScreenBox(benchmark::State& state) {
  Run(state, [](RasterImgView* view, uint32_t colour) { FillRasterImgRect(view, nullptr, colour); });
}

// Arguments: destination kind (0 16-bit, 1 32-bit), blend mode.
void ModesAndDepths(benchmark::internal::Benchmark* b) {
  b->ArgNames({"kind", "mode"});
  for (int kind = 0; kind <= 1; ++kind) {
    for (int mode = 0; mode <= 2; ++mode) b->Args({kind, mode});
  }
  b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Diamonds)->Apply(ModesAndDepths);
BENCHMARK(BM_CellBoxes)->Apply(ModesAndDepths);
BENCHMARK(BM_DiamondOutlines)->Apply(ModesAndDepths);
BENCHMARK(BM_ScreenBox)->Apply(ModesAndDepths);

}  // namespace
