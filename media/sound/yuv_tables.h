// The tables that turn a movie's YUV samples into red, green and blue: products in 14-bit
// fixed point (scale 16384), built once by InitYuvTables at library start and shared by
// every movie, and a clamp table that saturates the scaled-down sums to a byte.
#pragma once

#include <cstdint>

struct YuvTables {
  int32_t rv[256];  // 26148 (v - 128): V to red
  int32_t gu[256];  // -6406 (u - 128): U to green
  int32_t gv[256];  // -13320 (v - 128) + 1024: V to green, with its bias
  int32_t bu[256];  // 33062 (u - 128): U to blue
  int32_t yy[256];  // 19070 (y - 16): luma
  // Indices -512 to 767, stored from 0: 0 below 0, the index up to 254, 255 from there.
  uint8_t clampStore[1280];
};

inline constexpr int kYuvClampBias = 512;
inline constexpr int kYuvFixedShift = 14;

extern YuvTables g_yuvTables;

// The clamp table addressed by the signed index itself (-512 to 767).
inline const uint8_t* YuvClampTable() { return g_yuvTables.clampStore + kYuvClampBias; }
