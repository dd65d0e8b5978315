// Effect spawners: the effect and attack animations on their cells.
#include "game/presentation/effects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/presentation/motion_queue.h"
#include "game/presentation/tests/support/sheet_world.h"
#include "game/shell/game_main.h"
#include "game/shell/image_table.h"

namespace {

using fieldtest::kSheetCellHeight;
using fieldtest::kSheetCellWidth;
using fieldtest::PlayField;
using fieldtest::SheetWorldTest;
using shelltest::TakeBoxes;

// Inclusive range of consecutive values, used for expected frame lists.
std::vector<int32_t> Range(int32_t first, int32_t last) {
  std::vector<int32_t> out;
  for (int32_t v = first; v <= last; ++v) out.push_back(v);
  return out;
}

class EffectsTest : public SheetWorldTest {
 protected:
  // Writes the sheet file named by the effect table entry, so a spawn can load and register it.
  void WriteEntry(int32_t id) { WriteSheet(g_effectTable[id].sheet); }
};

// Spot-checks the effect table, and shows that CopyEffectDescriptor carries the layer and the
// offsets along with the sheet.
TEST(EffectTable, EntriesAndTheirCopies) {
  EXPECT_STREQ(g_effectTable[0].sheet.fileName, "effect/aqua_1.png");
  EXPECT_EQ(g_effectTable[0].sheet.offsets[15], 15);
  EXPECT_EQ(g_effectTable[0].sheet.offsets[16], -1);
  const int32_t secondElements[] = {1, 3, 5, 7, 9};
  for (int32_t id : secondElements) EXPECT_EQ(g_effectTable[id].layer, 3) << id;
  EXPECT_EQ(g_effectTable[17].sheet.xDivisions, 16);
  EXPECT_EQ(g_effectTable[17].sheet.yDivisions, 1);
  EXPECT_STREQ(g_effectTable[25].sheet.fileName, "trap/MPsplash.png");
  EXPECT_EQ(g_effectTable[26].sheet.xDivisions, 10);
  EXPECT_EQ(g_effectTable[27].sheet.yDivisions, 8);
  EXPECT_STREQ(g_effectTable[35].sheet.fileName, "UI/boss_toka_no_are/toubatsu.png");
  EXPECT_EQ((std::vector<int32_t>(g_effectTable[35].sheet.offsets, g_effectTable[35].sheet.offsets + 4)),
            (std::vector<int32_t>{0, 0, -3, -1}));
  // Frames per facing of entries 10 to 16, in order. The attack first-frame cases below read these
  // sheets.
  const int32_t baseWords[] = {4, 4, 4, 1, 4, 8, 12};
  for (int32_t id = 10; id <= 16; ++id) EXPECT_EQ(g_effectTable[id].sheet.framesPerFacing, baseWords[id - 10]) << id;

  EffectDescriptor copy{};
  CopyEffectDescriptor(copy, g_effectTable[1]);
  // EXPECT_EQ compares the char pointers here, so the copy is expected to point at the same file
  // name, not at a duplicate string.
  EXPECT_EQ(copy.sheet.fileName, g_effectTable[1].sheet.fileName);
  EXPECT_EQ(copy.layer, 3);
  EXPECT_EQ(copy.sheet.offsets[15], 15);
}

// FillEffectSequence reads the offsets up to the -1 end mark and adds the base to each kept entry.
// It then sets the position, repeat count and delay from what it read.
TEST(EffectSequence, DelayMarksAndTheFirstEntry) {
  struct Case {
    std::vector<int32_t> offsets;
    int32_t base;
    int32_t repeatBefore;
    std::vector<int32_t> sequence;
    uint32_t position;
    int32_t repeatAfter;
    uint32_t delay;
  };
  const Case cases[] = {
      {{0, 1, 2, 3, -1}, 3, 1, {3, 4, 5, 6}, 1, 1, 0},
      // -2 entries are counted, not added: the sequence starts at its first entry.
      {{-2, 0, -2, 1, -2, -1}, 2, 1, {2, 3}, 0, 1, 2},
      {{-2, 0, -1}, 0, 1, {0}, 0, 1, 0},
      // A one-entry sequence is used up at position 1: the repeat starts it again.
      {{5, -1}, 0, 1, {5}, 0, 0, 0},
      {{5, -1}, 0, 0, {5}, 1, 0, 0},
      // The loop mark goes in with the base like any value.
      {{0, 0, -3, -1}, 0, 1, {0, 0, -3}, 1, 1, 0},
      // No end mark: 22 entries.
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 8}, 0, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1, 1, 0},
  };
  for (const Case& c : cases) {
    // The empty brace list zeroes all offsets, so words past the case's list read 0. That is why
    // the last case fills out to 22 entries with zeros.
    SpriteSetDescriptor sheet{"s.png", 1, 1, 1, {}};
    for (size_t i = 0; i < c.offsets.size(); ++i) sheet.offsets[i] = c.offsets[i];
    Animation a;
    a.repeatCount = c.repeatBefore;
    FillEffectSequence(a, sheet, c.base);
    // Cases are told apart by the length of their offset list.
    EXPECT_EQ(a.frameSequence, c.sequence) << c.offsets.size();
    EXPECT_EQ(a.sequencePosition, c.position) << c.offsets.size();
    EXPECT_EQ(a.repeatCount, c.repeatAfter) << c.offsets.size();
    EXPECT_EQ(a.delay, c.delay) << c.offsets.size();
  }
}

// Spawning registers the sheet under kind 13 with the effect id as index, shows frame 0 and leaves
// 15 entries to play. The wait of 15 frames lasts exactly as long, and the end record removes the
// animation on step 16.
TEST_F(EffectsTest, FireOnACellPlaysItsSixteenPicturesAndGoes) {
  WriteEntry(4);
  SpawnEffect(4, *g_fieldList, 3, 5);
  ASSERT_EQ(g_fieldList->size(), 1u);
  const Animation& a = g_fieldList->front();
  EXPECT_EQ(*FindImageRecord(13, 4, -1)->fileName, "effect/fire_1.png");
  EXPECT_EQ(a.pictureKind, 13);
  EXPECT_EQ(a.pictureIndex, 4);
  EXPECT_EQ(a.variant, -1);
  EXPECT_EQ(a.layer, 10);
  EXPECT_EQ(a.depth, CellDepth(10, 3, 5));
  EXPECT_EQ(a.column, 3);
  EXPECT_EQ(a.row, 5);
  EXPECT_EQ(a.frame, 0);
  EXPECT_EQ(a.frameSequence, Range(0, 15));
  EXPECT_EQ(a.sequencePosition, 1u);
  EXPECT_EQ(a.repeatCount, 1);
  EXPECT_EQ(a.looping, 0);
  EXPECT_EQ(a.blocking, 0);
  EXPECT_EQ(a.alpha, 255);
  ASSERT_EQ(a.motions.size(), 2u);
  EXPECT_EQ(a.motions.front().type, kMotionWait);
  EXPECT_EQ(a.motions.front().framesLeft, 15);
  EXPECT_EQ(a.motions.back().type, kMotionEnd);
  ASSERT_EQ(a.jobs.size(), 1u);
  EXPECT_EQ(a.jobs.front().kind, 0);

  const fieldtest::Played played = PlayField(a, 40);
  EXPECT_EQ(played.frames, Range(1, 15));
  EXPECT_EQ(played.goneAt, 16);
  EXPECT_EQ(FindImageRecord(13, 4, -1), g_imageTable.end());  // its key went with it
}

// Effects and attacks each register under the id itself but read the sheet of their table entry.
// Each case starts on its first frame, plays three more and is gone on the fourth step.
TEST_F(EffectsTest, FirstFramesAndWhatTheyPlay) {
  struct Case {
    int32_t id;  // effect id, or attack id from 1012 on
    int32_t entry;
    int32_t first;
    std::vector<int32_t> played;
  };
  const Case cases[] = {
      {14, 14, 3, {4, 5, 6}},  // frame base word 4: starts at 3
      {16, 16, 11, {12, 13, 14}},
      {19, 19, 0, {1, 2, 3}},
      {1015, 12, 8, {9, 10, 11}},  // two frame base words of "effect/damage3.png"
      {1016, 12, 0, {1, 2, 3}},
      {1017, 11, 0, {1, 2, 3}},
      {1018, 10, 8, {9, 10, 11}},  // facing 3 toward (-1, -1)
      {1019, 10, 12, {13, 14, 15}},
      {1020, 10, 0, {1, 2, 3}},
      {1028, 12, 4, {5, 6, 7}},
  };
  for (const Case& c : cases) {
    WriteEntry(c.entry);
    // Ids below 1000 go through the effect spawner, and the rest through the attack spawner aimed
    // at (-1, -1).
    if (c.id < 1000) {
      SpawnEffect(c.id, *g_fieldList, 6, 2);
    } else {
      SpawnAttackAnimation(c.id, 6, 2, -1, -1);
    }
    ASSERT_EQ(g_fieldList->size(), 1u) << c.id;
    const Animation& a = g_fieldList->front();
    EXPECT_EQ(a.pictureIndex, c.id);
    EXPECT_EQ(*FindImageRecord(13, c.id, -1)->fileName, g_effectTable[c.entry].sheet.fileName) << c.id;
    EXPECT_EQ(a.frame, c.first) << c.id;
    EXPECT_EQ(a.depth, CellDepth(10, 6, 2));
    const fieldtest::Played played = PlayField(a, 10);
    EXPECT_EQ(played.frames, c.played) << c.id;
    EXPECT_EQ(played.goneAt, 4) << c.id;
    EXPECT_TRUE(g_fieldList->empty());
  }
  // The attack directions from the map's corners: facing 3 everywhere.
  WriteEntry(10);
  // From cells (0, 14) and (14, 0), aimed at (-1, -1), attack 1018 still starts on frame 8.
  for (int32_t corner : {0, 14}) {
    SpawnAttackAnimation(1018, corner, 14 - corner, -1, -1);
    EXPECT_EQ(g_fieldList->back().frame, 8);
  }
}

// Effect 5 takes layer 3 from its table entry, and its depth follows that layer.
TEST_F(EffectsTest, LayersAndTheWideFireDepth) {
  for (int32_t id : {5, 17}) WriteEntry(id);
  SpawnEffect(5, *g_fieldList, 4, 4);
  EXPECT_EQ(g_fieldList->front().layer, 3);
  EXPECT_EQ(g_fieldList->front().depth, CellDepth(3, 4, 4));
  ClearAnimationList(*g_fieldList);
  // The wide fire is drawn at the depth of the cell left of and below its own.
  SpawnEffect(17, *g_fieldList, 4, 4);
  const Animation& fire = g_fieldList->front();
  // Only the depth moves: the column and row stay those of the cell it was spawned on.
  EXPECT_EQ(fire.depth, CellDepth(10, 3, 5));
  EXPECT_EQ(fire.column, 4);
  EXPECT_EQ(fire.row, 4);
  EXPECT_EQ(fire.width, kSheetCellWidth);
}

// The fog is a see-through effect with a loop mark and no motions. The goal banners carry no
// motions either, so none of them ends by itself.
TEST_F(EffectsTest, TheFogAndTheGoalBannersLoop) {
  WriteEntry(28);
  SpawnEffect(28, *g_fieldList, 5, 5);
  const Animation& fog = g_fieldList->front();
  EXPECT_EQ(fog.alpha, 153);
  EXPECT_EQ(fog.frameSequence, (std::vector<int32_t>{0, 0, -3}));
  EXPECT_TRUE(fog.motions.empty());
  // Looping from the first step on: it never holds the gate and never goes.
  for (int step = 0; step < 6; ++step) {
    // StepAnimation answers idle from the first step, and the sequence {0, 0, -3} keeps the frame
    // at 0.
    EXPECT_EQ(StepAnimation(*g_fieldList->begin()), kStepIdle) << step;
    EXPECT_EQ(fog.looping, 1);
    EXPECT_EQ(fog.frame, 0);
  }

  for (int32_t id = 29; id <= 35; ++id) {
    WriteEntry(id);
    SpawnEffect(id, *g_staticList, 14, 14);
    const Animation& banner = g_staticList->back();
    // The banner's top-left corner stands at (5, 5).
    EXPECT_EQ(banner.x, kSheetCellWidth / 2 + 5) << id;
    EXPECT_EQ(banner.y, kSheetCellHeight + 5) << id;
    EXPECT_EQ(banner.alpha, 255);
    EXPECT_TRUE(banner.motions.empty());
  }
  // All seven banners stay on the static list, because spawning one through SpawnEffect does not
  // take another away.
  EXPECT_EQ(g_staticList->size(), 7u);
}

// Some refused ids report in a message box and set g_errorFlag, while others are dropped with no
// report. In both cases nothing is spawned and no picture is registered.
TEST_F(EffectsTest, RefusedAndSilentIds) {
  struct Case {
    int32_t id;
    int32_t secondColumn;
    std::string box;  // empty: nothing shown and nothing reported
  };
  const Case cases[] = {
      {10, -1, "Message|ダメージ系のエフェクトは別関数で指定してね\n10"},
      {11, -1, "Message|ダメージ系のエフェクトは別関数で指定してね\n11"},
      {12, -1, "Message|ダメージ系のエフェクトは別関数で指定してね\n12"},
      {36, -1, ""},
      {-1, -1, ""},
      {1012, -1, ""},
      {1013, -1, ""},
      {1014, -1, ""},
      {1021, -1, "Message|指定した攻撃アニメーションは不正です\n1021"},
      {1022, -1, "Message|指定した攻撃アニメーションは不正です\n1022"},
      {1027, -1, "Message|指定した攻撃アニメーションは不正です\n1027"},
      {1011, -1, "Message|指定した攻撃アニメーションは不正です\n1011"},
      {1029, -1, "Message|指定した攻撃アニメーションは不正です\n1029"},
      {1018, 4, "Message|エフェクト先の座標指定がありません"},
  };
  for (const Case& c : cases) {
    // The flag is reset per case, so the expectation below shows whether this call set it.
    g_errorFlag = 0;
    if (c.id < 1000) {
      SpawnEffect(c.id, *g_fieldList, 3, 3);
    } else {
      // The second column is passed as both the target column and the target row. The pair (4, 4)
      // is refused with the coordinate message, while (-1, -1) is accepted in the cases above.
      SpawnAttackAnimation(c.id, 3, 3, c.secondColumn, c.secondColumn);
    }
    EXPECT_TRUE(g_fieldList->empty()) << c.id;
    EXPECT_TRUE(g_imageTable.empty()) << c.id;
    EXPECT_EQ(TakeBoxes(), c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box}) << c.id;
    EXPECT_EQ(g_errorFlag, c.box.empty() ? 0 : 1) << c.id;
  }
  // The flag is left cleared so later tests start without it.
  g_errorFlag = 0;
}

}  // namespace
