// Inside the font layer: what both backends share.
#pragma once

#include <memory>

#include "media/platform/font.h"

namespace plat::font_detail {

// The largest size, in pixels, a font is made at: glyph bitmaps stay a few megabytes.
constexpr int kMaxFontSize = 2048;

// Weight from which a lighter face is emboldened.
constexpr int kBoldWeight = 600;

// The request with its defaults applied (size 0 → 16; weight outside 1..1000 → 400 for
// none or less, 1000 for more). False when it cannot be served: an unknown character set
// or a size past kMaxFontSize.
bool NormaliseRequest(const FontRequest& in, FontRequest& out);

// The language fontconfig is asked to cover for a known character set.
const char* LanguageOfCharset(int charset);

// Every box pixel of a glyph, one level per byte (0..16; Mono1 uses 0 and 1), packed
// into the format's rows. Returns the packed size.
int PackGlyph(GlyphFormat format, const unsigned char* levels, int width, int height,
              unsigned char* out);

// Widens a glyph by one pixel to the right: each pixel takes the stronger of itself and
// its left neighbour. `levels` holds width × height bytes; `out` (width + 1) × height.
void Embolden(const unsigned char* levels, int width, int height, unsigned char* out);

std::unique_ptr<FontBackend> CreateSystemFontBackend();

}  // namespace plat::font_detail
