// The look-ups and gathers of the image kernels' spans. With AVX2 and AVX-512 palette
// entries are fetched by the processor's gathers, 8 or 16 at a time (a 16-bit entry as
// the low half of the 4 bytes at its place); with SSE2 alone they are assembled in a
// register, a store for 4 or 8. The other loops are left to the compiler, which runs
// several of their pixels at once.
#include "media/raster/image_gathers.h"

#include <cstring>

#include "media/raster/blend_tables.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace imgk {
inline namespace QZ_RASTER_LEVEL_NS {

namespace {

template <class Entry>
Entry LoadEntry(const uint8_t* palette, uint32_t index) {
  Entry e;
  std::memcpy(&e, palette + sizeof(Entry) * index, sizeof e);
  return e;
}

// The 4 bytes at entries `scale` bytes apart, for 8 or 16 indices.
#if defined(__AVX512F__)
inline __m512i Gather16(const uint8_t* palette, const uint8_t* indices, int scale) {
  const __m512i i = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(indices)));
  return scale == 2 ? _mm512_i32gather_epi32(i, palette, 2) : _mm512_i32gather_epi32(i, palette, 4);
}
#endif
#if defined(__AVX2__)
inline __m256i Gather8(const uint8_t* palette, const uint8_t* indices, int scale) {
  const __m256i i = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(indices)));
  const auto* base = reinterpret_cast<const int*>(palette);
  return scale == 2 ? _mm256_i32gather_epi32(base, i, 2) : _mm256_i32gather_epi32(base, i, 4);
}
#endif

}  // namespace

void GatherEntries(uint16_t* out, const uint8_t* indices, const uint8_t* palette, int n) {
  int i = 0;
#if defined(__AVX512F__) && defined(__AVX512BW__)
  for (; i + 16 <= n; i += 16) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm512_cvtepi32_epi16(Gather16(palette, indices + i, 2)));
  }
#endif
#if defined(__AVX2__)
  for (; i + 8 <= n; i += 8) {
    // The low halves of the eight words, in order, into the low 128 bits.
    const __m256i low = _mm256_shuffle_epi8(Gather8(palette, indices + i, 2),
                                            _mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1,
                                                             0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1));
    const __m256i packed = _mm256_permute4x64_epi64(low, 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm256_castsi256_si128(packed));
  }
#endif
#if defined(__SSE2__) && !defined(__AVX2__)
  // Eight entries assembled in a register for one store.
  for (; i + 8 <= n; i += 8) {
    __m128i v = _mm_cvtsi32_si128(LoadEntry<uint16_t>(palette, indices[i]));
    v = _mm_insert_epi16(v, LoadEntry<uint16_t>(palette, indices[i + 1]), 1);
    v = _mm_insert_epi16(v, LoadEntry<uint16_t>(palette, indices[i + 2]), 2);
    v = _mm_insert_epi16(v, LoadEntry<uint16_t>(palette, indices[i + 3]), 3);
    v = _mm_insert_epi16(v, LoadEntry<uint16_t>(palette, indices[i + 4]), 4);
    v = _mm_insert_epi16(v, LoadEntry<uint16_t>(palette, indices[i + 5]), 5);
    v = _mm_insert_epi16(v, LoadEntry<uint16_t>(palette, indices[i + 6]), 6);
    v = _mm_insert_epi16(v, LoadEntry<uint16_t>(palette, indices[i + 7]), 7);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
  }
#endif
  for (; i < n; ++i) out[i] = LoadEntry<uint16_t>(palette, indices[i]);
}

void GatherEntries(uint32_t* out, const uint8_t* indices, const uint8_t* palette, int n) {
  int i = 0;
#if defined(__AVX512F__) && defined(__AVX512BW__)
  for (; i + 16 <= n; i += 16) _mm512_storeu_si512(out + i, Gather16(palette, indices + i, 4));
#endif
#if defined(__AVX2__)
  for (; i + 8 <= n; i += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), Gather8(palette, indices + i, 4));
#endif
#if defined(__SSE2__) && !defined(__AVX2__)
  // Four entries assembled in a register for one store.
  for (; i + 4 <= n; i += 4) {
    auto entry = [&](int k) { return _mm_cvtsi32_si128(static_cast<int>(LoadEntry<uint32_t>(palette, indices[i + k]))); };
    const __m128i low = _mm_unpacklo_epi32(entry(0), entry(1)), high = _mm_unpacklo_epi32(entry(2), entry(3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi64(low, high));
  }
#endif
  for (; i < n; ++i) out[i] = LoadEntry<uint32_t>(palette, indices[i]);
}

void LookUpThresholds(uint8_t* out, const uint8_t* bytes, int n) {
  for (int i = 0; i < n; ++i) out[i] = BlendImageThresholdTable[bytes[i]];
}

void LookUpThresholds(uint8_t* out, const uint8_t* bytes, const ptrdiff_t* offsets, int n) {
  for (int i = 0; i < n; ++i) out[i] = BlendImageThresholdTable[bytes[offsets[i]]];
}

namespace {

template <int Size>
void GatherOf(uint8_t* out, const uint8_t* s, const ptrdiff_t* offsets, int n) {
  for (int i = 0; i < n; ++i) std::memcpy(out + i * Size, s + offsets[i], Size);
}
template <int Size>
void ReversedOf(uint8_t* out, const uint8_t* last, int n) {
  for (int i = 0; i < n; ++i) std::memcpy(out + i * Size, last - i * Size, Size);
}

}  // namespace

void GatherPixels(uint8_t* out, const uint8_t* s, const ptrdiff_t* offsets, int n, int size) {
  switch (size) {
    case 1: return GatherOf<1>(out, s, offsets, n);
    case 2: return GatherOf<2>(out, s, offsets, n);
    default: return GatherOf<4>(out, s, offsets, n);
  }
}

void GatherReversed(uint8_t* out, const uint8_t* last, int n, int size) {
  switch (size) {
    case 1: return ReversedOf<1>(out, last, n);
    case 2: return ReversedOf<2>(out, last, n);
    default: return ReversedOf<4>(out, last, n);
  }
}

}  // namespace QZ_RASTER_LEVEL_NS
}  // namespace imgk
