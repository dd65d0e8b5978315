// qzarc: packs a directory tree into an archive file, lists an archive, extracts it, and
// compresses or embeds single files for the program's built-in data.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "media/core/archive.h"
#include "media/platform/path.h"
#include "media/platform/text.h"
#include "tools/archive_writer.h"

namespace {

const char kUsage[] =
    "usage:\n"
    "  qzarc pack [-v 1|2|4] [-c] [-k KEY | -K] SOURCE_DIR ARCHIVE\n"
    "      packs the tree below SOURCE_DIR; -v format version (default 4), -c compress\n"
    "      files, -k encipher under a key string, -K under the second fixed key\n"
    "  qzarc list [-k KEY] ARCHIVE\n"
    "  qzarc extract [-k KEY] ARCHIVE DEST_DIR\n"
    "  qzarc compress INPUT OUTPUT\n"
    "      writes INPUT as one compressed block\n"
    "  qzarc embed [-c] INPUT OUTPUT.cpp SYMBOL\n"
    "      writes a C++ source defining SYMBOL[] and SYMBOLSize with the bytes of INPUT\n"
    "      (compressed into one block first with -c)\n";

// Prints the message under the program's prefix on standard error and returns 1, so a command can
// end with `return Fail(...)` and exit with status 1; usage errors in main return 2 instead.
int Fail(const std::string& message) {
  std::fprintf(stderr, "qzarc: %s\n", message.c_str());
  return 1;
}

// Replaces the contents of data with the whole file. It fails only when the file cannot be opened
// or the stream reports a bad read. An empty file succeeds with empty data, so callers that need
// bytes check for that themselves.
bool ReadAll(const std::string& path, std::vector<uint8_t>& data) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Creates or truncates the file and writes size bytes in one call. The result is the stream state
// after the write, so a file that could not be opened also gives false.
bool WriteAll(const std::string& path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}

// Options before the operands: flags without a value, and the ones that take one.
struct Arguments {
  // The words that are not options, in their command-line order.
  std::vector<std::string> operands;
  // The raw -k value as given on the command line; KeyString converts it from UTF-8.
  std::string key;
  // Separates "-k ''" from no -k at all, so an empty key is reported rather than taken as no key.
  bool hasKey = false;
  bool secondKey = false;
  bool compress = false;
  // The -v value, passed to PackOptions as is; atoi turns text that is not a number into 0.
  int version = 4;
};

// Starts at argv[2] because argv[1] is the command. Options and operands may be mixed in any
// order. A repeated option overwrites the earlier one, so "-k a -k b" keeps b.
bool Parse(int argc, char** argv, const char* allowed, Arguments& a, std::string& error) {
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    // Only a word of exactly two characters whose letter is in allowed counts as an option; a flag
    // this command does not allow falls through to the unknown-option error below.
    if (arg.size() == 2 && arg[0] == '-' && std::strchr(allowed, arg[1]) != nullptr) {
      const char flag = arg[1];
      if (flag == 'c') {
        a.compress = true;
      } else if (flag == 'K') {
        a.secondKey = true;
      } else if (i + 1 >= argc) {
        error = "missing value after " + arg;
        return false;
      } else if (flag == 'k') {
        a.key = argv[++i];
        a.hasKey = true;
      } else if (flag == 'v') {
        a.version = std::atoi(argv[++i]);
      }
      continue;
    }
    // A lone "-" is kept as an operand.
    if (arg.size() > 1 && arg[0] == '-') {
      error = "unknown option " + arg;
      return false;
    }
    a.operands.push_back(arg);
  }
  return true;
}

// The key string of the command line in CP932, the archives' own text.
bool KeyString(const Arguments& a, std::string& key, std::string& error) {
  // Cleared first so that no -k yields an empty key, which OpenForReading turns into a null key.
  key.clear();
  if (!a.hasKey) return true;
  if (!plat::Utf8ToCp932(a.key, key)) {
    error = "the key string has no CP932 form";
    return false;
  }
  // An empty result would be indistinguishable from no key, because callers treat an empty key as
  // none.
  if (key.empty()) {
    error = "the key string is empty";
    return false;
  }
  return true;
}

// The mutual-exclusion and key checks run before the tree is read. The builder collects the whole
// tree first, and Build makes the full archive image in memory. The image is written in a single
// call, so a failing build creates no output file.
int Pack(const Arguments& a) {
  if (a.operands.size() != 2) return Fail("pack takes a source directory and an archive name");
  std::string error;
  qzarc::PackOptions options;
  options.version = a.version;
  options.compress = a.compress;
  options.secondKey = a.secondKey;
  // -k and -K each select a key, so asking for both is refused.
  if (a.secondKey && a.hasKey) return Fail("-k and -K exclude each other");
  if (!KeyString(a, options.keyString, error)) return Fail(error);
  qzarc::ArchiveBuilder builder;
  if (!qzarc::AddDirectoryTree(builder, a.operands[0], error)) return Fail(error);
  std::vector<uint8_t> archive;
  if (!builder.Build(options, archive, error)) return Fail(error);
  if (!WriteAll(a.operands[1], archive.data(), archive.size())) return Fail("cannot write " + a.operands[1]);
  return 0;
}

// An archive opened from a file read whole into memory.
struct OpenedArchive {
  // Declared before record, so it is destroyed after the destructor has closed the record that was
  // opened over its bytes.
  std::vector<uint8_t> image;
  ArchiveRecord record;
  // Runs on every exit path, including a failed open. This is why OpenForReading initialises the
  // record before anything can fail.
  ~OpenedArchive() { CloseArchive(&record); }
};

bool OpenForReading(const Arguments& a, const std::string& path, OpenedArchive& opened, std::string& error) {
  // Done first so the destructor always closes an initialised record.
  InitArchiveRecord(&opened.record);
  std::string key;
  if (!KeyString(a, key, error)) return false;
  // An empty file is reported the same way as an unreadable one.
  if (!ReadAll(path, opened.image) || opened.image.empty()) {
    error = "cannot read " + path;
    return false;
  }
  // A nonzero result is not split by cause here, so one message covers a foreign file, damage and
  // a wrong key.
  if (OpenArchiveImage(&opened.record, opened.image.data(), opened.image.size(),
                       key.empty() ? nullptr : key.c_str()) != 0) {
    error = path + " is not an archive, is damaged, or is enciphered under another key";
    return false;
  }
  return true;
}

// Visits every entry below a directory record; `visit` gets the CP932 path inside the
// archive. A directory reached twice (a damaged archive) stops the walk.
template <typename Visit>
bool WalkArchive(ArchiveRecord* record, uint32_t directory, const std::string& prefix,
                 std::set<uint32_t>& seen, Visit visit, std::string& error) {
  // seen is shared by the whole recursion. A directory offset met twice anywhere, whether through
  // a loop or two parents, ends the walk instead of recursing without end.
  if (!seen.insert(directory).second) {
    error = "a directory of the archive is reached twice";
    return false;
  }
  const int count = GetArchiveDirectoryEntryCount(record, directory);
  if (count < 0) {
    error = "damaged directory tables";
    return false;
  }
  for (int i = 0; i < count; ++i) {
    ArchiveEntryInfo info;
    if (GetArchiveDirectoryEntry(record, directory, i, &info) != 0) {
      error = "damaged directory tables";
      return false;
    }
    // Entries at the top level have no prefix; deeper ones are joined with a backslash, the
    // archive's separator, giving paths like "a\b".
    const std::string path = prefix.empty() ? info.name : prefix + "\\" + info.name;
    // The visitor sees a directory before its children, so Extract creates a directory before
    // writing files into it.
    if (!visit(path, info, error)) return false;
    if ((info.attributes & kArchiveDirectoryAttribute) != 0 &&
        !WalkArchive(record, info.dataOffset, path, seen, visit, error)) {
      return false;
    }
  }
  return true;
}

// The lossy conversion means listing never fails on odd bytes. Backslashes are replaced only after
// conversion, because UTF-8 multibyte sequences contain no 0x5C, so only real separators change.
std::string ToDisplay(const std::string& cp932Path) {
  std::string s = plat::Cp932ToUtf8Lossy(cp932Path);
  for (char& c : s) {
    if (c == '\\') c = '/';
  }
  return s;
}

// Prints one line per entry. Directories get blank size columns and a trailing '/'. Files stored
// plainly show "-" as the stored size, and compressed files show both the size and the stored
// size.
int List(const Arguments& a) {
  if (a.operands.size() != 1) return Fail("list takes an archive name");
  OpenedArchive opened;
  std::string error;
  if (!OpenForReading(a, a.operands[0], opened, error)) return Fail(error);
  std::printf("archive version %u, code page %u\n", opened.record.version, opened.record.codePage);
  std::set<uint32_t> seen;
  auto visit = [](const std::string& path, const ArchiveEntryInfo& info, std::string&) {
    if ((info.attributes & kArchiveDirectoryAttribute) != 0) {
      std::printf("%10s %10s  %s/\n", "", "", ToDisplay(path).c_str());
    } else if (info.storedSize == kArchiveStoredPlainly) {
      std::printf("%10u %10s  %s\n", info.size, "-", ToDisplay(path).c_str());
    } else {
      std::printf("%10u %10u  %s\n", info.size, info.storedSize, ToDisplay(path).c_str());
    }
    return true;
  };
  if (!WalkArchive(&opened.record, 0, "", seen, visit, error)) return Fail(error);
  return 0;
}

// A name that stays one component of the destination tree.
bool SafeName(const char* name) {
  if (name[0] == 0 || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  for (const char* p = name; *p != 0; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (plat::IsSjisLeadByte(c) && p[1] != 0) {
      ++p;
      continue;
    }
    if (c == '/' || c == '\\') return false;
  }
  return true;
}

void SetWriteTime(const std::string& posixPath, uint64_t fileTime) {
  // 0 means no stored time, so the file keeps the time it got when it was written.
  if (fileTime == 0) return;
  // fileTime counts 100 ns units. Integer division gives whole seconds, which are then shifted by
  // a fixed count of seconds, and the remainder times 100 gives nanoseconds. For example, a
  // remainder of 5 gives 500 ns. Access and modification times get the same value.
  const int64_t seconds = static_cast<int64_t>(fileTime / 10'000'000ull) - 11'644'473'600ll;
  const timespec times[2] = {{seconds, static_cast<long>(fileTime % 10'000'000ull) * 100},
                             {seconds, static_cast<long>(fileTime % 10'000'000ull) * 100}};
  utimensat(AT_FDCWD, posixPath.c_str(), times, 0);
}

// The destination is created before the walk. Each entry's name is checked before anything is
// written for it, and the first failing entry stops the extraction.
int Extract(const Arguments& a) {
  if (a.operands.size() != 2) return Fail("extract takes an archive name and a destination directory");
  OpenedArchive opened;
  std::string error;
  if (!OpenForReading(a, a.operands[0], opened, error)) return Fail(error);
  const std::filesystem::path destination = a.operands[1];
  std::error_code ec;
  std::filesystem::create_directories(destination, ec);
  if (ec) return Fail("cannot make " + destination.string());
  std::set<uint32_t> seen;
  ArchiveRecord* record = &opened.record;
  auto visit = [&](const std::string& path, const ArchiveEntryInfo& info, std::string& err) {
    if (!SafeName(info.name)) {
      err = "a name that would leave the destination: " + ToDisplay(path);
      return false;
    }
    std::string utf8;
    // Strict conversion, unlike the display form: a name with no UTF-8 form stops extraction
    // instead of being written under substituted characters.
    if (!plat::Cp932ToUtf8(path, utf8)) {
      err = "name without a UTF-8 form: " + ToDisplay(path);
      return false;
    }
    for (char& c : utf8) {
      if (c == '\\') c = '/';
    }
    const std::filesystem::path target = destination / utf8;
    if ((info.attributes & kArchiveDirectoryAttribute) != 0) {
      // An existing directory is not an error for create_directories.
      std::filesystem::create_directories(target, ec);
      if (ec) err = "cannot make " + target.string();
      return !ec;
    }
    ArchiveFileState state;
    // The entry is opened by its full CP932 path with backslashes, the same form WalkArchive
    // built.
    if (OpenArchiveEntry(&state, record, path.c_str(), 0) != 0) {
      err = "damaged entry " + ToDisplay(path);
      return false;
    }
    // The buffer is sized from the directory's size field. Any shorter read is treated as damage,
    // and the entry state is closed before the check so both branches release it.
    std::vector<uint8_t> data(info.size);
    const uint32_t got = ReadArchiveEntry(&state, data.data(), info.size);
    CloseArchiveEntry(&state);
    if (got != info.size) {
      err = "damaged entry " + ToDisplay(path);
      return false;
    }
    if (!WriteAll(target.string(), data.data(), data.size())) {
      err = "cannot write " + target.string();
      return false;
    }
    // Set after the write, since writing the file would otherwise replace the time.
    SetWriteTime(target.string(), info.lastWriteTime);
    return true;
  };
  if (!WalkArchive(record, 0, "", seen, visit, error)) return Fail(error);
  return 0;
}

int Compress(const Arguments& a) {
  if (a.operands.size() != 2) return Fail("compress takes an input and an output file");
  std::vector<uint8_t> data;
  if (!ReadAll(a.operands[0], data)) return Fail("cannot read " + a.operands[0]);
  // The whole input is read into memory. Sizes from 0xFFFFFFFF bytes up are refused before
  // CompressBlock sees them.
  if (data.size() >= 0xFFFFFFFFull) return Fail("the input must be smaller than 4 GB");
  const std::vector<uint8_t> block = qzarc::CompressBlock(data.data(), data.size());
  if (!WriteAll(a.operands[1], block.data(), block.size())) return Fail("cannot write " + a.operands[1]);
  return 0;
}

bool IsIdentifier(const std::string& s) {
  // Requires ASCII letters, digits or underscores, with no leading digit; an empty string fails.
  if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
  for (char c : s) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

// The symbol is checked before the input is read. With -c, data is replaced by its compressed
// block, so the generated array holds the block, not the raw bytes. The source file is written
// only once it is fully built.
int Embed(const Arguments& a) {
  if (a.operands.size() != 3) return Fail("embed takes an input file, an output file and a symbol");
  if (!IsIdentifier(a.operands[2])) return Fail("the symbol must be a C++ identifier");
  std::vector<uint8_t> data;
  if (!ReadAll(a.operands[0], data)) return Fail("cannot read " + a.operands[0]);
  if (a.compress) {
    if (data.size() >= 0xFFFFFFFFull) return Fail("the input must be smaller than 4 GB");
    data = qzarc::CompressBlock(data.data(), data.size());
  }
  const std::string source = qzarc::EmbedAsSource(data, a.operands[2]);
  if (!WriteAll(a.operands[1], source.data(), source.size())) return Fail("cannot write " + a.operands[1]);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // No command prints the usage and exits with 2; exit status 1 is reserved for failures inside a
  // command.
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string command = argv[1];
  // compress and unknown commands allow no options, so any option word is rejected for them. An
  // unknown command with no options parses cleanly and then reaches the usage at the end.
  const char* allowed = command == "pack" ? "vckK" : (command == "list" || command == "extract") ? "k"
                        : command == "embed"                                                   ? "c"
                                                                                               : "";
  Arguments arguments;
  std::string error;
  if (!Parse(argc, argv, allowed, arguments, error)) {
    Fail(error);
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (command == "pack") return Pack(arguments);
  if (command == "list") return List(arguments);
  if (command == "extract") return Extract(arguments);
  if (command == "compress") return Compress(arguments);
  if (command == "embed") return Embed(arguments);
  std::fputs(kUsage, stderr);
  return 2;
}
