// One row walker and one small operation per format: the operation reads a pixel of its
// format (little-endian words) and writes four bytes R, G, B, A.
#include "media/platform/gl_texels.h"

#include "media/platform/graphics_device.h"

namespace plat::gfx {

namespace {

// Any nonzero bit gives full alpha.
inline uint8_t Widen1(uint32_t v) { return v != 0 ? 255 : 0; }
// Widening copies the top bits into the low bits: Widen4(0xA) = 0xAA, Widen5(31) = 248 | 7 = 255,
// Widen5(16) = 128 | 4 = 132. Callers mask each value to its width first.
inline uint8_t Widen4(uint32_t v) { return static_cast<uint8_t>(v << 4 | v); }
inline uint8_t Widen5(uint32_t v) { return static_cast<uint8_t>(v << 3 | v >> 2); }
inline uint8_t Widen6(uint32_t v) { return static_cast<uint8_t>(v << 2 | v >> 4); }

// Assembles the word byte by byte, so host byte order and alignment do not matter.
inline uint32_t Word16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }

inline void Put(uint8_t* out, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  out[0] = r;
  out[1] = g;
  out[2] = b;
  out[3] = a;
}

struct FromA8R8G8B8 {
  static constexpr int kBytes = 4;
  // Memory holds B, G, R, A, so bytes 2, 1, 0 give R, G, B.
  static void Pixel(const uint8_t* in, uint8_t* out) { Put(out, in[2], in[1], in[0], in[3]); }
};
struct FromX8R8G8B8 {
  static constexpr int kBytes = 4;
  static void Pixel(const uint8_t* in, uint8_t* out) { Put(out, in[2], in[1], in[0], 255); }
};
struct FromR5G6B5 {
  static constexpr int kBytes = 2;
  static void Pixel(const uint8_t* in, uint8_t* out) {
    const uint32_t v = Word16(in);
    // Red is the top five bits, green the middle six and blue the low five: 0xF800 becomes 255, 0,
    // 0, 255.
    Put(out, Widen5(v >> 11), Widen6(v >> 5 & 0x3F), Widen5(v & 0x1F), 255);
  }
};
struct FromX1R5G5B5 {
  static constexpr int kBytes = 2;
  static void Pixel(const uint8_t* in, uint8_t* out) {
    const uint32_t v = Word16(in);
    // Bit 15 is ignored and alpha is full.
    Put(out, Widen5(v >> 10 & 0x1F), Widen5(v >> 5 & 0x1F), Widen5(v & 0x1F), 255);
  }
};
struct FromA1R5G5B5 {
  static constexpr int kBytes = 2;
  static void Pixel(const uint8_t* in, uint8_t* out) {
    const uint32_t v = Word16(in);
    // Bit 15 is alpha: 0x8000 gives black at alpha 255 and 0x7FFF gives white at alpha 0.
    Put(out, Widen5(v >> 10 & 0x1F), Widen5(v >> 5 & 0x1F), Widen5(v & 0x1F), Widen1(v >> 15));
  }
};
// Nibbles A, R, G, B from the top of the word.
struct FromA4R4G4B4 {
  static constexpr int kBytes = 2;
  static void Pixel(const uint8_t* in, uint8_t* out) {
    const uint32_t v = Word16(in);
    Put(out, Widen4(v >> 8 & 0xF), Widen4(v >> 4 & 0xF), Widen4(v & 0xF), Widen4(v >> 12));
  }
};

// Back down: R, G, B, A to B, G, R and alpha (255 for X8R8G8B8).
template <bool kKeepAlpha>
struct ToArgb8888 {
  static constexpr int kBytes = 4;
  // For X8R8G8B8 the unused byte gets 255 instead of the alpha.
  static void Pixel(const uint8_t* in, uint8_t* out) { Put(out, in[2], in[1], in[0], kKeepAlpha ? in[3] : 255); }
};

template <typename Op>
void Walk(const uint8_t* in, ptrdiff_t inPitch, int inBytes, uint8_t* out, ptrdiff_t outPitch, int outBytes, int width,
          int height) {
  // Pitches are byte distances between rows and may exceed width times bytes per pixel; each row
  // starts from its own pitch, so the padding between rows is not touched.
  for (int y = 0; y < height; ++y) {
    const uint8_t* s = in + y * inPitch;
    uint8_t* d = out + y * outPitch;
    for (int x = 0; x < width; ++x, s += inBytes, d += outBytes) Op::Pixel(s, d);
  }
}

template <typename Op>
void Up(const uint8_t* in, ptrdiff_t inPitch, uint8_t* out, ptrdiff_t outPitch, int width, int height) {
  // The RGBA side always has four bytes per pixel.
  Walk<Op>(in, inPitch, Op::kBytes, out, outPitch, 4, width, height);
}

}  // namespace

bool IsGlTextureFormat(uint32_t format) { return GlFormatBytes(format) != 0; }

bool IsGlTargetFormat(uint32_t format) { return format == kFmtA8R8G8B8 || format == kFmtX8R8G8B8; }

int GlFormatBytes(uint32_t format) {
  switch (format) {
    case kFmtA8R8G8B8:
    case kFmtX8R8G8B8:
      return 4;
    case kFmtR5G6B5:
    case kFmtX1R5G5B5:
    case kFmtA1R5G5B5:
    case kFmtA4R4G4B4:
      return 2;
    default:
      return 0;
  }
}

// An unknown format writes nothing to rgba.
void ConvertToRgba8(uint32_t format, const uint8_t* source, ptrdiff_t sourcePitch, uint8_t* rgba,
                    ptrdiff_t rgbaPitch, int width, int height) {
  switch (format) {
    case kFmtA8R8G8B8:
      return Up<FromA8R8G8B8>(source, sourcePitch, rgba, rgbaPitch, width, height);
    case kFmtX8R8G8B8:
      return Up<FromX8R8G8B8>(source, sourcePitch, rgba, rgbaPitch, width, height);
    case kFmtR5G6B5:
      return Up<FromR5G6B5>(source, sourcePitch, rgba, rgbaPitch, width, height);
    case kFmtX1R5G5B5:
      return Up<FromX1R5G5B5>(source, sourcePitch, rgba, rgbaPitch, width, height);
    case kFmtA1R5G5B5:
      return Up<FromA1R5G5B5>(source, sourcePitch, rgba, rgbaPitch, width, height);
    case kFmtA4R4G4B4:
      return Up<FromA4R4G4B4>(source, sourcePitch, rgba, rgbaPitch, width, height);
    default:
      return;
  }
}

void ConvertFromRgba8(uint32_t format, const uint8_t* rgba, ptrdiff_t rgbaPitch, uint8_t* dest, ptrdiff_t destPitch,
                      int width, int height) {
  // Any other format, including the 16-bit texture formats, writes nothing.
  if (format == kFmtA8R8G8B8) {
    Walk<ToArgb8888<true>>(rgba, rgbaPitch, 4, dest, destPitch, 4, width, height);
  } else if (format == kFmtX8R8G8B8) {
    Walk<ToArgb8888<false>>(rgba, rgbaPitch, 4, dest, destPitch, 4, width, height);
  }
}

}  // namespace plat::gfx
