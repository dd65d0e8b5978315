// A fixture for the draw-state, camera and light tests: the graph fixture with the draw
// state and the 3-D state zero-filled and given a 640 x 480 x 16 back screen as the draw
// target, on the software path. Everything is put back afterwards, every light removed.
#pragma once

#include <cmath>

#include "media/graphics/camera3d.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/light_handles.h"
#include "media/graphics/tests/graph_test_support.h"

namespace drawtest {

class DrawStateTest : public graphtest::GraphTest {
 protected:
  void SetUp() override {
    savedState_ = g_drawState;
    savedScreen_ = g_screenSettings;
    savedCamera_ = g_camera;
    GraphTest::SetUp();
    // Graphics start made the default light: the tests begin with an empty light table.
    RemoveAllLights();
    g_drawState = DrawState{};
    g_drawState.BlendImage = -1;
    g_drawState.BrightColor = 0xFFFFFF;
    g_drawState.DrawTarget = -2;
    g_camera = CameraState{};
    g_camera.AspectFactor = 1.0f;
    g_camera.ViewportScale = 1.0f;
    SetScreen(640, 480, 16);
  }
  void TearDown() override {
    RemoveAllLights();
    GraphTest::TearDown();
    g_drawState = savedState_;
    g_screenSettings = savedScreen_;
    g_camera = savedCamera_;
  }

  static void RemoveAllLights() {
    for (int slot = 0; slot < g_lighting.HighWater; ++slot) {
      if (g_lighting.Lights[slot] != nullptr) RemoveLightHandle(g_lighting.Lights[slot]->Handle);
    }
    g_lighting.LightsChanged = 0;
    g_lighting.LastDeviceIndex = -1;
    g_lighting.DefaultLight = -1;
  }

  static void SetScreen(int width, int height, int depth) {
    g_screenSettings.Width = width;
    g_screenSettings.Height = height;
    g_screenSettings.ColorDepth = depth;
  }

  DrawState savedState_{};
  ScreenSettings savedScreen_{};
  CameraState savedCamera_{};
};

// (x, y, z, 1) x m with the division by w.
struct Point4 {
  double x, y, z, w;
};
inline Point4 Transform(const Point4& p, const QzMatrix& m) {
  const float* e = m.m;
  return Point4{p.x * e[0] + p.y * e[4] + p.z * e[8] + p.w * e[12], p.x * e[1] + p.y * e[5] + p.z * e[9] + p.w * e[13],
                p.x * e[2] + p.y * e[6] + p.z * e[10] + p.w * e[14], p.x * e[3] + p.y * e[7] + p.z * e[11] + p.w * e[15]};
}
inline Point4 Projected(const Point4& p) { return Point4{p.x / p.w, p.y / p.w, p.z / p.w, 1.0}; }

// A product computed here, row by row in double precision.
inline QzMatrix Product(const QzMatrix& a, const QzMatrix& b) {
  QzMatrix out{};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k) sum += double{a.m[r * 4 + k]} * b.m[k * 4 + c];
      out.m[r * 4 + c] = static_cast<float>(sum);
    }
  }
  return out;
}

// Element by element, within the tolerance times the largest element (at least 1):
// single-precision products lose what cancels between large terms.
inline void ExpectMatrixNear(const QzMatrix& actual, const QzMatrix& expected, double tolerance) {
  double scale = 1.0;
  for (float e : expected.m) scale = std::fmax(scale, std::fabs(double{e}));
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], tolerance * scale) << "element " << i;
}

}  // namespace drawtest
