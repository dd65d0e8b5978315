// Fuzz driver of the Theora movie reader: the Ogg and Theora header parse, the index scan
// over the whole file, and the decode thread's seeks, steps and wraps over what the index
// says, with the frames converted to the image and packed into a YUV surface.
//
// LLVMFuzzerTestOneInput takes one input; any fuzzer that calls it can drive it. The main
// below (left out with -DQZ_FUZZ_NO_MAIN) runs it over the files given on the command line
// (folders are walked) and, with --mutations N, over N damaged copies of each, made by a
// small deterministic mutator that mostly makes the pages' checksums good again, so that
// the damage reaches the packets and the index rather than stopping at the Ogg layer. The
// fuzz build's mutator mends the checksums in the same way.
//
// After each input the driver checks what the reader answered: the index covers the
// frames it counts, in order, with offsets inside the file; the picture lies inside the
// coded frame and the image has its size; every block and the thread are gone after the
// close. A breach aborts the program.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/core/file_access.h"
#include "media/core/memory.h"
#include "media/sound/sound_system.h"
#include "media/sound/tests/fuzz/ogg_pages.h"
#include "media/sound/theora_movie.h"
#include "media/sound/yuv_surface.h"

namespace {

int g_opened = 0;
int g_refused = 0;
int g_framesShown = 0;

[[noreturn]] void Fault(const char* what) {
  std::fprintf(stderr, "theora_fuzz: %s\n", what);
  std::abort();
}

// The input as a file of the access table.
struct MemoryFile {
  const uint8_t* data;
  int64_t size;
  int64_t position;
};

MemoryFile* FileOf(FileHandle f) { return reinterpret_cast<MemoryFile*>(f); }

int32_t MemoryTell(FileHandle f) { return static_cast<int32_t>(FileOf(f)->position); }

int MemorySeek(FileHandle f, int32_t offset, int origin) {
  MemoryFile* m = FileOf(f);
  const int64_t base = origin == 0 ? 0 : origin == 1 ? m->position : m->size;
  const int64_t to = base + offset;
  if (to < 0) return -1;
  m->position = to;
  return 0;
}

size_t MemoryRead(void* destination, size_t elementSize, size_t count, FileHandle f) {
  MemoryFile* m = FileOf(f);
  if (elementSize == 0 || m->position >= m->size) return 0;
  const size_t whole = std::min<size_t>(count, size_t(m->size - m->position) / elementSize);
  std::memcpy(destination, m->data + m->position, whole * elementSize);
  m->position += int64_t(whole * elementSize);
  return whole;
}

int MemoryEof(FileHandle f) { return FileOf(f)->position >= FileOf(f)->size ? -1 : 0; }

int MemoryIdle(FileHandle) { return 1; }

FileFunctionTable MemoryTable() {
  FileFunctionTable t{};
  t.tell = &MemoryTell;
  t.seek = &MemorySeek;
  t.read = &MemoryRead;
  t.eof = &MemoryEof;
  t.isIdle = &MemoryIdle;
  return t;
}

// A YUV surface in memory, of exactly the bytes its format needs, so that a packer that
// writes past it shows under the address sanitizer.
class Surface final : public YuvSurface {
 public:
  Surface(int32_t width, int32_t height, uint32_t fourCc)
      : pitch_(fourCc == kFourCcYv12 ? width : 2 * width),
        bytes_(fourCc == kFourCcYv12 ? size_t(width) * height * 3 / 2 : size_t(pitch_) * height) {}
  bool Lock(uint8_t** bits, int32_t* pitch) override {
    *bits = bytes_.data();
    *pitch = pitch_;
    return true;
  }
  void Unlock() override {}
  void Release() override { delete this; }

 private:
  int32_t pitch_;
  std::vector<uint8_t> bytes_;
};

// Every input takes a different one of the three formats.
uint32_t g_surfaceFormat = kFourCcYv12;

YuvSurface* MakeSurface(int32_t width, int32_t height, uint32_t fourCc) {
  return fourCc == g_surfaceFormat ? new Surface(width, height, fourCc) : nullptr;
}

void CheckIndex(const TheoraMovieState* s, int64_t size) {
  if (s->frameCount < 1 || s->pageCount < 1) Fault("a movie without frames was opened");
  int64_t next = 0;
  for (int32_t p = 0; p < s->pageCount; ++p) {
    const TheoraPageEntry& e = s->pages[p];
    if (e.firstFrame != next || e.frameCount < 1) Fault("the pages do not cover the frames in order");
    if (e.offset < 0 || e.offset >= size) Fault("a page lies outside the file");
    if (p > 0 && e.offset <= s->pages[p - 1].offset) Fault("the pages are not in file order");
    next += e.frameCount;
  }
  if (next != s->frameCount) Fault("the pages count other frames than the movie");
  TheoraMovieInfo info{};
  GetTheoraMovieInfo(s, &info);
  if (!(info.framesPerSecond > 0) || !std::isfinite(info.framesPerSecond)) Fault("a frame rate of 0 was taken");
  if (info.width < 1 || info.height < 1 || int64_t(info.width) * info.height > kTheoraMaxPixels) {
    Fault("a picture size out of bounds was taken");
  }
  if (int64_t(s->info.offset_x) + info.width > s->info.width ||
      int64_t(s->info.offset_y) + info.height > s->info.height) {
    Fault("a picture reaching past the coded frame was taken");
  }
  if (s->rgbImage.Width != info.width || s->rgbImage.Height != info.height) {
    Fault("the image is not the picture's size");
  }
}

void Show(TheoraMovieState* s) {
  const int result = UpdateTheoraFrameImage(s, 1, 1);
  if (result != 0 && result != 1) Fault("an update answered neither 0 nor 1");
  g_framesShown += result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InitYuvTables();
  SetYuvSurfaceMaker(&MakeSurface);
  g_surfaceFormat = size % 3 == 0 ? kFourCcYv12 : size % 3 == 1 ? kFourCcYuy2 : kFourCcUyvy;
  const int live = GetTrackedLiveCount();
  MemoryFile file{data, int64_t(size), 0};
  const FileFunctionTable table = MemoryTable();
  TheoraMovieState* s = OpenTheoraMovie(&table, reinterpret_cast<FileHandle>(&file), 4);
  if (s == nullptr) {
    ++g_refused;
  } else {
    ++g_opened;
    CheckIndex(s, int64_t(size));
    const int32_t frames = static_cast<int32_t>(s->frameCount);
    Show(s);
    for (const int32_t target : {frames - 1, frames / 2, -5, frames + 3, 1}) {
      SeekTheoraFrame(s, target);
      if (GetTheoraCurrentFrame(s) < 0 || GetTheoraCurrentFrame(s) >= frames) Fault("a seek left the movie");
      Show(s);
    }
    for (const int32_t n : {1, frames - 1, 3, frames + frames / 2, 2}) {
      AdvanceTheoraFrames(s, n);
      if (GetTheoraCurrentFrame(s) < 0 || GetTheoraCurrentFrame(s) >= frames) Fault("a step left the movie");
      Show(s);
    }
    CloseTheoraMovie(s);
  }
  SetYuvSurfaceMaker(nullptr);
  if (GetTrackedLiveCount() != live) Fault("tracked memory left allocated");
  return 0;
}

QZ_OGG_FUZZ_MUTATOR

#ifndef QZ_FUZZ_NO_MAIN

namespace {

uint64_t g_state = 0x9E3779B97F4A7C15ull;

uint64_t Next() {
  g_state ^= g_state << 13;
  g_state ^= g_state >> 7;
  g_state ^= g_state << 17;
  return g_state;
}

// One damaged copy: bytes changed anywhere, fields of page headers and the first bytes of
// packets set to telling values, pages dropped or doubled, the file cut short.
std::vector<uint8_t> Mutate(const std::vector<uint8_t>& input) {
  std::vector<uint8_t> out = input;
  if (out.empty()) return out;
  const int edits = 1 + static_cast<int>(Next() % 3);
  for (int e = 0; e < edits && !out.empty(); ++e) {
    const std::vector<size_t> pages = OggPageStarts(out.data(), out.size());
    const size_t page = pages.empty() ? 0 : pages[Next() % pages.size()];
    switch (Next() % 8) {
      case 0: out[Next() % out.size()] ^= static_cast<uint8_t>(1u << (Next() % 8)); break;
      case 1: out[Next() % out.size()] = static_cast<uint8_t>(Next()); break;
      case 2:  // a header field: flags, granule, serial, sequence or segment count
        if (!pages.empty()) {
          const size_t fields[] = {5, 6, 13, 14, 18, 26};
          const size_t at = page + fields[Next() % 6];
          const uint8_t values[] = {0, 1, 2, 4, 0x7F, 0xFF};
          if (at < out.size()) out[at] = values[Next() % 6];
        }
        break;
      case 3:  // a lacing value
        if (!pages.empty() && out[page + 26] > 0) {
          const uint8_t values[] = {0, 1, 254, 255};
          out[page + 27 + Next() % out[page + 26]] = values[Next() % 4];
        }
        break;
      case 4:  // a byte near the start of a page's body: packet types and header fields
        if (!pages.empty()) {
          const size_t at = page + 27 + out[page + 26] + Next() % 48;
          if (at < out.size()) out[at] = static_cast<uint8_t>(Next());
        }
        break;
      case 5:  // a page dropped
        if (pages.size() > 1) {
          const size_t i = Next() % pages.size();
          const size_t end = i + 1 < pages.size() ? pages[i + 1] : out.size();
          out.erase(out.begin() + long(pages[i]), out.begin() + long(end));
        }
        break;
      case 6:  // a page doubled
        if (!pages.empty()) {
          const size_t i = Next() % pages.size();
          const size_t end = i + 1 < pages.size() ? pages[i + 1] : out.size();
          const std::vector<uint8_t> copy(out.begin() + long(pages[i]), out.begin() + long(end));
          out.insert(out.begin() + long(end), copy.begin(), copy.end());
        }
        break;
      default: out.resize(Next() % out.size()); break;
    }
  }
  if (Next() % 4 != 0) FixOggChecksums(out.data(), out.size());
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
    std::fprintf(stderr, "theora_fuzz: no input files\n");
    return 1;
  }
  for (size_t i = 0; i < paths.size(); ++i) {
    std::ifstream in(paths[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "theora_fuzz: cannot read %s\n", paths[i].c_str());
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
  std::printf("theora_fuzz: %d inputs run; movies opened %d, refused %d; frames shown %d\n", runs, g_opened,
              g_refused, g_framesShown);
  return 0;
}

#endif
