// Items: the party's seven kinds of item, ids 100..106. Six are used up from the command
// menu; item 106 is worn equipment that absorbs wear from the damage its bearer takes and
// is lost when worn out. Items are picked up from item boxes on the map; past three
// held, the player uses or discards until three remain.
#pragma once

#include <cstdint>

#include "media/qzlib.h"

struct StageController;
struct UnitRecord;

constexpr int32_t kFirstItemId = 100;
constexpr int32_t kDurableItemId = 106;
constexpr int32_t kItemKindCount = 7;
constexpr int32_t kNoItem = 107;
// Clicked-button id that opens the item menu to discard.
constexpr int32_t kDiscardMenuButtonId = 10;
// The most of one kind that can be held (its count is shown in two digits). Play never
// comes near it: past three items in all, the player must use or discard.
constexpr int32_t kMostItemsOfAKind = 99;

struct ItemState {
  int32_t held[kItemKindCount]{};  // index = id - 100
  char names[kItemKindCount][32]{};
  uint8_t pickDone = 0;
  uint8_t ready = 0;  // an item has been chosen and may be used
  int32_t durableGauge = 0;  // 0..100
  int32_t chosenItem = kNoItem;
  // The unit at the selected cell when the menu opened. Only compared with the records
  // of the unit list, so a unit that has left it is never touched.
  const UnitRecord* user = nullptr;
  int32_t iconHandles[kItemKindCount]{};  // graph handles, -1 when missing
};

extern ItemState g_itemState;

// One of each item, a full gauge, nothing chosen.
ItemState InitItemCounters();
// The item section of the config file at its position: a "%d," count, then the rows
// (name, index 0..6, picture file, x and y divisions, icon picture number). The rows run
// to the first line that is no item row, whatever the count says; a count that differs
// is reported once with the line, or with the line the file ends on when it ends before
// the rows the count promises. The file is left after the last row read. False when the
// file ends so.
bool ReadItemTable(FileHandle file);
// The held count of item 100..106; -1, reported, for any other id.
int32_t CheckItem(int32_t id);
// Opens the item menu: a button per held item beside the mouse, the worn item's
// disabled.
void AddButton(ItemState& state, StageController& controller);
// The menu's step: a clicked consumable becomes the chosen item and the menu closes.
void PickItemButton(ItemState& state, StageController& controller);
// Uses the chosen item on the menu's user; false for an id that is no item.
bool UseItemEffect(int32_t id, ItemState& state);
// Discards one of the item; while more than three are held the menu opens again.
void ConsumeItem(ItemState& state, int32_t id);
// A unit reached an item box holding the item.
void PickUpItem(int32_t id);
// Wears the durable item by the damage taken: -1 when it wore out, else 0.
int32_t WearDurableItem(int32_t amount);
void RepairDurableItem();
