// Packed pixel loads and stores. Pixel planes are byte blocks whose rows need not be
// aligned for wider types (a caller may give any pitch), so 16- and 32-bit pixels are
// moved through memcpy, which the compiler turns into single unaligned moves.
#pragma once

#include <cstdint>
#include <cstring>

inline uint16_t LoadPixel16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline uint32_t LoadPixel32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void StorePixel16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, sizeof v); }

inline void StorePixel32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, sizeof v); }
