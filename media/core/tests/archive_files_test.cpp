// Archive files standing in for directories, through the ordinary file calls.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "media/core/archive.h"
#include "media/core/file_access.h"
#include "media/core/library_state.h"
#include "media/core/memory.h"
#include "media/core/timing.h"
#include "media/core/tests/support/archive_support.h"
#include "media/core/tests/support/start_directory.h"
#include "media/platform/clock.h"
#include "testing/temp_dir.h"
#include "tools/archive_writer.h"

namespace {

namespace fs = std::filesystem;
using qzarc::ArchiveBuilder;
using qzarc::PackOptions;

// Log texts that the tests look for in Log.txt through Logged, after ClearLog has removed the
// earlier lines.
const char kNotInArchive[] = "ＱＺＡファイルの中に指定のファイルは見つかりませんでした";
const char kDamagedTables[] = "ＱＺＡファイルのテーブルが壊れています";
const char kDamagedData[] = "ＱＺＡファイルの中のファイルのデータが壊れています";
const char kTooManyFiles[] = "同時に開けるファイルの数が限界を超えました";

std::string Text() {
  std::string s;
  // 400 CRLF-ended lines whose unit numbers cycle through 0..22, so the text repeats every 23
  // lines.
  for (int i = 0; i < 400; ++i) s += "unit " + std::to_string(i % 23) + ",hp 120,mp 30\r\n";
  return s;
}

std::string Noise(size_t n) {
  // A fixed seed, so every call with the same n returns the same bytes; WholeFileArchives relies
  // on this when it compares against a second call.
  std::mt19937 random(11);
  std::string s(n, 0);
  for (char& c : s) c = static_cast<char>(random());
  return s;
}

// A -1 for a refused handle also ends the loop, since any nonzero answer stops it.
void WaitReady(FileHandle h) {
  while (FileWaitReadyThunk(h) == 0) plat::Sleep(0);
}

class ArchiveFilesTest : public qztest::StartDirectoryTest {
 protected:
  void SetUp() override {
    qztest::StartDirectoryTest::SetUp();
    // Recorded so TearDown can check that every tracked allocation made during the test was freed.
    live_ = GetTrackedLiveCount();
  }
  void TearDown() override {
    // Idle archives stay listed after their files close, so they must be closed before the archive
    // count can reach 0. The key and extension are reset so no setting carries into the next test.
    EXPECT_EQ(GetOpenFileCount(), 0);
    CloseIdleArchives();
    EXPECT_EQ(GetOpenArchiveCount(), 0);
    SetArchiveKeyString(nullptr);
    SetArchiveExtension("QZA");
    EXPECT_EQ(GetTrackedLiveCount(), live_);
    qztest::StartDirectoryTest::TearDown();
  }

  void WriteArchive(const std::string& name, const ArchiveBuilder& builder, const PackOptions& options = {}) {
    Write(name, qztest::AsString(qztest::BuildArchive(builder, options)));
  }
  bool Logged(const char* text) { return Log().find(text) != std::string::npos; }
  void ClearLog() { fs::remove(dir_.File("Log.txt")); }

  // The whole file through the file-access table; "<none>" when it does not open.
  std::string ReadAll(const std::string& path, int async = 0) {
    // Each read is followed by WaitReady because an asynchronous read returns before its bytes are
    // in place. A read answering 0 ends the loop.
    FileHandle h = OpenFileForRead(path.c_str(), async);
    if (h == 0) return "<none>";
    std::string out;
    char buffer[4096];
    for (;;) {
      const size_t n = FileReadThunk(buffer, 1, sizeof buffer, h);
      WaitReady(h);
      if (n == 0) break;
      out.append(buffer, n);
    }
    EXPECT_EQ(FileCloseThunk(h), 0);
    return out;
  }

  int live_ = 0;
};

// ---------------------------------------------------------------- every format

struct Format {
  const char* name;
  int version;
  bool compress;
  const char* key;  // the archive's key string and the setting, or null
  bool secondKey;
};

class ArchiveFormatTest : public ArchiveFilesTest, public ::testing::WithParamInterface<Format> {
 protected:
  PackOptions Options() const {
    PackOptions o;
    o.version = GetParam().version;
    o.compress = GetParam().compress;
    // An empty key string stands for none in the pack options.
    o.keyString = GetParam().key != nullptr ? GetParam().key : "";
    o.secondKey = GetParam().secondKey;
    return o;
  }
  void SetUp() override {
    ArchiveFilesTest::SetUp();
    ArchiveBuilder b;
    b.AddFile("IMG\\A.PNG", text_);
    b.AddFile("IMG\\Noise.bin", noise_);
    b.AddFile("IMG\\Sub\\B.TXT", "line one\r\nline two\r\n");
    b.AddFile("Readme.txt", "from the archive");
    WriteArchive("DATA.QZA", b, Options());
    // The key is set only after the archive is written, so it affects reading alone.
    if (GetParam().key != nullptr) SetArchiveKeyString(GetParam().key);
    // Plain files under the directory the archive stands in for.
    Write("data/img/b.png", "plain b");
    Write("data/readme.txt", "plain readme");
  }
  const std::string text_ = Text();
  const std::string noise_ = Noise(3000);
};

TEST_P(ArchiveFormatTest, FilesOpenAndReadWhateverThePathsForm) {
  // Slashes of either kind, any letter case, "." and ".." parts, a leading ".\", the absolute
  // path, and a rooted path with its first three characters (the drive prefix) dropped must all
  // reach the same entry.
  for (const std::string& path : {std::string("data\\img\\a.png"), std::string("DATA/IMG/A.PNG"),
                                  std::string("Data\\Img\\.\\Sub\\..\\A.png"), std::string(".\\data\\IMG/a.PNG"),
                                  dir_.WindowsPath() + "\\data\\img\\a.png", std::string("\\") +
                                  dir_.WindowsPath().substr(3) + "\\DATA\\img\\a.png"}) {
    for (int async = 0; async <= 1; ++async) {
      EXPECT_EQ(ReadAll(path, async), text_) << path << " async " << async;
    }
  }
  EXPECT_EQ(ReadAll("data\\img\\noise.bin", 1), noise_);
  // The archive stands in for the directory: its files shadow plain ones, and a file it
  // lacks is not looked for as a plain file.
  EXPECT_EQ(ReadAll("data\\readme.txt"), "from the archive");
  ClearLog();
  // The archive lacks B.PNG, so the plain data/img/b.png is never consulted and the open logs
  // kNotInArchive.
  EXPECT_EQ(ReadAll("data\\img\\b.png"), "<none>");
  EXPECT_TRUE(Logged(kNotInArchive));
  // Directories are not files.
  EXPECT_EQ(ReadAll("data\\img"), "<none>");
  EXPECT_EQ(ReadAll("data\\img\\sub\\"), "<none>");
}

TEST_P(ArchiveFormatTest, ReadsInPiecesSeeksAndEnds) {
  for (const std::string& name : {std::string("a.png"), std::string("noise.bin")}) {
    const std::string& expected = name == "a.png" ? text_ : noise_;
    const auto size = static_cast<int32_t>(expected.size());
    FileHandle h = OpenFileForRead(("data\\img\\" + name).c_str(), 0);
    ASSERT_NE(h, 0u);
    // Pieces of 3 bytes give the same bytes as one read of the whole.
    std::string pieces;
    char buffer[8];
    size_t n;
    while ((n = FileReadThunk(buffer, 1, 3, h)) > 0) pieces.append(buffer, n);
    EXPECT_EQ(pieces, expected);
    // After the read that hit the end, the end test answers -1, while IsFileAtEnd answers 1.
    EXPECT_EQ(FileEofThunk(h), -1);
    EXPECT_EQ(FileTellThunk(h), size);
    EXPECT_EQ(IsFileAtEnd(h), 1);

    // Seeks clamp to the file and clear the end flag.
    EXPECT_EQ(FileSeekThunk(h, -10, 2), 0);
    EXPECT_EQ(FileEofThunk(h), 0);
    EXPECT_EQ(FileReadThunk(buffer, 1, 8, h), 8u);
    EXPECT_EQ(std::string(buffer, 8), expected.substr(expected.size() - 10, 8));
    // From size-2, minus 100 gives size-102. The next two seeks show clamping: -5 from the start
    // stops at 0, and +5 from the end stops at size.
    EXPECT_EQ(FileSeekThunk(h, -100, 1), 0);
    EXPECT_EQ(FileTellThunk(h), size - 102);
    EXPECT_EQ(FileSeekThunk(h, -5, 0), 0);
    EXPECT_EQ(FileTellThunk(h), 0);
    EXPECT_EQ(FileSeekThunk(h, 5, 2), 0);
    EXPECT_EQ(FileTellThunk(h), size);
    // An unknown origin is refused with -1.
    EXPECT_EQ(FileSeekThunk(h, 0, 7), -1);

    // Whole elements are counted; the bytes of a last partial one are copied as well.
    EXPECT_EQ(FileSeekThunk(h, -10, 2), 0);
    EXPECT_EQ(FileReadThunk(buffer, 4, 2, h), 2u);
    char tail[4] = {};
    EXPECT_EQ(FileReadThunk(tail, 4, 1, h), 0u);
    EXPECT_EQ(std::string(tail, 2), expected.substr(expected.size() - 2));
    EXPECT_EQ(FileTellThunk(h), size);
    // An element size of 0 reads nothing.
    EXPECT_EQ(FileReadThunk(buffer, 0, 1, h), 0u);
    EXPECT_EQ(FileCloseThunk(h), 0);
  }

  // Text lines through the archive.
  FileHandle h = OpenFileForRead("data\\img\\sub\\b.txt", 1);
  ASSERT_NE(h, 0u);
  char line[64];
  // The answer is the line's length, 8, without its CRLF; -1 follows the last line.
  EXPECT_EQ(ReadFileLine(line, sizeof line, h), 8);
  EXPECT_STREQ(line, "line one");
  EXPECT_EQ(ReadFileLine(line, sizeof line, h), 8);
  EXPECT_STREQ(line, "line two");
  EXPECT_EQ(ReadFileLine(line, sizeof line, h), -1);
  EXPECT_EQ(FileCloseThunk(h), 0);
}

TEST_P(ArchiveFormatTest, AsynchronousReadsCompleteWhenIdle) {
  // Two files of one archive read at once: each read returns at once and is deciphered
  // when its file reports idle.
  FileHandle a = OpenFileForRead("data\\img\\a.png", 1);
  FileHandle b = OpenFileForRead("data\\img\\noise.bin", 1);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  std::vector<char> bufferA(text_.size());
  std::vector<char> bufferB(noise_.size());
  EXPECT_EQ(FileReadThunk(bufferA.data(), 1, bufferA.size(), a), bufferA.size());
  // 3000 bytes read as 30 elements of 100, exactly the whole noise file; the count is answered
  // before the data has arrived.
  EXPECT_EQ(FileReadThunk(bufferB.data(), 100, bufferB.size() / 100, b), bufferB.size() / 100);
  EXPECT_EQ(FileTellThunk(b), static_cast<int32_t>(noise_.size()));  // waits for the read
  WaitReady(a);
  EXPECT_EQ(std::string(bufferA.data(), bufferA.size()), text_);
  EXPECT_EQ(std::string(bufferB.data(), bufferB.size()), noise_);
  EXPECT_EQ(FileCloseThunk(a), 0);
  EXPECT_EQ(FileCloseThunk(b), 0);
}

// Covers versions 1, 2 and 4, plain and compressed, a short key and one longer than twelve
// characters, and the second fixed key. The lambda turns each name field into the test's suffix.
INSTANTIATE_TEST_SUITE_P(Formats, ArchiveFormatTest,
                         ::testing::Values(Format{"V1", 1, false, nullptr, false}, Format{"V2", 2, false, nullptr, false},
                                           Format{"V2Compressed", 2, true, nullptr, false},
                                           Format{"V4Compressed", 4, true, nullptr, false},
                                           Format{"KeyString", 4, true, "secret", false},
                                           Format{"LongKeyString", 2, false, "a key longer than twelve", false},
                                           Format{"SecondKey", 4, true, nullptr, true}),
                         [](const ::testing::TestParamInfo<Format>& info) { return info.param.name; });

// ---------------------------------------------------------------- the path search

TEST_F(ArchiveFilesTest, AFileOfADirectorysNameIsNotEntered) {
  ArchiveBuilder b;
  b.AddFile("IMG\\X", "a file named X");
  b.AddFile("IMG\\Y\\A.PNG", "inside Y");
  b.AddFile("IMG\\Y\\X\\Z", "deeper");
  WriteArchive("DATA.QZA", b);
  // X is a file, so the search does not descend into it, even though Y holds an A.PNG.
  EXPECT_EQ(ReadAll("data\\img\\x\\a.png"), "<none>");
  EXPECT_EQ(ReadAll("data\\img\\y\\a.png"), "inside Y");
  EXPECT_EQ(ReadAll("data\\img\\x"), "a file named X");
  // A directory of the archive does not open as a file, and neither does a file looked up below a
  // file.
  EXPECT_EQ(ReadAll("data\\img\\y"), "<none>");
  EXPECT_EQ(ReadAll("data\\img\\y\\x"), "<none>");
  EXPECT_EQ(ReadAll("data\\img\\y\\x\\z"), "deeper");
  EXPECT_EQ(ReadAll("data\\img\\y\\x\\z\\w"), "<none>");
}

TEST_F(ArchiveFilesTest, ArchivesStandInAtAnyLevelAndTheOuterOneWins) {
  ArchiveBuilder outer;
  outer.AddFile("IMG\\A.PNG", "outer");
  ArchiveBuilder inner;
  inner.AddFile("A.PNG", "inner");
  inner.AddFile("B.PNG", "inner b");
  ArchiveBuilder maps;
  maps.AddFile("M1.TXT", "map one");
  // img.qza stands in for game/data/img. Maps.Qza matches the extension despite its letter case.
  WriteArchive("game/data/img.qza", inner);
  WriteArchive("game/Maps.Qza", maps);
  Write("game/data/other.txt", "plain");

  EXPECT_EQ(ReadAll("game\\data\\img\\a.png"), "inner");
  EXPECT_EQ(ReadAll("game\\maps\\m1.txt"), "map one");
  EXPECT_EQ(ReadAll("game\\data\\img\\b.png"), "inner b");  // back to the first archive
  EXPECT_EQ(ReadAll("game\\data\\other.txt"), "plain");
  EXPECT_EQ(ReadAll("game\\maps\\m2.txt"), "<none>");

  // An archive higher up stands in for everything below it.
  WriteArchive("game/DATA.QZA", outer);
  CloseIdleArchives();
  // The outer archive now answers for all of game/data, so the plain other.txt below it is no
  // longer found.
  EXPECT_EQ(ReadAll("game\\data\\img\\a.png"), "outer");
  EXPECT_EQ(ReadAll("game\\data\\other.txt"), "<none>");
  // game/maps is not under game/data, so Maps.Qza still serves it.
  EXPECT_EQ(ReadAll("game\\maps\\m1.txt"), "map one");

  // A candidate that is not an archive is passed over.
  Write("plain.QZA", "not an archive at all, only text");
  Write("plain/file.txt", "next to a false archive");
  EXPECT_EQ(ReadAll("plain\\file.txt"), "next to a false archive");
}

TEST_F(ArchiveFilesTest, KeysDecideWhetherAnArchiveOpens) {
  ArchiveBuilder b;
  b.AddFile("A.TXT", "enciphered");
  PackOptions keyed;
  keyed.keyString = "secret";
  WriteArchive("K.QZA", b, keyed);
  PackOptions second;
  second.secondKey = true;
  WriteArchive("S.QZA", b, second);
  Write("k/a.txt", "plain");

  // Under another key the archive is no archive: the plain file serves.
  EXPECT_EQ(ReadAll("k\\a.txt"), "plain");
  EXPECT_EQ(ReadAll("s\\a.txt"), "enciphered");
  // The key string is compared with its letter case, so "secreT" still fails.
  SetArchiveKeyString("secreT");
  EXPECT_EQ(ReadAll("k\\a.txt"), "plain");
  SetArchiveKeyString("secret");
  EXPECT_EQ(ReadAll("k\\a.txt"), "enciphered");
  EXPECT_EQ(ReadAll("s\\a.txt"), "enciphered");  // the second fixed key, whatever the setting
}

TEST_F(ArchiveFilesTest, TheExtensionSetting) {
  ArchiveBuilder b;
  b.AddFile("A.TXT", "packed");
  WriteArchive("pack.dat", b);
  EXPECT_EQ(ReadAll("pack\\a.txt"), "<none>");
  // Only after the extension becomes "dat" is pack.dat taken for the pack directory.
  EXPECT_EQ(SetArchiveExtension("dat"), 0);
  EXPECT_EQ(ReadAll("pack\\a.txt"), "packed");
  // An empty extension, or one holding a dot or a backslash, is refused with -1.
  EXPECT_EQ(SetArchiveExtension(""), -1);
  EXPECT_EQ(SetArchiveExtension("a.b"), -1);
  EXPECT_EQ(SetArchiveExtension("a\\b"), -1);
}

// ---------------------------------------------------------------- limits and lifetimes

TEST_F(ArchiveFilesTest, TheOpenFileLimit) {
  ArchiveBuilder b;
  b.AddFile("A.TXT", "x");
  WriteArchive("DATA.QZA", b);
  std::vector<FileHandle> handles;
  // Handles carry kArchiveFileHandleTag over the slot index, and slots are handed out from 0
  // upward.
  for (int i = 0; i < kMaxOpenFiles; ++i) {
    handles.push_back(OpenFileForRead("data\\a.txt", 0));
    ASSERT_EQ(handles.back(), kArchiveFileHandleTag | static_cast<FileHandle>(i));
  }
  ClearLog();
  // One past the limit fails with 0 and logs kTooManyFiles.
  EXPECT_EQ(OpenFileForRead("data\\a.txt", 0), 0u);
  EXPECT_TRUE(Logged(kTooManyFiles));
  EXPECT_EQ(FileCloseThunk(handles[100]), 0);
  const FileHandle again = OpenFileForRead("data\\a.txt", 0);
  EXPECT_EQ(again, handles[100]);  // the first free slot
  handles[100] = again;
  for (FileHandle h : handles) EXPECT_EQ(FileCloseThunk(h), 0);

  // Handles that are not open, or not of this set, are refused.
  for (FileHandle bad : {handles[0], FileHandle{0}, FileHandle{0x1234}, kArchiveFileHandleTag | 512u,
                         (FileHandle{1} << 32) | handles[0]}) {
    EXPECT_EQ(FileCloseThunk(bad), -1);
    EXPECT_EQ(FileTellThunk(bad), -1);
    EXPECT_EQ(FileSeekThunk(bad, 0, 0), -1);
    EXPECT_EQ(FileEofThunk(bad), -1);
    EXPECT_EQ(FileWaitReadyThunk(bad), -1);
    char c;
    EXPECT_EQ(FileReadThunk(&c, 1, 1, bad), 0u);
  }
}

TEST_F(ArchiveFilesTest, ArchivesStayOpenUntilIdleOnesAreClosed) {
  ArchiveBuilder b;
  b.AddFile("A.TXT", "x");
  WriteArchive("DATA.QZA", b);
  // An open file holds a use of its archive, so CloseIdleArchives leaves that archive listed and
  // answers 0.
  FileHandle h = OpenFileForRead("data\\a.txt", 0);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(GetOpenArchiveCount(), 1);
  EXPECT_EQ(CloseIdleArchives(), 0);
  EXPECT_EQ(GetOpenArchiveCount(), 1);  // in use
  FileCloseThunk(h);
  EXPECT_EQ(GetOpenArchiveCount(), 1);  // idle, still listed
  // The listed idle archive serves the next open without being opened anew.
  EXPECT_EQ(ReadAll("data\\a.txt"), "x");
  CloseIdleArchives();
  EXPECT_EQ(GetOpenArchiveCount(), 0);
  // A file missing from the archive gives back the use it took.
  EXPECT_EQ(ReadAll("data\\b.txt"), "<none>");
  CloseIdleArchives();
  EXPECT_EQ(GetOpenArchiveCount(), 0);
}

TEST_F(ArchiveFilesTest, AFullArchiveListMakesRoomFromIdleArchives) {
  ArchiveBuilder b;
  b.AddFile("A.TXT", "x");
  const std::string archive = qztest::AsString(qztest::BuildArchive(b, {}));
  // One archive more than the list can hold.
  for (int i = 0; i <= kMaxOpenArchives; ++i) Write("D" + std::to_string(i) + ".QZA", archive);
  // A directory that changed a moment ago is listed anew on every lookup; dated back, its
  // listing is kept, which spares the 513 path searches a listing each.
  const timespec past[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
  utimensat(AT_FDCWD, dir_.path().c_str(), past, 0);
  std::vector<FileHandle> handles;
  // One file open per archive keeps every listed archive in use.
  for (int i = 0; i < kMaxOpenArchives; ++i) {
    handles.push_back(OpenFileForRead(("d" + std::to_string(i) + "\\a.txt").c_str(), 0));
    ASSERT_NE(handles.back(), 0u) << i;
  }
  EXPECT_EQ(GetOpenArchiveCount(), kMaxOpenArchives);
  // Every archive is in use: the next one cannot join the list.
  const std::string last = "d" + std::to_string(kMaxOpenArchives) + "\\a.txt";
  EXPECT_EQ(OpenFileForRead(last.c_str(), 0), 0u);
  // Closing the file of archive 7 leaves that archive idle, so the last archive can take its place
  // and the count stays at the limit.
  FileCloseThunk(handles[7]);
  handles.erase(handles.begin() + 7);
  EXPECT_EQ(ReadAll(last), "x");
  EXPECT_EQ(GetOpenArchiveCount(), kMaxOpenArchives);
  for (FileHandle h : handles) FileCloseThunk(h);
}

TEST_F(ArchiveFilesTest, WholeFileArchives) {
  ArchiveBuilder b;
  b.AddFile("IMG\\A.PNG", Text());
  b.AddFile("IMG\\Noise.bin", Noise(5000));
  PackOptions options;
  options.compress = true;
  WriteArchive("DATA.QZA", b, options);
  for (int async = 0; async <= 1; ++async) {
    // The whole-file mode loads the archive's image; the path search then finds the listed archive
    // by its name.
    const int index = OpenArchiveByPath(-1, "data.qza", kArchiveWholeFile, async);
    ASSERT_GE(index, 0);
    EXPECT_EQ(GetListedArchive(index)->imageHeld, 1);
    // The path search finds the listed archive by its name and reads from its image.
    EXPECT_EQ(ReadAll("data\\img\\a.png", async), Text());
    EXPECT_EQ(ReadAll("data\\img\\noise.bin"), Noise(5000));
    // Once the image is loaded, neither a file handle nor a pending load remains.
    EXPECT_EQ(GetListedArchive(index)->file, 0u);
    EXPECT_EQ(GetListedArchive(index)->loading, 0);
    // Any spelling of its path names the listed archive.
    EXPECT_EQ(OpenArchiveByPath(-1, (dir_.WindowsPath() + "\\Data.Qza").c_str(), kArchiveTablesOnly, 0), index);
    ReleaseArchiveUse(index);
    ReleaseArchiveUse(index);
    CloseIdleArchives();
  }
  // A missing archive file answers -1.
  EXPECT_EQ(OpenArchiveByPath(-1, "missing.qza", kArchiveWholeFile, 0), -1);
}

// ---------------------------------------------------------------- directory searches

std::vector<std::string> FindAll(const std::string& pattern, std::vector<FindFileRecord>* records = nullptr) {
  std::vector<std::string> names;
  FindFileRecord record;
  FindHandle h = FindFirstFileAnywhere(pattern.c_str(), &record);
  if (h == -1) return names;
  do {
    names.push_back(record.name);
    if (records != nullptr) records->push_back(record);
  } while (FindNextFileAnywhere(h, &record) == 0);
  // After the last entry, another request keeps failing rather than starting over.
  EXPECT_EQ(FindNextFileAnywhere(h, &record), -1);
  EXPECT_EQ(FindCloseAnywhere(h), 0);
  return names;
}

TEST_F(ArchiveFilesTest, FindListsArchiveDirectories) {
  ArchiveBuilder b;
  qzarc::FileTimes times;
  times.creation = 132'000'000'000'000'000ull;
  times.write = 132'100'000'000'000'000ull;
  std::string error;
  ASSERT_TRUE(b.AddFile("Img\\A.PNG", "12345", times, error));
  b.AddFile("Img\\A.B.PNG", "x");
  b.AddFile("Img\\c.png", "x");
  b.AddFile("Img\\Sub\\D.TXT", "x");
  b.AddFile("Readme.txt", "x");
  WriteArchive("DATA.QZA", b);
  Write("data/plain.png", "not listed");

  using Names = std::vector<std::string>;
  // The root has no "..".
  EXPECT_EQ(FindAll("data\\*"), (Names{".", "Img", "Readme.txt"}));
  std::vector<FindFileRecord> records;
  EXPECT_EQ(FindAll("DATA/IMG/*", &records), (Names{".", "..", "A.B.PNG", "A.PNG", "Sub", "c.png"}));
  EXPECT_EQ(FindAll("data\\img\\*.png"), (Names{"A.PNG", "c.png"}));  // the star stops at the first dot
  // "?" matches one character, and the extension matches regardless of letter case.
  EXPECT_EQ(FindAll("data\\img\\?.PNG"), (Names{"A.PNG", "c.png"}));
  // "*.*" also matches the dot entries.
  EXPECT_EQ(FindAll("data\\img\\sub\\*.*"), (Names{".", "..", "D.TXT"}));
  EXPECT_EQ(FindAll("data\\img\\*.gif"), Names{});
  EXPECT_EQ(FindAll("data\\missing\\*"), Names{});
  // A file named as a directory gives no entries.
  EXPECT_EQ(FindAll("data\\img\\a.png\\*"), Names{});

  ASSERT_EQ(records.size(), 6u);
  // The "." entry is a directory with zero size and zeroed times.
  EXPECT_EQ(records[0].directory, 1);
  EXPECT_EQ(records[0].sizeLow, 0u);
  EXPECT_EQ(records[0].lastWriteTime[0], 0);
  // Entries 0 to 5 are ".", "..", "A.B.PNG", "A.PNG", "Sub" and "c.png", so index 3 is A.PNG with
  // its 5 bytes "12345".
  const FindFileRecord& a = records[3];
  EXPECT_EQ(a.directory, 0);
  EXPECT_EQ(a.sizeLow, 5u);
  EXPECT_EQ(a.sizeHigh, 0u);
  int parts[6];
  FileTimeToDateParts(times.creation, parts);
  // The stored file times are converted by FileTimeToDateParts into six parts each.
  EXPECT_EQ(std::vector<int>(a.creationTime, a.creationTime + 6), std::vector<int>(parts, parts + 6));
  FileTimeToDateParts(times.write, parts);
  EXPECT_EQ(std::vector<int>(a.lastWriteTime, a.lastWriteTime + 6), std::vector<int>(parts, parts + 6));
  EXPECT_EQ(records[4].directory, 1);

  // A search holds a use of its archive until it is closed.
  FindFileRecord record;
  // With no record, the first entry "." is consumed but not reported, so the next call gives
  // "Img".
  FindHandle h = FindFirstFileAnywhere("data\\*", nullptr);
  ASSERT_NE(h, -1);
  CloseIdleArchives();
  EXPECT_EQ(GetOpenArchiveCount(), 1);
  EXPECT_EQ(FindNextFileAnywhere(h, &record), 0);
  EXPECT_STREQ(record.name, "Img");
  EXPECT_EQ(FindCloseAnywhere(h), 0);
  // A second close, and any request after the close, answer -1.
  EXPECT_EQ(FindCloseAnywhere(h), -1);
  EXPECT_EQ(FindNextFileAnywhere(h, &record), -1);
  CloseIdleArchives();
  EXPECT_EQ(GetOpenArchiveCount(), 0);

  // Plain directories are searched as before.
  EXPECT_EQ(FindAll("*.QZA"), (Names{"DATA.QZA"}));
}

// ---------------------------------------------------------------- damaged archives

ArchiveBuilder SmallTree() {
  // Entries: 0 IMG (directory record 1), 1 A.PNG inside IMG.
  ArchiveBuilder b;
  b.AddFile("IMG\\A.PNG", Text());
  return b;
}

TEST_F(ArchiveFilesTest, DamagedTablesFailWithALogLine) {
  PackOptions options;
  options.compress = true;
  // Built compressed. Each damage case starts from a fresh deciphered copy of these bytes and is
  // enciphered again before writing.
  const std::vector<uint8_t> sound = qztest::BuildArchive(SmallTree(), options);
  struct Case {
    const char* what;
    void (*damage)(qztest::PlainArchive&);
  } cases[] = {
      {"table block beyond the file", [](auto& a) { a.Set32(12, static_cast<uint32_t>(a.bytes().size())); }},
      {"table block size beyond the file", [](auto& a) { a.Set32(4, a.TableBlockSize() + 1); }},
      {"table block wrapping 32 bits", [](auto& a) { a.Set32(4, 0xFFFFFFF0u); }},
      {"data area beyond the file", [](auto& a) { a.Set32(8, static_cast<uint32_t>(a.bytes().size()) + 1); }},
      {"file table beyond the block", [](auto& a) { a.Set32(16, a.TableBlockSize() + 4); }},
      {"directory table at the block's end", [](auto& a) { a.Set32(20, a.TableBlockSize() - 8); }},
      {"root entry count huge", [](auto& a) { a.Set32(a.Directory(0) + 8, 0x08000000); }},
      {"root entries beyond the block", [](auto& a) { a.Set32(a.Directory(0) + 12, 0xFFFFFFF0u); }},
      {"root parent beyond the block", [](auto& a) { a.Set32(a.Directory(0) + 4, 0x10000); }},
      {"name offset beyond the block", [](auto& a) { a.Set32(a.Entry(0), a.TableBlockSize()); }},
      {"key length beyond the block", [](auto& a) { a.Set16(a.Name(0), 0xFFFF); }},
      {"key length zero", [](auto& a) { a.Set16(a.Name(0), 0); }},
      {"key without its NUL", [](auto& a) { a.bytes()[a.Name(0) + 4 + 3] = 'X'; }},
      {"no room for the name after the key", [](auto& a) {
         // The key of the first name record (at the block's start) reaches the block's end.
         a.Set16(a.Name(0), static_cast<uint16_t>((a.TableBlockSize() - 4) / 4));
       }},
      {"subdirectory record beyond the table", [](auto& a) { a.Set32(a.Entry(0) + 32, 0x7FFFFFFF); }},
      {"file data beyond the file", [](auto& a) { a.Set32(a.Entry(1) + 32, 0xFFFFFF00u); }},
      {"stored size beyond the file", [](auto& a) { a.Set32(a.Entry(1) + 40, static_cast<uint32_t>(a.bytes().size())); }},
      {"stored size below a block head", [](auto& a) { a.Set32(a.Entry(1) + 40, 8); }},
      {"a decoded size the stored bytes cannot reach", [](auto& a) { a.Set32(a.Entry(1) + 36, 0x7FFFFFFF); }},
      {"plain size beyond the file", [](auto& a) {
         // The plain-storage marker switches the entry to uncompressed, and then its plain size
         // points past the file.
         a.Set32(a.Entry(1) + 40, kArchiveStoredPlainly);
         a.Set32(a.Entry(1) + 36, static_cast<uint32_t>(a.bytes().size()));
       }},
  };
  for (const Case& c : cases) {
    qztest::PlainArchive damaged(sound, options);
    c.damage(damaged);
    Write("DATA.QZA", qztest::AsString(damaged.Enciphered()));
    ClearLog();
    EXPECT_EQ(ReadAll("data\\img\\a.png"), "<none>") << c.what;
    EXPECT_TRUE(Logged(kDamagedTables)) << c.what;
    // Closes the archive so the next case's damaged file is read afresh.
    CloseIdleArchives();
  }

  // A truncated archive, a refused version, and a sound one.
  Write("DATA.QZA", qztest::AsString(sound).substr(0, sound.size() - 5));
  EXPECT_EQ(ReadAll("data\\img\\a.png"), "<none>");
  Write("DATA.QZA", qztest::AsString(sound).substr(0, 20));
  EXPECT_EQ(ReadAll("data\\img\\a.png"), "<none>");
  qztest::PlainArchive version5(sound, options);
  // Version 5 is refused. The undamaged bytes then read normally, which shows that the failures
  // came from the damage.
  version5.Set16(2, 5);
  Write("DATA.QZA", qztest::AsString(version5.Enciphered()));
  EXPECT_EQ(ReadAll("data\\img\\a.png"), "<none>");
  Write("DATA.QZA", qztest::AsString(sound));
  EXPECT_EQ(ReadAll("data\\img\\a.png"), Text());
}

TEST_F(ArchiveFilesTest, CorruptCompressedDataFailsTheOpenOrTheRead) {
  PackOptions options;
  options.compress = true;
  const std::vector<uint8_t> sound = qztest::BuildArchive(SmallTree(), options);
  qztest::PlainArchive probe(sound, options);
  // The entry must be compressed, or the damage to its code stream would not be decoded at all.
  ASSERT_NE(probe.Get32(probe.Entry(1) + 40), kArchiveStoredPlainly);

  struct Case {
    const char* what;
    void (*damage)(qztest::PlainArchive&);
  } cases[] = {
      {"undefined code bits in every token", [](auto& a) {
         // The byte at offset 8 of the entry's data is used as the escape that opens each token.
         const size_t data = a.Data(1);
         const uint8_t escape = a.bytes()[data + 8];
         const size_t stored = a.Get32(a.Entry(1) + 40);
         for (size_t i = data + 9; i + 1 < data + stored; i += 2) {
           a.bytes()[i] = escape;
           a.bytes()[i + 1] = static_cast<uint8_t>(escape > 3 ? 3 : 4);  // code 3 once adjusted
         }
       }},
      {"a distance reaching before the start", [](auto& a) {
         const size_t data = a.Data(1);
         const uint8_t escape = a.bytes()[data + 8];
         a.bytes()[data + 9] = escape;
         a.bytes()[data + 10] = static_cast<uint8_t>(escape <= 2 ? 3 : 2);
         a.bytes()[data + 11] = 0xFF;
         a.bytes()[data + 12] = 0xFF;
         a.bytes()[data + 13] = 0x7F;
       }},
      {"a head that disagrees with the entry", [](auto& a) { a.Set32(a.Data(1), a.Get32(a.Entry(1) + 36) - 1); }},
      {"an encoded size beyond the stored bytes", [](auto& a) { a.Set32(a.Data(1) + 4, a.Get32(a.Entry(1) + 40) + 1); }},
  };
  for (const Case& c : cases) {
    qztest::PlainArchive damaged(sound, options);
    c.damage(damaged);
    Write("DATA.QZA", qztest::AsString(damaged.Enciphered()));
    // Opened directly, the open fails.
    ClearLog();
    // Opened synchronously, the data is decoded during the open, so the open fails and logs
    // kDamagedData and kNotInArchive.
    EXPECT_EQ(OpenFileForRead("data\\img\\a.png", 0), 0u) << c.what;
    EXPECT_TRUE(Logged(kDamagedData)) << c.what;
    EXPECT_TRUE(Logged(kNotInArchive)) << c.what;
    // Opened asynchronously, the read fails once the data is there.
    ClearLog();
    // Opened asynchronously, the open succeeds. The first read starts the load, and the read after
    // WaitReady fails with 0, the end test answers -1, and kDamagedData is logged.
    FileHandle h = OpenFileForRead("data\\img\\a.png", 1);
    ASSERT_NE(h, 0u) << c.what;
    char buffer[16];
    FileReadThunk(buffer, 1, sizeof buffer, h);
    WaitReady(h);
    EXPECT_EQ(FileReadThunk(buffer, 1, sizeof buffer, h), 0u) << c.what;
    EXPECT_EQ(FileEofThunk(h), -1) << c.what;
    EXPECT_TRUE(Logged(kDamagedData)) << c.what;
    EXPECT_EQ(FileCloseThunk(h), 0);
    CloseIdleArchives();
  }
}

TEST_F(ArchiveFilesTest, OverlongNamesAndPatternsAreRefused) {
  ArchiveBuilder b;
  b.AddFile("IMG\\A.PNG", "x");
  WriteArchive("DATA.QZA", b);
  const std::string longName(1100, 'a');
  // An 1100-character name is refused both as a file name and as a directory part.
  EXPECT_EQ(ReadAll("data\\img\\" + longName), "<none>");
  EXPECT_EQ(ReadAll("data\\" + longName + "\\a.png"), "<none>");
  // A pattern of 300 stars is refused, while 250 stars still list everything.
  EXPECT_EQ(FindAll("data\\img\\" + std::string(300, '*')), std::vector<std::string>{});
  EXPECT_EQ(FindAll("data\\img\\" + std::string(250, '*')), (std::vector<std::string>{".", "..", "A.PNG"}));
  // A path that fits only before it is made absolute is not searched for archives.
  const std::string deep = "data\\img\\" + std::string(kQzMaxPath - 20, 'b');
  EXPECT_EQ(ReadAll(deep), "<none>");
}

// ---------------------------------------------------------------- the table itself

TEST_F(ArchiveFilesTest, DirectorySlotsAndTheDefaultTable) {
  // The default table's open slot is OpenFileAnywhere.
  EXPECT_EQ(GetFileFunctionTable()->open, &OpenFileAnywhere);
  Write("Sub/x.txt", "x");
  const FileFunctionTable* table = GetFileFunctionTable();
  char buffer[kQzMaxPath];
  EXPECT_EQ(table->getCurrentDirectory(buffer), 0);
  EXPECT_EQ(buffer, dir_.WindowsPath());
  // "sub" reaches the directory created as Sub, and the current directory then reads back with
  // that spelling.
  EXPECT_EQ(table->setCurrentDirectory("sub"), 0);
  table->getCurrentDirectory(buffer);
  EXPECT_EQ(buffer, dir_.WindowsPath() + "\\Sub");
  // Returning to the test directory keeps the relative paths below resolving from it.
  EXPECT_EQ(table->setCurrentDirectory(".."), 0);

  // With the no-archive option the plain set serves and archives are plain files.
  ArchiveBuilder b;
  b.AddFile("A.TXT", "archived");
  WriteArchive("DATA.QZA", b);
  Write("data/b.txt", "plain");
  // The option takes effect only when SetFileFunctionTable(nullptr) installs the default table.
  // Under it, DATA.QZA is an ordinary file, so data\a.txt is not found.
  g_noArchiveOption = 1;
  SetFileFunctionTable(nullptr);
  EXPECT_EQ(ReadAll("data\\a.txt"), "<none>");
  EXPECT_EQ(ReadAll("data\\b.txt"), "plain");
  g_noArchiveOption = 0;
  // Clearing the option and installing the default again restores the archive-aware set.
  SetFileFunctionTable(nullptr);
  EXPECT_EQ(ReadAll("data\\a.txt"), "archived");
}

}  // namespace
