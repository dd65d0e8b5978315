#include "game/shell/image_table.h"

#include <gtest/gtest.h>

#include <iterator>

#include "game/shell/messages.h"
#include "game/shell/tests/support/shell_fixture.h"
#include "media/qzlib.h"

namespace {

using shelltest::TakeBoxes;

class ImageTableTest : public shelltest::ShellLibraryTest {
 protected:
  void SetUp() override {
    ShellLibraryTest::SetUp();
    WritePicture("a.bmp", 30, 20);
    WritePicture("b.bmp", 10, 7);
    graphsAtStart_ = GetGraphCount();
  }
  static int Width(int graph) {
    int w = -1;
    QueryGraphExtent(graph, &w, nullptr);
    return w;
  }
  static int Height(int graph) {
    int h = -1;
    QueryGraphExtent(graph, nullptr, &h);
    return h;
  }
  int graphsAtStart_ = 0;
};

TEST_F(ImageTableTest, OneFileOneGridTwoKeysIsOneRecord) {
  const ImageRecordPosition first = RegisterImage("a.bmp", 3, 2, 4, 0, -1);
  const ImageRecordPosition second = RegisterImage("a.bmp", 3, 2, 6, 7, 8);
  EXPECT_EQ(first, second);
  ASSERT_EQ(g_imageTable.size(), 1u);
  EXPECT_EQ(first->kind, 4);
  EXPECT_EQ(first->pictureCount, 6);
  EXPECT_EQ(first->cellWidth, 10);
  EXPECT_EQ(first->cellHeight, 10);
  EXPECT_EQ(GetGraphCount(), graphsAtStart_ + 1 + 6);
  // The second key answers under the record's own kind, not the kind it was given.
  EXPECT_EQ(FindImageRecord(4, 7, 8), first);
  EXPECT_EQ(FindImageRecord(6, 7, 8), g_imageTable.end());

  const int picture5 = GetImageHandle(first, 5);
  EXPECT_TRUE(RemoveImageKey(4, 0, -1));
  EXPECT_EQ(FindImageRecord(4, 0, -1), g_imageTable.end());
  EXPECT_EQ(GetImageHandleByKey(4, 7, 8, 5), picture5);
  EXPECT_EQ(Width(picture5), 10);
  EXPECT_FALSE(RemoveImageKey(4, 7, 8));
  EXPECT_TRUE(g_imageTable.empty());
  EXPECT_EQ(GetGraphCount(), graphsAtStart_);
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(ImageTableTest, OneFileTwoGridsShareNameAndWholePicture) {
  const ImageRecordPosition whole = RegisterImage("a.bmp", 1, 1, 2, 0, -1);
  const ImageRecordPosition grid = RegisterImage("a.bmp", 3, 3, 5, 1, -1);
  ASSERT_NE(whole, grid);
  EXPECT_EQ(whole->fileName, grid->fileName);
  EXPECT_EQ(whole->wholePicture, grid->wholePicture);
  EXPECT_EQ(grid->cellWidth, 10);
  EXPECT_EQ(grid->cellHeight, 6);  // 20 / 3, truncated
  EXPECT_EQ(Height(GetImageHandle(grid, 8)), 6);
  // The second key is added to the first record too, so the first record's kind finds it.
  EXPECT_EQ(FindImageRecord(2, 1, -1), whole);
  EXPECT_EQ(FindImageRecord(5, 1, -1), grid);
  EXPECT_NE(GetImageHandle(whole, 0), GetImageHandle(grid, 0));
  EXPECT_EQ(GetGraphCount(), graphsAtStart_ + 1 + 1 + 9);

  // The grid record goes; the whole picture stays for the first one.
  EXPECT_FALSE(RemoveImageKey(5, 1, -1));
  EXPECT_EQ(GetGraphCount(), graphsAtStart_ + 1 + 1);
  EXPECT_EQ(Width(*whole->wholePicture), 30);
  EXPECT_EQ(Width(GetImageHandle(whole, -1)), 30);
  FreeAllImages();
  EXPECT_TRUE(g_imageTable.empty());
  EXPECT_EQ(GetGraphCount(), graphsAtStart_);
}

TEST_F(ImageTableTest, PictureNumbers) {
  const ImageRecordPosition record = RegisterImage("b.bmp", 2, 1, 9, 10, -1);
  EXPECT_EQ(GetImageHandle(record, -1), GetImageHandle(record, 0));
  EXPECT_NE(GetImageHandle(record, 1), -1);
  ASSERT_TRUE(AddRecordSubPicture(1, 4, record));
  EXPECT_EQ(record->addedPieces, 1);
  const int piece = GetImageHandle(record, 2);
  EXPECT_EQ(Width(piece), 4);
  EXPECT_EQ(Height(piece), 6);  // 15 high, cut at the picture's bottom
  EXPECT_TRUE(TakeBoxes().empty());

  for (int n : {3, -2, 255}) EXPECT_EQ(GetImageHandle(record, n), -1) << n;
  EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{"Message|指定した画像番号にはアクセス出来ません\n3",
                                                   "Message|指定した画像番号にはアクセス出来ません\n-2",
                                                   "Message|指定した画像番号にはアクセス出来ません"}));
  // No record at all is no picture, and nothing to report.
  EXPECT_EQ(GetImageHandle(g_imageTable.end(), 0), -1);
  EXPECT_EQ(GetImageHandleByKey(9, 11, -1, 0), -1);
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(ImageTableTest, ButtonFramePieces) {
  EXPECT_FALSE(AddButtonFramePiece(0, 4, 4));  // no frame record yet
  const ImageRecordPosition frame = RegisterImage("a.bmp", 3, 2, 9, 10, -1);
  EXPECT_TRUE(AddButtonFramePiece(2, 12, 5));
  EXPECT_TRUE(AddButtonFramePiece(4, 30, 16));
  EXPECT_FALSE(AddButtonFramePiece(20, 4, 4));  // below the picture: nothing to cut
  EXPECT_EQ(frame->addedPieces, 2);
  EXPECT_EQ(Width(GetImageHandle(frame, 6)), 12);
  EXPECT_EQ(Height(GetImageHandle(frame, 7)), 16);
  FreeAllImages();
  EXPECT_EQ(GetGraphCount(), graphsAtStart_);
}

TEST_F(ImageTableTest, PositionsStayValidWhileRecordsAreAdded) {
  const ImageRecordPosition first = RegisterImage("b.bmp", 1, 1, 3, 0, -1);
  const int graph = GetImageHandle(first, 0);
  for (int i = 0; i < 40; ++i) RegisterImage("a.bmp", 1 + i % 3, 1, 3, i + 1, -1);
  EXPECT_EQ(GetImageHandle(first, 0), graph);
  EXPECT_EQ(FindImageRecord(3, 0, -1), first);
}

TEST_F(ImageTableTest, AFileThatDoesNotLoadKeepsItsRecordWithoutPictures) {
  const ImageRecordPosition missing = RegisterImage("ui/none.png", 1, 1, 10, 1, -1);
  const ImageRecordPosition grid = RegisterImage("ui/none.png", 4, 4, 10, 2, -1);
  EXPECT_EQ(g_imageTable.size(), 2u);
  EXPECT_EQ(GetImageHandle(missing, 0), -1);
  EXPECT_EQ(GetImageHandle(grid, 15), -1);
  // The file is reported once, though two records name it.
  EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{"Message| ui/none.png 読み込みエラー"}));
  EXPECT_EQ(LogFile(), " ui/none.png 読み込みエラー\r\n");
  EXPECT_EQ(GetGraphCount(), graphsAtStart_);
  FreeAllImages();
  EXPECT_TRUE(g_imageTable.empty());
}

TEST_F(ImageTableTest, GridsThatCannotBeCutAreRefusedAsLoadErrors) {
  struct Case {
    int x, y;
  } cases[] = {{0, 1}, {1, 0}, {-2, -3}, {31, 1}, {1, 21}, {1 << 16, 1 << 16}};
  for (const Case& c : cases) {
    ForgetTextsShownOnce();
    const ImageRecordPosition record = RegisterImage("a.bmp", c.x, c.y, 7, 0, -1);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Message| a.bmp 読み込みエラー"}) << c.x << "x" << c.y;
    EXPECT_TRUE(record->pictureHandles.empty());
    EXPECT_FALSE(RemoveImageKey(7, 0, -1));
  }
  // Registered again at the next stage load: not reported again.
  RegisterImage("a.bmp", 0, 1, 7, 0, -1);
  EXPECT_TRUE(TakeBoxes().empty());
  FreeAllImages();
  EXPECT_EQ(GetGraphCount(), graphsAtStart_);
}

// Drawing asks for its pictures every frame: a picture number that a file lacks is
// reported once per file and number, and the pieces of a file that did not load (its
// load was reported) are not reported at all.
TEST_F(ImageTableTest, AMissingPictureIsReportedOncePerFileAndNumber) {
  const ImageRecordPosition b = RegisterImage("b.bmp", 2, 1, 9, 10, -1);
  const ImageRecordPosition a = RegisterImage("a.bmp", 1, 1, 9, 11, -1);
  for (int frame = 0; frame < 100; ++frame) {
    for (int n : {2, 3}) {
      EXPECT_EQ(GetImageHandle(b, n), -1);
      EXPECT_EQ(GetImageHandle(a, n), -1);
    }
  }
  EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{"Message|指定した画像番号にはアクセス出来ません\n2",
                                                   "Message|指定した画像番号にはアクセス出来ません\n2",
                                                   "Message|指定した画像番号にはアクセス出来ません\n3",
                                                   "Message|指定した画像番号にはアクセス出来ません\n3"}));

  // A picture cut short, registered as the title's strips are: one box in all.
  const std::string whole = shelltest::MakePicture(40, 30);
  qztest::WriteWholeFile(dir_.File("Img/cut.bmp"), whole.substr(0, whole.size() / 2));
  const ImageRecordPosition strips = RegisterImage("cut.bmp", 1, 1, 13, 100, 100);
  EXPECT_FALSE(AddRecordSubPicture(0, 519, strips));
  EXPECT_FALSE(AddRecordSubPicture(15, 259, strips));
  for (int frame = 0; frame < 100; ++frame) {
    for (int n : {0, 1, 2}) EXPECT_EQ(GetImageHandleByKey(13, 100, 100, n), -1);
  }
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Message| cut.bmp 読み込みエラー"});
  FreeAllImages();
}

TEST_F(ImageTableTest, FreeAndReloadEndsWithTheGraphsItBeganWith) {
  FreeAllImages();  // an empty table: nothing to do
  for (int round = 0; round < 3; ++round) {
    RegisterImage("a.bmp", 1, 1, 9, 10, -1);
    AddButtonFramePiece(0, 16, 16);
    AddButtonFramePiece(16, 16, 4);
    RegisterImage("a.bmp", 3, 2, 1, 0, -1);
    RegisterImage("a.bmp", 3, 2, 1, 1, -1);
    RegisterImage("a.bmp", 2, 2, 1, 2, -1);
    RegisterImage("b.bmp", 2, 1, 12, 10, -1);
    RegisterImage("b.bmp", 1, 1, 12, 11, 3);
    RegisterImage("missing.png", 1, 1, 12, 12, -1);
    EXPECT_GT(GetGraphCount(), graphsAtStart_);
    FreeAllImages();
    EXPECT_TRUE(g_imageTable.empty());
    EXPECT_EQ(GetGraphCount(), graphsAtStart_) << "round " << round;
  }
  TakeBoxes();
}

}  // namespace
