// The floor tiles, shared by the map's tile sheets and the pictures that show a map in
// small (the stage pictures, the scenes).
#pragma once

#include "tools/sampledata/canvas.h"

namespace sampledata {

enum class GroundKind { kGrass, kStone, kSnow, kEmber, kCastle };

// Tile n (0..15) of a ground: 32 x 24, the top diamond over an 8-pixel side.
Canvas FloorTile(GroundKind ground, int n);
// The config file of a ground's tile sheet.
const char* FloorTileFile(GroundKind ground);

// Lays an isometric island of w x h tiles whose top vertex's tile sits at (x, y): the
// picture of tile (column, row) comes from pick(column, row).
template <class Pick>
void DrawIsland(Canvas& c, int x, int y, int w, int h, GroundKind ground, Pick pick) {
  for (int row = 0; row < h; ++row)
    for (int col = w - 1; col >= 0; --col)
      c.Paste(FloorTile(ground, pick(col, row)), x + 16 * (col + row) - 16 * (w - 1), y + 8 * (row - col) + 8 * (w - 1));
}

}  // namespace sampledata
