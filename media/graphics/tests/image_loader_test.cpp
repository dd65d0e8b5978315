#include "media/graphics/image_loader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <zlib.h>

#include <fstream>
#include <iterator>

#include "media/core/file_access.h"
#include "media/core/memory.h"
#include "media/platform/clock.h"
#include "media/graphics/tests/image_test_support.h"
#include "media/graphics/tests/loader_test_support.h"
#include "media/graphics/tests/support/image_fixtures.h"
#include "testing/log_capture.h"
#include "testing/temp_dir.h"

using loadtest::Loaded;

namespace {

ImageLoaderFunction LoaderOfFolder(const std::string& name) {
  static const std::map<std::string, ImageLoaderFunction> loaders = {
      {"bmp", &LoadBmpImage}, {"tga", &LoadTgaImage}, {"bgra", &LoadBgraImage},
      {"dds", &LoadDdsImage}, {"png", &LoadPngImage}, {"jpeg", &LoadJpegImage},
  };
  return loaders.at(name.substr(0, name.find('/')));
}

bool Valid(const fixtures::CorpusFile& file) { return file.name.find("/ok_") != std::string::npos; }

bool SameImage(const BaseImage& a, const BaseImage& b) {
  if (std::memcmp(&a.Format, &b.Format, sizeof a.Format) != 0 || a.Width != b.Width || a.Height != b.Height ||
      a.Pitch != b.Pitch || a.MipCount != b.MipCount) {
    return false;
  }
  const size_t rowBytes = a.Format.BlockKind != 0 ? 8 : size_t(a.Width) * a.Format.BytesPerPixel;
  const int rows = a.Format.BlockKind != 0 ? 1 : a.Height;
  for (int y = 0; y < rows; ++y) {
    if (std::memcmp(a.Pixels + size_t(y) * a.Pitch, b.Pixels + size_t(y) * b.Pitch, rowBytes) != 0) return false;
  }
  return true;
}

// Every valid picture of the corpus loads through the table exactly as its own loader
// loads it: no loader tried earlier takes another format's file.
TEST(ImageLoaderTableTest, EveryFormatIsTakenByItsOwnLoader) {
  for (const fixtures::CorpusFile& file : fixtures::LoaderCorpus()) {
    if (!Valid(file)) continue;
    Loaded own(LoaderOfFolder(file.name), file.bytes);
    Loaded table(nullptr, file.bytes);
    ASSERT_EQ(own.result, 0) << file.name;
    ASSERT_EQ(table.result, 0) << file.name;
    EXPECT_TRUE(SameImage(own.image, table.image)) << file.name;
  }
}

TEST(ImageLoaderTableTest, DataNoLoaderAcceptsLeavesTheRecordAlone) {
  const std::string junk[] = {std::string(), std::string("BM"), std::string(300, '\x11'),
                              std::string("\xFF\xD8\xFF\xE0 not really", 14), std::string("DDS  short")};
  for (const std::string& bytes : junk) {
    BaseImage image;
    std::memset(&image, 0x5A, sizeof image);
    const BaseImage before = image;
    EXPECT_EQ(LoadSingleBaseImage(nullptr, bytes.data(), bytes.size(), 1, &image, 0), -1) << bytes.size();
    EXPECT_EQ(std::memcmp(&image, &before, sizeof image), 0) << bytes.size();
  }
  BaseImage image{};
  EXPECT_EQ(LoadSingleBaseImage(nullptr, nullptr, 5, 1, &image, 0), -1);
  EXPECT_EQ(LoadSingleBaseImage(nullptr, nullptr, 0, 0, &image, 0), -1);
}

// Each allocation of a load fails in turn: the load answers -1, leaves the record alone
// and frees everything it took; the first load that meets no failure succeeds.
TEST(ImageLoaderTableTest, AllocationFailuresAreCleanedUp) {
  for (const fixtures::CorpusFile& file : fixtures::LoaderCorpus()) {
    if (!Valid(file)) continue;
    const int live = GetTrackedLiveCount();
    int failures = 0;
    for (int successes = 0;; ++successes) {
      ASSERT_LT(successes, 20) << file.name;
      BaseImage image;
      std::memset(&image, 0x5A, sizeof image);
      const BaseImage before = image;
      FailTrackedAllocationForTest(successes);
      const int result = LoadSingleBaseImage(nullptr, file.bytes.data(), file.bytes.size(), 1, &image, 1);
      FailTrackedAllocationForTest(-1);
      if (result == 0) {
        ReleaseBaseImage(&image);
        EXPECT_EQ(GetTrackedLiveCount(), live) << file.name;
        break;
      }
      ++failures;
      EXPECT_EQ(std::memcmp(&image, &before, sizeof image), 0) << file.name << " " << successes;
      EXPECT_EQ(GetTrackedLiveCount(), live) << file.name << " " << successes;
    }
    EXPECT_GE(failures, 3) << file.name;  // stream, pixels, mirrored pixels at least
  }
}

// --- files, alpha images and mirroring ---

class ImageFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetFileFunctionTable(nullptr);
    cwd_ = std::make_unique<qztest::ScopedCurrentDir>(dir_.path());
  }
  void TearDown() override { cwd_.reset(); }
  void Write(const std::string& name, const std::string& bytes) { qztest::WriteWholeFile(dir_.File(name), bytes); }

  qztest::TempDir dir_;
  std::unique_ptr<qztest::ScopedCurrentDir> cwd_;
};

// A 3 x 2 RGB picture and a 3 x 2 grey one.
std::string ColourPng() {
  fixtures::PngFixture p;
  p.width = 3, p.height = 2, p.rows = {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15, 16, 17, 18}};
  return fixtures::EncodePng(p);
}
std::string GreyBmp() {
  fixtures::BmpFixture s;
  s.width = 3, s.height = -2, s.bits = 8, s.colorsUsed = 1, s.palette = {0xFFFFFF};
  s.pixels = {0, 50, 100, 0, 150, 200, 250, 0};
  return fixtures::MakeBmp(s);
}

TEST_F(ImageFileTest, FilesAndMemoryBlocksLoadAlike) {
  Write("Pic.png", ColourPng());
  BaseImage fromFile{};
  ASSERT_EQ(LoadSingleBaseImage("ui\\PIC.PNG", nullptr, 0, 0, &fromFile, 0), -1);  // no such folder
  ASSERT_EQ(LoadSingleBaseImage("pic.PNG", nullptr, 0, 0, &fromFile, 0), 0);
  Loaded fromMemory(nullptr, ColourPng());
  ASSERT_EQ(fromMemory.result, 0);
  EXPECT_TRUE(SameImage(fromFile, fromMemory.image));
  ReleaseBaseImage(&fromFile);
  Write("bad.png", "not a picture");
  BaseImage image{};
  EXPECT_EQ(LoadSingleBaseImage("bad.png", nullptr, 0, 0, &image, 0), -1);
  EXPECT_EQ(LoadSingleBaseImage("missing.png", nullptr, 0, 0, &image, 0), -1);
  EXPECT_EQ(image.Pixels, nullptr);
}

TEST_F(ImageFileTest, AlphaImageByNameByMemoryOrNone) {
  Write("pic.png", ColourPng());
  const std::string alpha = GreyBmp();
  BaseImage image{}, alphaImage{};
  // By name: pic_a.png is missing, then present.
  EXPECT_EQ(LoadBaseImage("pic.png", nullptr, 0, 0, nullptr, 0, 0, &image, &alphaImage, 0), 1);
  EXPECT_EQ(alphaImage.Pixels, nullptr);
  ReleaseBaseImage(&image);
  Write("pic_a.png", alpha);
  EXPECT_EQ(LoadBaseImage("pic.png", nullptr, 0, 0, nullptr, 0, 0, &image, &alphaImage, 0), 0);
  EXPECT_EQ(alphaImage.Format.BytesPerPixel, 1);
  EXPECT_EQ(alphaImage.Pixels[1], 50);
  ReleaseBaseImage(&image);
  ReleaseBaseImage(&alphaImage);

  // From memory, both of them; a picture from memory has no name for mode 0.
  const std::string colour = ColourPng();
  EXPECT_EQ(LoadBaseImage(nullptr, colour.data(), colour.size(), 1, alpha.data(), alpha.size(), 1, &image,
                          &alphaImage, 0),
            0);
  EXPECT_EQ(alphaImage.Pixels[1], 50);
  ReleaseBaseImage(&image);
  ReleaseBaseImage(&alphaImage);
  EXPECT_EQ(LoadBaseImage(nullptr, colour.data(), colour.size(), 1, nullptr, 0, 0, &image, &alphaImage, 0), 1);
  ReleaseBaseImage(&image);
  EXPECT_EQ(LoadBaseImage(nullptr, colour.data(), colour.size(), 1, "junk", 4, 1, &image, &alphaImage, 0), 1);
  ReleaseBaseImage(&image);
  EXPECT_EQ(LoadBaseImage("pic.png", nullptr, 0, 0, nullptr, 0, 2, &image, &alphaImage, 0), 1);
  EXPECT_EQ(alphaImage.Pixels, nullptr);
  ReleaseBaseImage(&image);

  // A main picture that fails answers -1 whatever the alpha image.
  EXPECT_EQ(LoadBaseImage("none.png", nullptr, 0, 0, nullptr, 0, 0, &image, &alphaImage, 0), -1);
}

// A picture whose path is longer than 260 bytes, but inside the library's path limit,
// finds its alpha image too.
TEST_F(ImageFileTest, AlphaImageOfALongPath) {
  const std::string outer(150, 'o'), inner(150, 'i');
  std::filesystem::create_directories(dir_.File(outer + "/" + inner));
  Write(outer + "/" + inner + "/pic.png", ColourPng());
  Write(outer + "/" + inner + "/pic_a.png", GreyBmp());
  const std::string path = outer + "\\" + inner + "\\pic.png";
  ASSERT_GT(path.size(), 300u);
  BaseImage image{}, alphaImage{};
  ASSERT_EQ(LoadBaseImage(path.c_str(), nullptr, 0, 0, nullptr, 0, 0, &image, &alphaImage, 0), 0);
  EXPECT_EQ(alphaImage.Pixels[1], 50);
  ReleaseBaseImage(&image);
  ReleaseBaseImage(&alphaImage);
}

TEST_F(ImageFileTest, MirrorReversesEveryRowOfBothImages) {
  Write("pic.png", ColourPng());
  Write("pic_a.png", GreyBmp());
  BaseImage image{}, alphaImage{};
  ASSERT_EQ(LoadBaseImage("pic.png", nullptr, 0, 0, nullptr, 0, 0, &image, &alphaImage, 1), 0);
  EXPECT_EQ(imgtest::RawAt(image, 0, 0), 0x070809u);
  EXPECT_EQ(imgtest::RawAt(image, 2, 1), 0x0A0B0Cu);
  EXPECT_EQ(imgtest::RawAt(alphaImage, 0, 0), 100u);
  EXPECT_EQ(imgtest::RawAt(alphaImage, 2, 1), 150u);
  ReleaseBaseImage(&image);
  ReleaseBaseImage(&alphaImage);

  // Block-compressed pictures are expanded first.
  fixtures::DdsFixture d;
  d.width = 8, d.height = 4;
  d.data = {0x1F, 0, 0x1F, 0, 0, 0, 0, 0, 0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0};  // blue block, green block
  Loaded mirrored(nullptr, fixtures::MakeDds(d), 1);
  ASSERT_EQ(mirrored.result, 0);
  EXPECT_EQ(mirrored.image.Format.BlockKind, 0u);
  EXPECT_EQ(mirrored.image.Pitch, 32);
  EXPECT_EQ(mirrored.At(0, 0), 0xFF00FF00u);
  EXPECT_EQ(mirrored.At(7, 3), 0xFF0000FFu);
}

// --- The pixel bound ---

std::string ReadSeed(const std::string& name) {
  std::ifstream in(std::string(QZ_FUZZ_SEEDS) + "/" + name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void PutBe(std::string& bytes, size_t at, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[at + i] = char(value >> (8 * (size - 1 - i)));
}

// The fuzz seed's JPEG header with other sides.
std::string JpegDeclaring(uint32_t width, uint32_t height) {
  std::string bytes = ReadSeed("jpeg/declares_13568x11264.jpg");
  PutBe(bytes, 76, height, 2);
  PutBe(bytes, 78, width, 2);
  return bytes;
}

// The fuzz seed's PNG header with other sides, its checksum made anew.
std::string PngDeclaring(uint32_t width, uint32_t height) {
  std::string bytes = ReadSeed("png/declares_16384x16384.png");
  PutBe(bytes, 16, width, 4);
  PutBe(bytes, 20, height, 4);
  PutBe(bytes, 29, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + 12), 17)), 4);
  return bytes;
}

// Headers that declare more pixels than the bound are refused with a log line before any
// pixel block is asked for: the next tracked allocation is made to fail, and it is still
// pending afterwards (headers that pass the bound may allocate before they fail). The
// regression inputs of the fuzz harness (a 103-byte JPEG that
// declares 13568 x 11264 and a PNG header claiming 16384 x 16384) are refused at once.
// Headers at the bound pass it and fail only for want of data. No TGA side exceeds 8192,
// so no TGA header exceeds the bound.
TEST(PictureBoundTest, PicturesOfMoreThanTheBoundAreRefusedBeforeAnythingIsAllocated) {
  const std::vector<uint8_t> none;
  fixtures::BmpFixture bmpOver, bmpAt;
  bmpOver.width = 8193, bmpOver.height = -8192;
  bmpAt.width = 8192, bmpAt.height = 8192;
  fixtures::DdsFixture ddsOver, ddsAt;
  ddsOver.width = 8192, ddsOver.height = 8193;
  ddsAt.width = 8192, ddsAt.height = 8192;
  const struct Case {
    const char* name;
    ImageLoaderFunction loader;
    std::string bytes;
    bool over;
  } cases[] = {
      {"jpeg 13568 x 11264 in 103 bytes", &LoadJpegImage, ReadSeed("jpeg/declares_13568x11264.jpg"), true},
      {"png 16384 x 16384", &LoadPngImage, ReadSeed("png/declares_16384x16384.png"), true},
      {"jpeg 8193 x 8192", &LoadJpegImage, JpegDeclaring(8193, 8192), true},
      {"png 8192 x 8193", &LoadPngImage, PngDeclaring(8192, 8193), true},
      {"png 1 x 16384", &LoadPngImage, PngDeclaring(1, 16384), false},
      {"bmp 8193 x 8192", &LoadBmpImage, fixtures::MakeBmp(bmpOver), true},
      {"bmp 8192 x 8192", &LoadBmpImage, fixtures::MakeBmp(bmpAt), false},
      {"bgra 8193 x 8192", &LoadBgraImage, fixtures::MakeBgra(0x08080808, 8193, 8192, none), true},
      {"bgra 16384 x 4096", &LoadBgraImage, fixtures::MakeBgra(0x08080808, 16384, 4096, none), false},
      {"dds 8192 x 8193", &LoadDdsImage, fixtures::MakeDds(ddsOver), true},
      {"dds 8192 x 8192", &LoadDdsImage, fixtures::MakeDds(ddsAt), false},
  };
  const std::string line = "上限";
  for (const Case& c : cases) {
    ASSERT_GE(c.bytes.size(), 16u) << c.name;
    qztest::ScopedLogCapture capture;
    MemoryStreamRecord* record = CreateMemoryStream(c.bytes.data(), c.bytes.size());
    ASSERT_NE(record, nullptr);
    StreamDescriptor stream{*GetMemoryStreamFunctions(), reinterpret_cast<uintptr_t>(record)};
    BaseImage image{};
    FailTrackedAllocationForTest(0);
    const uint64_t start = plat::PerfCounter();
    const int result = c.loader(&stream, &image);
    const double seconds = double(plat::PerfCounter() - start) / double(plat::PerfFrequency());
    void* probe = QZ_ALLOC(16);
    FailTrackedAllocationForTest(-1);
    CloseMemoryStream(record);
    EXPECT_EQ(result, -1) << c.name;
    if (c.over) {
      EXPECT_EQ(probe, nullptr) << c.name << ": the loader allocated";
    }
    if (probe != nullptr) QZ_FREE(probe);
    EXPECT_LT(seconds, 2.0) << c.name;
    EXPECT_EQ(capture.Contents().find(line) != std::string::npos, c.over) << c.name << "\n" << capture.Contents();
  }
  // Through the loader table as well.
  const std::string jpeg = ReadSeed("jpeg/declares_13568x11264.jpg");
  BaseImage image{};
  EXPECT_EQ(LoadSingleBaseImage(nullptr, jpeg.data(), jpeg.size(), 1, &image, 0), -1);
}

}  // namespace
