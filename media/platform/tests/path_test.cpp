#include "media/platform/path.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "media/platform/file.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// UTF-8 text for names on disk (narrow literals in the sources are CP932).
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

void MakeFile(const std::string& path, const std::string& bytes = "x") {
  fs::create_directories(fs::path(path).parent_path());
  qztest::WriteWholeFile(path, bytes);
}

// Sets a directory's modification time well into the past, so that its listing may be
// cached.
void AgeDirectory(const std::string& dir) {
  timespec times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, dir.c_str(), times, 0), 0);
}

std::vector<std::string> FindAll(const std::string& pattern) {
  std::vector<std::string> names;
  plat::FindData data;
  intptr_t search = plat::FindFirstFileWin(pattern.c_str(), &data);
  if (search == -1) return names;
  do {
    names.push_back(data.name);
  } while (plat::FindNextFileWin(search, &data));
  EXPECT_TRUE(plat::FindCloseWin(search));
  return names;
}

TEST(PathMapTest, MixedCaseTreeResolvesAsOnWindows) {
  qztest::TempDir dir;
  qztest::ScopedCurrentDir cwd(dir.path());
  MakeFile(dir.File("UI/Command_Background.png"));
  MakeFile(dir.File("sound/se/01.ogg"));
  MakeFile(dir.File("data/config.csv"));
  const std::string root = dir.WindowsPath();
  struct Case {
    std::string windows;
    std::string posix;
  } cases[] = {
      {"ui\\command_background.png", "UI/Command_Background.png"},
      {"UI/COMMAND_BACKGROUND.PNG", "UI/Command_Background.png"},
      {"sound\\SE\\01.ogg", "sound/se/01.ogg"},
      {"SOUND\\\\se//01.OGG", "sound/se/01.ogg"},
      {"Data\\Config.csv", "data/config.csv"},
      {root + "\\ui\\command_background.png", dir.path() + "/UI/Command_Background.png"},
      {".\\UI\\..\\data\\CONFIG.csv", "./UI/../data/config.csv"},
      // A missing name keeps its spelling; nothing below it is looked up.
      {"ui\\Missing.png", "UI/Missing.png"},
      {"nothere\\ui\\a", "nothere/ui/a"},
  };
  for (const Case& c : cases) {
    std::string out;
    ASSERT_TRUE(plat::MapPath(c.windows.c_str(), out)) << c.windows;
    EXPECT_EQ(out, c.posix) << c.windows;
  }
  int fd = plat::OpenFile("ui\\COMMAND_background.PNG", plat::FileOpen::ReadExisting);
  EXPECT_GE(fd, 0);
  plat::CloseFile(fd);
}

TEST(PathMapTest, ExactNameFirstThenFirstInByteOrder) {
  qztest::TempDir dir;
  qztest::ScopedCurrentDir cwd(dir.path());
  for (const char* name : {"x/abc", "x/ABC", "x/Abc", "y/abc", "y/Abc"}) MakeFile(dir.File(name));
  struct Case {
    const char* windows;
    const char* posix;
  } cases[] = {
      {"x\\abc", "x/abc"}, {"x\\Abc", "x/Abc"}, {"x\\aBC", "x/ABC"}, {"X\\ABc", "x/ABC"},
      {"y\\ABC", "y/Abc"},  // "Abc" comes before "abc" in byte order
  };
  for (const Case& c : cases) {
    std::string out;
    ASSERT_TRUE(plat::MapPath(c.windows, out));
    EXPECT_EQ(out, c.posix) << c.windows;
  }
}

// A name that does not exist as written is looked up without its trailing spaces and
// dots as well, in every component, as the original file system drops them; the name as
// written comes first, and the listings serve both lookups.
TEST(PathMapTest, TrailingSpacesAndDotsAreDroppedAsOnWindows) {
  qztest::TempDir dir;
  qztest::ScopedCurrentDir cwd(dir.path());
  MakeFile(dir.File("map/floor_stone.png"));
  MakeFile(dir.File("Img/Chara/portrait.png"));
  MakeFile(dir.File("kept/name"));
  MakeFile(dir.File("kept/name "));
  for (const char* folder : {".", "map", "Img", "Img/Chara", "kept"}) AgeDirectory(dir.File(folder));
  plat::ClearPathCache();
  struct Case {
    const char* windows;
    const char* posix;
  } cases[] = {
      {"map\\floor_stone.png ", "map/floor_stone.png"},
      {"map/floor_stone.png...", "map/floor_stone.png"},
      {"map/floor_stone.png . .", "map/floor_stone.png"},
      {"map. \\floor_stone.png", "map/floor_stone.png"},
      {"IMG \\chara.\\PORTRAIT.PNG ", "Img/Chara/portrait.png"},
      {".\\img..\\chara \\portrait.png", "./Img/Chara/portrait.png"},
      // The name as written, in its case or another, before the name without them.
      {"kept\\name ", "kept/name "},
      {"kept\\NAME ", "kept/name "},
      {"kept\\name.", "kept/name"},
      // Only the end of a name goes; a name of nothing but dots and spaces keeps them, and
      // a name that is missing either way stays as written.
      {"map\\floor_stone .png", "map/floor_stone .png"},
      {"map\\. .", "map/. ."},
      {"map\\missing.png ", "map/missing.png "},
      {"missing. \\floor_stone.png", "missing. /floor_stone.png"},
  };
  uint64_t listings = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (const Case& c : cases) {
      std::string out;
      ASSERT_TRUE(plat::MapPath(c.windows, out)) << c.windows;
      EXPECT_EQ(out, c.posix) << c.windows;
    }
    // The second pass, misses included, is served by the listings the first read.
    if (pass == 1) EXPECT_EQ(plat::GetPathCacheStats().listingsRead, listings);
    listings = plat::GetPathCacheStats().listingsRead;
  }
  int fd = plat::OpenFile("map\\floor_stone.png ", plat::FileOpen::ReadExisting);
  EXPECT_GE(fd, 0);
  plat::CloseFile(fd);
}

TEST(PathMapTest, ShiftJisNamesKeepTheirTrailBytes) {
  qztest::TempDir dir;
  qztest::ScopedCurrentDir cwd(dir.path());
  // 表, ソ and 能 end in 0x5C, the backslash.
  MakeFile(dir.File(U8(u8"表示/ソフト能.TXT")), "data");
  std::string out;
  ASSERT_TRUE(plat::MapPath("表示\\ソフト能.txt", out));
  EXPECT_EQ(out, U8(u8"表示/ソフト能.TXT"));
  int fd = plat::OpenFile("表示/ソフト能.Txt", plat::FileOpen::ReadExisting);
  EXPECT_GE(fd, 0);
  plat::CloseFile(fd);
  EXPECT_EQ(FindAll("表示\\*.txt"), std::vector<std::string>{"ソフト能.TXT"});
  // A name with no CP932 form is not found, and does not fail the call.
  ASSERT_TRUE(plat::MapPath("a\\b", out));
  EXPECT_FALSE(plat::MapPath("\x81", out));
}

TEST(PathMapTest, ListingsAndMissesAreCachedUntilTheDirectoryChanges) {
  qztest::TempDir dir;
  MakeFile(dir.File("c/Name.txt"));
  qztest::ScopedCurrentDir cwd(dir.File("c"));
  AgeDirectory(".");
  plat::ClearPathCache();
  std::string out;

  ASSERT_TRUE(plat::MapPath("NAME.TXT", out));
  EXPECT_EQ(out, "Name.txt");
  EXPECT_EQ(plat::GetPathCacheStats().listingsRead, 1u);
  ASSERT_TRUE(plat::MapPath("name.TXT", out));
  ASSERT_TRUE(plat::MapPath("MISSING.TXT", out));  // a miss, served by the same listing
  ASSERT_TRUE(plat::MapPath("MISSING.TXT", out));
  EXPECT_EQ(out, "MISSING.TXT");
  EXPECT_EQ(plat::GetPathCacheStats().listingsRead, 1u);
  EXPECT_EQ(plat::GetPathCacheStats().lookups, 4u);

  // A new entry changes the directory's time stamp: the cached miss is dropped.
  MakeFile(dir.File("c/Missing.txt"));
  ASSERT_TRUE(plat::MapPath("MISSING.TXT", out));
  EXPECT_EQ(out, "Missing.txt");
  EXPECT_EQ(plat::GetPathCacheStats().listingsRead, 2u);

  // A directory changed just now is listed again on every lookup: a change within the
  // same time-stamp tick would otherwise go unseen.
  ASSERT_TRUE(plat::MapPath("NAME.TXT", out));
  EXPECT_EQ(plat::GetPathCacheStats().listingsRead, 3u);
}

// A directory changed a moment ago is trusted once the coarse clock's tick has passed when
// its stamps keep parts of a second; whole-second stamps need their second to be over.
TEST(PathMapTest, ARecentChangeIsTrustedSoonerWithSubSecondStamps) {
  qztest::TempDir dir;
  MakeFile(dir.File("c/Name.txt"));
  qztest::ScopedCurrentDir cwd(dir.File("c"));
  struct Case {
    const char* name;
    int64_t agoMs;
    bool wholeSecond;
    uint64_t listings;  // read by two lookups
  } cases[] = {
      {"fine stamp, 200 ms ago", 200, false, 1},
      {"fine stamp, just now", 0, false, 2},
      {"whole-second stamp of this second", 0, true, 2},
  };
  for (const Case& c : cases) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    int64_t at = static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec - c.agoMs * 1'000'000;
    if (c.wholeSecond) at -= at % 1'000'000'000;
    if (!c.wholeSecond && at % 1'000'000'000 == 0) at += 1;
    timespec times[2] = {{static_cast<time_t>(at / 1'000'000'000), static_cast<long>(at % 1'000'000'000)}, {}};
    times[1] = times[0];
    ASSERT_EQ(utimensat(AT_FDCWD, ".", times, 0), 0);
    plat::ClearPathCache();
    std::string out;
    ASSERT_TRUE(plat::MapPath("NAME.TXT", out));
    ASSERT_TRUE(plat::MapPath("NAME.TXT", out));
    EXPECT_EQ(out, "Name.txt");
    EXPECT_EQ(plat::GetPathCacheStats().listingsRead, c.listings) << c.name;
  }
}

TEST(PathMapTest, CurrentDirectoryInWindowsForm) {
  qztest::TempDir dir;
  MakeFile(dir.File("Sub/f"));
  qztest::ScopedCurrentDir cwd(dir.path());
  ASSERT_TRUE(plat::SetCurrentDirectoryWin("SUB"));
  std::string w;
  ASSERT_TRUE(plat::GetCurrentDirectoryWin(w));
  EXPECT_EQ(w, dir.WindowsPath() + "\\Sub");
  EXPECT_FALSE(plat::SetCurrentDirectoryWin("missing"));
}

TEST(FindTest, MatcherFollowsWindowsRules) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"A.B.PNG", "*.png", true},  {"abcbd", "a*bd", true},   {"abc", "a?c", true},
      {"ac", "a?c", false},        {"noext", "*.*", true},     {"noext", "*.", false},
      {"", "*", true},             {"x", "", false},           {"ABC", "abc", true},
      {"表.txt", "?.txt", true},   {"表.txt", "??.txt", false},  // a pair is one character
      {"ソフト", "*ト", true},
      {"ア", "ヂ", false},  // 83 41 and 83 61: trail bytes never fold
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::MatchWindowsPattern(c.name, c.pattern), c.match) << c.name << " / " << c.pattern;
  }
}

TEST(FindTest, ListsSortedMatchesWithDotEntries) {
  qztest::TempDir dir;
  for (const char* name : {"b.PNG", "a.png", "c.txt", "noext"}) MakeFile(dir.File(name), "12345");
  fs::create_directory(dir.File("Sub"));
  qztest::ScopedCurrentDir cwd(dir.path());

  using Names = std::vector<std::string>;
  EXPECT_EQ(FindAll("*.PNG"), (Names{"a.png", "b.PNG"}));
  EXPECT_EQ(FindAll(dir.WindowsPath() + "\\?.png"), (Names{"a.png", "b.PNG"}));
  EXPECT_EQ(FindAll("*"), (Names{".", "..", "Sub", "a.png", "b.PNG", "c.txt", "noext"}));
  EXPECT_EQ(FindAll("*.*"), FindAll("*"));
  EXPECT_EQ(FindAll("SUB\\*"), (Names{".", ".."}));
  EXPECT_TRUE(FindAll("nothing*").empty());
  EXPECT_TRUE(FindAll("missing\\*").empty());
  EXPECT_TRUE(FindAll("Sub\\").empty());

  plat::FindData data;
  intptr_t search = plat::FindFirstFileWin("s*", &data);
  ASSERT_NE(search, -1);
  EXPECT_STREQ(data.name, "Sub");
  EXPECT_NE(data.attributes & plat::kFileAttributeDirectory, 0u);
  EXPECT_FALSE(plat::FindNextFileWin(search, &data));
  EXPECT_TRUE(plat::FindCloseWin(search));
  EXPECT_FALSE(plat::FindCloseWin(search));
  EXPECT_FALSE(plat::FindNextFileWin(search, &data));

  search = plat::FindFirstFileWin("A.PNG", &data);
  ASSERT_NE(search, -1);
  EXPECT_EQ(data.attributes & plat::kFileAttributeDirectory, 0u);
  EXPECT_EQ(data.size, 5u);
  EXPECT_NE(data.lastWriteTime, 0u);
  plat::FindCloseWin(search);
}

TEST(TempFileTest, CreatesAUniqueFileUnderTmpdir) {
  qztest::TempDir dir;
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old != nullptr ? old : "";
  setenv("TMPDIR", dir.path().c_str(), 1);
  std::string first, second;
  int a = plat::CreateTempFileWin(first);
  int b = plat::CreateTempFileWin(second);
  if (old != nullptr) setenv("TMPDIR", saved.c_str(), 1); else unsetenv("TMPDIR");
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_NE(first, second);
  EXPECT_EQ(first.rfind(dir.WindowsPath() + "\\tmp", 0), 0u) << first;
  EXPECT_TRUE(plat::WriteFileAll(a, "abc", 3));
  plat::CloseFile(a);
  plat::CloseFile(b);
  std::string posix;
  ASSERT_TRUE(plat::MapPath(first.c_str(), posix));
  EXPECT_EQ(qztest::ReadWholeFile(posix), "abc");
}

}  // namespace
