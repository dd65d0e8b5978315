// A stage-like frame of the draw API, for the benchmarks and tests that compare the
// library's paths on it: clear, a 640 x 480 background, 300 sprites of 32 x 32 from one
// sheet (100 in mode 0 keyed, then 100 in mode 1 and 100 in mode 2 at parameter 128, the
// last third of each hundred under a bright colour), 30 filled 64 x 16 boxes in mode 1
// and 10 box outlines. The present is the caller's.
#pragma once

#include <cstdint>
#include <cstring>

#include "media/graphics/base_image.h"
#include "media/graphics/draw_calls.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/draw_target.h"
#include "media/graphics/graph_handles.h"
#include "media/graphics/graph_settings.h"

namespace qztest {

struct StageFramePictures {
  int background = -1;
  int sheet = -1;
  int sprites[16] = {};  // the sheet's 4 x 4 cells
};

// Noise colours; in the sheet's cells an ellipse of them inside the colour key.
inline int MakeStageFramePicture(int width, int height, bool cells) {
  BaseImage image{};
  CreateBaseImage32(width, height, &image);
  uint32_t seed = 12345u + static_cast<uint32_t>(width);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      seed = seed * 1103515245u + 12345u;
      const double dx = (x % 32 + 0.5) / 16 - 1, dy = (y % 32 + 0.5) / 16 - 1;
      const bool inside = !cells || dx * dx + dy * dy < 1.0;
      const uint32_t v = inside ? ((seed >> 8) & 0x00F0F0F0u) | 0xFF080808u : 0xFFFF00FFu;
      std::memcpy(image.Pixels + image.Pitch * y + 4 * x, &v, 4);
    }
  }
  const int handle = CreateGraphFromImage(&image, nullptr, 0, 0, 0);
  ReleaseBaseImage(&image);
  return handle;
}

inline StageFramePictures MakeStageFramePictures() {
  SetTransparentColor(255, 0, 255);
  StageFramePictures p;
  p.background = MakeStageFramePicture(640, 480, false);
  p.sheet = MakeStageFramePicture(128, 128, true);
  for (int i = 0; i < 16; ++i) p.sprites[i] = MakeSubGraph(32 * (i % 4), 32 * (i / 4), 32, 32, p.sheet);
  return p;
}

inline void DrawStageFrame(const StageFramePictures& p) {
  SelectBlendMode(0, 0);
  SetBrightRgb(255, 255, 255);
  ClearDrawTarget(nullptr);
  DrawGraphAt(0, 0, p.background, 0);
  for (int i = 0; i < 300; ++i) {
    const int mode = i / 100;
    SelectBlendMode(mode, mode == 0 ? 0 : 128);
    if (i % 100 < 67) {
      SetBrightRgb(255, 255, 255);
    } else {
      SetBrightRgb(255, 180, 120);
    }
    DrawGraphAt((i * 61) % 600, (i * 43) % 440, p.sprites[i % 16], 1);
  }
  SetBrightRgb(255, 255, 255);
  SelectBlendMode(1, 128);
  const uint32_t boxColour = ComposeColorValue(40, 80, 160);
  for (int i = 0; i < 30; ++i) {
    const int x = (i * 97) % 570, y = (i * 53) % 460;
    DrawFilledBox(x, y, x + 64, y + 16, boxColour);
  }
  SelectBlendMode(0, 0);
  const uint32_t outlineColour = ComposeColorValue(255, 255, 255);
  for (int i = 0; i < 10; ++i) DrawBoxOutline(i * 60, i * 40, i * 60 + 50, i * 40 + 30, outlineColour);
}

}  // namespace qztest
