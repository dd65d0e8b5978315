// The special-object record: one gimmick of the map that is neither unit nor enemy
// (bridge pieces, item boxes, traps, warps, switches, stairs, torches, lasers, faucets,
// darkness, poles), an element of the global special-object list in placement order.
#pragma once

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

// Where the special-object rows of "data/config.csv" start, as the config reader last
// found it.
extern int32_t g_specialObjectSectionStart;

// Walks the open config file past the first empty line (or to its end) and keeps the
// position there as the start of the special-object rows.
void MarkSpecialObjectSection(FileHandle file);
// Places an object of the kind and subkind on the cell, with its config row.
void AddSpeObj(FieldGrid& grid, int32_t kind, int32_t subkind, int32_t column, int32_t row);
// Whether an object of kind 3, subkind 6 stands on the cell.
bool IsObjectKind3Sub6At(int32_t column, int32_t row);
