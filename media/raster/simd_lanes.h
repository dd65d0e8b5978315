// Internal to the image kernels: the integer vector operations that their hand-written
// pixel loops are made of, at every register width that the build's processor options
// give: 128 bits (SSE2, every x86-64 processor), 256 bits (AVX2) and 512 bits (AVX-512
// BW). An operation has one name, overloaded on the register type, so that a loop is
// written once and built at each width; Reg<V> holds those that take no register.
//
// Lane widths are in the names (Add16 works on 16-bit lanes, CmpEq32 on 32-bit ones).
// A comparison answers a mask: a register of all-ones and all-zero lanes up to 256 bits,
// a bit per lane at 512 bits; Select16 and Select32 take either, as does All.
// Loads and stores are unaligned and touch exactly the bytes they convert: a register,
// or one byte per lane for Bytes16 and Bytes32. Shift counts are constants.
#pragma once

#include "media/raster/level_namespace.h"

#if defined(__SSE2__)
#define QZ_RASTER_VECTORS 1

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#define QZ_LANE inline __attribute__((always_inline))

namespace imgk {
inline namespace QZ_RASTER_LEVEL_NS {
namespace lanes {

template <class V>
struct Reg;

// ---- 128 bits ----

using V128 = __m128i;

template <>
struct Reg<V128> {
  static QZ_LANE V128 Load(const void* p) { return _mm_loadu_si128(static_cast<const V128*>(p)); }
  static QZ_LANE void Store(void* p, V128 v) { _mm_storeu_si128(static_cast<V128*>(p), v); }
  static QZ_LANE V128 Zero() { return _mm_setzero_si128(); }
  static QZ_LANE V128 Set16(uint32_t v) { return _mm_set1_epi16(static_cast<short>(v)); }
  static QZ_LANE V128 Set32(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
  static QZ_LANE V128 Set64(uint64_t v) { return _mm_set1_epi64x(static_cast<long long>(v)); }
  // 8 bytes, one per 16-bit lane.
  static QZ_LANE V128 Bytes16(const uint8_t* p) {
#if defined(__SSE4_1__)
    return _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const V128*>(p)));
#else
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const V128*>(p)), _mm_setzero_si128());
#endif
  }
  // 4 bytes, one per 32-bit lane.
  static QZ_LANE V128 Bytes32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
#if defined(__SSE4_1__)
    return _mm_cvtepu8_epi32(_mm_cvtsi32_si128(v));
#else
    const V128 zero = _mm_setzero_si128();
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(v), zero), zero);
#endif
  }
};

QZ_LANE V128 And(V128 a, V128 b) { return _mm_and_si128(a, b); }
QZ_LANE V128 Or(V128 a, V128 b) { return _mm_or_si128(a, b); }
QZ_LANE V128 Xor(V128 a, V128 b) { return _mm_xor_si128(a, b); }
// a AND NOT b.
QZ_LANE V128 AndNot(V128 a, V128 b) { return _mm_andnot_si128(b, a); }

QZ_LANE V128 Add16(V128 a, V128 b) { return _mm_add_epi16(a, b); }
QZ_LANE V128 Sub16(V128 a, V128 b) { return _mm_sub_epi16(a, b); }
QZ_LANE V128 MulLo16(V128 a, V128 b) { return _mm_mullo_epi16(a, b); }
// The high 16 bits of the unsigned product (MulHi16) or of the signed one.
QZ_LANE V128 MulHi16(V128 a, V128 b) { return _mm_mulhi_epu16(a, b); }
QZ_LANE V128 MulHiSigned16(V128 a, V128 b) { return _mm_mulhi_epi16(a, b); }
// Signed maximum and minimum.
QZ_LANE V128 Max16(V128 a, V128 b) { return _mm_max_epi16(a, b); }
QZ_LANE V128 Min16(V128 a, V128 b) { return _mm_min_epi16(a, b); }
// Unsigned a - b, 0 where b is the larger.
QZ_LANE V128 SubSat16(V128 a, V128 b) { return _mm_subs_epu16(a, b); }
QZ_LANE V128 Add32(V128 a, V128 b) { return _mm_add_epi32(a, b); }
QZ_LANE V128 Sub32(V128 a, V128 b) { return _mm_sub_epi32(a, b); }

template <int N>
QZ_LANE V128 ShrL16(V128 a) {
  return _mm_srli_epi16(a, N);
}
template <int N>
QZ_LANE V128 Shl16(V128 a) {
  return _mm_slli_epi16(a, N);
}
template <int N>
QZ_LANE V128 ShrA16(V128 a) {
  return _mm_srai_epi16(a, N);
}
template <int N>
QZ_LANE V128 ShrL32(V128 a) {
  return _mm_srli_epi32(a, N);
}
template <int N>
QZ_LANE V128 Shl32(V128 a) {
  return _mm_slli_epi32(a, N);
}

// Bytes to 16-bit lanes and back (with unsigned saturation), each within its 128 bits.
QZ_LANE V128 Widen8Lo(V128 a) { return _mm_unpacklo_epi8(a, _mm_setzero_si128()); }
QZ_LANE V128 Widen8Hi(V128 a) { return _mm_unpackhi_epi8(a, _mm_setzero_si128()); }
QZ_LANE V128 Narrow16To8(V128 lo, V128 hi) { return _mm_packus_epi16(lo, hi); }
// 32-bit lanes of a and b alternately, from the low or high half of each 128 bits.
QZ_LANE V128 Interleave32Lo(V128 a, V128 b) { return _mm_unpacklo_epi32(a, b); }
QZ_LANE V128 Interleave32Hi(V128 a, V128 b) { return _mm_unpackhi_epi32(a, b); }
// The low 16 bits of the 32-bit lanes of lo, then of hi, in their order; every lane
// below 65536.
QZ_LANE V128 Narrow32To16(V128 lo, V128 hi) {
#if defined(__SSE4_1__)
  return _mm_packus_epi32(lo, hi);
#else
  return _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(lo, 16), 16), _mm_srai_epi32(_mm_slli_epi32(hi, 16), 16));
#endif
}

QZ_LANE V128 CmpEq16(V128 a, V128 b) { return _mm_cmpeq_epi16(a, b); }
QZ_LANE V128 CmpEq32(V128 a, V128 b) { return _mm_cmpeq_epi32(a, b); }
// Signed a > b.
QZ_LANE V128 CmpGt16(V128 a, V128 b) { return _mm_cmpgt_epi16(a, b); }
// a where the mask is set, else b.
QZ_LANE V128 Select(V128 m, V128 a, V128 b) {
#if defined(__SSE4_1__)
  return _mm_blendv_epi8(b, a, m);
#else
  return _mm_or_si128(_mm_and_si128(m, a), _mm_andnot_si128(m, b));
#endif
}
QZ_LANE V128 Select16(V128 m, V128 a, V128 b) { return Select(m, a, b); }
QZ_LANE V128 Select32(V128 m, V128 a, V128 b) { return Select(m, a, b); }
QZ_LANE bool All16(V128 m) { return _mm_movemask_epi8(m) == 0xFFFF; }
QZ_LANE bool All32(V128 m) { return All16(m); }
// A mask of 16-bit lanes with both halves of each 32-bit lane set where either is.
QZ_LANE V128 EitherHalf16(V128 m) {
  return _mm_or_si128(m, _mm_or_si128(_mm_slli_epi32(m, 16), _mm_srli_epi32(m, 16)));
}

// ---- 256 bits ----
#if defined(__AVX2__)
#define QZ_RASTER_V256 1

using V256 = __m256i;

template <>
struct Reg<V256> {
  static QZ_LANE V256 Load(const void* p) { return _mm256_loadu_si256(static_cast<const V256*>(p)); }
  static QZ_LANE void Store(void* p, V256 v) { _mm256_storeu_si256(static_cast<V256*>(p), v); }
  static QZ_LANE V256 Zero() { return _mm256_setzero_si256(); }
  static QZ_LANE V256 Set16(uint32_t v) { return _mm256_set1_epi16(static_cast<short>(v)); }
  static QZ_LANE V256 Set32(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
  static QZ_LANE V256 Set64(uint64_t v) { return _mm256_set1_epi64x(static_cast<long long>(v)); }
  // 16 bytes, one per 16-bit lane.
  static QZ_LANE V256 Bytes16(const uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  }
  // 8 bytes, one per 32-bit lane.
  static QZ_LANE V256 Bytes32(const uint8_t* p) {
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
  }
};

QZ_LANE V256 And(V256 a, V256 b) { return _mm256_and_si256(a, b); }
QZ_LANE V256 Or(V256 a, V256 b) { return _mm256_or_si256(a, b); }
QZ_LANE V256 Xor(V256 a, V256 b) { return _mm256_xor_si256(a, b); }
QZ_LANE V256 AndNot(V256 a, V256 b) { return _mm256_andnot_si256(b, a); }
QZ_LANE V256 Add16(V256 a, V256 b) { return _mm256_add_epi16(a, b); }
QZ_LANE V256 Sub16(V256 a, V256 b) { return _mm256_sub_epi16(a, b); }
QZ_LANE V256 MulLo16(V256 a, V256 b) { return _mm256_mullo_epi16(a, b); }
QZ_LANE V256 MulHi16(V256 a, V256 b) { return _mm256_mulhi_epu16(a, b); }
QZ_LANE V256 MulHiSigned16(V256 a, V256 b) { return _mm256_mulhi_epi16(a, b); }
QZ_LANE V256 Max16(V256 a, V256 b) { return _mm256_max_epi16(a, b); }
QZ_LANE V256 Min16(V256 a, V256 b) { return _mm256_min_epi16(a, b); }
QZ_LANE V256 SubSat16(V256 a, V256 b) { return _mm256_subs_epu16(a, b); }
QZ_LANE V256 Add32(V256 a, V256 b) { return _mm256_add_epi32(a, b); }
QZ_LANE V256 Sub32(V256 a, V256 b) { return _mm256_sub_epi32(a, b); }
template <int N>
QZ_LANE V256 ShrL16(V256 a) {
  return _mm256_srli_epi16(a, N);
}
template <int N>
QZ_LANE V256 Shl16(V256 a) {
  return _mm256_slli_epi16(a, N);
}
template <int N>
QZ_LANE V256 ShrA16(V256 a) {
  return _mm256_srai_epi16(a, N);
}
template <int N>
QZ_LANE V256 ShrL32(V256 a) {
  return _mm256_srli_epi32(a, N);
}
template <int N>
QZ_LANE V256 Shl32(V256 a) {
  return _mm256_slli_epi32(a, N);
}
QZ_LANE V256 Widen8Lo(V256 a) { return _mm256_unpacklo_epi8(a, _mm256_setzero_si256()); }
QZ_LANE V256 Widen8Hi(V256 a) { return _mm256_unpackhi_epi8(a, _mm256_setzero_si256()); }
QZ_LANE V256 Narrow16To8(V256 lo, V256 hi) { return _mm256_packus_epi16(lo, hi); }
QZ_LANE V256 Interleave32Lo(V256 a, V256 b) { return _mm256_unpacklo_epi32(a, b); }
QZ_LANE V256 Interleave32Hi(V256 a, V256 b) { return _mm256_unpackhi_epi32(a, b); }
QZ_LANE V256 Narrow32To16(V256 lo, V256 hi) {
  // The pack works within each 128 bits; the quarter swap puts the pixels in order.
  return _mm256_permute4x64_epi64(_mm256_packus_epi32(lo, hi), 0xD8);
}
QZ_LANE V256 CmpEq16(V256 a, V256 b) { return _mm256_cmpeq_epi16(a, b); }
QZ_LANE V256 CmpEq32(V256 a, V256 b) { return _mm256_cmpeq_epi32(a, b); }
QZ_LANE V256 CmpGt16(V256 a, V256 b) { return _mm256_cmpgt_epi16(a, b); }
QZ_LANE V256 Select(V256 m, V256 a, V256 b) { return _mm256_blendv_epi8(b, a, m); }
QZ_LANE V256 Select16(V256 m, V256 a, V256 b) { return Select(m, a, b); }
QZ_LANE V256 Select32(V256 m, V256 a, V256 b) { return Select(m, a, b); }
QZ_LANE bool All16(V256 m) { return _mm256_movemask_epi8(m) == -1; }
QZ_LANE bool All32(V256 m) { return All16(m); }
// A mask of 16-bit lanes with both halves of each 32-bit lane set where either is.
QZ_LANE V256 EitherHalf16(V256 m) {
  return _mm256_or_si256(m, _mm256_or_si256(_mm256_slli_epi32(m, 16), _mm256_srli_epi32(m, 16)));
}
#endif  // __AVX2__

// ---- 512 bits ----
#if defined(__AVX512F__) && defined(__AVX512BW__)
#define QZ_RASTER_V512 1

using V512 = __m512i;
using M512x16 = __mmask32;  // a bit per 16-bit lane
using M512x32 = __mmask16;  // a bit per 32-bit lane

template <>
struct Reg<V512> {
  static QZ_LANE V512 Load(const void* p) { return _mm512_loadu_si512(p); }
  static QZ_LANE void Store(void* p, V512 v) { _mm512_storeu_si512(p, v); }
  static QZ_LANE V512 Zero() { return _mm512_setzero_si512(); }
  static QZ_LANE V512 Set16(uint32_t v) { return _mm512_set1_epi16(static_cast<short>(v)); }
  static QZ_LANE V512 Set32(uint32_t v) { return _mm512_set1_epi32(static_cast<int>(v)); }
  static QZ_LANE V512 Set64(uint64_t v) { return _mm512_set1_epi64(static_cast<long long>(v)); }
  // 32 bytes, one per 16-bit lane.
  static QZ_LANE V512 Bytes16(const uint8_t* p) {
    return _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
  }
  // 16 bytes, one per 32-bit lane.
  static QZ_LANE V512 Bytes32(const uint8_t* p) {
    return _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  }
};

QZ_LANE V512 And(V512 a, V512 b) { return _mm512_and_si512(a, b); }
QZ_LANE V512 Or(V512 a, V512 b) { return _mm512_or_si512(a, b); }
QZ_LANE V512 Xor(V512 a, V512 b) { return _mm512_xor_si512(a, b); }
QZ_LANE V512 AndNot(V512 a, V512 b) { return _mm512_andnot_si512(b, a); }
QZ_LANE V512 Add16(V512 a, V512 b) { return _mm512_add_epi16(a, b); }
QZ_LANE V512 Sub16(V512 a, V512 b) { return _mm512_sub_epi16(a, b); }
QZ_LANE V512 MulLo16(V512 a, V512 b) { return _mm512_mullo_epi16(a, b); }
QZ_LANE V512 MulHi16(V512 a, V512 b) { return _mm512_mulhi_epu16(a, b); }
QZ_LANE V512 MulHiSigned16(V512 a, V512 b) { return _mm512_mulhi_epi16(a, b); }
QZ_LANE V512 Max16(V512 a, V512 b) { return _mm512_max_epi16(a, b); }
QZ_LANE V512 Min16(V512 a, V512 b) { return _mm512_min_epi16(a, b); }
QZ_LANE V512 SubSat16(V512 a, V512 b) { return _mm512_subs_epu16(a, b); }
QZ_LANE V512 Add32(V512 a, V512 b) { return _mm512_add_epi32(a, b); }
QZ_LANE V512 Sub32(V512 a, V512 b) { return _mm512_sub_epi32(a, b); }
template <int N>
QZ_LANE V512 ShrL16(V512 a) {
  return _mm512_srli_epi16(a, N);
}
template <int N>
QZ_LANE V512 Shl16(V512 a) {
  return _mm512_slli_epi16(a, N);
}
template <int N>
QZ_LANE V512 ShrA16(V512 a) {
  return _mm512_srai_epi16(a, N);
}
template <int N>
QZ_LANE V512 ShrL32(V512 a) {
  return _mm512_srli_epi32(a, N);
}
template <int N>
QZ_LANE V512 Shl32(V512 a) {
  return _mm512_slli_epi32(a, N);
}
QZ_LANE V512 Widen8Lo(V512 a) { return _mm512_unpacklo_epi8(a, _mm512_setzero_si512()); }
QZ_LANE V512 Widen8Hi(V512 a) { return _mm512_unpackhi_epi8(a, _mm512_setzero_si512()); }
QZ_LANE V512 Narrow16To8(V512 lo, V512 hi) { return _mm512_packus_epi16(lo, hi); }
QZ_LANE V512 Interleave32Lo(V512 a, V512 b) { return _mm512_unpacklo_epi32(a, b); }
QZ_LANE V512 Interleave32Hi(V512 a, V512 b) { return _mm512_unpackhi_epi32(a, b); }
QZ_LANE V512 Narrow32To16(V512 lo, V512 hi) {
  return _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvtepi32_epi16(lo)), _mm512_cvtepi32_epi16(hi), 1);
}
QZ_LANE M512x16 CmpEq16(V512 a, V512 b) { return _mm512_cmpeq_epi16_mask(a, b); }
QZ_LANE M512x32 CmpEq32(V512 a, V512 b) { return _mm512_cmpeq_epi32_mask(a, b); }
QZ_LANE M512x16 CmpGt16(V512 a, V512 b) { return _mm512_cmpgt_epi16_mask(a, b); }
QZ_LANE V512 Select16(M512x16 m, V512 a, V512 b) { return _mm512_mask_blend_epi16(m, b, a); }
QZ_LANE V512 Select32(M512x32 m, V512 a, V512 b) { return _mm512_mask_blend_epi32(m, b, a); }
QZ_LANE bool All16(M512x16 m) { return m == 0xFFFFFFFFu; }
QZ_LANE bool All32(M512x32 m) { return m == 0xFFFFu; }
QZ_LANE M512x16 EitherHalf16(M512x16 m) {
  const uint32_t pairs = (m | (m >> 1)) & 0x55555555u;
  return pairs | (pairs << 1);
}
#endif  // __AVX512F__ && __AVX512BW__

}  // namespace lanes
}  // namespace QZ_RASTER_LEVEL_NS
}  // namespace imgk

#undef QZ_LANE

#endif  // __SSE2__
