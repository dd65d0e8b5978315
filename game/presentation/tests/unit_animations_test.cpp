// Unit move and attack animations, enemies turning, bosses attacking, figures hit.
#include "game/presentation/unit_animations.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "game/battle/boss.h"
#include "game/battle/enemy.h"
#include "game/battle/unit.h"
#include "game/presentation/animation_list.h"
#include "game/presentation/figure_sprites.h"
#include "game/presentation/motion_queue.h"
#include "game/presentation/sprite_sets.h"
#include "game/presentation/tests/support/sheet_world.h"
#include "game/shell/image_table.h"

namespace {

using fieldtest::PlayField;
using fieldtest::SheetWorldTest;

class TestBoss : public Boss {
 public:
  TestBoss(int32_t kind, int32_t facing, int32_t col, int32_t row) {
    this->kind = kind;
    this->facing = facing;
    this->col = col;
    this->row = row;
  }
  int32_t Act() override { return 0; }
  bool CheckDefeated() override { return false; }
  void Init(FileHandle) override {}
  bool Update() override { return true; }
  void Charge() override {}
};

std::array<int32_t, 7> Words(const MotionRecord& r) {
  return {r.type, r.word1, r.word2, r.word3, r.word4, r.framesLeft, r.framesPerCell};
}

std::vector<std::pair<int32_t, int32_t>> Cells(const AnimationJob& job) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (const CellPair& cell : job.cells) out.emplace_back(cell.column, cell.row);
  return out;
}

std::vector<int32_t> Range(int32_t first, int32_t last) {
  std::vector<int32_t> out;
  for (int32_t v = first; v <= last; ++v) out.push_back(v);
  return out;
}

class UnitAnimationsTest : public SheetWorldTest {
 protected:
  // A unit of the class on the cell with its idle sprite, its sheets written.
  Animation& PlaceUnit(UnitRecord& unit, int32_t unitClass, int32_t facing, int32_t column, int32_t row) {
    for (int32_t pose = 0; pose < 3; ++pose) WriteSheet(g_charaSpriteSets[unitClass][pose]);
    unit.unitClass = unitClass;
    unit.facing = facing;
    unit.column = column;
    unit.row = row;
    LoadCharaSprites(unit);
    return *FindCellSprite(*g_fieldList, kUnitLayer, column, row);
  }
  // The gate held for as many steps as the sequence plays, then a release.
  static void ExpectHeldForTheSequence(const Animation& a) {
    EXPECT_EQ(a.blocking, 1);
    ASSERT_EQ(a.motions.size(), 2u);
    EXPECT_EQ(Words(a.motions.front()),
              (std::array<int32_t, 7>{1, -1, -1, -1, -1, static_cast<int32_t>(a.frameSequence.size()) - 1, -1}));
    EXPECT_EQ(a.motions.back().type, kMotionRelease);
    ASSERT_EQ(a.jobs.size(), 1u);
    EXPECT_EQ(a.jobs.front().kind, 0);
  }
};

TEST_F(UnitAnimationsTest, RunsAlongStraightCellPaths) {
  struct Case {
    int32_t dc, dr;
    int32_t repeat;
    std::vector<std::pair<int32_t, int32_t>> path;  // from the unit's cell
  };
  const Case cases[] = {
      {1, 0, 2, {{1, 0}}},
      {3, 4, 10, {{1, 1}, {2, 2}, {2, 3}, {3, 4}}},
      {-4, 1, 10, {{-1, 0}, {-2, 1}, {-3, 1}, {-4, 1}}},
      {0, -2, 4, {{0, -1}, {0, -2}}},
      {-2, -2, 6, {{-1, -1}, {-2, -2}}},
  };
  for (const Case& c : cases) {
    UnitRecord unit;
    Animation& a = PlaceUnit(unit, 2, 3, 6, 6);
    const int32_t tc = 6 + c.dc, tr = 6 + c.dr;
    const int32_t startDepth = a.depth;
    AnimateUnitMove(a, unit, tc, tr);
    EXPECT_EQ(a.repeatCount, c.repeat) << c.dc << "," << c.dr;
    EXPECT_EQ(a.facing, 3);
    EXPECT_EQ(a.frame, 12);
    EXPECT_EQ(a.variant, 1);
    EXPECT_EQ(*FindImageRecord(2, 2, 1)->fileName, "chara/aleksandr_run.png");
    EXPECT_EQ(a.frameSequence, Range(12, 15));
    EXPECT_EQ(a.sequencePosition, 1u);
    EXPECT_EQ(a.blocking, 1);
    // Toward a deeper cell the run takes the target's depth at once.
    EXPECT_EQ(a.depth, std::max(startDepth, CellDepth(9, tc, tr)));
    ASSERT_EQ(a.jobs.size(), 1u);
    EXPECT_EQ(a.jobs.front().kind, 1);
    std::vector<std::pair<int32_t, int32_t>> path;
    for (const auto& [dc, dr] : c.path) path.emplace_back(6 + dc, 6 + dr);
    EXPECT_EQ(Cells(a.jobs.front()), path);
    const CellPoint start = CellScreenPoint(g_fieldGrid, 6, 6);
    const CellPoint target = CellScreenPoint(g_fieldGrid, tc, tr);
    const int32_t frames = c.repeat * 4;
    const int32_t cells = static_cast<int32_t>(path.size());
    ASSERT_EQ(a.motions.size(), 1u);
    EXPECT_EQ(Words(a.motions.front()), (std::array<int32_t, 7>{8, start.x, start.y + 8, target.x, target.y + 8,
                                                                 frames - 1, frames / (cells + 1)}));

    // The run's pictures play to the end of the move; the cell follows the path; at the
    // end the unit stands on the target in the idle picture of its facing.
    const fieldtest::Played played = PlayField(a, frames - 1);
    EXPECT_EQ(played.goneAt, 0);
    std::vector<int32_t> expected;
    for (int32_t i = 1; i < frames; ++i) expected.push_back(12 + i % 4);
    expected.back() = 3;  // the last step returns to the idle picture
    EXPECT_EQ(played.frames, expected) << c.dc << "," << c.dr;
    EXPECT_EQ(a.column, tc);
    EXPECT_EQ(a.row, tr);
    EXPECT_EQ(a.x, target.x);
    EXPECT_EQ(a.y, target.y + 8);
    EXPECT_EQ(a.variant, 0);
    EXPECT_EQ(a.blocking, 0);
    EXPECT_TRUE(a.jobs.empty());
    EXPECT_TRUE(a.frameSequence.empty());
    ClearAnimationList(*g_fieldList);
  }
}

TEST_F(UnitAnimationsTest, TheWalkMovesCellAndDepthAtEachBoundary) {
  UnitRecord unit;
  Animation& a = PlaceUnit(unit, 0, 0, 2, 2);
  AnimateUnitMove(a, unit, 5, 2);  // 3 cells, 24 frames, 6 frames per cell
  std::vector<std::array<int32_t, 3>> seen;
  for (int step = 0; step < 23; ++step) {
    StepField();
    seen.push_back({a.column, a.row, a.depth});
  }
  // A run toward a shallower cell keeps its depth until it crosses into the next cell.
  EXPECT_EQ(seen[3], (std::array<int32_t, 3>{2, 2, CellDepth(9, 2, 2)}));
  EXPECT_EQ(seen[4], (std::array<int32_t, 3>{3, 2, CellDepth(9, 3, 2)}));  // 18 frames left
  EXPECT_EQ(seen[10], (std::array<int32_t, 3>{4, 2, CellDepth(9, 4, 2)}));
  EXPECT_EQ(seen[16], (std::array<int32_t, 3>{5, 2, CellDepth(9, 5, 2)}));
  EXPECT_EQ(seen[22], (std::array<int32_t, 3>{5, 2, CellDepth(9, 5, 2)}));
  EXPECT_EQ(a.blocking, 0);
}

TEST_F(UnitAnimationsTest, PlacingOnACell) {
  WriteSheet(g_sharedSpriteSets[3][0]);
  EnemyRecord enemy;
  enemy.kind = 3;
  enemy.column = 1;
  enemy.row = 1;
  AddEnemyAnimation(enemy);
  AddSprite(2, 10, 10);
  Animation& a = *FindCellSprite(*g_fieldList, 8, 1, 1);
  PlaceAnimationAtCell(a, 14, 13);
  const CellPoint point = CellScreenPoint(g_fieldGrid, 14, 13);
  EXPECT_EQ((std::array<int32_t, 5>{a.column, a.row, a.x, a.y, a.depth}),
            (std::array<int32_t, 5>{14, 13, point.x, point.y + 8, CellDepth(8, 14, 13)}));
  // Re-sorted: the last column comes first.
  EXPECT_EQ(&g_fieldList->front(), &a);
}

TEST_F(UnitAnimationsTest, AttacksInEightDirections) {
  struct Case {
    int32_t dc, dr;
    int32_t code;
  };
  // On its own cell the unit keeps its folded facing: the sprite faced 2.
  const Case cases[] = {{1, 0, 0}, {0, -1, 1}, {0, 1, 2}, {-1, 0, 3}, {-1, 1, 4},
                        {1, -1, 5}, {-2, -2, 6}, {1, 1, 7}, {0, 0, 2}};
  for (const Case& c : cases) {
    UnitRecord unit;
    Animation& a = PlaceUnit(unit, 4, 2, 7, 7);
    AnimateCharaAttack(a, unit, 7 + c.dc, 7 + c.dr);
    EXPECT_EQ(a.facing, c.code) << c.dc << "," << c.dr;
    EXPECT_EQ(a.variant, 2);
    EXPECT_EQ(*FindImageRecord(2, 4, 2)->fileName, "chara/sable_attack.png");
    std::vector<int32_t> sequence = Range(c.code * 8, c.code * 8 + 7);
    sequence.insert(sequence.end(), 8, c.code * 8 + 7);
    EXPECT_EQ(a.frameSequence, sequence);
    EXPECT_EQ(a.sequencePosition, 0u);
    EXPECT_EQ(a.repeatCount, 1);
    // The attack's first picture shows before the first step, not the idle number on the
    // attack sheet.
    EXPECT_EQ(a.frame, sequence.front());
    ExpectHeldForTheSequence(a);
    // The gate stays closed while the pictures play; then the idle picture of the
    // folded facing comes back and the gate opens.
    for (int32_t step = 1; step <= 16; ++step) {
      EXPECT_EQ(StepField(), kGateBusy) << step;
      if (step < 16) {
        EXPECT_EQ(a.frame, sequence[static_cast<size_t>(step - 1)]);
      }
    }
    EXPECT_EQ(a.frame, FacingOfDirection(c.code));
    EXPECT_EQ(a.variant, 0);
    EXPECT_EQ(a.blocking, 0);
    EXPECT_EQ(StepField(), kGateIdleStepped);
    ClearAnimationList(*g_fieldList);
  }
}

TEST_F(UnitAnimationsTest, EnemiesFaceTheirTargetOnce) {
  WriteSheet(g_sharedSpriteSets[4][0]);
  EnemyRecord enemy;
  enemy.kind = 4;
  enemy.facing = 0;
  enemy.column = 3;
  enemy.row = 3;
  AddEnemyAnimation(enemy);
  Animation& a = *FindCellSprite(*g_fieldList, 8, 3, 3);
  FaceUnitToward(a, enemy, 2, 5);  // direction 4: facing 2
  EXPECT_EQ(a.variant, 1);
  EXPECT_EQ(FindImageRecord(3, 4, 1), FindImageRecord(3, 4, 0));
  EXPECT_EQ(a.frameSequence, std::vector<int32_t>{3});  // facing 2 and the idle offset 1
  EXPECT_EQ(a.repeatCount, 1);
  ExpectHeldForTheSequence(a);
  EXPECT_EQ(StepField(), kGateBusy);
  EXPECT_EQ(a.frame, 0);  // the sprite's own facing again, after one step toward the target
  // A wait of one frame is consumed in the first step, the release in the next.
  EXPECT_EQ(StepField(), kGateBusy);
  EXPECT_EQ(a.blocking, 0);
  EXPECT_EQ(StepField(), kGateIdleStepped);
}

TEST_F(UnitAnimationsTest, BossAttacks) {
  struct Case {
    int32_t kind;
    const char* file;
  };
  const Case cases[] = {{0, "boss/michael_attack.png"},    {1, "boss/aleksandr_attack.png"},
                        {2, "boss/dolgorukii_attack.png"}, {3, "boss/dolgorukii_attack.png"},
                        {4, "boss/sable_attack.png"}};
  for (const Case& c : cases) {
    WriteSheet(g_bossSpriteSets[c.kind][0]);
    WriteSheet(c.file, 8, 8);
    const TestBoss boss(c.kind, 1, 8, 8);
    LoadBossSprites(boss);
    Animation& a = *FindCellSprite(*g_fieldList, 7, 8, 8);
    AnimateBossAttack(a, boss, 9, 9);  // direction 7
    EXPECT_EQ(a.facing, 7);
    EXPECT_EQ((std::array<int32_t, 3>{a.pictureKind, a.pictureIndex, a.variant}),
              (std::array<int32_t, 3>{11, c.kind + 1, 2}));
    EXPECT_EQ(*FindImageRecord(11, c.kind + 1, 2)->fileName, c.file);
    EXPECT_EQ(a.frameSequence.size(), 16u);
    EXPECT_EQ(a.frameSequence.front(), 56);
    EXPECT_EQ(a.frame, 56);  // at once, not the idle picture's number on the attack sheet
    ExpectHeldForTheSequence(a);
    // The end of the attack brings back the boss's own set and its idle picture.
    PlayField(a, 16);
    EXPECT_EQ(a.pictureIndex, c.kind);
    EXPECT_EQ(a.variant, 0);
    EXPECT_EQ(a.frame, FacingOfDirection(7));
    EXPECT_EQ(a.blocking, 0);
    ClearAnimationList(*g_fieldList);
    FreeAllImages();
  }
}

TEST_F(UnitAnimationsTest, TheDragonBreathesAlikeInEveryDirection) {
  WriteSheet(g_bossSpriteSets[5][0]);
  WriteSheet("enemy/attack/dragon/fog.png", 1, 1);
  WriteSheet("enemy/attack/dragon/dragon.png", 1, 10);
  const TestBoss boss(5, 0, 4, 4);
  LoadBossSprites(boss);
  Animation& a = *FindCellSprite(*g_fieldList, 7, 4, 4);
  std::vector<int32_t> sequence;
  for (int32_t picture = 0; picture < 10; ++picture) sequence.insert(sequence.end(), 2, picture);
  for (const auto& [column, row] : std::vector<std::pair<int32_t, int32_t>>{{5, 4}, {0, 9}, {4, 4}}) {
    AnimateBossAttack(a, boss, column, row);
    EXPECT_EQ(a.frameSequence, sequence);
    EXPECT_EQ(*FindImageRecord(11, 6, 2)->fileName, "enemy\\attack\\dragon\\dragon.png");
    EXPECT_EQ(FindImageRecord(11, 6, 2)->yDivisions, 10);
    ExpectHeldForTheSequence(a);
  }
  // Toward its own cell it keeps code 8; its idle set has no facings.
  EXPECT_EQ(a.facing, 8);
  EXPECT_EQ(a.pictureIndex, 6);
  PlayField(a, 20);
  EXPECT_EQ(a.frame, 0);
  EXPECT_EQ(a.pictureIndex, 5);

  // A kind without an attack sheet leaves the sprite as it stands.
  const std::vector<int32_t> before = a.frameSequence;
  AnimateBossAttack(a, TestBoss(6, 0, 4, 4), 5, 5);
  AnimateBossAttack(a, TestBoss(-1, 0, 4, 4), 5, 5);
  EXPECT_EQ(a.pictureIndex, 5);
  EXPECT_TRUE(a.motions.empty());
}

// The dragon among the enemies has one picture per pose: turning, being hit and coming
// back to rest all show that picture, never a facing's number that its sheet lacks.
TEST_F(UnitAnimationsTest, TheDragonEnemyShowsItsOnePictureInEveryPose) {
  WriteSheet(g_sharedSpriteSets[25][0]);
  EnemyRecord enemy;
  enemy.kind = 25;
  enemy.facing = 2;
  enemy.column = 3;
  enemy.row = 3;
  AddEnemyAnimation(enemy);
  Animation& a = *FindCellSprite(*g_fieldList, 8, 3, 3);
  EXPECT_EQ(a.frame, 0);
  FaceUnitToward(a, enemy, 2, 5);
  EXPECT_EQ(a.frameSequence, std::vector<int32_t>{0});
  PlayField(a, 2);
  EXPECT_EQ(a.frame, 0);
  TurnToFaceCell(a, 5, 3);
  EXPECT_EQ(a.frame, 0);
  EXPECT_EQ(a.frameSequence, std::vector<int32_t>(16, 0));
  const fieldtest::Played played = PlayField(a, 16);
  EXPECT_EQ(std::vector<int32_t>(played.frames.begin(), played.frames.end()),
            std::vector<int32_t>(played.frames.size(), 0));
  EXPECT_EQ(a.frame, 0);
  EXPECT_NE(GetImageHandleByKey(3, 25, 0, a.frame), -1);
}

TEST_F(UnitAnimationsTest, HitPoses) {
  UnitRecord unit;
  Animation& a = PlaceUnit(unit, 1, 1, 5, 5);
  a.jobs.push_back(AnimationJob{9, 0, 0, {}});
  TurnToFaceCell(a, 6, 5);  // direction 0
  EXPECT_EQ(a.frame, 4);
  EXPECT_EQ(a.variant, 0);
  EXPECT_EQ(a.frameSequence, std::vector<int32_t>(16, 4));
  EXPECT_EQ(a.sequencePosition, 0u);
  EXPECT_EQ(a.repeatCount, 1);
  EXPECT_EQ(a.looping, 0);
  ASSERT_EQ(a.motions.size(), 1u);
  EXPECT_EQ(Words(a.motions.front()), (std::array<int32_t, 7>{1, -1, -1, -1, -1, 15, -1}));
  EXPECT_EQ(a.jobs.size(), 2u);
  // Held for 16 steps; then the idle picture of the sprite's own facing.
  const fieldtest::Played played = PlayField(a, 16);
  ASSERT_EQ(played.frames.size(), 16u);
  EXPECT_EQ(std::vector<int32_t>(played.frames.begin(), played.frames.end() - 1), std::vector<int32_t>(15, 4));
  EXPECT_EQ(played.frames.back(), 1);
  EXPECT_EQ(a.jobs.size(), 1u);

  // From its own cell the sprite folds its facing: code 5 gives 1.
  a.facing = 5;
  TurnToFaceCell(a, 5, 5);
  EXPECT_EQ(a.frame, 5);

  // Damage digits never turn; other pictures of that kind do.
  Animation digit = ConstructAnimation(1, 10, 13, 7, 26, -1, 2, 2);
  TurnToFaceCell(digit, 3, 2);
  EXPECT_EQ(digit.frame, 7);
  EXPECT_TRUE(digit.frameSequence.empty());
  EXPECT_TRUE(digit.motions.empty());
  Animation popUp = ConstructAnimation(1, 10, 13, 7, 27, -1, 2, 2);
  TurnToFaceCell(popUp, 2, 1);  // direction 1
  EXPECT_EQ(popUp.frame, 5);
}

}  // namespace
