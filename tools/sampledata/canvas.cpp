/*
 * Implements the drawing kit: colour arithmetic, a canvas that blends straight-alpha colours
 * source-over, shapes built as closures that return signed distances, and paints that choose a
 * colour per point. Fill ties these together by sampling a shape and a paint at each pixel centre
 * and blending with a coverage derived from the distance. Combinators wrap other closures, so a
 * combined Sdf evaluates all its parts on every call. Outline, Tint, Fade and Glow rework finished
 * canvases. The noise and Rng derive their values only from integer hashing or a 64-bit state.
 */
#include "tools/sampledata/canvas.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace sampledata {

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

float SmoothStep(float e0, float e1, float x) {
  // t is clamped, so the curve is flat outside e0..e1. For example, SmoothStep(0, 10, 2.5) gives t
  // = 0.25 and a result of 0.0625 * 2.5 = 0.15625.
  const float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

Colour Rgb(uint32_t hex, float alpha) {
  // Each byte maps to 0..1: Rgb(0xFF8000) gives r 1, g about 0.502, b 0.
  return {float((hex >> 16) & 0xFF) / 255.0f, float((hex >> 8) & 0xFF) / 255.0f, float(hex & 0xFF) / 255.0f,
          alpha};
}

Colour Mix(Colour from, Colour to, float t) {
  // t is not clamped, so values outside 0..1 extrapolate; alpha is mixed too.
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
          from.a + (to.a - from.a) * t};
}

Colour Scale(Colour c, float factor) {
  // Channels are clamped, so a factor above 1 saturates at 1.
  return {Clamp01(c.r * factor), Clamp01(c.g * factor), Clamp01(c.b * factor), c.a};
}

// Each channel moves the fraction t of its distance to 1: 0.5 lightened by 0.3 becomes 0.65.
Colour Lighten(Colour c, float t) { return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a}; }

Colour WithAlpha(Colour c, float alpha) { return {c.r, c.g, c.b, alpha}; }

// --- canvas ---

Canvas::Canvas(int width, int height) : width_(width), height_(height), pixels_(size_t(width) * height) {}

// Straight-alpha source-over. Output alpha is sa + da(1 - sa), and the colour is the average
// weighted by sa and da(1 - sa), divided by that alpha. For example, red at 0.5 over opaque blue
// gives alpha 1 with r 0.5 and b 0.5.
void Canvas::Blend(int x, int y, Colour c, float coverage) {
  if (!Inside(x, y)) return;
  const float sa = Clamp01(c.a * coverage);
  if (sa <= 0) return;
  Colour& d = At(x, y);
  const float outA = sa + d.a * (1 - sa);
  if (outA <= 0) {
    d = Colour{};
    return;
  }
  const float k = d.a * (1 - sa);
  d.r = (c.r * sa + d.r * k) / outA;
  d.g = (c.g * sa + d.g * k) / outA;
  d.b = (c.b * sa + d.b * k) / outA;
  d.a = outA;
}

void Canvas::Set(int x, int y, Colour c) {
  if (Inside(x, y)) At(x, y) = c;
}

void Canvas::Fill(Colour c) { std::fill(pixels_.begin(), pixels_.end(), c); }

// Each source pixel is blended with its own alpha times opacity; fully transparent ones are
// skipped. Blend clips pixels that land off this canvas. With mirror, columns are read right to
// left.
void Canvas::Paste(const Canvas& src, int dx, int dy, bool mirror, float opacity) {
  for (int y = 0; y < src.height(); ++y) {
    for (int x = 0; x < src.width(); ++x) {
      const Colour& s = src.At(mirror ? src.width() - 1 - x : x, y);
      if (s.a > 0) Blend(dx + x, dy + y, s, opacity);
    }
  }
}

Canvas Canvas::Mirrored() const {
  Canvas out(width_, height_);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) out.At(x, y) = At(width_ - 1 - x, y);
  return out;
}

Canvas Canvas::Crop(int x, int y, int w, int h) const {
  // out starts all zero, so any part of the rectangle outside this canvas stays transparent.
  Canvas out(w, h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      if (Inside(x + i, y + j)) out.At(i, j) = At(x + i, y + j);
  return out;
}

// --- shapes ---

namespace shape {
namespace {
float Length(float x, float y) { return std::sqrt(x * x + y * y); }
}  // namespace

Sdf Circle(float cx, float cy, float r) {
  return [=](float x, float y) { return Length(x - cx, y - cy) - r; };
}

// An approximate distance, k0(k0 - 1)/k1: it is near exact close to the edge and less exact far
// from it, which Fill's skip margin allows for.
Sdf Ellipse(float cx, float cy, float rx, float ry) {
  return [=](float x, float y) {
    const float px = (x - cx), py = (y - cy);
    const float k0 = Length(px / rx, py / ry);
    const float k1 = Length(px / (rx * rx), py / (ry * ry));
    // Only near the centre does k1 vanish; the depth there is taken as the smaller radius.
    if (k1 <= 1e-6f) return -std::min(rx, ry);
    return k0 * (k0 - 1) / k1;
  };
}

Sdf Box(float cx, float cy, float hw, float hh, float round) {
  return [=](float x, float y) {
    // The box is shrunk by round and the distance grown back by round, so corners are rounded
    // while the outer half sizes stay hw and hh. For example, round 0 at (cx + hw + 2, cy) gives
    // 2.
    const float qx = std::fabs(x - cx) - hw + round, qy = std::fabs(y - cy) - hh + round;
    return Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - round;
  };
}

Sdf Capsule(float ax, float ay, float bx, float by, float ra, float rb) {
  return [=](float x, float y) {
    const float px = x - ax, py = y - ay, ex = bx - ax, ey = by - ay;
    const float ee = ex * ex + ey * ey;
    // t is the point's projection onto the segment, clamped to its ends; the radius is
    // interpolated by the same t. A zero-length segment acts as a circle of radius ra at a.
    const float t = ee > 0 ? std::clamp((px * ex + py * ey) / ee, 0.0f, 1.0f) : 0.0f;
    return Length(px - ex * t, py - ey * t) - (ra + (rb - ra) * t);
  };
}

Sdf Polygon(std::vector<float> points) {
  return [pts = std::move(points)](float x, float y) {
    const size_t n = pts.size() / 2;
    // d tracks the squared distance to the nearest edge, starting from the first vertex. The
    // square root is taken once at the end.
    float d = (x - pts[0]) * (x - pts[0]) + (y - pts[1]) * (y - pts[1]);
    float s = 1;
    for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
      const float vix = pts[2 * i], viy = pts[2 * i + 1], vjx = pts[2 * j], vjy = pts[2 * j + 1];
      const float ex = vjx - vix, ey = vjy - viy, wx = x - vix, wy = y - viy;
      const float ee = ex * ex + ey * ey;
      const float t = ee > 0 ? std::clamp((wx * ex + wy * ey) / ee, 0.0f, 1.0f) : 0.0f;
      const float bx = wx - ex * t, by = wy - ey * t;
      d = std::min(d, bx * bx + by * by);
      // Each edge that straddles the point's row, with the point on the matching side, flips the
      // sign. An odd number of flips leaves s at -1, inside.
      const bool c1 = y >= viy, c2 = y < vjy, c3 = ex * wy > ey * wx;
      if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
  };
}

Sdf Diamond(float cx, float cy, float hw, float hh) {
  // Vertices in order: top, right, bottom, left.
  return Polygon({cx, cy - hh, cx + hw, cy, cx, cy + hh, cx - hw, cy});
}

Sdf Ring(float cx, float cy, float r, float halfWidth) {
  // Negative only within halfWidth of the circle, on either side of it.
  return [=](float x, float y) { return std::fabs(Length(x - cx, y - cy) - r) - halfWidth; };
}

Sdf Union(Sdf a, Sdf b) {
  return [a = std::move(a), b = std::move(b)](float x, float y) { return std::min(a(x, y), b(x, y)); };
}
Sdf Intersect(Sdf a, Sdf b) {
  return [a = std::move(a), b = std::move(b)](float x, float y) { return std::max(a(x, y), b(x, y)); };
}
Sdf Subtract(Sdf a, Sdf b) {
  // Keeps the part of a that lies outside b.
  return [a = std::move(a), b = std::move(b)](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}
Sdf Grow(Sdf a, float w) {
  return [a = std::move(a), w](float x, float y) { return a(x, y) - w; };
}
Sdf Translate(Sdf a, float dx, float dy) {
  return [a = std::move(a), dx, dy](float x, float y) { return a(x - dx, y - dy); };
}
Sdf MirrorX(Sdf a, float axis) {
  // Evaluates at x reflected across the axis: with axis 10, x = 12 reads the shape at 8.
  return [a = std::move(a), axis](float x, float y) { return a(2 * axis - x, y); };
}
}  // namespace shape

// --- paints ---

namespace paint {
Paint Solid(Colour c) {
  return [c](float, float, float) { return c; };
}

Paint Vertical(float y0, Colour c0, float y1, Colour c1) {
  // With y halfway between y0 and y1 the colour is an even mix; beyond either end it stays at that
  // end's colour.
  return [=](float, float y, float) { return Mix(c0, c1, Clamp01((y - y0) / (y1 - y0))); };
}

Paint Radial(float cx, float cy, float r, Colour inner, Colour outer) {
  return [=](float x, float y, float) {
    return Mix(inner, outer, Clamp01(std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / r));
  };
}

Paint Lit(const Sdf& s, Colour base, Colour edge, float band) {
  // light and shade are computed once here. The closure copies s, so the paint stays usable after
  // the caller's Sdf is gone.
  const Colour light = Lighten(base, 0.3f), shade = Scale(base, 0.7f);
  return [=](float x, float y, float d) {
    // The outermost pixel inside the edge, and partly covered pixels outside it, take the rim
    // colour.
    if (d > -1.0f) return edge;
    if (d > -1.0f - band) {
      // The gradient comes from central differences half a pixel apart. (-0.6, -0.8) is a unit
      // vector pointing up and left with y downwards, so on a circle's top edge lit is 0.8 and the
      // band is highlighted.
      const float gx = s(x + 0.5f, y) - s(x - 0.5f, y), gy = s(x, y + 0.5f) - s(x, y - 0.5f);
      const float len = std::sqrt(gx * gx + gy * gy);
      if (len > 1e-4f) {
        // The outward normal against the light from the upper left.
        const float lit = (-0.6f * gx - 0.8f * gy) / len;
        if (lit > 0.35f) return light;
        if (lit < -0.35f) return shade;
      }
    }
    return base;
  };
}
}  // namespace paint

void Fill(Canvas& c, float x0, float y0, float x1, float y1, const Sdf& s, const Paint& p, float aa) {
  // The box is clamped to the canvas and rounded outward to whole pixels.
  const int ix0 = std::max(0, int(std::floor(x0))), iy0 = std::max(0, int(std::floor(y0)));
  const int ix1 = std::min(c.width(), int(std::ceil(x1))), iy1 = std::min(c.height(), int(std::ceil(y1)));
  // Blocks of 8 x 8 pixels whose centre lies well outside the shape are skipped: a shape's
  // distance changes by at most about one pixel per pixel, so no pixel of such a block is
  // in (the margin covers the approximate ellipse distance and smoothing).
  constexpr int kBlock = 8;
  // With aa = 1 the margin is 8.4864 + 1 + 1, about 10.49 pixels. Blocks at the box edge can be
  // smaller and are tested at their own centre.
  const float skip = 1.5f * kBlock * 0.7072f + 1.0f + aa;
  for (int by = iy0; by < iy1; by += kBlock) {
    for (int bx = ix0; bx < ix1; bx += kBlock) {
      const int ex = std::min(ix1, bx + kBlock), ey = std::min(iy1, by + kBlock);
      if (s(0.5f * float(bx + ex), 0.5f * float(by + ey)) > skip) continue;
      for (int y = by; y < ey; ++y) {
        for (int x = bx; x < ex; ++x) {
          const float px = float(x) + 0.5f, py = float(y) + 0.5f;
          const float d = s(px, py);
          // With aa above 0, coverage runs from 1 at d = -aa/2 through 0.5 on the edge to 0 at d =
          // aa/2.
          const float coverage = aa > 0 ? Clamp01(0.5f - d / aa) : (d <= 0 ? 1.0f : 0.0f);
          if (coverage > 0) c.Blend(x, y, p(px, py, d), coverage);
        }
      }
    }
  }
}

void Fill(Canvas& c, const Sdf& s, const Paint& p, float aa) {
  Fill(c, 0, 0, float(c.width()), float(c.height()), s, p, aa);
}

void Outline(Canvas& c, Colour colour, bool diagonal) {
  // Neighbours are read from this copy, so pixels outlined in this pass do not spread the outline
  // further. Outline pixels overwrite, not blend.
  const Canvas before = c;
  for (int y = 0; y < c.height(); ++y) {
    for (int x = 0; x < c.width(); ++x) {
      if (before.At(x, y).a >= 0.5f) continue;
      bool edge = false;
      for (int dy = -1; dy <= 1 && !edge; ++dy) {
        for (int dx = -1; dx <= 1 && !edge; ++dx) {
          if ((dx == 0 && dy == 0) || (!diagonal && dx != 0 && dy != 0)) continue;
          if (before.Inside(x + dx, y + dy) && before.At(x + dx, y + dy).a >= 0.5f) edge = true;
        }
      }
      if (edge) c.At(x, y) = colour;
    }
  }
}

void Tint(Canvas& c, Colour colour, float t) {
  for (int y = 0; y < c.height(); ++y) {
    for (int x = 0; x < c.width(); ++x) {
      Colour& p = c.At(x, y);
      // Mix would also move alpha, so alpha is restored afterwards.
      const float a = p.a;
      p = Mix(p, colour, t);
      p.a = a;
    }
  }
}

void Fade(Canvas& c, float opacity) {
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) c.At(x, y).a *= opacity;
}

// Only alpha is blurred. Samples outside the canvas count as 0 but the divisor stays 2·radius+1,
// so the glow thins at the edges. With radius 2, one opaque pixel becomes 1/25 over a 5 x 5 square
// after one pass. The original is pasted over the glow, and the canvas keeps its size.
void Glow(Canvas& c, Colour colour, int radius, float strength) {
  const int w = c.width(), h = c.height();
  std::vector<float> a(size_t(w) * h), t(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) a[size_t(y) * w + x] = c.At(x, y).a;
  // Two passes of a separable box blur approach a soft, rounded falloff.
  for (int pass = 0; pass < 2; ++pass) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        float sum = 0;
        for (int k = -radius; k <= radius; ++k) {
          const int xx = x + k;
          if (xx >= 0 && xx < w) sum += a[size_t(y) * w + xx];
        }
        t[size_t(y) * w + x] = sum / float(2 * radius + 1);
      }
    }
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        float sum = 0;
        for (int k = -radius; k <= radius; ++k) {
          const int yy = y + k;
          if (yy >= 0 && yy < h) sum += t[size_t(yy) * w + x];
        }
        a[size_t(y) * w + x] = sum / float(2 * radius + 1);
      }
    }
  }
  Canvas glow(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) glow.At(x, y) = WithAlpha(colour, Clamp01(a[size_t(y) * w + x] * strength));
  glow.Paste(c, 0, 0);
  c = std::move(glow);
}

// --- noise and random numbers ---

namespace {
// Mixes the seed and both coordinates with multiplications and xor-shifts; the same inputs always
// give the same 32 bits.
uint32_t Hash(int32_t x, int32_t y, uint32_t seed) {
  uint32_t h = seed * 0x9E3779B1u ^ uint32_t(x) * 0x85EBCA77u ^ uint32_t(y) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}
// The low 24 bits divided by 0xFFFFFF give a value in 0..1, both ends included.
float Lattice(int32_t x, int32_t y, uint32_t seed) { return float(Hash(x, y, seed) & 0xFFFFFF) / float(0xFFFFFF); }
}  // namespace

// Bilinear interpolation of the four lattice values around the point, with the fractions eased by
// a smoothstep. floor puts x = -0.5 into cell -1 with a fraction of 0.5.
float ValueNoise(float x, float y, uint32_t seed) {
  const float fx = std::floor(x), fy = std::floor(y);
  const int32_t ix = int32_t(fx), iy = int32_t(fy);
  float tx = x - fx, ty = y - fy;
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  const float a = Lattice(ix, iy, seed), b = Lattice(ix + 1, iy, seed);
  const float c = Lattice(ix, iy + 1, seed), d = Lattice(ix + 1, iy + 1, seed);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Octave i samples at frequency 2^i with amplitude 0.5^(i+1) and a seed offset by 101·i, so
// octaves differ. Dividing by the amplitude sum (0.875 for three octaves) keeps the result in
// 0..1.
float FractalNoise(float x, float y, uint32_t seed, int octaves) {
  float sum = 0, amp = 0.5f, norm = 0, f = 1;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * ValueNoise(x * f, y * f, seed + uint32_t(i) * 101u);
    norm += amp;
    amp *= 0.5f;
    f *= 2.0f;
  }
  return sum / norm;
}

uint32_t Rng::Next() {
  state_ += 0x9E3779B97F4A7C15ull;
  uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  // Only the high 32 bits of the mixed 64-bit value are returned.
  return uint32_t((z ^ (z >> 31)) >> 32);
}

// The top 24 bits over 2^24 fit a float exactly, so the largest result is (2^24 - 1)/2^24 and
// never rounds up to 1.
float Rng::Uniform() { return float(Next() >> 8) / float(1u << 24); }

}  // namespace sampledata
