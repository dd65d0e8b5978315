// The field grid: the map of one stage, 15 by 15 cells, each with its screen point and a
// word of flag bits, the bounds of the part of the grid that the map uses, the cells lit
// for a number of turns, and the stage controller that last centred the view on it.
//
// The stage is played in the dark: a cell is lit while something that carries light
// stands on it or lights it. Lighting brightens the floor sprite and reveals the enemy,
// object and decoration sprites of the cell; darkening dims the floor and hides what
// should not be seen.
#pragma once

#include <cstdint>
#include <list>

struct StageController;

constexpr int32_t kGridSize = 15;
constexpr int32_t kGridCellCount = kGridSize * kGridSize;

// Cell flag bits. The map file gives the low bits; the battle rules change them.
constexpr uint32_t kCellFloor = 1;
constexpr uint32_t kCellBlocked = 2;
constexpr uint32_t kCellUnit = 4;
constexpr uint32_t kCellEnemy = 8;
constexpr uint32_t kCellObject = 64;
constexpr uint32_t kCellDecoration = 128;
constexpr uint32_t kCellUnlit = 256;
// The value of a cell that does not belong to the map: unlit and nothing else.
constexpr uint32_t kEmptyCell = kCellUnlit;

// The layers of the field sprites that the lighting reaches.
constexpr int32_t kFloorLayer = 2;
constexpr int32_t kObjectLayer = 5;
constexpr int32_t kDecorationLayer = 7;
constexpr int32_t kEnemyLayer = 8;

// A cell lit for a number of turn ends.
struct TimedCell {
  int32_t column;
  int32_t row;
  int32_t counter;
};

struct FieldCell {
  int32_t x;  // screen pixels
  int32_t y;
  uint32_t flags;
};

struct CellPoint {
  int32_t x;
  int32_t y;
};

struct FieldGrid {
  std::list<TimedCell> timedCells;  // in insertion order, a cell at most once
  FieldCell cells[kGridCellCount];  // row-major: cell (c, r) is r × 15 + c
  int32_t minimumColumn = 0;
  int32_t minimumRow = 0;
  int32_t maximumColumn = 0;
  int32_t maximumRow = 0;
  StageController* owner = nullptr;  // not owned

  FieldGrid();
};

extern FieldGrid g_fieldGrid;

// The view origin in screen pixels: the current one, and the one the cells' screen points
// were last computed from.
extern int32_t g_viewOriginX;
extern int32_t g_viewOriginY;
extern int32_t g_lastViewOriginX;
extern int32_t g_lastViewOriginY;

// An empty grid: no timed cells, every cell {0, 0, 256}, bounds 0, 0, 0, 0.
FieldGrid ConstructFieldGrid();

// The screen point of cell (c, r) for an origin: columns run up and to the right, rows
// down and to the right, 16 pixels across and 8 up or down per step.
CellPoint CellPointFromOrigin(int32_t originX, int32_t originY, int32_t column, int32_t row);
// The cell's stored point; a cell outside the grid (the parked hover pointer at
// (255, 255), a sprite off the field) gets the point its coordinates give from the origin
// the stored points were computed from.
CellPoint CellScreenPoint(const FieldGrid& grid, int32_t column, int32_t row);
bool IsCellInGrid(int32_t column, int32_t row);

// Centres the view without an owner and marks every cell empty; screen points, bounds and
// timed cells stay.
void ResetGrid(FieldGrid& grid);
void CentreFieldView(StageController* owner, FieldGrid& grid);
// Moves the field sprites and the cells' points to the current origin when it has moved.
void ApplyViewOriginChange(FieldGrid& grid, StageController& controller);

// The cell's flags; 0 outside the bounds, so that every flag test there fails.
uint32_t GetCellValue(const FieldGrid& grid, int32_t column, int32_t row);
void LightCell(FieldGrid& grid, uint8_t keepOffList, int32_t column, int32_t row);
// Darkens a listed cell and hides what stands on it; false when the cell must stay lit.
bool UnlistCell(FieldGrid& grid, int32_t column, int32_t row);
bool IsCellListed(const FieldGrid& grid, int32_t column, int32_t row);
// The end-of-turn step of the timed cells.
void CountDownListedCells(FieldGrid& grid);
void UnlistAllCells(FieldGrid& grid);
void ComputeGridBounds(FieldGrid& grid);

using TimedCellPosition = std::list<TimedCell>::iterator;
// The first entry from `first` with that column and row, or `last`.
TimedCellPosition ScanCellRange(TimedCellPosition first, TimedCellPosition last, int32_t column, int32_t row);
TimedCellPosition FindCellInList(std::list<TimedCell>& cells, int32_t column, int32_t row);

// A diamond over the cell in standard colour 0..4 at alpha 150; nothing for (255, 255).
void DrawCellDiamond(const FieldGrid& grid, int32_t colour, int32_t column, int32_t row);
