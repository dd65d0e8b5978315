// Drawing in figure units: a figure or creature is modelled around its foot point with
// y upward negative, and drawn at any scale onto a canvas.
#pragma once

#include <cmath>
#include <initializer_list>
#include <vector>

#include "tools/sampledata/canvas.h"

namespace sampledata {

struct Point {
  float x = 0, y = 0;
};
inline Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
inline Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
inline Point operator*(Point a, float k) { return {a.x * k, a.y * k}; }
inline Point Polar(float angle, float length) { return {std::cos(angle) * length, std::sin(angle) * length}; }

class Painter {
 public:
  // (fx, fy) is the foot point on the canvas, u the pixels per unit.
  Painter(Canvas& c, float fx, float fy, float u, bool smooth)
      : c_(c), fx_(fx), fy_(fy), u_(u), aa_(smooth ? 1.0f : 0.0f) {}

  float X(float x) const { return fx_ + x * u_; }
  float Y(float y) const { return fy_ + y * u_; }
  float U(float v) const { return v * u_; }

  Sdf Circle(Point p, float r) const { return shape::Circle(X(p.x), Y(p.y), U(r)); }
  Sdf Ellipse(Point p, float rx, float ry) const { return shape::Ellipse(X(p.x), Y(p.y), U(rx), U(ry)); }
  Sdf Box(Point p, float hw, float hh, float round = 0) const {
    return shape::Box(X(p.x), Y(p.y), U(hw), U(hh), U(round));
  }
  Sdf Capsule(Point a, Point b, float ra, float rb) const {
    return shape::Capsule(X(a.x), Y(a.y), X(b.x), Y(b.y), U(ra), U(rb));
  }
  Sdf Poly(std::initializer_list<Point> pts) const {
    std::vector<float> v;
    for (const Point& p : pts) v.push_back(X(p.x)), v.push_back(Y(p.y));
    return shape::Polygon(std::move(v));
  }

  // A shaded part with its own darker rim.
  void Lit(const Sdf& s, Colour base) const {
    Fill(c_, s, paint::Lit(s, base, Scale(base, 0.68f), 1.6f * std::max(1.0f, u_ * 0.8f)), aa_);
  }
  void Flat(const Sdf& s, Colour col) const { Fill(c_, s, col, aa_); }
  void Paint(const Sdf& s, const sampledata::Paint& p) const { Fill(c_, s, p, aa_); }

  Canvas& canvas() const { return c_; }

 private:
  Canvas& c_;
  float fx_, fy_, u_, aa_;
};

}  // namespace sampledata
