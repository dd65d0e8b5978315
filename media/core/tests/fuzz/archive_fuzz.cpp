// Fuzz driver of the archive reader: the table parser (through the memory-image API and
// through archive files on disk) and the block decoder.
//
// LLVMFuzzerTestOneInput takes one input; any fuzzer that calls it can drive it. Besides
// the input as it stands, it opens the input enciphered under the key of archives made
// without a key string, so that a fuzzer's changes to a deciphered archive land on the
// table fields as they are. The main below (left out with -DQZ_FUZZ_NO_MAIN) runs it over
// the files given on the command line (folders are walked) and, with --mutations N, over
// N damaged copies of each, made by a small deterministic mutator that works on the
// deciphered bytes of archives for the same reason.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "media/core/archive.h"
#include "media/core/archive_format.h"
#include "media/core/async_file.h"
#include "media/core/file_access.h"
#include "media/core/memory.h"
#include "media/platform/clock.h"
#include "media/platform/file.h"

namespace {

// Inputs decode to at most this much; a head that claims more is only measured.
constexpr uint32_t kMaxDecoded = 1 << 20;
constexpr size_t kMaxFiles = 64;

// What the inputs came to, for the summary of a run.
int g_imagesOpened = 0;
int g_imagesRefused = 0;
int g_entriesRead = 0;
int g_entriesRefused = 0;

[[noreturn]] void Fault(const char* what) {
  std::fprintf(stderr, "archive_fuzz: %s\n", what);
  std::abort();
}

// memcmp of n bytes, which an empty input (whose bytes may lie at a null address) skips.
bool SameBytes(const uint8_t* a, const uint8_t* b, size_t n) { return n == 0 || std::memcmp(a, b, n) == 0; }

void ExerciseBlock(const uint8_t* data, size_t size) {
  if (size < kArchiveBlockHeadSize) {
    if (DecodeArchiveBlock(data, size, nullptr, 0) != -1) Fault("a block shorter than its head decoded");
    return;
  }
  const uint32_t decoded = ArchiveBlockDecodedSize(data);
  if (decoded > MaxArchiveDecodedSize(size - kArchiveBlockHeadSize)) {
    // No token stream of this input reaches that size: refused before any output.
    if (DecodeArchiveBlock(data, size, nullptr, decoded) != -1) Fault("an unreachable size decoded");
    return;
  }
  if (decoded > kMaxDecoded) return;
  std::vector<uint8_t> out(decoded + 1);
  const int64_t got = DecodeArchiveBlock(data, size, out.data(), decoded);
  if (got != -1 && got != decoded) Fault("a decode gave a size other than its head's");
}

// Reads a file of an archive in uneven pieces, seeks about and reads again.
void ReadEntry(ArchiveRecord* record, const std::string& path, int async) {
  ArchiveFileState state;
  if (OpenArchiveEntry(&state, record, path.c_str(), async) != 0) {
    ++g_entriesRefused;
    return;
  }
  ++g_entriesRead;
  uint8_t buffer[700];
  uint32_t total = 0;
  for (uint32_t piece = 1; total < state.size; piece = piece * 3 % 691 + 1) {
    const uint32_t n = ReadArchiveEntry(&state, buffer, piece);
    while (ArchiveEntryIsIdle(&state) == 0) plat::Sleep(0);
    if (n == 0) break;
    total += n;
  }
  SeekArchiveEntry(&state, -7, 2);
  ReadArchiveEntry(&state, buffer, sizeof buffer);
  SeekArchiveEntry(&state, 3, 0);
  ReadArchiveEntry(&state, buffer, 5);
  EofArchiveEntry(&state);
  CloseArchiveEntry(&state);
}

// Every directory once, every file read, and a search of every directory.
void Explore(ArchiveRecord* record, uint32_t directory, const std::string& prefix, std::set<uint32_t>& seen,
             std::vector<std::string>& files) {
  if (!seen.insert(directory).second) return;
  const int count = GetArchiveDirectoryEntryCount(record, directory);
  for (int i = 0; i < count && files.size() < kMaxFiles; ++i) {
    ArchiveEntryInfo info;
    if (GetArchiveDirectoryEntry(record, directory, i, &info) != 0) return;
    const std::string path = prefix + info.name;
    if (path.size() > 900) continue;
    if ((info.attributes & kArchiveDirectoryAttribute) != 0) {
      Explore(record, info.dataOffset, path + "\\", seen, files);
      continue;
    }
    files.push_back(path);
    uint32_t offset = 0;
    uint32_t size = 0;
    if (FindArchiveFileData(record, path.c_str(), &offset, &size) == 0 && info.storedSize == kArchiveStoredPlainly &&
        static_cast<uint64_t>(offset) + size > record->imageSize) {
      Fault("a file's data lies beyond the image");
    }
    ReadEntry(record, path, 0);
  }
  ArchiveFindState find;
  FindFileRecord found;
  if (ArchiveFindFirst(record, (prefix + "*").c_str(), &find, &found) == 0) {
    while (ArchiveFindNext(&find, &found) == 0) {
    }
  }
  ChangeArchiveDirectory(record, (prefix + "..\\.").c_str(), 1, nullptr);
}

void ExerciseImage(const uint8_t* data, size_t size, const char* key, std::vector<std::string>& files) {
  std::vector<uint8_t> image(data, data + size);
  ArchiveRecord record;
  InitArchiveRecord(&record);
  if (OpenArchiveImage(&record, image.data(), image.size(), key) != 0) {
    if (!SameBytes(image.data(), data, size)) Fault("a refused image was not restored");
    ++g_imagesRefused;
    return;
  }
  ++g_imagesOpened;
  std::set<uint32_t> seen;
  Explore(&record, 0, "", seen, files);
  CloseArchive(&record);
  if (!SameBytes(image.data(), data, size)) Fault("a closed image was not restored");
}

// The input as the deciphered bytes of an archive made without a key string.
void ExercisePlainImage(const uint8_t* data, size_t size) {
  std::vector<uint8_t> enciphered(data, data + size);
  uint8_t key[kArchiveKeySize];
  DeriveArchiveKey(nullptr, key);
  ApplyArchiveKey(enciphered.data(), enciphered.size(), 0, key);
  std::vector<std::string> files;
  ExerciseImage(enciphered.data(), enciphered.size(), nullptr, files);
}

std::string ScratchDirectory() {
  static std::string directory;
  if (directory.empty()) {
    // In the working directory rather than a shared temporary folder: the path search
    // lists every directory on the way, and one that others keep changing is listed anew
    // on every lookup.
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) Fault("no working directory");
    std::string pattern = std::string(cwd) + "/qzfuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) Fault("no scratch directory");
    directory = pattern;
    std::atexit([] {
      unlink((directory + "/FZ.QZA").c_str());
      rmdir(directory.c_str());
    });
  }
  return directory;
}

// The input as an archive file standing in for a directory, opened both ways.
void ExerciseFile(const uint8_t* data, size_t size, const std::vector<std::string>& files) {
  const std::string directory = ScratchDirectory();
  const std::string posix = directory + "/FZ.QZA";
  const int fd = plat::OpenFile(posix.c_str(), plat::FileOpen::WriteCreateNew);
  if (fd < 0) Fault("cannot write the scratch archive");
  plat::WriteFileAll(fd, data, size);
  plat::CloseFile(fd);
  std::string windows = "Z:";
  for (char c : directory) windows.push_back(c == '/' ? '\\' : c);
  const std::string root = windows + "\\FZ\\";

  for (int mode = 0; mode < 2; ++mode) {
    CloseIdleArchives();
    int index = -1;
    if (mode == 1) index = OpenArchiveByPath(-1, (windows + "\\FZ.QZA").c_str(), kArchiveWholeFile, 1);
    std::vector<std::string> names = files;
    names.push_back("MISSING.BIN");
    for (const std::string& name : names) {
      // Each file read in the background has a thread of its own: the first name is read
      // both ways, the others in the foreground only, so a run spends its time on the
      // tables rather than on starting threads.
      const int ways = &name == &names.front() ? 2 : 1;
      for (int async = 0; async < ways; ++async) {
        const FileHandle h = OpenFileAnywhere((root + name).c_str(), 0, 1, async);
        if (h == 0) continue;
        uint8_t buffer[512];
        while (ReadFileAnywhere(buffer, 1, sizeof buffer, h) > 0) {
          // Yields while the reader thread works: a spinning wait starves it on a busy machine.
          while (FileIsIdleAnywhere(h) == 0) plat::Sleep(0);
        }
        SeekFileAnywhere(h, 1, 0);
        ReadFileAnywhere(buffer, 3, 5, h);
        CloseFileAnywhere(h);
      }
      // An archive that did not open is refused the same way for every further name.
      if (GetOpenArchiveCount() == 0) break;
    }
    FindFileRecord found;
    const FindHandle search = FindFirstFileAnywhere((root + "*").c_str(), &found);
    if (search != -1) {
      while (FindNextFileAnywhere(search, &found) == 0) {
      }
      FindCloseAnywhere(search);
    }
    if (index >= 0) ReleaseArchiveUse(index);
  }
  CloseIdleArchives();
  if (GetOpenFileCount() != 0 || GetOpenArchiveCount() != 0) Fault("files or archives left open");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int live = GetTrackedLiveCount();
  ExerciseBlock(data, size);
  std::vector<std::string> files;
  ExerciseImage(data, size, nullptr, files);
  ExerciseImage(data, size, "fuzzkey", files);
  ExerciseFile(data, size, files);
  ExercisePlainImage(data, size);
  if (GetTrackedLiveCount() != live) Fault("tracked memory left allocated");
  return 0;
}

#ifndef QZ_FUZZ_NO_MAIN

namespace {

uint64_t g_state = 0x9E3779B97F4A7C15ull;

uint64_t Next() {
  g_state ^= g_state << 13;
  g_state ^= g_state >> 7;
  g_state ^= g_state << 17;
  return g_state;
}

// One damaged copy. Archives made without a key string are deciphered first, so that
// field values such as 0, -1 or the archive's size land in the tables as they are.
std::vector<uint8_t> Mutate(const std::vector<uint8_t>& input) {
  std::vector<uint8_t> out = input;
  if (out.empty()) return out;
  uint8_t key[kArchiveKeySize];
  DeriveArchiveKey(nullptr, key);
  bool deciphered = false;
  if (out.size() >= kArchiveHeaderSize) {
    uint8_t probe[2] = {out[0], out[1]};
    ApplyArchiveKey(probe, 2, 0, key);
    deciphered = ReadLe16(probe) == kArchiveMagic;
  }
  if (deciphered) ApplyArchiveKey(out.data(), out.size(), 0, key);
  const int edits = 1 + static_cast<int>(Next() % 3);
  for (int e = 0; e < edits; ++e) {
    const size_t at = Next() % out.size();
    switch (Next() % 6) {
      case 0: out[at] ^= static_cast<uint8_t>(1u << (Next() % 8)); break;
      case 1: out[at] = static_cast<uint8_t>(Next()); break;
      case 2:
      case 3: {
        // A 32-bit field at a 4-byte boundary, most often in the tables at the end.
        const size_t field = (Next() % 2 == 0 ? out.size() - 1 - (Next() % std::min<size_t>(out.size(), 512)) : at) & ~size_t{3};
        if (field + 4 > out.size()) break;
        const uint32_t values[] = {0, 1, 0xFFFFFFFFu, 0x7FFFFFFFu, static_cast<uint32_t>(out.size()),
                                   static_cast<uint32_t>(out.size() - 1), static_cast<uint32_t>(Next() % 4096)};
        WriteLe32(out.data() + field, values[Next() % 7]);
        break;
      }
      case 4: out.resize(at + 1); break;
      default: {
        const size_t field = at & ~size_t{1};
        if (field + 2 <= out.size()) WriteLe16(out.data() + field, static_cast<uint16_t>(Next()));
        break;
      }
    }
  }
  if (deciphered) ApplyArchiveKey(out.data(), out.size(), 0, key);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int mutations = 0;
  int runs = 0;
  std::vector<std::filesystem::path> paths;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--mutations") == 0 && i + 1 < argc) {
      mutations = std::atoi(argv[++i]);
      continue;
    }
    const std::filesystem::path path(argv[i]);
    if (!std::filesystem::is_directory(path)) {
      paths.push_back(path);
      continue;
    }
    std::vector<std::filesystem::path> inside;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
      if (entry.is_regular_file()) inside.push_back(entry.path());
    }
    std::sort(inside.begin(), inside.end());
    paths.insert(paths.end(), inside.begin(), inside.end());
  }
  if (paths.empty()) {
    std::fprintf(stderr, "archive_fuzz: no input files\n");
    return 1;
  }
  for (size_t i = 0; i < paths.size(); ++i) {
    std::ifstream in(paths[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "archive_fuzz: cannot read %s\n", paths[i].c_str());
      return 2;
    }
    const std::vector<uint8_t> input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(input.data(), input.size());
    ++runs;
    g_state ^= static_cast<uint64_t>(i + 1) * 0x2545F4914F6CDD1Dull;
    for (int m = 0; m < mutations; ++m) {
      const std::vector<uint8_t> damaged = Mutate(input);
      LLVMFuzzerTestOneInput(damaged.data(), damaged.size());
      ++runs;
    }
  }
  std::printf("archive_fuzz: %d inputs run; images opened %d, refused %d; files read %d, refused %d\n", runs,
              g_imagesOpened, g_imagesRefused, g_entriesRead, g_entriesRefused);
  return 0;
}

#endif
