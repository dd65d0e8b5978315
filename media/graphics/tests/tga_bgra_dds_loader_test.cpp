/*
 * Tests the TGA, BGRA and DDS image loaders on files built in memory by the fixture builders. Each
 * check wraps a loader and the built bytes in a Loaded helper, which exposes the result (0 for
 * loaded, -1 for refused), the decoded image, and pixel reads through Values() and At(). The
 * helpers Tga24 and Dxt each give a valid base file. Refusal tests change one field of that base
 * per case, and each ends by loading the unchanged base, so every refusal can be traced to its
 * change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/graphics/image_loader.h"
#include "media/graphics/tests/loader_test_support.h"
#include "media/graphics/tests/support/image_fixtures.h"

using fixtures::DdsFixture;
using fixtures::MakeBgra;
using fixtures::MakeDds;
using fixtures::MakeTga;
using fixtures::TgaFixture;
using loadtest::Bytes;
using loadtest::Loaded;

namespace {

// --- TGA ---

TgaFixture Tga24(uint16_t w, uint16_t h, std::vector<uint8_t> data) {
  TgaFixture t;
  // Only the size, the depth and the data are set; every other header field keeps the TgaFixture
  // default, which is why the last check in the refusal test can load this base as it stands.
  t.width = w, t.height = h, t.pixelBits = 24, t.data = data;
  return t;
}

TEST(TgaLoaderTest, UnsupportedOrDamagedHeadersAreRefused) {
  struct Case {
    const char* name;
    TgaFixture fixture;
  };
  std::vector<Case> cases;
  auto add = [&](const char* name, auto change) {
    // A 2 x 2 picture at 24 bits needs exactly 2 * 2 * 3 = 12 bytes, so the base is whole and any
    // refusal comes from the change alone.
    TgaFixture t = Tga24(2, 2, std::vector<uint8_t>(12, 9));
    change(t);
    cases.push_back({name, t});
  };
  add("grey type 3", [](TgaFixture& t) { t.imageType = 3; });
  add("y origin 10", [](TgaFixture& t) { t.yOrigin = 10; });
  add("x origin 1", [](TgaFixture& t) { t.xOrigin = 1; });
  add("width 8193", [](TgaFixture& t) { t.width = 8193; });
  add("height 0", [](TgaFixture& t) { t.height = 0; });
  add("15-bit pixels", [](TgaFixture& t) { t.pixelBits = 15; });
  add("pixel data one byte short", [](TgaFixture& t) { t.data.pop_back(); });
  add("map past 256 entries", [](TgaFixture& t) {
    // The map starts at index 200 and holds 57 entries, so it reaches index 257, past the 256
    // entries that an 8-bit index can address.
    t.imageType = 1, t.colorMapType = 1, t.mapFirst = 200, t.mapLength = 57, t.mapEntryBits = 24, t.pixelBits = 8;
    t.map.assign(57 * 3, 1), t.data.assign(4, 0);
  });
  add("map indices of 16 bits", [](TgaFixture& t) {
    // The map here is present and whole; the 16-bit index size alone causes the refusal. The data
    // is 8 bytes, which is 4 pixels of 2 bytes each.
    t.imageType = 1, t.colorMapType = 1, t.mapLength = 2, t.mapEntryBits = 24, t.pixelBits = 16;
    t.map.assign(6, 1), t.data.assign(8, 0);
  });
  add("colour-mapped without a map", [](TgaFixture& t) { t.imageType = 1, t.mapEntryBits = 24, t.pixelBits = 8; });
  add("map cut short", [](TgaFixture& t) {
    // No map bytes are given and the data is cleared, so the file ends far short of the 200 * 3 =
    // 600 bytes that the declared map needs.
    t.imageType = 1, t.colorMapType = 1, t.mapLength = 200, t.mapEntryBits = 24, t.pixelBits = 8, t.data.clear();
  });
  for (const Case& c : cases) EXPECT_EQ(Loaded(&LoadTgaImage, MakeTga(c.fixture)).result, -1) << c.name;
  EXPECT_EQ(Loaded(&LoadTgaImage, MakeTga(Tga24(2, 2, std::vector<uint8_t>(12, 9)))).result, 0);
}

// Bit 0x20 of the descriptor marks rows stored top-down and bit 0x10 marks pixels stored right to
// left. With neither bit set, the file's first row becomes the picture's bottom row, so A B ends
// up on the second row.
TEST(TgaLoaderTest, DescriptorBitsSetTheOrientation) {
  // Pixels A B / C D in file order.
  const std::vector<uint8_t> data = Bytes({0xA, 0, 0, 0xB, 0, 0, 0xC, 0, 0, 0xD, 0, 0});
  struct Case {
    uint8_t descriptor;
    std::vector<uint32_t> values;
  } cases[] = {
      {0x20, {0xA, 0xB, 0xC, 0xD}},  // top-down, left to right: as read
      {0x00, {0xC, 0xD, 0xA, 0xB}},  // bottom-up
      {0x30, {0xB, 0xA, 0xD, 0xC}},  // right to left
      {0x10, {0xD, 0xC, 0xB, 0xA}},  // both
  };
  for (const Case& c : cases) {
    TgaFixture t = Tga24(2, 2, data);
    t.descriptor = c.descriptor;
    Loaded l(&LoadTgaImage, MakeTga(t));
    ASSERT_EQ(l.result, 0);
    EXPECT_EQ(l.Values(), c.values) << int(c.descriptor);
  }
}

TEST(TgaLoaderTest, PixelFormatsAndRowLength) {
  struct Case {
    uint8_t bits;
    uint32_t red, alpha, unused;
  } cases[] = {{16, 0x7C00, 0, 0x8000}, {24, 0xFF0000, 0, 0}, {32, 0xFF0000, 0xFF000000u, 0}};
  for (const Case& c : cases) {
    TgaFixture t;
    // The data is 3 pixels of bits / 8 bytes each: 6, 9 or 12 bytes. The 24-bit row of 9 bytes is
    // not a multiple of four, which is what the pitch check relies on.
    t.width = 3, t.height = 1, t.pixelBits = c.bits, t.data.assign(3 * c.bits / 8, 0x5A);
    Loaded l(&LoadTgaImage, MakeTga(t));
    ASSERT_EQ(l.result, 0) << int(c.bits);
    EXPECT_EQ(l.image.Pitch, 3 * c.bits / 8);  // not rounded up
    EXPECT_EQ(l.image.Format.BitsPerPixel, c.bits);
    EXPECT_EQ(l.image.Format.RedMask, c.red);
    EXPECT_EQ(l.image.Format.AlphaMask, c.alpha);
    EXPECT_EQ(l.image.Format.UnusedMask, c.unused);
    // Every byte is 0x5A, so the last pixel reads back as 0x5A repeated once for each byte the
    // pixel holds.
    EXPECT_EQ(l.At(2, 0), c.bits == 32 ? 0x5A5A5A5Au : c.bits == 24 ? 0x5A5A5Au : 0x5A5Au);
  }
}

// In a packet header, the top bit 0x80 marks a repeat packet and the low seven bits give the count
// minus one. For example, 0x83 means one value repeated 4 times, and the pixel bytes 1, 2, 3 read
// back as 0x030201.
TEST(TgaLoaderTest, RunLengthPacketsAreCutAtThePictureAndAtTheData) {
  struct Case {
    const char* name;
    uint16_t width;
    std::vector<uint8_t> data;
    std::vector<uint32_t> values;
  } cases[] = {
      {"a repeat packet of four", 4, Bytes({0x83, 1, 2, 3}), {0x030201, 0x030201, 0x030201, 0x030201}},
      {"raw then repeat", 4, Bytes({0x01, 1, 0, 0, 2, 0, 0, 0x81, 7, 0, 0}), {1, 2, 7, 7}},
      {"a packet past the picture", 3, Bytes({0x85, 9, 0, 0, 0x00, 8, 0, 0}), {9, 9, 9}},
      {"data ending inside a raw packet", 4, Bytes({0x03, 5, 0, 0, 6, 0}), {5, 0, 0, 0}},
      {"data ending before a repeated value", 4, Bytes({0x00, 5, 0, 0, 0x82, 6}), {5, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    TgaFixture t = Tga24(c.width, 1, c.data);
    // Type 10 is the run-length form of true colour. Short data still loads with result 0: pixels
    // that no whole value reaches stay 0, for example the cut raw packet writes 5 and leaves the
    // half-given pixel empty.
    t.imageType = 10;
    Loaded l(&LoadTgaImage, MakeTga(t));
    ASSERT_EQ(l.result, 0) << c.name;
    EXPECT_EQ(l.Values(), c.values) << c.name;
  }
}

TEST(TgaLoaderTest, FooterBytesAreNoRunLengthData) {
  TgaFixture t = Tga24(4, 1, Bytes({0x03, 1, 2, 3}));  // a raw packet of 4 with one pixel given
  // The fixture's footer bytes follow the data. They must not be taken as the three pixels that
  // the raw packet of 4 is missing, so those pixels stay 0.
  t.imageType = 10, t.footer = true;
  Loaded l(&LoadTgaImage, MakeTga(t));
  ASSERT_EQ(l.result, 0);
  EXPECT_EQ(l.Values(), (std::vector<uint32_t>{0x030201, 0, 0, 0}));
}

TEST(TgaLoaderTest, ColourMappedPicturesTakeTheirMapEntries) {
  TgaFixture t;
  // The map covers indices 2 to 4, and an index is the map entry at index minus mapFirst. The
  // image id "xy" sits before the map and has to be skipped to find it.
  t.imageType = 1, t.colorMapType = 1, t.mapFirst = 2, t.mapLength = 3, t.mapEntryBits = 24, t.pixelBits = 8;
  t.width = 4, t.height = 1, t.id = "xy";
  t.map = Bytes({0x11, 0x12, 0x13, 0x21, 0x22, 0x23, 0x31, 0x32, 0x33});
  t.data = Bytes({2, 4, 3, 0});
  Loaded plain(&LoadTgaImage, MakeTga(t));
  ASSERT_EQ(plain.result, 0);
  EXPECT_EQ(plain.image.Format.BitsPerPixel, 24);
  // The result takes the map's 24-bit entries, so index 2 gives entry 0 (0x131211), index 4 gives
  // entry 2, and index 3 gives entry 1.
  EXPECT_EQ(plain.Values(), (std::vector<uint32_t>{0x131211, 0x333231, 0x232221, 0}));  // index 0: not in the map

  // Type 9 is the run-length form with map indices: 0x82 repeats index 3 three times, then 0x00 is
  // a raw packet of one pixel, index 4.
  t.imageType = 9, t.data = Bytes({0x82, 3, 0x00, 4});
  Loaded rle(&LoadTgaImage, MakeTga(t));
  ASSERT_EQ(rle.result, 0);
  EXPECT_EQ(rle.Values(), (std::vector<uint32_t>{0x232221, 0x232221, 0x232221, 0x333231}));
}

TEST(TgaLoaderTest, ImageIdAndColourMapOfTrueColourFilesAreSkipped) {
  for (uint8_t type : {2, 10}) {
    // For type 10, the two pixels are preceded by the raw packet header 0x01, a count of 2.
    TgaFixture t = Tga24(2, 1, type == 2 ? Bytes({1, 2, 3, 4, 5, 6}) : Bytes({0x01, 1, 2, 3, 4, 5, 6}));
    t.imageType = type, t.id = "picture", t.colorMapType = 1, t.mapLength = 2, t.mapEntryBits = 15;
    // If the 0xEE map bytes, or the id, were read as pixel data, the values would not match the
    // two pixels expected below.
    t.map = Bytes({0xEE, 0xEE, 0xEE, 0xEE});
    Loaded l(&LoadTgaImage, MakeTga(t));
    ASSERT_EQ(l.result, 0) << int(type);
    EXPECT_EQ(l.Values(), (std::vector<uint32_t>{0x030201, 0x060504})) << int(type);
  }
}

// --- BGRA ---

TEST(BgraLoaderTest, EightAndSixteenBitChannels) {
  // 0x08080808 gives four 8-bit channels, so a 2-pixel row takes 8 bytes and each pixel reads back
  // as its four bytes, little-endian.
  Loaded eight(&LoadBgraImage, MakeBgra(0x08080808, 2, 1, Bytes({1, 2, 3, 4, 5, 6, 7, 8})));
  ASSERT_EQ(eight.result, 0);
  EXPECT_EQ(eight.image.Pitch, 8);
  EXPECT_EQ(eight.image.Format.AlphaMask, 0xFF000000u);
  EXPECT_EQ(eight.Values(), (std::vector<uint32_t>{0x04030201, 0x08070605}));

  // With 16-bit channels, only the second byte of each channel is kept: 1, 0xAA gives 0xAA. The
  // result is one 32-bit pixel per point, so a 1-pixel row has a pitch of 4.
  Loaded sixteen(&LoadBgraImage,
                 MakeBgra(0x10101010, 1, 2, Bytes({1, 0xAA, 2, 0xBB, 3, 0xCC, 4, 0xDD, 9, 1, 9, 2, 9, 3, 9, 4})));
  ASSERT_EQ(sixteen.result, 0);
  EXPECT_EQ(sixteen.image.Pitch, 4);
  EXPECT_EQ(sixteen.Values(), (std::vector<uint32_t>{0xDDCCBBAA, 0x04030201}));
}

TEST(BgraLoaderTest, BadCodesSizesAndShortDataAreRefused) {
  const std::vector<uint8_t> px(8, 1);
  // A code with a channel of 0 bits is refused.
  EXPECT_EQ(Loaded(&LoadBgraImage, MakeBgra(0x08080800, 2, 1, px)).result, -1);
  EXPECT_EQ(Loaded(&LoadBgraImage, MakeBgra(0x08080808, 0, 1, px)).result, -1);
  // A width of 3 needs 12 bytes but only 8 are given; the next line likewise needs 16 bytes at
  // 16-bit channels.
  EXPECT_EQ(Loaded(&LoadBgraImage, MakeBgra(0x08080808, 3, 1, px)).result, -1);
  EXPECT_EQ(Loaded(&LoadBgraImage, MakeBgra(0x10101010, 2, 1, px)).result, -1);
  // Sides of 0x40000000 each give a pixel count of 2^60.
  EXPECT_EQ(Loaded(&LoadBgraImage, MakeBgra(0x08080808, 0x40000000, 0x40000000, px)).result, -1);
  std::string wrongMagic = MakeBgra(0x08080808, 2, 1, px);
  wrongMagic[3] = 'B';
  EXPECT_EQ(Loaded(&LoadBgraImage, wrongMagic).result, -1);
}

// --- DDS ---

DdsFixture Dxt(const char* fourCc, uint32_t w, uint32_t h, uint32_t mips, size_t bytes) {
  DdsFixture d;
  d.fourCc = fourCc, d.width = w, d.height = h, d.mipCount = mips;
  // The mip flag and the caps bit are added only for a nonzero count, so mips 0 builds a file that
  // declares no levels.
  if (mips != 0) d.flags |= fixtures::kDdsMipFlags, d.caps |= fixtures::kDdsMipCaps;
  // Byte i holds i * 7 + 1, so any position in the data can be checked against its expected value.
  for (size_t i = 0; i < bytes; ++i) d.data.push_back(uint8_t(i * 7 + 1));
  return d;
}

// Each level holds max(1, ceil(w / 4)) x max(1, ceil(h / 4)) blocks: a file with exactly
// that many bytes loads whole, one byte less is refused.
TEST(DdsLoaderTest, BlockLevelsHoldWholeBlocksOfEachLevelSize) {
  struct Case {
    const char* fourCc;
    uint32_t w, h, mips;
    size_t total;
    uint32_t mipCount;
  } cases[] = {
      {"DXT1", 64, 64, 7, 2048 + 512 + 128 + 32 + 8 + 8 + 8, 7},
      {"DXT1", 12, 4, 4, 24 + 16 + 8 + 8, 4},
      {"DXT5", 8, 2, 3, 32 + 16 + 16, 3},
      {"DXT3", 6, 6, 1, 4 * 16, 1},
      {"DXT1", 4, 4, 10, 8 * 3, 3},  // more levels than exist: the count stops at 1 x 1
      {"DXT4", 5, 3, 0, 2 * 16, 0},
  };
  // In this example, DXT1 blocks take 8 bytes and DXT3/4/5 blocks take 16. For 64 x 64 with 7
  // levels: 16 x 16 blocks give 2048 bytes, then 512, 128 and 32, and the 4 x 4, 2 x 2 and 1 x 1
  // levels each take one 8-byte block. For 12 x 4, the base level is 3 x 1 blocks, or 24 bytes.
  for (const Case& c : cases) {
    Loaded whole(&LoadDdsImage, MakeDds(Dxt(c.fourCc, c.w, c.h, c.mips, c.total)));
    ASSERT_EQ(whole.result, 0) << c.fourCc << " " << c.w << "x" << c.h;
    EXPECT_EQ(whole.image.MipCount, c.mipCount);
    // Block images report a pitch of 0, and the fourCC's digit becomes BlockKind.
    EXPECT_EQ(whole.image.Pitch, 0);
    EXPECT_EQ(whole.image.Format.BlockKind, uint32_t(c.fourCc[3] - '0'));
    EXPECT_EQ(whole.image.Format.BitsPerPixel, c.fourCc[3] == '1' ? 4 : 8);
    // The last byte still holding its generator value shows that every level's bytes were kept, in
    // order.
    EXPECT_EQ(whole.image.Pixels[c.total - 1], uint8_t((c.total - 1) * 7 + 1));  // the last level's last byte
    EXPECT_EQ(Loaded(&LoadDdsImage, MakeDds(Dxt(c.fourCc, c.w, c.h, c.mips, c.total - 1))).result, -1);
  }
}

TEST(DdsLoaderTest, MipCountNeedsBothFlagAndCaps) {
  // The 32 bytes are exactly the 8 x 8 base level, 2 x 2 blocks of 8 bytes. The count of 4 and the
  // header flag stay set, so the missing caps bit alone brings MipCount to 0.
  DdsFixture d = Dxt("DXT1", 8, 8, 4, 32);
  d.caps = 0x1000 | 0x400000;  // no complex bit
  Loaded l(&LoadDdsImage, MakeDds(d));
  ASSERT_EQ(l.result, 0);
  EXPECT_EQ(l.image.MipCount, 0u);
}

TEST(DdsLoaderTest, BlocksOfAWidthThatIsNoMultipleOfFourExpandInPlace) {
  // 10 x 8 DXT1: three blocks to a row (the third partial), two rows; each block one colour.
  const uint16_t colours[6] = {0x001F, 0x07E0, 0xF800, 0xFFFF, 0x0000, 0x8410};
  // ceil(10 / 4) = 3 blocks across and 2 down give 6 blocks of 8 bytes, filled in row order.
  DdsFixture d = Dxt("DXT1", 10, 8, 0, 0);
  for (uint16_t c : colours) {
    const auto low = uint8_t(c & 0xFF), high = uint8_t(c >> 8);
    // Both 5-6-5 colours equal c and every 2-bit index is 0, so the whole block takes colour c.
    // For example, 0x001F is full blue and expands to 0xFF0000FF.
    const std::vector<uint8_t> block = Bytes({low, high, low, high, 0, 0, 0, 0});
    d.data.insert(d.data.end(), block.begin(), block.end());
  }
  Loaded l(&LoadDdsImage, MakeDds(d));
  ASSERT_EQ(l.result, 0);
  ASSERT_EQ(DecompressDxtBaseImage(&l.image), 0);
  EXPECT_EQ(l.At(0, 0), 0xFF0000FFu);
  EXPECT_EQ(l.At(4, 0), 0xFF00FF00u);
  EXPECT_EQ(l.At(0, 4), 0xFFFFFFFFu);  // the second row starts with the fourth block
  EXPECT_EQ(l.At(7, 7), 0xFF000000u);
  EXPECT_EQ(l.At(9, 7), 0u);  // outside whole blocks
}

TEST(DdsLoaderTest, PlainPixelFormats) {
  struct Case {
    const char* name;
    DdsFixture fixture;
    int bits, pitch;
    uint32_t red, alpha;
    uint32_t first;  // the first pixel's raw value
  };
  // The format is given as a number in place of four letters. Bytes run 0xE0, 0xE1 and so on, so
  // the first 32-bit pixel reads 0xE3E2E1E0.
  auto number = [](uint32_t n, uint32_t w, size_t bytes) {
    DdsFixture d;
    d.fourCc = "", d.fourCcNumber = n, d.width = w, d.height = 1;
    for (size_t i = 0; i < bytes; ++i) d.data.push_back(uint8_t(0xE0 + i));
    return d;
  };
  auto masks = [](uint32_t flags, uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a, size_t bytes) {
    DdsFixture d;
    d.pixelFlags = flags, d.bits = bits, d.width = 1, d.height = 1;
    d.masks[0] = r, d.masks[1] = g, d.masks[2] = b, d.masks[3] = a;
    for (size_t i = 0; i < bytes; ++i) d.data.push_back(uint8_t(0xE0 + i));
    return d;
  };
  DdsFixture pitched = number(21, 3, 16);
  // With flag 0x8 set, the header pitch of 16 is kept, wider than the 12 bytes that 3 pixels of 32
  // bits fill.
  pitched.flags |= 0x8, pitched.pitch = 16;
  DdsFixture narrowPitch = number(21, 3, 12);
  // A header pitch of 4 is shorter than a 12-byte row, so the loaded pitch falls back to the row's
  // width.
  narrowPitch.flags |= 0x8, narrowPitch.pitch = 4;
  // 2 x 2 pixels of 2 bytes make the 8-byte base level, plus 2 bytes for the 1 x 1 level.
  DdsFixture withMips = number(23, 2, 2 * 2 * 2 + 2);
  withMips.height = 2, withMips.flags |= fixtures::kDdsMipFlags, withMips.caps |= fixtures::kDdsMipCaps;
  withMips.mipCount = 2;
  Case cases[] = {
      {"format 21", number(21, 2, 8), 32, 8, 0xFF0000, 0xFF000000u, 0xE3E2E1E0},
      {"format 23", number(23, 2, 4), 16, 4, 0xF800, 0, 0xE1E0},
      {"format 31", number(31, 1, 4), 32, 4, 0x3FF, 0xC0000000u, 0xE3E2E1E0},
      {"format 20", number(20, 1, 3), 24, 3, 0xFF0000, 0, 0xE2E1E0},
      {"header pitch", pitched, 32, 16, 0xFF0000, 0xFF000000u, 0xE3E2E1E0},
      {"header pitch shorter than a row", narrowPitch, 32, 12, 0xFF0000, 0xFF000000u, 0xE3E2E1E0},
      {"plain mip levels", withMips, 16, 4, 0xF800, 0, 0xE1E0},
      {"masks with alpha", masks(0x41, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000u, 4), 32, 4, 0xFF, 0xFF000000u,
       0xE3E2E1E0},
      {"masks without the alpha flag", masks(0x40, 16, 0xF800, 0x7E0, 0x1F, 0xFFFF0000u, 2), 16, 2, 0xF800, 0,
       0xE1E0},
      {"alpha only", masks(0x2, 8, 0, 0, 0, 0xFF, 1), 8, 1, 0, 0xFF, 0xE0},
  };
  for (const Case& c : cases) {
    Loaded l(&LoadDdsImage, MakeDds(c.fixture));
    ASSERT_EQ(l.result, 0) << c.name;
    EXPECT_EQ(l.image.Format.BitsPerPixel, c.bits) << c.name;
    EXPECT_EQ(l.image.Format.BlockKind, 0u) << c.name;
    EXPECT_EQ(l.image.Pitch, c.pitch) << c.name;
    EXPECT_EQ(l.image.Format.RedMask, c.red) << c.name;
    EXPECT_EQ(l.image.Format.AlphaMask, c.alpha) << c.name;
    EXPECT_EQ(l.At(0, 0), c.first) << c.name;
  }
}

TEST(DdsLoaderTest, EightBitPixelsReadThroughAPaletteOfTheirMasks) {
  DdsFixture d;
  // Each byte fills exactly one channel's mask in full, so the palette expands it to 255 in that
  // channel alone.
  d.fourCc = "", d.fourCcNumber = 27, d.width = 3, d.height = 1, d.data = Bytes({0xE0, 0x1C, 0x03});
  Loaded l(&LoadDdsImage, MakeDds(d));
  ASSERT_EQ(l.result, 0);
  int r, g, b, a;
  const int expected[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  for (int x = 0; x < 3; ++x) {
    ASSERT_EQ(GetBaseImagePixel(&l.image, x, 0, &r, &g, &b, &a), 0);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>(expected[x], expected[x] + 3))) << x;
  }
}

TEST(DdsLoaderTest, UnknownFormatsAndBadHeadersAreRefused) {
  struct Case {
    const char* name;
    DdsFixture fixture;
  };
  std::vector<Case> cases;
  auto add = [&](const char* name, auto change) {
    // The base is one DXT1 block of 8 bytes for a 4 x 4 picture.
    DdsFixture d = Dxt("DXT1", 4, 4, 0, 8);
    change(d);
    cases.push_back({name, d});
  };
  add("unknown FourCC", [](DdsFixture& d) { d.fourCc = "ATI2"; });
  // A format number is refused when pixelFlags also holds bits beyond the number's own flag.
  add("format number with more flags", [](DdsFixture& d) { d.fourCc = "", d.fourCcNumber = 21, d.pixelFlags = 0x44; });
  add("format number outside the table", [](DdsFixture& d) { d.fourCc = "", d.fourCcNumber = 50; });
  add("masks of 0 bits", [](DdsFixture& d) { d.pixelFlags = 0x41, d.bits = 0, d.masks[0] = 0xFF; });
  add("masks of 12 bits", [](DdsFixture& d) { d.pixelFlags = 0x41, d.bits = 12, d.masks[0] = 0xF; });
  add("mask past the depth", [](DdsFixture& d) { d.pixelFlags = 0x40, d.bits = 16, d.masks[0] = 0xFF0000; });
  add("no masks", [](DdsFixture& d) { d.pixelFlags = 0x40, d.bits = 32; });
  add("width 0", [](DdsFixture& d) { d.width = 0; });
  // The width is one past kMaxLoadedImageSide.
  add("wider than the limit", [](DdsFixture& d) { d.width = kMaxLoadedImageSide + 1; });
  for (const Case& c : cases) EXPECT_EQ(Loaded(&LoadDdsImage, MakeDds(c.fixture)).result, -1) << c.name;
  std::string magic = MakeDds(Dxt("DXT1", 4, 4, 0, 8));
  // Changing one byte of the file's magic is enough for a refusal, while the unchanged file below
  // loads.
  magic[2] = 'X';
  EXPECT_EQ(Loaded(&LoadDdsImage, magic).result, -1);
  EXPECT_EQ(Loaded(&LoadDdsImage, MakeDds(Dxt("DXT1", 4, 4, 0, 8))).result, 0);
}

}  // namespace
