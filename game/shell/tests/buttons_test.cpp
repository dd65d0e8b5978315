#include "game/shell/buttons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "game/shell/game_main.h"
#include "game/shell/image_table.h"
#include "game/shell/mouse.h"
#include "game/shell/tests/support/shell_fixture.h"
#include "media/qzlib.h"

namespace {

using shelltest::TakeBoxes;

struct Frame {
  int32_t left, top, right, bottom;
  bool operator==(const Frame&) const = default;
};

Frame GroupFrame(int32_t group) {
  const ButtonGroup& g = g_buttonGroups[group];
  return {g.left, g.top, g.right, g.bottom};
}

Frame OwnFrame(const Button& b) { return {b.frameLeft, b.frameTop, b.frameRight, b.frameBottom}; }

std::ostream& operator<<(std::ostream& out, const Frame& f) {
  return out << "(" << f.left << "," << f.top << "," << f.right << "," << f.bottom << ")";
}

class ButtonsTest : public shelltest::ShellLibraryTest {
 protected:
  void SetUp() override {
    ShellLibraryTest::SetUp();
    MakeBasicColours();
    ClearDrawTarget(nullptr);
  }
  void TearDown() override {
    UnlockBackBuffer();
    ShellLibraryTest::TearDown();
  }
  static Button& Add(int32_t group, int32_t x, int32_t y, const char* label, int32_t id, int32_t picture = 0,
                     uint8_t active = 1) {
    g_buttonList.push_back(MakeButton(group, y, label, id, x, picture, active, g_standardColours[kWhite]));
    return g_buttonList.back();
  }
  // The pictures' pixel (x, y) is (x, y, 0x40), as the screen holds it.
  static uint32_t RawPixel(int x, int y) {
    const uint32_t v = ComposeColorValue(x, y, 0x40);
    return QueryColorDepth() == 16 ? v & 0xFFFF : v & 0xFFFFFF;
  }
  // A picture of that size, loaded as a graph of its own.
  int32_t Picture(int width, int height) {
    const std::string name = "p" + std::to_string(width) + "x" + std::to_string(height) + ".bmp";
    WritePicture(name, width, height);
    return LoadImageAsGraph(("Img/" + name).c_str(), 0);
  }
  static void Mouse(int32_t x, int32_t y, uint8_t left = 0, uint8_t right = 0) {
    g_mouse.x = x;
    g_mouse.y = y;
    g_mouse.left = left;
    g_mouse.right = right;
  }
  static uint32_t Pixel(int x, int y) {
    BaseImage image{};
    const QzRect one{x, y, x + 1, y + 1};
    EXPECT_EQ(LockBackBuffer(&one, &image), 0) << x << "," << y;
    uint32_t v = 0;
    if (image.Pixels != nullptr) std::memcpy(&v, image.Pixels, image.Format.BytesPerPixel);
    UnlockBackBuffer();
    return image.Format.BytesPerPixel == 4 ? v & 0xFFFFFFu : v;
  }
  // The pixels of the rectangle, row by row.
  static std::vector<uint32_t> Area(int x1, int y1, int x2, int y2) {
    std::vector<uint32_t> out;
    for (int y = y1; y < y2; ++y) {
      for (int x = x1; x < x2; ++x) out.push_back(Pixel(x, y));
    }
    return out;
  }
  // What boxes drawn by hand at alpha 150, one over the other, leave on a black screen.
  static uint32_t VeiledBlack(std::initializer_list<int> colours) {
    ClearDrawTarget(nullptr);
    for (int colour : colours) {
      SelectBlendMode(1, 150);
      DrawBoxShape(0, 0, 4, 4, g_standardColours[colour], 1);
    }
    SelectBlendMode(0, 0);
    const uint32_t value = Pixel(1, 1);
    ClearDrawTarget(nullptr);
    return value;
  }
};

// --- layout ---

TEST_F(ButtonsTest, StackedGroupsLayOutBelowTheirFirstButton) {
  const int32_t small = Picture(10, 12);
  const int32_t tall = Picture(20, 24);
  struct Made {
    int32_t yOffset, width, height;
  };
  struct Case {
    const char* name;
    int32_t group;
    std::vector<std::pair<const char*, int32_t>> buttons;  // label, picture
    std::vector<Made> made;
    Frame frame;
  } cases[] = {
      // Labels are bytes × 8.4: 10 bytes 84, 8 bytes (four full-width characters) 67, 4 bytes 33.
      {"three text buttons",
       0,
       {{"はじめから", 0}, {"続きから", 0}, {"終了", 0}},
       {{0, 84, 16}, {21, 67, 16}, {42, 33, 16}},
       {271, 145, 369, 217}},
      // A picture lower than a line makes 32 - 12 / 2 = 26; a higher one its own height. The
      // second button sits its own height + 5 below the origin.
      {"pictures beside labels",
       1,
       {{"ab", small}, {"abc", tall}},
       {{0, 16 + 10, 26}, {29, 25 + 20, 24}},
       {71, 30, 129, 98}},
      {"group 4 keeps the label's size", 4, {{"ab", tall}}, {{0, 16, 16}}, {85, 35, 115, 65}},
  };
  const std::pair<int32_t, int32_t> origin[] = {{320, 160}, {100, 50}, {100, 50}};
  for (size_t n = 0; n < std::size(cases); ++n) {
    const Case& c = cases[n];
    RemoveButtons(kAllButtonGroups, -1);
    g_buttonGroups[c.group].frameStyle = 3;
    for (size_t i = 0; i < c.buttons.size(); ++i) {
      // Only the first button's place counts; the others are laid out below it.
      const int32_t x = i == 0 ? origin[n].first : 999;
      const int32_t y = i == 0 ? origin[n].second : 999;
      const Button& b = Add(c.group, x, y, c.buttons[i].first, static_cast<int32_t>(i), c.buttons[i].second);
      EXPECT_EQ(b.xOffset, 0) << c.name;
      EXPECT_EQ(b.yOffset, c.made[i].yOffset) << c.name << " " << i;
      EXPECT_EQ(b.width, c.made[i].width) << c.name << " " << i;
      EXPECT_EQ(b.height, c.made[i].height) << c.name << " " << i;
    }
    EXPECT_EQ(GroupFrame(c.group), c.frame) << c.name;
    EXPECT_EQ(g_buttonGroups[c.group].originX, origin[n].first) << c.name;
    EXPECT_EQ(g_buttonGroups[c.group].count, static_cast<int32_t>(c.buttons.size())) << c.name;
    EXPECT_EQ(g_buttonGroups[c.group].frameStyle, 0) << c.name;  // a menu sets its style afterwards
    EXPECT_TRUE(IsButtonGroupOpen(c.group)) << c.name;
  }
}

TEST_F(ButtonsTest, OwnPlaceGroupsFrameTheLabelOrThePicture) {
  const int32_t low = Picture(30, 12);
  const int32_t square = Picture(40, 40);
  struct Case {
    const char* name;
    int32_t group;
    const char* label;
    int32_t picture;
    int32_t width, height;
    Frame own, shared;
  } cases[] = {
      // A picture button's own frame is that of its picture's size, as the group's is.
      {"text", 2, "ab", 0, 16, 16, {285, 90, 315, 115}, {285, 90, 315, 115}},
      {"low picture under a label", 3, "ab", low, 30, 26, {278, 85, 322, 120}, {278, 85, 322, 120}},
      {"low picture alone", 2, "", low, 30, 12, {278, 92, 322, 113}, {278, 92, 322, 113}},
      {"picture higher than a line", 3, "ab", square, 40, 40, {273, 78, 327, 127}, {273, 78, 327, 127}},
  };
  for (const Case& c : cases) {
    RemoveButtons(kAllButtonGroups, -1);
    const Button& b = Add(c.group, 300, 100, c.label, 4, c.picture);
    EXPECT_EQ(b.centreX, 300) << c.name;
    EXPECT_EQ(b.centreY, 100) << c.name;
    EXPECT_EQ(b.width, c.width) << c.name;
    EXPECT_EQ(b.height, c.height) << c.name;
    EXPECT_EQ(OwnFrame(b), c.own) << c.name;
    EXPECT_EQ(GroupFrame(c.group), c.shared) << c.name;
    EXPECT_FALSE(IsButtonGroupOpen(c.group)) << c.name;
  }
}

TEST_F(ButtonsTest, LabelsAreCutAt31BytesOnACharacterBoundary) {
  const std::string a30(30, 'a');
  struct Case {
    const char* name;
    std::string label;
    std::string kept;
    int32_t width;
  } cases[] = {
      {"31 bytes fit", std::string(31, 'a'), std::string(31, 'a'), 260},
      {"a two-byte character across the end", a30 + "×", a30, 252},
      {"trail byte 0x5C", a30 + "表", a30, 252},
      {"item label", "ハイポーションエクストララージ×03", "ハイポーションエクストララージ", 252},
      {"no label", "", "", 0},
  };
  for (const Case& c : cases) {
    const Button b = MakeButton(2, 0, c.label.c_str(), 1, 0, 0, 1, 0);
    EXPECT_EQ(std::string(b.label), c.kept) << c.name;
    EXPECT_EQ(b.width, c.width) << c.name;
  }
  EXPECT_STREQ(MakeButton(2, 0, nullptr, 1, 0, 0, 1, 0).label, "");
}

TEST(ButtonFit, PicturesLargerThanTheBoxInBothDirectionsAreScaledToFit) {
  struct Case {
    int32_t pictureWidth, pictureHeight;
    int32_t drawnWidth, drawnHeight;  // 0, 0: unchanged
  } cases[] = {
      {300, 200, 150, 100}, {200, 300, 100, 150}, {160, 160, 150, 150},
      {450, 300, 150, 100},  // a third: no pixel lost to the ratio's rounding
      {300, 100, 0, 0},      {150, 300, 0, 0},     {100, 100, 0, 0},
  };
  for (const Case& c : cases) {
    Button b{};
    b.pictureWidth = c.pictureWidth;
    b.pictureHeight = c.pictureHeight;
    b.width = 7;
    b.height = 16;
    FitImageToBox(b, 150, 150);
    EXPECT_EQ(b.drawnWidth, c.drawnWidth) << c.pictureWidth << "x" << c.pictureHeight;
    EXPECT_EQ(b.drawnHeight, c.drawnHeight) << c.pictureWidth << "x" << c.pictureHeight;
    EXPECT_EQ(b.width, c.drawnWidth != 0 ? c.drawnWidth : 7);
    EXPECT_EQ(b.height, c.drawnHeight != 0 ? c.drawnHeight : 16);
  }
}

// --- hover and clicks ---

TEST_F(ButtonsTest, HitTestIsStrictlyInsideTheRectangle) {
  Add(0, 100, 100, "aaaa", 7);  // 33 × 16 around (100, 100): 84..116, 92..108
  struct Case {
    int32_t x, y, answer;
  } cases[] = {
      {84, 100, -1}, {85, 100, 7}, {115, 100, 7}, {116, 100, -1},
      {100, 92, -1}, {100, 93, 7}, {100, 107, 7}, {100, 108, -1},
  };
  for (const Case& c : cases) {
    Mouse(c.x, c.y);
    EXPECT_EQ(HitTestButton(g_buttonList.front()), c.answer) << c.x << "," << c.y;
  }
}

TEST_F(ButtonsTest, ClicksNeedThePressAndMoreThan20TicksSinceTheLastOne) {
  Add(0, 100, 100, "aaaa", 7);
  Add(2, 300, 100, "bbbb", 8);
  struct Step {
    int32_t clock, x;
    uint8_t left;
    int32_t hovered, clicked;
  } steps[] = {
      {100, 100, 1, 7, 7},    {105, 100, 1, 7, -1},  // held: the press counts once
      {110, 100, 0, 7, -1},   {115, 100, 1, 7, -1},  // 150 ms after the click
      {118, 100, 0, 7, -1},   {121, 100, 1, 7, 7},   // 210 ms
      {130, 300, 0, 8, -1},   {140, 200, 0, -1, -1},
      {8'639'990, 300, 1, 8, 8},  {8'639'995, 300, 0, 8, -1},
      {5, 300, 1, 8, 8},  // the clock wrapped: the difference is large, the click counts
  };
  for (const Step& s : steps) {
    g_playClock = s.clock;
    Mouse(s.x, 100, s.left);
    UpdateButtons();
    EXPECT_EQ(GetHoveredButtonId(), s.hovered) << s.clock;
    EXPECT_EQ(GetClickedButtonId(), s.clicked) << s.clock;
    EXPECT_TRUE(IsButtonListShown());
  }
}

TEST_F(ButtonsTest, FirstButtonInListOrderTakesTheClickAndRightButtonAnswersMinus2) {
  struct Case {
    const char* name;
    int32_t x;
    uint8_t left, right;
    int32_t hovered, clicked;
  } cases[] = {
      {"two buttons under the mouse", 100, 1, 0, 2, 1},
      {"right held over nothing", 500, 0, 1, -2, -1},
      {"right held over nothing, left pressed", 500, 1, 1, -2, -2},
      // The button after the hit one answers -2 last; the hit one answers first.
      {"right held over the first", 100, 1, 1, -2, 1},
      {"right held over the last", 300, 1, 1, 3, -2},
  };
  for (const Case& c : cases) {
    RemoveButtons(kAllButtonGroups, -1);
    g_buttonState = ButtonListState{};
    g_playClock = 1000;
    Add(2, 100, 100, "aaaa", 1);
    Add(2, 100, 100, "aaaa", 2);
    Add(2, 300, 100, "aaaa", 3);
    if (c.right) g_buttonList.erase(std::next(g_buttonList.begin()));
    Mouse(c.x, 100, c.left, c.right);
    UpdateButtons();
    EXPECT_EQ(GetHoveredButtonId(), c.hovered) << c.name;
    EXPECT_EQ(GetClickedButtonId(), c.clicked) << c.name;
  }
}

TEST_F(ButtonsTest, InactiveButtonsAreNeverReportedButInGroup3) {
  for (int32_t group = 0; group < kButtonGroupCount; ++group) {
    RemoveButtons(kAllButtonGroups, -1);
    g_buttonState = ButtonListState{};
    g_playClock = 1000;
    Add(group, 100, 100, "aaaa", 9, 0, 0);
    Mouse(100, 100, 1);
    UpdateButtons();
    const int32_t expected = group == 3 ? 9 : -1;
    EXPECT_EQ(GetHoveredButtonId(), expected) << group;
    EXPECT_EQ(GetClickedButtonId(), expected) << group;
  }
}

TEST_F(ButtonsTest, AnEmptyListTakesTheButtonStateSoAHeldButtonIsNoClick) {
  g_playClock = 1000;
  Mouse(100, 100, 1);
  UpdateButtons();
  EXPECT_FALSE(IsButtonListShown());
  EXPECT_EQ(GetHoveredButtonId(), -1);
  Add(0, 100, 100, "aaaa", 7);  // a menu opens under a held button
  UpdateButtons();
  EXPECT_TRUE(IsButtonListShown());
  EXPECT_EQ(GetHoveredButtonId(), 7);
  EXPECT_EQ(GetClickedButtonId(), -1);
  RemoveButtons(kAllButtonGroups, -1);
  UpdateButtons();
  EXPECT_FALSE(IsButtonListShown());
}

// --- removal ---

TEST_F(ButtonsTest, RemovingButtonsResetsTheirGroup) {
  using Ids = std::vector<std::pair<int32_t, int32_t>>;  // group, id
  struct Case {
    const char* name;
    int32_t group, id;
    bool removed;
    Ids left;
    uint32_t open;
  } cases[] = {
      {"everything", 5, -1, true, {}, 0},
      {"one group", 0, -1, true, {{2, 1}, {2, 3}, {4, 5}}, 1u << 4},
      {"one button: its group is reset, its neighbour stays", 0, 2, true, {{0, 1}, {2, 1}, {2, 3}, {4, 5}}, 1u << 4},
      {"the id within its group only", 2, 1, true, {{0, 1}, {0, 2}, {2, 3}, {4, 5}}, 1u | 1u << 4},
      {"an id the group lacks", 0, 9, false, {{0, 1}, {0, 2}, {2, 1}, {2, 3}, {4, 5}}, 1u | 1u << 4},
      {"an empty group", 3, -1, false, {{0, 1}, {0, 2}, {2, 1}, {2, 3}, {4, 5}}, 1u | 1u << 4},
      {"no such group", 6, -1, false, {{0, 1}, {0, 2}, {2, 1}, {2, 3}, {4, 5}}, 1u | 1u << 4},
  };
  for (const Case& c : cases) {
    RemoveButtons(kAllButtonGroups, -1);
    Add(0, 320, 160, "aa", 1);
    Add(2, 100, 100, "aa", 1);
    Add(0, 0, 0, "aa", 2);
    Add(2, 200, 100, "aa", 3);
    Add(4, 50, 50, "aa", 5);
    EXPECT_EQ(RemoveButtons(c.group, c.id), c.removed) << c.name;
    Ids left;
    for (const Button& b : g_buttonList) left.push_back({b.group, b.id});
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, c.left) << c.name;
    EXPECT_EQ(g_openButtonGroups, c.open) << c.name;
    if (c.removed && c.group < 5) {
      EXPECT_EQ(GroupFrame(c.group), (Frame{0, 0, 0, 0})) << c.name;
      EXPECT_EQ(g_buttonGroups[c.group].count, 0) << c.name;
    }
  }
  RemoveButtons(kAllButtonGroups, -1);
  EXPECT_FALSE(RemoveButtons(kAllButtonGroups, -1));
}

// --- drawing, read back from the back screen ---

TEST_F(ButtonsTest, TheGroupVeilAndTheHighlight) {
  const uint32_t veil = VeiledBlack({kGrey});
  const uint32_t lit = VeiledBlack({kGrey, kLightYellow});
  // Eight spaces: 67 wide, and no glyph covers what is checked.
  Add(0, 320, 160, "        ", 1);
  Add(0, 0, 0, "        ", 2, 0, 0);
  Add(0, 0, 0, "        ", 3);
  Mouse(320, 202);  // over the third: 287..353, 194..210
  struct Case {
    int32_t highlight;
    int x, y;
    uint32_t value;
  } cases[] = {
      // The veil runs one pixel past the frame's right end: 280..360, 145..216.
      {1, 280, 145, veil}, {1, 279, 150, 0}, {1, 360, 150, veil}, {1, 361, 150, 0},
      {1, 320, 144, 0},    {1, 320, 216, veil}, {1, 320, 217, 0},
      // The highlight reaches 4 pixels left and 5 right of the button: 283..357.
      {1, 283, 200, lit},  {1, 282, 200, veil}, {1, 357, 200, lit}, {1, 358, 200, veil},
      {1, 320, 194, lit},  {1, 320, 193, veil}, {1, 320, 209, lit}, {1, 320, 210, veil},
      {0, 300, 200, veil},
  };
  for (const Case& c : cases) {
    ClearDrawTarget(nullptr);
    DrawButtons(c.highlight);
    EXPECT_EQ(Pixel(c.x, c.y), c.value) << c.highlight << " " << c.x << "," << c.y;
  }
  EXPECT_EQ(g_drawState.BlendMode, 0);
  // Over the inactive button nothing is lit.
  Mouse(320, 181);
  ClearDrawTarget(nullptr);
  DrawButtons(1);
  EXPECT_EQ(Pixel(300, 181), veil);
}

TEST_F(ButtonsTest, InactiveAndDimmedButtonsAreDrawnUnderAVeil) {
  ClearDrawTarget(nullptr);
  DrawBoxShape(0, 0, 4, 4, g_standardColours[kWhite], 1);
  const uint32_t fullWhite = Pixel(1, 1);
  struct Case {
    const char* name;
    int32_t group;
    uint8_t active, dimmed;
    bool veiled;
  } cases[] = {
      {"group 0 inactive", 0, 0, 0, true},  {"group 0 active", 0, 1, 0, false},
      {"group 2 inactive", 2, 0, 0, true},  {"group 2 active", 2, 1, 0, false},
      {"group 3 inactive", 3, 0, 0, true},  {"group 3 dimmed", 3, 1, 1, true},
  };
  for (const Case& c : cases) {
    RemoveButtons(kAllButtonGroups, -1);
    Add(c.group, 200, 200, "ああ", 1, 0, c.active).dimmed = c.dimmed;
    Mouse(0, 0);
    ClearDrawTarget(nullptr);
    DrawButtons(1);
    // The label stands at the rectangle's top-left, 200 - 16, 200 - 8.
    const std::vector<uint32_t> label = Area(184, 192, 218, 208);
    int drawn = 0, white = 0;
    for (uint32_t v : label) {
      drawn += v != label.front() ? 1 : 0;
      white += v == fullWhite ? 1 : 0;
    }
    EXPECT_GT(drawn, 10) << c.name;
    EXPECT_EQ(white == 0, c.veiled) << c.name;
  }
}

// A portrait of a character not yet joined (group 3, not active) and a stage not yet open
// (group 2, not active, dimmed) are veiled over the whole picture; an active picture, and
// one of group 2 that is merely not active, are not. The hit rectangle stays the picture's.
TEST_F(ButtonsTest, VeiledPictureButtonsAreGreyOverTheWholePicture) {
  struct Case {
    const char* name;
    int32_t group;
    uint8_t active, dimmed;
    bool veiled;
  } cases[] = {
      {"group 3 not active", 3, 0, 0, true},
      {"group 2 dimmed", 2, 0, 1, true},
      {"group 3 active", 3, 1, 0, false},
      {"group 2 not active", 2, 0, 0, false},
  };
  // 61 by 75 around (200, 150): the picture covers 169..229 by 113..187.
  const int32_t picture = Picture(61, 75);
  for (const Case& c : cases) {
    RemoveButtons(kAllButtonGroups, -1);
    Button& b = Add(c.group, 200, 150, "", 1, picture, c.active);
    b.dimmed = c.dimmed;
    EXPECT_EQ(std::vector<int32_t>({b.width, b.height}), std::vector<int32_t>({61, 75})) << c.name;
    Mouse(0, 0);
    ClearDrawTarget(nullptr);
    DrawButtons(1);
    int kept = 0, total = 0;
    for (int y = 113; y < 188; y += 2) {
      for (int x = 169; x < 230; x += 2) {
        kept += Pixel(x, y) == RawPixel(x - 169, y - 113) ? 1 : 0;
        ++total;
      }
    }
    EXPECT_EQ(kept, c.veiled ? 0 : total) << c.name;
    Mouse(229, 186);
    EXPECT_EQ(HitTestButton(b), c.active || c.group == 3 ? 1 : -1) << c.name;
  }
}

TEST_F(ButtonsTest, PicturesStandWhereTheirGroupPutsThem) {
  struct Case {
    const char* name;
    int32_t group;
    const char* label;
    int width, height;
    int32_t x, y;      // the button's place
    int32_t fit;       // a box size, or 0
    int left, top;     // where the picture's top-left lands
    int shownWidth;    // its width on the screen
  } cases[] = {
      // 16 × 16 around (100, 100): the picture ends at the rectangle's right end, 108.
      {"group 4: the picture only", 4, "ab", 20, 24, 100, 100, 0, 88, 92, 20},
      // 26 × 26: 5 pixels right of the right end, 113, less its width.
      {"group 1: beside the label", 1, "ab", 10, 12, 100, 100, 0, 108, 87, 10},
      {"group 2: against the right end", 2, "ab", 30, 12, 300, 100, 0, 285, 87, 30},
      {"group 3: fitted, around the centre", 3, "", 300, 200, 300, 240, 150, 225, 190, 150},
  };
  for (const Case& c : cases) {
    RemoveButtons(kAllButtonGroups, -1);
    Button& b = Add(c.group, c.x, c.y, c.label, 1, Picture(c.width, c.height));
    if (c.fit != 0) FitImageToBox(b, c.fit, c.fit);
    Mouse(0, 0);
    ClearDrawTarget(nullptr);
    DrawButtons(1);
    EXPECT_EQ(Pixel(c.left, c.top), RawPixel(0, 0)) << c.name;
    EXPECT_NE(Pixel(c.left - 1, c.top), RawPixel(0, 0)) << c.name;
    EXPECT_NE(Pixel(c.left, c.top - 1), RawPixel(0, 0)) << c.name;
    EXPECT_EQ(Pixel(c.left + c.shownWidth - 1, c.top), RawPixel(c.width - 1, 0)) << c.name;
    EXPECT_NE(Pixel(c.left + c.shownWidth, c.top), RawPixel(c.width - 1, 0)) << c.name;
  }
}

TEST_F(ButtonsTest, PictureFramesAreTiledFromTheirNinePieces) {
  // A 48 × 48 picture cut 3 × 3; its pixel (x, y) is (x, y, 0x40), so each piece differs.
  WritePicture("frame.bmp", 48, 48);
  RegisterImage("frame.bmp", 3, 3, 9, 1, -1);
  // Two pixels of each piece drawn by hand at alpha 150: near its top-left and its
  // bottom-right corner.
  uint32_t first[9], last[9];
  for (int n = 0; n < 9; ++n) {
    ClearDrawTarget(nullptr);
    SelectBlendMode(1, 150);
    DrawGraphAt(0, 0, GetImageHandleByKey(9, 1, -1, n), 1);
    SelectBlendMode(0, 0);
    first[n] = Pixel(1, 1);
    last[n] = Pixel(15, 15);
  }
  for (int id = 1; id <= 3; ++id) Add(0, 320, 160, "        ", id);
  g_buttonGroups[0].frameStyle = 1;
  ClearDrawTarget(nullptr);
  DrawButtons(0);
  // The frame 280..360 × 145..217 holds 5 × 4 whole pieces; the 8 rows below them stay
  // bare.
  const int side[5] = {0, 1, 1, 1, 2};
  const int band[4] = {0, 1, 1, 2};
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 5; ++column) {
      const int n = band[row] * 3 + side[column];
      EXPECT_EQ(Pixel(280 + 16 * column + 1, 145 + 16 * row + 1), first[n]) << column << "," << row;
      EXPECT_EQ(Pixel(280 + 16 * column + 15, 145 + 16 * row + 15), last[n]) << column << "," << row;
    }
  }
  EXPECT_EQ(Pixel(300, 209), 0u);
  EXPECT_EQ(Pixel(360, 150), 0u);
  EXPECT_TRUE(TakeBoxes().empty());

  // A record of four pieces: the five it lacks are reported once each.
  WritePicture("small.bmp", 32, 32);
  RegisterImage("small.bmp", 2, 2, 9, 2, -1);
  g_buttonGroups[0].frameStyle = 2;
  DrawButtons(0);
  std::vector<std::string> expected;
  for (int n = 4; n <= 8; ++n) {
    expected.push_back("Message|指定した画像番号にはアクセス出来ません\n" + std::to_string(n));
  }
  EXPECT_EQ(TakeBoxes(), expected);
}

}  // namespace
