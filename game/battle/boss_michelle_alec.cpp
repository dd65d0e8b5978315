// Michelle and Alec: neither moves; both are beaten once the map's torches are all lit,
// which marks their characters as joined.
#include <algorithm>
#include <iterator>

#include "game/battle/boss_support.h"
#include "game/battle/bosses.h"
#include "game/battle/field_grid.h"
#include "game/battle/map_gimmicks.h"
#include "game/battle/map_object.h"
#include "game/battle/unit.h"
#include "game/presentation/animation_list.h"
#include "game/presentation/effects.h"
#include "game/shell/game.h"
#include "game/shell/stage_scripts.h"

namespace {

constexpr int32_t kMichelleJoined = 1;
constexpr int32_t kAlecJoined = 2;
constexpr int32_t kStruckEvent = 8;
constexpr int32_t kMichelleEffect = 17;
constexpr int32_t kAlecEffect = 23;
constexpr int32_t kTorchKind = 6;
constexpr int32_t kTorchSubkind = 0;

struct TableCell {
  int32_t col, row;
};
// Alec's cells, by table set; each table ends at (255, 255).
constexpr TableCell kAlecTable0[] = {{9, 10}, {8, 9}, {5, 6}, {5, 11}, {3, 8}, {255, 255}};
constexpr TableCell kAlecTable1[] = {{7, 6}, {7, 7}, {8, 7}, {7, 11}, {6, 11}, {6, 13}, {2, 11}, {0, 11}, {255, 255}};

bool BeatenByTorches(int32_t joinedEntry) {
  if (CountBossObjectsLeft() != 0) return false;
  g_characterJoined[joinedEntry] = 1;
  return true;
}

}  // namespace

Michelle::Michelle(int32_t facing, FileHandle file, int32_t col, int32_t row) : Boss(facing, col, row) { Init(file); }

void Michelle::Init(FileHandle file) { ReadBossLine(file, *this); }

int32_t Michelle::Act() {
  if (const UnitRecord* first = FirstUnit()) AnimateBossToward(*this, first->column, first->row);
  // Cells shared by two units' areas are struck once for each of them.
  for (auto unit = g_unitList.begin(); unit != g_unitList.end(); ++unit) {
    const int32_t unitCol = unit->column, unitRow = unit->row;
    SpawnEffect(kMichelleEffect, *g_fieldList, unitCol, unitRow);
    for (int32_t dc = -1; dc <= 1; ++dc) {
      for (int32_t dr = -1; dr <= 1; ++dr) {
        const int32_t col = unitCol + dc, row = unitRow + dr;
        LightCell(g_fieldGrid, 0, col, row);
        const uint32_t flags = GetCellValue(g_fieldGrid, col, row);
        if (flags & kCellUnit) {
          PlayEventScenario(kStruckEvent, g_game.novel);
          const UnitPosition struck = FindUnitAtCell(col, row);
          if (struck != g_unitList.end() && StrikeUnit(*this, *struck, attack, 1)) return 0;
        } else if (flags & kCellEnemy) {
          StrikeEnemyAt(attack, col, row);
        }
        if (flags & kCellObject) {
          const SpecialObjectPosition object = GetSpecialObjectAtCell(col, row);
          if (object == g_specialObjectList.end()) return 0;
          // A torch lit already stays lit: only an unlit one is handed to the torch call,
          // which reports any other cell as holding no torch.
          if (object->kind == kTorchKind && object->subkind == kTorchSubkind && object->state == 0) {
            SetTorchGlow(col, row);
          }
        }
      }
    }
  }
  return 0;
}

bool Michelle::CheckDefeated() { return BeatenByTorches(kMichelleJoined); }

Alec::Alec(int32_t facing, FileHandle file, int32_t col, int32_t row) : Boss(facing, col, row) { Init(file); }

void Alec::Init(FileHandle file) { ReadBossLine(file, *this); }

int32_t Alec::Act() {
  const TableCell* table = tableSet == 0 ? kAlecTable0 : kAlecTable1;
  for (int32_t index = 0; table[index].col != 255 || table[index].row != 255; ++index) {
    const int32_t col = table[index].col, row = table[index].row;
    if (std::find(hitList.begin(), hitList.end(), index) != hitList.end()) continue;
    const uint32_t flags = GetCellValue(g_fieldGrid, col, row);
    if (flags & kCellUnit) {
      hitList.push_back(index);
      SpawnEffect(kAlecEffect, *g_fieldList, col, row);
      LightCell(g_fieldGrid, 0, col, row);
      const UnitPosition unit = FindUnitAtCell(col, row);
      AnimateBossToward(*this, col, row);
      // On with the next cell whether or not the unit fell.
      if (unit != g_unitList.end()) StrikeUnit(*this, *unit, attack, 1);
    } else if (flags & kCellEnemy) {
      SpawnEffect(kAlecEffect, *g_fieldList, col, row);
      AnimateBossToward(*this, col, row);
      hitList.push_back(index);
      StrikeEnemyAt(attack, col, row);
    }
  }
  return 0;
}

bool Alec::CheckDefeated() { return BeatenByTorches(kAlecJoined); }
