// A whole stage-like frame (testing/stage_frame.h) on the recording device: it reaches
// the device in exactly the draws the batch's flush rules give, one per texture,
// blend-input or primitive-type change and one per 389 quads, each with the vertices
// gathered since the last.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "media/graphics/tests/device_draw_support.h"
#include "testing/stage_frame.h"

namespace {

using devicedraw::DeviceDrawTest;
namespace gfx = plat::gfx;

// The primitive counts of the frame's DrawPrimitiveUP calls, in order.
std::vector<int64_t> DrawnPrimitives() {
  FlushVertexBatch();
  std::vector<int64_t> counts;
  for (const gfx::RecordedCall& c : DeviceDrawTest::Rec().CallsOf("DrawPrimitiveUP")) {
    EXPECT_EQ(c.args[0], gfx::kPrimTriangleList);
    counts.push_back(c.args[1]);
  }
  return counts;
}

TEST_F(DeviceDrawTest, AStageFrameReachesTheDeviceInTheDrawsTheFlushRulesGive) {
  const qztest::StageFramePictures pictures = qztest::MakeStageFramePictures();
  Rec().ClearCalls();
  qztest::DrawStageFrame(pictures);
  // The background's pieces, a texture each; each hundred sprites in two runs, the
  // bright colour being a blend input; the boxes untextured; the outlines in mode 0.
  std::vector<int64_t> expected(Record(pictures.background).DrawPieces.size(), 2);
  expected.insert(expected.end(), {134, 66, 134, 66, 134, 66, 60, 80});
  EXPECT_EQ(DrawnPrimitives(), expected);

  // 800 quads of one texture under one state: 389 to a draw.
  Rec().ClearCalls();
  SelectBlendMode(1, 128);
  for (int i = 0; i < 800; ++i) DrawGraphAt(i % 600, i % 440, pictures.sprites[i % 16], 1);
  EXPECT_EQ(DrawnPrimitives(), (std::vector<int64_t>{778, 778, 44}));
}

}  // namespace
