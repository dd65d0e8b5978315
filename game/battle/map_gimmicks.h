// Map gimmicks: what a special object does when a playable unit arrives on or acts on its
// cell, or an enemy steps on it (item boxes, traps, warps, lasers, regeneration points,
// torches, bridge and faucet switches), and the stage preparation at map load that links
// the switches to what they switch and sets the lasers and faucets going.
#pragma once

#include <cstdint>

#include "game/battle/special_object.h"

struct EnemyRecord;
struct FieldGrid;
struct Game;
struct UnitRecord;

// The unit's gimmick of the object on the cell; trapFlag set when the unit stepped on it,
// clear when it acted on it from elsewhere. A cell without flag 64 does nothing.
void TriggerSpecialObject(FieldGrid& grid, int32_t column, int32_t row, UnitRecord& unit, uint8_t trapFlag);
// The enemy's gimmick of the object on the cell: true when a laser hit an enemy or a trap
// the player set felled this one (either way the enemy may be gone).
bool TriggerSpecialObjectForEnemy(EnemyRecord& enemy, FieldGrid& grid, int32_t column, int32_t row);

// A boss lights the unlit torch on the cell.
void SetTorchGlow(int32_t column, int32_t row);
// The torch switch of that state at (column, row) lights, toggles or leaves the first
// four torches by the map's table (maps 1, 9, 13 and 20), then its sprite flips.
void SwitchTorches(int32_t map, int32_t state, int32_t column, int32_t row);
// The bridge switch at (column, row): on map 8 it raises the piece of its state, on the
// others it toggles the first eight pieces.
void PlaceBridges(int32_t map, int32_t state, int32_t column, int32_t row);
// The faucet switch of that state turns one of the two faucets on and the other off
// (maps 1 and 20).
void SwitchFaucets(int32_t map, int32_t state);
// The faucet's flow runs along its row (direction -1) or its column (1), from its own cell
// to the far edge of the grid bounds: turned on it blocks the floor cells there and douses
// their torches, turned off it frees the cells it blocked.
void SetFaucetFlow(uint8_t on, FieldGrid& grid, SpecialObject& faucet);
// At map load, after PrepareStageObjects: the lasers' and faucets' directions from the
// edge they stand on, the laser beams and the faucets' pictures, the flows of the faucets
// that run.
void PlaceLasersAndFaucets(Game& game);
// At map load, right after the objects are placed: torch switches linked to the torches
// in order when their numbers agree, and every switch numbered within its sort.
void PrepareStageObjects();

// The flow picture a running faucet lays on the cells of its line (layer 4).
constexpr int32_t kFlowPictureKind = 5;
constexpr int32_t kFlowPictureIndex = 0;
