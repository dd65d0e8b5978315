// Archives held in memory: the API the program's built-in data is read through, and the
// directory walk and entry reads underneath every archive.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "media/core/archive.h"
#include "media/core/library_state.h"
#include "media/core/memory.h"
#include "media/core/tests/support/archive_support.h"
#include "media/platform/debug_output.h"
#include "testing/temp_dir.h"
#include "tools/archive_writer.h"

// The packed bytes of the built-in archive, linked into the test binary.
extern const unsigned char kBuiltinTestArchive[];
extern const std::size_t kBuiltinTestArchiveSize;

namespace {

using Bytes = std::vector<uint8_t>;
using qzarc::ArchiveBuilder;
using qzarc::PackOptions;

// Nine distinct rows repeated make text that compresses well.
std::string Text(int lines) {
  std::string s;
  for (int i = 0; i < lines; ++i) s += "row " + std::to_string(i % 9) + ";value 42\r\n";
  return s;
}

// The root holds IMG and Top.txt; IMG holds A.PNG and the Sub directory with B.TXT.
ArchiveBuilder Tree() {
  ArchiveBuilder b;
  b.AddFile("IMG\\A.PNG", Text(300));
  b.AddFile("IMG\\Sub\\B.TXT", "bee");
  b.AddFile("Top.txt", "top");
  return b;
}

class ArchiveImageTest : public ::testing::Test {
 protected:
  // The tracked live count is taken before each test so TearDown can show the archive freed all it
  // allocated.
  void SetUp() override {
    plat::SetDebugOutputEnabled(false);
    live_ = GetTrackedLiveCount();
    InitArchiveRecord(&record_);
  }
  void TearDown() override {
    CloseArchive(&record_);
    EXPECT_EQ(GetTrackedLiveCount(), live_);
    plat::SetDebugOutputEnabled(true);
  }
  std::string Read(const char* path) {
    ArchiveFileState state;
    if (OpenArchiveEntry(&state, &record_, path, 0) != 0) return "<none>";
    std::string out(state.size, 0);
    EXPECT_EQ(ReadArchiveEntry(&state, out.data(), state.size), state.size);
    CloseArchiveEntry(&state);
    return out;
  }
  Bytes image_;  // outlives the record, which TearDown closes
  ArchiveRecord record_;
  int live_ = 0;
};

// Two layers: the embedded bytes decompress into the image, and Pack.bin inside it is a further
// compressed block whose decoded size the directory reports.
TEST_F(ArchiveImageTest, TheBuiltInArchiveUnpacksAsTheProgramsOwnDataDoes) {
  // Packed and embedded at build time: an archive compressed whole, holding a file that
  // is itself compressed.
  ASSERT_GT(kBuiltinTestArchiveSize, kArchiveBlockHeadSize);
  // A null destination asks only for the decoded size, which then sizes image_.
  const int64_t size = DecompressArchiveData(kBuiltinTestArchive, nullptr);
  ASSERT_GT(size, 0);
  image_.resize(static_cast<size_t>(size));
  ASSERT_EQ(DecompressArchiveData(kBuiltinTestArchive, image_.data()), size);
  ASSERT_EQ(OpenArchiveImage(&record_, image_.data(), image_.size(), nullptr), 0);
  uint32_t offset = 0;
  uint32_t packSize = 0;
  ASSERT_EQ(FindArchiveFileData(&record_, "Pack.bin", &offset, &packSize), 0);
  // The offset is into the opened image, so the stored block is read straight from it.
  const auto* stored = static_cast<const uint8_t*>(GetArchiveImage(&record_)) + offset;
  ASSERT_EQ(DecompressArchiveData(stored, nullptr), packSize);
  std::string pack(packSize, 0);
  ASSERT_EQ(DecompressArchiveData(stored, pack.data()), packSize);
  EXPECT_EQ(pack, qztest::ReadWholeFile(QZ_TEST_FIXTURES "/builtin/Pack.bin"));
  // The lower-case path still finds the fixture's mixed-case name.
  EXPECT_EQ(Read("notes\\readme.txt"), qztest::ReadWholeFile(QZ_TEST_FIXTURES "/builtin/Notes/Readme.txt"));
}

TEST_F(ArchiveImageTest, OpensUnderEveryKeyAndRestoresTheCallersImage) {
  // In the second-fixed-key case the open succeeds with any key string the caller passes.
  struct Case {
    const char* what;
    PackOptions options;
    const char* openKey;
    uint16_t setVersion;  // 0xFFFF: as made
  } cases[] = {
      {"no key", {4, false, "", false}, nullptr, 0xFFFF},
      {"compressed", {4, true, "", false}, nullptr, 0xFFFF},
      {"key string", {2, true, "secret", false}, "secret", 0xFFFF},
      {"second fixed key", {4, true, "", true}, "anything", 0xFFFF},
      {"version 0 reads as version 1", {1, false, "", false}, nullptr, 0},
      {"version 3 reads as version 2", {2, true, "", false}, nullptr, 3},
  };
  for (const Case& c : cases) {
    Bytes& image = image_;
    image = qztest::BuildArchive(Tree(), c.options);
    if (c.setVersion != 0xFFFF) {
      // PlainArchive holds the archive deciphered; the version is written at byte offset 2 and the
      // image enciphered again.
      qztest::PlainArchive plain(image, c.options);
      plain.Set16(2, c.setVersion);
      image = plain.Enciphered();
    }
    // Kept to show that closing puts the caller's bytes back as they were.
    const Bytes stored = image;
    ASSERT_EQ(OpenArchiveImage(&record_, image.data(), image.size(), c.openKey), 0) << c.what;
    EXPECT_EQ(record_.imageHeld, 1);
    EXPECT_EQ(record_.callerImage, 1);
    // The record works in the caller's buffer, not in a copy.
    EXPECT_EQ(GetArchiveImage(&record_), image.data());
    // A record already open refuses a second open.
    EXPECT_EQ(OpenArchiveImage(&record_, image.data(), image.size(), c.openKey), -1) << c.what;

    uint32_t offset = 0;
    uint32_t size = 0;
    // Lookups ignore case.
    ASSERT_EQ(FindArchiveFileData(&record_, "img\\a.png", &offset, &size), 0) << c.what;
    EXPECT_EQ(size, Text(300).size());
    // A plainly stored entry is readable in the caller's image while open, so the open deciphered
    // the image in place.
    if (!c.options.compress) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(image.data()) + offset, size), Text(300)) << c.what;
    }
    // Null out-pointers are accepted.
    EXPECT_EQ(FindArchiveFileData(&record_, "TOP.TXT", nullptr, nullptr), 0);
    // A directory and a missing name both give -1.
    EXPECT_EQ(FindArchiveFileData(&record_, "img", &offset, &size), -1);
    EXPECT_EQ(FindArchiveFileData(&record_, "img\\missing", &offset, &size), -1);
    // Forward slashes and a leading separator are accepted.
    EXPECT_EQ(Read("IMG/A.PNG"), Text(300)) << c.what;
    EXPECT_EQ(Read("/img/sub/b.txt"), "bee") << c.what;

    EXPECT_EQ(CloseArchive(&record_), 0);
    EXPECT_EQ(image, stored) << c.what;  // enciphered again, as it was
    EXPECT_EQ(GetArchiveImage(&record_), nullptr);
  }
}

TEST_F(ArchiveImageTest, RefusedImagesAreLeftAsTheyWere) {
  PackOptions keyed;
  keyed.keyString = "secret";
  // sound is built with default options; each damaged copy is deciphered, changed in one field and
  // enciphered again.
  const Bytes sound = qztest::BuildArchive(Tree(), {});
  qztest::PlainArchive version5(sound, {});
  version5.Set16(2, 5);
  qztest::PlainArchive beyond(sound, {});
  // The 32-bit field at offset 12 is set to the image size, which places a table block past the
  // end.
  beyond.Set32(12, static_cast<uint32_t>(sound.size()));
  qztest::PlainArchive rootBeyond(sound, {});
  // The root directory's field at offset 8 is set far beyond the image.
  rootBeyond.Set32(rootBeyond.Directory(0) + 8, 1000000);
  struct Case {
    const char* what;
    Bytes image;
    const char* key;
  } cases[] = {
      {"a key string the archive was not made with", qztest::BuildArchive(Tree(), keyed), "other"},
      {"no key string for a keyed archive", qztest::BuildArchive(Tree(), keyed), nullptr},
      {"version 5", version5.Enciphered(), nullptr},
      {"a table block beyond the image", beyond.Enciphered(), nullptr},
      {"a damaged root directory", rootBeyond.Enciphered(), nullptr},
      {"shorter than a header", Bytes(sound.begin(), sound.begin() + 20), nullptr},
      {"cut before its tables end", Bytes(sound.begin(), sound.end() - 1), nullptr},
  };
  // Cases are taken by reference because the open may write into the image.
  for (Case& c : cases) {
    const Bytes before = c.image;
    EXPECT_EQ(OpenArchiveImage(&record_, c.image.data(), c.image.size(), c.key), -1) << c.what;
    // A refused open leaves the bytes as given and no image in the record.
    EXPECT_EQ(c.image, before) << c.what;
    EXPECT_EQ(record_.image, nullptr) << c.what;
  }
}

TEST_F(ArchiveImageTest, DirectoryWalkAndListing) {
  image_ = qztest::BuildArchive(Tree(), {});
  ASSERT_EQ(OpenArchiveImage(&record_, image_.data(), image_.size(), nullptr), 0);
  // currentDirectory holds a directory's offset in the image, 0 for the root.
  const uint32_t root = record_.currentDirectory;
  EXPECT_EQ(root, 0u);
  EXPECT_EQ(ChangeArchiveDirectory(&record_, "..", 1, nullptr), -1);  // no parent at the root
  EXPECT_EQ(ChangeArchiveDirectory(&record_, "img", 1, nullptr), 0);
  const uint32_t img = record_.currentDirectory;
  EXPECT_NE(img, root);
  // "." stays in the same directory.
  EXPECT_EQ(ChangeArchiveDirectory(&record_, ".", 1, nullptr), 0);
  EXPECT_EQ(record_.currentDirectory, img);
  // Paths are relative to the current directory.
  EXPECT_EQ(Read("a.png"), Text(300));
  EXPECT_EQ(Read("sub\\b.txt"), "bee");
  EXPECT_EQ(Read("top.txt"), "<none>");
  EXPECT_EQ(Read("..\\top.txt"), "top");
  EXPECT_EQ(record_.currentDirectory, img);  // lookups keep the current directory
  EXPECT_EQ(ChangeArchiveDirectory(&record_, "SUB", 1, nullptr), 0);
  EXPECT_EQ(ChangeArchiveDirectory(&record_, "..", 1, nullptr), 0);
  EXPECT_EQ(record_.currentDirectory, img);
  // A lone separator returns to the root.
  EXPECT_EQ(ChangeArchiveDirectory(&record_, "\\", 1, nullptr), 0);
  EXPECT_EQ(record_.currentDirectory, root);

  // A failed walk restores the start directory only when asked to; the key of the
  // component it stopped at is handed out.
  ArchiveSearchKey key;
  EXPECT_EQ(ChangeArchiveDirectory(&record_, "img\\nothere\\deeper", 1, &key), -1);
  EXPECT_EQ(record_.currentDirectory, root);
  // The key is NUL-padded, so its bytes read as the upper-cased component.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(key.bytes)), "NOTHERE");
  // Without restoring, the walk stays at img, the last directory reached.
  EXPECT_EQ(ChangeArchiveDirectory(&record_, "img\\nothere", 0, nullptr), -1);
  EXPECT_EQ(record_.currentDirectory, img);
  EXPECT_EQ(ChangeArchiveDirectory(&record_, "\\img\\sub\\", 1, nullptr), 0);
  EXPECT_EQ(ChangeArchiveDirectory(&record_, "/", 1, nullptr), 0);
  // A path ending at a file is not a directory.
  EXPECT_EQ(ChangeArchiveDirectory(&record_, "img\\a.png", 1, nullptr), -1);  // a file

  // The listing that the archive tool reads.
  ASSERT_EQ(GetArchiveDirectoryEntryCount(&record_, root), 2);
  ArchiveEntryInfo info;
  ASSERT_EQ(GetArchiveDirectoryEntry(&record_, root, 0, &info), 0);
  EXPECT_STREQ(info.name, "IMG");
  EXPECT_EQ(info.attributes & kArchiveDirectoryAttribute, kArchiveDirectoryAttribute);
  // A directory entry's dataOffset is the same offset ChangeArchiveDirectory put into
  // currentDirectory.
  EXPECT_EQ(info.dataOffset, img);
  ASSERT_EQ(GetArchiveDirectoryEntry(&record_, root, 1, &info), 0);
  EXPECT_STREQ(info.name, "Top.txt");
  EXPECT_EQ(info.size, 3u);
  // Top.txt was packed uncompressed, so its stored size carries the plain marker.
  EXPECT_EQ(info.storedSize, kArchiveStoredPlainly);
  EXPECT_EQ(GetArchiveDirectoryEntry(&record_, root, 2, &info), -1);
  EXPECT_EQ(GetArchiveDirectoryEntry(&record_, root, -1, &info), -1);
  // An offset that names no directory is refused.
  EXPECT_EQ(GetArchiveDirectoryEntryCount(&record_, 0x10000), -1);

  // Directory searches on the record.
  ArchiveFindState find;
  FindFileRecord found;
  // The listing starts with "." and "..", then the entries; after the last, every further call
  // fails.
  ASSERT_EQ(ArchiveFindFirst(&record_, "img\\sub\\*", &find, &found), 0);
  EXPECT_STREQ(found.name, ".");
  ASSERT_EQ(ArchiveFindNext(&find, &found), 0);
  EXPECT_STREQ(found.name, "..");
  ASSERT_EQ(ArchiveFindNext(&find, &found), 0);
  EXPECT_STREQ(found.name, "B.TXT");
  EXPECT_EQ(ArchiveFindNext(&find, &found), -1);
  EXPECT_EQ(ArchiveFindNext(&find, &found), -1);
}

TEST_F(ArchiveImageTest, OverlongNamesAreRefusedNotCopied) {
  image_ = qztest::BuildArchive(Tree(), {});
  ASSERT_EQ(OpenArchiveImage(&record_, image_.data(), image_.size(), nullptr), 0);
  // 1023 characters fit a search key but match nothing; 1024 and 5000 cannot be keyed at all,
  // whether the component is first, last or alone.
  for (size_t length : {kArchiveSearchKeyBytes - 1, kArchiveSearchKeyBytes, size_t{5000}}) {
    const std::string name(length, 'a');
    EXPECT_EQ(FindArchiveFileData(&record_, name.c_str(), nullptr, nullptr), -1) << length;
    EXPECT_EQ(FindArchiveFileData(&record_, ("img\\" + name).c_str(), nullptr, nullptr), -1) << length;
    EXPECT_EQ(FindArchiveFileData(&record_, (name + "\\a.png").c_str(), nullptr, nullptr), -1) << length;
    EXPECT_EQ(ChangeArchiveDirectory(&record_, (name + "\\x").c_str(), 1, nullptr), -1) << length;
  }
  ArchiveFindState find;
  // With the four characters of "img\\", a 264-byte pattern is refused and a 263-byte one
  // accepted, and a null record is allowed.
  EXPECT_EQ(ArchiveFindFirst(&record_, ("img\\" + std::string(260, '*')).c_str(), &find, nullptr), -1);
  EXPECT_EQ(ArchiveFindFirst(&record_, ("img\\" + std::string(259, '*')).c_str(), &find, nullptr), 0);
}

}  // namespace
