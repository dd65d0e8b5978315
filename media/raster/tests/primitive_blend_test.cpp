// The pixel results of the blend modes for one colour, which the flat triangle, the
// rectangle fill and the line share, and the bright colour, which each of the three
// applies its own way.

#include <cstdint>
#include <functional>
#include <vector>

#include "media/raster/tests/primitive_test_support.h"

namespace {

class FlatBlendTest : public PrimitiveTest {
 protected:
  // Each kernel covers pixel (0, 0) and leaves pixel (3, 3) alone.
  struct Kernel {
    const char* name;
    std::function<void(RasterImgView*, uint32_t)> draw;
  };
  static std::vector<Kernel> Kernels() {
    return {
        {"triangle", [](RasterImgView* v, uint32_t c) { Triangle(v, 0, 0, 3, 0, 0, 3, c); }},
        {"rectangle",
         [](RasterImgView* v, uint32_t c) {
           const QzRect r{0, 0, 2, 2};
           FillRasterImgRect(v, &r, c);
         }},
        {"line", [](RasterImgView* v, uint32_t c) { DrawRasterImgLine(v, 0, 0, 2, 0, c); }},
    };
  }
};

struct ModeCase {
  int kind;
  int mode, param;
  uint32_t colour, dest, expected;
};

// With a white bright colour every kernel gives the same pixel. Channels are written
// (red, green, blue); 32-bit words as 0xAARRGGBB with byte 3 first.
TEST_F(FlatBlendTest, ModesGiveTheSamePixelInEveryKernel) {
  const uint32_t white565 = Rgb565(31, 63, 31);
  const ModeCase cases[] = {
      // 16-bit 565.
      {0, 0, 0, 0x1234, 0xFFFF, 0x1234},
      {0, 1, 255, 0x1234, 0xFFFF, 0x1234},                           // mode 1 at 255 stores
      {0, 1, 0, 0x1234, 0xFFFF, 0xFFFF},                             // mode 1 at 0 draws nothing
      {0, 1, 128, Rgb565(31, 0, 0), 0, Rgb565(15, 0, 0)},            // trunc(128 * 31 / 255)
      {0, 1, 128, 0, Rgb565(31, 63, 31), Rgb565(16, 32, 16)},        // toward zero both ways
      {0, 2, 255, Rgb565(0, 0, 31), Rgb565(0, 0, 1), Rgb565(0, 1, 31)},  // blue's carry into green
      {0, 2, 255, Rgb565(16, 0, 0), Rgb565(16, 0, 0), Rgb565(31, 0, 0)},
      {0, 2, 128, Rgb565(31, 63, 31), 0, Rgb565(15, 31, 15)},        // colour scaled by p / 255
      {0, 2, 0, 0xFFFF, 0x1234, 0x1234},
      {0, 3, 255, Rgb565(0, 0, 1), Rgb565(0, 0, 31), Rgb565(1, 0, 30)},
      {0, 3, 255, Rgb565(0, 0, 1), 0, Rgb565(1, 0, 0)},              // black minus a little: red 1
      {0, 3, 255, white565, white565, Rgb565(1, 0, 0)},
      {0, 3, 255, Rgb565(0, 1, 0), Rgb565(0, 63, 0), Rgb565(1, 62, 0)},
      {0, 3, 0, 0xFFFF, 0x1234, 0x1234},
      {0, 4, 0, white565, white565, Rgb565(30, 62, 30)},             // (d * 31) >> 5, p not read
      {0, 4, 77, Rgb565(16, 32, 16), Rgb565(20, 40, 20), Rgb565(10, 20, 10)},
      {0, 10, 128, 0, 0, Rgb565(15, 31, 15)},                        // toward the inverted colour
      {0, 10, 255, white565, Rgb565(20, 40, 20), 0},
      {0, 10, 0, 0, Rgb565(20, 40, 20), Rgb565(20, 40, 20)},
      {0, 11, 255, white565, white565, Rgb565(30, 62, 30)},          // toward the product
      {0, 11, 128, white565, white565, white565},
      {0, 11, 128, 0, Rgb565(20, 40, 20), Rgb565(10, 20, 10)},
      {0, 11, 0, 0, Rgb565(20, 40, 20), Rgb565(20, 40, 20)},
      // Bits above the 565 word are not part of a 16-bit colour.
      {0, 0, 0, 0xABCD1234, 0xFFFF, 0x1234},
      {0, 1, 128, 0xFFFF0000u | Rgb565(31, 0, 0), 0, Rgb565(15, 0, 0)},
      {0, 2, 255, 0x7FFF0000u | Rgb565(0, 0, 31), Rgb565(0, 0, 1), Rgb565(0, 1, 31)},
      {0, 11, 255, 0xFFFF0000u | white565, white565, Rgb565(30, 62, 30)},
      // 32-bit.
      {1, 0, 0, 0xAB112233, 0x55FFFFFF, 0xAB112233},                 // byte 3 stored too
      {1, 1, 255, 0xAB112233, 0x55FFFFFF, 0xAB112233},
      {1, 1, 0, 0xAB112233, 0x55FFFFFF, 0x55FFFFFF},
      {1, 1, 128, 0x00FFFFFF, 0x55000000, 0x557F7F7F},               // (0 + 255 * 128) >> 8
      {1, 1, 128, 0x00000000, 0x55FFFFFF, 0x557F7F7F},               // floor, not toward zero
      {1, 2, 255, 0x00202020, 0x55F0F0F0, 0x01FFFFFF},               // saturates, byte 3 red carry
      {1, 2, 255, 0x00808080, 0x00808080, 0x01FFFFFF},
      {1, 2, 255, 0x00000000, 0x01FFFFFF, 0x00FFFFFF},
      {1, 2, 255, 0x000000C8, 0x00000064, 0x000001FF},               // blue's carry into green
      {1, 2, 128, 0x00FFFFFF, 0x33000000, 0x00808080},               // scaled by p / 255
      {1, 3, 255, 0x00FFFFFF, 0x55102030, 0x00000000},
      {1, 3, 255, 0x00010101, 0x00102030, 0x0011212F},
      {1, 3, 255, 0x00000000, 0x12345678, 0x00355778},
      {1, 4, 0, 0x00FFFFFF, 0x12345678, 0x12335577},                 // (d * 255) >> 8
      {1, 4, 0, 0x00FFFFFF, 0x12000000, 0x12000000},
      {1, 10, 128, 0x00000000, 0x55000000, 0x557F7F7F},
      {1, 10, 0, 0x00000000, 0x55123456, 0x55123456},
      {1, 11, 255, 0x00808080, 0x66FFFFFF, 0x667F7F7F},
      {1, 11, 0, 0x00808080, 0x66FFFFFF, 0x66FFFFFF},
  };
  for (const Kernel& kernel : Kernels()) {
    for (const ModeCase& c : cases) {
      SCOPED_TRACE(::testing::Message() << kernel.name << " kind " << c.kind << " mode " << c.mode << " param "
                                        << c.param << " colour " << std::hex << c.colour << " over " << c.dest);
      RasterImgView* image = Image(4, 4, c.kind, c.dest);
      SetBlend(c.mode, c.param);
      kernel.draw(image, c.colour);
      EXPECT_EQ(Pixel(image, 0, 0), c.expected);
      EXPECT_EQ(Pixel(image, 3, 3), c.dest);
    }
  }
}

// Modes without an operation, whatever the parameter, draw nothing in any kernel.
TEST_F(FlatBlendTest, ModesWithoutOperationDrawNothing) {
  for (const Kernel& kernel : Kernels()) {
    for (int kind = 0; kind <= 1; ++kind) {
      for (int mode : {-1, 5, 6, 7, 8, 9, 12, 1000, INT32_MIN}) {
        RasterImgView* image = Image(4, 4, kind, 0x1234);
        SetBlend(mode, 128);
        kernel.draw(image, 0xFFFFFF);
        EXPECT_EQ(Pixels(image), std::vector<uint32_t>(16, 0x1234)) << kernel.name << " mode " << mode;
      }
    }
  }
}

// The triangle lights its colour through the product table (/ 255, always); the
// rectangle and the line by bright / 256, and only when the bright colour is not white.
TEST_F(FlatBlendTest, BrightColourPerKernel) {
  struct Case {
    int kind;
    uint32_t bright, colour;
    uint32_t triangle, rectangle, line;
  };
  const Case cases[] = {
      {0, 0xFF0000, 0xFFFF, Rgb565(31, 0, 0), Rgb565(30, 0, 0), Rgb565(30, 0, 0)},
      {1, 0xFF0000, 0x00FFFFFF, 0x00FF0000, 0x00FE0000, 0x00FE0000},
      {0, 0x808080, 0xFFFF, Rgb565(15, 31, 15), Rgb565(15, 31, 15), Rgb565(15, 31, 15)},
      {1, 0x808080, 0x00FFFFFF, 0x00808080, 0x007F7F7F, 0x007F7F7F},
      // One below white already lowers every channel in the rectangle and the line.
      {1, 0xFFFFFE, 0xAA808080, 0xAA80807F, 0xAA7F7F7F, 0xAA7F7F7F},
      {0, 0xFFFFFE, Rgb565(16, 32, 16), Rgb565(16, 32, 15), Rgb565(15, 31, 15), Rgb565(15, 31, 15)},
      // The top byte of the bright word is not read.
      {1, 0xFFFFFFFF, 0x00123456, 0x00123456, 0x00123456, 0x00123456},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " bright " << std::hex << c.bright);
    g_drawState.BrightColor = c.bright;
    const std::vector<Kernel> kernels = Kernels();
    const uint32_t expected[3] = {c.triangle, c.rectangle, c.line};
    for (size_t k = 0; k < kernels.size(); ++k) {
      RasterImgView* image = Image(4, 4, c.kind);
      kernels[k].draw(image, c.colour);
      EXPECT_EQ(Pixel(image, 0, 0), expected[k]) << kernels[k].name;
    }
  }
}

}  // namespace
