/*
 * Checks CP932 and UTF-8 conversion both ways, including refused input and the lossy fallback.
 * Also checks the mapping of Windows paths to POSIX ones and that the current directory reads back
 * in Windows form.
 */
#include "media/platform/text.h"

#include <gtest/gtest.h>

#include "media/platform/path.h"
#include "testing/temp_dir.h"

namespace {

TEST(TextConversionTest, RoundTripsAndRefusesUndefinedBytes) {
  std::string utf8, back;
  ASSERT_TRUE(plat::Cp932ToUtf8("表ソ能abc", utf8));
  EXPECT_EQ(utf8, "\xE8\xA1\xA8\xE3\x82\xBD\xE8\x83\xBD" "abc");
  ASSERT_TRUE(plat::Utf8ToCp932(utf8, back));
  EXPECT_EQ(back, "表ソ能abc");
  EXPECT_FALSE(plat::Cp932ToUtf8("\x81", utf8));      // lone lead byte
  EXPECT_FALSE(plat::Utf8ToCp932("\xF0\x9F\x98\x80", back));  // no CP932 form
  // The lossy form keeps what converts and puts ? where the strict form fails.
  EXPECT_EQ(plat::Cp932ToUtf8Lossy("a\x81"), "a?");
}

// Drive letters are dropped, and both slash kinds, single or repeated, become one /.
TEST(PathMapTest, DrivesSeparatorsAndTrailBytes) {
  struct Case {
    const char* windows;
    const char* posix;
  } cases[] = {
      {"Z:\\tmp\\a.txt", "/tmp/a.txt"},
      {"C:/x//y\\\\z", "/x/y/z"},
      {"data\\config.csv", "data/config.csv"},
      {"表\\ソ", "\xE8\xA1\xA8/\xE3\x82\xBD"},  // 0x5C trail bytes stay inside their characters
      {"\\root", "/root"},
  };
  for (const Case& c : cases) {
    std::string out;
    ASSERT_TRUE(plat::MapPath(c.windows, out)) << c.windows;
    EXPECT_EQ(out, c.posix) << c.windows;
  }
}

TEST(PathMapTest, CurrentDirectoryReadsInWindowsForm) {
  qztest::TempDir dir;
  qztest::ScopedCurrentDir cwd(dir.path());
  std::string w;
  ASSERT_TRUE(plat::GetCurrentDirectoryWin(w));
  EXPECT_EQ(w, dir.WindowsPath());
}

}  // namespace
