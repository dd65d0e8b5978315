// Loading test fixtures from memory, one loader alone or the whole table.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "media/core/stream.h"
#include "media/graphics/image_loader.h"
#include "media/graphics/tests/image_test_support.h"

namespace loadtest {

// Bytes from a list of small numbers.
inline std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(uint8_t(v));
  return out;
}

// The result of one load; the image is released with the object.
class Loaded {
 public:
  // With a loader: that loader alone over a memory stream. Without: the loader core.
  Loaded(ImageLoaderFunction loader, const std::string& bytes, int mirror = 0) {
    if (loader == nullptr) {
      result = LoadSingleBaseImage(nullptr, bytes.data(), bytes.size(), 1, &image, mirror);
      return;
    }
    MemoryStreamRecord* record = CreateMemoryStream(bytes.data(), bytes.size());
    StreamDescriptor stream{*GetMemoryStreamFunctions(), reinterpret_cast<uintptr_t>(record)};
    result = loader(&stream, &image);
    CloseMemoryStream(record);
  }
  ~Loaded() { ReleaseBaseImage(&image); }
  Loaded(const Loaded&) = delete;
  Loaded& operator=(const Loaded&) = delete;

  // The raw value of pixel (x, y).
  uint32_t At(int x, int y) const { return imgtest::RawAt(image, x, y); }
  // Every pixel's raw value, row by row.
  std::vector<uint32_t> Values() const {
    std::vector<uint32_t> out;
    for (int y = 0; y < image.Height; ++y)
      for (int x = 0; x < image.Width; ++x) out.push_back(At(x, y));
    return out;
  }
  // One row's bytes as a string, for byte-exact comparisons.
  std::string Row(int y) const {
    return std::string(reinterpret_cast<const char*>(image.Pixels) + size_t(y) * image.Pitch,
                       size_t(image.Width) * image.Format.BytesPerPixel);
  }

  int result = -1;
  BaseImage image{};
};

}  // namespace loadtest
