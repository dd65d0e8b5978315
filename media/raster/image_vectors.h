// Internal to the image kernels: the exact forms of image_pixel.h on a register of
// pixels at once (simd_lanes.h), from which the pixel operations build their vector
// members (image_walkers.h says how the spans use them).
//
// Channels are worked on in 16-bit lanes, where every product of two 8-bit factors fits:
// a register of 32-bit pixels is unpacked into two registers of bytes widened to 16 bits
// (blue, green, red and byte 3 of each pixel), a register of R5G6B5 pixels is split into
// three registers of field values (red, green, blue), each pixel in the lane its word
// had. A per-pixel weight (the alpha, the blend image's threshold, their products up to
// 65535) comes in the pixel's own lane and is spread over its channels. Every form gives
// exactly what its scalar counterpart gives, lowest bits included.
#pragma once

#include "media/raster/image_pixel.h"
#include "media/raster/simd_lanes.h"

#if defined(QZ_RASTER_VECTORS)

#define QZ_VEC inline __attribute__((always_inline))
// For the lambdas that work on each channel register (Map): a register's channels are
// worked on inside one loop body.
#define QZ_RASTER_INLINE __attribute__((always_inline))

namespace imgk {
inline namespace QZ_RASTER_LEVEL_NS {
namespace vec {

using namespace lanes;

// Pixels that one register holds.
template <int Bits, class V>
constexpr int kPixels = static_cast<int>(sizeof(V)) / (Bits / 8);

// The channels of one register of pixels, in 16-bit lanes: for 32-bit pixels the low and
// high pixels of each 128 bits (bytes 0 to 3 of each), for R5G6B5 pixels red, green and
// blue.
template <int Bits, class V>
struct Chans {
  static constexpr int kCount = Bits == 32 ? 2 : 3;
  V c[kCount];
};

// Channel register K, as a type, so that its width can be a constant.
template <int K>
struct Ch {
  static constexpr int k = K;
};

// The width in bits of the values in channel register K.
template <int Bits, int K>
constexpr int kChanBits = Bits == 32 ? 8 : (K == 1 ? 6 : 5);

// Calls f(Ch<K>{}) for each channel register K and gathers the answers.
template <int Bits, class V, class F>
QZ_VEC Chans<Bits, V> Map(F f) {
  Chans<Bits, V> r;
  r.c[0] = f(Ch<0>{});
  r.c[1] = f(Ch<1>{});
  if constexpr (Bits == 16) r.c[2] = f(Ch<2>{});
  return r;
}

template <int Bits, class V>
QZ_VEC Chans<Bits, V> Split(V px) {
  if constexpr (Bits == 32) {
    return {{Widen8Lo(px), Widen8Hi(px)}};
  } else {
    const V six = Reg<V>::Set16(63), five = Reg<V>::Set16(31);
    return {{ShrL16<11>(px), And(ShrL16<5>(px), six), And(px, five)}};
  }
}

// Channel values within their widths packed back into pixels (a 32-bit pixel's byte 3
// from its lane, which may hold anything up to 255).
template <int Bits, class V>
QZ_VEC V Join(const Chans<Bits, V>& v) {
  if constexpr (Bits == 32) {
    return Narrow16To8(v.c[0], v.c[1]);
  } else {
    return Or(Or(Shl16<11>(v.c[0]), Shl16<5>(v.c[1])), v.c[2]);
  }
}

// A per-pixel value below 65536 in each pixel's lane, set against every channel of the
// pixel.
template <int Bits, class V>
QZ_VEC Chans<Bits, V> Spread(V w) {
  if constexpr (Bits == 32) {
    const V both = Or(w, Shl32<16>(w));
    return {{Interleave32Lo(both, both), Interleave32Hi(both, both)}};
  } else {
    return {{w, w, w}};
  }
}

// The product of two per-pixel values whose product stays below 65536, in the pixels'
// lanes (for 32-bit pixels the high halves of the lanes are zero, so a 16-bit multiply
// gives the whole product).
template <class V>
QZ_VEC V MulSmall(V a, V b) {
  return MulLo16(a, b);
}

// Bytes 0 to 2 from rgb, byte 3 from dst; a 16-bit pixel is rgb.
template <int Bits, class V>
QZ_VEC V KeepTop(V dst, V rgb) {
  if constexpr (Bits == 32) {
    const V low = Reg<V>::Set32(0x00FFFFFFu);
    return Or(And(rgb, low), AndNot(dst, low));
  } else {
    return rgb;
  }
}

// ---- channel forms, on 16-bit lanes ----

// floor(x / 255) for x up to 65025: floor((x + 1) * 257 / 65536).
template <class V>
QZ_VEC V Div255(V x) {
  return MulHi16(Add16(x, Reg<V>::Set16(1)), Reg<V>::Set16(257));
}

// floor(a * b / 255), the MulTable entry, for a * b up to 65025.
template <class V>
QZ_VEC V Mul255(V a, V b) {
  return Div255(MulLo16(a, b));
}

// 1 where x is not 0, else 0.
template <class V>
QZ_VEC V NonZero(V x) {
  return ShrL16<15>(Or(x, Sub16(Reg<V>::Zero(), x)));
}

// d + q where m lies above d, d - q - below where it lies below: a move of d toward m by
// a change q rounded down (below: the extra step that rounds a move down away from d).
template <bool Down, class V>
QZ_VEC V Move(V d, V m, V q, V below) {
  const V down = Sub16(Sub16(d, q), below);
  if constexpr (Down) {
    return down;
  } else {
    return Select16(CmpGt16(d, m), down, Add16(d, q));
  }
}

// |m - d|, for values up to 32767.
template <bool Down, class V>
QZ_VEC V Gap(V d, V m) {
  if constexpr (Down) {
    return Sub16(d, m);
  } else {
    return Sub16(Max16(d, m), Min16(d, m));
  }
}

// d + trunc(p * (m - d) / 255) (TowardTrunc), for channel values up to 127, where the
// signed product fits 16 bits. Down: m is known not to lie above d.
template <bool Down, class V>
QZ_VEC V TowardTrunc(V d, V m, V p) {
  if constexpr (Down) {
    return Sub16(d, Div255(MulLo16(p, Sub16(d, m))));
  } else {
    // trunc(x / 255) is floor((x + 1) * 257 / 65536) for x >= 0 and, for x < 0, the
    // negated quotient of -x: floor((x - 1) * 257 / 65536) + 1.
    const V x = MulLo16(p, Sub16(m, d));
    const V sign = ShrA16<15>(x);
    const V q = MulHiSigned16(Add16(x, Or(sign, Reg<V>::Set16(1))), Reg<V>::Set16(257));
    return Add16(d, Sub16(q, sign));
  }
}

// floor((d * (256 - n) + m * n) / 256), n up to 255 (Toward256).
template <class V>
QZ_VEC V Toward256(V d, V m, V n) {
  return ShrL16<8>(Add16(MulLo16(d, Sub16(Reg<V>::Set16(256), n)), MulLo16(m, n)));
}

// floor(d + (m - d) * n / 65536), n below 65536 (Toward65536).
template <bool Down, class V>
QZ_VEC V Toward65536(V d, V m, V n) {
  const V gap = Gap<Down>(d, m);
  return Move<Down>(d, m, MulHi16(gap, n), NonZero(MulLo16(gap, n)));
}

// floor(d + (m - d) * a * n / 2^24), a up to 255, n below 65536 (Weigh<24> with the
// weight a * n): |m - d| * a fits 16 bits, and its product with n is taken as its high
// and low 16 bits.
template <bool Down, class V>
QZ_VEC V Toward2p24(V d, V m, V a, V n) {
  const V x = MulLo16(Gap<Down>(d, m), a);
  const V hi = MulHi16(x, n);
  const V rest = Or(And(hi, Reg<V>::Set16(0xFF)), MulLo16(x, n));
  return Move<Down>(d, m, ShrL16<8>(hi), NonZero(rest));
}

// Mix64Table[k][s][d]: floor((s * k + d * (63 - k)) / 63) for channel values up to 63.
template <class V>
QZ_VEC V Mix63(V k, V s, V d) {
  const V sum = Add16(MulLo16(s, k), MulLo16(d, Sub16(Reg<V>::Set16(63), k)));
  return ShrL16<5>(MulHi16(sum, Reg<V>::Set16(33289)));
}

// ---- the bright colour ----

// The bright colour's factor for each channel lane: red, green, blue for R5G6B5 pixels;
// blue, green, red and 0 (byte 3) for 32-bit pixels.
template <int Bits, class V>
QZ_VEC Chans<Bits, V> BrightFactors(const Bright& b) {
  if constexpr (Bits == 32) {
    const V v = Reg<V>::Set64(uint64_t{b.b} | uint64_t{b.g} << 16 | uint64_t{b.r} << 32);
    return {{v, v}};
  } else {
    return {{Reg<V>::Set16(b.r), Reg<V>::Set16(b.g), Reg<V>::Set16(b.b)}};
  }
}

// The channels of source colours, brightened unless the bright colour is white.
template <int Bits, bool White, class V>
QZ_VEC Chans<Bits, V> Brighten(const Brightened<Bits, White>& colour, const Chans<Bits, V>& s) {
  if constexpr (White) {
    return s;
  } else {
    const Chans<Bits, V> f = BrightFactors<Bits, V>(colour.bright);
    return Map<Bits, V>([&](auto k) QZ_RASTER_INLINE { return Mul255(f.c[k.k], s.c[k.k]); });
  }
}

template <int Bits, bool White, class V>
QZ_VEC Chans<Bits, V> Colours(const Brightened<Bits, White>& colour, V c) {
  return Brighten<Bits, White, V>(colour, Split<Bits, V>(c));
}

// ---- whole-pixel forms (packed_ops.h, image_packed_ops.h) ----

// 32-bit pixels in 32-bit lanes.
template <class V>
QZ_VEC V AddSaturate32(V d, V x) {
  const V keep = Reg<V>::Set32(0x00FEFEFFu);
  const V s = Add32(And(x, keep), And(d, keep));
  const V k = And(s, Reg<V>::Set32(0x01010100u));
  return Or(Or(Sub32(k, ShrL32<8>(k)), And(Or(x, d), Reg<V>::Set32(0x00010100u))), s);
}
template <class V>
QZ_VEC V AddFast32(V d, V e) {
  const V keep = Reg<V>::Set32(0x00FEFEFFu);
  const V s = Add32(And(d, keep), And(e, keep));
  const V k = And(s, Reg<V>::Set32(0x01010100u));
  return Or(s, Sub32(k, ShrL32<8>(k)));
}
template <class V>
QZ_VEC V SubSaturate32(V d, V x) {
  const V t = Sub32(Or(d, Reg<V>::Set32(0x01010100u)), And(x, Reg<V>::Set32(0xFEFEFEFFu)));
  const V k = And(t, Reg<V>::Set32(0x01010100u));
  return And(t, Sub32(k, ShrL32<8>(k)));
}
template <class V>
QZ_VEC V Halve32(V s, V d) {
  const V half = Reg<V>::Set32(0x7F7F7Fu);
  return Add32(And(ShrL32<1>(s), half), And(ShrL32<1>(d), half));
}

// R5G6B5 pixels in 16-bit lanes. The scalar forms let red's carry (or the absence of a
// borrow) reach bit 16 of a 32-bit word and turn it into red's mask; here it is found by
// an unsigned comparison of the two operands.

// red's mask 0xF800 where a + b passes 0xFFFF, else 0.
template <class V>
QZ_VEC V RedCarry(V a, V b) {
  const V passes = SubSat16(a, Xor(b, Reg<V>::Set16(0xFFFF)));
  return Select16(CmpEq16(passes, Reg<V>::Zero()), Reg<V>::Zero(), Reg<V>::Set16(0xF800));
}
// The masks 0x1F and 0x7C0 of the carries at bits 5 and 11.
template <class V>
QZ_VEC V LowCarries(V s) {
  const V k = And(s, Reg<V>::Set16(0x0820));
  return Sub16(k, ShrL16<5>(k));
}
template <class V>
QZ_VEC V AddSaturate565(V d, V x) {
  const V keep = Reg<V>::Set16(0xF7DF);
  const V a = And(d, keep), b = And(x, keep);
  const V s = Add16(a, b);
  return Or(Or(s, Or(LowCarries(s), RedCarry(a, b))), And(Or(d, x), Reg<V>::Set16(0x0820)));
}
template <class V>
QZ_VEC V AddFast565(V d, V e) {
  const V keep = Reg<V>::Set16(0xF7DF);
  const V a = And(d, keep), b = And(e, keep);
  const V s = Add16(a, b);
  return Or(s, Or(LowCarries(s), RedCarry(a, b)));
}
template <class V>
QZ_VEC V SubSaturate565(V d, V x) {
  const V big = Or(d, Reg<V>::Set16(0x0820));
  const V small = And(x, Reg<V>::Set16(0xF7DF));
  const V t = Sub16(big, small);
  const V red = Select16(CmpEq16(SubSat16(small, big), Reg<V>::Zero()), Reg<V>::Set16(0xF800), Reg<V>::Zero());
  return And(t, Or(LowCarries(t), red));
}
// Two adjacent R5G6B5 pixels in each 32-bit lane, the left one in the low half
// (AddFastPair565, SubPair565).
template <class V>
QZ_VEC V AddFastPair565(V d2, V c2) {
  const V keep = Reg<V>::Set32(0xF7DEF7DFu);
  const V a = And(d2, keep), b = And(c2, keep);
  const V s = Add32(a, b);
  // The carry out of bit 31 saturates the right pixel's red.
  const V q = ShrL32<31>(Or(And(a, b), AndNot(Or(a, b), s)));
  const V k = And(s, Reg<V>::Set32(0x08210820u));
  return Or(s, Sub32(k, Or(ShrL32<5>(k), Shl32<27>(q))));
}
template <class V>
QZ_VEC V SubPair565(V d2, V s2) {
  const V x = Or(d2, Reg<V>::Set32(0x08210820u));
  const V y = And(s2, Reg<V>::Set32(0xF7DEF7DFu));
  const V t = Sub32(x, y);
  // The borrow out of bit 31 of x - y clears the right pixel's red.
  const V borrow = ShrL32<31>(Or(AndNot(y, x), AndNot(t, Xor(x, y))));
  const V k = And(t, Reg<V>::Set32(0x08210820u));
  const V red = And(Sub32(borrow, Reg<V>::Set32(1)), Reg<V>::Set32(0xF8000000u));
  return And(t, Or(Sub32(k, ShrL32<5>(k)), red));
}

template <class V>
QZ_VEC V Halve565(V s, V d) {
  const V half = Reg<V>::Set16(0x7BEF);
  return Add16(And(ShrL16<1>(s), half), And(ShrL16<1>(d), half));
}

// ---- palette entries ----

// The palette entries of one register of pixels, from their index bytes, each in its
// pixel's lane: 32-bit entries, or 16-bit ones (the low half of the 4 bytes at the
// entry's place, which a palette block of 1024 bytes always holds). The processor's
// gathers fetch them where it has them (AVX2, AVX-512); with SSE2 alone they are
// assembled in the register one by one.
template <int Bits, class V>
QZ_VEC V PaletteColours(const uint8_t* palette, const uint8_t* indices) {
#if defined(QZ_RASTER_V512)
  if constexpr (sizeof(V) == 64) {
    auto gather = [&](const uint8_t* at) QZ_RASTER_INLINE {
      const __m512i i = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
      return Bits == 32 ? _mm512_i32gather_epi32(i, palette, 4) : _mm512_i32gather_epi32(i, palette, 2);
    };
    if constexpr (Bits == 32) {
      return gather(indices);
    } else {
      return _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvtepi32_epi16(gather(indices))),
                                _mm512_cvtepi32_epi16(gather(indices + 16)), 1);
    }
  }
#endif
#if defined(QZ_RASTER_V256)
  auto gather8 = [&](const uint8_t* at) QZ_RASTER_INLINE {
    const __m256i i = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)));
    const auto* base = reinterpret_cast<const int*>(palette);
    return Bits == 32 ? _mm256_i32gather_epi32(base, i, 4) : _mm256_i32gather_epi32(base, i, 2);
  };
  if constexpr (sizeof(V) == 32) {
    if constexpr (Bits == 32) {
      return gather8(indices);
    } else {
      const __m256i word = _mm256_set1_epi32(0xFFFF);
      return Narrow32To16(_mm256_and_si256(gather8(indices), word), _mm256_and_si256(gather8(indices + 8), word));
    }
  }
  if constexpr (sizeof(V) == 16) {
    if constexpr (Bits == 32) {
      int32_t four;
      std::memcpy(&four, indices, 4);
      return _mm_i32gather_epi32(reinterpret_cast<const int*>(palette), _mm_cvtepu8_epi32(_mm_cvtsi32_si128(four)), 4);
    } else {
      const __m256i words = _mm256_and_si256(gather8(indices), _mm256_set1_epi32(0xFFFF));
      return _mm_packus_epi32(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
    }
  }
#else
  if constexpr (sizeof(V) == 16) {
    auto entry = [&](int k) QZ_RASTER_INLINE {
      uint32_t e = 0;
      std::memcpy(&e, palette + (Bits / 8) * static_cast<size_t>(indices[k]), Bits / 8);
      return e;
    };
    if constexpr (Bits == 32) {
      auto one = [&](int k) QZ_RASTER_INLINE { return _mm_cvtsi32_si128(static_cast<int>(entry(k))); };
      return _mm_unpacklo_epi64(_mm_unpacklo_epi32(one(0), one(1)), _mm_unpacklo_epi32(one(2), one(3)));
    } else {
      V v = _mm_cvtsi32_si128(static_cast<int>(entry(0)));
      v = _mm_insert_epi16(v, static_cast<int>(entry(1)), 1);
      v = _mm_insert_epi16(v, static_cast<int>(entry(2)), 2);
      v = _mm_insert_epi16(v, static_cast<int>(entry(3)), 3);
      v = _mm_insert_epi16(v, static_cast<int>(entry(4)), 4);
      v = _mm_insert_epi16(v, static_cast<int>(entry(5)), 5);
      v = _mm_insert_epi16(v, static_cast<int>(entry(6)), 6);
      return _mm_insert_epi16(v, static_cast<int>(entry(7)), 7);
    }
  }
#endif
}

// ---- per-pixel masks at the pixels' lane width ----

template <int Bits, class V>
QZ_VEC auto PixelsEqual(V a, V b) {
  if constexpr (Bits == 32) {
    return CmpEq32(a, b);
  } else {
    return CmpEq16(a, b);
  }
}
template <int Bits, class V, class M>
QZ_VEC V SelectPixels(M m, V a, V b) {
  if constexpr (Bits == 32) {
    return Select32(m, a, b);
  } else {
    return Select16(m, a, b);
  }
}
template <int Bits, class M>
QZ_VEC bool AllPixels(M m) {
  if constexpr (Bits == 32) {
    return All32(m);
  } else {
    return All16(m);
  }
}
template <int Bits, class V>
QZ_VEC V SetPixels(uint32_t v) {
  return Bits == 32 ? Reg<V>::Set32(v) : Reg<V>::Set16(v);
}
// One byte per pixel from p, in the pixels' lanes.
template <int Bits, class V>
QZ_VEC V BytesPerPixel(const uint8_t* p) {
  if constexpr (Bits == 32) {
    return Reg<V>::Bytes32(p);
  } else {
    return Reg<V>::Bytes16(p);
  }
}

}  // namespace vec
}  // namespace QZ_RASTER_LEVEL_NS
}  // namespace imgk

#undef QZ_VEC

#endif  // QZ_RASTER_VECTORS
