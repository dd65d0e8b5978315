/*
 * Checks LoadBmpImage on files that MakeBmp builds from a BmpFixture, each read through Loaded,
 * whose result is 0 on success and -1 on refusal and whose Row and Values give the loaded pixels
 * from the top row down. The cases cover row order, 4-bit palette expansion, where the palette
 * sits after information headers of several sizes, and conversion of 1-, 16- and 32-bit and
 * bit-field pixels to 24 bits. They also cover 8- and 4-bit run-length data, including damaged
 * streams, and the headers the loader must refuse.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "media/graphics/image_loader.h"
#include "media/graphics/tests/loader_test_support.h"
#include "media/graphics/tests/support/image_fixtures.h"

using fixtures::BmpFixture;
using fixtures::MakeBmp;
using loadtest::Bytes;
using loadtest::Loaded;

namespace {

TEST(BmpLoaderTest, BottomUpAndTopDownTwentyFourBitsGiveTheSameImage) {
  // Picture rows of 5 pixels (15 bytes, padded to 16 in the file).
  std::vector<std::vector<uint8_t>> rows(3);
  for (int y = 0; y < 3; ++y)
    for (int i = 0; i < 15; ++i) rows[y].push_back(uint8_t(y * 50 + i));
  BmpFixture s;
  // A positive height stores the bottom row first and a negative one the top row first. Both must
  // load into the same top-first rows, with height 3 and pitch 16.
  s.width = 5, s.height = 3, s.pixels = fixtures::PadRows({rows[2], rows[1], rows[0]});
  Loaded bottomUp(&LoadBmpImage, MakeBmp(s));
  s.height = -3, s.pixels = fixtures::PadRows({rows[0], rows[1], rows[2]});
  Loaded topDown(&LoadBmpImage, MakeBmp(s));
  ASSERT_EQ(bottomUp.result, 0);
  ASSERT_EQ(topDown.result, 0);
  for (const Loaded* l : {&bottomUp, &topDown}) {
    EXPECT_EQ(l->image.Width, 5);
    EXPECT_EQ(l->image.Height, 3);
    EXPECT_EQ(l->image.Pitch, 16);
    EXPECT_EQ(l->image.Format.BitsPerPixel, 24);
    for (int y = 0; y < 3; ++y) EXPECT_EQ(l->Row(y), std::string(rows[y].begin(), rows[y].end())) << y;
  }
}

TEST(BmpLoaderTest, FourBitPixelsBecomeOneByteEachWithTheFilePalette) {
  BmpFixture s;
  // Two pixels per byte, high nibble first: 0x12 0x34 0x50 give 1 to 5, and the low nibble of 0x50
  // and the last byte are padding. Five one-byte pixels give pitch 8.
  s.width = 5, s.height = 1, s.bits = 4, s.colorsUsed = 6;
  s.palette = {0x000000, 0x110000, 0x002200, 0x000033, 0x444444, 0x556677};
  s.pixels = Bytes({0x12, 0x34, 0x50, 0});
  Loaded l(&LoadBmpImage, MakeBmp(s));
  ASSERT_EQ(l.result, 0);
  EXPECT_EQ(l.image.Pitch, 8);
  EXPECT_EQ(l.image.Format.BytesPerPixel, 1);
  EXPECT_EQ(l.Values(), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
  // Palette entries come back as blue, green, red, 0, so 0x556677 reads 77 66 55 00.
  const uint8_t* e = l.image.Format.Palette[5];
  EXPECT_EQ((std::vector<int>{e[0], e[1], e[2], e[3]}), (std::vector<int>{0x77, 0x66, 0x55, 0}));
  EXPECT_EQ(l.image.Format.Palette[6][2], 0);  // past the file's entries
}

TEST(BmpLoaderTest, PaletteIsReadAfterTheRealInformationHeader) {
  // The palette starts right after the declared information header, so with each size entry 3 has
  // red 0x70 and entry 1 has blue 0x30.
  for (uint32_t infoSize : {40u, 56u, 108u, 124u}) {
    BmpFixture s;
    s.width = 2, s.height = 1, s.bits = 8, s.infoSize = infoSize, s.colorsUsed = 4;
    s.palette = {0x010203, 0x102030, 0x405060, 0x708090};
    s.pixels = Bytes({1, 3, 0, 0});
    Loaded l(&LoadBmpImage, MakeBmp(s));
    ASSERT_EQ(l.result, 0) << infoSize;
    EXPECT_EQ(l.Values(), (std::vector<uint32_t>{1, 3}));
    EXPECT_EQ(l.image.Format.Palette[3][2], 0x70) << infoSize;
    EXPECT_EQ(l.image.Format.Palette[1][0], 0x30) << infoSize;
  }
}

// The variants converted to 24 bits: each pixel as blue, green, red.
TEST(BmpLoaderTest, VariantsBecomeTwentyFourBitRgb) {
  struct Case {
    const char* name;
    BmpFixture fixture;
    int pitch;
    std::vector<uint32_t> rgb;  // raw 24-bit values, 0xRRGGBB (blue is the first byte)
  };
  // Builds a one-row picture; infoSize defaults to the 40-byte header.
  auto make = [](int w, uint16_t bits, uint32_t compression, std::vector<uint32_t> masks, std::vector<uint8_t> px,
                 uint32_t infoSize = 40) {
    BmpFixture s;
    s.width = w, s.height = 1, s.bits = bits, s.compression = compression, s.masks = masks, s.pixels = px;
    s.infoSize = infoSize;
    return s;
  };
  // 0xB3 0x80 holds the nine bits 1011 0011 1, each 1 choosing palette entry 1 (orange). Nine
  // 3-byte pixels make 27 bytes, padded to pitch 28.
  BmpFixture oneBit = make(9, 1, 0, {}, Bytes({0xB3, 0x80, 0, 0}));
  oneBit.palette = {0x000000, 0xFF8000};
  const uint32_t kOrange = 0xFF8000;
  // The plain 32-bit case drops each pixel's fourth byte; with fields the masks alone decide which
  // byte is red, so bytes 10 20 30 read 0x0A141E.
  Case cases[] = {
      {"1 bit", oneBit, 28, {kOrange, 0, kOrange, kOrange, 0, 0, kOrange, kOrange, kOrange}},
      {"16 bits 5:5:5", make(3, 16, 0, {}, Bytes({0xFF, 0x7F, 0x1F, 0x00, 0x10, 0x42, 0, 0})), 12,
       {0xFFFFFF, 0x0000FF, 0x838383}},
      {"16 bits 5:6:5 fields", make(3, 16, 3, {0xF800, 0x7E0, 0x1F}, Bytes({0x00, 0xF8, 0xE0, 0x07, 0x10, 0, 0, 0})),
       12, {0xFF0000, 0x00FF00, 0x000083}},
      {"16 bits 4:4:4 fields, long header",
       make(1, 16, 3, {0xF00, 0xF0, 0xF}, Bytes({0x84, 0x0F, 0, 0}), 124), 4, {0xFF8844}},
      {"32 bits", make(2, 32, 0, {}, Bytes({10, 20, 30, 99, 1, 2, 3, 4})), 8, {0x1E140A, 0x030201}},
      {"32 bits fields, red low", make(1, 32, 3, {0xFF, 0xFF00, 0xFF0000}, Bytes({10, 20, 30, 0})), 4, {0x0A141E}},
      {"32 bits, 10-bit fields", make(1, 32, 3, {0x3FF00000, 0xFFC00, 0x3FF}, Bytes({0x01, 0x00, 0xF8, 0x3F})), 4,
       {0xFF8000}},
  };
  // Whatever the source depth, the result is 24 bits with red in the top byte and the same width.
  // Each row pads to a multiple of 4, so 3 pixels take 9 bytes and pitch 12.
  for (Case& c : cases) {
    Loaded l(&LoadBmpImage, MakeBmp(c.fixture));
    ASSERT_EQ(l.result, 0) << c.name;
    EXPECT_EQ(l.image.Format.BitsPerPixel, 24) << c.name;
    EXPECT_EQ(l.image.Format.RedMask, 0xFF0000u) << c.name;
    EXPECT_EQ(l.image.Pitch, c.pitch) << c.name;
    EXPECT_EQ(l.image.Width, c.fixture.width) << c.name;
    EXPECT_EQ(l.Values(), c.rgb) << c.name;
  }
}

TEST(BmpLoaderTest, RunLengthEightAndFourBits) {
  BmpFixture rle8;
  // Run-length data also starts with the bottom row: 7 7 7 1 2 3. The delta moves from the start
  // of the middle row two right and one row up the picture, so 9 9 land in the top row at columns
  // 2 and 3. Pixels never written stay 0.
  rle8.width = 6, rle8.height = 3, rle8.bits = 8, rle8.compression = 1, rle8.palette = {0, 0x00FF00}, rle8.colorsUsed = 2;
  rle8.pixels = Bytes({3, 7,                 // a run of three 7s
                       0, 3, 1, 2, 3, 0,     // three bytes as they stand, then padding
                       0, 0,                 // end of line
                       0, 2, 2, 1,           // two right, one down
                       2, 9, 0, 1});         // two 9s, end of picture
  Loaded a(&LoadBmpImage, MakeBmp(rle8));
  ASSERT_EQ(a.result, 0);
  EXPECT_EQ(a.image.Pitch, 8);
  EXPECT_EQ(a.image.Format.Palette[1][1], 0xFF);
  EXPECT_EQ(a.Values(), (std::vector<uint32_t>{0, 0, 9, 9, 0, 0,  //
                                               0, 0, 0, 0, 0, 0,  //
                                               7, 7, 7, 1, 2, 3}));

  BmpFixture rle4;
  // A 4-bit run alternates the two nibbles of its byte, and each pixel widens to one byte, so the
  // 8-pixel rows have pitch 8.
  rle4.width = 8, rle4.height = 2, rle4.bits = 4, rle4.compression = 2, rle4.palette.assign(16, 0);
  rle4.pixels = Bytes({5, 0x12,            // 1 2 1 2 1
                       0, 3, 0x34, 0x50,   // three nibbles: 3 4 5
                       0, 0, 4, 0xAB, 0, 1});
  Loaded b(&LoadBmpImage, MakeBmp(rle4));
  ASSERT_EQ(b.result, 0);
  EXPECT_EQ(b.image.Pitch, 8);
  EXPECT_EQ(b.Values(), (std::vector<uint32_t>{10, 11, 10, 11, 0, 0, 0, 0,  //
                                               1, 2, 1, 2, 1, 3, 4, 5}));
}

// Damaged run-length data stays inside the picture and inside the data.
TEST(BmpLoaderTest, MalformedRunLengthDataStaysInBounds) {
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
    std::vector<uint32_t> values;  // 4 x 2, top-down (the bottom row is the file's first)
  } cases[] = {
      {"run past the row, delta past the picture", Bytes({255, 5, 0, 2, 255, 255, 3, 6}), {0, 0, 0, 0, 5, 5, 5, 5}},
      {"absolute run longer than the data", Bytes({1, 4, 0, 16, 1, 2}), {0, 0, 0, 0, 4, 0, 0, 0}},
      {"lines past the last row", Bytes({0, 0, 0, 0, 0, 0, 2, 8}), {0, 0, 0, 0, 0, 0, 0, 0}},
      {"data ends inside a pair", Bytes({2, 3, 5}), {0, 0, 0, 0, 3, 3, 0, 0}},
  };
  // Each stream fills a 4 by 2 picture and still loads. A run of 255 fills only its row's four
  // pixels, and nothing after a delta past the picture is written. An absolute run needing 16
  // bytes with 2 left writes none, runs after end-of-lines past the last row are dropped, and a
  // byte missing its partner is ignored.
  for (const Case& c : cases) {
    BmpFixture s;
    s.width = 4, s.height = 2, s.bits = 8, s.compression = 1, s.pixels = c.data;
    s.palette = {0}, s.colorsUsed = 1;
    Loaded l(&LoadBmpImage, MakeBmp(s));
    ASSERT_EQ(l.result, 0) << c.name;
    EXPECT_EQ(l.Values(), c.values) << c.name;
  }
}

TEST(BmpLoaderTest, BadHeadersAndShortDataAreRefused) {
  // A valid 4 by 4, 24-bit picture: 12 bytes a row and 48 in all.
  auto base = [] {
    BmpFixture s;
    s.width = 4, s.height = 4, s.bits = 24, s.pixels = std::vector<uint8_t>(48, 7);
    return s;
  };
  struct Case {
    const char* name;
    BmpFixture fixture;
  };
  std::vector<Case> cases;
  // Each case starts from a fresh base and applies exactly one change.
  auto add = [&](const char* name, auto change) {
    BmpFixture s = base();
    change(s);
    cases.push_back({name, s});
  };
  add("width times bits overflows", [](BmpFixture& s) { s.width = 0x7FFFFFFF, s.bits = 32; });
  add("smallest height", [](BmpFixture& s) { s.height = INT32_MIN; });
  add("width 0", [](BmpFixture& s) { s.width = 0; });
  add("height 0", [](BmpFixture& s) { s.height = 0; });
  add("wider than the limit", [](BmpFixture& s) {
    s.width = kMaxLoadedImageSide + 1, s.height = 1, s.pixels.assign(size_t(s.width) * 3 + 1, 0);
  });
  // 47 bytes leave the last row one byte short.
  add("one byte of pixels short", [](BmpFixture& s) { s.pixels.resize(47); });
  add("information header of 12 bytes", [](BmpFixture& s) { s.infoSize = 12; });
  add("embedded compression", [](BmpFixture& s) { s.compression = 4; });
  add("run-length 8 with 24 bits", [](BmpFixture& s) { s.compression = 1; });
  add("bit fields of 24 bits", [](BmpFixture& s) { s.compression = 3, s.masks = {0xFF0000, 0xFF00, 0xFF}; });
  add("bit fields all zero", [](BmpFixture& s) { s.bits = 16, s.compression = 3, s.masks = {0, 0, 0}; });
  add("bit field in two runs", [](BmpFixture& s) { s.bits = 16, s.compression = 3, s.masks = {0xF0F0, 0xF, 0}; });
  add("bit field past 16 bits", [](BmpFixture& s) { s.bits = 16, s.compression = 3, s.masks = {0x1F0000, 0x3E0, 0x1F}; });
  add("two bits per pixel", [](BmpFixture& s) { s.bits = 2; });
  add("palette cut short", [](BmpFixture& s) {
    s.width = 1, s.height = 1, s.bits = 8, s.palette = {0, 0}, s.pixels = {0, 0, 0, 0};
  });
  for (const Case& c : cases) {
    Loaded l(&LoadBmpImage, MakeBmp(c.fixture));
    EXPECT_EQ(l.result, -1) << c.name;
  }
  // Byte 1 is the second byte of the file signature.
  std::string notBmp = MakeBmp(base());
  notBmp[1] = 'X';
  EXPECT_EQ(Loaded(&LoadBmpImage, notBmp).result, -1);
  std::string offsetPastEnd = MakeBmp(base());
  offsetPastEnd[11] = 0x10;  // pixel data said to start at 4096 + 54
  EXPECT_EQ(Loaded(&LoadBmpImage, offsetPastEnd).result, -1);
  // The unchanged base must load, so each refusal above comes from its one change.
  EXPECT_EQ(Loaded(&LoadBmpImage, MakeBmp(base())).result, 0);
}

}  // namespace
