#include "media/graphics/image_loader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "media/core/file_access.h"
#include "media/core/memory.h"
#include "media/graphics/tests/image_test_support.h"
#include "media/graphics/tests/loader_test_support.h"
#include "media/graphics/tests/support/image_fixtures.h"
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

}  // namespace
