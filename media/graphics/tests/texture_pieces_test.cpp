// How pictures are cut into device textures, and the texture-format kind of a request.

#include <gtest/gtest.h>

#include <vector>

#include "media/graphics/device_seam.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/graph_settings.h"
#include "media/graphics/texture_pieces.h"

namespace {

class TexturePieceTest : public ::testing::Test {
 protected:
  void TearDown() override {
    SetDeviceMaxTextureSize(0);
    SetDeviceSquareTexturesOnly(0);
    g_screenSettings.Width = 0;
    g_graphSettings.SingleTexture = 0;
  }
  static std::vector<int> Sizes(int length, int oneTexture) {
    std::vector<int> sizes(ComputeTexturePieceSizes(length, oneTexture, nullptr));
    ComputeTexturePieceSizes(length, oneTexture, sizes.data());
    return sizes;
  }
};

TEST_F(TexturePieceTest, LengthsSplitIntoPowerOfTwoPieces) {
  struct Case {
    int length, max, oneTexture, screenWidth, single;
    std::vector<int> sizes;
  };
  const Case cases[] = {
      {5, 2048, 0, 640, 0, {8}},
      {8, 2048, 0, 640, 0, {8}},
      {9, 2048, 0, 640, 0, {16}},
      {640, 2048, 1, 640, 0, {1024}},
      {640, 2048, 0, 640, 1, {1024}},
      {640, 2048, 0, 640, 0, {512, 128}},     // not below the screen width: no one-piece rule
      {640, 2048, 0, 800, 0, {1024}},
      {300, 2048, 0, 640, 0, {512}},
      {256, 2048, 0, 200, 0, {256}},
      {640, 256, 0, 640, 0, {256, 256, 128}},
      {300, 256, 0, 640, 0, {256, 32, 16}},   // 256, 32, 8, 8 with the last two merged
      {1000, 512, 0, 640, 0, {512, 512}},     // the rest 232 is above 3/4 of 256: doubled
      {520, 512, 1, 640, 0, {512, 8}},        // one piece would be larger than the device takes
      {100, 0, 0, 640, 0, std::vector<int>(13, 8)},  // no device yet: pieces of 8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.length << " max " << c.max << " one " << c.oneTexture << " screen "
                                    << c.screenWidth << " single " << c.single);
    SetDeviceMaxTextureSize(c.max);
    g_screenSettings.Width = c.screenWidth;
    g_graphSettings.SingleTexture = c.single;
    EXPECT_EQ(Sizes(c.length, c.oneTexture), c.sizes);
  }
}

struct Piece {
  int x, y, textureWidth, textureHeight, usedWidth, usedHeight;
  bool operator==(const Piece&) const = default;
};
void PrintTo(const Piece& p, std::ostream* os) {
  *os << "{" << p.x << "," << p.y << " " << p.textureWidth << "x" << p.textureHeight << " used " << p.usedWidth << "x"
      << p.usedHeight << "}";
}

std::vector<Piece> Layout(int width, int height) {
  std::vector<Piece> out;
  for (const TexturePiece& p : LayoutTexturePieces(width, height, 0)) {
    EXPECT_EQ(p.Texture, nullptr);
    out.push_back({p.X, p.Y, p.TextureWidth, p.TextureHeight, p.UsedWidth, p.UsedHeight});
  }
  return out;
}

// Row by row: for each height, each width.
TEST_F(TexturePieceTest, PiecesAreLaidOutRowByRow) {
  SetDeviceMaxTextureSize(512);
  g_screenSettings.Width = 640;
  // Widths 512, 128, 64 (the last piece doubled to cover a rest of 28); heights 512, 8.
  EXPECT_EQ(Layout(700, 520), (std::vector<Piece>{{0, 0, 512, 512, 512, 512},
                                                  {512, 0, 128, 512, 128, 512},
                                                  {640, 0, 64, 512, 60, 512},
                                                  {0, 512, 512, 8, 512, 8},
                                                  {512, 512, 128, 8, 128, 8},
                                                  {640, 512, 64, 8, 60, 8}}));
}

// On a device of square textures only, a tall piece becomes squares stacked downwards, a
// wide one squares side by side; the first square keeps the piece's place, the others go
// to the end. Squares past the picture's edge hold no pixels.
TEST_F(TexturePieceTest, SquareOnlyDevicesCutPiecesIntoSquares) {
  SetDeviceMaxTextureSize(256);
  SetDeviceSquareTexturesOnly(1);
  g_screenSettings.Width = 640;
  // Widths 256, 32, 16; the height 100 is one piece of 128.
  std::vector<Piece> expected = {{0, 0, 128, 128, 128, 100},  {256, 0, 32, 32, 32, 32},  {288, 0, 16, 16, 12, 16},
                                 {128, 0, 128, 128, 128, 100}, {256, 32, 32, 32, 32, 32}, {256, 64, 32, 32, 32, 32},
                                 {256, 96, 32, 32, 32, 4}};
  for (int k = 1; k < 8; ++k) expected.push_back({288, 16 * k, 16, 16, 12, k < 6 ? 16 : k == 6 ? 4 : 0});
  EXPECT_EQ(Layout(300, 100), expected);
}

TEST_F(TexturePieceTest, FormatKindOfARequest) {
  struct Case {
    int compression, depth, alpha, alphaTest, renderTarget, kind;
  };
  const Case cases[] = {
      {1, 16, 0, 0, 0, 6},  {3, 32, 1, 1, 0, 8},  {5, 32, 0, 0, 1, 10},
      {0, 16, 0, 0, 0, 0},  {0, 32, 0, 0, 0, 1},  {0, 24, 0, 0, 0, 1},
      {0, 16, 1, 0, 0, 2},  {0, 32, 1, 1, 0, 3},  {0, 16, 0, 1, 0, 4},  {0, 32, 0, 1, 0, 5},
      {0, 16, 0, 0, 1, 11}, {0, 32, 0, 0, 1, 12}, {0, 16, 1, 0, 1, 13}, {0, 32, 0, 1, 1, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.compression << " " << c.depth << " " << c.alpha << c.alphaTest
                                    << c.renderTarget);
    GraphFormatRequest request{};
    request.CompressionKind = uint8_t(c.compression);
    request.BitDepth = uint8_t(c.depth);
    request.AlphaChannel = uint8_t(c.alpha);
    request.AlphaTest = uint8_t(c.alphaTest);
    request.RenderTarget = uint8_t(c.renderTarget);
    EXPECT_EQ(TextureFormatKindForRequest(request), c.kind);
  }
}

}  // namespace
