// Shader handles and the mask screen: the two tables that graphics end empties, and the
// mask state that the draw calls read.

#include <vector>

#include "media/graphics/mask_screen.h"
#include "media/graphics/shader_handles.h"
#include "media/graphics/tests/graph_test_support.h"

namespace {

using graphtest::GraphTest;

// Deleting the highest shader moves the high-water down to one past the next used slot
// below it, or to 0 when none is left.
TEST_F(GraphTest, ShaderHighWaterFollowsTheHighestLiveSlot) {
  const unsigned char code[4] = {1, 2, 3, 4};
  std::vector<int> shaders;
  for (int i = 0; i < 6; ++i) shaders.push_back(AddShaderHandle(code, sizeof code, i & 1));
  EXPECT_EQ(shaders[5] & 0x78000000, kShaderHandleType);
  EXPECT_EQ(GetShaderHandleHighWater(), 6);

  EXPECT_EQ(DeleteShaderHandle(shaders[3]), 0);
  EXPECT_EQ(DeleteShaderHandle(shaders[4]), 0);
  EXPECT_EQ(GetShaderHandleHighWater(), 6);
  EXPECT_EQ(DeleteShaderHandle(shaders[5]), 0);
  EXPECT_EQ(GetShaderHandleHighWater(), 3);
  for (int bad : {-1, shaders[5], shaders[2] ^ 0x00010000, shaders[2] ^ 0x40000000, kShaderHandleType | 4096}) {
    EXPECT_EQ(DeleteShaderHandle(bad), -1) << bad;
  }

  DeleteAllShaderHandles();
  EXPECT_EQ(GetShaderHandleCount(), 0);
  EXPECT_EQ(GetShaderHandleHighWater(), 0);

  const int only = AddShaderHandle(code, sizeof code, 0);
  EXPECT_EQ(DeleteShaderHandle(only), 0);
  EXPECT_EQ(GetShaderHandleHighWater(), 0);
  EXPECT_EQ(AddShaderHandle(code, 0, 0), -1);
}

TEST_F(GraphTest, MaskScreenNeverComesOn) {
  EXPECT_EQ(IsMaskScreenRequested(), 1);
  EXPECT_EQ(SetMaskScreenEnabled(1), -1);
  EXPECT_EQ(SetMaskScreenEnabled(0), -1);
  EXPECT_EQ(IsMaskScreenRequested(), 1);
  EXPECT_EQ(g_maskScreen.On, 0);
  EXPECT_EQ(BuildMaskScreen(0), 0);
  const QzRect rect{0, 0, 10, 10};
  EXPECT_EQ(MaskDrawPrepare(&rect), 0);
  EXPECT_EQ(MaskDrawApply(&rect), 0);
  for (int handle : {-1, 0, kMaskHandleType, kMaskHandleType | 0x08000000 | 1, kMaskHandleType | 511,
                     kMaskHandleType | 512}) {
    EXPECT_EQ(DeleteMask(handle), -1) << handle;
  }
  EXPECT_EQ(RestoreMaskScreen(), 0);
  EXPECT_EQ(EndMaskScreen(), 0);
  EXPECT_EQ(g_maskScreen.On, 0);
}

}  // namespace
