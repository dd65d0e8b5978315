// The one textured span loop from which every combination is specialised, and the table
// of its specialisations for one destination depth. Texels and destination pixels are
// read as the depth's pixel words (pixel_word.h); a depth supplies its pixel operations,
// a class template Ops<mode, blendImage, bright> with
//   kSkipsAlphaZero                      whether transparency skips alpha-0 texels (it
//                                        must not in multiply, whose alpha form gives
//                                        black; where the alpha form gives the pixel back,
//                                        modes 10 and 11, it changes only the speed),
//   Plain(in, d, s, t)                   the result for a texel without alpha weighting,
//   Alpha(in, d, s, a, t)                the result weighted by the texel's alpha a,
// where d is the destination pixel, s the texel's colour and t the blend-image weight.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "media/raster/blend_tables.h"
#include "media/raster/pixel_word.h"
#include "media/raster/textured_spans.h"

namespace textured {

constexpr int kTexelShift = 18;
constexpr int kModeCount = 7;
constexpr int32_t kModeNumbers[kModeCount] = {0, 1, 2, 3, 4, 10, 11};

// Bits: the destination's and the source's depth, 16 or 32.
template <int Bits, TexelForm Form, class Ops, bool BlendImage, bool Transparency>
void TexturedSpan(const TexturedSpanInputs& in, uint8_t* dest, int32_t count, uint32_t u, uint32_t v, uint32_t du,
                  uint32_t dv) {
  using Word = PixelWord<Bits>;
  for (; count > 0; --count, dest += Word::kBytes, u += du, v += dv) {
    if (u >= in.uLimit || v >= in.vLimit) continue;
    const uint32_t tx = u >> kTexelShift;
    const uint32_t ty = v >> kTexelShift;
    const uint8_t* row = in.srcPixels + in.srcPitch * static_cast<ptrdiff_t>(ty);

    uint32_t s;
    uint32_t a = 255;
    bool alphaForm = false;
    if constexpr (Form == TexelForm::Palette) {
      const uint32_t index = row[tx];
      if (Transparency && index == in.key) continue;
      s = Word::Entry(in.palette, index);
    } else if constexpr (Form == TexelForm::Direct) {
      s = Word::Load(row + static_cast<size_t>(tx) * Word::kBytes);
      if (Transparency && s == in.key) continue;
    } else {
      const uint8_t* texel = row + static_cast<size_t>(tx) * Word::kAlphaPixelBytes;
      s = Word::Load(texel);
      a = texel[Word::kAlphaByte];
      if constexpr (Transparency) {
        if (Ops::kSkipsAlphaZero && a == 0) continue;
        alphaForm = a != 255;
      } else {
        alphaForm = true;
      }
    }

    uint32_t t = 0;
    if constexpr (BlendImage) {
      t = BlendImageThresholdTable[in.blendPixels[in.blendPitch * static_cast<ptrdiff_t>(ty) + tx]];
    }
    const uint32_t d = Word::Load(dest);
    if constexpr (Form == TexelForm::Alpha) {
      Word::Store(dest, alphaForm ? Ops::Alpha(in, d, s, a, t) : Ops::Plain(in, d, s, t));
    } else {
      Word::Store(dest, Ops::Plain(in, d, s, t));
    }
  }
}

// Table position of a combination: form, mode index, blend image, bright, transparency.
constexpr size_t kSpanTableSize = 3 * kModeCount * 8;
constexpr size_t SpanTableIndex(TexelForm form, int modeIndex, bool blendImage, bool bright, bool transparency) {
  return (static_cast<size_t>(form) * kModeCount + static_cast<size_t>(modeIndex)) * 8 + (blendImage ? 4 : 0) +
         (bright ? 2 : 0) + (transparency ? 1 : 0);
}

template <int Bits, template <int, bool, bool> class Ops, size_t I>
constexpr TexturedSpanFn SpanAt() {
  constexpr auto form = static_cast<TexelForm>(I / (kModeCount * 8));
  constexpr int mode = kModeNumbers[(I / 8) % kModeCount];
  constexpr bool blendImage = (I & 4) != 0;
  constexpr bool bright = (I & 2) != 0;
  constexpr bool transparency = (I & 1) != 0;
  return &TexturedSpan<Bits, form, Ops<mode, blendImage, bright>, blendImage, transparency>;
}

template <int Bits, template <int, bool, bool> class Ops, size_t... I>
constexpr std::array<TexturedSpanFn, kSpanTableSize> MakeSpanTable(std::index_sequence<I...>) {
  return {SpanAt<Bits, Ops, I>()...};
}

// Every combination's span for one depth, in SpanTableIndex order.
template <int Bits, template <int, bool, bool> class Ops>
constexpr std::array<TexturedSpanFn, kSpanTableSize> MakeSpanTable() {
  return MakeSpanTable<Bits, Ops>(std::make_index_sequence<kSpanTableSize>{});
}

}  // namespace textured
