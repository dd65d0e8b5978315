// Scene 6, the enemy encyclopedia: the met kinds one at a time, each with its text from
// the scenario engine and, once met in battle, its figure standing beside the text.
#include "game/battle/boss.h"
#include "game/battle/enemy.h"
#include "game/battle/field_grid.h"
#include "game/battle/game_over.h"
#include "game/battle/goal_stairs.h"
#include "game/battle/items.h"
#include "game/battle/map_object.h"
#include "game/presentation/animation.h"
#include "game/presentation/animation_list.h"
#include "game/presentation/sprite_sets.h"
#include "game/shell/backgrounds.h"
#include "game/shell/buttons.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/image_table.h"
#include "game/shell/novel_engine.h"
#include "game/shell/scenes.h"
#include "game/shell/stage_scripts.h"
#include "media/qzlib.h"

namespace {

constexpr int32_t kPreviousId = 100;
constexpr int32_t kNextId = 101;
constexpr int32_t kBackId = 102;
// The arrows stop at the first kind and at the one before the last, as the book has
// always done.
constexpr int32_t kLastBrowsedKind = 25;
// Display enemies stand on the free cell; one stepped off the field stands on a cell
// whose coordinates are one of these.
constexpr int32_t kFreeCell = -1;
constexpr int32_t kOffFieldLow = -10;
constexpr int32_t kOffFieldHigh = 15;
constexpr int32_t kFigureX = 158;
constexpr int32_t kFigureBaseY = 362;

// The dragon's sheet has one picture for every facing.
constexpr int32_t kOneFacingSet = 25;

int32_t g_shownKind = 0;

bool Met(const Game& game, int32_t kind) { return game.enemyKindsMet[kind] != 0; }

int32_t ArrowPicture(int32_t n) {
  const int32_t handle = GetImageHandleByKey(12, 10, -1, n);
  return handle == -1 ? 0 : handle;
}

bool OffField(int32_t v) { return v == kOffFieldLow || v == kOffFieldHigh; }

void ShowKind(Game& game) {
  g_scriptIndex = g_shownKind;
  LoadStageScript(game.novel);
  if (game.enemyKindsMet[g_shownKind] != 1) {
    // A kind met without its portrait: the figure shown before steps away.
    ShowEncyclopediaEnemy(game, 3, kEncyclopediaMoveOff);
    return;
  }
  // The figure shown before steps off and goes; the new one takes the spot and turns
  // round to face the reader.
  ShowEncyclopediaEnemy(game, 3, kEncyclopediaMoveOff);
  ShowEncyclopediaEnemy(game, 0, kEncyclopediaAddEnemy);
  ShowEncyclopediaEnemy(game, 1, 0);
  ShowEncyclopediaEnemy(game, 2, 0);
}

}  // namespace

void ShowEncyclopediaEnemy(Game& game, int32_t directionCode, int32_t flags) {
  FieldGrid& grid = game.grid != nullptr ? *game.grid : g_fieldGrid;
  if (flags & kEncyclopediaAddEnemy) AddEnemy(grid, g_shownKind, 0, kFreeCell, kFreeCell);
  bool enemyFound = false;
  const auto enemy = FindEnemyAtCell(kFreeCell, kFreeCell, &enemyFound);
  uint8_t spriteFound = 0;
  const AnimationPosition sprite = FindCellSprite(game.fieldList, kEnemyLayer, kFreeCell, kFreeCell, &spriteFound);
  if (enemyFound && spriteFound) {
    int height = 0;
    QueryGraphExtent(GetImageHandleByKey(sprite->pictureKind, sprite->pictureIndex, sprite->variant, sprite->frame),
                     nullptr, &height);
    sprite->x = kFigureX;
    sprite->y = kFigureBaseY + height / 2;
    sprite->visible = 1;
    if (directionCode >= 0 && directionCode <= 7) {
      const int32_t facing = FacingOfDirection(directionCode);
      const int32_t kind = sprite->pictureIndex;
      if (kind >= 0 && kind < kSharedSpriteSetCount && kind != kOneFacingSet) {
        sprite->frame = facing * g_sharedSpriteSets[kind][kIdlePose].framesPerFacing;
      }
      sprite->facing = facing;
      enemy->facing = facing;
    }
    if (flags & kEncyclopediaMoveOff) {
      // One cell in the facing's direction: columns run up and to the right, rows down
      // and to the right on the screen.
      const int32_t facing = sprite->facing;
      const bool alongColumn = facing == 0 || facing == 3;
      const bool forward = facing == 0 || facing == 2;
      const int32_t offCell = forward ? kOffFieldHigh : kOffFieldLow;
      const int32_t step = forward ? 15 : -10;
      int32_t column = enemy->column, row = enemy->row;
      if (alongColumn) {
        column = offCell;
        OffsetAnimation(*sprite, step, -step / 2);
      } else {
        row = offCell;
        OffsetAnimation(*sprite, step, step / 2);
      }
      enemy->column = column;
      enemy->row = row;
      sprite->column = column;
      sprite->row = row;
    }
  }
  for (auto it = g_enemyList.begin(); it != g_enemyList.end();) {
    if (OffField(it->column) || OffField(it->row)) {
      const int32_t column = it->column, row = it->row;
      ++it;
      RemoveEnemyAtCell(grid, false, column, row);
      it = g_enemyList.begin();
    } else {
      ++it;
    }
  }
}

void RunEncyclopediaScene(Game& game, bool entering) {
  const uint32_t white = g_standardColours[kWhite];
  if (entering) {
    ShowBackground(6);
    RemoveButtons(5, -1);
    int32_t first = -1;
    for (int32_t kind = 0; kind < kEnemyKindCount && first < 0; ++kind) {
      if (Met(game, kind)) first = kind;
    }
    if (first >= 0) {
      g_shownKind = first;
      ShowKind(game);
      g_buttonList.push_back(MakeButton(2, g_screenHeight / 2, "", kPreviousId, 20, ArrowPicture(0), 1, white));
      g_buttonList.push_back(
          MakeButton(2, g_screenHeight / 2, "", kNextId, g_screenWidth - 20, ArrowPicture(1), 1, white));
    }
    g_buttonList.push_back(MakeButton(3, g_screenHeight - 30, "戻る", kBackId, g_screenWidth / 2, 0, 1, white));
  }
  switch (GetClickedButtonId()) {
    case kPreviousId:
      for (int32_t kind = g_shownKind - 1; kind >= 0; --kind) {
        if (!Met(game, kind)) continue;
        g_shownKind = kind;
        ShowKind(game);
        break;
      }
      break;
    case kNextId:
      for (int32_t kind = g_shownKind + 1; kind <= kLastBrowsedKind; ++kind) {
        if (!Met(game, kind)) continue;
        g_shownKind = kind;
        ShowKind(game);
        break;
      }
      break;
    case kBackId: {
      game.scene = kSceneTitle;
      ResetNovel(game.novel);
      // The figure on show leaves with the book: no display enemy stays in the enemy list.
      FieldGrid& grid = game.grid != nullptr ? *game.grid : g_fieldGrid;
      for (bool found = true; found;) {
        FindEnemyAtCell(kFreeCell, kFreeCell, &found);
        if (found) RemoveEnemyAtCell(grid, false, kFreeCell, kFreeCell);
      }
      break;
    }
    default:
      break;
  }
}
