// The boss base, the making of bosses from their lines of "data/config.csv" and the boss
// list of the stage controller.
#include <algorithm>
#include <climits>
#include <cstdio>

#include "game/battle/boss_support.h"
#include "game/battle/bosses.h"
#include "game/battle/data_rows.h"
#include "game/battle/enemy.h"
#include "game/battle/enemy_actions.h"
#include "game/battle/field_grid.h"
#include "game/battle/unit.h"
#include "game/presentation/animation_list.h"
#include "game/presentation/figure_sprites.h"
#include "game/presentation/unit_animations.h"
#include "game/shell/data_files.h"
#include "game/shell/game.h"
#include "game/shell/messages.h"
#include "game/shell/stage_progress.h"

namespace {

constexpr int kLineSize = 128;
// The layer of the bosses' sprites on the field.
constexpr int32_t kBossSpriteLayer = 7;
constexpr int32_t kNoNumber = 255;
constexpr char kNoSuchBoss[] = "該当のボス情報はありませんでした";

// The config opened at the line of the kind in the boss section; 0, reported with the
// error text, when the file cannot be opened.
FileHandle OpenBossLine(int32_t kind, const char* openError) {
  // After the seek to the boss section, kind lines are skipped: kind 3 skips three lines and reads
  // the fourth. If the file ends early the skipping stops there.
  const FileHandle file = OpenFileForRead(kConfigFilePath, 0);
  if (file == 0) {
    LogAndShowText(openError);
    return 0;
  }
  FileSeekThunk(file, g_bossSectionStart, 0);
  for (int32_t i = 0; i < kind; ++i) {
    if (!SkipWholeLine(file)) break;
  }
  return file;
}

// Both Dorugo kinds make the same class. Each constructor reads its line from the file's current
// position through its own Init.
Boss* Construct(int32_t kind, int32_t facing, FileHandle file, int32_t col, int32_t row) {
  switch (kind) {
    case kBossMichelle:
      return new Michelle(facing, file, col, row);
    case kBossAlec:
      return new Alec(facing, file, col, row);
    case kBossDorugoAsleep:
    case kBossDorugoAwake:
      return new Dorugo(facing, file, col, row);
    case kBossPrincess:
      return new Princess(facing, file, col, row);
    case kBossDark:
      return new Dark(facing, file, col, row);
    case kBossDammy:
      return new Dammy(facing, file, col, row);
    default:
      return nullptr;
  }
}

// A kind without a line of its own is reported; the file, when open, is closed.
bool KnownKind(int32_t kind, int32_t last) {
  // The bound is inclusive. AddBoss passes kBossDark, so it rejects the placeholder kind 6, which
  // AddBossNoAddList accepts.
  if (kind >= 0 && kind <= last) return true;
  ShowMessage(kind, kNoNumber, kNoSuchBoss);
  return false;
}

}  // namespace

Boss::Boss(int32_t facingOnMap, int32_t column, int32_t rowOnMap) {
  col = column;
  row = rowOnMap;
  facing = facingOnMap;
}

bool Boss::StandardUpdate() {
  // The result is true both when the gauge is short and when the action has finished. For example,
  // gauge 1.3 with a finished Act leaves 0.3, and nothing happens until Charge adds the speed.
  if (gauge < 1.0) return true;
  // While Act is still running nothing is paid, so the action can span several frames for one
  // payment.
  if (Act() != 0) return false;
  gauge -= 1.0;
  return true;
}

void ReadBossLine(FileHandle file, Boss& boss) {
  char line[kLineSize] = "";
  // On a failed read the boss gets an empty name and zero attack, speed and last value.
  if (ReadFileLine(line, kLineSize, file) < 0) line[0] = 0;
  char name[kLineSize] = "";
  int32_t attack = 0, lastValue = 0;
  double speed = 0;
  // Columns in order: name, a skipped text field, two skipped numbers, attack, speed, last value.
  std::sscanf(line, "%127[^,],%*[^,],%*d,%*d,%d,%lf,%d", name, &attack, &speed, &lastValue);
  CopyTextField(boss.name, sizeof boss.name, name);
  boss.attack = attack;
  boss.speed = speed;
  boss.lastValue = lastValue;
}

BossList::iterator AddBoss(int32_t kind, int32_t facing, int32_t col, int32_t row) {
  BossList& bosses = g_game.stage.bosses;
  if (!KnownKind(kind, kBossDark)) return bosses.end();
  const FileHandle file = OpenBossLine(kind, "AddBoss:コンフィグ読み込みエラー");
  if (file == 0) return bosses.end();
  // Kinds 0..5 each have a case in Construct, so boss is never null here.
  Boss* boss = Construct(kind, facing, file, col, row);
  // Only now: a Princess takes a boss off the list while she is made.
  auto at = bosses.begin();
  while (at != bosses.end() && !((*at)->row > row && (*at)->col > col)) ++at;
  const BossList::iterator placed = bosses.insert(at, boss);
  // The gauge and kind are set after construction, so they override any value the constructor's
  // Init set, such as Dorugo's own kind.
  boss->gauge = 1.0;
  boss->kind = kind;
  LoadBossSprites(*boss);
  // The file is closed only after the constructor has read the boss's line from it.
  FileCloseThunk(file);
  return placed;
}

Boss* AddBossNoAddList(int32_t kind, int32_t col, int32_t row) {
  if (!KnownKind(kind, kBossDammy)) return nullptr;
  const FileHandle file = OpenBossLine(kind, "AddBossNoAddList:コンフィグ読み込みエラー");
  if (file == 0) return nullptr;
  Boss* boss = Construct(kind, 0, file, col, row);
  boss->gauge = 1.0;
  boss->kind = kind;
  FileCloseThunk(file);
  return boss;
}

bool AnyBossDefeated() {
  // Some CheckDefeated calls change the stage, for example by recording the clearing class or
  // switching maps. Bosses behind the first one that reports true never get to do so.
  for (Boss* boss : g_game.stage.bosses) {
    if (boss->CheckDefeated()) return true;
  }
  return false;
}

bool AnyBossDefeatsPlayer() {
  for (Boss* boss : g_game.stage.bosses) {
    if (boss->DefeatsPlayer()) return true;
  }
  return false;
}

Dammy::Dammy(int32_t facing, FileHandle file, int32_t col, int32_t row) : Boss(facing, col, row) { Init(file); }

void AnimateBossToward(const Boss& boss, int32_t col, int32_t row) {
  uint8_t found = 0;
  // A boss without a sprite at its cell, such as one made by AddBossNoAddList, plays no animation.
  const AnimationPosition sprite = FindCellSprite(*g_fieldList, kBossSpriteLayer, boss.col, boss.row, &found);
  if (found) AnimateBossAttack(*sprite, boss, col, row);
}

UnitRecord* FirstUnit() { return g_unitList.empty() ? nullptr : &g_unitList.front(); }

bool StrikeUnit(const Boss& boss, UnitRecord& unit, int32_t amount, uint8_t announce, int32_t* dealt) {
  // The damage comes from the boss's cell with no attacker record, and the call's result is passed
  // back unchanged.
  return DamageUnit(unit, amount, nullptr, 0, announce, boss.col, boss.row, dealt);
}

void StrikeEnemyAt(int32_t amount, int32_t col, int32_t row) {
  bool found = false;
  const EnemyPosition enemy = FindEnemyAtCell(col, row, &found);
  if (!found) return;
  // The damage is worked out in 64 bits and clamped to 0..INT32_MAX. For example, 40 against
  // defence 15 deals 25, and 40 against defence 55 deals 0.
  const int64_t damage = std::max<int64_t>(int64_t{amount} - enemy->defence, 0);
  ApplyHitAtCell(nullptr, *enemy, static_cast<int32_t>(std::min<int64_t>(damage, INT32_MAX)), g_fieldGrid, 1, -1, -1);
}

void RecordClearingClass(int32_t map) {
  // With no units left, no class is recorded.
  if (const UnitRecord* unit = FirstUnit()) SetClearingClass(g_game, map, unit->unitClass);
}
