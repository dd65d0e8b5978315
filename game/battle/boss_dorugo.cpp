// Dorugo: asleep on its first map, where lighting the torches moves the stage on to map
// 19; awake there, it strikes the units next to it and breathes on the cell where the
// first unit stood at the end of the last turn.
#include <cstdlib>

#include "game/battle/boss_support.h"
#include "game/battle/bosses.h"
#include "game/battle/data_rows.h"
#include "game/battle/field_grid.h"
#include "game/battle/map_object.h"
#include "game/battle/unit.h"
#include "game/shell/data_files.h"
#include "game/shell/game.h"
#include "game/shell/messages.h"
#include "game/shell/stage_scripts.h"

namespace {

constexpr int32_t kAwakeMap = 19;
constexpr int32_t kMapChangeState = 9;
constexpr int32_t kDorugoJoined = 3;
constexpr int32_t kDorugoMet = 13;
constexpr int32_t kBreathKind = 6;
constexpr int32_t kBreathSubkind = 8;
constexpr int32_t kOwnLine = 2;

// The config at Dorugo's own line; 0, reported, when it cannot be opened.
FileHandle SeekDorugo() {
  const FileHandle file = OpenFileForRead(kConfigFilePath, 0);
  if (file == 0) {
    LogAndShowText("SeekDorugo:コンフィグ読み込みエラー");
    return 0;
  }
  FileSeekThunk(file, g_bossSectionStart, 0);
  for (int32_t i = 0; i < kOwnLine; ++i) {
    if (!SkipWholeLine(file)) break;
  }
  return file;
}

}  // namespace

Dorugo::Dorugo(int32_t facing, FileHandle file, int32_t col, int32_t row) : Boss(facing, col, row) { Init(file); }

void Dorugo::Init(FileHandle file) {
  const FileHandle own = file == 0 ? SeekDorugo() : 0;
  awake = g_game.stage.mapNumber == kAwakeMap ? 1 : 0;
  kind = awake ? kBossDorugoAwake : kBossDorugoAsleep;
  if (file != 0 || own != 0) ReadBossLine(file != 0 ? file : own, *this);
  if (own != 0) FileCloseThunk(own);
  if (const UnitRecord* first = FirstUnit()) {
    targetCol = first->column;
    targetRow = first->row;
  }
}

void Dorugo::Charge() {
  StandardCharge();
  if (const UnitRecord* first = FirstUnit()) {
    targetCol = first->column;
    targetRow = first->row;
  }
}

int32_t Dorugo::Act() {
  if (!awake) return 0;
  for (UnitRecord& unit : g_unitList) {
    if (unit.hp <= 0) continue;
    if (std::abs(col - unit.column) > 1 || std::abs(row - unit.row) > 1) continue;
    AnimateBossToward(*this, unit.column, unit.row);
    // A fallen unit keeps the action going: the next frame passes over it and goes on.
    if (StrikeUnit(*this, unit, attack, 1)) return 1;
  }
  if (GetCellValue(g_fieldGrid, targetCol, targetRow) & kCellObject) {
    RemoveSpecialObjectAtCell(g_fieldGrid, targetCol, targetRow);
  }
  AddSpeObj(g_fieldGrid, kBreathKind, kBreathSubkind, targetCol, targetRow);
  AnimateBossToward(*this, targetCol, targetRow);
  if ((GetCellValue(g_fieldGrid, targetCol, targetRow) & kCellUnit) &&
      FindUnitAtCell(targetCol, targetRow) != g_unitList.end()) {
    RemoveUnitAtCell(g_fieldGrid, targetCol, targetRow);
  }
  return 0;
}

bool Dorugo::CheckDefeated() {
  if (!awake) {
    if (CountBossObjectsLeft() != 0) return false;
    PlayStageEndEvent(g_game.novel, g_game.stage.mapNumber);
    g_game.stage.mapNumber = kAwakeMap;
    g_game.stage.state = kMapChangeState;
    return false;
  }
  if (CountBossObjectsSub7() != 0) return false;
  g_game.enemyKindsMet[kDorugoMet] = 1;
  g_characterJoined[kDorugoJoined] = 1;
  RecordClearingClass(g_game.stage.mapNumber);
  return true;
}
