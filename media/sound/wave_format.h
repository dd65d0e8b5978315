// The format of a sound's samples: PCM or a compressed form, as a sound file holds it in its
// 18 little-endian bytes (tag, channels, rate, average bytes a second, block align, bits,
// extra size). Read, written and compared as those bytes, never by the struct's size.
#pragma once

#include <cstdint>
#include <cstring>

#include "media/core/byte_order.h"

struct WaveFormatRecord {
  uint16_t formatTag = 0;       // 1 PCM; other tags are compressed forms
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  uint16_t extraSize = 0;       // bytes of format data that follow the 18
};

inline constexpr int kWaveFormatBytes = 18;
inline constexpr uint16_t kWaveFormatPcm = 1;

inline WaveFormatRecord ReadWaveFormat(const uint8_t* p) {
  WaveFormatRecord f;
  f.formatTag = ReadLe16(p);
  f.channels = ReadLe16(p + 2);
  f.samplesPerSec = ReadLe32(p + 4);
  f.avgBytesPerSec = ReadLe32(p + 8);
  f.blockAlign = ReadLe16(p + 12);
  f.bitsPerSample = ReadLe16(p + 14);
  f.extraSize = ReadLe16(p + 16);
  return f;
}

inline void WriteWaveFormat(uint8_t* p, const WaveFormatRecord& f) {
  WriteLe16(p, f.formatTag);
  WriteLe16(p + 2, f.channels);
  WriteLe32(p + 4, f.samplesPerSec);
  WriteLe32(p + 8, f.avgBytesPerSec);
  WriteLe16(p + 12, f.blockAlign);
  WriteLe16(p + 14, f.bitsPerSample);
  WriteLe16(p + 16, f.extraSize);
}

inline bool SameWaveFormat(const WaveFormatRecord& a, const WaveFormatRecord& b) {
  uint8_t x[kWaveFormatBytes], y[kWaveFormatBytes];
  WriteWaveFormat(x, a);
  WriteWaveFormat(y, b);
  return std::memcmp(x, y, kWaveFormatBytes) == 0;
}
