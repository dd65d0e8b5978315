// Latin lettering for the pictures: a 5 x 8 bitmap font (capitals, small letters, digits
// and common signs), drawn either as square pixels (small labels, damage digits) or as
// smooth strokes that follow the bitmap's pixels (titles, banners, the logo).
#pragma once

#include <string_view>

#include "tools/sampledata/canvas.h"

namespace sampledata {

// Font cells: every glyph is 5 columns by 8 rows; capitals and digits use rows 0..6,
// descenders reach row 7.
constexpr int kGlyphRows = 8;

// Width of a text in font columns: glyphs are as wide as their inked columns (digits a
// full 5 when mono), one empty column between glyphs, a space 3 columns.
int TextColumns(std::string_view text, bool mono = false);

// Square-pixel text with its top-left at (x, y), each font pixel scale x scale. An
// outline colour with alpha above 0 rings the letters by one pixel.
void DrawPixelText(Canvas& c, int x, int y, std::string_view text, int scale, Colour fill, Colour outline,
                   bool mono = false);
// The same centred on x.
void DrawPixelTextCentred(Canvas& c, int cx, int y, std::string_view text, int scale, Colour fill, Colour outline,
                          bool mono = false);

struct DisplayStyle {
  float cell = 6;            // pixels per font cell
  float weight = 0.55f;      // stroke radius in cells
  Paint fill;                // the letters' paint (gets the glyph box's y for gradients)
  Colour outline{};          // drawn when its alpha is above 0
  float outlineWidth = 2;
  Colour shadow{};           // a drop shadow when its alpha is above 0
  float shadowDx = 2, shadowDy = 2;
  float italic = 0;          // horizontal shift per cell of height (slant)
};

// Smooth stroke text with the top of its capitals at y, centred on cx; answers its width.
float DrawDisplayText(Canvas& c, float cx, float y, std::string_view text, const DisplayStyle& style);
// The shape of such text (for custom fills and effects), centred on cx, top at y.
Sdf DisplayTextShape(float cx, float y, std::string_view text, float cell, float weight, float italic = 0);
float DisplayTextWidth(std::string_view text, float cell);

}  // namespace sampledata
