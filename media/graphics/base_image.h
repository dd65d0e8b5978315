// The decoded image and its pixel format: every picture the library decodes and every
// pixel block it converts on the processor is described by a PixelFormatDesc and held
// in a BaseImage. Every format change of a pixel rectangle goes through ConvertPixelRect.
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/core/math3d.h"

struct PixelFormatDesc {
  uint16_t BitsPerPixel;   // 8, 16, 24, 32; 4 (DXT1) or 8 (DXT2-5) for block-compressed pixels
  uint16_t BytesPerPixel;  // 1 to 4; 4 for block-compressed pixels
  uint8_t RedWidth, GreenWidth, BlueWidth, AlphaWidth;
  uint8_t RedShift, GreenShift, BlueShift, AlphaShift;
  uint32_t RedMask, GreenMask, BlueMask, AlphaMask;
  uint32_t UnusedMask;     // bits of the pixel width in no channel; set to 1 in composed values
  uint8_t Palette[256][4]; // blue, green, red, reserved; as a little-endian u32: 0x00RRGGBB
  uint8_t UnusedShift, UnusedWidth;
  uint32_t BlockKind;      // 0 plain, 1 to 5 DXT1 to DXT5
};

struct BaseImage {
  PixelFormatDesc Format;
  int32_t Width;
  int32_t Height;
  int32_t Pitch;       // bytes from one row to the next (0 for block-compressed images)
  uint8_t* Pixels;     // tracked block owned by the record
  uint32_t MipCount;
};

// Presets.
void SetPixelFormatPaletted8(PixelFormatDesc* format);
void SetPixelFormatGrey8(PixelFormatDesc* format);
void SetPixelFormatRgb24(PixelFormatDesc* format);
void SetPixelFormatXrgb32(PixelFormatDesc* format);
void SetPixelFormatArgb32(PixelFormatDesc* format);

int CreateBaseImageWithFormat(int width, int height, const PixelFormatDesc* format, BaseImage* image);
int CreateBaseImage32(int width, int height, BaseImage* image);
int CreateBaseImageArgb32(int width, int height, BaseImage* image);
int ReleaseBaseImage(BaseImage* image);
// Zeroes the rectangle, clipped to the image.
int ClearBaseImageRect(BaseImage* image, int x, int y, int w, int h);
int MirrorBaseImage(BaseImage* image);
// 0xAARRGGBB; 0 outside the image or without pixels.
uint32_t GetBaseImagePixelPacked(const BaseImage* image, int x, int y);
int GetBaseImagePixel(BaseImage* image, int x, int y, int* r, int* g, int* b, int* a);
int SetBaseImagePixel(BaseImage* image, int x, int y, int r, int g, int b, int a);
uint32_t ColorValueForFormat(const PixelFormatDesc* format, int r, int g, int b, int a);
void SplitPixelToRgba(const PixelFormatDesc* format, uint32_t value, int* r, int* g, int* b, int* a);
int BuildPixelFormat(PixelFormatDesc* format, int bits, uint32_t redMask, uint32_t greenMask,
                     uint32_t blueMask, uint32_t alphaMask);
int UpdateUnusedBitMask(PixelFormatDesc* format);
// Expands a block-compressed image in place into 32-bit ARGB (0 at once for a plain one).
// The blocks lie row by row, ceil(Width / 4) to a row. Only whole 4 x 4 blocks are
// decoded: pixels beyond them come out transparent black.
// Premultiplied kinds divide the colour by alpha; alpha 0 gives black.
int DecompressDxtBaseImage(BaseImage* image);
int ShrinkImageForMipLevel(const PixelFormatDesc* format, void* dst, int dstPitch, const void* src, int srcPitch,
                           int width, int height);

// Converts the source rectangle into the destination at (dstX, dstY), without clipping.
// -1 for an empty rectangle, a missing pointer or a block-compressed format; the largest
// byte copied for a plain 1-byte to 1-byte copy; 0 otherwise.
int ConvertPixelRect(void* dst, int dstPitch, const PixelFormatDesc* dstFormat,
                     const void* src, int srcPitch, const PixelFormatDesc* srcFormat,
                     const void* alphaSrc, int alphaPitch, const PixelFormatDesc* alphaFormat,
                     int dstX, int dstY, const QzRect* srcRect,  // right and bottom exclusive
                     int mirror, int keyToAlpha, uint32_t keyColor, int ditherMode,
                     int colorClear, int alphaFromRed, int keySkip, int paletteRemap);

int CopyBaseImageRect(int srcX, int srcY, int w, int h, int dstX, int dstY, BaseImage* src, BaseImage* dst);
// Clips to both images (CopyBaseImageRect) or refuses rectangles outside them (Stretch).
// The bilinear scaled copy repeats the edge pixel for neighbours past the last column or row.
int StretchBaseImageRect(int srcX1, int srcY1, int srcX2, int srcY2, BaseImage* src,
                         int dstX1, int dstY1, int dstX2, int dstY2, BaseImage* dst, int bilinear);

// Writes the separate alpha image's name ("a.png" -> "a_a.png") into out, at most
// outSize bytes with the terminator; -1 when it does not fit.
int MakeAlphaImageFileName(const char* path, char* out, size_t outSize);
