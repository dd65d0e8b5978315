// Small fixtures for the decoded-image tests: formats from masks and images filled from
// tables of pixel values.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "media/graphics/base_image.h"

namespace imgtest {

inline PixelFormatDesc Format(int bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  PixelFormatDesc f{};
  BuildPixelFormat(&f, bits, r, g, b, a);
  return f;
}
inline PixelFormatDesc Rgb565() { return Format(16, 0xF800, 0x7E0, 0x1F, 0); }
inline PixelFormatDesc Rgb555() { return Format(16, 0x7C00, 0x3E0, 0x1F, 0); }
inline PixelFormatDesc Argb1555() { return Format(16, 0x7C00, 0x3E0, 0x1F, 0x8000); }
inline PixelFormatDesc Argb4444() { return Format(16, 0xF00, 0xF0, 0xF, 0xF000); }
inline PixelFormatDesc Xrgb32() {
  PixelFormatDesc f{};
  SetPixelFormatXrgb32(&f);
  return f;
}
inline PixelFormatDesc Argb32() {
  PixelFormatDesc f{};
  SetPixelFormatArgb32(&f);
  return f;
}
inline PixelFormatDesc Rgb24() {
  PixelFormatDesc f{};
  SetPixelFormatRgb24(&f);
  return f;
}
inline PixelFormatDesc Grey8() {
  PixelFormatDesc f{};
  SetPixelFormatGrey8(&f);
  return f;
}
// A paletted format whose entry i is the given 0x00RRGGBB colour (the rest black).
inline PixelFormatDesc Paletted(std::initializer_list<uint32_t> colours) {
  PixelFormatDesc f{};
  SetPixelFormatPaletted8(&f);
  int i = 0;
  for (uint32_t c : colours) {
    f.Palette[i][0] = uint8_t(c);
    f.Palette[i][1] = uint8_t(c >> 8);
    f.Palette[i][2] = uint8_t(c >> 16);
    ++i;
  }
  return f;
}

// Pixels of `bytes` bytes each, rows `pitch` bytes apart, held in a plain vector.
struct Buffer {
  int bytes, width, height, pitch;
  std::vector<uint8_t> data;

  Buffer(int bytesPerPixel, int w, int h, uint8_t fill = 0xCD)
      : bytes(bytesPerPixel), width(w), height(h), pitch(bytesPerPixel * w),
        data(size_t(bytesPerPixel) * w * h, fill) {}
  Buffer(int bytesPerPixel, int w, int h, std::initializer_list<uint32_t> values)
      : Buffer(bytesPerPixel, w, h) {
    int i = 0;
    for (uint32_t v : values) Set(i % w, i / w, v), ++i;
  }
  uint8_t* At(int x, int y) { return data.data() + size_t(y) * pitch + size_t(x) * bytes; }
  uint32_t Get(int x, int y) {
    uint32_t v = 0;
    std::memcpy(&v, At(x, y), bytes);
    return v;
  }
  void Set(int x, int y, uint32_t v) { std::memcpy(At(x, y), &v, bytes); }
  std::vector<uint32_t> Values() {
    std::vector<uint32_t> out;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) out.push_back(Get(x, y));
    return out;
  }
};

// One row of pixels with the given values.
inline Buffer Row(int bytes, const std::vector<uint32_t>& values) {
  Buffer row(bytes, int(values.size()), 1);
  for (size_t i = 0; i < values.size(); ++i) row.Set(int(i), 0, values[i]);
  return row;
}

// Converts the whole of `src` into `dst` at (0, 0) with the given options.
struct Options {
  int mirror = 0, keyToAlpha = 0;
  uint32_t key = 0;
  int dither = 0, colorClear = 0, alphaFromRed = 0, keySkip = 0, remap = 0;
  Buffer* alpha = nullptr;
  const PixelFormatDesc* alphaFormat = nullptr;
};
inline int Convert(Buffer& dst, const PixelFormatDesc& df, Buffer& src, const PixelFormatDesc& sf,
                   const Options& o = Options()) {
  const QzRect rect{0, 0, src.width, src.height};
  return ConvertPixelRect(dst.data.data(), dst.pitch, &df, src.data.data(), src.pitch, &sf,
                          o.alpha ? o.alpha->data.data() : nullptr, o.alpha ? o.alpha->pitch : 0, o.alphaFormat, 0,
                          0, &rect, o.mirror, o.keyToAlpha, o.key, o.dither, o.colorClear, o.alphaFromRed,
                          o.keySkip, o.remap);
}

// A BaseImage made by the library with the given format, filled with values row by row.
inline BaseImage MakeImage(const PixelFormatDesc& f, int w, int h, std::initializer_list<uint32_t> values = {}) {
  BaseImage image{};
  CreateBaseImageWithFormat(w, h, &f, &image);
  std::memset(image.Pixels, 0, size_t(image.Pitch) * h);
  int i = 0;
  for (uint32_t v : values) {
    std::memcpy(image.Pixels + size_t(i / w) * image.Pitch + size_t(i % w) * f.BytesPerPixel, &v, f.BytesPerPixel);
    ++i;
  }
  return image;
}
inline uint32_t RawAt(const BaseImage& image, int x, int y) {
  uint32_t v = 0;
  std::memcpy(&v, image.Pixels + size_t(y) * image.Pitch + size_t(x) * image.Format.BytesPerPixel,
              image.Format.BytesPerPixel);
  return v;
}

}  // namespace imgtest
