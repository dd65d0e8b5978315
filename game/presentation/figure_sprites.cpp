/*
 * Puts a unit, an enemy or a boss on the field list as its idle picture. Each loader checks its
 * class or kind against its sprite-set table and takes the idle pose. AppendIdleSprite registers
 * that sheet under the figure's picture kind with variant 0 and appends an Animation at the cell's
 * depth, on the frame of its facing; the loader then sorts the list. A boss also gets a lifted
 * depth and a set brightness, the dark boss brings its fog, and on some maps a boss starts hidden.
 */
#include "game/presentation/figure_sprites.h"

#include "game/battle/boss.h"
#include "game/battle/enemy.h"
#include "game/battle/field_grid.h"
#include "game/battle/unit.h"
#include "game/presentation/animation_list.h"
#include "game/presentation/effects.h"
#include "game/presentation/sprite_sets.h"
#include "game/shell/game.h"
#include "game/shell/image_table.h"

namespace {

constexpr int32_t kUnitPictureKind = 2;
constexpr int32_t kEnemyPictureKind = 3;
constexpr int32_t kBossPictureKind = 11;
constexpr int32_t kBossLayer = 7;
constexpr int32_t kDragonSet = 25;
// A boss is drawn over the pictures around its cell.
constexpr int32_t kBossDepthLift = 100;
constexpr int32_t kBossBrightness = 100;
// From this map on, and on map 17, bosses but the Princess wait hidden.
constexpr int32_t kHiddenBossMap = 17;
constexpr int32_t kFirstHiddenBossMaps = 20;

// Registers the idle picture under (kind, index, 0) and appends its sprite on the cell
// with the facing; the list is left for the caller to sort.
Animation& AppendIdleSprite(const SpriteSetDescriptor& idle, int32_t depth, int32_t layer, int32_t pictureKind,
                            int32_t frame, int32_t index, int32_t facing, int32_t column, int32_t row) {
  // Variant 0 here, where effects and objects register under -1.
  RegisterImage(idle.fileName, idle.xDivisions, idle.yDivisions, pictureKind, index, 0);
  g_fieldList->push_back(ConstructAnimation(depth, layer, pictureKind, frame, index, 0, column, row));
  Animation& sprite = g_fieldList->back();
  sprite.facing = facing;
  return sprite;
}

}  // namespace

void LoadCharaSprites(const UnitRecord& unit) {
  if (unit.unitClass < 0 || unit.unitClass >= kCharaClassCount) return;
  const SpriteSetDescriptor& idle = g_charaSpriteSets[unit.unitClass][kIdlePose];
  // A facing of 2 on a sheet of 4 frames per facing starts on frame 8.
  AppendIdleSprite(idle, CellDepth(kUnitLayer, unit.column, unit.row), kUnitLayer, kUnitPictureKind,
                   unit.facing * idle.framesPerFacing, unit.unitClass, unit.facing, unit.column, unit.row);
  SortAnimationList(*g_fieldList);
}

void AddEnemyAnimation(const EnemyRecord& enemy) {
  if (enemy.kind < 0 || enemy.kind >= kSharedSpriteSetCount) return;
  const SpriteSetDescriptor& idle = g_sharedSpriteSets[enemy.kind][kIdlePose];
  // Set 25 starts on frame 0 whatever its facing.
  const int32_t frame = enemy.kind == kDragonSet ? 0 : enemy.facing * idle.framesPerFacing;
  AppendIdleSprite(idle, CellDepth(kEnemyLayer, enemy.column, enemy.row), kEnemyLayer, kEnemyPictureKind, frame,
                   enemy.kind, enemy.facing, enemy.column, enemy.row);
  SortAnimationList(*g_fieldList);
}

void LoadBossSprites(const Boss& boss) {
  if (boss.kind < 0 || boss.kind >= kBossSpriteSetCount) return;
  const SpriteSetDescriptor& idle = g_bossSpriteSets[boss.kind][kIdlePose];
  // A boss set with no file name adds nothing, not even the fog.
  if (idle.fileName == nullptr) return;
  // The sleeping Dorugo has one picture for every facing.
  const int32_t frame = boss.kind == kBossDorugoAsleep ? 0 : boss.facing * idle.framesPerFacing;
  // The lift of 100 is added after CellDepth, so the boss sorts after the pictures of nearby
  // cells.
  Animation& sprite = AppendIdleSprite(idle, CellDepth(kBossLayer, boss.col, boss.row) + kBossDepthLift, kBossLayer,
                                       kBossPictureKind, frame, boss.kind, boss.facing, boss.col, boss.row);
  sprite.brightness = kBossBrightness;
  // The fog is effect 28, which queues no end, so it stays on the field list beside the boss.
  if (boss.kind == kBossDark) SpawnEffect(kEffectFog, *g_fieldList, boss.col, boss.row);
  const int32_t map = g_game.stage.mapNumber;
  // Maps 18 and 19 show their bosses; map 17 and every map from 20 up hide all of them except the
  // Princess.
  if (boss.kind != kBossPrincess && (map == kHiddenBossMap || map >= kFirstHiddenBossMaps)) sprite.visible = 0;
  // One sort after the fog has been added places the boss by its lifted depth.
  SortAnimationList(*g_fieldList);
}
