/*
 * Builds the battle test fixture on top of the sheet world and takes it down again. SetUp runs the
 * sheet world's SetUp first, then clears the battle globals, and TearDown clears them before
 * handing back to the sheet world, so each test starts and ends with empty unit, enemy and
 * parameter lists, a blank class table, no kills, no met kinds and no event flags. CrLf gives the
 * config text the CR LF line ends it is written with.
 */
#include "game/battle/tests/support/battle_world.h"

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "game/battle/enemy.h"
#include "game/battle/range_shapes.h"
#include "game/battle/unit.h"
#include "game/presentation/sprite_sets.h"
#include "game/shell/game.h"

namespace battletest {

namespace {

void ResetBattleState() {
  g_unitList.clear();
  g_enemyList.clear();
  g_enemyParameterList.clear();
  g_grazePattern.clear();
  g_parameterSectionStart = 0;
  for (UnitClassEntry& c : g_unitClassTable) c = UnitClassEntry{};
  g_game.stage.killCounts.clear();
  std::fill(std::begin(g_game.enemyKindsMet), std::end(g_game.enemyKindsMet), 0);
  std::fill(std::begin(g_game.novel.eventFlags), std::end(g_game.novel.eventFlags), 0);
  // Level caps go back to 1, not 0 like the other tables.
  std::fill(std::begin(g_levelCap), std::end(g_levelCap), 1);
}

}  // namespace

std::string CrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    // A CR is put in front of each LF, so "a\nb" becomes "a\r\nb"; an input "\r\n" becomes
    // "\r\r\n".
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

void BattleWorldTest::SetUp() {
  SheetWorldTest::SetUp();
  ResetBattleState();
  WriteSheet("effect/num.png", 10, 2);
}

void BattleWorldTest::TearDown() {
  ResetBattleState();
  SheetWorldTest::TearDown();
}

void BattleWorldTest::WriteConfig(const std::string& lines) {
  std::filesystem::create_directories(dir_.File("data"));
  qztest::WriteWholeFile(dir_.File("data/config.csv"), CrLf(lines));
}

void BattleWorldTest::WriteEnemySheet(int32_t kind) { WriteSheet(g_sharedSpriteSets[kind][kIdlePose]); }

void BattleWorldTest::WriteUnitSheet(int32_t unitClass) { WriteSheet(g_charaSpriteSets[unitClass][kIdlePose]); }

}  // namespace battletest
