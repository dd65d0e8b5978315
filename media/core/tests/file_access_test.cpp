/*
 * Exercises the file layer the library reads its data through: handles opened with or without a
 * read-ahead cache and with or without asynchronous reads, all driven through the Thunk calls,
 * along with line reading, case-insensitive path mapping, the file-access threads and their
 * cleanup on failure, the installable function table, plain directory calls and temporary files.
 * Every test runs in the StartDirectoryTest fixture, whose directory dir_ receives files through
 * Write and whose Log gathers the library's messages. Asynchronous reads return at once, so
 * ReadNow waits on FileWaitReadyThunk before any data is checked; thread counts come from /proc.
 */
#include "media/core/file_access.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "media/core/async_file.h"
#include "media/core/library_state.h"
#include "media/core/memory.h"
#include "media/core/stream.h"
#include "media/core/tests/support/start_directory.h"
#include "media/core/utils.h"
#include "media/platform/clock.h"
#include "media/platform/file.h"
#include "media/platform/thread.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The i / 251 term shifts the pattern every 251 bytes, so a read taken from a wrong offset differs
// from the expected bytes.
std::string Pattern(size_t size) {
  std::string s(size, 0);
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

// Reads and, for a file whose reads return at once, waits until the data is there.
size_t ReadNow(FileHandle file, void* destination, size_t elementSize, size_t count) {
  // The return is the element count, which an asynchronous file gives at once, before the bytes
  // arrive.
  const size_t n = FileReadThunk(destination, elementSize, count, file);
  while (FileWaitReadyThunk(file) == 0) plat::Sleep(0);
  return n;
}

int ThreadCount() {
  int n = 0;
  // Each entry under /proc/self/task is one thread of this process.
  for (const auto& entry : fs::directory_iterator("/proc/self/task")) {
    (void)entry;
    ++n;
  }
  return n;
}

// A joined thread can stay listed under /proc for a moment after it ended.
int ThreadCountSettled(int expected) {
  int n = ThreadCount();
  // Polls for up to 200 × 5 ms, one second, and returns the last count even if it never matched.
  for (int i = 0; i < 200 && n != expected; ++i) {
    usleep(5000);
    n = ThreadCount();
  }
  return n;
}

using FileTest = qztest::StartDirectoryTest;

// ---------------------------------------------------------------- the four kinds of plain file

struct Mode {
  int cache;
  int async;
  const char* name;
};

// Each mode's cache and async flags are passed as the second and fourth arguments of
// FileOpenThunk.
class PlainFileModeTest : public FileTest, public ::testing::WithParamInterface<Mode> {};

TEST_P(PlainFileModeTest, ReadsSeeksAndEndsAlike) {
  const Mode mode = GetParam();
  const std::string data = Pattern(300000);
  const auto size = static_cast<int32_t>(data.size());
  Write("Big.bin", data);
  // The upper-case name finds Big.bin on disk.
  FileHandle h = FileOpenThunk("BIG.BIN", mode.cache, 1, mode.async);
  ASSERT_NE(h, 0u);

  // Sequential reads of every size; the read-ahead gets time to fill in the middle.
  std::vector<char> buffer(300000);
  int32_t position = 0;
  // The chunks total more than the file: after 104107 bytes the last read of 250000 gets the
  // remaining 195893.
  for (size_t chunk : {1, 7, 4096, 100000, 3, 250000}) {
    if (chunk == 3) plat::Sleep(150);
    const size_t expected = std::min<size_t>(chunk, data.size() - position);
    ASSERT_EQ(ReadNow(h, buffer.data(), 1, chunk), expected);
    ASSERT_EQ(std::string(buffer.data(), expected), data.substr(position, expected)) << chunk;
    position += static_cast<int32_t>(expected);
    EXPECT_EQ(FileTellThunk(h), position);
  }
  // The end flag is set only by a read that finds the end, not by reaching it, and a seek clears
  // it.
  EXPECT_EQ(FileEofThunk(h), 0);
  EXPECT_EQ(ReadNow(h, buffer.data(), 1, 1), 0u);
  EXPECT_EQ(FileEofThunk(h), -1);
  EXPECT_EQ(FileSeekThunk(h, -10, 2), 0);
  EXPECT_EQ(FileEofThunk(h), 0);

  // Whole elements only: 10 bytes left give two 4-byte elements, then the end.
  EXPECT_EQ(ReadNow(h, buffer.data(), 4, 3), 2u);
  // Only the 8 bytes of whole elements are consumed, leaving the position 2 short of the end.
  EXPECT_EQ(FileTellThunk(h), size - 2);
  EXPECT_EQ(ReadNow(h, buffer.data(), 4, 1), 0u);
  EXPECT_EQ(FileEofThunk(h), -1);
  // An element size of 0 reads nothing.
  EXPECT_EQ(ReadNow(h, buffer.data(), 0, 1), 0u);

  // Origins 0, 1 and 2 count from the start, the current position and the end.
  EXPECT_EQ(FileSeekThunk(h, 100, 0), 0);
  EXPECT_EQ(FileSeekThunk(h, -50, 1), 0);
  ASSERT_EQ(ReadNow(h, buffer.data(), 1, 10), 10u);
  EXPECT_EQ(std::string(buffer.data(), 10), data.substr(50, 10));

  // Targets before the start, and unknown origins, are refused and leave the position.
  EXPECT_EQ(FileSeekThunk(h, -61, 1), -1);
  EXPECT_EQ(FileSeekThunk(h, -1, 0), -1);
  EXPECT_EQ(FileSeekThunk(h, 0, 3), -1);
  EXPECT_EQ(FileTellThunk(h), 60);

  // Past the end is allowed and reads as the end; 64-bit sums never wrap.
  EXPECT_EQ(FileSeekThunk(h, 100, 2), 0);
  EXPECT_EQ(FileTellThunk(h), size + 100);
  EXPECT_EQ(ReadNow(h, buffer.data(), 1, 1), 0u);
  EXPECT_EQ(FileEofThunk(h), -1);
  // From size + 100 the first step stays within 32 unsigned bits; a second would pass them, and
  // the 64-bit sum does not wrap to a small position.
  EXPECT_EQ(FileSeekThunk(h, INT32_MAX, 1), 0);
  EXPECT_EQ(ReadNow(h, buffer.data(), 1, 4), 0u);
  EXPECT_EQ(FileSeekThunk(h, INT32_MAX, 1), -1);  // beyond 32-bit positions

  EXPECT_EQ(FileSeekThunk(h, 0, 0), 0);
  ASSERT_EQ(ReadNow(h, buffer.data(), 1, 5), 5u);
  EXPECT_EQ(std::string(buffer.data(), 5), data.substr(0, 5));
  EXPECT_EQ(FileCloseThunk(h), 0);
}

TEST_P(PlainFileModeTest, ReadFileLineEndsLinesOnlyAtCrLf) {
  const Mode mode = GetParam();
  // bufferSize counts the NUL: with 4, "ab" leaves one place and the two-byte character needs two,
  // so it waits; with 5, "abc" and the CR fill the four places and the LF read next still ends the
  // line; with 2, each byte comes out alone.
  struct Case {
    std::string bytes;
    int bufferSize;
    std::vector<std::string> lines;  // then -1
  } cases[] = {
      {"ab\r\ncd", 16, {"ab", "cd"}},
      {"abcdefgh\r\n", 4, {"abc", "def", "gh"}},
      {"abあ\r\n", 4, {"ab", "あ"}},  // the character split by the limit waits
      {"a\nb\rc\r\nd", 32, {"a\nb\rc", "d"}},
      {"\r\n\r\nx", 8, {"", "", "x"}},
      {"", 8, {}},
      // A CR LF split by the limit still ends the line.
      {"abc\r\nde", 5, {"abc", "de"}},
      // A file ending in a lone lead byte, and a buffer of one byte, still reach the end.
      {"ab\x82", 16, {"ab", "\x82"}},
      {"あ", 2, {"\x82", "\xA0"}},
  };
  for (const Case& c : cases) {
    Write("lines.txt", c.bytes);
    FileHandle h = FileOpenThunk("lines.txt", mode.cache, 1, mode.async);
    ASSERT_NE(h, 0u);
    std::vector<std::string> lines;
    char buffer[64];
    // The guard stops after 20 lines if the reader never returns -1.
    for (int guard = 0; guard < 20; ++guard) {
      const int n = ReadFileLine(buffer, c.bufferSize, h);
      if (n < 0) break;
      // The return is the line's length, and the buffer is NUL-terminated.
      ASSERT_EQ(static_cast<size_t>(n), std::strlen(buffer));
      lines.emplace_back(buffer, n);
    }
    EXPECT_EQ(lines, c.lines) << c.bytes << " / " << c.bufferSize;
    FileCloseThunk(h);
  }
}

// Runs each mode test as Direct, Async, Cached and CachedAsync.
INSTANTIATE_TEST_SUITE_P(Modes, PlainFileModeTest,
                         ::testing::Values(Mode{0, 0, "Direct"}, Mode{0, 1, "Async"}, Mode{1, 0, "Cached"},
                                           Mode{1, 1, "CachedAsync"}),
                         [](const ::testing::TestParamInfo<Mode>& info) { return info.param.name; });

// ---------------------------------------------------------------- plain files

TEST_F(FileTest, GameDataPathsOpenWhateverTheirCase) {
  // The files on disk use mixed case and forward slashes; the game paths below use backslashes and
  // other cases.
  Write("UI/Command_Background.png", "png");
  Write("sound/SE/01.ogg", "ogg");
  Write("data/config.csv", "csv");
  struct Case {
    const char* path;
    const char* bytes;
  } cases[] = {
      {"ui\\command_background.png", "png"}, {"UI/command_background.png", "png"},
      {"ui/Command_Background.PNG", "png"},  {"sound\\SE\\01.ogg", "ogg"},
      {"Sound\\se\\01.OGG", "ogg"},          {"DATA/Config.csv", "csv"},
  };
  for (int async = 0; async <= 1; ++async) {
    for (const Case& c : cases) {
      // The second argument selects asynchronous reading; both modes must resolve the same paths.
      FileHandle h = OpenFileForRead(c.path, async);
      ASSERT_NE(h, 0u) << c.path;
      char buffer[8] = {};
      EXPECT_EQ(ReadNow(h, buffer, 1, sizeof buffer - 1), 3u);
      EXPECT_STREQ(buffer, c.bytes);
      EXPECT_EQ(FileCloseThunk(h), 0);
    }
  }
  // A missing file gives the null handle 0.
  EXPECT_EQ(OpenFileForRead("data\\missing.csv", 0), 0u);
}

TEST_F(FileTest, ReadFileLineLeavesThePositionAfterTheLineEnd) {
  Write("t.txt", "ab\r\ncd");
  FileHandle h = OpenFileForRead("t.txt", 0);
  char buffer[16];
  EXPECT_EQ(ReadFileLine(buffer, sizeof buffer, h), 2);
  // The CR LF is consumed with the line, so the position is past byte 3.
  EXPECT_EQ(FileTellThunk(h), 4);
  EXPECT_EQ(IsFileAtEnd(h), 0);
  // IsFileAtEnd does not move the position.
  EXPECT_EQ(FileTellThunk(h), 4);
  EXPECT_EQ(ReadFileLine(buffer, sizeof buffer, h), 2);
  EXPECT_EQ(IsFileAtEnd(h), 1);
  EXPECT_EQ(ReadFileLine(buffer, sizeof buffer, h), -1);
  EXPECT_STREQ(buffer, "cd");  // left as it was
  FileCloseThunk(h);
}

TEST_F(FileTest, ClosingAThreadedFileEndsItsThread) {
  Write("f.bin", Pattern(1000));
  // before is settled toward 1, the main thread alone, but used as found.
  const int before = ThreadCountSettled(1);  // threads of earlier tests may still be listed
  for (int cache = 0; cache <= 1; ++cache) {
    // Cache 0 with async 1, then cache 1 with async 0; each combination starts exactly one thread,
    // which closing ends.
    FileHandle h = OpenAsyncFile("f.bin", cache, 1, 1 - cache);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(ThreadCountSettled(before + 1), before + 1);
    EXPECT_EQ(CloseAsyncFile(h), 0);
    EXPECT_EQ(ThreadCountSettled(before), before);
  }
  // A missing file fails before any thread starts.
  const int live = GetTrackedLiveCount();
  EXPECT_EQ(OpenAsyncFile("missing.bin", 0, 1, 1), 0u);
  EXPECT_EQ(ThreadCountSettled(before), before);
  EXPECT_EQ(GetTrackedLiveCount(), live);
}

TEST_F(FileTest, AThreadedOpenThatFailsFreesItsRecord) {
  Write("f.bin", Pattern(1000));
  const int live = GetTrackedLiveCount();
  FailTrackedAllocationForTest(1);  // the record is allocated, the read-ahead cache is not
  EXPECT_EQ(OpenAsyncFile("f.bin", 1, 1, 0), 0u);
  EXPECT_EQ(GetTrackedLiveCount(), live);
  // The failed cache allocation was logged.
  EXPECT_NE(Log().find("ファイル読み込みキャッシュ用メモリの確保に失敗しました"), std::string::npos);

  for (int cache = 0; cache <= 1; ++cache) {
    // The next thread start fails, with and without the cache, and the record is freed either way.
    plat::FailThreadStartsForTest(1);
    EXPECT_EQ(OpenAsyncFile("f.bin", cache, 1, 1), 0u);
    EXPECT_EQ(GetTrackedLiveCount(), live);
  }
  // The failed thread start was logged.
  EXPECT_NE(Log().find("ファイルアクセス専用スレッドの作成に失敗しました"), std::string::npos);

  // The failure switches are used up, so a normal open and close now succeed and free everything.
  FileHandle h = OpenAsyncFile("f.bin", 1, 1, 0);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(CloseAsyncFile(h), 0);
  EXPECT_EQ(GetTrackedLiveCount(), live);
}

TEST_F(FileTest, AsynchronousReadsReturnAtOnceAndCompleteLater) {
  const std::string data = Pattern(200000);
  Write("a.bin", data);
  FileHandle h = OpenFileForRead("a.bin", 1);
  ASSERT_NE(h, 0u);
  std::vector<char> buffer(data.size());
  // 200 elements of 1000 bytes fill the 200000-byte buffer; the count comes back before the data.
  EXPECT_EQ(FileReadThunk(buffer.data(), 1000, 200, h), 200u);
  EXPECT_EQ(FileTellThunk(h), 200000);  // the caller's position moves at once
  while (FileWaitReadyThunk(h) == 0) plat::Sleep(0);
  EXPECT_EQ(std::string(buffer.data(), buffer.size()), data);
  // Seeks never wait; the next read waits for them.
  EXPECT_EQ(FileSeekThunk(h, 5, 0), 0);
  EXPECT_EQ(FileReadThunk(buffer.data(), 1, 3, h), 3u);
  while (FileWaitReadyThunk(h) == 0) plat::Sleep(0);
  EXPECT_EQ(std::string(buffer.data(), 3), data.substr(5, 3));
  EXPECT_EQ(FileCloseThunk(h), 0);
}

// ---------------------------------------------------------------- the table

int g_recordedOpens = 0;
// Counts each open and hands it to the real opener, so files still open.
FileHandle RecordingOpen(const char* path, int cache, int unused, int async) {
  ++g_recordedOpens;
  return OpenAsyncFile(path, cache, unused, async);
}
// Writes a fixed directory and reports success as 0.
int FakeGetDirectory(char* buffer) {
  std::strcpy(buffer, "Q:\\fake");
  return 0;
}

TEST_F(FileTest, TheInstalledTableServesEveryCaller) {
  Write("t.txt", "xyz");
  // A copy of the plain table with its open and current-directory entries replaced.
  FileFunctionTable table = *GetPlainFileFunctionTable();
  table.open = &RecordingOpen;
  table.getCurrentDirectory = &FakeGetDirectory;
  EXPECT_EQ(SetFileFunctionTable(&table), 0);
  g_recordedOpens = 0;

  FileHandle h = OpenFileForRead("t.txt", 0);
  EXPECT_EQ(g_recordedOpens, 1);
  // The file stream calls through the table installed at the time of the call.
  StreamDescriptor stream{*GetFileStreamFunctions(), h};
  char buffer[4] = {};
  EXPECT_EQ(stream.functions.read(buffer, 1, 3, stream.data), 3u);
  EXPECT_STREQ(buffer, "xyz");
  EXPECT_EQ(stream.functions.close(stream.data), 0);

  // The library's current directory, and full paths made from it, come from the table.
  char full[64];
  // MakeFullPath joins the table's directory and the relative path with a backslash.
  ASSERT_EQ(MakeFullPath("a\\b", full, sizeof full, nullptr), 0);
  EXPECT_STREQ(full, "Q:\\fake\\a\\b");

  // Null installs the default set again; the no-archive option installs the plain set.
  EXPECT_EQ(SetFileFunctionTable(nullptr), 0);
  EXPECT_EQ(GetFileFunctionTable()->open, DefaultFileFunctionTable()->open);
  g_noArchiveOption = 1;
  EXPECT_EQ(SetFileFunctionTable(nullptr), 0);
  EXPECT_EQ(GetFileFunctionTable()->open, GetPlainFileFunctionTable()->open);
  // With the plain table back, the current directory is the fixture's directory in Windows form.
  ASSERT_EQ(GetLibraryCurrentDirectory(full, sizeof full), 0);
  EXPECT_EQ(full, dir_.WindowsPath());
  // Reading and closing through the stream opened nothing more.
  EXPECT_EQ(g_recordedOpens, 1);
}

TEST_F(FileTest, PlainDirectoryOperations) {
  Write("Sub/Pic.PNG", "12345");
  Write("Sub/other.txt", "");
  const FileFunctionTable* table = GetPlainFileFunctionTable();
  char buffer[kQzMaxPath];
  // getCurrentDirectory returns the path's length.
  EXPECT_EQ(table->getCurrentDirectory(buffer), static_cast<int>(dir_.WindowsPath().size()));
  EXPECT_EQ(buffer, dir_.WindowsPath());
  // setCurrentDirectory ignores case, gives 1 on success and 0 on failure, and moves the process
  // directory, which the relative utimensat call below depends on.
  EXPECT_EQ(table->setCurrentDirectory("SUB"), 1);
  table->getCurrentDirectory(buffer);
  EXPECT_EQ(buffer, dir_.WindowsPath() + "\\Sub");
  EXPECT_EQ(table->setCurrentDirectory("missing"), 0);

  // A known modification time comes back as local calendar parts.
  std::tm local{};
  local.tm_year = 2021 - 1900;
  local.tm_mon = 2;
  local.tm_mday = 4;
  local.tm_hour = 5;
  local.tm_min = 6;
  local.tm_sec = 7;
  local.tm_isdst = -1;
  const timespec times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, "Pic.PNG", times, 0), 0);

  FindFileRecord record;
  // "*.png" matches Pic.PNG regardless of case and not other.txt, so findNext has nothing more.
  FindHandle search = table->findFirst("*.png", &record);
  ASSERT_NE(search, -1);
  EXPECT_STREQ(record.name, "Pic.PNG");
  EXPECT_EQ(record.directory, 0);
  EXPECT_EQ(record.sizeLow, 5u);
  EXPECT_EQ(record.sizeHigh, 0u);
  const int32_t expected[6] = {2021, 3, 4, 5, 6, 7};
  EXPECT_EQ(std::vector<int32_t>(record.lastWriteTime, record.lastWriteTime + 6),
            std::vector<int32_t>(expected, expected + 6));
  EXPECT_EQ(table->findNext(search, &record), -1);
  EXPECT_EQ(table->findClose(search), 0);

  // "..\\SUB" leads from Sub back into Sub; a null record is accepted on the first call.
  search = table->findFirst("..\\SUB", nullptr);
  ASSERT_NE(search, -1);
  EXPECT_EQ(table->findNext(search, &record), -1);
  EXPECT_EQ(table->findClose(search), 0);
  EXPECT_EQ(table->findFirst("*.gif", &record), -1);
  // Back to the fixture's directory.
  table->setCurrentDirectory("..");
}

TEST_F(FileTest, TemporaryFiles) {
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old != nullptr ? old : "";
  // TMPDIR points the temporary file into the test directory, and it is put back before any
  // assertion can end the test.
  setenv("TMPDIR", dir_.path().c_str(), 1);
  char path[kQzMaxPath];
  const int fd = CreateTempFile(path);
  char tooSmall[8];
  // An 8-byte buffer cannot hold the path, so the call is refused.
  const int refused = CreateTempFile(tooSmall, sizeof tooSmall);
  if (old != nullptr) setenv("TMPDIR", saved.c_str(), 1); else unsetenv("TMPDIR");

  ASSERT_GE(fd, 0);
  // The name is the directory in Windows form, a backslash, then "tmp" and more.
  EXPECT_EQ(std::string(path).rfind(dir_.WindowsPath() + "\\tmp", 0), 0u) << path;
  EXPECT_TRUE(plat::WriteFileAll(fd, "data", 4));
  plat::CloseFile(fd);
  FileHandle h = OpenFileForRead(path, 0);
  char buffer[5] = {};
  EXPECT_EQ(ReadNow(h, buffer, 1, 4), 4u);
  EXPECT_STREQ(buffer, "data");
  FileCloseThunk(h);

  EXPECT_EQ(refused, -1);
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir_.path())) files += entry.path().filename().string().rfind("tmp", 0) == 0;
  EXPECT_EQ(files, 1);  // the refused one left nothing behind
}

}  // namespace
