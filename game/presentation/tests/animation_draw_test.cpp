// Drawing of the animation lists, read back from the back screen (16-bit, as the game
// draws in window mode).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/presentation/animation_list.h"
#include "game/presentation/tests/support/field_world.h"
#include "game/shell/game_main.h"
#include "game/shell/image_table.h"
#include "media/qzlib.h"

namespace {

using fieldtest::FieldWorldTest;
using shelltest::TakeBoxes;

// Every test starts on a cleared screen over a 10×10 floor, with one 31×10 picture, p.bmp,
// registered as kind 5, index 1, variant -1, which Picture draws.
class AnimationDrawTest : public FieldWorldTest {
 protected:
  void SetUp() override {
    FieldWorldTest::SetUp();
    MakeFloor(0, 0, 9, 9);
    WritePicture("p.bmp", 31, 10);
    RegisterImage("p.bmp", 1, 1, 5, 1, -1);
    // Cleared first, so a pixel a test expects as 0 is one that no draw reached.
    ClearDrawTarget(nullptr);
  }
  void TearDown() override {
    UnlockBackBuffer();
    FieldWorldTest::TearDown();
  }
  // Locks only a one-pixel rectangle and copies BytesPerPixel bytes from it. At 4 bytes per pixel
  // the top byte is masked off so only the colour is compared. A failed lock is reported by the
  // EXPECT and reads as 0.
  static uint32_t Pixel(int x, int y) {
    BaseImage image{};
    const QzRect one{x, y, x + 1, y + 1};
    EXPECT_EQ(LockBackBuffer(&one, &image), 0) << x << "," << y;
    uint32_t v = 0;
    if (image.Pixels != nullptr) std::memcpy(&v, image.Pixels, image.Format.BytesPerPixel);
    UnlockBackBuffer();
    return image.Format.BytesPerPixel == 4 ? v & 0xFFFFFFu : v;
  }
  // The whole 640×480 back screen as raw values, row by row, so pixel (x, y) is out[y * 640 + x].
  // It is empty when the lock fails.
  static std::vector<uint32_t> Shot() {
    std::vector<uint32_t> out;
    BaseImage image{};
    const QzRect all{0, 0, 640, 480};
    if (LockBackBuffer(&all, &image) != 0) return out;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        uint32_t v = 0;
        std::memcpy(&v, image.Pixels + image.Pitch * y + image.Format.BytesPerPixel * x, image.Format.BytesPerPixel);
        out.push_back(v);
      }
    }
    UnlockBackBuffer();
    return out;
  }
  // The picture's pixel (x, y) as the screen holds it.
  static uint32_t PictureRaw(int x, int y) { return Raw(ComposeColorValue(x, y, 0x40)); }
  // Masks a composed colour to the screen's depth: 16 bits, or else 24 bits to match Pixel's
  // reading.
  static uint32_t Raw(uint32_t value) { return QueryColorDepth() == 16 ? value & 0xFFFF : value & 0xFFFFFF; }
  // A free animation with column and row -1, on kind 5, picture 1, at layer and depth 0. Its point
  // is set by hand and marks the picture's bottom centre.
  static Animation Picture(int32_t x, int32_t y) {
    Animation a = ConstructAnimation(0, 0, 5, 0, 1, -1, -1, -1);
    a.x = x;
    a.y = y;
    return a;
  }
};

// The first picture, at point (100, 50), covers x 85..115 and y 40..49: x minus 31 / 2 = 15, and y
// minus the height of 10. The second, at (110, 55), covers (95, 45) to (125, 54) and overwrites
// the first where they meet because it is drawn later. The invisible animation and the one on the
// unregistered index 2 draw nothing.
TEST_F(AnimationDrawTest, PicturesStandOnTheirBottomCentreFrontFirst) {
  AnimationList list;
  list.push_back(Picture(100, 50));  // 31 wide: starts at 100 - 15
  list.push_back(Picture(110, 55));  // later in the list: on top
  Animation hidden = Picture(300, 300);
  hidden.visible = 0;
  list.push_back(hidden);
  Animation unregistered = Picture(400, 300);
  unregistered.pictureIndex = 2;
  list.push_back(unregistered);
  DrawAnimationList(list);

  struct Case {
    int x, y;
    uint32_t raw;
  } cases[] = {
      {85, 40, PictureRaw(0, 0)}, {84, 40, 0}, {85, 39, 0}, {94, 44, PictureRaw(9, 4)},
      {95, 45, PictureRaw(0, 0)},  // the second picture starts at (95, 45)
      {125, 54, PictureRaw(30, 9)}, {126, 54, 0}, {125, 55, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Pixel(c.x, c.y), c.raw) << c.x << "," << c.y;
  // The hidden picture would have covered x 285..315, y 290..299. This block around both skipped
  // animations must stay black.
  const std::vector<uint32_t> shot = Shot();
  for (int y = 250; y < 320; ++y) {
    for (int x = 250; x < 450; ++x) ASSERT_EQ(shot[y * 640 + x], 0u) << x << "," << y;
  }
  // The unregistered picture is skipped without a message box.
  EXPECT_TRUE(TakeBoxes().empty());
}

// An animation with its own alpha or brightness must look exactly like the same picture drawn by
// hand under those settings. The coloured background lets blending show. The blend mode and bright
// colour must be back at their defaults for the next animation.
TEST_F(AnimationDrawTest, AlphaAndBrightnessApplyToTheDrawOnly) {
  struct Case {
    const char* name;
    int32_t alpha, brightness;
  } cases[] = {{"alpha", 100, 255}, {"brightness", 255, 100}, {"both", 60, 180}};
  for (const Case& c : cases) {
    ClearDrawTarget(nullptr);
    DrawBoxShape(0, 0, 640, 480, ComposeColorValue(200, 40, 90), 1);
    AnimationList list;
    list.push_back(Picture(50, 50));
    list.back().alpha = c.alpha;
    list.back().brightness = c.brightness;
    list.push_back(Picture(150, 50));
    DrawAnimationList(list);
    EXPECT_EQ(g_drawState.BlendMode, 0) << c.name;
    EXPECT_EQ(g_drawState.BrightColor, 0xFFFFFFu) << c.name;
    // The same draw made by hand.
    if (c.alpha != 255) SelectBlendMode(1, c.alpha);
    SetBrightRgb(c.brightness, c.brightness, c.brightness);
    DrawGraphAt(250 - 15, 40, GetImageHandleByKey(5, 1, -1, 0), 1);
    SelectBlendMode(0, -1);
    SetBrightRgb(255, 255, 255);
    // Top-left, middle and bottom-right pixels of the 31×10 picture. The list's copy starts at 50
    // - 15 = 35, the hand copy at 235 and the plain one at 135.
    for (auto [x, y] : {std::pair{0, 0}, {17, 3}, {30, 9}}) {
      EXPECT_EQ(Pixel(35 + x, 40 + y), Pixel(235 + x, 40 + y)) << c.name << " " << x << "," << y;
      // Without this check, the equality above would hold even if the settings were ignored.
      EXPECT_NE(Pixel(35 + x, 40 + y), PictureRaw(x, y)) << c.name;
      EXPECT_EQ(Pixel(135 + x, 40 + y), PictureRaw(x, y)) << c.name;  // the next one drawn plainly
    }
  }
  // An opaque, unchanged picture sets nothing: it draws under the settings it finds.
  SelectBlendMode(2, 77);
  AnimationList plain;
  plain.push_back(Picture(50, 50));
  DrawAnimationList(plain);
  EXPECT_EQ(g_drawState.BlendMode, 2);
  EXPECT_EQ(g_drawState.BlendParam, 77);
  SelectBlendMode(0, -1);
}

// A cell marker draws a diamond in the standard colour its picture index names, at alpha 150,
// whatever its own alpha, visibility and brightness. The reference colour comes from a box drawn
// the same way in the top-right corner.
TEST_F(AnimationDrawTest, MarkersAreDiamondsOverTheirCell) {
  // The diamond's centre in the standard colour at alpha 150, over black, as a box at
  // that alpha draws it.
  SelectBlendMode(1, 150);
  DrawBoxShape(600, 0, 610, 10, g_standardColours[kPink], 1);
  SelectBlendMode(0, 255);
  const uint32_t pink = Pixel(605, 5);
  ASSERT_NE(pink, 0u);

  AnimationList list;
  list.push_back(ConstructCellAnimation(0, 3, 4));
  list.back().pictureIndex = kPink;
  list.back().alpha = 0;     // a marker's own settings play no part
  list.back().visible = 0;
  list.back().brightness = 0;
  list.push_back(ConstructCellAnimation(0, 255, 255));  // the parked pointer draws nothing
  list.back().pictureIndex = kPink;
  list.push_back(ConstructCellAnimation(0, 7, 1));  // no standard colour 5: nothing
  list.back().pictureIndex = kStandardColourCount;
  DrawAnimationList(list);
  // Drawing the markers leaves the blend mode at 0.
  EXPECT_EQ(g_drawState.BlendMode, 0);

  const FieldCell& cell = Cell(3, 4);
  // Offsets are from the cell's point. The diamond covers dx -12..13 and dy -13..-2 around a
  // centre 8 above the point; (-12, -13) lies in that box but outside the diamond.
  struct Case {
    int dx, dy;
    bool inside;
  } cases[] = {
      {0, -8, true}, {0, -13, true}, {0, -2, true}, {-12, -8, true}, {13, -8, true},
      {0, -17, false}, {0, 2, false}, {-18, -8, false}, {19, -8, false}, {-12, -13, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Pixel(cell.x + c.dx, cell.y + c.dy), c.inside ? pink : 0u) << c.dx << "," << c.dy;
  }
  // Nothing else on the screen changed.
  int coloured = 0;
  for (uint32_t v : Shot()) coloured += v != 0;
  // At most one 32×16 diamond plus the 10×10 reference box may be coloured.
  EXPECT_LT(coloured, 32 * 16 + 100);
  const FieldCell& uncoloured = Cell(7, 1);
  // The marker whose colour lies outside the table leaves its cell black.
  EXPECT_EQ(Pixel(uncoloured.x, uncoloured.y - 8), 0u);
}

}  // namespace
