// The vertex batch on the recording device: when pending vertices reach the device, in
// how many calls, and with which bytes; the grid draw's joined strips.
#include "media/graphics/vertex_batch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "media/core/library_state.h"
#include "media/graphics/tests/device_state_fixture.h"

namespace {

using devicetest::DeviceStateTest;
namespace gfx = plat::gfx;

using VertexBatchTest = DeviceStateTest;

// The first count 16-bit indices are copied from the call's recorded bytes. count must not exceed
// half the data's size.
std::vector<uint16_t> IndicesOf(const gfx::RecordedCall& call, size_t count) {
  std::vector<uint16_t> out(count);
  std::memcpy(out.data(), call.data.data(), count * 2);
  return out;
}

TEST_F(VertexBatchTest, FlushDrawsOnceThenEmptiesAndRefusesWithoutADevice) {
  // A flush with no pending vertices returns 0 and makes no draw.
  EXPECT_EQ(FlushVertexBatch(), 0);
  EXPECT_TRUE(rec_->CallsOf("DrawPrimitiveUP").empty()) << "nothing pending, nothing drawn";

  // The primitive count follows from the pending count and the type.
  struct Case {
    uint32_t type;
    int vertices;
    int64_t primitives;
  } cases[] = {
      {gfx::kPrimPointList, 5, 5},     {gfx::kPrimLineList, 7, 3},      {gfx::kPrimLineStrip, 4, 3},
      {gfx::kPrimTriangleList, 8, 2},  {gfx::kPrimTriangleStrip, 6, 4}, {gfx::kPrimTriangleFan, 5, 3},
  };
  // Each primitive count is derived from the vertex count: a line list of 7 gives 3 lines, with
  // the odd vertex dropped. A strip of n gives n - 2 triangles, a line strip n - 1 lines, and a
  // fan n - 2. The 20 is the colour kind's stride.
  for (const Case& c : cases) {
    Clear();
    SelectVertexKind(kColorVertexKind);
    ASSERT_NE(AppendBatchVertices(c.type, c.vertices), nullptr);
    EXPECT_EQ(FlushVertexBatch(), 0);
    // The second flush draws nothing, because the first one emptied the batch.
    EXPECT_EQ(FlushVertexBatch(), 0);
    const std::vector<gfx::RecordedCall> draws = rec_->CallsOf("DrawPrimitiveUP");
    ASSERT_EQ(draws.size(), 1u) << "type " << c.type;
    EXPECT_EQ(draws[0].args, (std::vector<int64_t>{c.type, c.primitives, 20}));
  }

  gfx::Device* device = g_deviceObjects.Device;
  // Without a device, a flush returns -1 but the grid draw still returns 0. The device is put back
  // afterwards so the remaining code sees it again.
  g_deviceObjects.Device = nullptr;
  EXPECT_EQ(FlushVertexBatch(), -1);
  EXPECT_EQ(DrawVertexGrid(8, nullptr, 8), 0);
  g_deviceObjects.Device = device;
}

TEST_F(VertexBatchTest, EndRequestAndAHiddenBorderDiscardThePendingVertices) {
  for (int which = 0; which < 2; ++which) {
    Pending(6);
    (which == 0 ? g_libEndRequest : g_vertexBatch.DrawsNothing) = 1;
    EXPECT_EQ(FlushVertexBatch(), 0);
    (which == 0 ? g_libEndRequest : g_vertexBatch.DrawsNothing) = 0;
    EXPECT_EQ(g_vertexBatch.Count, 0);
  }
  EXPECT_TRUE(rec_->CallsOf("DrawPrimitiveUP").empty());
}

TEST_F(VertexBatchTest, TheSetUpLeavesOnePointThatTheFirstFlushDraws) {
  ASSERT_EQ(InitDeviceDrawState(), 0);
  EXPECT_EQ(g_vertexBatch.Count, 1);
  Clear();
  FlushVertexBatch();
  const std::vector<gfx::RecordedCall> draws = rec_->CallsOf("DrawPrimitiveUP");
  ASSERT_EQ(draws.size(), 1u);
  // The point is drawn with the TexturedVertex stride of 28, and SetFVF receives 0x144.
  EXPECT_EQ(draws[0].args, (std::vector<int64_t>{gfx::kPrimPointList, 1, 28}));
  TexturedVertex point;
  std::memcpy(&point, draws[0].data.data(), sizeof point);
  EXPECT_EQ(point.X, 0.0f);
  EXPECT_EQ(point.Y, 0.0f);
  EXPECT_EQ(point.Z, 0.0f);
  EXPECT_EQ(point.Rhw, 1.0f);
  EXPECT_EQ(rec_->CallsOf("SetFVF")[0].args, (std::vector<int64_t>{0x144}));
}

TEST_F(VertexBatchTest, VerticesReachTheDeviceWithTheFilledFieldsAndTheFormatOnlyWhenItChanges) {
  SelectVertexKind(kBlendTexturedVertexKind);
  // Two appends of 3 vertices go into one batch, so a single draw carries all 6 vertices at a
  // 40-byte stride.
  for (int quad = 0; quad < 2; ++quad) {
    auto* v = static_cast<BlendTexturedVertex*>(AppendBatchVertices(gfx::kPrimTriangleList, 3));
    ASSERT_NE(v, nullptr);
    for (int i = 0; i < 3; ++i) {
      v[i].X = float(10 * quad + i);
      v[i].Y = 2.0f;
      v[i].Z = 0.2f;
      v[i].U1 = 0.5f;
    }
    v[0].Diffuse = 0x80FF0000u;
  }
  FlushVertexBatch();
  SelectVertexKind(kBlendTexturedVertexKind);
  AppendBatchVertices(gfx::kPrimTriangleList, 3);
  FlushVertexBatch();
  EXPECT_EQ(rec_->CallsOf("SetFVF").size(), 1u) << "the second flush keeps the format";
  const std::vector<gfx::RecordedCall> draws = rec_->CallsOf("DrawPrimitiveUP");
  ASSERT_EQ(draws.size(), 2u);
  ASSERT_EQ(draws[0].data.size(), 6u * 40);
  for (int i = 0; i < 6; ++i) {
    BlendTexturedVertex v;
    std::memcpy(&v, draws[0].data.data() + 40 * i, sizeof v);
    EXPECT_EQ(v.X, float(10 * (i / 3) + i % 3));
    EXPECT_EQ(v.Z, 0.2f);
    // Rhw and Specular are never set here, yet they read back as 1.0 and 0xFFFFFFFF.
    EXPECT_EQ(v.Rhw, 1.0f) << "filled once, never written by the appender";
    EXPECT_EQ(v.Specular, 0xFFFFFFFFu);
    EXPECT_EQ(v.U1, 0.5f);
  }
}

TEST_F(VertexBatchTest, AnotherPrimitiveTypeDrawsThePendingVerticesFirst) {
  SelectVertexKind(kColorVertexKind);
  // The next append with a different primitive type draws the 6 pending line vertices as 3 lines.
  // The batch then holds only the 6 triangle vertices.
  AppendBatchVertices(gfx::kPrimLineList, 6, BatchAppendRule::kFlushOnExceed);
  AppendBatchVertices(gfx::kPrimTriangleList, 6);
  const std::vector<gfx::RecordedCall> draws = rec_->CallsOf("DrawPrimitiveUP");
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].args, (std::vector<int64_t>{gfx::kPrimLineList, 3, 20}));
  EXPECT_EQ(g_vertexBatch.Count, 6);
  EXPECT_EQ(g_vertexBatch.Primitive, gfx::kPrimTriangleList);
}

TEST_F(VertexBatchTest, EachKindFlushesAtItsCapacityUnderEitherRule) {
  struct Case {
    int kind, pending, adding;
    BatchAppendRule rule;
    bool flushes;
  } cases[] = {
      {kTexturedVertexKind, 2333, 6, BatchAppendRule::kFlushOnReach, false},
      {kTexturedVertexKind, 2334, 6, BatchAppendRule::kFlushOnReach, true},
      {kBlendTexturedVertexKind, 1631, 6, BatchAppendRule::kFlushOnReach, false},
      {kBlendTexturedVertexKind, 1632, 6, BatchAppendRule::kFlushOnReach, true},
      {kColorVertexKind, 3218, 6, BatchAppendRule::kFlushOnReach, false},
      {kColorVertexKind, 3219, 6, BatchAppendRule::kFlushOnReach, true},
      {kColorVertexKind, 3201, 24, BatchAppendRule::kFlushOnExceed, false},
      {kColorVertexKind, 3202, 24, BatchAppendRule::kFlushOnExceed, true},
      {kColorVertexKind, 3219, 6, BatchAppendRule::kFlushOnExceed, false},
      {kColorVertexKind, 3220, 6, BatchAppendRule::kFlushOnExceed, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " pending " << c.pending << " adding " << c.adding);
    SelectVertexKind(c.kind);
    ASSERT_NE(AppendBatchVertices(gfx::kPrimTriangleList, c.pending), nullptr);
    Clear();
    uint8_t* const at = static_cast<uint8_t*>(AppendBatchVertices(gfx::kPrimTriangleList, c.adding, c.rule));
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(rec_->CallsOf("DrawPrimitiveUP").size(), c.flushes ? 1u : 0u);
    EXPECT_EQ(g_vertexBatch.Count, c.flushes ? c.adding : c.pending + c.adding);
    // Never past the end of the buffer.
    EXPECT_LE(at + c.adding * kVertexKinds[c.kind].Stride,
              g_vertexBatch.Buffers[c.kind] + kVertexKinds[c.kind].Capacity * kVertexKinds[c.kind].Stride);
    // The batch is emptied so that the next case starts from nothing.
    FlushVertexBatch();
  }
}

TEST_F(VertexBatchTest, GridStripsJoinIntoOneListOrSplitWhenAPairWouldNotFit) {
  std::vector<TexturedVertex> grid(300 * 3);
  // A grid needs at least 2 columns and 2 rows.
  EXPECT_EQ(DrawVertexGrid(1, grid.data(), 8), -1);
  EXPECT_EQ(DrawVertexGrid(8, grid.data(), 1), -1);
  // More than one pair of rows could hold, or more vertices than 16-bit indices reach.
  EXPECT_EQ(DrawVertexGrid(500, grid.data(), 2), -1);
  EXPECT_EQ(DrawVertexGrid(256, grid.data(), 257), -1);
  EXPECT_TRUE(rec_->CallsOf("DrawIndexedPrimitiveUP").empty());

  // 8 x 8: seven strips of 16 indices joined by two repeats each.
  ASSERT_EQ(DrawVertexGrid(8, grid.data(), 8), 0);
  std::vector<gfx::RecordedCall> draws = rec_->CallsOf("DrawIndexedPrimitiveUP");
  ASSERT_EQ(draws.size(), 1u);
  // Each strip pairs the lower row's vertex (column + 8) with the upper one's, giving 16 indices.
  // The last index of a strip and the first of the next are repeated, so 7 * 16 + 6 * 2 = 124
  // indices, which draw 124 - 2 = 122 triangles over 64 vertices.
  EXPECT_EQ(draws[0].args, (std::vector<int64_t>{gfx::kPrimTriangleStrip, 0, 64, 122, gfx::kFmtIndex16, 28}));
  const std::vector<uint16_t> indices = IndicesOf(draws[0], 124);
  const std::vector<uint16_t> head{8, 0, 9, 1, 10, 2, 11, 3, 12, 4, 13, 5, 14, 6, 15, 7, 7, 16, 16, 8};
  EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.begin() + 20), head);
  // The last strip pairs rows 7 and 6, so it ends at 6 * 8 + 7 = 55.
  EXPECT_EQ(indices.back(), 55);
  EXPECT_EQ(g_deviceStateCache.Fvf, 0x144u);

  // 300 columns: 601 indices after the first pair, and 601 + 602 passes 1000.
  Clear();
  ASSERT_EQ(DrawVertexGrid(300, grid.data(), 3), 0);
  draws = rec_->CallsOf("DrawIndexedPrimitiveUP");
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].args[3], 599);
  // The second call starts afresh at the second pair of rows (600 below 300), and its 598
  // triangles come from 600 indices.
  EXPECT_EQ(draws[1].args[3], 598);
  EXPECT_EQ(IndicesOf(draws[1], 2), (std::vector<uint16_t>{600, 300}));
}

}  // namespace
