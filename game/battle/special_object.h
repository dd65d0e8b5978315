// The special-object record: one gimmick of the map that is neither unit nor enemy
// (bridge pieces, item boxes, traps, warps, switches, stairs, torches, lasers, faucets,
// darkness, poles), an element of the global special-object list in placement order.
#pragma once

#include <cstdint>
#include <list>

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
