// Graphs from picture files: whole and divided loads, the source names they remember,
// the messages of files that are missing or no picture, the graph of a movie and its
// frames, and reloads.

#include <cstring>
#include <string>
#include <vector>

#include "media/graphics/tests/graph_test_support.h"
#include "media/graphics/tests/support/image_fixtures.h"
#include "media/raster/soft_draw.h"
#include "media/sound/sound_system.h"
#include "testing/temp_dir.h"

namespace {

using graphtest::GraphPixel;
using graphtest::GraphPixels;
using graphtest::GraphTest;

// An RGB PNG whose pixel (x, y) is 0x00RRGGBB = 0x100000 * (y + 1) + 0x10 * x.
std::string RgbPng(uint32_t width, uint32_t height) {
  fixtures::PngFixture png;
  png.width = width;
  png.height = height;
  for (uint32_t y = 0; y < height; ++y) {
    std::vector<uint8_t> row;
    for (uint32_t x = 0; x < width; ++x) {
      row.push_back(uint8_t(0x10 * (y + 1)));
      row.push_back(0);
      row.push_back(uint8_t(0x10 * x));
    }
    png.rows.push_back(row);
  }
  return fixtures::EncodePng(png);
}
uint32_t RgbPngPixel(int x, int y) { return 0x100000u * (y + 1) + 0x10u * x; }

class GraphFileTest : public GraphTest {
 protected:
  void SetUp() override {
    GraphTest::SetUp();
    g_screenSettings.ColorDepth = 32;
  }
  std::string SourceName(int handle) {
    const GraphSourceName* name = LookupGraphRecord(handle)->SourceName;
    return name != nullptr ? SourceNameText(name) : "(none)";
  }
  // The creation settings as their getters give them.
  static std::vector<int> Settings() {
    return {GetNewGraphBitDepth(), GetNewGraphRenderTarget(), GetNewGraphAlphaTest(), GetBlankGraphAlpha(),
            GetNewGraphTextureFlag(), GetMovieGraphCreateFlag(), int(g_graphSettings.TransparentColor)};
  }
};

// A picture file becomes a graph that remembers the file's full path and that the
// software draw entry points draw.
TEST_F(GraphFileTest, PictureFilesLoadIntoGraphsThatDraw) {
  qztest::WriteWholeFile("pic.png", RgbPng(3, 2));
  fixtures::BmpFixture bmp;
  bmp.width = 2;
  bmp.height = 2;
  bmp.pixels = fixtures::PadRows({{0x30, 0x20, 0x10, 0x60, 0x50, 0x40}, {0x03, 0x02, 0x01, 0x06, 0x05, 0x04}});
  qztest::WriteWholeFile("Pic2.bmp", fixtures::MakeBmp(bmp));

  const int png = LoadImageAsGraph("PIC.png", 0);
  const int bmpGraph = LoadImageAsGraph("PIC2.bmp", 1);
  ASSERT_NE(png, -1);
  ASSERT_NE(bmpGraph, -1);
  EXPECT_EQ(GraphPixels(png), (std::vector<uint32_t>{RgbPngPixel(0, 0), RgbPngPixel(1, 0), RgbPngPixel(2, 0),
                                                     RgbPngPixel(0, 1), RgbPngPixel(1, 1), RgbPngPixel(2, 1)}));
  EXPECT_EQ(GraphPixels(bmpGraph), (std::vector<uint32_t>{0x010203, 0x040506, 0x102030, 0x405060}));
  EXPECT_EQ(SourceName(png), WindowsCwd() + "PIC.png");
  EXPECT_EQ(SourceName(bmpGraph), WindowsCwd() + "PIC2.bmp");
  EXPECT_EQ(LookupGraphRecord(png)->LoadOption, 0u);

  RASTERIMG target{};
  ASSERT_EQ(CreateRasterImgView(&target, 5, 3, 1), 0);
  ClearRasterImgRect(&target, nullptr, 0);
  g_drawState.SoftDrawTargetImage = &target;
  g_drawState.ClipRect = {0, 0, 5, 3};
  SoftDrawGraph(2, 1, LookupGraphRecord(png), 0);
  uint32_t drawn;
  std::memcpy(&drawn, target.Pixels + target.Block->Pitch * 2 + 4 * 4, 4);
  EXPECT_EQ(drawn & 0xFFFFFFu, RgbPngPixel(2, 1));
  g_drawState.SoftDrawTargetImage = nullptr;
  ReleaseRasterImgView(&target);
}

TEST_F(GraphFileTest, AlphaImageByNameGivesTheGraphAnAlphaChannel) {
  qztest::WriteWholeFile("pic.png", RgbPng(2, 1));
  fixtures::PngFixture alpha;
  alpha.width = 2;
  alpha.colorType = 0;
  alpha.rows = {{0x80, 0xFF}};
  qztest::WriteWholeFile("pic_a.png", fixtures::EncodePng(alpha));
  const int graph = LoadImageAsGraph("pic.png", 0);
  ASSERT_NE(graph, -1);
  const GraphOriginal* original = LookupGraphRecord(graph)->Original;
  EXPECT_EQ(original->Request.AlphaChannel, 1);
  EXPECT_EQ(original->FormatKind, 18u);
  EXPECT_EQ(GraphPixel(graph, 0, 0), 0x80000000u | RgbPngPixel(0, 0));
  EXPECT_EQ(GraphPixel(graph, 1, 0), 0xFF000000u | RgbPngPixel(1, 0));
}

// A paletted picture keys the first palette entry of the transparent colour, or entry 0.
TEST_F(GraphFileTest, PalettedPicturesKeyTheTransparentEntry) {
  g_screenSettings.ColorDepth = 16;
  fixtures::PngFixture png;
  png.width = 3;
  png.colorType = 3;
  png.palette = {0xFF0000, 0xFF00FF, 0x0000FF, 0xFF00FF};
  png.rows = {{0, 1, 2}};
  qztest::WriteWholeFile("pal.png", fixtures::EncodePng(png));
  SetTransparentColor(255, 0, 255);
  const int keyed = LoadImageAsGraph("pal.png", 0);
  SetTransparentColor(0, 255, 0);
  const int unkeyed = LoadImageAsGraph("pal.png", 0);
  ASSERT_NE(keyed, -1);
  const RasterImgBlock* block = LookupGraphRecord(keyed)->Original->RasterView.Block;
  EXPECT_EQ(LookupGraphRecord(keyed)->Original->Request.PaletteFlag, 1);
  EXPECT_EQ(block->PaletteFlag, 1);
  EXPECT_EQ(block->TransparentKey, 1u);
  EXPECT_EQ(LookupGraphRecord(unkeyed)->Original->RasterView.Block->TransparentKey, 0u);
}

// Every graph of a divided load names the file through one shared block.
TEST_F(GraphFileTest, DividedLoadsShareOneSourceName) {
  qztest::WriteWholeFile("tiles.png", RgbPng(6, 4));
  int handles[7];
  ASSERT_EQ(LoadDividedGraph("tiles.png", 7, 3, 2, 2, 2, handles, 0), 0);
  EXPECT_EQ(handles[6], -1);
  const GraphSourceName* name = LookupGraphRecord(handles[0])->SourceName;
  ASSERT_NE(name, nullptr);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(LookupGraphRecord(handles[i])->SourceName, name) << i;
  EXPECT_EQ(name->RefCount, 6);
  EXPECT_EQ(SourceName(handles[0]), WindowsCwd() + "tiles.png");
  EXPECT_EQ(LookupGraphRecord(handles[4])->SourceX, 2);
  EXPECT_EQ(LookupGraphRecord(handles[4])->SourceY, 2);
  EXPECT_EQ(GraphPixel(handles[4], 0, 0), RgbPngPixel(2, 2));

  DeleteGraphHandle(handles[0]);
  EXPECT_EQ(name->RefCount, 5);
  EXPECT_EQ(SourceName(handles[1]), WindowsCwd() + "tiles.png");
}

// Reversed, each picture is mirrored in place and handle 0 is the rightmost column.
TEST_F(GraphFileTest, ReversedDividedLoadStartsAtTheRightmostColumn) {
  qztest::WriteWholeFile("tiles.png", RgbPng(8, 2));
  int handles[4];
  ASSERT_EQ(LoadImageAsDividedGraph("tiles.png", 4, 4, 1, 2, 2, handles, 0, 1), 0);
  EXPECT_EQ(GraphPixels(handles[0]), (std::vector<uint32_t>{RgbPngPixel(1, 0), RgbPngPixel(0, 0), RgbPngPixel(1, 1),
                                                            RgbPngPixel(0, 1)}));
  EXPECT_EQ(GraphPixel(handles[3], 0, 0), RgbPngPixel(7, 0));
}

TEST_F(GraphFileTest, SourceNamesAreSharedAndDropped) {
  const int a = MakeBlankGraph(1, 1);
  const int b = MakeBlankGraph(1, 1);
  EXPECT_EQ(SetGraphSourceName(a, "x\\a.png", -1), 0);
  EXPECT_EQ(SetGraphSourceName(b, nullptr, a), 0);
  EXPECT_EQ(LookupGraphRecord(a)->SourceName, LookupGraphRecord(b)->SourceName);
  EXPECT_EQ(LookupGraphRecord(a)->SourceName->RefCount, 2);
  // The graph's own name given again (a reload from the file it remembers).
  EXPECT_EQ(SetGraphSourceName(b, SourceNameText(LookupGraphRecord(b)->SourceName), -1), 0);
  EXPECT_EQ(SourceName(b), WindowsCwd() + "x\\a.png");
  EXPECT_EQ(LookupGraphRecord(a)->SourceName->RefCount, 1);

  EXPECT_EQ(SetGraphSourceName(a, nullptr, -1), 0);
  EXPECT_EQ(LookupGraphRecord(a)->SourceName, nullptr);
  EXPECT_EQ(SourceName(b), WindowsCwd() + "x\\a.png");
  EXPECT_EQ(SetGraphSourceName(a, nullptr, b), 0);
  EXPECT_EQ(SetGraphSourceName(a, nullptr, 12345), -1);
  EXPECT_EQ(LookupGraphRecord(a)->SourceName, nullptr);
  EXPECT_EQ(SetGraphSourceName(-1, "a.png", -1), -1);
}

// A missing file and a file that is no picture (and no movie that can be played) are
// logged with their own lines; the creation settings are left as they were.
TEST_F(GraphFileTest, MissingFilesAndFilesThatAreNoPictureAreLogged) {
  qztest::WriteWholeFile("junk.png", "not a picture at all");
  SetNewGraphBitDepth(32);
  const std::vector<int> settings = Settings();
  EXPECT_EQ(LoadImageAsGraph("nothere.png", 0), -1);
  EXPECT_TRUE(Logged("グラフィックファイル nothere.png がありません"));
  EXPECT_EQ(LoadImageAsGraph("junk.png", 0), -1);
  EXPECT_TRUE(Logged("右記のグラフィックファイルのロードに失敗しました：junk.png \r\n"));
  int handles[2] = {5, 5};
  EXPECT_EQ(LoadDividedGraph("junk.png", 2, 2, 1, 1, 1, handles, 0), -1);
  EXPECT_TRUE(Logged("右記のグラフィックファイルのロードに失敗しました：junk.png"));
  EXPECT_EQ(handles[0], 5);
  EXPECT_EQ(Settings(), settings);
  EXPECT_EQ(GetGraphCount(), 0);
}

// The graph of a movie is made at the screen's depth as a render target, whatever the
// settings say, and every setting is put back afterwards, on failure too.
TEST_F(GraphFileTest, MovieGraphsUseTheMovieSettingsAndPutThemBack) {
  g_screenSettings.ColorDepth = 16;
  SetNewGraphBitDepth(32);
  SetNewGraphTextureFlag(0);
  SetTransparentColor(1, 2, 3);
  const std::vector<int> settings = Settings();
  const int movie = 0x18000005;

  const int graph = MakeMovieGraph(movie, 4, 3, "clip.ogv");
  ASSERT_NE(graph, -1);
  EXPECT_EQ(Settings(), settings);
  const GraphRecord* record = LookupGraphRecord(graph);
  EXPECT_EQ(record->Movie, movie);
  EXPECT_EQ(record->Original->Request.BitDepth, 16);
  EXPECT_EQ(record->Original->Request.AlphaChannel, 0);
  EXPECT_EQ(record->Width, 4);

  EXPECT_EQ(MakeMovieGraph(movie, 0, 3, "clip.ogv"), -1);
  EXPECT_TRUE(Logged("右記のグラフィックファイルの格納用グラフィック領域の作成に失敗しました：clip.ogv"));
  EXPECT_EQ(Settings(), settings);
  EXPECT_EQ(GetGraphCount(), 1);
  EXPECT_EQ(DeleteGraphHandle(graph), 0);
}

class MovieFrameTest : public GraphFileTest {
 protected:
  void SetUp() override {
    GraphFileTest::SetUp();
    // The graph under test is the middle 4 x 4 of an 8 x 8 picture of zeros, so that a
    // frame written past its edges shows.
    whole_ = MakeBlankGraph(8, 8);
    ClearRasterImgRect(&LookupGraphRecord(whole_)->Original->RasterView, nullptr, 0);
    graph_ = MakeSubGraph(2, 2, 4, 4, whole_);
    frame_ = graphtest::NumberedImage(8, 8, 0x400000);
    movie_.FrameImage = &frame_;
    movie_.FrameWidth = 8;
    movie_.FrameHeight = 8;
  }
  void TearDown() override {
    ReleaseBaseImage(&frame_);
    GraphFileTest::TearDown();
  }
  // The picture's pixels outside the graph that are no longer 0.
  int WrittenOutside() {
    int count = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const bool inside = x >= 2 && x < 6 && y >= 2 && y < 6;
        count += !inside && GraphPixel(whole_, x, y) != 0;
      }
    return count;
  }
  int whole_ = -1, graph_ = -1;
  BaseImage frame_{};
  MovieRecord movie_{};
};

// A frame of the graph's own depth is copied row by row, no more rows or columns than the
// graph holds; another depth, mode 2, or an alpha half goes through the converting copy.
TEST_F(MovieFrameTest, FramesAreCopiedIntoTheGraphOnly) {
  struct Case {
    const char* name;
    int mode, alphaHalf, theora;
    bool written;
  };
  const Case cases[] = {
      {"straight", 0, 0, 0, true}, {"converting", 2, 0, 0, true}, {"no new Theora frame", 0, 0, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearRasterImgRect(&LookupGraphRecord(whole_)->Original->RasterView, nullptr, 0);
    movie_.PlaybackMode = c.mode;
    movie_.TheoraFlag = c.theora;
    GraphLoadCallback(&movie_, graph_);
    EXPECT_EQ(GraphPixel(graph_, 0, 0), c.written ? 0x400000u : 0u);
    EXPECT_EQ(GraphPixel(graph_, 3, 3), c.written ? 0x400033u : 0u);
    EXPECT_EQ(WrittenOutside(), 0);
  }
  GraphLoadCallback(&movie_, -1);
  GraphLoadCallback(nullptr, graph_);
}

TEST_F(MovieFrameTest, AlphaHalfFramesFillColourAndAlpha) {
  SetBlankGraphAlpha(1);
  const int graph = MakeBlankGraph(4, 8);
  // Right half: alpha 0x7F in the red channel.
  for (int y = 0; y < 8; ++y)
    for (int x = 4; x < 8; ++x) SetBaseImagePixel(&frame_, x, y, 0x7F, 0, 0, 0);
  movie_.AlphaHalf = 1;
  GraphLoadCallback(&movie_, graph);
  EXPECT_EQ(GraphPixel(graph, 1, 2), 0x7F000000u | 0x400021u);
}

TEST_F(GraphFileTest, GraphsReloadFromFilesAndMemoryOfTheirSize) {
  const std::string bytes = RgbPng(2, 2);
  qztest::WriteWholeFile("pic.png", bytes);
  qztest::WriteWholeFile("big.png", RgbPng(3, 2));
  const int graph = MakeBlankGraph(2, 2);
  EXPECT_EQ(ReloadGraphFromImageFile("pic.png", nullptr, 0, graph, 0, 1), 0);
  EXPECT_EQ(GraphPixel(graph, 0, 1), RgbPngPixel(1, 1));
  ClearRasterImgRect(&LookupGraphRecord(graph)->RasterView, nullptr, 0);
  EXPECT_EQ(ReloadGraphFromImageFile(nullptr, bytes.data(), int(bytes.size()), graph, 0, 0), 0);
  EXPECT_EQ(GraphPixel(graph, 0, 1), RgbPngPixel(0, 1));
  EXPECT_EQ(ReloadGraphFromImageFile("big.png", nullptr, 0, graph, 0, 0), -1);
  EXPECT_EQ(ReloadGraphFromImageFile("nothere.png", nullptr, 0, graph, 0, 0), -1);
}

}  // namespace
