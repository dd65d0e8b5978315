/*
 * Tests the motion queue and the per-step animation driver. The QueueMotion functions append
 * records to an animation's motion list without moving it. StepMotion works on the front record
 * once per call, moving x and y or a brightness or alpha level toward the record's target, and
 * pops the record when its frames run out. StepAnimation wraps that with a start delay, frame
 * sequences with repeats and loop marks, jobs, blocking, and the answers busy, idle, moved and
 * finished. The field-world fixture supplies the grid, image table and mouse state the step tests
 * need.
 */
#include "game/presentation/motion_queue.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "game/presentation/sprite_sets.h"
#include "game/presentation/tests/support/field_world.h"
#include "game/shell/image_table.h"
#include "game/shell/mouse.h"

namespace {

using fieldtest::FieldWorldTest;

// Flattens a record to its type, four argument words and frames left, so queues compare as arrays.
std::array<int32_t, 6> Words(const MotionRecord& r) {
  return {r.type, r.word1, r.word2, r.word3, r.word4, r.framesLeft};
}

// A move record keeps the position at queue time, (7, -3), as its start, plus its target and its
// frames less one. The first move's 16 frames over one crossing give 8 frames per cell, 16 / (1 +
// 1). A fade of 10 frames from 255 to 100 steps by (100 - 255) / 10 = -15 after truncation, with 9
// frames left.
TEST(MotionQueue, RecordsAsQueued) {
  Animation a;
  a.x = 7;
  a.y = -3;
  QueueMotionMove(a, 1, 16, 32, 40);
  QueueMotionMove(a, 0, 1, 9, 9);
  QueueMotionFade(a, 10, 255, 100);
  QueueMotionFade(a, 0, 0, 200);  // no frames: lands in one step, no division
  // Waits also keep their frames less one: 30 becomes 29 and 1 becomes 0.
  QueueMotionWait(a, 30);
  QueueMotionWait(a, 1);
  QueueMotionEnd(a);
  const std::vector<std::array<int32_t, 6>> expected = {
      {8, 7, -3, 32, 40, 15}, {8, 7, -3, 9, 9, 1}, {2, 1, 100, -15, 255, 9}, {2, 1, 200, 0, 0, 1},
      {1, -1, -1, -1, -1, 29}, {1, -1, -1, -1, -1, 0}, {16, -1, -1, -1, -1, 0},
  };
  std::vector<std::array<int32_t, 6>> words;
  for (const MotionRecord& r : a.motions) words.push_back(Words(r));
  EXPECT_EQ(words, expected);
  EXPECT_EQ(a.motions.front().framesPerCell, 8);
  // Fewer frames than cells plus one, and a crossing count of -1: no frames per cell.
  QueueMotionMove(a, 3, 2, 0, 0);
  EXPECT_EQ(a.motions.back().framesPerCell, 0);
  QueueMotionMove(a, -1, 6, 0, 0);
  EXPECT_EQ(a.motions.back().framesPerCell, 0);
}

// Each step adds the remaining distance divided by the frames left before the step. At step 14
// that is 6 pixels over 2 frames, a move of 3 to x = 29, and step 15 moves the last 3.
TEST(MotionQueue, SixteenFrameMoveOverTwoCells) {
  Animation a;
  QueueMotionMove(a, 1, 16, 32, 0);
  std::vector<int32_t> xs, boundaries;
  while (!a.motions.empty()) {
    boundaries.push_back(StepMotion(a));
    xs.push_back(a.x);
  }
  ASSERT_EQ(xs.size(), 15u);
  EXPECT_EQ(xs.back(), 32);
  // The remaining distance over the remaining frames, truncated.
  EXPECT_EQ(xs, (std::vector<int32_t>{2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 29, 32}));
  std::vector<int32_t> expectedBoundaries(15, 0);
  expectedBoundaries[6] = 1;  // the step that leaves 8 frames
  EXPECT_EQ(boundaries, expectedBoundaries);
  // stepWord holds the type of the record last stepped.
  EXPECT_EQ(a.stepWord, kMotionMove);
}

TEST(MotionQueue, MovesThatLandAtOnceOrCrossNoBoundary) {
  Animation single;
  QueueMotionMove(single, 0, 1, -5, 12);
  EXPECT_EQ(StepMotion(single), 0);
  EXPECT_EQ(single.x, -5);
  EXPECT_EQ(single.y, 12);
  EXPECT_TRUE(single.motions.empty());

  // No frames per cell: every step reports no boundary and the move still lands.
  Animation short_;
  // Three frames over three crossings give no frames per cell, and the two frames left take two
  // steps.
  QueueMotionMove(short_, 3, 3, 30, 30);
  int steps = 0;
  while (!short_.motions.empty()) {
    EXPECT_EQ(StepMotion(short_), 0);
    ++steps;
  }
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(short_.x, 30);

  // A move record appended with no frames left lands on its target.
  Animation direct;
  // With frames left at 0, the move lands on its target words (11, 22) in one step and is popped.
  direct.motions.push_back({kMotionMove, 0, 0, 11, 22, 0, 0});
  EXPECT_EQ(StepMotion(direct), 0);
  EXPECT_EQ(direct.x, 11);
  EXPECT_EQ(direct.y, 22);
  EXPECT_TRUE(direct.motions.empty());
}

// Brightness drops by 15 from 255 for eight steps, down to 135, and the ninth step lands on 100
// instead of 120.
TEST(MotionQueue, FadesEndExactlyOnTheirTarget) {
  Animation a;
  a.alpha = 77;
  QueueMotionFade(a, 10, 255, 100);
  std::vector<int32_t> values;
  while (!a.motions.empty()) {
    StepMotion(a);
    values.push_back(a.brightness);
  }
  EXPECT_EQ(values, (std::vector<int32_t>{240, 225, 210, 195, 180, 165, 150, 135, 100}));
  EXPECT_EQ(a.alpha, 77);  // always a brightness fade
  EXPECT_EQ(a.stepWord, kMotionFade);

  // An alpha fade appended as a record of its own.
  a.motions.push_back({kMotionFade, 0, 0, -50, 200, 3, -1});
  StepMotion(a);
  EXPECT_EQ(a.alpha, 150);
  StepMotion(a);
  StepMotion(a);
  EXPECT_EQ(a.alpha, 0);
  EXPECT_EQ(a.brightness, 100);
}

class StepTest : public FieldWorldTest {};

// The wait's 29 frames left take 29 busy steps. The end record answers finished on step 30 and
// marks the animation.
TEST_F(StepTest, WaitThenEndFinishesOnTheThirtiethStep) {
  Animation a;
  QueueMotionWait(a, 30);
  QueueMotionEnd(a);
  for (int step = 1; step <= 29; ++step) ASSERT_EQ(StepAnimation(a), kStepBusy) << step;
  EXPECT_EQ(StepAnimation(a), kStepFinished);
  EXPECT_EQ(a.finished, 1);
  EXPECT_EQ(a.stepWord, kMotionEnd);
}

// Layers 3, 4 and 10 run their sequences, while layers 6 and 0 do not. A repeat count of 2 plays
// the list twice, a count of 0 shows the first frame once, and the -3 loop mark jumps back to the
// start with no end. A finished sequence is emptied, and a looping one is kept.
TEST_F(StepTest, FrameSequences) {
  struct Case {
    const char* name;
    int32_t layer;
    std::vector<int32_t> sequence;
    int32_t repeats;
    std::vector<int32_t> frames;   // after each step
    std::vector<int32_t> results;
    bool emptyAfter;
  } cases[] = {
      {"twice", 3, {4, 5, 6}, 2, {4, 5, 6, 4, 5, 6}, {1, 1, 1, 1, 1, 1}, true},
      {"no repeat", 10, {4, 5, 6}, 0, {4}, {1}, true},
      {"loop mark", 4, {1, 2, -3}, 1, {1, 2, 1, 2, 1, 2, 1}, {1, 0, 0, 0, 0, 0, 0}, false},
      {"layer without sequences", 6, {4, 5, 6}, 2, {0, 0}, {0, 0}, false},
      {"background layer", 0, {4, 5}, 1, {0}, {0}, false},
  };
  for (const Case& c : cases) {
    Animation a;
    a.layer = c.layer;
    a.frameSequence = c.sequence;
    a.repeatCount = c.repeats;
    std::vector<int32_t> frames, results;
    for (size_t i = 0; i < c.frames.size(); ++i) {
      results.push_back(StepAnimation(a));
      frames.push_back(a.frame);
    }
    EXPECT_EQ(frames, c.frames) << c.name;
    EXPECT_EQ(results, c.results) << c.name;
    EXPECT_EQ(a.frameSequence.empty(), c.emptyAfter) << c.name;
  }
}

// Reaching a loop mark on a figure layer turns the animation looping with a repeat count of 255.
TEST_F(StepTest, FiguresLoopForGoodAndReturnToTheirIdlePicture) {
  Animation looping;
  looping.layer = 8;
  looping.frameSequence = {1, -3};
  looping.repeatCount = 1;
  StepAnimation(looping);
  EXPECT_EQ(looping.looping, 1);
  EXPECT_EQ(looping.repeatCount, 255);

  // When the sequence runs out, sprites of picture kinds 2, 3 and 11 on layers 7 to 9 go back to
  // an idle picture chosen from their facing, with variant 0. Other kinds, other layers and
  // indexes past the table keep the last frame, 14, and variant 9.
  struct Case {
    const char* name;
    int32_t layer, pictureKind, pictureIndex, facing;
    int32_t frame, index, variant;
  } cases[] = {
      {"enemy", 8, 3, 5, 2, 2, 5, 0},
      {"enemy facing code 6", 8, 3, 0, 6, 3, 0, 0},
      {"unit", 9, 2, 4, 1, 1, 4, 0},
      {"boss: the index drops back to its kind", 7, 11, 1, 3, 3, 0, 0},
      {"the dragon boss: one picture for all facings", 7, 11, 6, 3, 0, 5, 0},
      {"another picture kind keeps its frame", 8, 4, 1, 2, 14, 1, 9},
      {"effect layer keeps its frame", 5, 3, 5, 2, 14, 5, 9},
      {"index past the table keeps its frame", 8, 3, 27, 2, 14, 27, 9},
  };
  for (const Case& c : cases) {
    Animation a;
    a.layer = c.layer;
    a.pictureKind = c.pictureKind;
    a.pictureIndex = c.pictureIndex;
    a.facing = c.facing;
    a.variant = 9;
    a.frameSequence = {12, 13, 14};
    a.repeatCount = 1;
    for (int i = 0; i < 3; ++i) StepAnimation(a);
    EXPECT_TRUE(a.frameSequence.empty()) << c.name;
    EXPECT_EQ(a.frame, c.frame) << c.name;
    EXPECT_EQ(a.pictureIndex, c.index) << c.name;
    EXPECT_EQ(a.variant, c.variant) << c.name;
  }
}

// A delay of 3 gives three idle steps that touch neither the position nor the frame. The fourth
// step shows the first frame and lands the two-frame move, which has one frame left, in the same
// step.
TEST_F(StepTest, DelayHoldsEverything) {
  Animation a;
  a.delay = 3;
  a.layer = 3;
  a.frameSequence = {7, 8};
  a.repeatCount = 1;
  QueueMotionMove(a, 0, 2, 10, 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(StepAnimation(a), kStepIdle);
  EXPECT_EQ(a.x, 0);
  EXPECT_EQ(a.frame, 0);
  EXPECT_EQ(a.delay, 0u);
  EXPECT_EQ(StepAnimation(a), kStepMoved);  // the move ends in one step
  EXPECT_EQ(a.frame, 7);
  EXPECT_EQ(a.x, 10);
}

// A fresh click ends an animation on layer 11 at depth 2 early, even mid-move, for any frame but
// 4. A held button, frame 4, another depth or another layer leave it busy.
TEST_F(StepTest, ATurnIndicatorGoesAtAFreshClick) {
  WritePicture("turn_indication.png", 50, 10);
  RegisterImage("turn_indication.png", 1, 5, 12, -1, -1);
  WritePicture("other.png", 50, 10);
  RegisterImage("other.png", 1, 5, 12, -1, -2);

  struct Case {
    const char* name;
    int32_t layer, depth, frame, variant;
    bool fresh;
    int32_t result;
  } cases[] = {
      {"indicator, fresh click", 11, 2, 3, -1, true, kStepFinished},
      {"first picture", 11, 2, 0, -1, true, kStepFinished},
      {"button held", 11, 2, 3, -1, false, kStepBusy},
      {"phase banner frame", 11, 2, 4, -1, true, kStepBusy},
      {"other depth", 11, 3, 1, -1, true, kStepBusy},
      {"other layer", 10, 2, 1, -1, true, kStepBusy},
  };
  for (const Case& c : cases) {
    Animation a;
    a.layer = c.layer;
    a.depth = c.depth;
    a.frame = c.frame;
    QueueMotionMove(a, 0, 20, 100, 0);  // still moving
    PressLeft(c.fresh);
    EXPECT_EQ(StepAnimation(a), c.result) << c.name;
    EXPECT_EQ(a.finished, c.result == kStepFinished) << c.name;
  }
  // The banner record must be the indicator's own picture.
  FreeAllImages();
  RegisterImage("other.png", 1, 5, 12, -1, -1);
  Animation a;
  a.layer = 11;
  a.depth = 2;
  PressLeft(true);
  EXPECT_EQ(StepAnimation(a), kStepIdle);
  EXPECT_EQ(a.finished, 0);
}

// Eight frames over one crossing give 4 frames per cell and 7 frames left. Step 3 leaves 4 frames,
// crosses into column 3 and answers moved. The last step lands the move and answers moved again,
// while the column stays 3 and the depth follows cell (3, 2).
TEST_F(StepTest, WalkingAPathCellByCell) {
  MakeFloor(0, 0, 9, 9);
  struct Case {
    const char* name;
    int32_t pictureKind;
    uint8_t blockingAfter;
    size_t jobsAfter;
  } cases[] = {
      {"playable unit: the walk ends with the move", 2, 0, 1},
      {"enemy: the walk stays", 3, 1, 2},
  };
  // A unit sprite (kind 2) loses its walk job and its blocking when the move ends, while an enemy
  // keeps both. The first job, tag 7, stays in both cases.
  for (const Case& c : cases) {
    Animation a = ConstructAnimation(CellDepth(9, 2, 2), 9, c.pictureKind, 0, 0, 0, 2, 2);
    a.blocking = 1;
    a.jobs.push_back(AnimationJob{7, 0, 0, {}});
    a.jobs.push_back(AnimationJob{8, 1, 0, {{3, 2}, {4, 2}}});
    QueueMotionMove(a, 1, 8, Cell(4, 2).x, Cell(4, 2).y + 8);  // 4 frames per cell
    std::vector<int32_t> results, columns;
    while (!a.motions.empty()) {
      results.push_back(StepAnimation(a));
      columns.push_back(a.column);
    }
    EXPECT_EQ(results, (std::vector<int32_t>{1, 1, 2, 1, 1, 1, 2})) << c.name;
    EXPECT_EQ(columns, (std::vector<int32_t>{2, 2, 3, 3, 3, 3, 3})) << c.name;
    EXPECT_EQ(a.depth, CellDepth(9, 3, 2)) << c.name;
    EXPECT_EQ(a.blocking, c.blockingAfter) << c.name;
    EXPECT_EQ(a.jobs.size(), c.jobsAfter) << c.name;
    EXPECT_EQ(a.jobs.front().tag, 7) << c.name;
  }
}

// The wait has one frame left, so its single step drops the last job. The release record then
// clears blocking, and with the queue empty the third step answers idle.
TEST_F(StepTest, WaitsDropTheLastJobAndReleasesOpenTheGate) {
  Animation a;
  a.blocking = 1;
  a.jobs.push_back(AnimationJob{1, 0, 0, {}});
  a.jobs.push_back(AnimationJob{2, 0, 0, {}});
  QueueMotionWait(a, 2);
  a.motions.push_back({kMotionRelease, -1, -1, -1, -1, 0, -1});
  EXPECT_EQ(StepAnimation(a), kStepBusy);
  ASSERT_EQ(a.jobs.size(), 1u);
  EXPECT_EQ(a.jobs.front().tag, 1);
  EXPECT_EQ(a.blocking, 1);
  EXPECT_EQ(StepAnimation(a), kStepBusy);
  EXPECT_EQ(a.blocking, 0);
  EXPECT_EQ(a.stepWord, kMotionRelease);
  EXPECT_EQ(StepAnimation(a), kStepIdle);
  // A looping animation reports idle while its motions run.
  a.looping = 1;
  QueueMotionWait(a, 3);
  EXPECT_EQ(StepAnimation(a), kStepIdle);
}

// The idle pose of every shared set has one frame per facing. Bosses 5 and 6 have 0, which puts
// every facing on picture 0.
TEST(SpriteSets, IdlePicturesPerFacing) {
  for (int32_t i = 0; i < kSharedSpriteSetCount; ++i) {
    EXPECT_EQ(g_sharedSpriteSets[i][0].framesPerFacing, 1) << i;
  }
  EXPECT_STREQ(g_sharedSpriteSets[0][0].fileName, "enemy/nomal/mikan.png");
  EXPECT_STREQ(g_sharedSpriteSets[24][1].fileName, "enemy/attack/martial_gekato_attack.png");
  EXPECT_EQ(g_sharedSpriteSets[24][2].fileName, nullptr);
  EXPECT_STREQ(g_sharedSpriteSets[26][2].fileName, "chara/sable_attack.png");
  EXPECT_EQ(g_sharedSpriteSets[26][2].offsets[16], -1);
  const int32_t bossFrames[] = {1, 1, 1, 1, 1, 0, 0};
  for (int32_t i = 0; i < kBossSpriteSetCount; ++i) EXPECT_EQ(g_bossSpriteSets[i][0].framesPerFacing, bossFrames[i]);
  EXPECT_STREQ(g_bossSpriteSets[2][0].fileName, "boss/dolgorukii_sleep.png");
  EXPECT_STREQ(g_bossSpriteSets[5][1].fileName, "enemy\\attack\\dragon\\dragon7.png");
  EXPECT_EQ(g_bossSpriteSets[5][1].offsets[9], 8);
  EXPECT_EQ(g_bossSpriteSets[5][1].offsets[10], 0);
}

}  // namespace
