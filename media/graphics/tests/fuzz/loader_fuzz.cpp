#include "media/graphics/tests/fuzz/loader_fuzz.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/core/memory.h"
#include "media/core/stream.h"

namespace {

// The most pixels of a loaded picture that the check converts.
constexpr int64_t kCheckedPixels = int64_t(1) << 20;

[[noreturn]] void Breach(const char* what) {
  std::fprintf(stderr, "loader fuzz: %s\n", what);
  std::abort();
}

// What a loaded image must hold: a format the library can read, rows inside the pixel
// block, and pixels that convert to 32-bit ARGB.
void CheckImage(BaseImage* image) {
  if (image->Pixels == nullptr || image->Width < 1 || image->Height < 1) Breach("an empty image was answered 0");
  const uint64_t block = HeaderOfTracked(image->Pixels)->size;
  const PixelFormatDesc& f = image->Format;
  if (f.BlockKind != 0) {
    if (f.BlockKind > 5 || image->Pitch != 0) Breach("bad block-compressed record");
    const uint64_t blocks = uint64_t((image->Width + 3) / 4) * uint64_t((image->Height + 3) / 4);
    if (block < blocks * (f.BlockKind == 1 ? 8 : 16)) Breach("block data shorter than the picture");
    if (DecompressDxtBaseImage(image) != 0) Breach("block expansion failed");
  }
  if (f.BytesPerPixel < 1 || f.BytesPerPixel > 4 || f.BitsPerPixel != 8 * f.BytesPerPixel) Breach("bad pixel size");
  const uint64_t row = uint64_t(image->Width) * f.BytesPerPixel;
  if (image->Pitch < 0 || uint64_t(image->Pitch) < row) Breach("pitch shorter than a row");
  const uint64_t extent = uint64_t(image->Pitch) * uint64_t(image->Height - 1) + row;
  if (extent > HeaderOfTracked(image->Pixels)->size) Breach("rows outside the pixel block");

  // A picture of many pixels converts only its last rows, which end at the end of the
  // block: a whole picture at the loaders' bound takes seconds in an instrumented build,
  // and a fuzzer that spends them on one input tries few others.
  const int rows = static_cast<int>(std::clamp<int64_t>(kCheckedPixels / image->Width, 1, image->Height));
  const uint8_t* first = image->Pixels + uint64_t(image->Pitch) * uint64_t(image->Height - rows);
  BaseImage argb{};
  if (CreateBaseImageArgb32(image->Width, rows, &argb) != 0) Breach("no memory for the conversion");
  const QzRect band{0, 0, image->Width, rows};
  if (ConvertPixelRect(argb.Pixels, argb.Pitch, &argb.Format, first, image->Pitch, &image->Format, nullptr, 0,
                       nullptr, 0, 0, &band, 0, 0, 0, 0, 0, 0, 0, 0) < 0) {
    Breach("the loaded image does not convert");
  }
  ReleaseBaseImage(&argb);
}

int Finish(int result, BaseImage* image, int liveBefore) {
  if (result == 0) {
    CheckImage(image);
    ReleaseBaseImage(image);
  }
  if (GetTrackedLiveCount() != liveBefore) Breach("a load left tracked blocks behind");
  return result;
}

}  // namespace

int FuzzImageLoader(ImageLoaderFunction loader, const uint8_t* data, size_t size) {
  const int live = GetTrackedLiveCount();
  MemoryStreamRecord* record = CreateMemoryStream(data, size);
  if (record == nullptr) return -1;
  StreamDescriptor stream{*GetMemoryStreamFunctions(), reinterpret_cast<uintptr_t>(record)};
  BaseImage image{};
  const int result = loader(&stream, &image);
  CloseMemoryStream(record);
  if (result != 0 && result != -1) Breach("a loader answered neither 0 nor -1");
  return Finish(result, &image, live);
}

int FuzzLoaderTable(const uint8_t* data, size_t size) {
  const int live = GetTrackedLiveCount();
  BaseImage image;
  std::memset(&image, 0x5A, sizeof image);
  const BaseImage before = image;
  const int result = LoadSingleBaseImage(nullptr, data, size, 1, &image, 1);
  if (result != 0 && std::memcmp(&image, &before, sizeof image) != 0) Breach("a failed load changed the record");
  return Finish(result, &image, live);
}

int RunFuzzCorpus(const char* name, int (*input)(const uint8_t*, size_t), int argc, char** argv) {
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path path(argv[i]);
    if (std::filesystem::is_directory(path)) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
    } else {
      files.push_back(path);
    }
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::fprintf(stderr, "%s: no input files\n", name);
    return 1;
  }

  size_t inputs = 0, loaded = 0;
  auto run = [&](const std::string& bytes) {
    ++inputs;
    if (input(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) == 0) ++loaded;
  };
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t n = bytes.size();
    run(bytes);
    // Cut short: every length through the headers, then lengths spread over the rest.
    std::vector<size_t> cuts;
    for (size_t i = 0; i < std::min<size_t>(n, 64); ++i) cuts.push_back(i);
    for (size_t k = 1; k < 17; ++k) cuts.push_back(n * k / 17);
    for (size_t cut : cuts) run(bytes.substr(0, cut));
    // One byte changed: every header byte, then bytes spread over the rest.
    std::vector<size_t> positions;
    for (size_t i = 0; i < std::min<size_t>(n, 140); ++i) positions.push_back(i);
    for (size_t k = 1; k < 17 && n > 0; ++k) positions.push_back(n * k / 17);
    for (size_t at : positions) {
      if (at >= n) continue;
      for (int change = 0; change < 3; ++change) {
        std::string damaged = bytes;
        damaged[at] = change == 0 ? char(0xFF) : change == 1 ? char(0) : char(damaged[at] + 1);
        run(damaged);
      }
    }
  }
  std::printf("%s: %zu files, %zu inputs, %zu loaded\n", name, files.size(), inputs, loaded);
  return 0;
}
