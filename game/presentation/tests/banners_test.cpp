// Banners, damage numbers, picked-up items and pop-ups over the field.
#include "game/presentation/banners.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "game/presentation/animation_list.h"
#include "game/presentation/effects.h"
#include "game/presentation/motion_queue.h"
#include "game/presentation/tests/support/sheet_world.h"
#include "game/shell/image_table.h"

namespace {

using fieldtest::kSheetCellHeight;
using fieldtest::kSheetCellWidth;
using fieldtest::PlayOverlay;
using fieldtest::SheetWorldTest;

// The banner paths below are built from these sizes: the centre is (320, 240), and a turn banner
// starts and ends half a cell past the screen's edges.
constexpr int32_t kScreenWidth = 640;
constexpr int32_t kScreenHeight = 480;

// Flattens a motion record to its type, its four argument words and its frames left, so whole
// queues compare as arrays in one expectation.
std::array<int32_t, 6> Words(const MotionRecord& r) {
  return {r.type, r.word1, r.word2, r.word3, r.word4, r.framesLeft};
}

std::vector<std::array<int32_t, 6>> Motions(const Animation& a) {
  std::vector<std::array<int32_t, 6>> out;
  for (const MotionRecord& r : a.motions) out.push_back(Words(r));
  return out;
}

// Reads the file name from the image table under the animation's kind, index and variant. An
// unregistered key gives an empty string instead of dereferencing the end position.
std::string FileOf(const Animation& a) {
  const ImageRecordPosition record = FindImageRecord(a.pictureKind, a.pictureIndex, a.variant);
  return record == g_imageTable.end() ? "" : *record->fileName;
}

using BannersTest = SheetWorldTest;

// Kinds 0 to 3 share the 1 x 5 sheet and differ only in frame, which equals the kind. Each queued
// record takes its frames-left count in steps and the end record one more, which gives the 43
// steps checked below.
TEST_F(BannersTest, TurnBannersCrossTheScreen) {
  WriteSheet("turn_indication.png", 1, 5);
  for (int32_t kind = 0; kind <= 3; ++kind) {
    ShowBanner(kind);
    ASSERT_EQ(g_overlayList->size(), 1u);
    const Animation& a = g_overlayList->front();
    EXPECT_EQ(FileOf(a), "turn_indication.png");
    EXPECT_EQ((std::array<int32_t, 5>{a.pictureKind, a.pictureIndex, a.variant, a.layer, a.depth}),
              (std::array<int32_t, 5>{12, -1, -1, 11, 2}));
    EXPECT_EQ(a.frame, kind);
    EXPECT_EQ(a.column, -1);
    EXPECT_EQ(a.looping, 0);
    EXPECT_EQ(a.blocking, 0);
    EXPECT_EQ(a.width, kSheetCellWidth);
    const int32_t half = kSheetCellWidth / 2;
    EXPECT_EQ(a.x, kScreenWidth + half);
    EXPECT_EQ(a.y, kScreenHeight / 2);
    // Move in to (320, 240), wait, move out to half a cell left of the screen, then the end record
    // (type 16) removes the banner.
    EXPECT_EQ(Motions(a), (std::vector<std::array<int32_t, 6>>{
                              {8, kScreenWidth + half, 240, 320, 240, 14},
                              {1, -1, -1, -1, -1, 14},
                              {8, kScreenWidth + half, 240, -half, 240, 14},
                              {16, -1, -1, -1, -1, 0},
                          }));
    EXPECT_EQ(a.jobs.size(), 1u);
    // In, a pause in the centre, out. The overlay part of the gate is busy meanwhile but
    // on the steps that end a move (their answer is "moved", which it passes by) and on
    // the last one.
    int32_t centred = 0;
    std::vector<int32_t> idleSteps;
    int32_t step = 0;
    // The 60-step bound keeps a banner that never ends from hanging the test.
    while (step < 60 && !g_overlayList->empty()) {
      ++step;
      if (StepAnimations() != kGateBusy) idleSteps.push_back(step);
      if (!g_overlayList->empty() && g_overlayList->front().x == 320) ++centred;
    }
    EXPECT_TRUE(g_overlayList->empty());
    EXPECT_EQ(step, 14 + 14 + 14 + 1);
    // Step 14 lands the move in and step 42 lands the move out. Step 28, the end of the pause,
    // stays busy.
    EXPECT_EQ(idleSteps, (std::vector<int32_t>{14, 42, 43}));
    EXPECT_EQ(centred, 15);  // the last step of the way in and the pause
  }
}

// Kind 4 is a looping banner on the shared sheet that fades in and stays. Kind 5 reads its own
// single-picture sheet and removes itself after its fade and a wait.
TEST_F(BannersTest, VictoryStaysAndGameOverGoes) {
  WriteSheet("turn_indication.png", 1, 5);
  WriteSheet("UI/gameover.png", 1, 1);
  ShowBanner(4);
  const Animation& victory = g_overlayList->front();
  EXPECT_EQ(FileOf(victory), "turn_indication.png");
  EXPECT_EQ(victory.frame, 4);
  EXPECT_EQ(victory.looping, 1);
  EXPECT_EQ(victory.brightness, 0);
  EXPECT_EQ(victory.x, 320);
  EXPECT_EQ(victory.y, 190);
  // The fade starts at brightness 0 and rises by 1 per step for 128 steps, and its last step lands
  // exactly on 255.
  EXPECT_EQ(Motions(victory), (std::vector<std::array<int32_t, 6>>{{2, 1, 255, 1, 0, 128}}));
  const fieldtest::Played shown = PlayOverlay(victory, 300);
  // With no end record the banner is still in the list after 300 steps, so no removal step is
  // recorded.
  EXPECT_EQ(shown.goneAt, 0);
  EXPECT_EQ(victory.brightness, 255);
  EXPECT_EQ(StepAnimations(), kGateIdle);  // a looping banner holds no gate
  // The list is cleared by hand because the victory banner does not leave by itself.
  ClearAnimationList(*g_overlayList);

  ShowBanner(5);
  const Animation& gameOver = g_overlayList->front();
  EXPECT_EQ(FileOf(gameOver), "UI/gameover.png");
  EXPECT_EQ(gameOver.frame, 0);
  EXPECT_EQ(gameOver.width, kSheetCellWidth);
  EXPECT_EQ(gameOver.height, kSheetCellHeight);
  EXPECT_EQ(gameOver.y, 190);
  EXPECT_EQ(Motions(gameOver), (std::vector<std::array<int32_t, 6>>{
                                   {2, 1, 255, 1, 0, 128}, {1, -1, -1, -1, -1, 99}, {16, -1, -1, -1, -1, 0}}));
  // The fade's 128 steps, 99 steps of waiting, then the end record.
  EXPECT_EQ(PlayOverlay(gameOver, 300).goneAt, 128 + 99 + 1);
}

// For each map in the table, the call either swaps the corner icon for the map's own effect or,
// for maps without one, leaves the static list empty. The icon spawned first shows that an earlier
// map's icon is taken away in both cases.
TEST_F(BannersTest, StageGoalIcons) {
  // Effects 29 to 35 are the goal icons, and their sheets must exist for the spawn to register a
  // picture.
  for (int32_t id = 29; id <= 35; ++id) WriteSheet(g_effectTable[id].sheet);
  struct Case {
    int32_t map;
    int32_t effect;  // -1: none
  };
  const Case cases[] = {{1, -1}, {2, -1}, {3, 34}, {7, 34}, {11, 34}, {15, 34}, {4, 35}, {8, 35},  {12, 35},
                        {16, 35}, {22, 35}, {5, 29}, {17, 29}, {9, 30},  {20, 30}, {13, 31}, {18, 33}, {19, 32},
                        {21, 32}, {6, -1},  {10, -1}, {14, -1}, {0, -1}, {23, -1}};
  for (const Case& c : cases) {
    // An icon of an earlier map stands in the corner already.
    SpawnEffect(34, *g_staticList, 14, 14);
    ShowStageGoalBanner(c.map);
    if (c.effect == -1) {
      EXPECT_TRUE(g_staticList->empty()) << c.map;
      continue;
    }
    ASSERT_EQ(g_staticList->size(), 1u) << c.map;
    const Animation& icon = g_staticList->front();
    EXPECT_EQ(icon.pictureIndex, c.effect) << c.map;
    EXPECT_EQ(icon.layer, 10);
    EXPECT_EQ(icon.column, 14);
    EXPECT_EQ(icon.row, 14);
    // The icon's anchor is half a cell right of 5, the same corner placement the goal banners get
    // in the effects tests.
    EXPECT_EQ(icon.x, kSheetCellWidth / 2 + 5);
    ClearAnimationList(*g_staticList);
  }
}

// Each digit is its own overlay animation on the 10 x 2 number sheet, laid out left to right from
// the most significant digit.
TEST_F(BannersTest, DamageNumbersCentredOverTheCell) {
  WriteSheet("effect/num.png", 10, 2);
  const CellPoint cell = CellScreenPoint(g_fieldGrid, 6, 3);
  struct Case {
    int32_t value;
    std::vector<int32_t> digits;
  };
  // The largest int32 value still lays out all ten digits, while a negative value collapses to a
  // single 0.
  const Case cases[] = {
      {0, {0}},
      {7, {7}},
      {10, {1, 0}},
      {305, {3, 0, 5}},
      {2147483647, {2, 1, 4, 7, 4, 8, 3, 6, 4, 7}},
      {-7, {0}},  // a negative value shows 0
  };
  for (const Case& c : cases) {
    ShowDamageNumber(c.value, 6, 3);
    ASSERT_EQ(g_overlayList->size(), c.digits.size()) << c.value;
    const int32_t places = static_cast<int32_t>(c.digits.size()) - 1;
    int32_t i = 0;
    for (const Animation& a : *g_overlayList) {
      const int32_t digit = c.digits[static_cast<size_t>(i)];
      EXPECT_EQ(a.frame, digit) << c.value;
      EXPECT_EQ((std::array<int32_t, 5>{a.pictureKind, a.pictureIndex, a.variant, a.layer, a.depth}),
                (std::array<int32_t, 5>{13, 26, -1, 10, 1}));
      // One digit width apart, the whole centred on the cell's x.
      const int32_t x = cell.x - kSheetCellWidth / 2 * places + kSheetCellWidth * i;
      EXPECT_EQ(a.x, x) << c.value << " " << i;
      EXPECT_EQ(a.y, cell.y + 8 - 30);
      EXPECT_EQ(a.frameSequence, (std::vector<int32_t>{digit, digit}));
      EXPECT_EQ((std::array<int32_t, 4>{a.repeatCount, static_cast<int32_t>(a.sequencePosition), a.looping, a.blocking}),
                (std::array<int32_t, 4>{1, 0, 0, 1}));
      // Each digit starts 22 pixels above the cell's point, rises 10 pixels over 9 steps, waits 99
      // steps and ends.
      EXPECT_EQ(Motions(a), (std::vector<std::array<int32_t, 6>>{
                                {8, x, cell.y - 22, x, cell.y - 32, 9}, {1, -1, -1, -1, -1, 99}, {16, -1, -1, -1, -1, 0}}));
      ++i;
    }
    // The digits block no gate on the overlay list; they go after the rise and the pause.
    EXPECT_EQ(StepAnimations(), kGateIdle);
    const Animation& last = g_overlayList->back();
    EXPECT_EQ(last.frame, c.digits.back());
    const fieldtest::Played played = PlayOverlay(last, 200);
    EXPECT_EQ(played.frames.back(), c.digits.back());
    // The removal comes after 9 + 99 + 1 steps, less the one step already taken by StepAnimations
    // above.
    EXPECT_EQ(played.goneAt, 9 + 99 + 1 - 1);
    EXPECT_TRUE(g_overlayList->empty());
  }
  EXPECT_EQ(StepAnimations(), kGateIdle);
}

// The item's picture is registered under kind 7, index 103. The pick-up reuses that record under a
// second key, and the shown animation carries that second key.
TEST_F(BannersTest, PickedUpItemsRise) {
  WriteSheet("ui/items.png", 7, 1);
  RegisterImage("ui/items.png", 7, 1, 7, 103, -1);
  ShowItemPickUp(103, 4, 9);
  ASSERT_EQ(g_overlayList->size(), 1u);
  const Animation& a = g_overlayList->front();
  EXPECT_EQ((std::array<int32_t, 6>{a.pictureKind, a.pictureIndex, a.variant, a.frame, a.layer, a.depth}),
            (std::array<int32_t, 6>{7, 123, -1, 3, 11, 1}));
  // Registered again under the index 20 up: one record, two keys.
  EXPECT_EQ(FindImageRecord(7, 123, -1), FindImageRecord(7, 103, -1));
  const CellPoint cell = CellScreenPoint(g_fieldGrid, 4, 9);
  EXPECT_EQ(a.y, cell.y + 8 - 30);
  EXPECT_EQ(a.repeatCount, 1);
  EXPECT_EQ(a.width, kSheetCellWidth);
  EXPECT_EQ(Motions(a), (std::vector<std::array<int32_t, 6>>{
                            {8, cell.x, cell.y - 22, cell.x, cell.y - 32, 9}, {1, -1, -1, -1, -1, 99}, {16, -1, -1, -1, -1, 0}}));
  // Nine steps rising, 99 waiting and one for the end record make 109.
  EXPECT_EQ(PlayOverlay(a, 200).goneAt, 109);
  // Its key goes with it; the item's own stays.
  EXPECT_EQ(FindImageRecord(7, 123, -1), g_imageTable.end());
  EXPECT_NE(FindImageRecord(7, 103, -1), g_imageTable.end());

  // An item without a picture shows nothing.
  ShowItemPickUp(104, 4, 9);
  EXPECT_TRUE(g_overlayList->empty());
}

// The pop-up's variant and frame both come from the first argument, 4, and its one-entry sequence
// keeps that frame.
TEST_F(BannersTest, PopUpsRiseWithoutHoldingTheGate) {
  WriteSheet("effect/pop_up.png", 1, 8);
  ShowPopUp(4, 2, 2);
  ASSERT_EQ(g_overlayList->size(), 1u);
  const Animation& a = g_overlayList->front();
  EXPECT_EQ(FileOf(a), "effect/pop_up.png");
  EXPECT_EQ((std::array<int32_t, 6>{a.pictureKind, a.pictureIndex, a.variant, a.frame, a.layer, a.depth}),
            (std::array<int32_t, 6>{13, 27, 4, 4, 10, 1}));
  EXPECT_EQ(a.frameSequence, std::vector<int32_t>{4});
  EXPECT_EQ(a.looping, 1);
  EXPECT_EQ(a.blocking, 0);
  EXPECT_EQ(a.repeatCount, 1);
  EXPECT_EQ(a.motions.size(), 3u);
  EXPECT_EQ(a.y, CellScreenPoint(g_fieldGrid, 2, 2).y + 8 - 30);
  // Looping keeps StepAnimations idle while the motions still run. These five steps count toward
  // the removal, hence 109 - 5.
  for (int32_t step = 0; step < 5; ++step) EXPECT_EQ(StepAnimations(), kGateIdle) << step;
  EXPECT_EQ(a.frame, 4);
  EXPECT_EQ(PlayOverlay(a, 200).goneAt, 109 - 5);
}

}  // namespace
