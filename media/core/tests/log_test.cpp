#include "media/core/log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "media/core/memory.h"
#include "media/platform/clock.h"
#include "testing/log_capture.h"
#include "testing/temp_dir.h"

namespace {

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log starts again on the manual clock, so that its stamps count from 0.
    plat::UseManualClock(true);
    OpenLogFile();
    while (GetLogIndentLevel() > 0) LogIndentDecrease();
  }
  void TearDown() override { plat::UseManualClock(false); }
  std::string Contents() { return log_.Contents(); }

  qztest::ScopedLogCapture log_;
};

TEST_F(LogTest, LineFeedsBecomeCrLfAndAnOpenLineContinuesWithoutStamp) {
  EXPECT_EQ(WriteLog("a\nb"), -1);
  EXPECT_EQ(IsLogMidLine(), 1);
  WriteLog("c\n");
  EXPECT_EQ(Contents(), "0:a\r\nbc\r\n");
  EXPECT_EQ(IsLogMidLine(), 0);
}

TEST_F(LogTest, ExistingCrLfEndsTheConversion) {
  WriteLog("a\r\nb\nc");
  EXPECT_EQ(Contents(), "0:a\r\nb\nc");
}

TEST_F(LogTest, StampCountsFromOpenAndIndentAddsTabs) {
  plat::AdvanceManualClock(1234ull * 1000000ull);
  LogIndentIncrease();
  LogIndentIncrease();
  WriteLog("x\n");
  EXPECT_EQ(Contents(), "1234:\t\tx\r\n");
  LogIndentDecrease();
  LogIndentDecrease();
  LogIndentDecrease();
  EXPECT_EQ(GetLogIndentLevel(), 0);
}

TEST_F(LogTest, TrailByteEqualToLineFeedIsNotALineEnd) {
  // 0x81 0x0A is not a valid character, but the scan must still pass over the pair.
  const char text[] = {'\x81', '\x0A', 'z', '\n', 0};
  WriteLog(text);
  EXPECT_EQ(Contents(), std::string("0:\x81\x0Az\r\n"));
}

TEST_F(LogTest, LongTextsAreConvertedThroughATrackedBlock) {
  std::string text(300, 'q');
  text += "\nend\n";
  const int liveBefore = GetTrackedLiveCount();
  WriteLog(text.c_str());
  EXPECT_EQ(GetTrackedLiveCount(), liveBefore);
  EXPECT_EQ(Contents(), "0:" + std::string(300, 'q') + "\r\nend\r\n");
}

TEST_F(LogTest, SwitchedOffLogNeitherCreatesNorWrites) {
  std::remove("Log.txt");  // the capture's directory is the current one
  qztest::WriteWholeFile("Log.txt", "keep");
  EnableLogOutput(0);
  EXPECT_EQ(OpenLogFile(), 1);
  EXPECT_EQ(WriteLog("lost\n"), -1);
  EXPECT_EQ(WriteLogFormat("%d", 5), -1);
  EXPECT_EQ(Contents(), "keep");
  EnableLogOutput(1);
}

TEST_F(LogTest, FormattedLinesAreBoundedAndEndWithLineFeed) {
  WriteLogFormat("n=%d", 42);
  std::string big(3000, 'w');
  WriteLogFormat("%s", big.c_str());
  const std::string c = Contents();
  EXPECT_EQ(c.substr(0, 9), "0:n=42\r\n0");
  // 1022 bytes of text and the line end.
  EXPECT_EQ(c.size(), 8u + 2u + 1022u + 2u);
}

TEST(FormatStringTest, CutsOnCharacterBoundaries) {
  char small[5];
  // "表表" is 95 5C 95 5C: a cut at 4 bytes must not keep half of the second character.
  FormatString(small, "a%s", "表表");
  EXPECT_STREQ(small, "a表");
  char exact[6];
  EXPECT_EQ(FormatStringN(exact, sizeof exact, "%s", "abcdefgh"), 5);
  EXPECT_STREQ(exact, "abcde");
  char buf[8];
  EXPECT_EQ(FormatString(buf, "%d-%s", 7, "x"), 0);
  EXPECT_STREQ(buf, "7-x");
}

TEST(CharsetTest, NarrowLiteralsAreCp932Bytes) {
  const char* s = "表";
  ASSERT_EQ(std::strlen(s), 2u);
  EXPECT_EQ(static_cast<unsigned char>(s[0]), 0x95);
  EXPECT_EQ(static_cast<unsigned char>(s[1]), 0x5C);
  EXPECT_STREQ("ソ", "\x83\x5C");
  EXPECT_STREQ("移動", "\x88\xDA\x93\xAE");
}

}  // namespace
