#include "media/core/formatted_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "media/platform/clock.h"
#include "testing/temp_dir.h"

namespace {

class FormattedReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { SetFileFunctionTable(nullptr); }
  void TearDown() override {
    if (file_ != 0) FileCloseThunk(file_);
  }

  // Opens a file holding the bytes (a threaded one that reads asynchronously with async).
  FileHandle Open(const std::string& bytes, int async = 0) {
    if (file_ != 0) FileCloseThunk(file_);
    qztest::WriteWholeFile(dir_.File("in.txt"), bytes);
    file_ = OpenFileForRead("in.txt", async);
    EXPECT_NE(file_, 0u);
    return file_;
  }

  // What the reader left in the file.
  std::string Rest() {
    std::string rest;
    char c;
    for (;;) {
      const size_t n = FileReadThunk(&c, 1, 1, file_);
      while (FileWaitReadyThunk(file_) == 0) plat::Sleep(0);
      if (n != 1) break;
      rest.push_back(c);
    }
    return rest;
  }

  qztest::TempDir dir_;
  qztest::ScopedCurrentDir cwd_{dir_.path()};
  FileHandle file_ = 0;
};

TEST_F(FormattedReaderTest, Integers) {
  struct Case {
    const char* input;
    const char* format;
    int result;
    int32_t value;
    const char* rest;
  } cases[] = {
      {"-0x10", "%d", 1, 0, "x10"},
      {"0x10", "%i", 1, 16, ""},
      {"017,", "%i", 1, 15, ","},
      {"0", "%i", 1, 0, ""},
      {"0xg", "%i", 1, 0, "g"},
      {"ff", "%x", 1, 255, ""},
      {"777", "%o", 1, 511, ""},
      {"89", "%o", 0, -1, "89"},
      {"-12", "%u", 1, -12, ""},
      {"12345", "%3d", 1, 123, "45"},
      {"-12", "%2d", 1, -1, "2"},  // the sign counts against the width
      {" \r\n 42 ", "%d", 1, 42, " "},
      {"\t42", "%d", 0, -1, "\t42"},  // a tab is not white space
      {"+5", "%d", 0, -1, "+5"},
      {"abc", "%d", 0, -1, "abc"},
      {"-", "%d", -1, -1, ""},
      {"", "%d", -1, -1, ""},
      {"  ", "%d", -1, -1, ""},
      {"4294967297", "%d", 1, 1, ""},  // wraps in 32 bits
      {"5", "%0d", 0, -1, "5"},        // a width of 0 stops the scan
      {"5", "%q", 0, -1, "5"},         // so does a letter this reader does not know
  };
  for (const Case& c : cases) {
    FileHandle h = Open(c.input);
    int32_t value = -1;
    EXPECT_EQ(ReadFileFormatted(h, c.format, &value), c.result) << c.input << " " << c.format;
    EXPECT_EQ(value, c.value) << c.input << " " << c.format;
    EXPECT_EQ(Rest(), c.rest) << c.input << " " << c.format;
  }
}

TEST_F(FormattedReaderTest, IntegerSizes) {
  int16_t small = 0;
  int16_t small2 = 0;
  int64_t big = 0;
  int32_t normal = 0;
  FileHandle h = Open("70000 -1 12345678901 -7");
  EXPECT_EQ(ReadFileFormatted(h, "%hd %Lu %I64d %ld", &small, &small2, &big, &normal), 4);
  EXPECT_EQ(small, static_cast<int16_t>(70000 & 0xFFFF));
  EXPECT_EQ(small2, -1);
  EXPECT_EQ(big, 12345678901ll);
  EXPECT_EQ(normal, -7);
}

TEST_F(FormattedReaderTest, Floats) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* input;
    const char* format;
    int result;
    float value;
    const char* rest;
  } cases[] = {
      {"1.5e2", "%f", 1, 150.0f, ""},
      {"-.25,", "%f", 1, -0.25f, ","},
      {"e5", "%f", -1, -1.0f, ""},  // no digit before the exponent (and then the end)
      {"3", "%g", 1, 3.0f, ""},
      {"2.5E-1", "%F", 1, 0.25f, ""},
      {"1e+2x", "%f", 1, 100.0f, "x"},
      {"1.5.5", "%f", 1, 1.5f, ".5"},
      {"12345", "%3f", 1, 123.0f, "45"},
      {"1e5-", "%f", 1, 100000.0f, "-"},  // a sign is taken only right after the letter
      {"+1", "%f", 0, -1.0f, "+1"},
      // Exponents far out of range end quickly at infinity or zero.
      {"1e999999999", "%f", 1, inf, ""},
      {"-1e999999999", "%f", 1, -inf, ""},
      {"1e-999999999", "%f", 1, 0.0f, ""},
      {"0e999999999", "%f", 1, 0.0f, ""},
  };
  for (const Case& c : cases) {
    FileHandle h = Open(c.input);
    float value = -1.0f;
    EXPECT_EQ(ReadFileFormatted(h, c.format, &value), c.result) << c.input;
    EXPECT_EQ(value, c.value) << c.input;
    EXPECT_EQ(Rest(), c.rest) << c.input;
  }
  double d = 0;
  FileHandle h = Open("0.125");
  EXPECT_EQ(ReadFileFormatted(h, "%lf", &d), 1);
  EXPECT_EQ(d, 0.125);
}

TEST_F(FormattedReaderTest, StringsAndCharacters) {
  struct Case {
    const char* input;
    const char* format;
    int result;
    std::string value;  // NUL included where it is written
    const char* rest;
  } cases[] = {
      {"ab\tcd ef", "%s", 1, std::string("ab\tcd\0", 6), " ef"},
      {"  \r\nxy", "%s", 1, std::string("xy\0", 3), ""},
      {"aあb", "%3s", 1, std::string("aあ\0", 4), "b"},
      // A pair is never split: one that the width cannot take whole stays in the file.
      {"aあb", "%2s", 1, std::string("a\0", 2), "あb"},
      {"xy", "%c", 1, std::string("x\0", 2), "y"},
      {" xy", "%c", 1, std::string(" \0", 2), "xy"},  // no white space skipped
      {"xyz", "%3c", 1, std::string("xyz\0", 4), ""},
      {"xy", "%5c", 1, std::string("xy\0", 3), ""},
      {"ab x", "%*s", 0, "", " x"},
  };
  for (const Case& c : cases) {
    FileHandle h = Open(c.input);
    char value[16];
    std::memset(value, '#', sizeof value);
    EXPECT_EQ(ReadFileFormatted(h, c.format, value), c.result) << c.input << " " << c.format;
    if (!c.value.empty()) {
      EXPECT_EQ(std::string(value, c.value.size()), c.value) << c.input;
    }
    EXPECT_EQ(Rest(), c.rest) << c.input << " " << c.format;
  }

  char16_t wide[8] = {};
  FileHandle h = Open("表ab");
  EXPECT_EQ(ReadFileFormatted(h, "%S", wide), 1);
  EXPECT_EQ(std::u16string(wide), u"\u8868ab");
}

TEST_F(FormattedReaderTest, LongFieldsStopAtTheCollectionBuffer) {
  const std::string run(600, 'a');
  char value[600];
  for (const char* format : {"%s", "%600c", "%[a]"}) {
    FileHandle h = Open(run + " ");
    EXPECT_EQ(ReadFileFormatted(h, format, value), 1) << format;
    EXPECT_EQ(std::strlen(value), 511u) << format;
    EXPECT_EQ(Rest(), std::string(89, 'a') + " ") << format;
  }
  // A double-byte character that does not fit stays whole in the file.
  const std::string pairs = std::string(510, 'a') + "あい";
  for (const char* format : {"%s", "%[^,]"}) {
    FileHandle h = Open(pairs);
    EXPECT_EQ(ReadFileFormatted(h, format, value), 1);
    EXPECT_EQ(std::string(value), std::string(510, 'a'));
    EXPECT_EQ(Rest(), "あい");
  }
}

TEST_F(FormattedReaderTest, ScanSets) {
  struct Case {
    const char* input;
    const char* format;
    int result;
    const char* value;
    const char* rest;
  } cases[] = {
      {"ab,c", "%[^,]", 1, "ab", ",c"},
      {"abcd", "%[a-c]", 1, "abc", "d"},
      {"abcd", "%[c-a]", 1, "abc", "d"},  // a range in either order
      {"-a-b", "%[-a]", 1, "-a-", "b"},   // '-' first is a member
      {"a-b", "%[a-]", 1, "a-", "b"},     // so is '-' before ']'
      {"  aab", "%[a]", 1, "aa", "b"},    // white space is skipped first
      {"abcdef", "%3[a-z]", 1, "abc", "def"},
      {"xyz", "%[a]", 1, "", "xyz"},      // an empty field still counts
      {"abc", "%[]", 1, "", "abc"},
      {"xyあz", "%[^あ]", 1, "xy", "あz"},  // the ending pair is given back whole
      {"あいう", "%[あい]", 1, "あい", "う"},
      {"‐‐x", "%[‐]", 1, "‐‐", "x"},    // 81 5D: its trail byte is ']'
      {"ぁぃぅx", "%[ぁ-ぃ]", 1, "ぁぃ", "ぅx"},
      {"aあい", "%4[^x]", 1, "aあ", "い"},  // the width never cuts a pair
      {"ab", "%l[a]", 0, "", "ab"},       // no size prefix with a scan set
  };
  for (const Case& c : cases) {
    FileHandle h = Open(c.input);
    char value[32] = {};
    EXPECT_EQ(ReadFileFormatted(h, c.format, value), c.result) << c.input << " " << c.format;
    EXPECT_STREQ(value, c.value) << c.input << " " << c.format;
    EXPECT_EQ(Rest(), c.rest) << c.input << " " << c.format;
  }
}

TEST_F(FormattedReaderTest, WholeFormatsAsTheDataFilesUseThem) {
  char text[64] = {};
  char text2[64] = {};
  int32_t a = 0, b = 0, c = 0, d = 0;

  FileHandle h = Open("\r\nab,12");
  EXPECT_EQ(ReadFileFormatted(h, "\n%[^,],%d", text, &a), 2);
  EXPECT_STREQ(text, "ab");
  EXPECT_EQ(a, 12);

  // A literal that does not match consumes the byte and the scan goes on.
  h = Open("5;7");
  EXPECT_EQ(ReadFileFormatted(h, "%d,%d", &a, &b), 2);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 7);

  h = Open("剣,説明文,1,2,3,4\r\n次");
  EXPECT_EQ(ReadFileFormatted(h, "%[^,],%[^,],%d,%d,%d,%d", text, text2, &a, &b, &c, &d), 6);
  EXPECT_STREQ(text, "剣");
  EXPECT_STREQ(text2, "説明文");
  EXPECT_EQ(d, 4);
  EXPECT_EQ(ReadFileFormatted(h, "\n%[^,]", text), 1);
  EXPECT_STREQ(text, "次");
  EXPECT_EQ(ReadFileFormatted(h, "\n%[^,]", text), -1);  // at the end before anything

  h = Open("1,2,3\r\n");
  EXPECT_EQ(ReadFileFormatted(h, "%*d,%d,%d\n", &a, &b), 2);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 3);
  EXPECT_EQ(Rest(), "");

  h = Open("5%6");
  EXPECT_EQ(ReadFileFormatted(h, "%d%%%d", &a, &b), 2);
  EXPECT_EQ(b, 6);

  h = Open("5");
  EXPECT_EQ(ReadFileFormatted(h, "%d,%d", &a, &b), 1);  // the end stops the scan
  h = Open("x");
  EXPECT_EQ(ReadFileFormatted(h, "x%d", &a), -1);

  int end = 0;
  h = Open(" \r\n");
  EXPECT_EQ(SkipFileSpaces(h, &end), 0);
  EXPECT_EQ(end, 1);
  end = 0;
  h = Open(" \tx");
  SkipFileSpaces(h, &end);
  EXPECT_EQ(end, 0);
  EXPECT_EQ(Rest(), "\tx");
}

TEST_F(FormattedReaderTest, ReadsAsynchronousFilesAlike) {
  char text[16] = {};
  int32_t a = 0;
  float f = 0;
  FileHandle h = Open("\r\nname,42,-1.5\r\n", 1);
  EXPECT_EQ(ReadFileFormatted(h, "\n%[^,],%d,%f\n", text, &a, &f), 3);
  EXPECT_STREQ(text, "name");
  EXPECT_EQ(a, 42);
  EXPECT_EQ(f, -1.5f);
  EXPECT_EQ(ReadFileFormatted(h, "%d", &a), -1);
}

}  // namespace
