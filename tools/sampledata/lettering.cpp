/*
 * Draws text from a built-in pixel font five columns wide, in two ways. DrawPixelText paints each
 * inked cell as a block of scale × scale pixels. DrawDisplayText builds a smooth signed-distance
 * shape from round strokes through the ink cells. Both lay out glyphs the way WalkText does,
 * trimming each glyph to its inked columns and leaving one blank column between glyphs, so
 * TextColumns, the centring and the stroke layout agree on widths. Characters missing from the
 * table render as a space.
 */
#include "tools/sampledata/lettering.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sampledata {
namespace {

// One character's bitmap: kGlyphRows strings of five columns each.
struct Glyph {
  char ch;
  const char* rows[kGlyphRows];
};

// '#' is ink. Rows 0..6 hold capitals and digits; row 7 the descenders.
constexpr Glyph kGlyphs[] = {
    {' ', {"     ", "     ", "     ", "     ", "     ", "     ", "     ", "     "}},
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #", "     "}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### ", "     "}},
    {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### ", "     "}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### ", "     "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####", "     "}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    ", "     "}},
    {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####", "     "}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #", "     "}},
    {'I', {"###  ", " #   ", " #   ", " #   ", " #   ", " #   ", "###  ", "     "}},
    {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  ", "     "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #", "     "}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####", "     "}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #", "     "}},
    {'N', {"#   #", "#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "     "}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### ", "     "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    ", "     "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #", "     "}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #", "     "}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### ", "     "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### ", "     "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  ", "     "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "# # #", " # # ", "     "}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #", "     "}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  ", "     "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####", "     "}},
    {'a', {"     ", "     ", " ### ", "    #", " ####", "#   #", " ####", "     "}},
    {'b', {"#    ", "#    ", "# ## ", "##  #", "#   #", "#   #", "#### ", "     "}},
    {'c', {"     ", "     ", " ### ", "#    ", "#    ", "#   #", " ### ", "     "}},
    {'d', {"    #", "    #", " ## #", "#  ##", "#   #", "#   #", " ####", "     "}},
    {'e', {"     ", "     ", " ### ", "#   #", "#####", "#    ", " ### ", "     "}},
    {'f', {"  ## ", " #  #", " #   ", "###  ", " #   ", " #   ", " #   ", "     "}},
    {'g', {"     ", "     ", " ####", "#   #", "#   #", " ####", "    #", " ### "}},
    {'h', {"#    ", "#    ", "# ## ", "##  #", "#   #", "#   #", "#   #", "     "}},
    {'i', {" #   ", "     ", "##   ", " #   ", " #   ", " #   ", "###  ", "     "}},
    {'j', {"   # ", "     ", "  ## ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
    {'k', {"#    ", "#    ", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "     "}},
    {'l', {"##   ", " #   ", " #   ", " #   ", " #   ", " #   ", "###  ", "     "}},
    {'m', {"     ", "     ", "## # ", "# # #", "# # #", "#   #", "#   #", "     "}},
    {'n', {"     ", "     ", "# ## ", "##  #", "#   #", "#   #", "#   #", "     "}},
    {'o', {"     ", "     ", " ### ", "#   #", "#   #", "#   #", " ### ", "     "}},
    {'p', {"     ", "     ", "#### ", "#   #", "#   #", "#### ", "#    ", "#    "}},
    {'q', {"     ", "     ", " ####", "#   #", "#   #", " ####", "    #", "    #"}},
    {'r', {"     ", "     ", "# ## ", "##  #", "#    ", "#    ", "#    ", "     "}},
    {'s', {"     ", "     ", " ####", "#    ", " ### ", "    #", "#### ", "     "}},
    {'t', {" #   ", " #   ", "###  ", " #   ", " #   ", " #  #", "  ## ", "     "}},
    {'u', {"     ", "     ", "#   #", "#   #", "#   #", "#  ##", " ## #", "     "}},
    {'v', {"     ", "     ", "#   #", "#   #", "#   #", " # # ", "  #  ", "     "}},
    {'w', {"     ", "     ", "#   #", "#   #", "# # #", "# # #", " # # ", "     "}},
    {'x', {"     ", "     ", "#   #", " # # ", "  #  ", " # # ", "#   #", "     "}},
    {'y', {"     ", "     ", "#   #", "#   #", "#   #", " ####", "    #", " ### "}},
    {'z', {"     ", "     ", "#####", "   # ", "  #  ", " #   ", "#####", "     "}},
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### ", "     "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### ", "     "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####", "     "}},
    {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### ", "     "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # ", "     "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### ", "     "}},
    {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### ", "     "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   ", "     "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### ", "     "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  ", "     "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", "     ", "#    ", "     "}},
    {',', {"     ", "     ", "     ", "     ", "     ", " #   ", " #   ", "#    "}},
    {'!', {"#    ", "#    ", "#    ", "#    ", "#    ", "     ", "#    ", "     "}},
    {'?', {" ### ", "#   #", "    #", "   # ", "  #  ", "     ", "  #  ", "     "}},
    {':', {"     ", "     ", "#    ", "     ", "     ", "#    ", "     ", "     "}},
    {'-', {"     ", "     ", "     ", "#### ", "     ", "     ", "     ", "     "}},
    {'+', {"     ", "  #  ", "  #  ", "#####", "  #  ", "  #  ", "     ", "     "}},
    {'/', {"    #", "    #", "   # ", "  #  ", " #   ", "#    ", "#    ", "     "}},
    {'\'', {"#    ", "#    ", "     ", "     ", "     ", "     ", "     ", "     "}},
    {'(', {"  #  ", " #   ", "#    ", "#    ", "#    ", " #   ", "  #  ", "     "}},
    {')', {"#    ", " #   ", "  #  ", "  #  ", "  #  ", " #   ", "#    ", "     "}},
    {'%', {"##  #", "##  #", "   # ", "  #  ", " #   ", "#  ##", "#  ##", "     "}},
    {'&', {" #   ", "# #  ", "# #  ", " #   ", "# # #", "#  # ", " ## #", "     "}},
    {'*', {"     ", "  #  ", "# # #", " ### ", "# # #", "  #  ", "     ", "     "}},
    {'=', {"     ", "     ", "#####", "     ", "#####", "     ", "     ", "     "}},
    {'<', {"   # ", "  #  ", " #   ", "#    ", " #   ", "  #  ", "   # ", "     "}},
    {'>', {"#    ", " #   ", "  #  ", "   # ", "  #  ", " #   ", "#    ", "     "}},
    {'_', {"     ", "     ", "     ", "     ", "     ", "     ", "#####", "     "}},
};

// A linear search; an unlisted character falls back to the first entry, the space.
const Glyph* FindGlyph(char ch) {
  for (const Glyph& g : kGlyphs)
    if (g.ch == ch) return &g;
  return &kGlyphs[0];
}

// Any cell outside the 5 × kGlyphRows grid counts as blank, so neighbour tests at the edges need
// no checks of their own.
bool Ink(const Glyph& g, int col, int row) {
  return col >= 0 && col < 5 && row >= 0 && row < kGlyphRows && g.rows[row][col] == '#';
}

// The inked columns of a glyph: first and one past the last (0, 5 for full-width).
void InkedColumns(const Glyph& g, bool mono, int* first, int* end) {
  // A space has no ink, so it gets a fixed width of three columns.
  if (g.ch == ' ') {
    *first = 0, *end = 3;
    return;
  }
  int lo = 5, hi = 0;
  for (int r = 0; r < kGlyphRows; ++r)
    for (int c = 0; c < 5; ++c)
      if (Ink(g, c, r)) lo = std::min(lo, c), hi = std::max(hi, c + 1);
  // With mono, digits keep all five columns so numbers line up; otherwise '1' would be 3 wide
  // (columns 1..3).
  if (mono && g.ch >= '0' && g.ch <= '9') lo = 0, hi = 5;
  // The fallback for a glyph with no ink at all.
  if (lo >= hi) lo = 0, hi = 3;
  *first = lo, *end = hi;
}

// Walks the glyphs of a text: fn(glyph, column of the glyph's first inked column, first).
template <class Fn>
int WalkText(std::string_view text, bool mono, Fn fn) {
  // Example: "I." puts I's columns 0..2 at cols 0..2, adds one gap column, puts '.' at col 4, and
  // returns 5.
  int col = 0;
  bool any = false;
  for (char ch : text) {
    const Glyph& g = *FindGlyph(ch);
    int first, end;
    InkedColumns(g, mono, &first, &end);
    // One blank column goes between glyphs, with none before the first or after the last.
    if (any) col += 1;
    fn(g, col, first);
    col += end - first;
    any = true;
  }
  return col;
}

struct Segment {
  float ax, ay, bx, by;
};

// Turns each inked cell into a dot at its centre plus segments to its inked neighbours, so round
// strokes along them join the pixels into smooth letters.
std::vector<Segment> TextSegments(std::string_view text, float left, float top, float cell, float italic) {
  std::vector<Segment> out;
  WalkText(text, false, [&](const Glyph& g, int col, int first) {
    auto centre = [&](int c, int r, float* x, float* y) {
      *y = top + (float(r) + 0.5f) * cell;
      *x = left + (float(col + c - first) + 0.5f) * cell + italic * (6.5f - float(r)) * cell;
    };
    for (int r = 0; r < kGlyphRows; ++r) {
      for (int c = 0; c < 5; ++c) {
        if (!Ink(g, c, r)) continue;
        float x, y;
        centre(c, r, &x, &y);
        out.push_back({x, y, x, y});
        // Joins to the right and downwards, and diagonals where no square corner carries them.
        const int links[4][2] = {{1, 0}, {0, 1}, {1, 1}, {-1, 1}};
        // Only forward neighbours are linked, so each pair of cells is joined once.
        for (const auto& l : links) {
          if (!Ink(g, c + l[0], r + l[1])) continue;
          // A diagonal is dropped when either square neighbour is inked, because the two straight
          // links already cover that corner.
          if (l[0] != 0 && l[1] != 0 && (Ink(g, c + l[0], r) || Ink(g, c, r + l[1]))) continue;
          float x2, y2;
          centre(c + l[0], r + l[1], &x2, &y2);
          out.push_back({x, y, x2, y2});
        }
      }
    }
  });
  return out;
}

}  // namespace

// The total width in glyph columns, gaps included, computed without drawing.
int TextColumns(std::string_view text, bool mono) {
  return WalkText(text, mono, [](const Glyph&, int, int) {});
}

void DrawPixelText(Canvas& c, int x, int y, std::string_view text, int scale, Colour fill, Colour outline,
                   bool mono) {
  // A visible outline needs one pixel around the ink. The layer therefore grows by a border on
  // each side and is pasted that much up and left, which keeps the ink starting at (x, y).
  const int border = outline.a > 0 ? 1 : 0;
  Canvas layer(TextColumns(text, mono) * scale + 2 * border, kGlyphRows * scale + 2 * border);
  // Each inked cell becomes a scale × scale block, shifted by the glyph's trim so its first inked
  // column lands on col.
  WalkText(text, mono, [&](const Glyph& g, int col, int first) {
    for (int r = 0; r < kGlyphRows; ++r)
      for (int cc = 0; cc < 5; ++cc)
        if (Ink(g, cc, r))
          for (int j = 0; j < scale; ++j)
            for (int i = 0; i < scale; ++i)
              layer.Set(border + (col + cc - first) * scale + i, border + r * scale + j, fill);
  });
  if (border) Outline(layer, outline, true);
  c.Paste(layer, x - border, y - border);
}

void DrawPixelTextCentred(Canvas& c, int cx, int y, std::string_view text, int scale, Colour fill, Colour outline,
                          bool mono) {
  // An even width starts at cx − width/2 and so sits half a pixel left of cx.
  DrawPixelText(c, cx - TextColumns(text, mono) * scale / 2, y, text, scale, fill, outline, mono);
}

// The width in the units of cell, gap columns included.
float DisplayTextWidth(std::string_view text, float cell) { return float(TextColumns(text)) * cell; }

Sdf DisplayTextShape(float cx, float y, std::string_view text, float cell, float weight, float italic) {
  const float left = cx - DisplayTextWidth(text, cell) / 2;
  // The stroke radius; the shape's value is the distance to the nearest segment minus this,
  // negative inside a stroke.
  const float r = weight * cell;
  // The strokes grouped by glyph, each group with its box grown by the stroke radius: a
  // point looks only into the glyphs whose box lies nearer than the best distance so far.
  struct Group {
    float minX, minY, maxX, maxY;
    std::vector<Segment> segs;
  };
  std::vector<Group> groups;
  for (size_t i = 0; i < text.size(); ++i) {
    // Each character is laid out alone where WalkText would put it: after the prefix's columns
    // plus one gap column.
    const float start = left + float(TextColumns(text.substr(0, i))) * cell + (i > 0 ? cell : 0.0f);
    // The box starts inverted so the first segment sets it.
    Group g{1e9f, 1e9f, -1e9f, -1e9f, TextSegments(text.substr(i, 1), start, y, cell, italic)};
    for (const Segment& s : g.segs) {
      g.minX = std::min({g.minX, s.ax - r, s.bx - r}), g.maxX = std::max({g.maxX, s.ax + r, s.bx + r});
      g.minY = std::min({g.minY, s.ay - r, s.by - r}), g.maxY = std::max({g.maxY, s.ay + r, s.by + r});
    }
    // Spaces yield no segments and so no group.
    if (!g.segs.empty()) groups.push_back(std::move(g));
  }
  // With no groups, as for empty text, every point gets 1e9 and nothing is inside.
  return [groups = std::move(groups), r](float x, float y) {
    float best = 1e9f;
    for (const Group& g : groups) {
      // The per-axis distance from the point to the group's box, 0 on an axis the point lies
      // within.
      const float gx = std::max({g.minX - x, 0.0f, x - g.maxX}), gy = std::max({g.minY - y, 0.0f, y - g.maxY});
      const float gd = gx * gx + gy * gy;
      // The box already includes the stroke radius, so no stroke in it lies closer than the box.
      // The group is skipped when the point is outside the box and either the point is already
      // inside a stroke or the box is no nearer than the best so far. Squares can be compared
      // because best is positive in that test.
      if (gd > 0 && (best <= 0 || gd >= best * best)) continue;
      for (const Segment& s : g.segs) {
        const float px = x - s.ax, py = y - s.ay, ex = s.bx - s.ax, ey = s.by - s.ay;
        const float ee = ex * ex + ey * ey;
        // Projects the point onto the segment, clamped to its ends; a zero-length dot uses its
        // point.
        const float t = ee > 0 ? std::clamp((px * ex + py * ey) / ee, 0.0f, 1.0f) : 0.0f;
        const float qx = px - ex * t, qy = py - ey * t;
        best = std::min(best, std::sqrt(qx * qx + qy * qy) - r);
      }
    }
    return best;
  };
}

float DrawDisplayText(Canvas& c, float cx, float y, std::string_view text, const DisplayStyle& style) {
  const float width = DisplayTextWidth(text, style.cell);
  const Sdf s = DisplayTextShape(cx, y, text, style.cell, style.weight, style.italic);
  // The margin around the text box covers the outline, one extra cell, the shadow's larger offset
  // and up to eight cells of italic shear, which exceeds the top row's 6.5-cell lean.
  const float pad = style.outlineWidth + style.cell + std::max(std::fabs(style.shadowDx), std::fabs(style.shadowDy)) +
                    std::fabs(style.italic) * 8 * style.cell;
  const float x0 = cx - width / 2 - pad, x1 = cx + width / 2 + pad;
  const float y0 = y - pad, y1 = y + kGlyphRows * style.cell + pad;
  // The shadow is grown like the outline when there is one, so it lies under the whole outlined
  // shape. It is drawn first, then the outline, then the fill on top.
  if (style.shadow.a > 0) {
    const float grow = style.outline.a > 0 ? style.outlineWidth : 0;
    Fill(c, x0, y0, x1, y1, shape::Translate(shape::Grow(s, grow), style.shadowDx, style.shadowDy),
         paint::Solid(style.shadow), 1);
  }
  if (style.outline.a > 0) Fill(c, x0, y0, x1, y1, shape::Grow(s, style.outlineWidth), paint::Solid(style.outline), 1);
  // An empty fill paint falls back to solid white.
  Fill(c, x0, y0, x1, y1, s, style.fill ? style.fill : paint::Solid(Rgb(0xFFFFFF)), 1);
  // Returns the text's width, not the padded area.
  return width;
}

}  // namespace sampledata
