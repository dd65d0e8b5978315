// The special-object record: one gimmick of the map that is neither unit nor enemy
// (bridge pieces, item boxes, traps, warps, switches, stairs, torches, lasers, faucets,
// darkness, poles), an element of the global special-object list in placement order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <list>

#include "media/qzlib.h"

struct FieldGrid;

struct SpecialObject {
  int32_t column = 0, row = 0;
  char name[16]{};  // the first column of the object's config row
  // Goal stairs, bridge pieces, torches: 1 open, raised, lit. Switches: the index among
  // their sort. The open damage trap: its damage.
  int32_t state = 0;
  // Lasers and faucets: the line's direction (-1 row, 1 column, 0 either); torches: 1
  // when linked to a switch.
  int32_t workValue = 0;
  int32_t kind = 0;           // 1..6
  int32_t subkind = 0;        // kind 2: the item id
  int32_t configSubkind = 0;  // the subkind as the map file gives it
  // Warps: the paired warp's cell; torch switches: the torch's.
  int32_t partnerColumn = 0, partnerRow = 0;
  int32_t words[2]{};
  uint8_t pending = 0;  // set whenever the object is triggered
};

using SpecialObjectList = std::list<SpecialObject>;
using SpecialObjectPosition = SpecialObjectList::iterator;

extern SpecialObjectList g_specialObjectList;

// Where the rows of the special objects begin in "data/config.csv": the position after
// the first empty line that follows the enemy parameter rows, kept by the config reader.
extern int32_t g_specialObjectSectionStart;

// Reads lines until an empty one (or the end of the file) and keeps the position after
// it as the start of the special-object rows; the lines before it are the enemy
// parameter rows, which it counts.
void MarkSpecialObjectSection(FileHandle file);

// Whether some kind of object reads the row that lies `row` rows after the section start
// (row 0 is read by none).
bool IsSpecialObjectRowRead(int32_t row);
// Reads the row at the file's position as AddSpeObj reads its row, through the library's
// formatted reader: the number of values it assigns, 6 for a whole row.
int ReadSpecialObjectRowValues(FileHandle file);
constexpr int kSpecialObjectRowValues = 6;

// Places an object of the kind and subkind on the cell: flag 64, the record with its row
// of "data/config.csv", the pairing of warps and the object's sprite.
void AddSpeObj(FieldGrid& grid, int32_t kind, int32_t subkind, int32_t column, int32_t row);

// A search key that holds only a cell.
struct CellKey {
  int32_t column, row;
};

// The first record from `first` on the key's cell, or `last`. Serves every list whose
// records carry a column and a row.
template <typename Position, typename Key>
Position FindAtCell(Position first, Position last, const Key& key) {
  return std::find_if(first, last, [&](const auto& record) {
    return record.column == key.column && record.row == key.row;
  });
}

// The first object on the cell; the end, with the message shown, when there is none.
SpecialObjectPosition GetSpecialObjectAtCell(int32_t column, int32_t row);
// On a cell of the map (value not 0): its object sprite, flag 64 and the first object
// there go.
void RemoveSpecialObjectAtCell(FieldGrid& grid, int32_t column, int32_t row);
// The first object triggered since it was last taken, its pending flag cleared; the end
// when none is.
SpecialObjectPosition TakeFlaggedSpecialObject();
bool IsObjectKind3Sub6At(int32_t column, int32_t row);
// Torches not yet lit.
int32_t CountBossObjectsLeft();
// Darkness objects still on the map.
int32_t CountBossObjectsSub7();

// The sorts of objects that the gimmicks search the list for.
bool IsBridgePiece(const SpecialObject& object);
bool IsTorch(const SpecialObject& object);
bool IsLaser(const SpecialObject& object);
bool IsBridgeSwitch(const SpecialObject& object);
bool IsLaserSwitch(const SpecialObject& object);
