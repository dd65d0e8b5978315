// Internal to the image kernels: the three row walkers, templated on destination depth,
// source kind and the sub-path tests, and the pieces the mode bodies are made of.
//
// A walker does the fetch and the transparency test of every source pixel and calls
// the mode's pixel operation, an object with this shape (every member inlined):
//
//   O Opaque(uint32_t colour, uint32_t t) const;                  // prepare an opaque pixel
//   T Translucent(uint32_t colour, uint32_t a, uint32_t t) const;  // prepare a pixel of alpha a
//   uint32_t PutOpaque(uint32_t dst, const O&) const;             // the new destination pixel
//   uint32_t PutTranslucent(uint32_t dst, const T&) const;
//
// colour is the source colour as fetched: the R5G6B5 word, the whole 32-bit word, or the
// palette entry; t the blend-image threshold (0 without a blend image); a the source
// alpha. The walker stores what Put answers: a 16-bit word, or all four bytes of a
// 32-bit pixel (an operation that keeps byte 3 answers it from dst). The stretched
// walker prepares once per source pixel and puts the result into every destination
// pixel that shows it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/graphics/pixel_helpers.h"
#include "media/raster/blend_tables.h"
#include "media/raster/image_kernel_frame.h"

namespace imgk {

template <int Bits, Src S>
struct Source {
  static constexpr ptrdiff_t kBytes = S == Src::Palette ? 1 : ((Bits == 32 || S == Src::Alpha) ? 4 : 2);

  // The raw value compared with the key: the index, the 16-bit word or the 32-bit word.
  static uint32_t Raw(const uint8_t* p) {
    if constexpr (S == Src::Palette) {
      return p[0];
    } else if constexpr (Bits == 16) {
      return pixel::Load16(p);
    } else {
      return pixel::Load32(p);
    }
  }
  static uint32_t Colour(const uint8_t* p, const uint8_t* palette) {
    if constexpr (S == Src::Palette) {
      return Bits == 16 ? pixel::Load16(palette + 2 * p[0]) : pixel::Load32(palette + 4 * p[0]);
    } else if constexpr (Bits == 16) {
      return pixel::Load16(p);
    } else {
      return pixel::Load32(p);
    }
  }
  static uint32_t Alpha(const uint8_t* p) { return Bits == 16 ? p[2] : p[3]; }
};

template <int Bits>
struct Dest {
  static constexpr ptrdiff_t kBytes = Bits / 8;
  static uint32_t Load(const uint8_t* p) { return Bits == 16 ? pixel::Load16(p) : pixel::Load32(p); }
  static void Store(uint8_t* p, uint32_t v) {
    if constexpr (Bits == 16) {
      pixel::Store16(p, v);
    } else {
      pixel::Store32(p, v);
    }
  }
};

// ---- channels ----

// Channel values in their own widths: 5, 6, 5 bits of an R5G6B5 word, or bytes 2, 1, 0
// of a 32-bit pixel.
struct Rgb {
  uint32_t r, g, b;
};

template <int Bits>
inline Rgb Split(uint32_t c) {
  if constexpr (Bits == 16) {
    return {(c >> 11) & 31u, (c >> 5) & 63u, c & 31u};
  } else {
    return {(c >> 16) & 255u, (c >> 8) & 255u, c & 255u};
  }
}

template <int Bits>
inline uint32_t Join(Rgb v) {
  if constexpr (Bits == 16) {
    return (v.r << 11) | (v.g << 5) | v.b;
  } else {
    return (v.r << 16) | (v.g << 8) | v.b;
  }
}

// Byte 3 of a 32-bit destination kept under new colour bytes; a 16-bit pixel is the word.
template <int Bits>
inline uint32_t KeepTop(uint32_t dst, uint32_t rgb) {
  if constexpr (Bits == 16) {
    return rgb;
  } else {
    return (dst & 0xFF000000u) | rgb;
  }
}

// The MulTable rows of the bright colour's red, green and blue: each channel c becomes
// floor(bright * c / 255), on the channel's own value.
struct BrightRows {
  const uint32_t* r;
  const uint32_t* g;
  const uint32_t* b;
  explicit BrightRows(uint32_t bright)
      : r(MulTable[(bright >> 16) & 0xFFu]), g(MulTable[(bright >> 8) & 0xFFu]), b(MulTable[bright & 0xFFu]) {}
  Rgb operator()(Rgb v) const { return {r[v.r], g[v.g], b[v.b]}; }
};

// floor((d * (2^Shift - n) + s * n) / 2^Shift) in every channel, n below 2^Shift; the
// sum stays below 2^32 for channels up to 255 and Shift up to 24.
template <unsigned Shift>
inline uint32_t Weigh(uint32_t d, uint32_t s, uint32_t n) {
  return (d * ((1u << Shift) - n) + s * n) >> Shift;
}
template <unsigned Shift>
inline Rgb Weigh(Rgb d, Rgb s, uint32_t n) {
  return {Weigh<Shift>(d.r, s.r, n), Weigh<Shift>(d.g, s.g, n), Weigh<Shift>(d.b, s.b, n)};
}

// ---- walkers ----

// One source pixel onto one destination pixel, with the transparency test.
template <int Bits, Src S, bool Key, class Op>
inline void DrawOne(const Frame& f, const Op& op, const uint8_t* sp, uint8_t* dp, uint32_t t) {
  using In = Source<Bits, S>;
  using Out = Dest<Bits>;
  if constexpr (S == Src::Alpha) {
    const uint32_t a = In::Alpha(sp);
    const uint32_t c = In::Colour(sp, f.palette);
    if constexpr (Key) {
      if (a == 0) return;
      if (a == 255) {
        Out::Store(dp, op.PutOpaque(Out::Load(dp), op.Opaque(c, t)));
        return;
      }
    }
    Out::Store(dp, op.PutTranslucent(Out::Load(dp), op.Translucent(c, a, t)));
  } else {
    if constexpr (Key) {
      if (In::Raw(sp) == f.key) return;
    }
    Out::Store(dp, op.PutOpaque(Out::Load(dp), op.Opaque(In::Colour(sp, f.palette), t)));
  }
}

// The general path: every pixel of the clipped rectangle, row by row.
template <int Bits, Src S, bool Blend, bool Key, class Op>
void WalkGeneral(const Frame& f, const Op& op) {
  using In = Source<Bits, S>;
  using Out = Dest<Bits>;
  for (int y = 0; y < f.height; ++y) {
    const uint8_t* s = f.src + y * f.srcPitch;
    uint8_t* d = f.dst + y * f.dstPitch;
    const uint8_t* b = nullptr;
    if constexpr (Blend) b = f.blend + y * f.blendPitch;
    for (int x = 0; x < f.width; ++x) {
      uint32_t t = 0;
      if constexpr (Blend) t = BlendImageThresholdTable[b[x]];
      DrawOne<Bits, S, Key>(f, op, s + x * In::kBytes, d + x * Out::kBytes, t);
    }
  }
}

// The skip-plane path: the whole source, its rows read as runs of the skip plane. Skip
// runs are passed over; opaque runs draw as opaque pixels; translucent runs weigh each
// pixel by its own alpha (a source without alpha draws them as opaque). No per-pixel
// test is made.
template <int Bits, Src S, bool Blend, class Op>
void WalkSkip(const Frame& f, const Op& op) {
  using In = Source<Bits, S>;
  using Out = Dest<Bits>;
  const uint8_t* plane = f.skip;
  for (int y = 0; y < f.height; ++y) {
    const uint8_t* s = f.src + y * f.srcPitch;
    uint8_t* d = f.dst + y * f.dstPitch;
    const uint8_t* b = nullptr;
    if constexpr (Blend) b = f.blend + y * f.blendPitch;
    int x = 0;
    for (;;) {
      const uint32_t control = *plane++;
      const uint32_t type = control >> 6;
      if (type == 3) break;
      int n = static_cast<int>(control & 63u) + 1;
      if (n > f.width - x) n = f.width - x;  // the runs of a row add up to its width
      if (type != 0) {
        const int end = x + n;
        if (S == Src::Alpha && type == 2) {
          for (int i = x; i < end; ++i) {
            uint32_t t = 0;
            if constexpr (Blend) t = BlendImageThresholdTable[b[i]];
            const uint8_t* sp = s + i * In::kBytes;
            uint8_t* dp = d + i * Out::kBytes;
            Out::Store(dp, op.PutTranslucent(Out::Load(dp), op.Translucent(In::Colour(sp, f.palette), In::Alpha(sp), t)));
          }
        } else {
          for (int i = x; i < end; ++i) {
            uint32_t t = 0;
            if constexpr (Blend) t = BlendImageThresholdTable[b[i]];
            uint8_t* dp = d + i * Out::kBytes;
            Out::Store(dp, op.PutOpaque(Out::Load(dp), op.Opaque(In::Colour(s + i * In::kBytes, f.palette), t)));
          }
        }
      }
      x += n;
    }
  }
}

// The stretched walker. Each row starts at the frame's column counter; after each
// destination pixel the counter drops by 65536 and, while it is not positive, gains the
// step and the source moves one column. The transparency test and the preparation are
// made once per source pixel and serve its whole run of destination pixels.
template <int Bits, Src S, bool Blend, bool Key, class Op>
void WalkStretched(const Frame& f, const Op& op) {
  using In = Source<Bits, S>;
  using Out = Dest<Bits>;
  const uint8_t* srcRow = f.src;
  const uint8_t* blendRow = f.blend;
  uint8_t* dstRow = f.dst;
  int64_t rowCounter = f.rowCounter;
  for (int y = 0;;) {
    const uint8_t* s = srcRow;
    const uint8_t* b = blendRow;
    uint8_t* d = dstRow;
    int64_t counter = f.colCounter;
    int left = f.width;

    // Puts one prepared source pixel into its run; false when the row is done.
    auto run = [&](auto put) {
      for (;;) {
        put(d);
        d += Out::kBytes;
        if (--left == 0) return false;
        counter -= 65536;
        if (counter <= 0) return true;
      }
    };
    auto pass = [&] {
      for (;;) {
        d += Out::kBytes;
        if (--left == 0) return false;
        counter -= 65536;
        if (counter <= 0) return true;
      }
    };

    for (;;) {
      uint32_t t = 0;
      if constexpr (Blend) t = BlendImageThresholdTable[*b];
      bool more;
      if constexpr (S == Src::Alpha) {
        const uint32_t a = In::Alpha(s);
        const uint32_t c = In::Colour(s, f.palette);
        if (Key && a == 0) {
          more = pass();
        } else if (Key && a == 255) {
          const auto prepared = op.Opaque(c, t);
          more = run([&](uint8_t* dp) { Out::Store(dp, op.PutOpaque(Out::Load(dp), prepared)); });
        } else {
          const auto prepared = op.Translucent(c, a, t);
          more = run([&](uint8_t* dp) { Out::Store(dp, op.PutTranslucent(Out::Load(dp), prepared)); });
        }
      } else {
        if (Key && In::Raw(s) == f.key) {
          more = pass();
        } else {
          const auto prepared = op.Opaque(In::Colour(s, f.palette), t);
          more = run([&](uint8_t* dp) { Out::Store(dp, op.PutOpaque(Out::Load(dp), prepared)); });
        }
      }
      if (!more) break;
      do {
        counter += f.stepX;
        s += f.srcColStep;
        if constexpr (Blend) b += f.blendColStep;
      } while (counter <= 0);
    }

    if (++y == f.height) break;
    dstRow += f.dstPitch;
    rowCounter -= 65536;
    while (rowCounter <= 0) {
      rowCounter += f.stepY;
      srcRow += f.srcRowStep;
      if constexpr (Blend) blendRow += f.blendRowStep;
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

}  // namespace imgk
