// The scenario engine's frame: typing speed and clicks, page waits and their icon, the
// queue, the error boxes, shared pictures and the layers' draw calls, the arguments.
#include "game/shell/novel_engine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/shell/tests/support/novel_draw_recorder.h"
#include "game/shell/tests/support/novel_fixture.h"
#include "media/platform/clock.h"
#include "media/qzlib.h"

namespace {

using shelltest::NovelDrawCall;
using shelltest::TakeBoxes;
using shelltest::TakeNovelDrawCalls;

class NovelEngineTest : public shelltest::NovelTest {
 protected:
  // The draw calls of one more frame that showed pictures of this graph.
  static std::vector<std::vector<int>> CallsOf(const std::vector<NovelDrawCall>& calls, char kind, int graph) {
    std::vector<std::vector<int>> out;
    for (const NovelDrawCall& c : calls) {
      const size_t graphAt = kind == 'p' ? 6 : 8;
      if (c.kind == kind && c.args[graphAt] == graph) out.push_back(c.args);
    }
    return out;
  }
  int IconGraph() { return Engine().waitIcon->picture->graph; }
  // Where the icon was drawn in the last frame, as "x,y".
  std::string IconPlace() {
    const auto calls = CallsOf(TakeNovelDrawCalls(), 'p', IconGraph());
    if (calls.size() != 1) return "none";
    return std::to_string(calls[0][0]) + "," + std::to_string(calls[0][1]);
  }
};

TEST_F(NovelEngineTest, TypingFollowsTheClockAtTenMillisecondsAPageByte) {
  struct Case {
    const char* text;
    int ms;  // after the page started
    const char* shown;
  } cases[] = {
      {"abcdefghijklmnopqrst", 0, "a"},
      {"abcdefghijklmnopqrst", 9, "a"},
      {"abcdefghijklmnopqrst", 10, "ab"},
      {"abcdefghijklmnopqrst", 180, "abcdefghijklmnopqrs"},
      {"abcdefghijklmnopqrst", 190, "abcdefghijklmnopqrst"},
      // A full-width character takes two page bytes: 20 ms.
      {"あいう", 0, "あ"},
      {"あいう", 10, "あ"},
      {"あいう", 20, "あい"},
      {"あいう", 40, "あいう"},
  };
  for (const Case& c : cases) {
    WriteScript("scn/t.txt", std::string(c.text) + "\n\n@return\n");
    ASSERT_EQ(loadFile(1, Engine(), "scn/t.txt"), kNovelReading);
    Frame();
    Advance(c.ms);
    Frame();
    EXPECT_EQ(Engine().state, kNovelTyping) << c.text << " " << c.ms;
    EXPECT_EQ(Lines(), c.shown) << c.text << " " << c.ms;
  }
}

TEST_F(NovelEngineTest, APageEndWaitsForAClickWithItsIconShown) {
  WriteScript("scn/t.txt", "【ルネ】abcdefghijklmnopqrst\n\n@return\n");
  ASSERT_EQ(loadFile(1, Engine(), "scn/t.txt"), kNovelReading);
  Frame();
  // The name shows at once; the text is typed.
  EXPECT_STREQ(Engine().speakerName, "ルネ");
  EXPECT_EQ(Lines(), "a");
  EXPECT_EQ(IconPlace(), "1000,525");
  Advance(200);  // 21 page bytes: the text and the zero that ends its line
  EXPECT_EQ(Frame(), kNovelTyping);
  Advance(10);  // the empty line
  EXPECT_EQ(Frame(), kNovelClickWait);
  EXPECT_EQ(Lines(), "abcdefghijklmnopqrst|");
  TakeNovelDrawCalls();
  // Shown from the next frame on, as far from the corner of the 640 x 480 screen as it
  // is on an 800 x 600 one, until a click.
  for (int i = 0; i < 3; ++i) {
    Advance(1000);
    EXPECT_EQ(Frame(), kNovelClickWait);
    EXPECT_EQ(IconPlace(), "565,405");
  }
  EXPECT_EQ(Frame(true), kNovelReading);
  EXPECT_EQ(IconPlace(), "1000,405");
  EXPECT_EQ(Engine().lineCount, 0);
  EXPECT_EQ(Engine().count, 0);
  EXPECT_STREQ(Engine().speakerName, "ルネ");
  EXPECT_EQ(Frame(), kNovelFinished);
  EXPECT_EQ(Frame(), kNovelFinished);
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(NovelEngineTest, AClickShowsThePageAtOnceAndAHeldButtonTurnsThePagesItself) {
  WriteScript("scn/t.txt", "one\n\ntwo\n\nthree\n\n@return\n");
  ASSERT_EQ(loadFile(1, Engine(), "scn/t.txt"), kNovelReading);
  // The first frame of the press: the whole page, and its end.
  EXPECT_EQ(Frame(true), kNovelClickWait);
  EXPECT_EQ(Lines(), "one|");
  // Held: the wait ends by itself when the button has been down more than 60 frames, and
  // from the 62nd frame each page is typed at once.
  for (int frame = 2; frame <= 60; ++frame) EXPECT_EQ(Frame(true), kNovelClickWait) << frame;
  EXPECT_EQ(Frame(true), kNovelReading);  // 61
  EXPECT_EQ(Frame(true), kNovelClickWait);  // 62
  EXPECT_EQ(Lines(), "two|");
  EXPECT_EQ(Frame(true), kNovelReading);
  EXPECT_EQ(Frame(true), kNovelClickWait);
  EXPECT_EQ(Lines(), "three|");
  // Released: the page waits again.
  EXPECT_EQ(Frame(false), kNovelClickWait);
  EXPECT_EQ(Engine().clickHoldCounter, 0);
  EXPECT_EQ(Click(), kNovelReading);
  EXPECT_EQ(Frame(), kNovelFinished);
}

TEST_F(NovelEngineTest, ALaterPageStartsWithTheClickThatEndedTheWait) {
  // The click that ends a wait is spent on it: the next page is typed at its own pace.
  WriteScript("scn/t.txt", "one\n\ntwo three\n\n@return\n");
  ASSERT_EQ(loadFile(1, Engine(), "scn/t.txt"), kNovelReading);
  RunUntilWaiting();
  EXPECT_EQ(Frame(true), kNovelReading);
  EXPECT_EQ(Frame(true), kNovelTyping);
  EXPECT_EQ(Lines(), "t");
}

TEST_F(NovelEngineTest, ScriptsLoadedWhileOnePlaysWaitInAQueueOfSixteen) {
  WriteScript("scn/a.txt", "a\n\n@pop\n@return\n");
  ASSERT_EQ(loadFile(1, Engine(), "scn/a.txt"), kNovelReading);
  RunUntilWaiting();
  for (int i = 0; i < 17; ++i) {
    const std::string name = "scn/q" + std::to_string(i) + ".txt";
    EXPECT_EQ(loadFile(0, Engine(), name.c_str()), kNovelClickWait);
  }
  for (int i = 0; i < 16; ++i) {
    ASSERT_NE(Engine().waitingQueue[i], nullptr);
    EXPECT_EQ(std::string(Engine().waitingQueue[i]), "scn/q" + std::to_string(i) + ".txt");
  }
  EXPECT_EQ(Engine().mode, 0);
  EXPECT_STREQ(Engine().scriptName, "scn/a.txt");
  EXPECT_EQ(Lines(), "a|");
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(NovelEngineTest, AScriptThatCannotBeReadIsReportedOnceAtTheNextFrame) {
  WriteScript("scn/empty.txt", "");
  for (const char* name : {"scn/missing.txt", "scn/empty.txt"}) {
    EXPECT_EQ(loadFile(1, Engine(), name), kNovelFileError) << name;
    EXPECT_TRUE(TakeBoxes().empty());
    TakeNovelDrawCalls();
    EXPECT_EQ(Frame(), kNovelStopped);
    EXPECT_EQ(TakeBoxes(),
              std::vector<std::string>{std::string("NovelEngine.loadFile()|") + name + " をシナリオファイルとして開けません。"});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Frame(true), kNovelStopped);
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_TRUE(TakeNovelDrawCalls().empty()) << "a stopped engine draws nothing";
  }
}

TEST_F(NovelEngineTest, AFileThatFailsToReadStopsTheReading) {
  // A file whose reads fail never reaches its end.
  WriteScript("scn/t.txt", "text\n\n@return\n");
  static FileFunctionTable failing;
  failing = *GetFileFunctionTable();
  failing.read = [](void*, size_t, size_t, FileHandle) -> size_t { return 0; };
  SetFileFunctionTable(&failing);
  const int32_t state = loadFile(1, Engine(), "scn/t.txt");
  SetFileFunctionTable(nullptr);
  EXPECT_EQ(state, kNovelFileError);
  EXPECT_EQ(Engine().scriptFile, 0u);
}

TEST_F(NovelEngineTest, ErrorBoxesTitlesAndSubjects) {
  WriteScript("scn/empty.txt", "");
  const std::string endOfFile =
      "NovelEngine.init|NovelEngine:ファイル終端に到達。シナリオファイル構造に誤りがある可能性があります。";
  struct Case {
    const char* script;
    std::string box;
  } cases[] = {
      // States set by a script have no subject behind them (and, before any file error,
      // no title).
      {"@set state=-1\n@wait time=0\n", "| をシナリオファイルとして開けません。"},
      {"@set state=-11\n@wait time=0\n", "NovelEngine.HTEXTURE2| を画像ファイルとして開けません。"},
      {"@set state=-2\n@wait time=0\n", endOfFile},
      {"@jump storage=scn/missing.txt\n", "scn/t.txt<NovelEngine@jump|scn/missing.txt をシナリオファイルとして開けません。"},
      {"@jump storage=scn/empty.txt\n", "scn/t.txt<NovelEngine@jump|scn/empty.txt をシナリオファイルとして開けません。"},
      {"text", endOfFile},
      {"@wait time=0\n", endOfFile},
      {"@image storage=Img/none.png layer=3 clipwidth=8 clipheight=8\n@wait time=0\n",
       "NovelEngine.HTEXTURE2|Img/none.png を画像ファイルとして開けません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    WriteScript("scn/t.txt", c.script);
    ASSERT_EQ(loadFile(1, Engine(), "scn/t.txt"), kNovelReading);
    for (int i = 0; i < 10 && Engine().state != kNovelStopped; ++i) {
      Frame();
      Advance(100);
    }
    EXPECT_EQ(Engine().state, kNovelStopped);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{c.box});
  }

  // A script name of 245 bytes: with "<NovelEngine@jump" (17 bytes) the title passes the
  // name's 256 bytes, and the name gives way before the character cut at byte 238.
  const std::string longName = "scn/" + std::string(233, 'n') + "名前.txt";
  WriteScript(longName, "@jump storage=scn/missing.txt\n");
  ASSERT_EQ(loadFile(1, Engine(), longName.c_str()), kNovelReading);
  Frame();
  Frame();
  const std::string title = longName.substr(0, 237) + "<NovelEngine@jump";
  EXPECT_EQ(title.size(), 254u);
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{title + "|scn/missing.txt をシナリオファイルとして開けません。"});

  // A queued script that cannot be opened: its name, still first in the queue, is the
  // subject.
  WriteScript("scn/t.txt", "a\n\n@pop\n@return\n");
  ASSERT_EQ(loadFile(1, Engine(), "scn/t.txt"), kNovelReading);
  RunUntilWaiting();
  loadFile(0, Engine(), "scn/gone.txt");
  loadFile(0, Engine(), "scn/next.txt");
  Click();
  EXPECT_EQ(Engine().state, kNovelFileError);
  EXPECT_STREQ(Engine().waitingQueue[1], "scn/next.txt");
  Frame();
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"scn/t.txt<NovelEngine@pop|scn/gone.txt をシナリオファイルとして開けません。"});
}

TEST_F(NovelEngineTest, APictureErrorFollowedByTextIsNotShown) {
  WriteScript("scn/t.txt", "@image storage=Img/none.png layer=3 clipwidth=8 clipheight=8\ntext\n\n@return\n");
  ASSERT_EQ(loadFile(1, Engine(), "scn/t.txt"), kNovelReading);
  EXPECT_EQ(Frame(), kNovelTyping);
  RunUntilWaiting();
  EXPECT_EQ(Engine().state, kNovelClickWait);
  EXPECT_TRUE(TakeBoxes().empty());
  // The slot keeps a layer that draws nothing.
  ASSERT_NE(Engine().slots[3], nullptr);
  EXPECT_EQ(Engine().slots[3]->picture, nullptr);
}

TEST_F(NovelEngineTest, LayersShowingOneFileShareOnePictureFreedAfterTheirLastDrawingFrame) {
  WriteImage("Img/a.bmp", 90, 60);
  NovelEngine& e = Engine();
  NovelLayer* first = CreateLayer(0, 0, e, "Img/a.bmp", 10, 10, 0, 0, 5, 0, 0, 0);
  NovelLayer* second = CreateLayer(20, 0, e, "Img/a.bmp", 10, 10, 0, 0, 5, 0, 0, 0);
  ASSERT_NE(first->picture, nullptr);
  EXPECT_EQ(first->picture, second->picture);
  NovelPicture* picture = first->picture;
  EXPECT_EQ(picture->count, 2);
  const int graphs = GetGraphCount();
  DeleteLayer(first);
  EXPECT_EQ(picture->count, 1);
  e.state = 100;
  RunNovel(e);
  EXPECT_EQ(e.pictures->previous, picture);
  DeleteLayer(second);
  // Held states below 100 neither draw nor free.
  e.state = 99;
  RunNovel(e);
  EXPECT_EQ(e.pictures->previous, picture);
  EXPECT_EQ(GetGraphCount(), graphs);
  e.state = 150;
  RunNovel(e);
  EXPECT_NE(e.pictures->previous, picture);
  EXPECT_EQ(GetGraphCount(), graphs - 1);
}

TEST_F(NovelEngineTest, APictureMissingHereIsLookedForInTheParentFolder) {
  WriteImage("Img/up.bmp", 8, 8);
  std::filesystem::create_directories(dir_.File("game"));
  qztest::ScopedCurrentDir inner(dir_.File("game"));
  NovelLayer* layer = CreateLayer(0, 0, Engine(), "Img/up.bmp", 8, 8, 0, 0, 0, 0, 0, 0);
  ASSERT_NE(layer->picture, nullptr);
  EXPECT_STREQ(layer->picture->fileName, "Img/up.bmp");
  EXPECT_EQ(Engine().state, kNovelIdle);
}

TEST_F(NovelEngineTest, LayersAreDrawnByDepthTheNewerOnTopAmongEqualDepths) {
  WriteImage("Img/a.bmp", 8, 8);
  WriteImage("Img/b.bmp", 8, 8);
  NovelEngine& e = Engine();
  NovelLayer* deep = CreateLayer(1, 0, e, "Img/a.bmp", 8, 8, 0, 0, 7, 0, 0, 0);
  NovelLayer* shallow = CreateLayer(2, 0, e, "Img/a.bmp", 8, 8, 0, 0, -3, 0, 0, 0);
  NovelLayer* equal = CreateLayer(3, 0, e, "Img/b.bmp", 8, 8, 0, 0, 7, 0, 0, 0);
  e.state = 100;
  TakeNovelDrawCalls();
  RunNovel(e);
  std::vector<int> lefts;
  for (const NovelDrawCall& c : TakeNovelDrawCalls()) lefts.push_back(c.args[0]);
  EXPECT_EQ(lefts, (std::vector<int>{2, 1, 3, 1000}));
  SetLayerDepth(equal, -4);
  SetLayerDepth(deep, -3);
  RunNovel(e);
  lefts.clear();
  for (const NovelDrawCall& c : TakeNovelDrawCalls()) lefts.push_back(c.args[0]);
  EXPECT_EQ(lefts, (std::vector<int>{3, 2, 1, 1000}));
  (void)shallow;
}

TEST_F(NovelEngineTest, LayerKindsDrawTheirSourceRectangles) {
  WriteImage("Img/a.bmp", 120, 90);
  NovelEngine& e = Engine();
  // Plain, stretched to a corner, scaled by 2.5 (corner truncated), and a frame whose
  // thirds are 30 by 20 from the 90 x 60 part at (5, 7).
  NovelLayer* plain = CreateLayer(10, 20, e, "Img/a.bmp", 30, 40, 1, 2, 1, 0, 0, 100'000);
  NovelLayer* corner = CreateLayer(10, 20, e, "Img/a.bmp", 30, 40, 1, 2, 2, -1, 300, 200);
  NovelLayer* scaled = CreateLayer(10, 20, e, "Img/a.bmp", 31, 40, 1, 2, 3, 0, 0, 250'000);
  NovelLayer* frame = CreateLayer(100, 50, e, "Img/a.bmp", 90, 60, 5, 7, 4, 0, 0, 0);
  frame->drawKind = 3;
  frame->right = 400;
  frame->bottom = 300;
  EXPECT_EQ(plain->drawKind, 0);
  EXPECT_EQ(plain->right, 40);
  EXPECT_EQ(plain->bottom, 60);
  EXPECT_EQ(scaled->drawKind, 1);
  EXPECT_EQ(scaled->right, 10 + 77);
  EXPECT_EQ(scaled->bottom, 20 + 100);
  const int g = plain->picture->graph;
  e.state = 100;
  TakeNovelDrawCalls();
  RunNovel(e);
  const std::vector<NovelDrawCall> calls = TakeNovelDrawCalls();
  std::vector<std::vector<int>> parts = CallsOf(calls, 'p', g), stretched = CallsOf(calls, 's', g);
  EXPECT_EQ(parts, (std::vector<std::vector<int>>{
                       {10, 20, 1, 2, 30, 40, g, 1, 0},
                       {100, 50, 5, 7, 30, 20, g, 1, 0},
                       {370, 50, 65, 7, 30, 20, g, 1, 0},
                       {100, 280, 5, 47, 30, 20, g, 1, 0},
                       {370, 280, 65, 47, 30, 20, g, 1, 0},
                   }));
  EXPECT_EQ(stretched, (std::vector<std::vector<int>>{
                           {10, 20, 300, 200, 1, 2, 30, 40, g, 1},
                           {10, 20, 87, 120, 1, 2, 31, 40, g, 1},
                           {130, 50, 370, 70, 35, 7, 30, 20, g, 1},
                           {100, 70, 130, 280, 5, 27, 30, 20, g, 1},
                           {130, 70, 370, 280, 35, 27, 30, 20, g, 1},
                           {370, 70, 400, 280, 65, 27, 30, 20, g, 1},
                           {130, 280, 370, 300, 35, 47, 30, 20, g, 1},
                       }));
  (void)corner;
}

TEST_F(NovelEngineTest, TheTextIsDrawnOverTheLayersWithItsShadow) {
  WriteScript("scn/t.txt",
              "@position layer=message1 left=40 top=300\n"
              "@position layer=message0 left=60 top=330\n"
              "【ルネ】one\ntwo\n\n@return\n");
  ASSERT_EQ(loadFile(1, Engine(), "scn/t.txt"), kNovelReading);
  Frame(true);
  ASSERT_EQ(Engine().state, kNovelClickWait);
  TakeNovelDrawCalls();
  Frame();
  const std::vector<NovelDrawCall> calls = TakeNovelDrawCalls();
  const uint32_t black = ComposeColorValue(0, 0, 0), white = ComposeColorValue(255, 255, 255);
  const int size = GetDefaultFontSize();
  EXPECT_EQ(size, 16);
  const int line = size + size / 2;
  struct Text {
    int x, y;
    std::string text;
    uint32_t colour;
    bool operator==(const Text&) const = default;
  };
  std::vector<Text> texts;
  size_t firstText = calls.size();
  for (size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].kind != 't') continue;
    firstText = std::min(firstText, i);
    texts.push_back({calls[i].args[0], calls[i].args[1], calls[i].text, calls[i].colour});
  }
  EXPECT_EQ(texts, (std::vector<Text>{
                       {41, 301, "ルネ", black},
                       {40, 300, "ルネ", white},
                       {61, 331, "one", black},
                       {60, 330, "one", white},
                       {61, 331 + line, "two", black},
                       {60, 330 + line, "two", white},
                       {61, 331 + 2 * line, "", black},
                       {60, 330 + 2 * line, "", white},
                   }));
  // After the layers, the icon included.
  EXPECT_EQ(firstText, calls.size() - texts.size());
  EXPECT_GE(firstText, 1u);
}

TEST_F(NovelEngineTest, TypingAndWaitsCarryOnAcrossTheClocksWrap) {
  // The millisecond clock counts 31 bits: bring it 30 ms before its wrap.
  Advance(0x7FFFFFFF - GetMilliTime() - 30);
  ASSERT_EQ(GetMilliTime(), 0x7FFFFFFF - 30);
  WriteScript("scn/t.txt", "@wait time=50\nabcdefgh\n\n@return\n");
  ASSERT_EQ(loadFile(1, Engine(), "scn/t.txt"), kNovelReading);
  EXPECT_EQ(Frame(), kNovelReading);
  Advance(40);
  ASSERT_EQ(GetMilliTime(), 9);
  EXPECT_EQ(Frame(), kNovelReading);
  Advance(10);
  // The wait has lasted its 50 ms; the page, begun before the wrap, is typed on.
  EXPECT_EQ(Frame(), kNovelTyping);
  EXPECT_EQ(Lines(), "abcdef");
  Advance(20);
  Frame();
  EXPECT_EQ(Lines(), "abcdefgh");
}

TEST_F(NovelEngineTest, ArgumentsAreTextsInThirtyTwoPlacesOfOneKilobyte) {
  NovelEngine& e = Engine();
  EXPECT_EQ(SetNovelArgs(e, "csdx", 'A', "名前", -5, 2147483647), 4);
  const char* expected[] = {"A", "名前", "-5", "2147483647"};
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(e.arguments[i], expected[i]) << i;
  // Letters without a value, and values without a letter, store nothing.
  EXPECT_EQ(SetNovelArgs(e, "dd", 1), 5);
  EXPECT_EQ(SetNovelArgs(e, "", 1, 2), 5);

  ResetNovel(e);
  const std::string hundred(99, 'x');
  for (int i = 0; i < 11; ++i) SetNovelArgs(e, "s", hundred.c_str());
  EXPECT_EQ(e.argumentCount, 10);  // 10 × 100 bytes; the 11th has 24 left
  EXPECT_EQ(SetNovelArgs(e, "s", std::string(23, 'y').c_str()), 11);
  EXPECT_EQ(SetNovelArgs(e, "s", ""), 11);
  EXPECT_STREQ(e.arguments[10], std::string(23, 'y').c_str());

  ResetNovel(e);
  for (int i = 0; i < 40; ++i) SetNovelArgs(e, "d", i);
  EXPECT_EQ(e.argumentCount, 32);
  EXPECT_STREQ(e.arguments[31], "31");
}

TEST_F(NovelEngineTest, ResetEmptiesTheEngineAndKeepsTheTables) {
  WriteImage("Img/a.bmp", 8, 8);
  WriteScript("scn/t.txt",
              "@image storage=Img/a.bmp layer=2 clipwidth=8 clipheight=8\n"
              "@image storage=Img/none.png layer=4 clipwidth=8 clipheight=8\n"
              "【名】text\n\n@return\n");
  NovelEngine& e = Engine();
  std::strcpy(e.nameTable[5], "five.txt");
  e.eventFlags[5] = 1;
  ASSERT_EQ(loadFile(1, e, "scn/t.txt"), kNovelReading);
  SetNovelArgs(e, "s", "v");
  RunUntilWaiting();
  loadFile(0, e, "scn/queued.txt");
  const int graphs = GetGraphCount();
  EXPECT_EQ(ResetNovel(e), 0);
  EXPECT_EQ(e.state, kNovelIdle);
  EXPECT_EQ(e.baseLayer, nullptr);
  for (NovelLayer* slot : e.slots) EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(e.waitingQueue[0], nullptr);
  EXPECT_EQ(e.argumentCount, 0);
  EXPECT_EQ(e.arguments[0], nullptr);
  EXPECT_STREQ(e.speakerName, "");
  EXPECT_EQ(e.lineCount, 0);
  EXPECT_EQ(e.count, 0);
  EXPECT_STREQ(e.scriptName, "");
  EXPECT_EQ(std::vector<int>({e.nameX, e.nameY, e.textX, e.textY}), std::vector<int>({50, 400, 50, 430}));
  // One graph for a.bmp went; the icon's was made anew.
  EXPECT_EQ(GetGraphCount(), graphs - 1);
  ASSERT_NE(e.waitIcon, nullptr);
  EXPECT_EQ(e.waitIcon->left, 1000);
  EXPECT_EQ(e.waitIcon->depth, 10'000'000);
  EXPECT_STREQ(e.nameTable[5], "five.txt");
  EXPECT_EQ(e.eventFlags[5], 1);
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(NovelEngineTest, AMissingWaitIconIsReportedAtTheFirstFrame) {
  std::filesystem::remove(dir_.File("Img/nextpagewait.png"));
  NovelEngine& e = Engine();
  ResetNovel(e);
  EXPECT_EQ(e.state, kNovelPictureError);
  Frame();
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"NovelEngine.HTEXTURE2|Img/nextpagewait.png を画像ファイルとして開けません。"});
}

TEST_F(NovelEngineTest, TheWaitIconIsDrawnAloneWhereItStands) {
  NovelEngine& e = Engine();
  WriteImage("Img/a.bmp", 8, 8);
  WriteScript("scn/t.txt", "@image storage=Img/a.bmp layer=2 clipwidth=8 clipheight=8\nabc\n\n@return\n");
  ASSERT_EQ(loadFile(1, e, "scn/t.txt"), kNovelReading);
  Frame();
  TakeNovelDrawCalls();
  // Neither the other layers nor the text: the icon alone, off the screen while no page
  // waits, then where a page wait puts it.
  DrawNovelWaitIcon(e);
  EXPECT_EQ(TakeNovelDrawCalls().size(), 1u);
  DrawNovelWaitIcon(e);
  EXPECT_EQ(IconPlace(), "1000,525");
  e.waitIcon->left = 565;
  e.waitIcon->top = 405;
  DrawNovelWaitIcon(e);
  EXPECT_EQ(IconPlace(), "565,405");
  // An icon whose picture did not load draws nothing.
  std::filesystem::remove(dir_.File("Img/nextpagewait.png"));
  ResetNovel(e);
  TakeNovelDrawCalls();
  DrawNovelWaitIcon(e);
  EXPECT_TRUE(TakeNovelDrawCalls().empty());
  Frame();
  TakeBoxes();
}

}  // namespace
