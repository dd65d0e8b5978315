// Every global of the game, defined here in the order they are built before the program
// starts (and destroyed, in the reverse order, after it ends): the image table, the
// picture cells, the unit, enemy and special-object lists, the buttons, the item
// counters, the field grid, the game object, the enemy parameters, the class table and
// the shared graze shape; then the plain values, which hold no resources. Construction
// follows this order only within one file.
#include "game/battle/command_menu.h"
#include "game/battle/enemy.h"
#include "game/battle/field_grid.h"
#include "game/battle/items.h"
#include "game/battle/range_shapes.h"
#include "game/battle/special_object.h"
#include "game/battle/unit.h"
#include "game/presentation/animation_list.h"
#include "game/shell/buttons.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/image_table.h"
#include "game/shell/mouse.h"
#include "game/shell/stage_scripts.h"

ImageTable g_imageTable;
UnitList g_unitList;
EnemyList g_enemyList;
SpecialObjectList g_specialObjectList;
ButtonList g_buttonList;
ItemState g_itemState = InitItemCounters();
FieldGrid g_fieldGrid;
Game g_game;
EnemyParameterList g_enemyParameterList;
UnitClassEntry g_unitClassTable[kUnitClassCount];
std::vector<CellOffset> g_grazePattern;

int32_t g_levelCap[kCharacterCount];
int32_t g_characterJoined[kCharacterCount];
uint8_t g_bonusUnlocked[kBonusPictureCount];
uint8_t g_savePresent;
int32_t g_trapCounter;
int32_t g_progressWord;

int32_t g_screenWidth;
int32_t g_screenHeight;
int32_t g_gameFont;
int32_t g_playClock;
int32_t g_fieldStepStamp;
uint32_t g_standardColours[kStandardColourCount];
uint8_t g_exitFlag;
uint8_t g_errorFlag;
uint8_t g_mouseTracking;
uint8_t g_commandCancelAllowed = 1;

// The game object's lists, reachable before the game object is built: only their
// addresses are taken here.
AnimationList* g_fieldList = &g_game.fieldList;
AnimationList* g_overlayList = &g_game.overlayList;
AnimationList* g_staticList = &g_game.staticList;
int32_t g_viewOriginX;
int32_t g_viewOriginY;
int32_t g_lastViewOriginX;
int32_t g_lastViewOriginY;

MouseRecord g_mouse;
int32_t g_hoverColumn = 255;
int32_t g_hoverRow = 255;
int32_t g_currentCursor;
uint8_t g_savedArrow;

ButtonGroup g_buttonGroups[kButtonGroupCount];
uint32_t g_openButtonGroups;
ButtonListState g_buttonState;

int32_t g_scriptIndex;
