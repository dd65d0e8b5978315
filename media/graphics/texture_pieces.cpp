/*
 * Cuts a picture into power-of-two device textures. ComputeTexturePieceSizes splits one axis under
 * the device's largest texture size, which this file holds. LayoutTexturePieces calls it twice for
 * each axis, once to count the pieces and once to fill them. It then places the pieces row by row,
 * cuts them into squares on a square-only device, and trims each piece's used size to the picture.
 * Both device settings are read at call time, so they must be set before a layout is made.
 */
#include "media/graphics/texture_pieces.h"

#include <algorithm>
#include <cstdint>

#include "media/graphics/device_seam.h"
#include "media/graphics/graph_settings.h"
#include "media/graphics/graphics_system.h"

namespace {

// The device's largest texture side. It is 0 until set, and the split then treats it as 8.
int g_maxTextureSize = 0;
int g_squareTexturesOnly = 0;

// The part of a texture at `start` of `size` that lies inside a picture `length` long.
int32_t UsedPart(int32_t start, int32_t size, int32_t length) {
  // For example, length 300, start 256 and size 64 give 44; a piece lying wholly past the edge
  // gets 0.
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{length} - start, 0, size));
}

}  // namespace

int GetDeviceMaxTextureSize() { return g_maxTextureSize; }
int SetDeviceMaxTextureSize(int size) {
  g_maxTextureSize = size;
  return 0;
}
int GetDeviceSquareTexturesOnly() { return g_squareTexturesOnly; }
int SetDeviceSquareTexturesOnly(int flag) {
  // Any nonzero flag is stored as 1.
  g_squareTexturesOnly = flag != 0 ? 1 : 0;
  return 0;
}

int ComputeTexturePieceSizes(int length, int oneTexture, int* sizes) {
  if (length < 9) {
    if (sizes != nullptr) sizes[0] = 8;
    return 1;
  }
  // No texture is smaller than 8, so a split always ends, even before a device has said
  // how large its textures may be.
  const int max = std::max(GetDeviceMaxTextureSize(), 8);
  // Halved from the maximum until it fits within the length or reaches 8: a maximum of 1024 and a
  // length of 300 give 256.
  int size = max;
  while (size > 8 && size > length) size /= 2;

  int screenWidth = 640;
  QueryScreenSizeDefaulted(&screenWidth, nullptr);
  const bool onePiece = g_graphSettings.SingleTexture != 0 || oneTexture == 1 || length < screenWidth;
  if (onePiece && int64_t{size} * 2 <= max) {
    // With length 300, the 256 falls short, so one piece of 512 is made.
    if (sizes != nullptr) sizes[0] = size >= length ? size : size * 2;
    return 1;
  }

  std::vector<int> pieces;
  int64_t rest = length;
  // With a maximum of 1024 and length 700 (not below a 640 screen): 512 leaves 188, so size halves
  // to 128, leaving 60, then halves to 32, leaving 28. Since 28 exceeds three quarters of 32, that
  // last piece becomes 64, giving 512, 128, 64.
  while (rest > 0) {
    pieces.push_back(size);
    rest -= size;
    if (rest <= 0) break;
    if (rest > int64_t{size} * 3 / 4 && size < max) {
      // Two more pieces would be needed where one twice the size covers the rest.
      pieces.back() = size * 2;
      break;
    }
    while (rest < size && size >= 9) size /= 2;
  }
  const size_t count = pieces.size();
  // The last two pieces, when equal, become one piece of twice the size if the maximum allows it.
  if (count >= 2 && pieces[count - 1] == pieces[count - 2] && int64_t{pieces[count - 1]} * 2 <= max) {
    pieces[count - 2] *= 2;
    pieces.pop_back();
  }
  if (sizes != nullptr) std::copy(pieces.begin(), pieces.end(), sizes);
  return static_cast<int>(pieces.size());
}

std::vector<TexturePiece> LayoutTexturePieces(int width, int height, int oneTexture) {
  std::vector<int> widths(static_cast<size_t>(ComputeTexturePieceSizes(width, oneTexture, nullptr)));
  ComputeTexturePieceSizes(width, oneTexture, widths.data());
  std::vector<int> heights(static_cast<size_t>(ComputeTexturePieceSizes(height, oneTexture, nullptr)));
  ComputeTexturePieceSizes(height, oneTexture, heights.data());

  std::vector<TexturePiece> pieces;
  pieces.reserve(widths.size() * heights.size());
  int32_t y = 0;
  for (int h : heights) {
    int32_t x = 0;
    for (int w : widths) {
      pieces.push_back(TexturePiece{.X = x, .Y = y, .TextureWidth = w, .TextureHeight = h});
      x += w;
    }
    y += h;
  }

  if (GetDeviceSquareTexturesOnly()) {
    const size_t laidOut = pieces.size();
    // Only the pieces laid out before this loop are visited; squares appended inside it are
    // already square. For example, a 256 x 64 piece becomes four squares of 64.
    for (size_t i = 0; i < laidOut; ++i) {
      const TexturePiece piece = pieces[i];
      const int32_t side = std::min(piece.TextureWidth, piece.TextureHeight);
      if (piece.TextureWidth == piece.TextureHeight) continue;
      const bool tall = piece.TextureWidth < piece.TextureHeight;
      const int32_t count = (tall ? piece.TextureHeight : piece.TextureWidth) / side;
      pieces[i].TextureWidth = pieces[i].TextureHeight = side;
      for (int32_t k = 1; k < count; ++k) {
        pieces.push_back(TexturePiece{.X = tall ? piece.X : piece.X + k * side,
                                      .Y = tall ? piece.Y + k * side : piece.Y,
                                      .TextureWidth = side,
                                      .TextureHeight = side});
      }
    }
  }

  for (TexturePiece& piece : pieces) {
    piece.UsedWidth = UsedPart(piece.X, piece.TextureWidth, width);
    piece.UsedHeight = UsedPart(piece.Y, piece.TextureHeight, height);
  }
  return pieces;
}
