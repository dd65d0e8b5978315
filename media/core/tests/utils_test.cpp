/*
 * Unit tests for the text, number, byte, ring-buffer, list and path helpers; each test calls a
 * helper with fixed inputs and checks the exact result. Several cases use double-byte text whose
 * trail byte equals a backslash, pinning that searches, copies and path splitting step over whole
 * pairs. The ring and path tests also pin growth sizes, the size a failed allocation logs, the
 * refusal of results that do not fit and the fallback to the current directory.
 */
#include "media/core/utils.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "media/core/library_state.h"
#include "media/core/log.h"
#include "media/core/memory.h"
#include "media/platform/debug_output.h"
#include "testing/log_capture.h"
#include "testing/temp_dir.h"

namespace {

// Each case gives a byte, the kind passed as IsLeadByte's second argument and the expected answer;
// for kind 1 the cases bound the lead ranges at 0x81–0x9F and 0xE0–0xFC, with 0x80, 0xA0 and 0xFD
// outside them.
TEST(TextTest, LeadBytesByCharacterSet) {
  struct Case {
    unsigned char byte;
    int kind;
    int lead;
  } cases[] = {{0x81, 1, 1}, {0xFC, 1, 1}, {0x9F, 1, 1}, {0xE0, 1, 1}, {0xA0, 1, 0}, {0xFD, 1, 0},
               {0x80, 1, 0}, {'a', 1, 0},  {0x80, 2, 1}, {0xA0, 3, 1}, {0xFF, 4, 1}, {0x7F, 2, 0}};
  for (const Case& c : cases) {
    const char b = static_cast<char>(c.byte);
    EXPECT_EQ(IsLeadByte(&b, c.kind), c.lead) << std::hex << int(c.byte) << " kind " << c.kind;
  }
}

TEST(TextTest, SearchesStepOverDoubleByteCharacters) {
  // 表 is 95 5C: its trail byte equals a backslash.
  const char* text = "表\\x";
  // The search must skip the pair 95 5C as one character, so the first real backslash is at offset
  // 2, not 1.
  EXPECT_EQ(FindCharInString(text, '\\'), text + 2);
  EXPECT_EQ(FindCharInString("表", '\\'), nullptr);
  EXPECT_EQ(FindCharInString("", 'a'), nullptr);
  char upper[] = "abソz";
  // Only single-byte letters change, and the returned pointer is the terminator, five bytes in
  // because ソ takes two.
  char* end = UpperCaseString(upper);
  EXPECT_STREQ(upper, "ABソZ");
  EXPECT_EQ(*end, 0);
  EXPECT_EQ(end, upper + 5);
}

TEST(TextTest, CopiesAndCompares) {
  char buf[8];
  EXPECT_STREQ(CopyString(buf, "abc"), "abc");
  EXPECT_STREQ(CopyStringBounded(buf, "abcdef", 4), "abc");
  // A bound of 3 leaves room for 'a' and a terminator but only half of the two-byte 表, so the
  // whole pair is dropped.
  EXPECT_STREQ(CopyStringBounded(buf, "a表", 3), "a");  // never half a character
  EXPECT_STREQ(CopyStringBounded(buf, "abc", 0), "");
  EXPECT_EQ(CompareStrings("ab", "ab"), 0);
  // A difference answers 1 even though 'b' sorts before 'c', so only zero versus nonzero carries
  // meaning here.
  EXPECT_EQ(CompareStrings("ab", "ac"), 1);
}

TEST(NumberTest, ParseDecimalInt) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {{"x-", 0}, {"abc", -1}, {"", -1}, {"ab-12c", -12}, {"  42", 42}, {"7", 7},
               {"4294967297", 1},  // wraps in 32 bits
               {"-0", 0}};
  // Leading non-digits are skipped and a minus directly before the digits negates; text with no
  // digit gives -1 while a lone trailing minus gives 0; 4294967297 is 2^32 + 1, so wrapping in 32
  // bits leaves 1.
  for (const Case& c : cases) EXPECT_EQ(ParseDecimalInt(c.text), c.value) << c.text;
}

TEST(NumberTest, IntToText) {
  char buf[40];
  // Digits past 9 are lower-case letters up to base 36, INT_MIN prints in full, and a base below 2
  // yields an empty string.
  EXPECT_STREQ(IntToText(-255, buf, 16), "-ff");
  EXPECT_STREQ(IntToText(0, buf, 10), "0");
  EXPECT_STREQ(IntToText(INT_MIN, buf, 10), "-2147483648");
  EXPECT_STREQ(IntToText(35, buf, 36), "z");
  EXPECT_STREQ(IntToText(5, buf, 2), "101");
  EXPECT_STREQ(IntToText(5, buf, 1), "");
}

TEST(NumberTest, TruncationIsTowardZeroAndDefinedOutOfRange) {
  EXPECT_EQ(FloatToIntTrunc(2.9f), 2);
  EXPECT_EQ(FloatToIntTrunc(-2.9f), -2);
  // NaN and every value outside int range come back as INT_MIN; 2147483647.5 still truncates into
  // range as INT_MAX.
  EXPECT_EQ(FloatToIntTrunc(std::numeric_limits<float>::quiet_NaN()), INT_MIN);
  EXPECT_EQ(FloatToIntTrunc(3e9f), INT_MIN);
  EXPECT_EQ(FloatToIntTrunc(-2147483648.0f), INT_MIN);
  EXPECT_EQ(DoubleToIntTrunc(-7.99), -7);
  EXPECT_EQ(DoubleToIntTrunc(2147483647.5), 2147483647);
  EXPECT_EQ(DoubleToIntTrunc(1e300), INT_MIN);
  const double in[4] = {1.5, -1.5, 9.99, -0.1};
  int out[4];
  // Four doubles truncate toward zero the same way, so -0.1 becomes 0 and -1.5 becomes -1.
  RectDoubleToInt(in, out);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[1], -1);
  EXPECT_EQ(out[2], 9);
  EXPECT_EQ(out[3], 0);
  float s, c;
  SinCosFloat(0.0f, &s, &c);
  EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(c, 1.0f);
  // INT_MIN stays as it is, since its positive value does not fit in an int.
  EXPECT_EQ(AbsInt(INT_MIN), INT_MIN);
  EXPECT_EQ(AbsInt(-3), 3);
}

TEST(BytesTest, CompareAndMove) {
  // A length of 0 compares equal; a difference answers 1.
  EXPECT_EQ(CompareBytes("ab", "ax", 0), 0);
  EXPECT_EQ(CompareBytes("ab", "ax", 2), 1);
  EXPECT_EQ(ComparePrefixBytes("ab", "ax", 1), 0);
  EXPECT_EQ(ComparePrefixBytes("ab", "ax", 0), 0);
  EXPECT_EQ(ComparePrefixBytes("ab", "ab", -1), 1);
  char buf[] = "abcdef";
  // Overlap is handled in both directions: forward from "abcdef" gives "ababcd", then back by two
  // gives "abcdcd".
  MoveBytes(buf + 2, buf, 4);
  EXPECT_STREQ(buf, "ababcd");
  MoveBytes(buf, buf + 2, 4);
  EXPECT_STREQ(buf, "abcdcd");
  // The fill byte itself is the return value.
  EXPECT_EQ(FillBytes(buf, 'z', 2), 'z');
  EXPECT_EQ(buf[1], 'z');
}

TEST(RingBufferTest, ReadsWrapAroundTheEnd) {
  RingBuffer ring{};
  ring.data = static_cast<uint8_t*>(QZ_ALLOC(10));
  for (int i = 0; i < 10; ++i) ring.data[i] = static_cast<uint8_t>(i);
  ring.capacity = 10;
  // Start 8 with 4 stored in 10 bytes wraps the contents over indices 8, 9, 0, 1.
  ring.start = 8;
  ring.stored = 4;
  ring.end = 2;
  uint8_t out[4];
  ASSERT_EQ(RingBufferRead(&ring, out, 4, 1), 0);  // peek leaves it as it is
  EXPECT_EQ(ring.stored, 4);
  EXPECT_EQ(out[0], 8);
  EXPECT_EQ(out[1], 9);
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(out[3], 1);
  // Growing keeps the four bytes, unwrapped, at the start.
  ASSERT_EQ(RingBufferReserve(&ring, 7), 0);
  // New capacity is stored × 3/2 plus the request plus 1000: 4 × 3/2 + 7 + 1000 = 1013.
  EXPECT_EQ(ring.capacity, 4 * 3 / 2 + 7 + 1000);
  EXPECT_EQ(ring.start, 0);
  EXPECT_EQ(ring.end, 4);
  EXPECT_EQ(std::memcmp(ring.data, "\x08\x09\x00\x01", 4), 0);
  // Asking for 5 of the 4 stored fails with -1; a consuming read of 3 then moves start to 3 and
  // leaves 1 stored.
  EXPECT_EQ(RingBufferRead(&ring, out, 5, 0), -1);
  ASSERT_EQ(RingBufferRead(&ring, out, 3, 0), 0);
  EXPECT_EQ(ring.start, 3);
  EXPECT_EQ(ring.stored, 1);
  RingBufferFree(&ring);
  EXPECT_EQ(ring.data, nullptr);
  EXPECT_EQ(ring.capacity, 0);
}

TEST(RingBufferTest, FailedReserveLogsTheSizeItTried) {
  qztest::ScopedLogCapture capture;
  RingBuffer ring{};
  ring.data = static_cast<uint8_t*>(QZ_ALLOC(16));
  ring.capacity = 16;
  ring.stored = 16;
  // The attempted size is 16 × 3/2 + (INT32_MAX − 100) + 1000 = 2147484571, past the signed 32-bit
  // range, so the log must carry that full count and data is null afterwards.
  EXPECT_EQ(RingBufferReserve(&ring, INT32_MAX - 100), -1);
  EXPECT_EQ(ring.data, nullptr);
  const std::string log = capture.Contents();
  EXPECT_NE(log.find("(確保しようとしたサイズ 2147484571 byte)"), std::string::npos) << log;
}

TEST(ListTest, InsertAndRemoveBetweenSentinels) {
  ListNode head, tail, a, b;
  // After ListInit head.next is tail and the head's key is -1; inserts and removes relink only the
  // neighbours.
  ListInit(&head, &tail);
  EXPECT_EQ(head.key, -1);
  EXPECT_EQ(head.next, &tail);
  ListInsertAfter(&head, &a, 1, 10);
  ListInsertAfter(&a, &b, 2, 20);
  EXPECT_EQ(head.next, &a);
  EXPECT_EQ(a.next, &b);
  EXPECT_EQ(b.next, &tail);
  EXPECT_EQ(tail.prev, &b);
  ListRemove(&a);
  EXPECT_EQ(head.next, &b);
  EXPECT_EQ(b.prev, &head);
}

TEST(PathTest, MakeFullPathForms) {
  // The cases cover relative paths joined to a base with or without its trailing backslash,
  // forward slashes turned into backslashes, a rooted path taking only the base's drive,
  // drive-relative E:y rooted at E:\, UNC paths kept, . and .. folded with .. stopping at the
  // drive root, and a final .. left unfolded.
  struct Case {
    const char* path;
    const char* base;
    const char* expected;
  } cases[] = {
      {"data\\config.csv", "C:\\game", "C:\\game\\data\\config.csv"},
      {"data/config.csv", "C:\\game\\", "C:\\game\\data\\config.csv"},
      {"\\abs\\x", "D:\\game", "D:\\abs\\x"},
      {"E:\\y\\z", "C:\\game", "E:\\y\\z"},
      {"E:y", "C:\\game", "E:\\y"},
      {"\\\\server\\share\\f", "C:\\game", "\\\\server\\share\\f"},
      {"a\\.\\b\\..\\c", "C:\\game", "C:\\game\\a\\c"},
      {"..\\..\\..\\x", "C:\\game", "C:\\x"},
      {"表\\ソ.txt", "C:\\g", "C:\\g\\表\\ソ.txt"},  // trail bytes 0x5C never split
      {"a\\..", "C:\\g", "C:\\g\\a\\.."},           // a last ".." is kept as it is
  };
  for (const Case& c : cases) {
    char out[kQzMaxPath];
    ASSERT_EQ(MakeFullPath(c.path, out, sizeof out, c.base), 0) << c.path;
    EXPECT_STREQ(out, c.expected) << c.path;
  }
  char out[64];
  // A null path yields the base itself.
  EXPECT_EQ(MakeFullPath(nullptr, out, sizeof out, "C:\\base"), 0);
  EXPECT_STREQ(out, "C:\\base");
}

TEST(PathTest, MakeFullPathRefusesResultsThatDoNotFit) {
  plat::SetDebugOutputEnabled(false);
  char out[16];
  // "C:\base\a_rather_long_name" needs 27 bytes with its terminator, more than 16, so the call
  // fails and leaves an empty string; "C:\base\x" needs 10 and fits.
  EXPECT_EQ(MakeFullPath("a_rather_long_name", out, sizeof out, "C:\\base"), -1);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(MakeFullPath("x", out, sizeof out, "C:\\base"), 0);
  EXPECT_STREQ(out, "C:\\base\\x");
  plat::SetDebugOutputEnabled(true);
}

TEST(PathTest, MakeFullPathDefaultsToTheCurrentDirectory) {
  qztest::TempDir dir;
  qztest::ScopedCurrentDir cwd(dir.path());
  char out[kQzMaxPath];
  // A null base falls back to the process's current directory, here the temporary one, in Windows
  // form.
  ASSERT_EQ(MakeFullPath("f.txt", out, sizeof out, nullptr), 0);
  EXPECT_EQ(std::string(out), dir.WindowsPath() + "\\f.txt");
}

}  // namespace
