// Scenes: the stage and menu backgrounds, the intro's logo, title strips and title
// picture, and the bonus pictures of the gallery.
//
// Backgrounds are painted landscapes kept soft and a little dark, so the field drawn over
// them reads first: a sky gradient, noise clouds, ridges of hills or mountains in layers
// that fade with distance, silhouettes (trees, a castle, pillars), and particles of the
// place (stars, snow, embers, fireflies). The bonus pictures put the characters, drawn
// large with the same body model as their sprites, into such scenes.
#include <cmath>
#include <string>
#include <vector>

#include "tools/sampledata/figures.h"
#include "tools/sampledata/lettering.h"
#include "tools/sampledata/pictures.h"
#include "tools/sampledata/scene_art.h"
#include "tools/sampledata/unit_looks.h"

namespace sampledata {
namespace {

// Every full-screen picture here is 640 by 480; several scenes also write 480 directly as the
// bottom row, so those coordinates assume kH stays 480.
constexpr int kW = 640, kH = 480;

// One colour stop of a vertical gradient: `at` is the fraction of the height from the top (0 the
// first row, 1 the last), `colour` a packed RGB value.
struct Stop {
  float at;
  uint32_t colour;
};

// Paints each row in one colour: it finds the first pair of neighbouring stops that brackets the
// row's t and mixes their colours linearly. Stops must be given in ascending order of `at`.
void Sky(Canvas& c, std::initializer_list<Stop> stops) {
  const std::vector<Stop> s(stops);
  for (int y = 0; y < c.height(); ++y) {
    // The first row gives t = 0 and the last gives t = 1, so stops at 0 and 1 cover every row.
    const float t = float(y) / float(c.height() - 1);
    // Kept when no pair of stops brackets t.
    Colour col = Rgb(s.back().colour);
    for (size_t i = 0; i + 1 < s.size(); ++i) {
      if (t >= s[i].at && t <= s[i + 1].at) {
        // Example: with stops {0, A}, {0.55, B}, {1, C} on 480 rows, row 240 has t ≈ 0.501 and
        // gets A mixed about 0.91 of the way toward B.
        col = Mix(Rgb(s[i].colour), Rgb(s[i + 1].colour), (t - s[i].at) / (s[i + 1].at - s[i].at));
        break;
      }
    }
    for (int x = 0; x < c.width(); ++x) c.At(x, y) = col;
  }
}

// Soft noise clouds in a band of rows.
void Clouds(Canvas& c, float top, float bottom, Colour col, float cover, uint32_t seed, float stretch = 3) {
  // band is sin(pi × position across the band): 0 at top and bottom and 1 in the middle, so clouds
  // thin out toward both edges instead of ending in a hard line.
  for (int y = int(top); y < int(bottom); ++y) {
    const float band = std::sin((float(y) - top) / (bottom - top) * kPi);
    for (int x = 0; x < c.width(); ++x) {
      // One noise unit spans 60 × stretch / 3 pixels across and 22 rows down. The default stretch
      // 3 gives 60 pixels; stretch 5 gives 100, for wider, flatter clouds.
      const float n = FractalNoise(float(x) / (60 * stretch / 3), float(y) / 22, seed, 5);
      // Noise below 1 - cover shows nothing, and noise 0.25 above that is fully opaque. With cover
      // 0.45, values under 0.55 are clear and values over 0.8 are solid, so a larger cover fills
      // more of the sky.
      const float a = SmoothStep(1 - cover, 1 - cover + 0.25f, n) * band;
      // The colour's own alpha caps the opacity, so Rgb(..., 0.35f) never paints stronger than
      // 35%.
      if (a > 0) c.Blend(x, y, col, a * col.a);
    }
  }
}

// A ridge of hills or mountains: everything below the noise line, shaded downward.
void Ridge(Canvas& c, float base, float amplitude, float scale, uint32_t seed, Colour top, Colour bottom,
           float sharp = 0) {
  // Each column takes one noise value, which sets the height of the ridge line; the column is then
  // painted from that line down to the bottom row.
  for (int x = 0; x < c.width(); ++x) {
    // Peaks fold the noise; fewer octaves keep their flanks smooth.
    float n = FractalNoise(float(x) / scale, 0.5f, seed, sharp > 0 ? 3 : 5);
    // Folding makes n = 0.5 the highest point, and 0 or 1 drop to 1 - sharp. With sharp = 1, the
    // smooth noise becomes crested peaks with creases at their tops.
    if (sharp > 0) n = 1 - std::fabs(n * 2 - 1) * sharp;
    // Example: base 300 and amplitude 90 with n = 0.5 put the ridge line at row 255; n = 1 would
    // give 210.
    const int ridge = int(base - amplitude * n);
    // Clamped at row 0, so a ridge reaching above the canvas still fills from the top.
    for (int y = std::max(0, ridge); y < c.height(); ++y) {
      // The divisor is the distance from the highest possible ridge line to the bottom (480 - 300
      // + 90 = 270 for the meadow's far ridge). A column whose line is at 255 therefore ends about
      // 0.83 of the way to `bottom`, and only the highest possible peak reaches it fully.
      c.Blend(x, y, Mix(top, bottom, Clamp01(float(y - ridge) / (float(c.height()) - base + amplitude))));
    }
  }
}

void Stars(Canvas& c, int count, float maxY, uint32_t seed) {
  Rng rng(seed);
  for (int i = 0; i < count; ++i) {
    const float x = rng.Range(0, float(c.width())), y = rng.Range(0, maxY), r = rng.Range(0.4f, 1.3f);
    Fill(c, x - 3, y - 3, x + 3, y + 3, shape::Circle(x, y, r), Rgb(0xF8F4E0, rng.Range(0.4f, 1.0f)), 1);
  }
}

void Moon(Canvas& c, float x, float y, float r, Colour col) {
  Fill(c, shape::Circle(x, y, r * 3), paint::Radial(x, y, r * 3, WithAlpha(col, 0.35f), WithAlpha(col, 0)), 1);
  Fill(c, shape::Circle(x, y, r), paint::Radial(x - r * 0.3f, y - r * 0.3f, r * 1.3f, Lighten(col, 0.6f), col), 1);
}

// Dots are scattered across the full width and between rows y0 and y1, with radii from size/2 to
// size and opacity from half to all of col.a. The bounds passed to Fill stay 2 pixels outside each
// dot.
void Particles(Canvas& c, int count, float y0, float y1, Colour col, float size, uint32_t seed) {
  Rng rng(seed);
  for (int i = 0; i < count; ++i) {
    const float x = rng.Range(0, float(c.width())), y = rng.Range(y0, y1), r = rng.Range(size * 0.5f, size);
    Fill(c, x - r - 2, y - r - 2, x + r + 2, y + r + 2, shape::Circle(x, y, r), WithAlpha(col, col.a * rng.Range(0.5f, 1)), 1);
  }
}

// Trees as silhouettes along a line.
void TreeLine(Canvas& c, float y, float height, Colour col, uint32_t seed, bool pines) {
  Rng rng(seed);
  // Starts 10 pixels left of the canvas and runs to 10 past the right edge, so trees at the edges
  // are cut off rather than missing. Steps of 10 to 22 pixels let crowns overlap.
  for (float x = -10; x < float(c.width()) + 10; x += rng.Range(10, 22)) {
    // Each tree gets a height of 0.6 to 1.2 × `height`. Pines are triangles 0.32 h to each side;
    // other trees have a trunk to half height and a round crown of radius 0.45 h, centred at 0.65
    // h.
    const float h = height * rng.Range(0.6f, 1.2f), w = h * (pines ? 0.32f : 0.45f);
    if (pines) {
      Fill(c, shape::Polygon({x - w, y, x, y - h, x + w, y}), col, 1);
    } else {
      Fill(c, shape::Capsule(x, y, x, y - h * 0.5f, 2, 2), col, 1);
      Fill(c, shape::Circle(x, y - h * 0.65f, w), col, 1);
    }
  }
  // A box centred 40 rows below the line with a half-height of 40 covers rows y to y + 80 across
  // the whole width. This fills the ground beneath the trees in the same colour.
  Fill(c, shape::Box(float(c.width()) / 2, y + 40, float(c.width()), 40), col);
}

// Drawn around a centre x, standing on row `base`, with every size multiplied by s.
void Castle(Canvas& c, float x, float base, float s, Colour col, Colour windows) {
  // Each tower is a body w wide rising h above base, a pointed roof 1.1 w tall that overhangs 2 s
  // on each side, and two windows 5 s apart, starting 0.6 w below the roof line.
  auto tower = [&](float cx, float w, float h) {
    Fill(c, shape::Box(cx, base - h / 2, w / 2, h / 2), col, 1);
    Fill(c, shape::Polygon({cx - w / 2 - 2 * s, base - h, cx, base - h - w * 1.1f, cx + w / 2 + 2 * s, base - h}), col, 1);
    for (int k = 0; k < 2; ++k)
      Fill(c, shape::Box(cx, base - h + w * 0.6f + float(k) * 5 * s, 1.2f * s, 1.8f * s), windows, 1);
  };
  // The curtain wall is 100 s wide and 40 s tall. Nine merlons spaced 11 s apart sit on its top
  // edge.
  Fill(c, shape::Box(x, base - 20 * s, 50 * s, 20 * s), col, 1);
  for (int k = -4; k <= 4; ++k) Fill(c, shape::Box(x + float(k) * 11 * s, base - 41 * s, 3 * s, 2.5f * s), col, 1);
  tower(x - 50 * s, 16 * s, 60 * s);
  tower(x + 50 * s, 16 * s, 60 * s);
  // The keep is drawn third, so the inner towers drawn after it overlap its flanks.
  tower(x, 22 * s, 85 * s);
  tower(x - 24 * s, 12 * s, 48 * s);
  tower(x + 24 * s, 12 * s, 48 * s);
  // The gate, in the window colour, at the foot of the wall.
  Fill(c, shape::Box(x, base - 8 * s, 7 * s, 8 * s, 6 * s), windows, 1);
}

void Vignette(Canvas& c, float strength) {
  const float cx = float(c.width()) / 2, cy = float(c.height()) / 2;
  for (int y = 0; y < c.height(); ++y) {
    for (int x = 0; x < c.width(); ++x) {
      // dx and dy are -1 to 1 from the centre to the edges. Darkening begins where dx² + dy²
      // passes 0.35 and reaches full strength at 1.6. An edge midpoint (1.0) gets 0.52 × strength,
      // and every corner (2.0) gets the full strength.
      const float dx = (float(x) - cx) / cx, dy = (float(y) - cy) / cy;
      const float v = Clamp01((dx * dx + dy * dy - 0.35f) * 0.8f) * strength;
      c.Blend(x, y, Rgb(0x080610), v);
    }
  }
}

// The title lettering of the game's name.
void TitleLogo(Canvas& c, float cx, float top, float cell) {
  DisplayStyle style;
  style.cell = cell;
  style.weight = 0.62f;
  // The gradient runs from the top of the lettering to seven cells below it. Outline width, shadow
  // offset and the rest are all proportional to `cell`, so the logo scales as a whole.
  style.fill = paint::Vertical(top, Rgb(0xFFF4C0), top + 7 * cell, Rgb(0xD88A20));
  style.outline = Rgb(0x241020);
  style.outlineWidth = cell * 0.45f;
  style.shadow = Rgb(0x000000, 0.5f);
  style.shadowDx = cell * 0.5f, style.shadowDy = cell * 0.6f;
  style.italic = 0.08f;
  DrawDisplayText(c, cx, top, "Corvane", style);
}

// A raven's wing: the emblem over the logo.
void Wing(Canvas& c, float cx, float cy, float s, Colour col) {
  for (int k = 0; k < 6; ++k) {
    // Six feathers, fanned from -2.6 to -1.5 radians, pointing up and to the left; each is 3 s
    // shorter, from 34 s down to 19 s.
    const float a = -2.6f + float(k) * 0.22f, len = (34 - float(k) * 3) * s;
    Fill(c, shape::Capsule(cx, cy, cx + std::cos(a) * len, cy + std::sin(a) * len, 3.2f * s, 1.2f * s), col, 1);
    // Negating the cosine mirrors each feather across the vertical through cx, making the right
    // half of the wing.
    Fill(c, shape::Capsule(cx, cy, cx - std::cos(a) * len, cy + std::sin(a) * len, 3.2f * s, 1.2f * s), col, 1);
  }
  Fill(c, shape::Circle(cx, cy - 2 * s, 5 * s), col, 1);
}

// --- backgrounds ---

Canvas Meadow() {
  // Layers are painted back to front. The farther ridge is lighter and bluer, the tree line sits
  // between ridges so the nearer one hides the trunks, and the vignette comes last so that it
  // darkens everything.
  Canvas c(kW, kH);
  Sky(c, {{0, 0x5A9AE0}, {0.55f, 0xB8DCF8}, {1, 0xE8F4F0}});
  Clouds(c, 20, 220, Rgb(0xFFFFFF, 0.85f), 0.45f, 11);
  Ridge(c, 300, 90, 260, 12, Rgb(0x8AAEC0), Rgb(0xA8C8C8));
  Ridge(c, 350, 60, 180, 13, Rgb(0x6A9A70), Rgb(0x5A8A50));
  TreeLine(c, 370, 30, Rgb(0x3E7040), 14, false);
  Ridge(c, 420, 40, 140, 15, Rgb(0x4A8A3A), Rgb(0x2A5A24));
  // Sixty dots kept to the bottom 80 rows, over the nearest ridge.
  Particles(c, 60, 400, 480, Rgb(0xF8E860, 0.8f), 1.8f, 16);
  Vignette(c, 0.35f);
  return c;
}

Canvas Forest() {
  Canvas c(kW, kH);
  Sky(c, {{0, 0x142838}, {0.6f, 0x3A6A68}, {1, 0x7AA890}});
  Moon(c, 480, 90, 26, Rgb(0xE8F0D0));
  Clouds(c, 140, 300, Rgb(0xC8E8E0, 0.35f), 0.5f, 21, 5);
  // Three pine lines, each lower, taller and darker than the one behind, painted from far to near.
  TreeLine(c, 320, 90, Rgb(0x1E4A44), 22, true);
  TreeLine(c, 380, 120, Rgb(0x123430), 23, true);
  TreeLine(c, 450, 150, Rgb(0x0A1E1C), 24, true);
  Particles(c, 70, 200, 470, Rgb(0xE8FF80, 0.9f), 1.8f, 25);
  Vignette(c, 0.45f);
  return c;
}

Canvas SnowPeaks() {
  Canvas c(kW, kH);
  Sky(c, {{0, 0x7090C0}, {0.5f, 0xB8D0E8}, {1, 0xF0F6FC}});
  Clouds(c, 30, 200, Rgb(0xF8FCFF, 0.7f), 0.5f, 31);
  // Both ridges use sharp = 1 for crested peaks. The far one is white at its ridge line and shades
  // to blue toward the bottom.
  Ridge(c, 330, 200, 160, 32, Rgb(0xF4F8FF), Rgb(0x9AB4D0), 1.0f);
  Ridge(c, 390, 120, 120, 33, Rgb(0xE0ECF8), Rgb(0x7896B8), 1.0f);
  TreeLine(c, 430, 40, Rgb(0x2A4A58), 34, true);
  // 260 flakes over the full height, painted after the trees so the snow falls in front of them.
  Particles(c, 260, 0, 480, Rgb(0xFFFFFF, 0.9f), 2.0f, 35);
  Vignette(c, 0.3f);
  return c;
}

Canvas Volcano() {
  Canvas c(kW, kH);
  Sky(c, {{0, 0x200810}, {0.5f, 0x6A1A18}, {1, 0xE05820}});
  Clouds(c, 10, 240, Rgb(0x381010, 0.7f), 0.55f, 41, 4);
  // The lava flow is painted after the far mountain and before the near ridge, so the near ridge
  // covers its foot at row 420.
  Ridge(c, 320, 180, 200, 42, Rgb(0x3A2020), Rgb(0x501810), 0.9f);
  // A lava flow down the mountain's flank.
  Fill(c, shape::Capsule(300, 170, 360, 420, 3, 18), paint::Vertical(170, Rgb(0xFFD060, 0.9f), 420, Rgb(0xE03010, 0.8f)), 1);
  Ridge(c, 420, 60, 110, 43, Rgb(0x1E1014), Rgb(0x2A0C0C));
  Particles(c, 120, 100, 470, Rgb(0xFFA040, 0.9f), 1.8f, 44);
  Vignette(c, 0.4f);
  return c;
}

Canvas NightCastle() {
  Canvas c(kW, kH);
  Sky(c, {{0, 0x080820}, {0.6f, 0x302050}, {1, 0x604070}});
  // Stars are kept to the top 300 rows; the ridges and castle cover most of the space below.
  Stars(c, 220, 300, 51);
  Moon(c, 120, 90, 30, Rgb(0xF0E8C8));
  Clouds(c, 120, 280, Rgb(0x504878, 0.5f), 0.45f, 52, 5);
  Ridge(c, 380, 50, 220, 53, Rgb(0x1C1630), Rgb(0x140E20));
  Castle(c, 450, 340, 1.4f, Rgb(0x120C20), Rgb(0xF0C060));
  Ridge(c, 440, 30, 120, 54, Rgb(0x0C0814), Rgb(0x080610));
  Vignette(c, 0.4f);
  return c;
}

Canvas ThroneHall() {
  Canvas c(kW, kH);
  Sky(c, {{0, 0x180810}, {0.5f, 0x3A1420}, {1, 0x200A10}});
  // Light falling through high windows.
  for (int k = 0; k < 4; ++k) {
    const float x = 100 + float(k) * 150;
    Fill(c, shape::Polygon({x - 14, 0, x + 14, 0, x + 60, 480, x + 10, 480}),
         paint::Vertical(0, Rgb(0xFFE0A0, 0.25f), 480, Rgb(0xFFE0A0, 0.0f)), 1);
    Fill(c, shape::Box(x, 40, 14, 30, 14), Rgb(0xFFE8B0, 0.7f), 1);
  }
  for (int k = 0; k < 5; ++k) {
    // Five pillars at x = 30, 175, 320, 465 and 610. Each carries a capital, a notched red banner
    // and a gold disc.
    const float x = 30 + float(k) * 145;
    Fill(c, shape::Box(x, 250, 20, 250), paint::Vertical(0, Rgb(0x402028), 480, Rgb(0x180810)), 1);
    Fill(c, shape::Box(x, 40, 26, 10), Rgb(0x582A30), 1);
    Fill(c, shape::Polygon({x + 22, 90, x + 52, 90, x + 52, 200, x + 37, 185, x + 22, 200}), Rgb(0x801820), 1);
    Fill(c, shape::Circle(x + 37, 130, 6), Rgb(0xE0B040), 1);
  }
  // A carpet narrowing from the floor back toward row 300.
  Fill(c, shape::Polygon({250, 480, 390, 480, 340, 300, 300, 300}), Rgb(0x701018, 0.7f), 1);
  Vignette(c, 0.5f);
  return c;
}

Canvas MenuBackground() {
  Canvas c(kW, kH);
  Sky(c, {{0, 0x1A2040}, {1, 0x0C1020}});
  // A faint lattice of cell diamonds.
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      // u is near 0 where x/32 + y/16 is an odd integer, so these lines repeat every 64 pixels
      // across and every 32 rows down. v does the same in the other slant, and together they form
      // diamonds.
      const float u = std::fabs(std::fmod(float(x) / 32 + float(y) / 16, 2.0f) - 1);
      // The added 100 keeps the fmod argument positive (x/32 - y/16 can reach -30 here). fmod of a
      // negative value is negative, which would shift this family of lines.
      const float v = std::fabs(std::fmod(float(x) / 32 - float(y) / 16 + 100, 2.0f) - 1);
      if (std::min(u, v) < 0.04f) c.Blend(x, y, Rgb(0x5868A8), 0.25f);
    }
  }
  Clouds(c, 0, 480, Rgb(0x4050A0, 0.25f), 0.5f, 61, 6);
  // Subtracting the inner rounded box from the outer one leaves a gold frame 6 pixels wide, inset
  // 4 pixels from the canvas edges.
  Fill(c, shape::Subtract(shape::Box(320, 240, 316, 236, 12), shape::Box(320, 240, 310, 230, 10)), Rgb(0xC8A048, 0.8f), 1);
  Vignette(c, 0.5f);
  return c;
}

Canvas TitleBackground() {
  Canvas c(kW, kH);
  Sky(c, {{0, 0x281848}, {0.45f, 0xC05868}, {0.75f, 0xF8B860}, {1, 0xF8E0A0}});
  // The sun is drawn before the clouds and ridges so that they pass in front of it.
  Fill(c, shape::Circle(320, 330, 70), paint::Radial(320, 330, 70, Rgb(0xFFF8D0), Rgb(0xF8C060)), 1);
  Clouds(c, 140, 300, Rgb(0x602850, 0.5f), 0.45f, 71, 5);
  Ridge(c, 360, 90, 200, 72, Rgb(0x5A3050), Rgb(0x402040), 0.8f);
  Castle(c, 320, 372, 1.0f, Rgb(0x2A1830), Rgb(0xF8D080));
  Ridge(c, 430, 40, 150, 73, Rgb(0x1E1020), Rgb(0x140A14));
  Vignette(c, 0.35f);
  // The logo is drawn after the vignette, so the lettering is not darkened.
  TitleLogo(c, 320, 44, 9);
  return c;
}

Canvas DragonLair() {
  Canvas c(kW, kH);
  Sky(c, {{0, 0x0C0618}, {0.6f, 0x301848}, {1, 0x502868}});
  Clouds(c, 0, 300, Rgb(0x604080, 0.6f), 0.5f, 81, 4);
  // Lightning.
  Rng rng(82);
  // The lightning is a seeded random walk from (470, 0). Each segment drops 20 to 40 rows and
  // moves up to 20 pixels sideways, until the bolt passes row 260.
  float x = 470, y = 0;
  while (y < 260) {
    const float nx = x + rng.Range(-20, 20), ny = y + rng.Range(20, 40);
    Fill(c, shape::Capsule(x, y, nx, ny, 2.2f, 1.6f), Rgb(0xE8E0FF, 0.9f), 1);
    x = nx, y = ny;
  }
  // Per its declaration, scale 3 gives a square of 288 pixels. It is faded and tinted toward the
  // sky colour, then centred horizontally with its top at row 40.
  Canvas dragon = DragonPicture(0, false, 3.0f);
  Fade(dragon, 0.35f);
  Tint(dragon, Rgb(0x201030), 0.6f);
  c.Paste(dragon, 320 - dragon.width() / 2, 40);
  Ridge(c, 420, 80, 160, 83, Rgb(0x180C24), Rgb(0x0C0614), 0.7f);
  Vignette(c, 0.45f);
  return c;
}

// --- the intro ---

Canvas Logo() {
  // A wing emblem at the top with a gold dot at its joint, the lettering from row 48, and a line
  // of pixel text centred at row 126.
  Canvas c(400, 140);
  Wing(c, 200, 32, 0.9f, Rgb(0x302840));
  Fill(c, shape::Circle(200, 30, 3.5f), Rgb(0xE8C050), 1);
  TitleLogo(c, 200, 48, 8);
  DrawPixelTextCentred(c, 200, 126, "A SAMPLE GAME OF OUR OWN", 1, Rgb(0xC8C0D8), Colour{});
  return c;
}

// Two strips of 15 rows: the first 519 pixels wide, the second 259.
Canvas TitleStrips() {
  // One canvas holds both strips. The first line is centred at 259.5, half of 519, in rows 0 to
  // 14. The second is centred at 129.5, half of 259, in rows 15 to 29, so it fills only the left
  // 259 pixels.
  Canvas c(519, 30);
  DisplayStyle style;
  style.cell = 1.7f;
  style.weight = 0.6f;
  style.fill = paint::Vertical(1, Rgb(0xFFFFFF), 13, Rgb(0xC8D8F0));
  style.outline = Rgb(0x182040);
  style.outlineWidth = 1;
  DrawDisplayText(c, 259.5f, 1.5f, "A TALE OF TORCHLIGHT AND SHADOW", style);
  // Only the fill changes; its gradient is moved into the second strip's rows.
  style.fill = paint::Vertical(16, Rgb(0xFFF0C0), 28, Rgb(0xE8B050));
  DrawDisplayText(c, 129.5f, 16.5f, "TURN-BASED TACTICS", style);
  return c;
}

// The title picture, revealed by a square growing from (442, 88), where the sun rises.
Canvas TitlePicture() {
  Canvas c(kW, kH);
  Sky(c, {{0, 0x402060}, {0.3f, 0xE07860}, {0.6f, 0xF8C070}, {1, 0xF8E8C0}});
  // The glow and the sun disc are centred on (442, 88), the point the comment above gives for the
  // reveal.
  Fill(c, shape::Circle(442, 88, 120), paint::Radial(442, 88, 120, Rgb(0xFFF8E0, 0.9f), Rgb(0xFFD080, 0)), 1);
  Fill(c, shape::Circle(442, 88, 34), paint::Radial(432, 78, 40, Rgb(0xFFFFF4), Rgb(0xFFE090)), 1);
  Clouds(c, 120, 260, Rgb(0xA04060, 0.45f), 0.45f, 91, 5);
  Ridge(c, 330, 120, 220, 92, Rgb(0x704060), Rgb(0x583050), 0.8f);
  Castle(c, 520, 330, 0.9f, Rgb(0x402040), Rgb(0xF8D080));
  // A cliff in the foreground with the five standing on it.
  Fill(c, shape::Polygon({0, 480, 0, 360, 120, 340, 260, 352, 360, 380, 420, 480}), Rgb(0x281828), 1);
  const FigureFrame f{90, 150, 3.2f, 140, true, false};
  int k = 0;
  for (const CharacterLook& ch : CharacterLooks()) {
    Canvas fig = DrawFigure(ch.look, f, 0, Pose::kIdle);
    Tint(fig, Rgb(0x281828), 0.55f);
    // Each figure is tinted toward the cliff colour so it reads as a silhouette. Columns are 62
    // pixels apart, and rows drop by 6 for each step away from the third figure, so that figure
    // stands highest at 216.
    c.Paste(fig, 20 + k * 62, 216 + std::abs(k - 2) * 6);
    ++k;
  }
  TitleLogo(c, 200, 40, 8);
  return c;
}

// --- bonus pictures ---

Canvas Figure(const FigureLook& look, float scale, int facing, Pose pose, int step = 0, int dir = 0) {
  // The frame grows with scale: scale 5 gives 200 by 240 pixels.
  const FigureFrame f{int(40 * scale), int(48 * scale), scale, 40 * scale, true, true};
  return DrawFigure(look, f, facing, pose, step, dir);
}

// The background is taken by value, so the canvas passed in is left unchanged.
Canvas Campfire(Canvas c) {
  const auto& looks = CharacterLooks();
  Fill(c, shape::Circle(320, 380, 140), paint::Radial(320, 380, 140, Rgb(0xFFA040, 0.45f), Rgb(0xFF8020, 0)), 1);
  for (int k = 0; k < 5; ++k) {
    // Flame heights are 40 + ((7k) mod 5) × 10, giving 40, 60, 80, 50 and 70 for k = 0 to 4, so
    // neighbouring flames differ.
    const float x = 300 + float(k) * 10, h = 40 + float((k * 7) % 5) * 10;
    Fill(c, shape::Capsule(x + 3, 400 - h, x, 396, 2, 9), paint::Vertical(400 - h, Rgb(0xF04010, 0.9f), 400, Rgb(0xFFE070)), 1);
  }
  for (int k = 0; k < 3; ++k) Fill(c, shape::Capsule(290 + float(k) * 12, 404, 310 + float(k) * 10, 396, 4, 4), Rgb(0x6A4020), 1);
  const Canvas knight = Figure(looks[0].look, 5, 2, Pose::kIdle);
  const Canvas mage = Figure(looks[1].look, 5, 3, Pose::kCast, 2, 3);
  // Pasted with the bottom edge 20 pixels below the canvas.
  c.Paste(knight, 80, 480 - knight.height() + 20);
  c.Paste(mage, 380, 480 - mage.height() + 20);
  return c;
}

Canvas ScoutRun(Canvas c) {
  const Canvas scout = Figure(CharacterLooks()[2].look, 6, 2, Pose::kRun, 1);
  c.Paste(scout, 200, 480 - scout.height() + 10);
  return c;
}

Canvas AxemanPeak(Canvas c) {
  const Canvas axe = Figure(CharacterLooks()[3].look, 6, 3, Pose::kAttack, 4, 6);
  c.Paste(axe, 180, 480 - axe.height() + 10);
  return c;
}

Canvas HealerShrine(Canvas c) {
  const Canvas healer = Figure(CharacterLooks()[4].look, 6, 2, Pose::kCast, 4, 7);
  Fill(c, shape::Circle(330, 300, 120), paint::Radial(330, 300, 120, Rgb(0x80FFF0, 0.35f), Rgb(0x40C0C0, 0)), 1);
  c.Paste(healer, 170, 480 - healer.height() + 10);
  Particles(c, 60, 150, 420, Rgb(0xC0FFF8, 0.9f), 2.4f, 101);
  return c;
}

Canvas DragonScene(Canvas c) {
  const Canvas dragon = DragonPicture(5, true, 4.5f);
  c.Paste(dragon, 320 - dragon.width() / 2, 480 - dragon.height() + 30);
  return c;
}

Canvas MoonSpirit() {
  Canvas c(kW, kH);
  Sky(c, {{0, 0x0A0C30}, {1, 0x303870}});
  Stars(c, 300, 480, 111);
  Moon(c, 420, 140, 60, Rgb(0xF8F0C8));
  const Canvas lune = Figure(MoonSpiritLook(), 6.5f, 2, Pose::kIdle, 1);
  c.Paste(lune, 130, 480 - lune.height() + 30);
  Particles(c, 40, 200, 460, Rgb(0xFFF4B0, 0.9f), 2.6f, 112);
  return c;
}

Canvas Party(Canvas c) {
  // A darkening gradient from transparent at row 320 to 0.9 at row 480, so the figures stand out
  // from the title scene.
  Fill(c, shape::Box(320, 400, 320, 80), paint::Vertical(320, Rgb(0x140A14, 0.0f), 480, Rgb(0x140A14, 0.9f)));
  int k = 0;
  for (const CharacterLook& ch : CharacterLooks()) {
    const Canvas fig = Figure(ch.look, 4, k < 2 ? 2 : 3, Pose::kIdle);
    // Figures are spaced 122 pixels apart. Each step away from the third raises a figure 10
    // pixels, so the middle one stands lowest. The first two face one way and the rest the other.
    c.Paste(fig, 10 + k * 122, 480 - fig.height() + 10 - std::abs(k - 2) * 10);
    ++k;
  }
  return c;
}

Canvas Dawn() {
  Canvas c(kW, kH);
  Sky(c, {{0, 0x3A5898}, {0.5f, 0xF0A878}, {1, 0xF8E8C8}});
  Fill(c, shape::Circle(160, 330, 60), paint::Radial(160, 330, 60, Rgb(0xFFFFF0), Rgb(0xFFD080)), 1);
  Clouds(c, 60, 260, Rgb(0xFFE0D0, 0.6f), 0.45f, 121, 5);
  Ridge(c, 360, 70, 240, 122, Rgb(0x7A7090), Rgb(0x605878));
  Castle(c, 400, 370, 1.6f, Rgb(0x3A3048), Rgb(0xF8E0A0));
  // The victory banner over the keep.
  Fill(c, shape::Capsule(400, 150, 400, 90, 2, 2), Rgb(0x3A3048), 1);
  // The banner flies to the right of the pole and has a notch cut into its free end.
  Fill(c, shape::Polygon({402, 92, 460, 100, 440, 112, 462, 124, 402, 122}), Rgb(0xD8A020), 1);
  Ridge(c, 440, 40, 120, 123, Rgb(0x2A2030), Rgb(0x1A1420));
  Vignette(c, 0.3f);
  return c;
}

}  // namespace

void DrawScenePictures(PictureWriter& out) {
  // Backgrounds that the bonus pictures reuse are built once and kept, rather than drawn a second
  // time.
  const Canvas volcano = Volcano(), night = NightCastle(), meadow = Meadow(), forest = Forest();
  const Canvas snow = SnowPeaks(), title = TitleBackground(), lair = DragonLair();
  out.WriteImage("ui/buck/ababa_a.png", volcano);
  out.WriteImage("ui/buck/ababa_b.png", night);
  out.WriteImage("ui/buck/ababa_c.png", meadow);
  out.WriteImage("ui/buck/ababa_d.png", ThroneHall());
  out.WriteImage("ui/buck/ababa_e.png", forest);
  out.WriteImage("ui/buck/ababa_f.png", snow);
  out.WriteImage("ui/buck/back_ground.png", MenuBackground());
  out.WriteImage("ui/buck/title.png", title);
  out.WriteImage("ui/buck/dragon_back.png", lair);

  // The intro's pictures load before the first config read, under the black key.
  out.WriteImage("UI/brackwell-logo1-vesk.png", Logo(), ColourKey::kBlack);
  out.WriteImage("UI/title_01.png", TitleStrips(), ColourKey::kBlack);
  out.WriteImage("UI/title_02.png", TitlePicture(), ColourKey::kBlack);

  // The bonus pictures stage the characters in the backgrounds' places.
  const Canvas bonus[8] = {Campfire(forest), ScoutRun(meadow),  AxemanPeak(snow), HealerShrine(night),
                           DragonScene(lair), MoonSpirit(),     Party(title),     Dawn()};
  for (int i = 0; i < 8; ++i) out.WriteImage("bonus/cg" + std::to_string(i + 1) + "_final.png", bonus[i]);
}

}  // namespace sampledata
