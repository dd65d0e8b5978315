// Internal to the image kernels: the three row walkers, templated on destination depth,
// source kind and the loop tests, and the span loop they share.
//
// A blend mode's pixel operation is an object with this shape (every member inlined, no
// member reads memory):
//
//   O Opaque(uint32_t colour, uint32_t t) const;                  // prepare an opaque pixel
//   T Translucent(uint32_t colour, uint32_t a, uint32_t t) const;  // prepare a pixel of alpha a
//   uint32_t PutOpaque(uint32_t dst, const O&) const;             // the new destination pixel
//   uint32_t PutTranslucent(uint32_t dst, const T&) const;
//
// colour is the source colour as fetched: the R5G6B5 word, the whole 32-bit word, or the
// palette entry; t the blend-image threshold (0 without a blend image); a the source
// alpha. The walker stores what Put answers: a 16-bit word, or all four bytes of a
// 32-bit pixel (an operation that keeps byte 3 answers it from dst). A span loop runs
// many pixels at once only when every member is inlined into it; an operation with
// longer members marks them [[gnu::always_inline]], as a mode file instantiates so many
// loops that the compiler would otherwise keep some members out of line.
//
// On x86-64 an operation also has vector members, the same operation on a register of
// pixels (image_vectors.h):
//
//   template <class V> V VOpaque(V dst, V colour, V t) const;
//   template <class V> V VTranslucent(V dst, V colour, V a, V t) const;
//
// with each pixel's colour, alpha and threshold in the lane of its destination pixel.
// They must give every pixel exactly what the scalar members give it.
//
// An operation may also bring its own loop for a span without blend image,
//   template <int Bits, Src S, bool Key> void Span(uint8_t* d, const uint8_t* s,
//       const uint8_t* palette, int n, uint32_t key) const;
// (a form that works on two pixels at once; a body picks an operation with a form of the
// general path only for that path).
//
// A walker cuts its rows into spans of at most kSpan pixels where the span needs inputs
// of its own (a palette's entries, the blend image's thresholds), and takes whole rows
// where it needs none. A span first looks up the thresholds of its pixels, then draws
// them a register at a time, widest register first (a palette source's entries fetched
// in the loop), and the last few pixels one at a time; the loops hold no branches: every
// pixel is computed, and a pixel that the key hides gets its own destination value back. An alpha source with the transparency on is classed
// by its alphas (0, 255 or between) a register at a time, and its last few pixels cut
// into runs of the three classes, as its pictures are mostly long runs of the first two.
#pragma once

#include <cstddef>
#include <cstdint>
#include <concepts>
#include <cstring>
#include <type_traits>

#include "media/raster/blend_tables.h"
#include "media/raster/image_gathers.h"
#include "media/raster/image_kernel_frame.h"
#include "media/raster/image_pixel.h"
#include "media/raster/image_vectors.h"

namespace imgk {
inline namespace QZ_RASTER_LEVEL_NS {

// Even, so that pixel pairs counted from the start of a row never straddle two spans.
constexpr int kSpan = 256;

// How the pixels of a span are classed: by the transparency test, or all opaque, or all
// translucent (the runs of the skip plane).
enum class Cls { Tested, Opaque, Translucent };

// The blend-image thresholds of a span's pixels.
template <bool Blend>
struct SpanInputs {
  uint8_t t[Blend ? kSpan : 1];

  void Prepare(const uint8_t* b, int n) {
    if constexpr (Blend) LookUpThresholds(t, b, n);
  }
};

#if defined(QZ_RASTER_VECTORS)

// An operation with vector members: a register of destination pixels, source colours
// (and alphas, each in its pixel's lane) and blend-image thresholds in, the new
// destination pixels out, as the scalar members give them pixel by pixel.
template <class Op>
concept HasVectors = requires(const Op& op, lanes::V128 v) {
  { op.template VOpaque<lanes::V128>(v, v, v) } -> std::same_as<lanes::V128>;
  { op.template VTranslucent<lanes::V128>(v, v, v, v) } -> std::same_as<lanes::V128>;
};

// A register of source pixels: their colours, the raw values compared with the key and,
// for an alpha source, their alphas, each in the lane of its destination pixel.
template <class V>
struct Fetched {
  V colour, raw, alpha;
};

template <int Bits, Src S, class V>
[[gnu::always_inline]] inline Fetched<V> FetchRegister(const uint8_t* s, const uint8_t* palette) {
  using lanes::Reg;
  Fetched<V> f{};
  if constexpr (S == Src::Palette) {
    f.colour = vec::PaletteColours<Bits, V>(palette, s);
    f.raw = vec::BytesPerPixel<Bits, V>(s);
  } else if constexpr (S == Src::Direct) {
    f.colour = Reg<V>::Load(s);
    f.raw = f.colour;
  } else if constexpr (Bits == 32) {
    f.colour = Reg<V>::Load(s);
    f.alpha = lanes::ShrL32<24>(f.colour);
  } else {
    // Two registers of 4-byte pixels: the colour words and the alpha bytes narrowed.
    const V lo = Reg<V>::Load(s), hi = Reg<V>::Load(s + sizeof(V));
    const V word = Reg<V>::Set32(0xFFFFu), byte = Reg<V>::Set32(0xFFu);
    f.colour = lanes::Narrow32To16(lanes::And(lo, word), lanes::And(hi, word));
    f.alpha = lanes::Narrow32To16(lanes::And(lanes::ShrL32<16>(lo), byte), lanes::And(lanes::ShrL32<16>(hi), byte));
  }
  return f;
}

// The pixels i.. of a span, a register at a time while a whole register fits; returns
// the first pixel left. An alpha source with the transparency on classes each register
// by its alphas: all 0 are passed over, all 255 drawn as opaque, and a register of both
// or of others draws each pixel by its class.
template <class V, int Bits, Src S, bool Blend, bool Key, Cls C, class Op>
inline int SpanRegisters(const Op& shared, uint8_t* d, const uint8_t* s, const uint8_t* palette, const uint8_t* t,
                         int i, int n, uint32_t key) {
  using lanes::Reg;
  // A copy of its own, which the stores through byte pointers cannot reach, so that its
  // values stay in registers.
  const Op op = shared;
  constexpr int kLanes = vec::kPixels<Bits, V>;
  constexpr ptrdiff_t kIn = Source<Bits, S>::kBytes;
  constexpr ptrdiff_t kOut = Dest<Bits>::kBytes;
  const V keys = vec::SetPixels<Bits, V>(key);
  const V clear = Reg<V>::Zero(), opaque = vec::SetPixels<Bits, V>(255);
  for (; i + kLanes <= n; i += kLanes) {
    uint8_t* dp = d + i * kOut;
    const V dv = Reg<V>::Load(dp);
    const Fetched<V> f = FetchRegister<Bits, S, V>(s + i * kIn, palette);
    V tv = clear;
    if constexpr (Blend) tv = vec::BytesPerPixel<Bits, V>(t + i);
    V r;
    if constexpr (S == Src::Alpha && Key && C == Cls::Tested) {
      const auto none = vec::PixelsEqual<Bits>(f.alpha, clear);
      const auto full = vec::PixelsEqual<Bits>(f.alpha, opaque);
      if (vec::AllPixels<Bits>(none)) continue;
      r = op.template VOpaque<V>(dv, f.colour, tv);
      if (!vec::AllPixels<Bits>(full)) {
        const V part = op.template VTranslucent<V>(dv, f.colour, f.alpha, tv);
        r = vec::SelectPixels<Bits>(full, r, vec::SelectPixels<Bits>(none, dv, part));
      }
    } else if constexpr (S != Src::Alpha || C == Cls::Opaque) {
      r = op.template VOpaque<V>(dv, f.colour, tv);
      if constexpr (Key && C == Cls::Tested) r = vec::SelectPixels<Bits>(vec::PixelsEqual<Bits>(f.raw, keys), dv, r);
    } else {
      r = op.template VTranslucent<V>(dv, f.colour, f.alpha, tv);
    }
    Reg<V>::Store(dp, r);
  }
  return i;
}

// As many pixels of a span as whole registers hold, the widest first; returns the first
// pixel left for the scalar loop.
template <int Bits, Src S, bool Blend, bool Key, Cls C, class Op>
inline int SpanVectors(const Op& op, uint8_t* d, const uint8_t* s, const uint8_t* palette, const uint8_t* t,
                       int n, uint32_t key) {
  int i = 0;
#if defined(QZ_RASTER_V512)
  i = SpanRegisters<lanes::V512, Bits, S, Blend, Key, C>(op, d, s, palette, t, i, n, key);
#endif
#if defined(QZ_RASTER_V256)
  i = SpanRegisters<lanes::V256, Bits, S, Blend, Key, C>(op, d, s, palette, t, i, n, key);
#endif
  return SpanRegisters<lanes::V128, Bits, S, Blend, Key, C>(op, d, s, palette, t, i, n, key);
}

#endif  // QZ_RASTER_VECTORS

// Draws what whole registers hold of a span when the operation has vector members;
// returns the first pixel left for the scalar loop (0 without them).
template <int Bits, Src S, bool Blend, bool Key, Cls C, class Op>
inline int VectorPart(const Op& op, uint8_t* d, const uint8_t* s, const uint8_t* palette, const uint8_t* t, int n,
                      uint32_t key) {
#if defined(QZ_RASTER_VECTORS)
  if constexpr (HasVectors<Op>) return SpanVectors<Bits, S, Blend, Key, C>(op, d, s, palette, t, n, key);
#endif
  return 0;
}

// n pixels from s (the source in its own format) onto d; palette is the source's table
// and t the thresholds of these pixels.
template <int Bits, Src S, bool Blend, bool Key, Cls C, class Op>
inline void SpanPixels(const Op& op, uint8_t* d, const uint8_t* s, const uint8_t* palette, const uint8_t* t, int n,
                       uint32_t key) {
  using In = Source<Bits, S>;
  using Out = Dest<Bits>;
  for (int i = VectorPart<Bits, S, Blend, Key, C>(op, d, s, palette, t, n, key); i < n; ++i) {
    const uint8_t* sp = s + i * In::kBytes;
    uint8_t* dp = d + i * Out::kBytes;
    uint32_t c;
    if constexpr (S == Src::Palette) {
      c = In::Entry(palette, s[i]);
    } else {
      c = In::Colour(sp);
    }
    uint32_t w = 0;
    if constexpr (Blend) w = t[i];
    const uint32_t dv = Out::Load(dp);
    uint32_t r;
    if constexpr (S != Src::Alpha || C == Cls::Opaque) {
      r = op.PutOpaque(dv, op.Opaque(c, w));
      if constexpr (Key && C == Cls::Tested) r = In::Raw(sp) == key ? dv : r;
    } else {
      r = op.PutTranslucent(dv, op.Translucent(c, In::Alpha(sp), w));
    }
    Out::Store(dp, r);
  }
}

// An alpha source with the transparency on: the span is cut into runs of alpha 0
// (passed over), 255 (opaque) and the rest (translucent), each drawn by its own loop.
template <int Bits, Src S, bool Blend, class Op>
inline void SpanAlphaRuns(const Op& op, uint8_t* d, const uint8_t* s, const uint8_t* palette, const uint8_t* t,
                          int n) {
  using In = Source<Bits, S>;
  using Out = Dest<Bits>;
  auto classOf = [&](int i) {
    const uint32_t a = In::Alpha(s + i * In::kBytes);
    return a == 0 ? 0 : (a == 255 ? 1 : 2);
  };
  int i = VectorPart<Bits, S, Blend, true, Cls::Tested>(op, d, s, palette, t, n, 0);
  while (i < n) {
    const int cls = classOf(i);
    int end = i + 1;
    while (end < n && classOf(end) == cls) ++end;
    const uint8_t* sp = s + i * In::kBytes;
    uint8_t* dp = d + i * Out::kBytes;
    const uint8_t* tp = Blend ? t + i : t;
    if (cls == 1) {
      SpanPixels<Bits, S, Blend, false, Cls::Opaque>(op, dp, sp, palette, tp, end - i, 0);
    } else if (cls == 2) {
      SpanPixels<Bits, S, Blend, false, Cls::Translucent>(op, dp, sp, palette, tp, end - i, 0);
    }
    i = end;
  }
}

template <class Op, int Bits, Src S, bool Key>
concept HasOwnSpan = requires(const Op& op, uint8_t* d, const uint8_t* s) {
  op.template Span<Bits, S, Key>(d, s, s, 0, 0u);
};

template <int Bits, Src S, bool Blend, bool Key, Cls C, class Op>
inline void RunSpan(const Op& op, uint8_t* d, const uint8_t* s, const uint8_t* palette, const SpanInputs<Blend>& in,
                    int n, uint32_t key) {
  if constexpr (!Blend && C == Cls::Tested && HasOwnSpan<Op, Bits, S, Key>) {
    op.template Span<Bits, S, Key>(d, s, palette, n, key);
  } else if constexpr (S == Src::Alpha && Key && C == Cls::Tested) {
    SpanAlphaRuns<Bits, S, Blend>(op, d, s, palette, in.t, n);
  } else {
    SpanPixels<Bits, S, Blend, Key, C>(op, d, s, palette, in.t, n, key);
  }
}

// A span whose source bytes overlap its destination bytes (an image drawn onto itself;
// only a direct source can share the destination's block) reads its source aside first,
// kSpan pixels at a time, taken in the order that writes no source pixel before it is
// read (from the right when the destination lies right of the source), so that every
// pixel of a span is drawn from the source as it was before the span, whichever register
// width the level draws it with. draw(d, s, n) draws n pixels; a span longer than kSpan
// has no palette entries or thresholds.
template <int Bits, Src S, class Draw>
[[gnu::noinline, gnu::cold]] void DrawApart(uint8_t* d, const uint8_t* s, int n, Draw& draw) {
  using In = Source<Bits, S>;
  using Out = Dest<Bits>;
  alignas(64) uint8_t copy[kSpan * In::kBytes];
  const int pieces = (n + kSpan - 1) / kSpan;
  for (int k = 0; k < pieces; ++k) {
    const int x = (d > s ? pieces - 1 - k : k) * kSpan;
    const int m = n - x < kSpan ? n - x : kSpan;
    std::memcpy(copy, s + x * In::kBytes, static_cast<size_t>(m) * In::kBytes);
    draw(d + x * Out::kBytes, copy, m);
  }
}

template <int Bits, Src S, class Draw>
[[gnu::always_inline]] inline void ReadApart(uint8_t* d, const uint8_t* s, int n, Draw&& draw) {
  if constexpr (S == Src::Direct) {
    const auto to = reinterpret_cast<uintptr_t>(d), from = reinterpret_cast<uintptr_t>(s);
    if (to < from + static_cast<size_t>(n) * Source<Bits, S>::kBytes &&
        from < to + static_cast<size_t>(n) * Dest<Bits>::kBytes) {
      return DrawApart<Bits, S>(d, s, n, draw);
    }
  }
  draw(d, s, n);
}

// The walkers copy what they read of the frame into locals first: their stores go
// through byte pointers, which could alias the frame.

// The general path: every pixel of the clipped rectangle, row by row.
template <int Bits, Src S, bool Blend, bool Key, class Op>
void WalkGeneral(const Frame& f, const Op op) {
  using In = Source<Bits, S>;
  using Out = Dest<Bits>;
  const int width = f.width;
  const int height = f.height;
  const uint32_t key = f.key;
  const uint8_t* const palette = f.palette;
  const uint8_t* s = f.src;
  uint8_t* d = f.dst;
  const uint8_t* b = f.blend;
  SpanInputs<Blend> in;
  // A span is a whole row unless it has inputs to look up into arrays of kSpan: the blend
  // image's thresholds, or a palette's entries (for the paired loops).
  const int step = S == Src::Palette || Blend ? kSpan : width;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; x += step) {
      const int n = width - x < step ? width - x : step;
      const uint8_t* sp = s + x * In::kBytes;
      in.Prepare(Blend ? b + x : nullptr, n);
      ReadApart<Bits, S>(d + x * Out::kBytes, sp, n, [&](uint8_t* dp, const uint8_t* from, int m) {
        RunSpan<Bits, S, Blend, Key, Cls::Tested>(op, dp, from, palette, in, m, key);
      });
    }
    s += f.srcPitch;
    d += f.dstPitch;
    if constexpr (Blend) b += f.blendPitch;
  }
}

// The skip-plane path: the whole source, its rows read as runs of the skip plane. Skip
// runs are passed over; opaque runs draw as opaque pixels; translucent runs weigh each
// pixel by its own alpha (a source without alpha draws them as opaque). No pixel is
// tested.
template <int Bits, Src S, bool Blend, class Op>
void WalkSkip(const Frame& f, const Op op) {
  using In = Source<Bits, S>;
  using Out = Dest<Bits>;
  const int width = f.width;
  const int height = f.height;
  const uint8_t* const palette = f.palette;
  const uint8_t* plane = f.skip;
  const uint8_t* s = f.src;
  uint8_t* d = f.dst;
  const uint8_t* b = f.blend;
  SpanInputs<Blend> in;
  for (int y = 0; y < height; ++y) {
    int x = 0;
    for (;;) {
      const uint32_t control = *plane++;
      const uint32_t type = control >> 6;
      if (type == 3) break;
      int n = static_cast<int>(control & 63u) + 1;
      if (n > width - x) n = width - x;  // the runs of a row add up to its width
      if (type != 0) {
        const uint8_t* sp = s + x * In::kBytes;
        uint8_t* dp = d + x * Out::kBytes;
        in.Prepare(Blend ? b + x : nullptr, n);
        ReadApart<Bits, S>(dp, sp, n, [&](uint8_t* to, const uint8_t* from, int m) {
          if (S == Src::Alpha && type == 2) {
            SpanPixels<Bits, S, Blend, false, Cls::Translucent>(op, to, from, palette, in.t, m, 0);
          } else {
            SpanPixels<Bits, S, Blend, false, Cls::Opaque>(op, to, from, palette, in.t, m, 0);
          }
        });
      }
      x += n;
    }
    s += f.srcPitch;
    d += f.dstPitch;
    if constexpr (Blend) b += f.blendPitch;
  }
}

// The stretched walker. Along a row the column counter starts at the frame's value;
// after each destination pixel it drops by 65536 and, while it is not positive, gains
// the step while the source moves one column; rows step the same way. The walker takes
// the destination in bands of kSpan columns: it steps the columns of a band once, then
// for each row gathers the source pixels (and blend bytes) that the band's pixels show
// into a row of the source's own format, which the span then draws. Rows that show the
// same source row as the row before reuse its gathered pixels. A step of exactly one
// source column per destination pixel (a mirrored draw at the source's width) gathers
// by a plain copy, backwards when mirrored.
template <int Bits, Src S, bool Blend, bool Key, class Op>
void WalkStretched(const Frame& f, const Op op) {
  using In = Source<Bits, S>;
  using Out = Dest<Bits>;
  const int width = f.width;
  const int height = f.height;
  const uint32_t key = f.key;
  const uint8_t* const palette = f.palette;
  const ptrdiff_t srcColStep = f.srcColStep;
  const ptrdiff_t blendColStep = f.blendColStep;
  const bool consecutive = f.stepX == 65536;

  ptrdiff_t offsets[kSpan];  // per pixel of the band: source byte offsets from the first column
  ptrdiff_t blendOffsets[Blend ? kSpan : 1];
  alignas(16) uint8_t row[kSpan * In::kBytes];
  SpanInputs<Blend> in;

  int64_t counter = f.colCounter;
  ptrdiff_t column = 0;  // source columns moved from the first
  for (int x = 0; x < width; x += kSpan) {
    const int n = width - x < kSpan ? width - x : kSpan;
    for (int i = 0; i < n; ++i) {
      offsets[i] = column * srcColStep;
      if constexpr (Blend) blendOffsets[i] = column * blendColStep;
      counter -= 65536;
      while (counter <= 0) {
        counter += f.stepX;
        ++column;
      }
    }

    const uint8_t* srcRow = f.src;
    const uint8_t* blendLine = f.blend;
    const uint8_t* gathered = nullptr;
    uint8_t* d = f.dst + x * Out::kBytes;
    int64_t rowCounter = f.rowCounter;
    for (int y = 0;;) {
      if (srcRow != gathered) {
        if (consecutive && srcColStep > 0) {
          std::memcpy(row, srcRow + offsets[0], static_cast<size_t>(n) * In::kBytes);
        } else if (consecutive) {
          GatherReversed(row, srcRow + offsets[0], n, In::kBytes);
        } else {
          GatherPixels(row, srcRow, offsets, n, In::kBytes);
        }
        if constexpr (Blend) LookUpThresholds(in.t, blendLine, blendOffsets, n);
        gathered = srcRow;
      }
      RunSpan<Bits, S, Blend, Key, Cls::Tested>(op, d, row, palette, in, n, key);
      if (++y == height) break;
      d += f.dstPitch;
      rowCounter -= 65536;
      while (rowCounter <= 0) {
        rowCounter += f.stepY;
        srcRow += f.srcRowStep;
        if constexpr (Blend) blendLine += f.blendRowStep;
      }
    }
  }
}

template <Path P, int Bits, Src S, bool Blend, bool Key, class Op>
inline void Walk(const Frame& f, const Op& op) {
  if constexpr (P == Path::General) {
    WalkGeneral<Bits, S, Blend, Key>(f, op);
  } else if constexpr (P == Path::Skip) {
    WalkSkip<Bits, S, Blend>(f, op);
  } else {
    WalkStretched<Bits, S, Blend, Key>(f, op);
  }
}

// ---- loop choice and tables ----

// Calls fn.template operator()<b1, b2, ...>() with the runtime flags as template
// arguments: one instantiation per combination.
template <bool... Done, class F>
inline void Expand(F&& fn) {
  fn.template operator()<Done...>();
}
template <bool... Done, class F, class... Rest>
inline void Expand(F&& fn, bool first, Rest... rest) {
  if (first) {
    Expand<Done..., true>(fn, rest...);
  } else {
    Expand<Done..., false>(fn, rest...);
  }
}

// The loop choice every body makes, in this order: blend image given, bright colour
// white, transparency on. The skip-plane path always has the transparency on.
template <Path P, class F>
inline void ChooseLoop(const Frame& f, F&& fn) {
  if constexpr (P == Path::Skip) {
    Expand([&]<bool Blend, bool White>() { fn.template operator()<Blend, White, true>(); }, f.blend != nullptr,
           f.white);
  } else {
    Expand(fn, f.blend != nullptr, f.white, f.keyed);
  }
}

// Mode: a struct with template <Path, int Bits, Src> static void Body(const Frame&).
template <class Mode, Path P, int Bits>
constexpr void FillBodies(ModeBodies& m) {
  m.fn[int(P)][Bits == 32][int(Src::Palette)] = &Mode::template Body<P, Bits, Src::Palette>;
  m.fn[int(P)][Bits == 32][int(Src::Direct)] = &Mode::template Body<P, Bits, Src::Direct>;
  m.fn[int(P)][Bits == 32][int(Src::Alpha)] = &Mode::template Body<P, Bits, Src::Alpha>;
}

template <class Mode>
constexpr ModeBodies MakeBodies() {
  ModeBodies m{};
  FillBodies<Mode, Path::General, 16>(m);
  FillBodies<Mode, Path::General, 32>(m);
  FillBodies<Mode, Path::Skip, 16>(m);
  FillBodies<Mode, Path::Skip, 32>(m);
  FillBodies<Mode, Path::Stretched, 16>(m);
  FillBodies<Mode, Path::Stretched, 32>(m);
  return m;
}

}  // namespace QZ_RASTER_LEVEL_NS
}  // namespace imgk
