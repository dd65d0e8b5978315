#include "game/presentation/unit_animations.h"

#include <cmath>
#include <cstdlib>
#include <deque>
#include <utility>

#include "game/battle/boss.h"
#include "game/battle/enemy.h"
#include "game/battle/field_grid.h"
#include "game/battle/unit.h"
#include "game/presentation/animation_list.h"
#include "game/presentation/motion_queue.h"
#include "game/presentation/sprite_sets.h"
#include "game/shell/image_table.h"

namespace {

constexpr int32_t kUnitPictureKind = 2;
constexpr int32_t kEnemyPictureKind = 3;
constexpr int32_t kBossPictureKind = 11;
constexpr int32_t kDigitsIndex = 26;
constexpr int32_t kRunVariant = 1;
constexpr int32_t kAttackVariant = 2;
constexpr int32_t kFacingVariant = 1;  // an enemy's idle sheet turned toward its target
constexpr int32_t kJobWalk = 1;
constexpr int32_t kCellAnchorDrop = 8;
// The hit pose of facing f is picture f + 4 of the idle sheet, held this many steps.
constexpr int32_t kHitPoseOffset = 4;
constexpr int32_t kHitPoseSteps = 16;
constexpr int32_t kBossAttackKinds = 6;

// The dragon's attack: one column of ten pictures, each shown for two steps, the same in
// every direction.
constexpr SpriteSetDescriptor kDragonAttack{
    "enemy\\attack\\dragon\\dragon.png", 1, 10, 0, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, -1}};

const SpriteSetDescriptor* CharaPose(int32_t unitClass, int32_t pose) {
  if (unitClass < 0 || unitClass >= kCharaClassCount) return nullptr;
  return &g_charaSpriteSets[unitClass][pose];
}

// Kinds 0..4 attack with the third pose of their set; the dragon with its own sheet.
const SpriteSetDescriptor* BossAttackSheet(int32_t kind) {
  if (kind < 0 || kind >= kBossAttackKinds) return nullptr;
  return kind == kBossDark ? &kDragonAttack : &g_bossSpriteSets[kind][kThirdPose];
}

// The pose's offsets plus the base, up to the -1 mark or the 22 offsets (the dragon's
// second pose has no mark), from the start of the sequence.
void FillPoseSequence(Animation& animation, const SpriteSetDescriptor& pose, int32_t base) {
  animation.sequencePosition = 0;
  animation.looping = 0;
  animation.frameSequence.clear();
  for (int32_t i = 0; i < kSpriteSetOffsetCount && pose.offsets[i] != -1; ++i) {
    animation.frameSequence.push_back(PictureOnSheet(pose, pose.offsets[i] + base));
  }
  if (animation.sequencePosition >= animation.frameSequence.size() && animation.repeatCount > 0) {
    animation.repeatCount -= 1;
    animation.sequencePosition = 0;
  }
}

// A pose drawn from another sheet shows its first picture at once: the picture number
// of the set it replaces would pick an unrelated picture of the new sheet (another
// facing's) until the sequence takes its first step.
void ShowFirstPicture(Animation& animation) {
  if (!animation.frameSequence.empty()) animation.frame = animation.frameSequence.front();
}

void AddPlaceholderJob(Animation& animation) { animation.jobs.push_back(AnimationJob{0, 0, 0, {}}); }

// Holds the gate while the sequence plays, one step per entry, then lets it open.
void HoldWhileSequencePlays(Animation& animation) {
  animation.blocking = 1;
  QueueMotionWait(animation, static_cast<int32_t>(animation.frameSequence.size()));
  animation.motions.push_back({kMotionRelease, -1, -1, -1, -1, 0, -1});
  AddPlaceholderJob(animation);
}

// The cells of a straight line from one cell to another, the start left out and the
// target included: the major axis advances every step, the minor one when the doubled
// error term is not negative.
std::deque<CellPair> StraightCellPath(int32_t fromColumn, int32_t fromRow, int32_t toColumn, int32_t toRow) {
  const int64_t columnSpan = std::llabs(int64_t{toColumn} - fromColumn);
  const int64_t rowSpan = std::llabs(int64_t{toRow} - fromRow);
  const int32_t columnStep = toColumn > fromColumn ? 1 : -1;
  const int32_t rowStep = toRow > fromRow ? 1 : -1;
  const bool alongColumns = columnSpan >= rowSpan;
  const int64_t major = alongColumns ? columnSpan : rowSpan;
  const int64_t minor = alongColumns ? rowSpan : columnSpan;
  int64_t error = 2 * minor - major;
  int32_t column = fromColumn, row = fromRow;
  std::deque<CellPair> cells;
  for (int64_t i = 0; i < major; ++i) {
    if (alongColumns) {
      column += columnStep;
    } else {
      row += rowStep;
    }
    if (error >= 0) {
      if (alongColumns) {
        row += rowStep;
      } else {
        column += columnStep;
      }
      error -= 2 * major;
    }
    error += 2 * minor;
    cells.push_back({column, row});
  }
  return cells;
}

}  // namespace

void AnimateUnitMove(Animation& animation, const UnitRecord& unit, int32_t column, int32_t row) {
  const SpriteSetDescriptor* run = CharaPose(unit.unitClass, kSecondPose);
  if (run == nullptr) return;
  ClearAnimationQueues(animation);
  animation.facing = unit.facing;
  // A run toward the front takes its target's depth at once, so that it passes in front
  // of what it runs by.
  const int32_t targetDepth = CellDepth(kUnitLayer, column, row);
  if (CellDepth(kUnitLayer, unit.column, unit.row) < targetDepth) animation.depth = targetDepth;
  const double columns = double(column) - unit.column;
  const double rows = double(row) - unit.row;
  animation.repeatCount = 2 * static_cast<int32_t>(std::ceil(std::sqrt(columns * columns + rows * rows)));

  RegisterImage(run->fileName, run->xDivisions, run->yDivisions, kUnitPictureKind, unit.unitClass, kRunVariant);
  const int32_t base = animation.facing * run->framesPerFacing;
  animation.frame = base;
  animation.variant = kRunVariant;
  FillPoseSequence(animation, *run, base);
  // The first picture shows already: the run's last pass ends with the move.
  animation.sequencePosition += 1;

  std::deque<CellPair> path = StraightCellPath(animation.column, animation.row, column, row);
  const CellPoint target = CellScreenPoint(g_fieldGrid, column, row);
  QueueMotionMove(animation, static_cast<int32_t>(path.size()),
                  animation.repeatCount * static_cast<int32_t>(animation.frameSequence.size()), target.x,
                  target.y + kCellAnchorDrop);
  animation.jobs.push_back(AnimationJob{0, kJobWalk, 0, std::move(path)});
  animation.blocking = 1;
}

void PlaceAnimationAtCell(Animation& animation, int32_t column, int32_t row) {
  animation.column = column;
  animation.row = row;
  const CellPoint point = CellScreenPoint(g_fieldGrid, column, row);
  animation.x = point.x;
  animation.y = point.y + kCellAnchorDrop;
  animation.depth = CellDepth(kEnemyLayer, column, row);
  SortAnimationList(*g_fieldList);
}

void AnimateCharaAttack(Animation& animation, const UnitRecord& unit, int32_t column, int32_t row) {
  const SpriteSetDescriptor* attack = CharaPose(unit.unitClass, kThirdPose);
  if (attack == nullptr) return;
  ClearAnimationQueues(animation);
  // Eight directions; on its own cell the unit keeps its facing.
  animation.facing =
      DirectionBetweenCells(unit.column, unit.row, column, row, FacingOfDirection(animation.facing));
  animation.repeatCount = 1;
  RegisterImage(attack->fileName, attack->xDivisions, attack->yDivisions, kUnitPictureKind, unit.unitClass,
                kAttackVariant);
  animation.variant = kAttackVariant;
  FillPoseSequence(animation, *attack, animation.facing * attack->framesPerFacing);
  ShowFirstPicture(animation);
  HoldWhileSequencePlays(animation);
}

void FaceUnitToward(Animation& animation, const EnemyRecord& enemy, int32_t column, int32_t row) {
  if (enemy.kind < 0 || enemy.kind >= kSharedSpriteSetCount) return;
  const SpriteSetDescriptor& idle = g_sharedSpriteSets[enemy.kind][kIdlePose];
  ClearAnimationQueues(animation);
  const int32_t facing = FacingOfDirection(DirectionBetweenCells(enemy.column, enemy.row, column, row, 8));
  animation.repeatCount = 1;
  RegisterImage(idle.fileName, idle.xDivisions, idle.yDivisions, kEnemyPictureKind, enemy.kind, kFacingVariant);
  animation.variant = kFacingVariant;
  FillPoseSequence(animation, idle, facing * idle.framesPerFacing);
  HoldWhileSequencePlays(animation);
}

void AnimateBossAttack(Animation& animation, const Boss& boss, int32_t column, int32_t row) {
  const SpriteSetDescriptor* sheet = BossAttackSheet(boss.kind);
  if (sheet == nullptr) return;
  ClearAnimationQueues(animation);
  animation.facing = DirectionBetweenCells(boss.col, boss.row, column, row, 8);
  animation.repeatCount = 1;
  // The attack sheet answers to the set after the boss's own; the end of the sequence
  // steps back to it.
  const int32_t index = boss.kind + 1;
  RegisterImage(sheet->fileName, sheet->xDivisions, sheet->yDivisions, kBossPictureKind, index, kAttackVariant);
  animation.pictureIndex = index;
  animation.variant = kAttackVariant;
  FillPoseSequence(animation, *sheet, animation.facing * sheet->framesPerFacing);
  ShowFirstPicture(animation);
  HoldWhileSequencePlays(animation);
}

void TurnToFaceCell(Animation& animation, int32_t column, int32_t row) {
  if (animation.pictureKind != kUnitPictureKind && animation.pictureIndex == kDigitsIndex) return;
  const int32_t facing =
      FacingOfDirection(DirectionBetweenCells(animation.column, animation.row, column, row, animation.facing));
  int32_t pose = facing + kHitPoseOffset;
  if (animation.pictureKind == kEnemyPictureKind && animation.pictureIndex >= 0 &&
      animation.pictureIndex < kSharedSpriteSetCount) {
    pose = PictureOnSheet(g_sharedSpriteSets[animation.pictureIndex][kIdlePose], pose);
  }
  animation.frame = pose;
  animation.variant = 0;
  animation.sequencePosition = 0;
  animation.looping = 0;
  animation.frameSequence.assign(kHitPoseSteps, pose);
  animation.repeatCount = 1;
  QueueMotionWait(animation, kHitPoseSteps);
  AddPlaceholderJob(animation);
}
