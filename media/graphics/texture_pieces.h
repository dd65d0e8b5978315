// How a picture is cut into power-of-two device textures: the sizes along one axis, and
// the pieces of a whole picture.
#pragma once

#include <vector>

#include "media/graphics/graph_record.h"

// Splits a length into texture sizes under the device's maximum texture size. A length
// below 9 is one piece of 8. One piece is made where the device allows it and one is
// wanted (the single-texture setting, oneTexture 1, or a length below the screen width);
// else pieces are placed greedily, largest first. Answers the number of pieces and, when
// sizes is given, writes them there.
int ComputeTexturePieceSizes(int length, int oneTexture, int* sizes);

// The pieces of a width x height picture: the two axes split, then laid out row by row
// (for each height, for each width), each at the sum of the sizes to its left and above.
// On a device that takes square textures only, each piece that is not square is cut into
// squares: the first takes the piece's place, the others go to the end of the list. Every
// piece's used size is its texture size cut at the picture's right and bottom edge.
std::vector<TexturePiece> LayoutTexturePieces(int width, int height, int oneTexture);
