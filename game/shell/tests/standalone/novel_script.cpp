// The scenario script language as the engine runs it: the reader's and the typist's
// bytes, speaker names, arguments, attributes, the tags and their near misses, and the
// pictures the tags put on the screen.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "game/shell/novel_engine.h"
#include "game/shell/novel_script.h"
#include "game/shell/tests/support/novel_draw_recorder.h"
#include "game/shell/tests/support/novel_fixture.h"
#include "media/qzlib.h"

namespace {

using shelltest::NovelDrawCall;
using shelltest::TakeBoxes;
using shelltest::TakeNovelDrawCalls;

class NovelScriptTest : public shelltest::NovelTest {
 protected:
  // Loads the script and runs it, clicking at every page end, until it stops: "state |
  // name | the lines of each page shown, pages joined by /".
  std::string Play(const std::string& script, int clicks = 20) {
    WriteScript("scn/t.txt", script);
    loadFile(1, Engine(), "scn/t.txt");
    std::string pages;
    bool first = true;
    for (int frames = 0; frames < 2000; ++frames) {
      Advance(10);
      const int32_t state = Frame();
      if (state == kNovelClickWait) {
        if (!first) pages += "/";
        first = false;
        pages += Lines();
        if (clicks-- == 0) break;
        Frame(true);
        Frame(false);
      }
      if (Engine().state < 100) break;
    }
    return std::to_string(Engine().state) + " | " + Engine().speakerName + " | " + pages;
  }
  // A comment line, then a line whose part `kept` ends at byte 6,142 of the buffer, where
  // its 6,143 bytes of text end; `cut` is left out.
  static std::string EndingWith(const std::string& kept, const std::string& cut) {
    return ";" + std::string(6141 - kept.size(), 'x') + "\n" + kept + cut + "\n";
  }
};

TEST_F(NovelScriptTest, ReaderAndTypistBytes) {
  struct Case {
    const char* script;
    const char* result;
  } cases[] = {
      // A speaker name shows at once; an empty line ends the page; "@return" finishes.
      {"【ルネ】one\ntwo\n\n@return\n", "-255 | ルネ | one|two|"},
      // Tabs before text are skipped; CR LF inside the text is one line end.
      {"\tone\r\ntwo\n\n@return\n", "-255 |  | one|two|"},
      // A comment line inside a page types nothing, and the next page does not type
      // the text after it again.
      {"one\n; a comment between the lines\ntwo\n\nthree\n\n@return\n", "-255 |  | one|two|/three|"},
      {"; a comment before the text\none\n\n@return\n", "-255 |  | one|"},
      // A comment after text on its line ends the line's text.
      {"one;two\nthree\n\n@return\n", "-255 |  | onethree|"},
      // A stray byte keeps a zero place that ends the visible line; one that starts the
      // text is stepped over.
      {"ab\x01" "cd\n\n@return\n", "-255 |  | ab|"},
      {"\x01" "ab\n\n@return\n", "-255 |  | ab|"},
      // Typing that starts on a line end finds the empty page's line empty.
      {"\x01\nab\n\n@return\n", "-255 |  | /ab|"},
      // Tags on lines of their own between text lines leave the layout as it was.
      {"one\n@wait time=5\ntwo\n\n@return\n", "-255 |  | one|two|"},
      // A tag inside a line: the text after it takes the line's place on the screen.
      {"one@wait time=5\ntwo\n\n@return\n", "-255 |  | two|"},
      // "@er" clears the page at once.
      {"one\n@er\ntwo\n\n@return\n", "-255 |  | two|"},
      // "@l" waits and keeps the page; after the click the next text takes the last
      // line's place.
      {"one\ntwo\n@l\nthree\n\n@return\n", "-255 |  | one|two/one|three|"},
      // "@l" with no line in the table: the click leaves the count at 0.
      {"@l\none\n\n@return\n", "-255 |  | /one|"},
      // An empty bracket pair clears the name.
      {"【ルネ】one\n\n【】two\n\n@return\n", "-255 |  | one|/two|"},
      // The buffer's end without "@return".
      {"one\n\n", "-2 |  | one|"},
      {"one", "-2 |  | "},
      // "*" and the backslash pause for a frame; the text goes on after them.
      {"*one\n\\two\n\n@return\n", "-255 |  | one|two|"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Play(c.script), c.result) << c.script;
    EXPECT_GE(Engine().lineCount, 0);
  }
  // Errors are shown by the frame after.
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(NovelScriptTest, SpeakerNamesHoldThirtyTwoBytes) {
  const std::string n32(32, 'n');
  struct Case {
    std::string script;
    std::string result;
  } cases[] = {
      {"【" + n32 + "】a\n\n@return\n", "-255 | " + n32 + " | a|"},
      // Longer: the rest and the closing bracket are read as text.
      {"【" + n32 + "xy】a\n\n@return\n", "-255 | " + n32 + " | xy】a|"},
      // A character starting with 0x81 is copied whole; one that would pass 32 bytes is
      // left to the text.
      {"【" + std::string(31, 'n') + "・】a\n\n@return\n", "-255 | " + std::string(31, 'n') + " | ・】a|"},
      {"【ー・】a\n\n@return\n", "-255 | ー・ | a|"},
  };
  for (const Case& c : cases) EXPECT_EQ(Play(c.script), c.result) << c.script;
}

TEST_F(NovelScriptTest, PercentTypesTheArgumentsInTurn) {
  struct Case {
    std::vector<const char*> arguments;
    const char* script;
    const char* result;
  } cases[] = {
      {{"A", "B"}, "%-%-%.\n\n@return\n", "-255 |  | A-B-.|"},
      // An argument holding "%" with none left types it; one with an argument left
      // goes on in that one, and back in the script after the first "%".
      {{"5%"}, "%!\n\n@return\n", "-255 |  | 5%!|"},
      {{"x%y", "Z"}, "[%]\n\n@return\n", "-255 |  | [xZ]|"},
      // An empty argument types nothing and is not used up: it holds every later "%".
      {{"", "B"}, "%%.\n\n@return\n", "-255 |  | .|"},
      // A "%" at the start of the text.
      {{"名前"}, "%は\n\n@return\n", "-255 |  | 名前は|"},
  };
  for (const Case& c : cases) {
    WriteScript("scn/t.txt", c.script);
    loadFile(1, Engine(), "scn/t.txt");
    for (const char* a : c.arguments) SetNovelArgs(Engine(), "s", a);
    std::string pages;
    for (int i = 0; i < 200 && Engine().state >= 100; ++i) {
      Advance(10);
      if (Frame() == kNovelClickWait) {
        pages += Lines();
        Click();
      }
    }
    EXPECT_EQ(std::to_string(Engine().state) + " |  | " + pages, c.result) << c.script;
    // "@return" clears the arguments.
    EXPECT_EQ(Engine().argumentCount, 0);
  }
}

TEST_F(NovelScriptTest, APageShowsTwentyNineLinesAndEndsWhenItIsFull) {
  std::string script;
  for (int i = 0; i < 31; ++i) script += "L" + std::to_string(i) + "\n";
  script += "\n@return\n";
  WriteScript("scn/t.txt", script);
  loadFile(1, Engine(), "scn/t.txt");
  Click();
  ASSERT_EQ(Engine().state, kNovelClickWait);
  EXPECT_EQ(Engine().lineCount, 29);
  EXPECT_STREQ(Engine().lines[28], "L28");
  // The lines after the 29th are on the page, not on the screen.
  EXPECT_EQ(std::string(Engine().lines[28] + 4, 3), std::string("L29", 3));

  // A page of more than 2,046 bytes waits for a click where it is full, and goes on.
  WriteScript("scn/t.txt", std::string(2100, 'a') + "\n\n@return\n");
  loadFile(1, Engine(), "scn/t.txt");
  Click();
  EXPECT_EQ(Engine().state, kNovelClickWait);
  EXPECT_EQ(Engine().count, 2046);
  Click();
  EXPECT_EQ(Engine().state, kNovelTyping);
  Click();
  EXPECT_EQ(Engine().state, kNovelClickWait);
  EXPECT_EQ(Lines(), std::string(54, 'a') + "|");
  Click();
  EXPECT_EQ(Engine().state, kNovelFinished);
}

TEST_F(NovelScriptTest, TheBuffersLastByteIsNeverSteppedOver) {
  struct Case {
    std::string kept, cut;
    int clicks;  // until the end of the buffer is reported
    const char* name;
  } cases[] = {
      // A lead byte whose second byte is cut: typed as a stray byte.
      {"\x82", "\xA0", 1, ""},
      // A CR: a page end, then the end, reported at the frame after.
      {"\r", "", 3, ""},
      // A name whose last character is cut after its first byte.
      {"【ab\x81", "\x7A", 1, "ab\x81"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(uint8_t(c.kept.back())));
    WriteScript("scn/t.txt", EndingWith(c.kept, c.cut));
    ASSERT_EQ(loadFile(1, Engine(), "scn/t.txt"), kNovelReading);
    EXPECT_EQ(Engine().script[6142], c.kept.back());
    EXPECT_EQ(Engine().script[6143], 0);
    int clicks = 0;
    while (Engine().state != kNovelStopped && clicks < 10) {
      Advance(10);
      Click();
      ++clicks;
    }
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"NovelEngine.init|NovelEngine:ファイル終端に到達。"
                                                    "シナリオファイル構造に誤りがある可能性があります。"});
    EXPECT_STREQ(Engine().speakerName, c.name);
    EXPECT_EQ(Engine().reading.offset, 6143);
    EXPECT_LE(Engine().count, 1);
  }
}

TEST_F(NovelScriptTest, AttributeValues) {
  // Integers through "@position" (text place), in the attribute look-up's own terms.
  struct IntCase {
    const char* attributes;
    int x, y;
  } ints[] = {
      {" left=12 top=34", 12, 34},
      {" top=34 left=12", 12, 34},
      {" cliptop=9 left=1", 1, 430},        // "top" is not found inside "cliptop"
      {" left=\"12\" top='3'", 0, 0},       // quoted integers read as 0
      {" left=12abc top=-7", 12, -7},        // leading digits, as the C library reads them
      {" left=abc top=+7", 0, 7},
      {" left=8192 top=-8192", 8192, -8192},
      // Places past the coordinate bound are cut to it: 11 digits kept in 32 bits, 11 of
      // 12 digits read.
      {" left=8193 top=-8193", 8192, -8192},
      {" left=99999999999 top=-99999999999", 8192, -8192},
      {" left=123456789012 top=2147483647", 8192, 8192},
      {" left:5 top#6", 5, 6},               // any byte after the name
      {"  left=5", 5, 430},
      {" left= top=3", 0, 3},                // an empty value
      {" left=5\ttop=6", 5, 430},            // a tab starts no attribute
  };
  for (const IntCase& c : ints) {
    ResetNovel(Engine());
    Play(std::string("@position layer=message0") + c.attributes + "\n@return\n");
    EXPECT_EQ(Engine().textX, c.x) << c.attributes;
    EXPECT_EQ(Engine().textY, c.y) << c.attributes;
  }

  // Texts through "@image", whose missing picture names its file in the error.
  struct TextCase {
    const char* storage;
    const char* name;
  } texts[] = {
      {"zq/a.png", "zq/a.png"},
      {"\"zq/a b.png\"", "zq/a b.png"},
      {"'zq/a \"b\".png'", "zq/a \"b\".png"},
      {"\"zq/a\\\"b.png\"", "zq/a\\\"b.png"},  // an escaped quote stays, backslash and all
      {"\"zq/ab.png", "\"zq/ab.png"},         // no closing quote: the line's rest, quote kept
      {"zq/ab.png\"x", "zq/ab.png\"x"},
  };
  for (const TextCase& c : texts) {
    Play(std::string("@image layer=1 clipwidth=1 clipheight=1 storage=") + c.storage + "\n@return\n");
    EXPECT_STREQ(Engine().pictureErrorName, c.name) << c.storage;
  }
  // At most 255 bytes of a text.
  Play("@image layer=1 storage=zq/." + std::string(300, 'p') + "\n@return\n");
  EXPECT_EQ(std::string(Engine().pictureErrorName), "zq/." + std::string(251, 'p'));
  TakeBoxes();
}

TEST_F(NovelScriptTest, TagsAndTheirNearMisses) {
  WriteImage("Img/a.bmp", 16, 16);
  struct Case {
    const char* script;
    const char* result;
  } cases[] = {
      // A pair whose tail differs: "re" and "wa" end the step, the others skip the line.
      {"@returned\none\n\n@return\n", "-255 |  | turned|one|"},
      {"@walk here\none\n\n@return\n", "-255 |  | one|"},
      {"@layout\n@settle\n@imagine\n@fresh\n@poke\n@jumble\none\n\n@return\n", "-255 |  | one|"},
      // Unknown words, and the words that do nothing, are typed from the next frame on.
      {"@fl one\n\n@return\n", "-255 |  | fl one|"},
      {"@if x\n\n@return\n", "-255 |  | if x|"},
      {"@ca\n\n@return\n", "-255 |  | ca|"},
      // "@return" needs a line end, a space or the end after it.
      {"@return now\none\n\n@return\n", "-255 |  | "},
      // "@pop" with nothing queued is skipped.
      {"@pop\none\n\n@return\n", "-255 |  | one|"},
      // "@set": the state, and a stop only for a bare "false".
      {"@set state=0 continue=false\none\n\n@return\n", "0 |  | "},
      {"@set state=0 continue='false'\none\n\n@return\n", "-255 |  | one|"},
      {"@set state=5 continue=falsely\n@return\n", "5 |  | "},
      {"@set continue=false\none\n\n@return\n", "-255 |  | one|"},
      {"@set state=210 continue=false\none\n\n", "210 |  | "},
      // "@freeimage" compares its tail with the space.
      {"@freeimage\n@return\n", "-255 |  | "},
  };
  for (const Case& c : cases) EXPECT_EQ(Play(c.script), c.result) << c.script;
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(NovelScriptTest, StateThreeHundredReadsAndTypesWhileTheGameIsNotWaitingForIt) {
  WriteScript("scn/t.txt", "@set state=300\n@wait time=100\none\n\n@return\n");
  loadFile(1, Engine(), "scn/t.txt");
  EXPECT_EQ(Frame(), 300);
  Advance(50);
  EXPECT_EQ(Frame(), 300);
  Advance(50);
  // The page's typing counts from its start: the text is due at once.
  EXPECT_EQ(Frame(), kNovelClickWait);
  EXPECT_EQ(Lines(), "one|");
}

TEST_F(NovelScriptTest, AClickEndsAWaitAndTheReaderGoesOnAtTheNextFrame) {
  WriteScript("scn/t.txt", "@wait time=5000\none\n\n@return\n");
  loadFile(1, Engine(), "scn/t.txt");
  EXPECT_EQ(Frame(), kNovelReading);
  Advance(10);
  EXPECT_EQ(Frame(true), kNovelReading);
  EXPECT_EQ(Frame(true), kNovelTyping);
}

TEST_F(NovelScriptTest, StopAtOnceKeepsTheArguments) {
  WriteScript("scn/t.txt", "@set state=0 continue=false\n");
  loadFile(1, Engine(), "scn/t.txt");
  SetNovelArgs(Engine(), "d", 4);
  EXPECT_EQ(Frame(), 0);
  EXPECT_EQ(Engine().argumentCount, 1);
}

TEST_F(NovelScriptTest, JumpAndPop) {
  WriteScript("scn/two.txt", "two\n\n@pop\n@return\n");
  WriteScript("scn/three.txt", "three\n\n@return\n");
  WriteScript("scn/empty.txt", "");
  // "@jump" goes on in another file, as written, keeping the page and the queue.
  EXPECT_EQ(Play("one\n@jump storage=scn/two.txt\n"), "-255 |  | one|two|");
  EXPECT_STREQ(Engine().scriptName, "scn/two.txt");

  // "@pop": the first waiting script becomes the current one, the queue moves up.
  WriteScript("scn/t.txt", "one\n\n@pop\n@return\n");
  loadFile(1, Engine(), "scn/t.txt");
  RunUntilWaiting();
  loadFile(0, Engine(), "scn/two.txt");
  loadFile(0, Engine(), "scn/three.txt");
  Engine().mode = 7;
  Click();
  EXPECT_STREQ(Engine().scriptName, "scn/two.txt");
  EXPECT_STREQ(Engine().waitingQueue[0], "scn/three.txt");
  EXPECT_EQ(Engine().waitingQueue[1], nullptr);
  EXPECT_EQ(Engine().mode, 0);
  RunUntilWaiting();
  EXPECT_EQ(Lines(), "two|");
  Click();
  EXPECT_STREQ(Engine().scriptName, "scn/three.txt");
  RunUntilWaiting();
  Click();
  EXPECT_EQ(Engine().state, kNovelFinished);

  // A line number within the page's lines holds the pop; one outside lets it go.
  struct Case {
    const char* line;
    const char* name;
  } cases[] = {{"line=1", "scn/t.txt"}, {"line=2", "scn/t.txt"}, {"line=3", "scn/three.txt"}, {"line=0", "scn/three.txt"}};
  for (const Case& c : cases) {
    WriteScript("scn/t.txt", std::string("one\ntwo\n@pop ") + c.line + "\n@set state=1 continue=false\n");
    loadFile(1, Engine(), "scn/t.txt");
    loadFile(0, Engine(), "scn/three.txt");
    Click();
    EXPECT_STREQ(Engine().scriptName, c.name) << c.line;
  }

  // A waiting script that opens but holds nothing is taken, and its end met at once.
  WriteScript("scn/t.txt", "one\n\n@pop\n@return\n");
  loadFile(1, Engine(), "scn/t.txt");
  RunUntilWaiting();
  loadFile(0, Engine(), "scn/empty.txt");
  Click();
  EXPECT_EQ(Engine().state, kNovelEndOfFileError);
  EXPECT_STREQ(Engine().scriptName, "scn/empty.txt");
  TakeBoxes();

  // A script that jumps to itself goes round once a frame.
  WriteScript("scn/loop.txt", "@jump storage=scn/loop.txt\n");
  loadFile(1, Engine(), "scn/loop.txt");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Frame(), kNovelReading);
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(NovelScriptTest, PictureTags) {
  WriteImage("Img/a.bmp", 100, 80);
  WriteImage("Img/b.bmp", 40, 40);
  NovelEngine& e = Engine();
  WriteScript("scn/t.txt",
              "@image storage=Img/a.bmp layer=base left=5 top=5\n"
              "@image storage=Img/b.bmp layer=3 left=10 top=20 clipwidth=30 clipheight=20 clipleft=1 cliptop=2 "
              "index=4\n"
              "@image storage=Img/b.bmp layer=4 left=10 top=20 right=50 bottom=60 clipwidth=8 clipheight=8\n"
              "@frame storage=Img/b.bmp layer=5 left=1 top=2 right=90 bottom=80 clipwidth=30 clipheight=30 index=9\n"
              "@frame storage=Img/a.bmp layer=base\n"
              "@image storage=Img/b.bmp layer=10 clipwidth=8 clipheight=8\n"
              "@image storage=Img/b.bmp layer=-1 clipwidth=8 clipheight=8\n"
              "@image layer=2 clipwidth=8 clipheight=8\n"
              "@image storage=Img/b.bmp clipwidth=8 clipheight=8\n"
              "@layopt layer=3 left=70 cliptop=6\n"
              "@layopt layer=6 left=70\n"
              "@set state=150 continue=false\n");
  loadFile(1, e, "scn/t.txt");
  Frame();
  ASSERT_EQ(e.state, 150);
  ASSERT_NE(e.baseLayer, nullptr);
  // The base: plain at (0, 0) from the picture's 800 x 600 top-left part, at depth 0;
  // "@frame" on the base makes the same layer.
  EXPECT_EQ(std::vector<int>({e.baseLayer->left, e.baseLayer->top, e.baseLayer->clipWidth, e.baseLayer->clipHeight,
                              e.baseLayer->drawKind, e.baseLayer->depth}),
            std::vector<int>({0, 0, 800, 600, 0, 0}));
  ASSERT_NE(e.slots[3], nullptr);
  const NovelLayer& three = *e.slots[3];
  EXPECT_EQ(std::vector<int>({three.left, three.top, three.clipWidth, three.clipHeight, three.clipLeft, three.clipTop,
                              three.drawKind, three.depth}),
            std::vector<int>({70, 20, 30, 20, 1, 6, 0, 4}));
  ASSERT_NE(e.slots[4], nullptr);
  EXPECT_EQ(std::vector<int>({e.slots[4]->drawKind, e.slots[4]->right, e.slots[4]->bottom}),
            std::vector<int>({1, 50, 60}));
  ASSERT_NE(e.slots[5], nullptr);
  EXPECT_EQ(std::vector<int>({e.slots[5]->drawKind, e.slots[5]->right, e.slots[5]->bottom, e.slots[5]->depth}),
            std::vector<int>({3, 90, 80, 9}));
  // Layers outside 0..9, a missing storage or layer: nothing.
  EXPECT_EQ(e.slots[2], nullptr);
  for (int slot : {0, 1, 6, 7, 8, 9}) EXPECT_EQ(e.slots[slot], nullptr) << slot;
  // b.bmp is one picture for three layers.
  EXPECT_EQ(e.slots[3]->picture, e.slots[5]->picture);
  EXPECT_EQ(e.slots[3]->picture->count, 3);

  // "@freeimage" without a layer takes every layer but the page-wait icon.
  WriteScript("scn/u.txt",
              "@freeimage layer=4\n@set state=150 continue=false\n@freeimage layer=base\n"
              "@set state=150 continue=false\n@freeimage \n@set state=150 continue=false\n");
  loadFile(0, e, "scn/u.txt");
  e.state = 0;
  loadFile(0, e, "scn/u.txt");
  Frame();
  EXPECT_EQ(e.slots[4], nullptr);
  EXPECT_NE(e.baseLayer, nullptr);
  e.state = 300;
  Frame();
  EXPECT_EQ(e.baseLayer, nullptr);
  EXPECT_NE(e.slots[3], nullptr);
  e.state = 300;
  Frame();
  for (NovelLayer* slot : e.slots) EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(e.drawList->next, e.waitIcon);
  EXPECT_EQ(e.waitIcon->next, e.drawList);
  TakeBoxes();
}

// A script may name any place an int holds: the places are cut to the coordinate bound
// when read, the log says so, and the page and the layers draw there.
TEST_F(NovelScriptTest, PlacesFarOffTheScreenAreCutToTheBoundAndTheLogSaysSo) {
  // Twelve digits straight after the attribute's name (an input the fuzz driver found).
  EXPECT_EQ(Play("@position left111111111111\nt\n\n@return\n"), "-255 |  | t|");
  EXPECT_EQ(Engine().textX, kNovelCoordinateLimit);
  EXPECT_EQ(LogFile(), "NovelEngine:left=2147483647 は範囲外のため 8192 にしました\r\n");

  WriteImage("Img/b.bmp", 40, 40);
  WriteScript("scn/t.txt",
              "@position layer=message1 left=-2147483648 top=2147483647\n"
              "@image storage=Img/b.bmp layer=1 left=2147483647 top=-99999999999 clipwidth=40 clipheight=40 "
              "clipleft=99999 ex=2147483647\n"
              "@image storage=Img/b.bmp layer=2 left=5 right=2147483647 bottom=-2147483648 clipwidth=9 clipheight=9\n"
              "@frame storage=Img/b.bmp layer=3 left=-9999 right=9999 clipwidth=2147483647 clipheight=30\n"
              "@layopt layer=2 top=55555 cliptop=-55555\n"
              "【名】text\n\n@return\n");
  loadFile(1, Engine(), "scn/t.txt");
  TakeNovelDrawCalls();
  RunUntilWaiting();
  const NovelEngine& e = Engine();
  const int L = kNovelCoordinateLimit;
  EXPECT_EQ(std::vector<int>({e.nameX, e.nameY}), std::vector<int>({-L, L}));
  ASSERT_NE(e.slots[1], nullptr);
  ASSERT_NE(e.slots[2], nullptr);
  ASSERT_NE(e.slots[3], nullptr);
  const NovelLayer &one = *e.slots[1], &two = *e.slots[2], &three = *e.slots[3];
  // The scaled corner lies past the bound as well.
  EXPECT_EQ(std::vector<int>({one.left, one.top, one.clipLeft, one.drawKind, one.right, one.bottom}),
            std::vector<int>({L, -L, L, 1, L, L}));
  EXPECT_EQ(std::vector<int>({two.top, two.clipTop, two.right, two.bottom}), std::vector<int>({L, -L, L, -L}));
  EXPECT_EQ(std::vector<int>({three.left, three.right, three.clipWidth, three.drawKind}),
            std::vector<int>({-L, L, L, 3}));
  // The name is drawn at the cut place, its shadow one pixel further.
  bool named = false;
  for (const NovelDrawCall& c : TakeNovelDrawCalls()) {
    if (c.kind == 't' && c.text == "名" && c.args[0] == -L + 1) named = c.args[1] == L + 1;
  }
  EXPECT_TRUE(named);
  EXPECT_EQ(LogFile(), "NovelEngine:cliptop=-55555 は範囲外のため -8192 にしました\r\n");
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(NovelScriptTest, AnImageNameWithoutADotIsRefusedAndReadingGoesOn) {
  EXPECT_EQ(Play("@image storage=Img/picture layer=1\none\n\n@return\n"), "-255 |  | one|");
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"NovelEngine@image|Img/pictureは不正な画像ファイル名です。"});
  EXPECT_EQ(Engine().slots[1], nullptr);
}

TEST_F(NovelScriptTest, AnImageScaledByTwoShowsItsPartTwiceAsLargeOnTheScreen) {
  WriteImage("Img/a.bmp", 100, 100);
  WriteScript("scn/t.txt",
              "@image storage=Img/a.bmp layer=3 left=200 top=100 clipleft=10 cliptop=20 clipwidth=64 clipheight=64 "
              "ex=2\n@set state=150 continue=false\n");
  loadFile(1, Engine(), "scn/t.txt");
  ClearDrawTarget(0);
  TakeNovelDrawCalls();
  Frame();
  const int graph = Engine().slots[3]->picture->graph;
  bool drawn = false;
  for (const NovelDrawCall& c : TakeNovelDrawCalls()) {
    if (c.kind == 's' && c.args[8] == graph) {
      EXPECT_EQ(c.args, (std::vector<int>{200, 100, 328, 228, 10, 20, 64, 64, graph, 1}));
      drawn = true;
    }
  }
  EXPECT_TRUE(drawn);
  // Read back: screen pixel (200 + 2i, 100 + 2j) shows picture pixel (10 + i, 20 + j),
  // whose colour is (10 + i, 20 + j, 0x40); nothing lies right of the part.
  auto pixel = [](int x, int y) {
    BaseImage image{};
    const QzRect one{x, y, x + 1, y + 1};
    uint32_t v = 0;
    if (LockBackBuffer(&one, &image) == 0) std::memcpy(&v, image.Pixels, image.Format.BytesPerPixel);
    UnlockBackBuffer();
    return v;
  };
  const uint32_t mask = QueryColorDepth() == 16 ? 0xFFFFu : 0xFFFFFFu;
  for (int i : {0, 1, 31, 63}) {
    for (int j : {0, 40, 63}) {
      const uint32_t want = ComposeColorValue(10 + i, 20 + j, 0x40) & mask;
      EXPECT_EQ(pixel(200 + 2 * i, 100 + 2 * j) & mask, want) << i << "," << j;
      EXPECT_EQ(pixel(201 + 2 * i, 101 + 2 * j) & mask, want) << i << "," << j;
    }
  }
  EXPECT_EQ(pixel(328, 150) & mask, 0u);
  EXPECT_EQ(pixel(250, 228) & mask, 0u);
}

}  // namespace
