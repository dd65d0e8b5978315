// The drawing kit of the sample-data program: a floating-point RGBA canvas, shapes given
// as signed distance functions, paints, a silhouette outline, value noise and a seeded
// random source. Every picture of the game's sample data is drawn with these and nothing
// else, so the output depends only on the program: no fonts, no files, no clock.
//
// Coordinates are pixels with y downwards; pixel (x, y) is sampled at its centre
// (x + 0.5, y + 0.5). Colours hold straight (not premultiplied) alpha in 0..1.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace sampledata {

struct Colour {
  float r = 0, g = 0, b = 0, a = 0;
};

// 0xRRGGBB, opaque unless an alpha is given.
Colour Rgb(uint32_t hex, float alpha = 1.0f);
Colour Mix(Colour from, Colour to, float t);
// Multiplies the colour channels (below 1 darker); alpha stays.
Colour Scale(Colour c, float factor);
// Moves toward white by t.
Colour Lighten(Colour c, float t);
Colour WithAlpha(Colour c, float alpha);

class Canvas {
 public:
  Canvas() = default;
  Canvas(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  Colour& At(int x, int y) { return pixels_[size_t(y) * width_ + x]; }
  const Colour& At(int x, int y) const { return pixels_[size_t(y) * width_ + x]; }

  // Source-over with the colour's alpha times the coverage; outside pixels are ignored.
  void Blend(int x, int y, Colour c, float coverage = 1.0f);
  void Set(int x, int y, Colour c);
  void Fill(Colour c);
  // Draws another canvas over this one with its top-left at (dx, dy), optionally mirrored
  // left to right and faded by an opacity.
  void Paste(const Canvas& src, int dx, int dy, bool mirror = false, float opacity = 1.0f);
  Canvas Mirrored() const;
  // A copy of a rectangle (pixels outside this canvas come out transparent).
  Canvas Crop(int x, int y, int w, int h) const;

 private:
  int width_ = 0, height_ = 0;
  std::vector<Colour> pixels_;
};

// A shape: the signed distance from a point to its edge, negative inside.
using Sdf = std::function<float(float x, float y)>;
// A paint: the colour at a point, given the point's signed distance.
using Paint = std::function<Colour(float x, float y, float d)>;

namespace shape {
Sdf Circle(float cx, float cy, float r);
Sdf Ellipse(float cx, float cy, float rx, float ry);
// An axis box with half sizes and a corner radius.
Sdf Box(float cx, float cy, float hw, float hh, float round = 0);
// A segment with a radius growing from ra at (ax, ay) to rb at (bx, by).
Sdf Capsule(float ax, float ay, float bx, float by, float ra, float rb);
inline Sdf Capsule(float ax, float ay, float bx, float by, float r) { return Capsule(ax, ay, bx, by, r, r); }
// A closed polygon, given as x, y pairs in either winding.
Sdf Polygon(std::vector<float> points);
// The isometric diamond with its centre and half sizes.
Sdf Diamond(float cx, float cy, float hw, float hh);
// A ring: the band of a given half width around a circle.
Sdf Ring(float cx, float cy, float r, float halfWidth);
Sdf Union(Sdf a, Sdf b);
Sdf Intersect(Sdf a, Sdf b);
Sdf Subtract(Sdf a, Sdf b);
// Moves the edge outward by w (a grown shape).
Sdf Grow(Sdf a, float w);
Sdf Translate(Sdf a, float dx, float dy);
// Mirrors the shape around the vertical line x = axis.
Sdf MirrorX(Sdf a, float axis);
}  // namespace shape

namespace paint {
Paint Solid(Colour c);
// From c0 at y0 to c1 at y1, clamped.
Paint Vertical(float y0, Colour c0, float y1, Colour c1);
Paint Radial(float cx, float cy, float r, Colour inner, Colour outer);
// A body lit from the upper left: a rim of `edge` colour, a highlight band on the lit
// side and a shade band on the far side, the base colour inside. Pixel-art shading.
Paint Lit(const Sdf& s, Colour base, Colour edge, float band = 1.6f);
}  // namespace paint

// Fills the shape inside the box [x0, x1) x [y0, y1). With aa above 0 the edge is
// smoothed over aa pixels; with 0 a pixel is in when its centre is.
void Fill(Canvas& c, float x0, float y0, float x1, float y1, const Sdf& s, const Paint& p, float aa = 0);
inline void Fill(Canvas& c, float x0, float y0, float x1, float y1, const Sdf& s, Colour col, float aa = 0) {
  Fill(c, x0, y0, x1, y1, s, paint::Solid(col), aa);
}
// Fills over the whole canvas.
void Fill(Canvas& c, const Sdf& s, const Paint& p, float aa = 0);
inline void Fill(Canvas& c, const Sdf& s, Colour col, float aa = 0) { Fill(c, s, paint::Solid(col), aa); }

// Every transparent pixel next to a pixel of alpha at least 0.5 becomes the colour:
// a one-pixel silhouette outline (4-neighbours, or 8 with diagonal).
void Outline(Canvas& c, Colour colour, bool diagonal = false);
// Tints every pixel toward a colour by t, keeping alpha (the hit flash).
void Tint(Canvas& c, Colour colour, float t);
// Scales alpha of every pixel.
void Fade(Canvas& c, float opacity);
// A soft blurred copy of the canvas's alpha as a coloured glow behind the picture.
void Glow(Canvas& c, Colour colour, int radius, float strength);

// Smooth value noise in 0..1, and a sum of octaves (fractal noise) in 0..1.
float ValueNoise(float x, float y, uint32_t seed);
float FractalNoise(float x, float y, uint32_t seed, int octaves);

// A small seeded random source (splitmix64): the same seed gives the same pictures.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint32_t Next();
  // In [0, 1).
  float Uniform();
  float Range(float lo, float hi) { return lo + (hi - lo) * Uniform(); }
  int Int(int lo, int hi) { return lo + int(Next() % uint32_t(hi - lo + 1)); }

 private:
  uint64_t state_;
};

constexpr float kPi = 3.14159265358979f;

float Clamp01(float v);
float SmoothStep(float e0, float e1, float x);

}  // namespace sampledata
