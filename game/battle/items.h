// The party's items: the held counts of items 100..106, their names from the config file,
// the durable item's gauge and the item being used. The counts are saved with the game.
#pragma once

#include <cstdint>

#include "game/battle/unit.h"
#include "media/qzlib.h"

constexpr int32_t kItemKindCount = 7;
constexpr int32_t kFirstItemId = 100;
constexpr int32_t kNoItem = 107;

struct ItemState {
  int32_t held[kItemKindCount];  // index = id - 100
  char names[kItemKindCount][32];
  uint8_t pickDone;
  uint8_t ready;           // an item has been chosen and may be used
  int32_t durableGauge;    // item 106's durability, 0..100
  int32_t chosenItem;      // the item being used; 107 for none
  UnitList::iterator user;  // the unit at the selected cell when the item menu opened
};

extern ItemState g_itemState;

// Reads the item section of the open config file: the count, then the rows, each item's
// pictures registered.
void ReadItemTable(FileHandle file);
