/*
 * Tests the animation lists that the tests share through g_fieldList, g_overlayList and
 * g_staticList. StepAnimations is the gate: it steps the field once every five ticks of
 * g_playClock and the overlay on every call, and reports whether play may go on. Other tests cover
 * removing finished animations, re-sorting the field by depth after a step, finding entries by
 * cell and layer, cell markers and their hold, cell and free pictures with their image keys,
 * deleting by key, and the stable depth sort. Each test fills the global lists directly and sets
 * the clock and the field's step stamp by hand before stepping.
 */
#include "game/presentation/animation_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/presentation/motion_queue.h"
#include "game/presentation/tests/support/field_world.h"
#include "game/shell/game_main.h"
#include "game/shell/image_table.h"

namespace {

using fieldtest::FieldWorldTest;
using shelltest::TakeBoxes;

// The floor covers columns and rows 0..14. Depths reads back each entry's depth in list order.
class AnimationListTest : public FieldWorldTest {
 protected:
  void SetUp() override {
    FieldWorldTest::SetUp();
    MakeFloor(0, 0, 14, 14);
  }
  static std::vector<int32_t> Depths(const AnimationList& list) {
    std::vector<int32_t> out;
    for (const Animation& a : list) out.push_back(a.depth);
    return out;
  }
};

// What an animation does at a step, for the gate's cases.
enum class Kind { kIdle, kRunning, kBlockingIdle, kBlockingRunning, kLoopingBlockingRunning };

// A running animation gets a 100-frame wait, so it still has motion left at the step under test.
// The blocking and looping flags follow only from the kind.
Animation Make(Kind kind) {
  Animation a;
  a.blocking = kind == Kind::kBlockingIdle || kind == Kind::kBlockingRunning || kind == Kind::kLoopingBlockingRunning;
  a.looping = kind == Kind::kLoopingBlockingRunning;
  if (kind == Kind::kRunning || kind == Kind::kBlockingRunning || kind == Kind::kLoopingBlockingRunning) {
    QueueMotionWait(a, 100);
  }
  return a;
}

// When the clock is at least five from the stamp, in either direction, the field steps and the
// result is kGateIdleStepped unless something still runs. Between field steps, only a blocking,
// non-looping field animation or a running overlay animation gives kGateBusy. In the overlay a
// blocking run does not hold the gate, and among several running ones only the last counts.
TEST_F(AnimationListTest, TheGate) {
  using K = Kind;
  struct Case {
    const char* name;
    std::vector<Kind> field, overlay;
    int32_t stamp, clock;
    int32_t result;
  } cases[] = {
      {"nothing, field step due", {}, {}, 0, 5, kGateIdleStepped},
      {"nothing, between field steps", {}, {}, 0, 4, kGateIdle},
      {"the difference is whole: clock behind the stamp", {}, {}, 10, 5, kGateIdleStepped},
      {"field runs", {K::kIdle, K::kRunning}, {}, 0, 5, kGateBusy},
      {"field runs, between steps", {K::kRunning}, {}, 0, 3, kGateIdle},
      {"field blocks between steps", {K::kBlockingIdle}, {}, 0, 3, kGateBusy},
      {"field blocks, step due: idle", {K::kBlockingIdle}, {}, 0, 7, kGateIdleStepped},
      {"field blocks and loops", {K::kLoopingBlockingRunning}, {}, 0, 3, kGateIdle},
      {"field loops at its step", {K::kLoopingBlockingRunning}, {}, 0, 5, kGateIdleStepped},
      {"overlay runs", {}, {K::kRunning}, 0, 3, kGateBusy},
      {"overlay blocks: no hold", {}, {K::kBlockingRunning}, 0, 3, kGateIdle},
      {"overlay blocks: field step due", {}, {K::kBlockingRunning}, 0, 5, kGateIdleStepped},
      {"overlay: the last running one decides (blocking)", {}, {K::kRunning, K::kBlockingRunning, K::kIdle}, 0, 3,
       kGateIdle},
      {"overlay: the last running one decides (running)", {}, {K::kBlockingRunning, K::kRunning, K::kIdle}, 0, 3,
       kGateBusy},
      {"field idle, overlay runs", {K::kIdle}, {K::kRunning}, 0, 9, kGateBusy},
      {"the clock wrapped", {K::kRunning}, {}, 8'639'998, 2, kGateBusy},
  };
  // Each case starts from empty lists and its own stamp and clock, because StepAnimations moves
  // the stamp.
  for (const Case& c : cases) {
    g_fieldList->clear();
    g_overlayList->clear();
    for (Kind k : c.field) g_fieldList->push_back(Make(k));
    for (Kind k : c.overlay) g_overlayList->push_back(Make(k));
    g_fieldStepStamp = c.stamp;
    g_playClock = c.clock;
    EXPECT_EQ(StepAnimations(), c.result) << c.name;
  }
}

// Both waits show 98 frames left after their first step. Clock 10 against stamp 0 is a field step
// and sets the stamp to 10; clock 13 steps only the overlay; clock 15 is the next field step.
TEST_F(AnimationListTest, TheFieldStepsOncePerFiveTicksTheOverlayEveryCall) {
  g_fieldList->push_back(Make(Kind::kRunning));
  g_overlayList->push_back(Make(Kind::kRunning));
  const auto framesLeft = [](const AnimationList& list) { return list.front().motions.front().framesLeft; };
  g_playClock = 10;
  StepAnimations();
  EXPECT_EQ(framesLeft(*g_fieldList), 98);
  EXPECT_EQ(framesLeft(*g_overlayList), 98);
  g_playClock = 13;
  StepAnimations();
  EXPECT_EQ(framesLeft(*g_fieldList), 98);
  EXPECT_EQ(framesLeft(*g_overlayList), 97);
  EXPECT_EQ(g_fieldStepStamp, 10);
  g_playClock = 15;
  StepAnimations();
  EXPECT_EQ(framesLeft(*g_fieldList), 97);
}

// The walker heads for cell (2, 1) and takes row 1 on this step. That gives it depth CellDepth(9,
// 2, 1), smaller than the floor tile's CellDepth(2, 2, 3) because both share column 2 and 2 × 13
// is less than 4 × 13, so the re-sort puts the walker first. The ending animation is removed.
TEST_F(AnimationListTest, StepsRemoveTheFinishedAndResortTheMovedOnTheFieldOnly) {
  // Field: a walker that crosses into a cell of a smaller depth, a floor tile, and one
  // that ends.
  Animation walker = ConstructAnimation(CellDepth(9, 2, 5), 9, 3, 0, 0, 0, 2, 5);
  walker.jobs.push_back(AnimationJob{0, 1, 0, {{2, 1}}});
  QueueMotionMove(walker, 1, 4, Cell(2, 1).x, Cell(2, 1).y + 8);  // a boundary on the first step
  Animation ending = ConstructAnimation(CellDepth(7, 1, 1), 7, 40, 0, 0, -1, 1, 1);
  QueueMotionEnd(ending);
  g_fieldList->push_back(ConstructAnimation(CellDepth(2, 2, 3), 2, 40, 0, 0, -1, 2, 3));
  g_fieldList->push_back(walker);
  g_fieldList->push_back(ending);
  // Overlay, out of depth order: a move that ends now, an ending one, a waiting one.
  Animation banner = ConstructAnimation(50, 11, 40, 0, 0, -1, -1, -1);
  QueueMotionMove(banner, 0, 1, 5, 5);
  Animation number = ConstructAnimation(30, 11, 40, 0, 0, -1, -1, -1);
  QueueMotionEnd(number);
  Animation popUp = ConstructAnimation(10, 11, 40, 0, 0, -1, -1, -1);
  QueueMotionWait(popUp, 5);
  g_overlayList->assign({banner, number, popUp});

  // Clock 5 against stamp 0 is a field step. The gate is busy because the walker and the pop-up's
  // wait still run.
  g_playClock = 5;
  EXPECT_EQ(StepAnimations(), kGateBusy);
  EXPECT_EQ(Depths(*g_fieldList), (std::vector<int32_t>{CellDepth(9, 2, 1), CellDepth(2, 2, 3)}));
  EXPECT_EQ(g_fieldList->front().row, 1);
  // The overlay loses only the ended number and keeps the order 50 then 10, because it is never
  // sorted.
  EXPECT_EQ(Depths(*g_overlayList), (std::vector<int32_t>{50, 10}));
}

// Only entries with finished set are removed; the middle one stays with its brightness.
TEST_F(AnimationListTest, OnlyTheFinishedGo) {
  AddSprite(8, 4, 4).finished = 1;
  AddSprite(8, 4, 4).brightness = 77;
  AddSprite(8, 4, 4).finished = 1;
  RemoveFinishedAnimations(*g_fieldList);
  ASSERT_EQ(g_fieldList->size(), 1u);
  EXPECT_EQ(g_fieldList->front().brightness, 77);
}

// With a found flag, a miss clears the flag. It returns end on an empty list but the front on a
// list with entries. Passing std::next(hit) resumes the search after the previous match.
TEST_F(AnimationListTest, FindingByCellAndLayer) {
  AnimationList empty;
  uint8_t found = 9;
  EXPECT_EQ(FindCellSprite(empty, 8, 1, 1, &found), empty.end());
  EXPECT_EQ(found, 0);

  AddSprite(2, 1, 1);
  Animation& first = AddSprite(8, 1, 1);
  first.brightness = 1;
  AddSprite(8, 2, 1);
  Animation& second = AddSprite(8, 1, 1);
  second.brightness = 2;
  found = 0;
  AnimationPosition hit = FindCellSprite(*g_fieldList, 8, 1, 1, &found);
  EXPECT_TRUE(found);
  EXPECT_EQ(&*hit, &first);
  hit = FindCellSprite(*g_fieldList, 8, 1, 1, &found, std::next(hit));
  EXPECT_EQ(&*hit, &second);
  hit = FindCellSprite(*g_fieldList, 8, 1, 1, &found, std::next(hit));
  EXPECT_FALSE(found);
  EXPECT_EQ(hit, g_fieldList->begin());  // the front, not the end
  EXPECT_TRUE(TakeBoxes().empty());
  EXPECT_EQ(g_errorFlag, 0);

  // Without a found flag a miss is an error that ends the game.
  EXPECT_EQ(FindCellSprite(*g_fieldList, 5, 1, 1), g_fieldList->begin());
  EXPECT_EQ(g_errorFlag, 1);
  // FindCellMarker misses the same way, with 6 in its message where FindCellSprite gave the layer
  // 5 it searched.
  EXPECT_EQ(FindCellMarker(1, 1, nullptr, g_fieldList->begin()), g_fieldList->begin());
  EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{"Message|指定したセルのレイヤにはスプライトが無いよ\n5",
                                                   "Message|指定したセルのレイヤにはスプライトが無いよ\n6"}));
}

// Markers are inserted at their depth, so an already sorted field stays sorted. The range marker
// at (14, 0) gets depth 7, which is CellDepth at layer 6 there: 6 + (0 + 1) × (14 - 14 + 1). It
// also gets picture index 3 and its kind as variant.
TEST_F(AnimationListTest, MarkersKeepTheFieldSorted) {
  for (int32_t column : {0, 5, 13, 14}) {
    for (int32_t row : {0, 7, 14}) AddSprite(2, column, row);
  }
  SortAnimationList(*g_fieldList);
  AddAnimationAtCell(kMarkerRange, 14, 0);
  AddAnimationAtCell(kMarkerHover, 3, 3);
  const std::vector<int32_t> depths = Depths(*g_fieldList);
  EXPECT_TRUE(std::is_sorted(depths.begin(), depths.end()));
  uint8_t found = 0;
  const AnimationPosition marker = FindCellSprite(*g_fieldList, kCellMarkerLayer, 14, 0, &found);
  ASSERT_TRUE(found);
  EXPECT_EQ(marker->depth, 7);
  EXPECT_EQ(marker->pictureIndex, 3);
  EXPECT_EQ(marker->variant, kMarkerRange);
  // Before it only the last column's sprites: every column left of 14 lies deeper.
  for (auto it = g_fieldList->begin(); it != marker; ++it) EXPECT_EQ(it->column, 14);
}

// MarkCellAndHoldSprites leaves two attacked markers on column 3. Each is blocking, on picture 4,
// with framesLeft 29 on a wait, then an end motion and one job of kind 0.
TEST_F(AnimationListTest, AnAttackedCellHoldsTheGateForThirtyFieldSteps) {
  AddAnimationAtCell(kMarkerHover, 3, 3);
  AddAnimationAtCell(kMarkerAttacked, 3, 3);
  AddAnimationAtCell(kMarkerAttacked, 4, 3);
  MarkCellAndHoldSprites(3, 3);
  int held = 0;
  for (const Animation& a : *g_fieldList) {
    if (a.variant != kMarkerAttacked || a.column != 3) continue;
    ++held;
    EXPECT_EQ(a.blocking, 1);
    EXPECT_EQ(a.pictureIndex, 4);
    ASSERT_EQ(a.motions.size(), 2u);
    EXPECT_EQ(a.motions.front().framesLeft, 29);
    EXPECT_EQ(a.motions.back().type, kMotionEnd);
    ASSERT_EQ(a.jobs.size(), 1u);
    EXPECT_EQ(a.jobs.front().kind, 0);
  }
  EXPECT_EQ(held, 2);

  int steps = 0;
  // Each round is one field step of five ticks. At two ticks in the blocking markers must hold the
  // gate between steps; three more ticks bring the step. The bound of 40 ends a hold that never
  // runs out.
  for (; steps < 40 && g_fieldList->size() > 2; ++steps) {
    g_playClock += 2;
    EXPECT_EQ(StepAnimations(), kGateBusy) << steps;  // between steps too
    g_playClock += 3;
    StepAnimations();
  }
  // Thirty field steps pass before both held markers are gone.
  EXPECT_EQ(steps, 30);
  for (const Animation& a : *g_fieldList) EXPECT_NE(a.variant == kMarkerAttacked && a.column == 3, true);
  g_playClock += 2;
  // With them gone nothing blocks between steps, so the gate is idle again.
  EXPECT_EQ(StepAnimations(), kGateIdle);
}

// floor.bmp is cut into two 16×16 pictures for kind 5, index 3. The first placed picture has
// brightness 100 and lands after the sprite already listed; the second is appended at full
// brightness. Each placed picture adds a key to the image record, and ClearAnimationList gives
// them back, leaving one.
TEST_F(AnimationListTest, CellPicturesHoldTheirRecord) {
  WritePicture("floor.bmp", 32, 16);
  RegisterImage("floor.bmp", 2, 1, 5, 3, -1);
  AddSprite(2, 0, 0);  // a sprite of smaller depth already listed
  PlaceCellPicture(2, 5, 1, 3, 1, 6, 6);
  PlaceCellPicture(4, 5, 0, 3, 0, 0, 14);
  ASSERT_EQ(g_fieldList->size(), 3u);
  const Animation& dim = *std::next(g_fieldList->begin());
  EXPECT_EQ(dim.brightness, 100);
  EXPECT_EQ(dim.width, 16);
  EXPECT_EQ(dim.variant, -1);
  EXPECT_EQ(g_fieldList->back().brightness, 255);
  EXPECT_EQ(g_fieldList->back().depth, CellDepth(4, 0, 14));  // appended, not sorted in
  EXPECT_EQ(FindImageRecord(5, 3, -1)->indexKeys.size(), 3u);

  ClearAnimationList(*g_fieldList);
  EXPECT_TRUE(g_fieldList->empty());
  const ImageRecordPosition record = FindImageRecord(5, 3, -1);
  ASSERT_NE(record, g_imageTable.end());
  EXPECT_EQ(record->indexKeys.size(), 1u);

  // A free picture releases the key it was given: the background goes with it.
  WritePicture("back.bmp", 64, 48);
  RegisterImage("back.bmp", 1, 1, 10, 1, -1);
  // A free picture in the static list at (320, 480) takes depth -1, layer 0 and the picture's full
  // width. FindAnimationAtCell matches only that exact point.
  AddPictureAnimationAt(*g_staticList, 320, 480);
  const Animation& back = g_staticList->front();
  EXPECT_EQ(back.depth, -1);
  EXPECT_EQ(back.layer, 0);
  EXPECT_EQ(back.x, 320);
  EXPECT_EQ(back.y, 480);
  EXPECT_EQ(back.width, 64);
  EXPECT_EQ(FindAnimationAtCell(*g_staticList, 320, 480), g_staticList->begin());
  EXPECT_EQ(FindAnimationAtCell(*g_staticList, 321, 480), g_staticList->end());
  // EraseAnimation refuses end. Erasing the picture's entry dropped the record's last key, so
  // FindImageRecord no longer finds it.
  EXPECT_TRUE(EraseAnimation(*g_staticList, g_staticList->begin()));
  EXPECT_FALSE(EraseAnimation(*g_staticList, g_staticList->end()));
  EXPECT_EQ(FindImageRecord(10, 1, -1), g_imageTable.end());
  EXPECT_TRUE(TakeBoxes().empty());
}

// A key made for (3, 2) removes that sprite. A second delete finds nothing and shows a message
// box, but unlike a failed FindCellSprite it leaves g_errorFlag at 0.
TEST_F(AnimationListTest, DeletingByKey) {
  AddSprite(8, 2, 2);
  AddSprite(8, 3, 2).brightness = 9;
  Animation key = MakeAnimationKey(8, 3, 2);
  EXPECT_TRUE(DeleteAnimation(key, *g_fieldList));
  ASSERT_EQ(g_fieldList->size(), 1u);
  EXPECT_EQ(g_fieldList->front().column, 2);
  key.blocking = 1;
  EXPECT_FALSE(DeleteAnimation(key, *g_fieldList));
  EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{"Message|DeleteAnimation:スプライト削除エラー\n1"}));
  EXPECT_EQ(g_errorFlag, 0);
}

// SetMarkerAlpha gives alpha 150 to picture kinds 1, 4 and 6, while kinds 2 and 7 keep 255.
// RemoveCellMarkers drops both range markers, leaving five sprites. Each value is kind × 1000 +
// alpha, sorted so the list order does not matter.
TEST_F(AnimationListTest, MarkersGoAndTheirOpacityChanges) {
  AddAnimationAtCell(kMarkerRange, 1, 1);
  for (int32_t kind : {1, 2, 4, 6, 7}) {
    Animation& a = AddSprite(3, kind, 2);
    a.pictureKind = kind;
  }
  AddAnimationAtCell(kMarkerRange, 2, 2);
  SetMarkerAlpha(150);
  RemoveCellMarkers();
  std::vector<int32_t> alphas;
  for (const Animation& a : *g_fieldList) alphas.push_back(a.pictureKind * 1000 + a.alpha);
  std::sort(alphas.begin(), alphas.end());
  EXPECT_EQ(alphas, (std::vector<int32_t>{1150, 2255, 4150, 6150, 7255}));
}

// The frame field tags each entry with its listing position, so std::stable_sort on the same pairs
// gives the one correct result: equal depths must keep their listing order.
TEST_F(AnimationListTest, SortingIsStable) {
  // Depths before the sort; the frame numbers the order they were listed in.
  std::vector<std::vector<int32_t>> cases = {
      {},
      {5},
      {3, 2, 1, 3, 2, 1},
      {1, 2, 2, 3, 9, 9, 9},                // in order already
      {1, 2, 40, 3, 4, 5, 6, 7, 8, 40, 9},  // one walked deeper
      {1, 2, 3, 4, 5, 6, 0, 7, 8, -4},      // two walked shallower
  };
  std::vector<int32_t> reversed;  // far more out of place than a step leaves
  // Depths run from 66 down to 0 in runs of three, as (200 - i) / 3 for i = 0..199.
  for (int32_t i = 0; i < 200; ++i) reversed.push_back((200 - i) / 3);
  cases.push_back(reversed);
  for (const std::vector<int32_t>& depths : cases) {
    AnimationList list;
    for (size_t i = 0; i < depths.size(); ++i) {
      list.emplace_back();
      list.back().depth = depths[i];
      list.back().frame = static_cast<int32_t>(i);
    }
    std::vector<std::pair<int32_t, int32_t>> expected;
    for (size_t i = 0; i < depths.size(); ++i) expected.emplace_back(depths[i], static_cast<int32_t>(i));
    std::stable_sort(expected.begin(), expected.end(), [](auto a, auto b) { return a.first < b.first; });
    SortAnimationList(list);
    std::vector<std::pair<int32_t, int32_t>> sorted;
    for (const Animation& a : list) sorted.emplace_back(a.depth, a.frame);
    EXPECT_EQ(sorted, expected) << depths.size();
  }
}

}  // namespace
