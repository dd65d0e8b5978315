/*
 * Tests that ShowBackground keeps one static picture at the bottom centre of a 640 by 480 screen,
 * and that SelectMapBackground swaps in each map's file. Every test first writes small 16 by 12
 * pictures under ui/buck, then reads which file the image record keyed (10, 1) names.
 */
#include "game/shell/backgrounds.h"

#include <gtest/gtest.h>

#include <string>

#include "game/presentation/tests/support/field_world.h"
#include "game/shell/game_main.h"
#include "game/shell/image_table.h"

namespace {

using shelltest::TakeBoxes;

class BackgroundsTest : public fieldtest::FieldWorldTest {
 protected:
  void SetUp() override {
    FieldWorldTest::SetUp();
    g_screenWidth = 640;
    g_screenHeight = 480;
    for (const char* name : {"ababa_a", "ababa_b", "ababa_c", "ababa_d", "ababa_e", "ababa_f", "back_ground", "title",
                             "dragon_back"}) {
      WritePicture(std::string("ui/buck/") + name + ".png", 16, 12);
    }
  }
  // Answers "(none)" when no record has that key, so a missing background fails with a readable
  // value.
  static std::string Shown() {
    const ImageRecordPosition record = FindImageRecord(10, 1, -1);
    return record == g_imageTable.end() ? "(none)" : *record->fileName;
  }
};

TEST_F(BackgroundsTest, OnePictureAtTheBottomCentreShowsTheChosenFile) {
  ShowBackground(7);
  ASSERT_EQ(g_staticList->size(), 1u);
  EXPECT_EQ(g_staticList->front().x, 320);
  EXPECT_EQ(g_staticList->front().y, 480);
  EXPECT_EQ(Shown(), "ui/buck/title.png");
  ShowBackground(8);
  ShowBackground(9);  // no such background
  ShowBackground(-1);
  // After an unknown number and -1 there is still one static picture and one image record, so each
  // change replaces the background rather than adding one.
  EXPECT_EQ(g_staticList->size(), 1u);
  EXPECT_EQ(Shown(), "ui/buck/dragon_back.png");
  EXPECT_EQ(g_imageTable.size(), 1u);
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(BackgroundsTest, EachMapHasItsBackground) {
  const struct {
    int32_t map;
    const char* file;
  } cases[] = {
      {1, "ababa_c"},  {5, "ababa_c"},  {6, "ababa_e"},  {9, "ababa_e"},  {10, "ababa_f"}, {13, "ababa_f"},
      {19, "ababa_f"}, {14, "ababa_a"}, {16, "ababa_a"}, {17, "ababa_b"}, {20, "ababa_b"}, {22, "ababa_b"},
      {18, "ababa_d"}, {0, "back_ground"}, {23, "back_ground"},  // nothing new
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.map);
    // Resetting to back_ground before each map is what lets maps 0 and 23, which change nothing,
    // expect that file.
    ShowBackground(6);
    SelectMapBackground(c.map);
    EXPECT_EQ(Shown(), std::string("ui/buck/") + c.file + ".png");
  }
  EXPECT_EQ(g_staticList->size(), 1u);
}

}  // namespace
