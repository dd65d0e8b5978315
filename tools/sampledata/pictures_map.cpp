// The map: floor tiles, decorations, backdrops and ground marks (the config's picture
// sets), the special objects' sheets and the item icons.
//
// A cell is a 32 x 16 diamond whose bottom vertex is the cell point, and pictures stand
// bottom-centre 8 pixels below that point. So in a picture h pixels high the diamond's
// vertices are (16, h - 24) at the top, (0, h - 16) and (32, h - 16) at the sides and
// (16, h - 8) at the bottom: a floor tile (32 x 24) is the diamond over an 8-pixel side.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "tools/sampledata/canvas.h"
#include "tools/sampledata/map_tiles.h"
#include "tools/sampledata/painter.h"
#include "tools/sampledata/pictures.h"

namespace sampledata {
namespace {

// The cell's diamond in a picture of height h, grown by `grow` pixels.
Sdf CellDiamond(int h, float grow = 0) { return shape::Diamond(16, float(h) - 16, 16 + grow, 8 + grow * 0.5f); }

// --- floor tiles ---

struct Ground {
  // One ground type. `file` is both the output path and the switch for flagstones and carpets,
  // which Tile picks by substring. `top`/`topAlt` are mixed by noise on the top face, and
  // `side`/`sideDark` on the two sides. `feature` colours the moss specks (picture 9) and the rune
  // (13). `seed` starts the noise and the random features.
  const char* file;
  Colour top, topAlt, side, sideDark, feature;
  uint32_t seed;
};

// Five entries. FloorTile and FloorTileFile index this table by int(ground), so the entries are
// looked up by position. Only "stone" and "castle" in a file name turn on flagstones.
const Ground kGrounds[] = {
    {"map/floor_grass.png", Rgb(0x5CA840), Rgb(0x3E8A34), Rgb(0x8A5A34), Rgb(0x5A3A20), Rgb(0xF0E060), 10},
    {"map/floor_stone.png", Rgb(0x8890A4), Rgb(0x6A7288), Rgb(0x5A6070), Rgb(0x3A3E4C), Rgb(0x60C8FF), 20},
    {"map/floor_snow.png", Rgb(0xEEF4FA), Rgb(0xC8DCF0), Rgb(0x98B8D8), Rgb(0x6A8AB0), Rgb(0xB8E8FF), 30},
    {"map/floor_ember.png", Rgb(0x54403C), Rgb(0x3A2C2C), Rgb(0x3A2A28), Rgb(0x281C1C), Rgb(0xFF7020), 40},
    {"map/floor_castle.png", Rgb(0xD8D0C0), Rgb(0xB8B0A4), Rgb(0x8A8478), Rgb(0x5A564E), Rgb(0xE8C040), 50},
};

// One tile: the top face painted by `top`, two sides, then the feature of picture `n`.
Canvas Tile(const Ground& g, int n) {
  Canvas c(32, 24);
  // Each of the 16 pictures gets its own seed, e.g. grass picture 3 is 10 + 3 * 17 = 61. The same
  // seed drives both the noise and the Rng below.
  const uint32_t seed = g.seed + uint32_t(n) * 17;
  // The top face's vertices are (0,8), (16,0), (32,8) and (16,16), the header's diamond for h =
  // 24. The two side quads hang 8 pixels below its lower edges.
  const Sdf topFace = shape::Polygon({0, 8, 16, 0, 32, 8, 16, 16});
  const Sdf left = shape::Polygon({0, 8, 16, 16, 16, 24, 0, 16});
  const Sdf right = shape::Polygon({16, 16, 32, 8, 32, 16, 16, 24});
  const std::string file = g.file;
  // x is divided by 6 but y only by 3, so noise blobs come out twice as wide as tall, like the
  // diamond. The side fills pass y * 2 to stretch them further vertically.
  auto noiseAt = [&](float x, float y) { return FractalNoise(x / 6, y / 3, seed, 3); };

  // The sides darken by at most 30% with noise. The right side is also scaled by 0.78, so it
  // always reads darker than the left.
  Fill(c, left, [&](float x, float y, float) { return Mix(g.side, g.sideDark, 0.3f * noiseAt(x, y * 2)); });
  Fill(c, right, [&](float x, float y, float) {
    return Scale(Mix(g.side, g.sideDark, 0.3f * noiseAt(x, y * 2)), 0.78f);
  });
  Fill(c, topFace, [&](float x, float y, float) {
    const float v = noiseAt(x, y);
    // SmoothStep turns the noise into mostly flat patches of `top` and `topAlt`, with a short
    // blend only where v is between 0.35 and 0.75.
    Colour col = Mix(g.top, g.topAlt, SmoothStep(0.35f, 0.75f, v));
    // The test runs per pixel on the file name, so any ground whose file contains "stone" or
    // "castle" gets the seams below.
    if (file.find("stone") != std::string::npos || file.find("castle") != std::string::npos) {
      // Flagstones: the diamond split into four, with seams.
      const float u = (x / 16 + (y - 8) / 8), w = (x / 16 - (y - 8) / 8);
      const float su = std::fabs(u - std::round(u)), sw = std::fabs(w - std::round(w));
      // A pixel is seam when it is within 0.06 of any integer u or w. That also shades the face's
      // outer rim.
      if (std::min(su, sw) < 0.06f) col = Scale(col, 0.72f);
      // Only castle pictures 1, 3, 5 and 7 get a carpet; the flagstone seams are still drawn under
      // it.
      if (file.find("castle") != std::string::npos && n % 2 == 1 && n < 8) {
        // Carpet variants.
        const float across = std::fabs(w - 1.0f);
        // The carpet follows the line w = 1, from the upper-left edge's midpoint (8,4) to the
        // lower-right one's (24,12). Within 0.42 of it is red mixed by noise; from 0.42 to 0.55 is
        // the gold trim.
        if (across < 0.55f) col = across > 0.42f ? Rgb(0xE0B040) : Mix(Rgb(0xA82830), Rgb(0x801820), v);
      }
    }
    return col;
  });
  // Edge light on the upper edges, shade on the lower ones: the grid reads on the map.
  for (int x = 0; x < 32; ++x) {
    // The upper-edge row for each column, by integer division: x=0 gives 8, x=15 gives 1, x=16
    // gives 0, x=31 gives 7. It traces both upper edges of the diamond.
    const int yTop = x < 16 ? 8 - x / 2 : (x - 16) / 2;
    c.Blend(x, yTop, Lighten(g.top, 0.45f), 0.7f);
    // The lower-edge row: x=0 gives 8, x=15 gives 15, x=16 gives 15, x=31 gives 7. The right half
    // subtracts 1 so it stays on the face rather than the side.
    const int yLow = x < 16 ? 8 + x / 2 : 16 - (x - 16) / 2 - 1;
    c.Blend(x, yLow, Scale(g.top, 0.7f), 0.5f);
  }

  Rng rng(seed);
  const Painter p(c, 16, 8, 1, false);  // origin at the diamond's centre
  // Picture 0 is the plain tile. 1 to 7 add that many specks (castle odd ones also have carpet). 8
  // to 15 each add one feature, and any n above 15 falls to the speck branch with n specks.
  switch (n) {
    case 8:  // cracks or roots
      for (int k = 0; k < 3; ++k) {
        const Point a{rng.Range(-6, 2), rng.Range(-2, 2)};
        p.Flat(p.Capsule(a, a + Point{rng.Range(4, 8), rng.Range(-3, 3)}, 0.5f, 0.4f), Scale(g.top, 0.5f));
      }
      break;
    case 9:  // moss, frost or soot
      for (int k = 0; k < 10; ++k)
        p.Flat(p.Circle({rng.Range(-9, 9), rng.Range(-3.5f, 3.5f)}, rng.Range(0.8f, 1.8f)), WithAlpha(g.feature, 0.8f));
      break;
    case 10:  // pebbles
      for (int k = 0; k < 6; ++k) {
        const Point a{rng.Range(-9, 9), rng.Range(-3.5f, 3.5f)};
        p.Lit(p.Ellipse(a, 1.4f, 0.9f), Lighten(g.topAlt, 0.2f));
      }
      break;
    case 11:  // a worn path across
      // Clipping with the top face keeps the path from spilling onto the sides.
      p.Flat(shape::Intersect(topFace, p.Capsule({-10, 5}, {10, -5}, 2.6f, 2.6f)), WithAlpha(Scale(g.topAlt, 0.85f), 0.8f));
      break;
    case 12:  // a sunken grate
      p.Flat(p.Poly({{0, -4}, {8, 0}, {0, 4}, {-8, 0}}), Scale(g.top, 0.35f));
      // Five parallel bars, each offset by (2.6, 1.3) so they run across the grate's diamond.
      for (int k = -2; k <= 2; ++k) p.Flat(p.Capsule({float(k) * 2.6f - 3, -1.5f + float(k) * 1.3f}, {float(k) * 2.6f + 3, 1.5f + float(k) * 1.3f}, 0.4f, 0.4f), Rgb(0x9098A8));
      break;
    case 13:  // a glowing rune
      for (int k = 0; k < 2; ++k) {
        // The ring is built in picture coordinates, not through the painter. Doubling dy squashes
        // the circle to the diamond's 2:1 shape, so radius 9 spans 18 across but 9 down. The
        // outline is ±0.6 thick; k is captured by value to pick the radius.
        const Sdf ring = [&, k](float x, float y) {
          const float dx = x - 16, dy = (y - 8) * 2;
          return std::fabs(std::sqrt(dx * dx + dy * dy) - (k == 0 ? 9.0f : 5.0f)) - 0.6f;
        };
        Fill(c, ring, WithAlpha(g.feature, 0.9f));
      }
      break;
    case 14:  // the edge of a pit
      // The pit shape is clipped to the top face, so only the part inside the diamond is dark.
      p.Flat(shape::Intersect(topFace, p.Poly({{-2, -8}, {16, 0}, {10, 6}, {-6, -2}})), Rgb(0x181420));
      break;
    case 15:  // a raised slab
      p.Lit(p.Poly({{0, -5}, {10, 0}, {0, 5}, {-10, 0}}), Lighten(g.top, 0.15f));
      break;
    default:
      // The guard leaves picture 0 bare and stops negative n from looping.
      if (n > 0) {
        // Plain variants: a few specks of their own.
        for (int k = 0; k < n; ++k)
          p.Flat(p.Box({rng.Range(-9, 9), rng.Range(-3, 3)}, 0.5f, 0.5f), Mix(g.top, g.topAlt, rng.Uniform()));
      }
      break;
  }
  return c;
}

// --- decorations, backdrops and ground marks ---

Canvas Decoration(bool nature, int n) {
  // For h = 48 the cell point is at row 40 and the diamond's centre at row 32.
  Canvas c(32, 48);
  const Painter p(c, 16, 33, 1, false);  // the cell's centre, a little forward
  // A translucent shadow under every decoration, drawn first so the object covers it.
  p.Flat(p.Ellipse({0, -0.5f}, 8, 2.6f), Rgb(0x1E1A2A, 0.35f));
  // Nature and ruins seed differently (n versus n + 100), so equal n never share a random
  // sequence.
  Rng rng(uint64_t(n) + (nature ? 0 : 100));
  if (nature) {
    switch (n) {
      case 0:  // tree
        p.Lit(p.Capsule({0, -1}, {0, -12}, 2.2f, 1.6f), Rgb(0x7A4A28));
        for (int k = 0; k < 5; ++k)
          p.Lit(p.Circle({rng.Range(-6, 6), -16 - rng.Range(0, 12)}, rng.Range(4.5f, 6.5f)), Rgb(0x3E9038));
        break;
      case 1:  // bush
        for (int k = 0; k < 4; ++k) p.Lit(p.Circle({-5 + float(k) * 3.4f, -4 - float(k % 2) * 2}, 4.2f), Rgb(0x4A9A3C));
        for (int k = 0; k < 3; ++k) p.Flat(p.Circle({rng.Range(-6, 6), rng.Range(-8, -3)}, 0.8f), Rgb(0xE04050));
        break;
      case 2:  // boulder
        p.Lit(p.Poly({{-9, 0}, {-8, -7}, {-2, -11}, {6, -9}, {9, -3}, {8, 0}}), Rgb(0x8A8478));
        p.Flat(p.Capsule({-3, -8}, {1, -4}, 0.4f, 0.4f), Rgb(0x5A564E));
        break;
      case 3:  // stump
        p.Lit(p.Capsule({0, -1}, {0, -5}, 5, 4.6f), Rgb(0x7A4A28));
        p.Lit(p.Ellipse({0, -6}, 4.6f, 2.0f), Rgb(0xD8B080));
        p.Flat(p.Ellipse({0, -6}, 2.0f, 0.8f), Rgb(0xA07848));
        break;
      case 4:  // tall flowers
        for (int k = 0; k < 5; ++k) {
          // Five stems 3 pixels apart, each 8 to 16 tall at random; the head colour alternates by
          // k.
          const float x = -6 + float(k) * 3, h = 8 + rng.Range(0, 8);
          p.Flat(p.Capsule({x, 0}, {x + 0.5f, -h}, 0.5f, 0.4f), Rgb(0x3A8030));
          p.Lit(p.Circle({x + 0.5f, -h - 1}, 1.8f), k % 2 ? Rgb(0xF0D040) : Rgb(0xE868A0));
        }
        break;
      case 5:  // mushrooms
        for (int k = 0; k < 3; ++k) {
          const float x = -5 + float(k) * 5, h = 4 + float(k % 2) * 3;
          p.Lit(p.Capsule({x, 0}, {x, -h}, 1.1f, 1.0f), Rgb(0xF0E8D8));
          p.Lit(p.Ellipse({x, -h - 1}, 3.2f, 2.2f), Rgb(0xD03838));
          p.Flat(p.Circle({x - 1, -h - 2}, 0.6f), Rgb(0xFFF8F0));
        }
        break;
      case 6:  // crystal
        for (int k = 0; k < 3; ++k) {
          // The middle crystal is 18 tall and the outer two are 10.
          const float x = -4 + float(k) * 4, h = 10 + float(k == 1) * 8;
          p.Lit(p.Poly({{x - 2.4f, 0}, {x - 2.4f, -h + 3}, {x, -h}, {x + 2.4f, -h + 3}, {x + 2.4f, 0}}), Rgb(0x70C8F0));
        }
        break;
      default:  // dead tree
        p.Lit(p.Capsule({0, -1}, {1, -22}, 2.0f, 0.8f), Rgb(0x6A5040));
        p.Lit(p.Capsule({0.5f, -12}, {-6, -20}, 1.0f, 0.4f), Rgb(0x6A5040));
        p.Lit(p.Capsule({0.8f, -16}, {6, -24}, 0.9f, 0.4f), Rgb(0x6A5040));
        break;
    }
  } else {
    switch (n) {
      case 0:  // pillar
      // Pillar and broken pillar share the base. The broken one gets a shorter shaft and a jagged
      // top in place of the capital.
      case 1:  // broken pillar
        p.Lit(p.Box({0, -1.5f}, 6, 1.6f), Rgb(0xB8B0A4));
        p.Lit(p.Box({0, n == 0 ? -14.5f : -9.0f}, 4, n == 0 ? 12.0f : 6.5f), Rgb(0xD0C8BC));
        if (n == 0) p.Lit(p.Box({0, -27}, 5.5f, 1.6f), Rgb(0xB8B0A4));
        else p.Lit(p.Poly({{-4, -15}, {4, -17}, {2, -14}, {-1, -16}}), Rgb(0xD0C8BC));
        // Three flutes on the shaft, sized to match whichever shaft height was drawn.
        for (int k = -1; k <= 1; ++k) p.Flat(p.Box({float(k) * 2.2f, n == 0 ? -14.5f : -9.0f}, 0.3f, n == 0 ? 11 : 6), Rgb(0x9A9288));
        break;
      case 2:  // crate
        // Top, left and right faces in falling brightness. Chest frame 3 repeats the same three
        // polygons.
        p.Lit(p.Poly({{-8, -13}, {0, -17}, {8, -13}, {0, -9}}), Rgb(0xD8A868));
        p.Lit(p.Poly({{-8, -13}, {0, -9}, {0, 0}, {-8, -4}}), Rgb(0xB08040));
        p.Lit(p.Poly({{0, -9}, {8, -13}, {8, -4}, {0, 0}}), Rgb(0x906830));
        break;
      case 3:  // barrel
        p.Lit(p.Capsule({0, -2}, {0, -12}, 5.5f, 5.5f), Rgb(0x9A6838));
        for (float y : {-4.0f, -10.0f}) p.Flat(p.Box({0, y}, 6, 0.6f), Rgb(0x606870));
        p.Lit(p.Ellipse({0, -16}, 5.0f, 2.0f), Rgb(0xB88050));
        break;
      case 4:  // statue
        p.Lit(p.Box({0, -2}, 6, 2), Rgb(0x9A968C));
        p.Lit(p.Capsule({0, -5}, {0, -15}, 3.4f, 2.6f), Rgb(0xB8B4AC));
        p.Lit(p.Circle({0.6f, -20}, 3.4f), Rgb(0xB8B4AC));
        p.Lit(p.Capsule({-3, -14}, {-5, -20}, 1.2f, 0.8f), Rgb(0xB8B4AC));
        break;
      case 5:  // brazier
        p.Lit(p.Capsule({0, -1}, {0, -10}, 1.2f, 1.2f), Rgb(0x505860));
        p.Lit(p.Poly({{-6, -12}, {6, -12}, {4, -8}, {-4, -8}}), Rgb(0x606870));
        for (int k = 0; k < 3; ++k)
          p.Flat(p.Capsule({-3 + float(k) * 3, -18 - float(k % 2) * 3}, {-3 + float(k) * 3, -12}, 0.5f, 2.0f), Rgb(0xFF9030));
        p.Flat(p.Capsule({0, -16}, {0, -12}, 0.4f, 1.4f), Rgb(0xFFF0A0));
        break;
      case 6:  // signpost
        p.Lit(p.Capsule({0, 0}, {0, -20}, 1.0f, 1.0f), Rgb(0x8A5A30));
        p.Lit(p.Poly({{-6, -20}, {6, -20}, {8, -17}, {6, -14}, {-6, -14}}), Rgb(0xC89860));
        p.Flat(p.Box({0, -17}, 4, 0.4f), Rgb(0x6A4A28));
        break;
      default:  // banner
        p.Lit(p.Capsule({-5, 0}, {-5, -28}, 0.9f, 0.9f), Rgb(0x7A6A50));
        p.Lit(p.Poly({{-4, -27}, {6, -26}, {6, -12}, {1, -15}, {-4, -12}}), Rgb(0x3058C0));
        p.Flat(p.Circle({1, -21}, 2), Rgb(0xF0C040));
        break;
    }
  }
  Outline(c, Rgb(0x1A1620));
  return c;
}

Canvas Backdrop(int n) {
  Canvas c(32, 56);
  // Even n runs along the diamond's upper-left edge, odd n along the upper-right one. kind = n / 2
  // picks the colour row, so n must stay below 8 for kColours' four rows.
  const bool right = n % 2 == 0;  // along the diamond's upper-left edge, facing right
  const int kind = n / 2;
  static const uint32_t kColours[4][2] = {{0xA09888, 0x6A6458}, {0x3E8A3A, 0x2A6028}, {0xC8E4F8, 0x88B0D8},
                                          {0x505868, 0x303640}};
  const Colour face = Rgb(kColours[kind][0]), dark = Rgb(kColours[kind][1]);
  // Diamond vertices in this picture: top (16, 32), left (0, 40), right (32, 40).
  const float x0 = right ? 0 : 16, y0 = right ? 40 : 32, x1 = right ? 16 : 32, y1 = right ? 32 : 40;
  // The fence (kind 3) stands 20 high; the walls stand 26.
  const float h = kind == 3 ? 20 : 26;
  // A parallelogram rising h straight up from the chosen diamond edge.
  const Sdf wall = shape::Polygon({x0, y0, x1, y1, x1, y1 - h, x0, y0 - h});
  if (kind == 3) {
    // An iron fence: posts and rails.
    for (int k = 0; k < 4; ++k) {
      // Posts sit at 1/8, 3/8, 5/8 and 7/8 along the edge, each topped by a 3-pixel spike.
      const float t = (float(k) + 0.5f) / 4, x = x0 + (x1 - x0) * t, y = y0 + (y1 - y0) * t;
      Fill(c, shape::Capsule(x, y, x, y - h, 0.8f, 0.8f), face);
      Fill(c, shape::Polygon({x - 1.5f, y - h, x, y - h - 3, x + 1.5f, y - h}), face);
    }
    // Two rails at 30% and 75% of the fence height, following the edge's slope.
    for (float r : {0.3f, 0.75f}) Fill(c, shape::Capsule(x0, y0 - h * r, x1, y1 - h * r, 0.7f, 0.7f), dark);
  } else {
    Fill(c, wall, [&](float x, float y, float) {
      const float n2 = FractalNoise(x / 5, y / 5, 60 + uint32_t(n), 3);
      // Walls along the upper-right edge (right is false) get an extra 0.15 of the dark colour, so
      // the two directions shade differently.
      Colour col = Mix(face, dark, 0.35f * n2 + (right ? 0 : 0.15f));
      if (kind == 0) {
        // Stone courses.
        const float along = (x - x0) / 16.0f, up = (y0 + (y1 - y0) * along) - y;
        const int course = int(up / 5);
        // Three blocks per course, and odd courses shift by half a block to stagger the joints.
        // Mortar is the bottom 0.8 pixel of each course or the first 0.08 of each block.
        const float joint = std::fmod(along * 3 + float(course % 2) * 0.5f, 1.0f);
        if (std::fmod(up, 5.0f) < 0.8f || joint < 0.08f) col = Scale(col, 0.7f);
      } else if (kind == 2) {
        // Snow walls (kind 2) whiten where the noise is highest.
        col = Mix(col, Rgb(0xF8FCFF), SmoothStep(0.6f, 0.9f, n2));
      }
      return col;
    });
    // A lighter coping strip along the wall's top edge, shifted 2 pixels sideways and 1 up.
    Fill(c, shape::Polygon({x0, y0 - h, x1, y1 - h, x1 + (right ? 2 : -2), y1 - h - 1, x0 + (right ? 2 : -2), y0 - h - 1}),
         Lighten(face, 0.25f));
  }
  Outline(c, Rgb(0x141018));
  return c;
}

Canvas GroundMark(int n) {
  Canvas c(32, 24);
  const Painter p(c, 16, 8, 1, true);
  // The tile diamond inset by about a pixel on every side, so marks stay inside the tile.
  const Sdf face = shape::Polygon({1, 8, 16, 0.5f, 31, 8, 16, 15.5f});
  Rng rng(uint64_t(n) * 5 + 3);
  switch (n) {
    case 0:  // water flow
      Fill(c, face, paint::Solid(Rgb(0x3880D8, 0.75f)), 1);
      for (int k = 0; k < 4; ++k) {
        const float off = -6 + float(k) * 4;
        // Four streaks stepped along the diamond's diagonal, each clipped to the face.
        p.Flat(shape::Intersect(face, p.Capsule({-12 + off, -6 + off * 0.5f - 3}, {2 + off, 1 + off * 0.5f - 3}, 0.5f, 0.5f)),
               Rgb(0xC8E8FF, 0.9f));
      }
      break;
    case 1:  // puddle
      p.Flat(p.Ellipse({0, 0.5f}, 8, 3.2f), Rgb(0x4890D0, 0.8f));
      p.Flat(p.Ellipse({-2, -0.5f}, 3, 1), Rgb(0xD8F0FF, 0.8f));
      break;
    case 2:  // flowers
      for (int k = 0; k < 8; ++k) {
        const Point a{rng.Range(-9, 9), rng.Range(-3.5f, 3.5f)};
        p.Flat(p.Circle(a, 1.1f), k % 3 == 0 ? Rgb(0xF8F0F0) : (k % 3 == 1 ? Rgb(0xF0D040) : Rgb(0xE86090)));
      }
      break;
    case 3:  // cracks
      for (int k = 0; k < 4; ++k) {
        const Point a{rng.Range(-4, 4), rng.Range(-1.5f, 1.5f)};
        p.Flat(p.Capsule(a, a + Point{rng.Range(-8, 8), rng.Range(-3, 3)}, 0.5f, 0.3f), Rgb(0x201818, 0.85f));
      }
      break;
    case 4:  // rune circle
      for (float r : {10.0f, 6.5f}) {
        // Two rings in picture coordinates, squashed 2:1 like the floor rune, with radii 10 and
        // 6.5.
        Fill(c, [=](float x, float y) {
          const float dx = x - 16, dy = (y - 8) * 2;
          return std::fabs(std::sqrt(dx * dx + dy * dy) - r) - 0.7f;
        }, paint::Solid(Rgb(0xA0E8FF, 0.9f)), 1);
      }
      for (int k = 0; k < 6; ++k) {
        // Six dots at 60° steps on an 8.2 by 4.1 ellipse, which lies between the two rings in both
        // directions.
        const float a = float(k) * kPi / 3;
        p.Flat(p.Circle({std::cos(a) * 8.2f, std::sin(a) * 4.1f}, 0.9f), Rgb(0xE8FAFF));
      }
      break;
    case 5:  // lava seam
      p.Flat(p.Capsule({-10, 3}, {-2, -1}, 1.4f, 1.0f), Rgb(0xFF7020, 0.95f));
      p.Flat(p.Capsule({-2, -1}, {9, -3}, 1.0f, 0.6f), Rgb(0xFF7020, 0.95f));
      p.Flat(p.Capsule({-10, 3}, {9, -3}, 0.3f, 0.3f), Rgb(0xFFE080));
      break;
    case 6:  // snow drift
      p.Flat(p.Ellipse({-2, 0.5f}, 8, 3.4f), Rgb(0xF4F8FF, 0.95f));
      p.Flat(p.Ellipse({4, -0.5f}, 5, 2.4f), Rgb(0xFFFFFF));
      break;
    default:  // fallen leaves
      for (int k = 0; k < 9; ++k) {
        const Point a{rng.Range(-9, 9), rng.Range(-3.5f, 3.5f)};
        // Leaf angles span 0 to π. Each leaf is a 2.2-long capsule widening toward its tip.
        const float r = rng.Range(0, kPi);
        p.Flat(p.Capsule(a, a + Polar(r, 2.2f), 0.5f, 0.9f), k % 2 ? Rgb(0xD87830) : Rgb(0xC8A030));
      }
      break;
  }
  return c;
}

// --- special objects ---

// A floor plate in a 32 x 32 picture (diamond rows 8..24).
void Plate(Canvas& c, Colour col) {
  // grow = -3 gives a diamond centred at (16,16) with half-widths 13 and 6.5. Subtracting the grow
  // = -5 one (11 and 5.5) leaves a darker rim band.
  Fill(c, CellDiamond(32, -3), paint::Solid(col));
  Fill(c, shape::Subtract(CellDiamond(32, -3), CellDiamond(32, -5)), paint::Solid(Scale(col, 0.6f)));
}

Canvas PainTrap(int frame) {
  Canvas c(32, 32);
  Plate(c, Rgb(0x706870));
  // Spike heights for frames 0 to 3 rise and fall: 1, 4, 7, 4. The index is unchecked, so frame
  // must be 0 to 3.
  const float h = std::array<float, 4>{1, 4, 7, 4}[size_t(frame)];
  const Painter p(c, 16, 16, 1, false);
  for (int k = 0; k < 5; ++k) {
    // Five spikes 3 pixels apart, alternately 1 pixel back and forward.
    const Point b{-6 + float(k) * 3, float(k % 2) * 2 - 1};
    p.Lit(p.Poly({{b.x - 1.3f, b.y}, {b.x, b.y - h}, {b.x + 1.3f, b.y}}), Rgb(0xD8DCE4));
  }
  Outline(c, Rgb(0x181418));
  return c;
}

Canvas RuneTrap(int frame, Colour glow, bool clock) {
  Canvas c(32, 32);
  Plate(c, Rgb(0x4A4458));
  // The pulse for frames 0 to 3 is 0.55, 1.0, 0.55, 0.1, and sets the alpha of both rings and the
  // marks.
  const float pulse = 0.55f + 0.45f * std::sin(float(frame) * kPi / 2);
  for (float r : {10.0f, 6.0f}) {
    Fill(c, [=](float x, float y) {
      const float dx = x - 16, dy = (y - 16) * 2;
      return std::fabs(std::sqrt(dx * dx + dy * dy) - r) - 0.7f;
    }, paint::Solid(WithAlpha(glow, pulse)), 1);
  }
  const Painter p(c, 16, 16, 1, true);
  if (clock) {
    // The clock hand turns 90° per frame on a 5 by 2.5 ellipse, so four frames make a full turn.
    const float a = float(frame) * kPi / 2;
    p.Flat(p.Capsule({0, 0}, {std::cos(a) * 5, std::sin(a) * 2.5f}, 0.6f, 0.5f), WithAlpha(Lighten(glow, 0.6f), pulse));
  } else {
    for (int k = 0; k < 3; ++k) {
      // Three sparks rise 2 pixels per frame and wrap within 8. Frame 0 puts them at -2, -5, -8;
      // frame 1 at -4, -7, -2.
      const float y = -2 - std::fmod(float(frame) * 2 + float(k) * 3, 8.0f);
      p.Flat(p.Capsule({-3 + float(k) * 3, y}, {-3 + float(k) * 3, y - 1.5f}, 0.6f, 0.9f), WithAlpha(Lighten(glow, 0.5f), pulse));
    }
  }
  return c;
}

Canvas Warp(int frame) {
  Canvas c(32, 32);
  for (int arm = 0; arm < 4; ++arm) {
    for (int k = 0; k < 12; ++k) {
      // f runs 0 to 1 along each arm. Angles turn π/4 per frame, the arms are π/2 apart, and each
      // arm curls 3 radians inward.
      const float f = float(k) / 11, a = float(frame) * kPi / 4 + float(arm) * kPi / 2 + f * 3.0f;
      // The radius shrinks from 11 to 2.2 along the arm while dots shrink from 1.6 to 0.6.
      // Vertical offsets are halved to lie flat on the floor.
      const float r = 11 * (1 - f * 0.8f);
      Fill(c, shape::Circle(16 + std::cos(a) * r, 16 + std::sin(a) * r * 0.5f, 1.6f - f),
           WithAlpha(Mix(Rgb(0x60E0FF), Rgb(0xE0A0FF), f), 0.9f), 1);
    }
  }
  Fill(c, shape::Ellipse(16, 16, 3, 1.5f), paint::Solid(Rgb(0xFFFFFF, 0.9f)), 1);
  return c;
}

Canvas RegenPoint(int frame) {
  Canvas c(32, 48);
  // For h = 48 the cell point is row 40, so the gem's base stands on it.
  const Painter p(c, 16, 40, 1, false);
  p.Lit(p.Poly({{-7, -2}, {0, -6}, {7, -2}, {0, 2}}), Rgb(0x8A8478));
  // The gem bobs 0, 1.5, 0, -1.5 pixels over the four frames.
  const float bob = std::sin(float(frame) * kPi / 2) * 1.5f;
  p.Lit(p.Poly({{0, -24 + bob}, {4, -15 + bob}, {0, -7 + bob}, {-4, -15 + bob}}), Rgb(0x60E890));
  p.Flat(p.Poly({{0, -22 + bob}, {1.5f, -16 + bob}, {0, -12 + bob}}), Rgb(0xE0FFE8));
  Outline(c, Rgb(0x0C2A18));
  // The glow is drawn after the outline and strengthens on odd frames (0.5 then 0.7).
  Glow(c, Rgb(0x60FF90), 2, 0.5f + 0.2f * float(frame % 2));
  return c;
}

Canvas Chest(int frame) {
  Canvas c(32, 40);
  const Painter p(c, 16, 32, 1, false);
  p.Flat(p.Ellipse({0, -0.5f}, 9, 2.6f), Rgb(0x1E1A2A, 0.35f));
  // Frame 2 is a stone block and frame 3 a crate. Frames 0 and 1 are the wooden chest: 1 closed
  // with a lock, 0 opened.
  if (frame == 2) {
    // A standing stone block.
    p.Lit(p.Poly({{-9, -4}, {0, -8}, {9, -4}, {0, 0}}), Rgb(0x9A968C));
    p.Lit(p.Poly({{-9, -16}, {0, -20}, {9, -16}, {0, -12}}), Rgb(0xC8C4BA));
    p.Lit(p.Poly({{-9, -16}, {0, -12}, {0, 0}, {-9, -4}}), Rgb(0xA8A49A));
    p.Lit(p.Poly({{0, -12}, {9, -16}, {9, -4}, {0, 0}}), Rgb(0x88847A));
  } else if (frame == 3) {
    p.Lit(p.Poly({{-8, -13}, {0, -17}, {8, -13}, {0, -9}}), Rgb(0xD8A868));
    p.Lit(p.Poly({{-8, -13}, {0, -9}, {0, 0}, {-8, -4}}), Rgb(0xB08040));
    p.Lit(p.Poly({{0, -9}, {8, -13}, {8, -4}, {0, 0}}), Rgb(0x906830));
  } else {
    const Colour wood = Rgb(0xB06A30), band = Rgb(0xE0B040);
    p.Lit(p.Poly({{-9, -9}, {0, -5}, {0, 0}, {-9, -4}}), wood);
    p.Lit(p.Poly({{0, -5}, {9, -9}, {9, -4}, {0, 0}}), Scale(wood, 0.8f));
    if (frame == 1) {
      p.Lit(p.Poly({{-9, -9}, {0, -13}, {9, -9}, {0, -5}}), wood);
      p.Lit(p.Poly({{-9, -9}, {-9, -13}, {0, -17}, {9, -13}, {9, -9}, {0, -13}}), Lighten(wood, 0.15f));
      p.Flat(p.Box({0, -8}, 1.2f, 1.6f), band);
    } else {
      // Open chest: a dark inside, the lid raised on the left half and a gold gleam.
      p.Lit(p.Poly({{-9, -9}, {0, -13}, {9, -9}, {0, -5}}), Rgb(0x301808));
      p.Lit(p.Poly({{-9, -9}, {-9, -19}, {0, -23}, {0, -13}}), Lighten(wood, 0.1f));
      p.Flat(p.Circle({1, -10}, 2.2f), Rgb(0xFFE070, 0.9f));
    }
    // The front band is drawn on both chest frames, after the lid.
    p.Flat(p.Capsule({-9, -6.5f}, {0, -2.5f}, 0.5f, 0.5f), band);
  }
  Outline(c, Rgb(0x1A1008));
  return c;
}

Canvas Stairs(int frame) {
  Canvas c(32, 32);
  const Painter p(c, 16, 16, 1, false);
  p.Lit(p.Poly({{-12, 0}, {0, -6}, {12, 0}, {0, 6}}), Rgb(0x8A8478));
  // Frames 0 and 3 are a covered hole, with a wooden (0) or stone (3) lid crossed by a crack.
  // Frames 1 and 2 show the dark opening with steps.
  if (frame == 0 || frame == 3) {
    p.Lit(p.Poly({{-8, 0}, {0, -4}, {8, 0}, {0, 4}}), frame == 0 ? Rgb(0x8A5A30) : Rgb(0x5A5048));
    p.Flat(p.Capsule({-5, 1.5f}, {4, -3}, 0.4f, 0.4f), Rgb(0x3A2410));
  } else {
    p.Flat(p.Poly({{-8, 0}, {0, -4}, {8, 0}, {0, 4}}), Rgb(0x100C14));
    for (int k = 0; k < 3; ++k) {
      // Each step is 25% smaller and 0.8 pixel lower than the one above it.
      const float s = 1 - float(k) * 0.25f;
      p.Flat(p.Poly({{-7 * s, float(k) * 0.8f}, {0, -3.5f * s + float(k) * 0.8f}, {1.5f * s, -2.8f * s + float(k) * 0.8f},
                     {-5.5f * s, 0.7f + float(k) * 0.8f}}),
             Rgb(0x9A9488));
    }
    if (frame == 1) {
      // Only frame 1 adds the glow and an upward arrow.
      Glow(c, Rgb(0xFFF0A0), 2, 0.9f);
      p.Flat(p.Poly({{0, -14}, {3, -9}, {1, -9}, {1, -6}, {-1, -6}, {-1, -9}, {-3, -9}}), Rgb(0xFFE060));
    }
  }
  Outline(c, Rgb(0x141018));
  return c;
}

Canvas Bridge(int frame) {
  Canvas c(32, 32);
  const Painter p(c, 16, 16, 1, false);
  // Frame 0 sits 4 pixels lower and is faded at the end. Frame 3 uses darker wood, and frame 2 has
  // a hole in the deck.
  const float lift = frame == 0 ? 4 : 0;
  const Colour wood = frame == 3 ? Rgb(0x7A5A3A) : Rgb(0xB07A40);
  p.Lit(p.Poly({{-15, lift}, {0, -7.5f + lift}, {15, lift}, {0, 7.5f + lift}}), wood);
  // The same diamond again, kept as a shape so the planks can be clipped to it.
  const Sdf deck = p.Poly({{-15, lift}, {0, -7.5f + lift}, {15, lift}, {0, 7.5f + lift}});
  // Seven plank seams, each offset by (3.6, 1.8).
  for (int k = -3; k <= 3; ++k)
    p.Flat(shape::Intersect(deck, p.Capsule({float(k) * 3.6f - 7.5f, -3.8f + float(k) * 1.8f + lift}, {float(k) * 3.6f + 7.5f, 3.8f + float(k) * 1.8f + lift}, 0.3f, 0.3f)),
           Scale(wood, 0.65f));
  // The deck's left and right edges, darker than the top. They are drawn after the seams, so the
  // seams stay on the deck.
  p.Lit(p.Poly({{-15, lift}, {0, 7.5f + lift}, {0, 10.5f + lift}, {-15, 3 + lift}}), Scale(wood, 0.8f));
  p.Lit(p.Poly({{0, 7.5f + lift}, {15, lift}, {15, 3 + lift}, {0, 10.5f + lift}}), Scale(wood, 0.65f));
  if (frame == 2) p.Flat(p.Poly({{2, -6}, {8, -3}, {4, 2}, {-1, -1}}), Rgb(0x100C14));
  if (frame == 0) Fade(c, 0.6f);
  Outline(c, Rgb(0x1A1008));
  return c;
}

Canvas LaserEmitter(int frame) {
  Canvas c(32, 48);
  const Painter p(c, 16, 40, 1, false);
  p.Lit(p.Poly({{-6, -2}, {0, -5}, {6, -2}, {0, 1}}), Rgb(0x505868));
  p.Lit(p.Box({0, -9}, 3.2f, 7), Rgb(0x687080));
  p.Lit(p.Poly({{0, -24}, {3.5f, -18}, {0, -13}, {-3.5f, -18}}), Rgb(0xFF4050));
  // A short beam toward the field: down-right for a column, down-left for a row.
  const float dir = frame == 0 ? 1.0f : -1.0f;
  // Frame 0 aims right (dir 1); frame 1 and any other aim left. The wide beam is drawn first and
  // the thin white core over it.
  p.Flat(p.Capsule({0, -18}, {dir * 16, -10}, 1.0f, 0.6f), Rgb(0xFF8090, 0.85f));
  p.Flat(p.Capsule({0, -18}, {dir * 16, -10}, 0.4f, 0.3f), Rgb(0xFFF0F0));
  Outline(c, Rgb(0x181018));
  return c;
}

Canvas Torch(int frame) {
  Canvas c(32, 48);
  const Painter p(c, 16, 38, 1, false);
  p.Flat(p.Ellipse({0, -0.5f}, 5, 1.8f), Rgb(0x1E1A2A, 0.35f));
  p.Lit(p.Capsule({0, 0}, {0, -16}, 1.6f, 1.2f), Rgb(0x7A5030));
  p.Lit(p.Poly({{-4, -19}, {4, -19}, {2.5f, -15}, {-2.5f, -15}}), Rgb(0x606870));
  // Frame 0 is a dry unlit torch, 1 a wet unlit one, 2 burning and 3 doused. Frames 1 and 3 both
  // add the drops.
  const bool wet = frame == 1 || frame == 3;
  if (frame >= 2) {
    if (frame == 2) {
      p.Flat(p.Capsule({0.5f, -30}, {0, -20}, 0.6f, 3.6f), Rgb(0xFF7020));
      p.Flat(p.Capsule({0.3f, -26}, {0, -20}, 0.4f, 2.2f), Rgb(0xFFE070));
    } else {
      // Doused while burning: embers and steam.
      p.Flat(p.Ellipse({0, -20}, 3, 1.2f), Rgb(0xE05020));
      for (int k = 0; k < 3; ++k) p.Flat(p.Circle({-2 + float(k) * 2, -25 - float(k) * 3}, 1.8f), Rgb(0xE8F0F8, 0.6f));
    }
  } else {
    p.Flat(p.Ellipse({0, -20}, 3, 1.2f), Rgb(0x3A3030));
  }
  if (wet) {
    for (int k = 0; k < 3; ++k) p.Flat(p.Capsule({-3 + float(k) * 3, -14 + float(k) * 3}, {-3 + float(k) * 3, -12 + float(k) * 3}, 0.4f, 0.7f), Rgb(0x70B8F8));
  }
  Outline(c, Rgb(0x1A1010));
  // The glow goes on after the outline and only while burning.
  if (frame == 2) Glow(c, Rgb(0xFFA040), 3, 0.8f);
  return c;
}

Canvas Switch(int frame) {
  Canvas c(32, 32);
  const Painter p(c, 16, 20, 1, false);
  // Frames 0 and 1 are blue, 2 and 3 red. Odd frames are switched on.
  const bool red = frame >= 2, on = frame % 2 == 1;
  p.Lit(p.Poly({{-8, 0}, {0, -4}, {8, 0}, {0, 4}}), Rgb(0x6A6478));
  p.Lit(p.Poly({{-8, 0}, {0, 4}, {0, 6}, {-8, 2}}), Rgb(0x4A4458));
  p.Lit(p.Poly({{0, 4}, {8, 0}, {8, 2}, {0, 6}}), Rgb(0x3A3448));
  const Colour knob = red ? Rgb(0xE03838) : Rgb(0x3888E8);
  // The lever tilts 0.7 radian to one side of -π/2 when on and to the other when off.
  const float a = on ? -kPi / 2 + 0.7f : -kPi / 2 - 0.7f;
  p.Lit(p.Capsule({0, 0}, Polar(a, 10), 0.9f, 0.9f), Rgb(0xA0A8B8));
  p.Lit(p.Circle(Polar(a, 10), 2.2f), on ? Lighten(knob, 0.4f) : knob);
  Outline(c, Rgb(0x141018));
  // Only the on frames glow, in the knob's colour.
  if (on) Glow(c, knob, 2, 0.7f);
  return c;
}

Canvas Faucet(int frame) {
  Canvas c(32, 48);
  const Painter p(c, 16, 40, 1, false);
  // Frames 0 and 2 hold only the water or the drip, and frames 1 and 3 only the faucet.
  if (frame == 0 || frame == 2) {
    // The water (0) or a dry drip (2).
    if (frame == 0) {
      p.Flat(p.Capsule({4, -26}, {4, -2}, 2.2f, 2.6f), Rgb(0x58A8F0, 0.85f));
      p.Flat(p.Capsule({3.4f, -24}, {3.4f, -4}, 0.6f, 0.6f), Rgb(0xE0F4FF));
      p.Flat(p.Ellipse({4, -1}, 7, 2.4f), Rgb(0x80C0F8, 0.8f));
    } else {
      p.Flat(p.Capsule({4, -22}, {4, -20.5f}, 0.6f, 0.9f), Rgb(0x80C0F8));
      p.Flat(p.Ellipse({4, -1}, 3, 1), Rgb(0x80C0F8, 0.5f));
    }
  } else {
    // The faucet: a pipe from the wall, its valve green (open, 1) or red (closed, 3).
    p.Lit(p.Box({-5, -18}, 3, 14), Rgb(0x807868));
    p.Lit(p.Capsule({-4, -28}, {4, -28}, 1.8f, 1.8f), Rgb(0xB8C0C8));
    p.Lit(p.Capsule({4, -28}, {4, -25}, 1.8f, 1.6f), Rgb(0xB8C0C8));
    p.Lit(p.Circle({0, -32}, 2.2f), frame == 1 ? Rgb(0x40C050) : Rgb(0xD03030));
    p.Flat(p.Box({0, -32}, 2.8f, 0.5f), Rgb(0xE8E8F0));
  }
  Outline(c, Rgb(0x141820));
  return c;
}

Canvas Pole(int frame) {
  Canvas c(32, 64);
  const Painter p(c, 16, 56, 1, false);
  // The pole grows 10, 20, 30 and 40 pixels over the frames; the 64-high canvas holds the tallest.
  // The flag shows from frame 2 on.
  const float h = 10 + float(frame) * 10;
  p.Flat(p.Ellipse({0, -0.5f}, 6, 2), Rgb(0x1E1A2A, 0.35f));
  p.Lit(p.Capsule({0, 0}, {0, -h}, 1.4f, 1.2f), Rgb(0xB8B0A0));
  p.Lit(p.Circle({0, -h - 1.5f}, 2.2f), Rgb(0xF0C040));
  if (frame >= 2) p.Lit(p.Poly({{1, -h + 1}, {12, -h + 3}, {1, -h + 8}}), Rgb(0xD03040));
  Outline(c, Rgb(0x141018));
  return c;
}

Canvas Darkness(int frame) {
  Canvas c(32, 48);
  // Eight frames at π/4 each make one full turn.
  const float turn = float(frame) * kPi / 4;
  for (int k = 0; k < 10; ++k) {
    const float a = turn + float(k) * 2 * kPi / 10;
    // Each blob's distance from the centre wobbles between 5 and 9. The vertical spread is
    // squashed to 0.6 and raised 0 to 2 pixels by k % 3.
    const float r = 7 + 2 * std::sin(float(k) * 1.7f + turn);
    const float x = 16 + std::cos(a) * r, y = 26 + std::sin(a) * r * 0.6f - float(k % 3);
    Fill(c, shape::Circle(x, y, 4.0f), paint::Radial(x, y, 4, Rgb(0x3A2050, 0.85f), Rgb(0x100818, 0.6f)), 1);
  }
  Fill(c, shape::Circle(16, 26, 6), paint::Radial(16, 26, 6, Rgb(0x080410), Rgb(0x201030)), 1);
  // Two eyes are drawn last, over the dark core.
  for (float dx : {-2.2f, 2.2f}) Fill(c, shape::Ellipse(16 + dx, 25, 1.0f, 1.4f), Rgb(0xE040FF), 1);
  return c;
}

// --- item icons (32 x 32) ---

Canvas Potion(Colour liquid, bool large, bool star) {
  Canvas c(32, 32);
  const Painter p(c, 16, 28, 1, false);
  const float r = large ? 8.5f : 7.0f;
  // The bulb's centre sits r above the origin, so it rests on the icon's bottom row, and large
  // flasks grow upward.
  p.Lit(p.Circle({0, -r}, r), Rgb(0xE0ECF4));
  // The liquid is the bulb inset by 1.2 and clipped by a box to its lower part. It shades from
  // light at 1.5 r up to darker at the base.
  p.Paint(shape::Intersect(p.Circle({0, -r}, r - 1.2f), p.Box({0, -r * 0.7f + 1}, r, r * 0.8f)),
          paint::Vertical(p.Y(-r * 1.5f), Lighten(liquid, 0.3f), p.Y(0), Scale(liquid, 0.8f)));
  // The neck sits just above the bulb's top (2 r), with the cork 3 pixels higher.
  p.Lit(p.Box({0, -2 * r - 2}, 2.4f, 3), Rgb(0xE0ECF4));
  p.Lit(p.Box({0, -2 * r - 5}, 2.8f, 1.4f), Rgb(0xA06A38));
  p.Flat(p.Ellipse({-r * 0.45f, -r * 1.3f}, 1.2f, 2.2f), Rgb(0xFFFFFF, 0.9f));
  // A four-pointed sparkle on the bulb's centre marks the star potions.
  if (star) {
    p.Flat(p.Poly({{0, -r - 4}, {1.2f, -r - 1.2f}, {4, -r}, {1.2f, -r + 1.2f}, {0, -r + 4}, {-1.2f, -r + 1.2f}, {-4, -r},
                   {-1.2f, -r - 1.2f}}),
           Rgb(0xFFF8D0));
  }
  Outline(c, Rgb(0x141828));
  return c;
}

Canvas Amulet() {
  Canvas c(32, 32);
  const Painter p(c, 16, 28, 1, false);
  // Two chain lines meet at the pendant's top centre (0,-18).
  p.Flat(p.Capsule({-7, -24}, {0, -18}, 0.6f, 0.6f), Rgb(0xE0B040));
  p.Flat(p.Capsule({7, -24}, {0, -18}, 0.6f, 0.6f), Rgb(0xE0B040));
  p.Lit(p.Poly({{-8, -18}, {8, -18}, {7, -8}, {0, -1}, {-7, -8}}), Rgb(0xC8CCD8));
  p.Lit(p.Poly({{-5, -16}, {5, -16}, {4.4f, -9}, {0, -4.5f}, {-4.4f, -9}}), Rgb(0x3860C8));
  p.Lit(p.Circle({0, -11}, 2), Rgb(0xF0D040));
  Outline(c, Rgb(0x141828));
  return c;
}

}  // namespace

// Neither lookup checks the index, so `ground` must name one of the five table entries.
Canvas FloorTile(GroundKind ground, int n) { return Tile(kGrounds[int(ground)], n); }
const char* FloorTileFile(GroundKind ground) { return kGrounds[int(ground)].file; }

void DrawMapPictures(PictureWriter& out) {
  for (const Ground& g : kGrounds) {
    std::vector<Canvas> tiles;
    // Tile n is placed n-th in the sheet, in order 0 to 15.
    for (int n = 0; n < 16; ++n) tiles.push_back(Tile(g, n));
    out.WriteImage(g.file, Sheet(tiles, 8));
  }
  std::vector<Canvas> nature, ruins, backdrops, marks;
  // Decorations, backdrops and marks each draw pictures 0 to 7. Backdrop needs n below 8, and the
  // other switches send 7 to their default case.
  for (int n = 0; n < 8; ++n) {
    nature.push_back(Decoration(true, n));
    ruins.push_back(Decoration(false, n));
    backdrops.push_back(Backdrop(n));
    marks.push_back(GroundMark(n));
  }
  out.WriteImage("map/deco_nature.png", Sheet(nature, 8));
  out.WriteImage("map/deco_ruins.png", Sheet(ruins, 8));
  out.WriteImage("map/backdrop.png", Sheet(backdrops, 8));
  out.WriteImage("map/ground_marks.png", Sheet(marks, 8));

  // Draws frames 0 to 3 in order into one sheet. It takes a plain function pointer, which the
  // capture-less lambdas below convert to.
  auto four = [&](const char* name, Canvas (*draw)(int)) {
    std::vector<Canvas> frames;
    for (int f = 0; f < 4; ++f) frames.push_back(draw(f));
    out.WriteImage(name, Sheet(frames, 4));
  };
  four("effect/trap_itai.png", PainTrap);
  four("effect/trap_MP.png", [](int f) { return RuneTrap(f, Rgb(0x6090FF), false); });
  four("effect/trap_stop.png", [](int f) { return RuneTrap(f, Rgb(0xB0C8E0), true); });
  four("effect/warp.png", Warp);
  four("effect/item_regene.png", RegenPoint);
  four("obj\\obj_2.png", Chest);
  four("obj/vesk_map_obj_steps.png", Stairs);
  four("obj/vesk_map_obj_bridge.png", Bridge);
  four("obj/vesk_map_obj_torch.png", Torch);
  four("obj/vesk_map_obj_switch.png", Switch);
  four("obj/vesk_map_obj_jaguchi.png", Faucet);
  four("obj/vesk_map_obj_pole.png", Pole);
  // The laser emitter has only two frames, right-aimed then left-aimed.
  out.WriteImage("trap/vesk_map_obj_laser.png", Sheet({LaserEmitter(0), LaserEmitter(1)}, 2));
  std::vector<Canvas> dark;
  // Darkness is the only eight-frame animation, one full turn.
  for (int f = 0; f < 8; ++f) dark.push_back(Darkness(f));
  out.WriteImage("obj/vesk_map_obj_darkness.png", Sheet(dark, 8));

  // Seven icons in this order: red small and large, blue small and large, the two large star
  // potions, then the amulet.
  out.WriteImage("obj/items.png",
                 Sheet({Potion(Rgb(0xE03838), false, false), Potion(Rgb(0xE03838), true, false),
                        Potion(Rgb(0x3870E8), false, false), Potion(Rgb(0x3870E8), true, false),
                        Potion(Rgb(0x9848D8), true, true), Potion(Rgb(0xF0B830), true, true), Amulet()},
                       7));
}

}  // namespace sampledata
