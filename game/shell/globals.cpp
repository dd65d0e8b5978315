// Every global of the game, defined here in the order they are built before the program
// starts (and destroyed, in the reverse order, after it ends): the image table, the
// picture cells, the unit, enemy and special-object lists, the buttons, the item
// counters, the field grid, the game object, the enemy parameters; then the plain values,
// which hold no resources. Construction follows this order only within one file.
#include "game/battle/unit.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/image_table.h"
#include "game/shell/mouse.h"
#include "game/shell/stage_scripts.h"

ImageTable g_imageTable;
UnitList g_unitList;
Game g_game;

int32_t g_levelCap[kCharacterCount];
int32_t g_characterJoined[kCharacterCount];
uint8_t g_bonusUnlocked[kBonusPictureCount];
uint8_t g_savePresent;
int32_t g_trapCounter;

int32_t g_screenWidth;
int32_t g_screenHeight;
int32_t g_gameFont;
int32_t g_playClock;
int32_t g_fieldStepStamp;
uint32_t g_standardColours[kStandardColourCount];
uint8_t g_exitFlag;
uint8_t g_errorFlag;
uint8_t g_mouseTracking;

MouseRecord g_mouse;
int32_t g_hoverColumn = 255;
int32_t g_hoverRow = 255;
int32_t g_currentCursor;
uint8_t g_savedArrow;

int32_t g_scriptIndex;
