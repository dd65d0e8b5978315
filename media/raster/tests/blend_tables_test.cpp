/*
 * Checks the blend tables against their closed formulas, computed separately in double or 64-bit
 * integer arithmetic and compared entry by entry over every index. The fixture builds the shared
 * tables once for its suite, and those tests only read them. The threshold-table tests need no
 * fixture because they call BuildBlendImageTable themselves. Each such call rewrites the one
 * global threshold table, so every check reads the table built just before it.
 */
#include "media/raster/blend_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

class BlendTablesTest : public ::testing::Test {
 protected:
  // Built once per suite, since the fixture tests only read the global tables.
  static void SetUpTestSuite() { ASSERT_EQ(BuildBlendTables(), 0); }
};

// The closed formulas are evaluated in floating point, independently of the integer
// arithmetic that fills the tables: no quotient here lies closer than 1/255 to an
// integer without being one, so truncating or flooring the double is exact.
TEST_F(BlendTablesTest, ParamScaleTableTruncatesTowardZero) {
  int mismatches = 0;
  for (int p = 0; p < 256; ++p) {
    for (int d = -255; d <= 255; ++d) {
      // Both lookups must agree: the table is indexed from d + 255 and the row from signed d. For
      // example, p 127 and d -200 give -99.6, which truncates to -99 where flooring would give
      // -100.
      const int expected = static_cast<int>(std::trunc(p * static_cast<double>(d) / 255.0));
      if (ParamScaleTable[p][d + 255] != expected || ParamScaleRow(p)[d] != expected) ++mismatches;
    }
    // Column 511 lies past the signed range -255..255 and must hold 0.
    if (ParamScaleTable[p][511] != 0) ++mismatches;
  }
  EXPECT_EQ(mismatches, 0);
  // Worked values: truncation toward zero, not rounding down.
  EXPECT_EQ(ParamScaleRow(128)[-1], 0);
  EXPECT_EQ(ParamScaleRow(127)[-200], -99);
  EXPECT_EQ(ParamScaleRow(255)[255], 255);
  EXPECT_EQ(ParamScaleRow(255)[-255], -255);
  EXPECT_EQ(ParamScaleRow(1)[254], 0);
  EXPECT_EQ(ParamScaleRow(1)[-254], 0);
}

TEST_F(BlendTablesTest, MulTableFloorsTheProduct) {
  int mismatches = 0;
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      // For example, 100 * 200 / 255 = 78.43, which floors to 78. The second test requires the
      // table to be symmetric.
      const auto expected = static_cast<uint32_t>(std::floor(a * b / 255.0));
      if (MulTable[a][b] != expected || MulTable[a][b] != MulTable[b][a]) ++mismatches;
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(MulTable[255][255], 255u);
  EXPECT_EQ(MulTable[128][128], 64u);
  EXPECT_EQ(MulTable[254][254], 253u);
  EXPECT_EQ(MulTable[100][200], 78u);
  EXPECT_EQ(MulTable[255][77], 77u);
  EXPECT_EQ(MulTable[0][200], 0u);
}

TEST_F(BlendTablesTest, Mix64TableWeightsRowByBlockAndColumnByTheRest) {
  int mismatches = 0;
  for (int k = 0; k < 64; ++k) {
    for (int r = 0; r < 64; ++r) {
      for (int c = 0; c < 64; ++c) {
        // For example, k 32 with r 0 and c 63 gives 63 * 31 / 63 = 31, as the worked value below
        // checks.
        const auto expected = static_cast<int>(std::floor((r * k + c * (63 - k)) / 63.0));
        if (Mix64Table[k][r][c] != expected) ++mismatches;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(Mix64Table[32][63][0], 32);
  EXPECT_EQ(Mix64Table[32][0][63], 31);
  EXPECT_EQ(Mix64Table[31][63][0], 31);
  EXPECT_EQ(Mix64Table[63][17][40], 17);  // block 63 gives r
  EXPECT_EQ(Mix64Table[0][17][40], 40);   // block 0 gives c
}

TEST(BlendImageTableTest, EveryPositionAndRangeFollowsTheFormula) {
  int mismatches = 0;
  for (int position = 0; position < 256; ++position) {
    for (int range = 0; range < 256; ++range) {
      BuildBlendImageTable(position, range);
      // All 65536 position and range pairs are built in turn. Position 128 with range 255 gives q
      // 256 and start 256 - 512 * 128 / 256 = 0.
      const long long q = 65536 / (range + 1);
      const long long start = 256 - ((q + 256) * position) / 256;
      for (int i = 0; i < 256; ++i) {
        const long long value = std::clamp(i * 256LL / (range + 1) + start, 0LL, 255LL);
        if (BlendImageThresholdTable[i] != value) ++mismatches;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(BlendImageTableTest, WorkedValues) {
  BuildBlendImageTable(128, 255);  // start 0: the identity
  for (int i = 0; i < 256; ++i) ASSERT_EQ(BlendImageThresholdTable[i], i);

  BuildBlendImageTable(0, 37);  // start 256: all opaque
  for (int i = 0; i < 256; ++i) ASSERT_EQ(BlendImageThresholdTable[i], 255);

  // Here q is 256 and 512 * 255 / 256 = 510, so entry 255 is 255 - 254 = 1 and every lower entry
  // clamps to 0.
  BuildBlendImageTable(255, 255);  // start -254
  for (int i = 0; i < 255; ++i) ASSERT_EQ(BlendImageThresholdTable[i], 0);
  EXPECT_EQ(BlendImageThresholdTable[255], 1);

  // Here q is 65536 and the start is 256 - 65792 * 128 / 256 = -32640. Entry 127 gives 32512 -
  // 32640, which clamps to 0, and entry 129 gives 384, which clamps to 255.
  BuildBlendImageTable(128, 0);  // range 0 divides by 1: a single step at 128
  for (int i = 0; i < 128; ++i) ASSERT_EQ(BlendImageThresholdTable[i], 0);
  EXPECT_EQ(BlendImageThresholdTable[128], 128);
  for (int i = 129; i < 256; ++i) ASSERT_EQ(BlendImageThresholdTable[i], 255);
}

TEST(BlendImageTableTest, ArgumentsOutsideTheRangeTakeTheNearestEnd) {
  uint8_t expected[256];
  BuildBlendImageTable(255, 0);
  std::copy(std::begin(BlendImageThresholdTable), std::end(BlendImageThresholdTable), expected);
  // A position above 255 must act as 255 and a negative range as 0, so the table must match the
  // one built from 255 and 0.
  BuildBlendImageTable(400, -3);  // a range of -1 would divide by zero
  EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), BlendImageThresholdTable));
}

}  // namespace
