// Effects: bursts of particles for the five elements (over the target, and a second
// picture on the ground beneath it), hit marks, the rising aura of a strengthening spell,
// the wide fire, healing sparkles, the trap effects, the damage digits, the pop-up tags
// and the dragon's fog.
//
// Every effect picture stands bottom-centre 8 pixels below a cell point like the
// sprites, so a picture h pixels high has the cell's centre 16 pixels above its bottom
// and a standing figure's chest about 30 pixels above it.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tools/sampledata/lettering.h"
#include "tools/sampledata/pictures.h"

namespace sampledata {
namespace {

// --- particles ---

enum class Mote { kDot, kSpark, kDrop, kLeaf, kShard, kStar };

// Parameters of one particle burst. DrawBurst rebuilds every particle from `seed` on each call, so
// drawing one Burst at rising t moves the same particles from frame to frame instead of scattering
// new ones.
struct Burst {
  float cx = 0, cy = 0;          // origin
  int count = 30;
  float speed = 20;              // pixels per unit of time
  // Full width of the angle range: each particle's direction is heading plus a value in
  // -spread/2..spread/2, so 2*kPi sends particles every way.
  float spread = 2 * kPi;        // around `heading`
  // y grows downward (gravity is added to y), so -kPi/2 points straight up.
  float heading = -kPi / 2;
  float gravity = 0;             // pixels per unit of time squared, downward
  float size = 2.5f;
  Colour young, old;             // colour at birth and at death
  Mote mote = Mote::kDot;
  // Reused on every call, so the random values are the same in every picture of a sheet.
  uint64_t seed = 1;
  float swirl = 0;               // turning of the path over time
  float ring = 0;                // start on a ring of this radius instead of the origin
  float squashY = 1;             // flattening of the pattern (ground effects)
};

// Draws the burst at time t in 0..1: each particle lives a random share of the time.
void DrawBurst(Canvas& c, const Burst& b, float t) {
  // All five random draws for a particle come before the age test. A particle that is skipped
  // still uses up its values, so later particles keep theirs whatever t is.
  Rng rng(b.seed);
  for (int i = 0; i < b.count; ++i) {
    const float angle = b.heading + (rng.Uniform() - 0.5f) * b.spread;
    const float speed = b.speed * rng.Range(0.45f, 1.0f);
    // A particle shows from t = birth to birth + life. For example, birth 0.3 and life 0.6 show
    // over t 0.3..0.9. The latest end is 0.45 + 0.75 = 1.2, so some particles are still alive at t
    // = 1.
    const float birth = rng.Range(0.0f, 0.45f), life = rng.Range(0.45f, 0.75f);
    const float size = b.size * rng.Range(0.6f, 1.3f);
    const float ringAngle = rng.Range(0, 2 * kPi);
    // Age runs 0..1 over the particle's own life; outside that range the particle is not drawn.
    const float age = (t - birth) / life;
    if (age < 0 || age > 1) continue;
    // Swirl turns the direction further as the particle ages, bending the path into a curve.
    const float a = angle + b.swirl * age;
    // Distance grows linearly with age along the direction. squashY scales only the vertical part,
    // which flattens ground bursts into an ellipse.
    float x = b.cx + std::cos(a) * speed * age, y = b.cy + (std::sin(a) * speed * age) * b.squashY;
    if (b.ring > 0) x += std::cos(ringAngle) * b.ring, y += std::sin(ringAngle) * b.ring * b.squashY;
    // The drop grows with the square of age. With gravity 60 (the aqua entry), a particle has sunk
    // 60 extra pixels by the end of its life and 15 at half-life.
    y += b.gravity * age * age;
    // Particles shrink to 40% of their size at death.
    const float s = size * (1.0f - 0.6f * age);
    Colour col = Mix(b.young, b.old, age);
    // Opacity falls as 1 - age², so at half-life 75% of the colour's alpha remains.
    col.a *= 1.0f - age * age;
    switch (b.mote) {
      case Mote::kDot:
        // The fill box is the dot's extent padded by one pixel.
        Fill(c, x - s - 1, y - s - 1, x + s + 1, y + s + 1, shape::Circle(x, y, s), paint::Solid(col), 1);
        break;
      case Mote::kSpark: {
        // The spark is a capsule along the direction of travel, 3.6·s long, thicker at its back
        // end.
        const float dx = std::cos(a) * s * 1.8f, dy = std::sin(a) * s * 1.8f * b.squashY;
        Fill(c, x - 2 * s - 2, y - 2 * s - 2, x + 2 * s + 2, y + 2 * s + 2,
             shape::Capsule(x - dx, y - dy, x + dx, y + dy, s * 0.45f, s * 0.2f), paint::Solid(col), 1);
        break;
      }
      case Mote::kDrop:
        // The drop is always upright whatever its direction: a thin top 1.2·s above a round bottom
        // of radius 0.7·s.
        Fill(c, x - 2 * s - 2, y - 2 * s - 2, x + 2 * s + 2, y + 2 * s + 2,
             shape::Capsule(x, y - s * 1.2f, x, y, s * 0.35f, s * 0.7f), paint::Solid(col), 1);
        break;
      case Mote::kLeaf: {
        // The leaf spins 6 radians over its life on top of its travel direction.
        const float r = a + age * 6.0f;
        const float dx = std::cos(r) * s, dy = std::sin(r) * s;
        Fill(c, x - 2 * s - 2, y - 2 * s - 2, x + 2 * s + 2, y + 2 * s + 2,
             shape::Capsule(x - dx, y - dy, x + dx, y + dy, s * 0.2f, s * 0.55f), paint::Solid(col), 1);
        break;
      }
      case Mote::kShard: {
        const float r = a + age * 3.0f;
        std::vector<float> pts;
        // The four corners alternate between 1.6·s and 0.6·s from the centre, giving a long
        // diamond that turns 3 radians over its life.
        for (int k = 0; k < 4; ++k) {
          const float rr = (k % 2 == 0 ? 1.6f : 0.6f) * s, aa = r + float(k) * kPi / 2;
          pts.push_back(x + std::cos(aa) * rr), pts.push_back(y + std::sin(aa) * rr);
        }
        Fill(c, x - 2 * s - 2, y - 2 * s - 2, x + 2 * s + 2, y + 2 * s + 2, shape::Polygon(pts), paint::Solid(col), 1);
        break;
      }
      case Mote::kStar: {
        std::vector<float> pts;
        // The eight points alternate between 1.8·s and 0.5·s, making a four-pointed star that
        // turns by `age` radians.
        for (int k = 0; k < 8; ++k) {
          const float rr = (k % 2 == 0 ? 1.8f : 0.5f) * s, aa = float(k) * kPi / 4 + age;
          pts.push_back(x + std::cos(aa) * rr), pts.push_back(y + std::sin(aa) * rr);
        }
        Fill(c, x - 2 * s - 2, y - 2 * s - 2, x + 2 * s + 2, y + 2 * s + 2, shape::Polygon(pts), paint::Solid(col), 1);
        break;
      }
    }
  }
}

// A soft glowing disc.
void Glowball(Canvas& c, float x, float y, float r, Colour inner, Colour outer) {
  // The radial paint runs from `inner` at the centre to `outer` at radius r.
  Fill(c, x - r - 1, y - r - 1, x + r + 1, y + r + 1, shape::Circle(x, y, r), paint::Radial(x, y, r, inner, outer), 1);
}

// An elliptical ring on the ground: a flattened circle band.
void GroundRing(Canvas& c, float cx, float cy, float r, float width, Colour col) {
  // Doubling dy makes the band twice as wide as it is tall, so its half-height is r/2. The
  // distance |d - r| - width is negative within `width` of that ellipse.
  const Sdf ring = [=](float x, float y) {
    const float dx = x - cx, dy = (y - cy) * 2.0f;
    return std::fabs(std::sqrt(dx * dx + dy * dy) - r) - width;
  };
  // The box's vertical extent is r/2, matching the flattened shape.
  Fill(c, cx - r - width - 2, cy - r / 2 - width - 2, cx + r + width + 2, cy + r / 2 + width + 2, ring,
       paint::Solid(col), 1);
}

using FrameFn = std::function<Canvas(float t, int frame)>;

// Frame i gets t = i/(count-1), so the first picture is at t = 0 and the last at t = 1 (16 frames
// step by 1/15). A single frame gets t = 0, which avoids dividing by zero. Sheet lays the pictures
// out in `columns` columns.
Canvas Frames(int count, int columns, const FrameFn& draw) {
  std::vector<Canvas> frames;
  for (int i = 0; i < count; ++i) frames.push_back(draw(count > 1 ? float(i) / float(count - 1) : 0.0f, i));
  return Sheet(frames, columns);
}

// --- the elements: over the target (64 x 64) and on the ground (64 x 48) ---

struct Element {
  // Used both as the file stem and, in ElementOver, to choose which drawing branch runs.
  const char* name;
  Colour core, mid, dark;
  Mote mote;
  // Copied straight into the over-the-target burst. Negative gravity makes the motes rise.
  float gravity, heading, spread, swirl;
};

// The order only sets the order of writing. Any name ElementOver does not test for (here "plant")
// takes its final vine branch.
const Element kElements[] = {
    {"aqua", Rgb(0xF0FCFF), Rgb(0x58B8F8), Rgb(0x1848B0), Mote::kDrop, 60, -kPi / 2, 1.6f, 0},
    {"darkness", Rgb(0xE8C8FF), Rgb(0x8040C8), Rgb(0x200838), Mote::kDot, -6, 0, 2 * kPi, 3.0f},
    {"fire", Rgb(0xFFF8C0), Rgb(0xFF8020), Rgb(0xA01808), Mote::kDot, -30, -kPi / 2, 1.2f, 0},
    {"light", Rgb(0xFFFFF0), Rgb(0xFFE060), Rgb(0xD89018), Mote::kStar, 0, 0, 2 * kPi, 0.6f},
    {"plant", Rgb(0xE8FFC0), Rgb(0x58C040), Rgb(0x1E6820), Mote::kLeaf, -10, -kPi / 2, 2.4f, 2.0f},
};

// A flame tongue standing on (x, y): yellow at the root, red at the tip, with a glow.
void Flame(Canvas& c, float x, float y, float h, float w, float alpha) {
  // Flames under one pixel tall or with no opacity draw nothing, so callers can pass a height that
  // has grown or shrunk to zero.
  if (h < 1 || alpha <= 0) return;
  // A narrow tip at height h, leaning 0.2·w to the right, joined to a root of radius w centred w
  // above y, so the root's bottom rests on y.
  const Sdf tongue = shape::Capsule(x + w * 0.2f, y - h, x, y - w, w * 0.15f, w);
  // A glow copy, grown by 2 px at 35% opacity, goes down first so the tongue is drawn over it.
  Fill(c, x - w - 4, y - h - 4, x + w + 4, y + 4, shape::Grow(tongue, 2.0f), WithAlpha(Rgb(0xFF5010), 0.35f * alpha), 1);
  Fill(c, x - w - 4, y - h - 4, x + w + 4, y + 4, tongue,
       paint::Vertical(y - h, WithAlpha(Rgb(0xE83010), alpha), y, WithAlpha(Rgb(0xFFE070), alpha)), 1);
  // A paler core fills the lower part of the tongue, up to about 55% of its height.
  const Sdf core = shape::Capsule(x + w * 0.1f, y - h * 0.55f, x, y - w * 0.6f, w * 0.1f, w * 0.5f);
  Fill(c, x - w - 4, y - h - 4, x + w + 4, y + 4, core, WithAlpha(Rgb(0xFFF8D0), alpha * 0.9f), 1);
}

// Spiral arms turning around a point and drawing in toward it.
void Vortex(Canvas& c, float cx, float cy, float radius, float turn, Colour col, float alpha) {
  // Three arms 120° apart, 14 dots each. Along an arm the dots twist 3.2 radians inward to 15% of
  // the radius, shrink from radius 3.2 to 1.6, and darken. Their vertical offsets are flattened to
  // 80%.
  for (int arm = 0; arm < 3; ++arm) {
    for (int k = 0; k < 14; ++k) {
      const float f = float(k) / 13.0f;
      const float a = turn + float(arm) * 2 * kPi / 3 + f * 3.2f;
      const float r = radius * (1 - f * 0.85f);
      const float x = cx + std::cos(a) * r, y = cy + std::sin(a) * r * 0.8f;
      Fill(c, x - 5, y - 5, x + 5, y + 5, shape::Circle(x, y, 3.2f - f * 1.6f), WithAlpha(Mix(col, Rgb(0x100418), f), alpha),
           1);
    }
  }
}

// Draws one picture over the target. `frame` only picks the burst seed, and frame/16 is 0 for all
// 16 pictures of a sheet, so every frame shares one set of particles.
Canvas ElementOver(const Element& e, float t, int frame) {
  Canvas c(64, 64);
  const float cx = 32, cy = 34;
  // sin(min(1, 1.3t)·π) is 0 at t = 0, peaks near t = 0.385, reaches 0 again at t ≈ 0.77 and stays
  // there.
  const float rise = std::sin(Clamp01(t * 1.3f) * kPi);  // swells and fades
  const std::string name = e.name;
  Glowball(c, cx, cy, 8 + 16 * rise, WithAlpha(e.mid, 0.55f * rise), WithAlpha(e.mid, 0));
  if (name == "fire") {
    Rng rng(42);
    for (int k = 0; k < 7; ++k) {
      // The fixed Rng(42) places the seven flames the same way in every picture. Each flame's
      // growth is delayed by up to 0.3, and its height rises and falls as a sine; at t = 0 every
      // height is 0, so Flame draws nothing.
      const float x = cx + rng.Range(-14, 14), h = (20 + rng.Range(0, 16)) * std::sin(Clamp01(t * 1.4f - rng.Range(0, 0.3f)) * kPi);
      Flame(c, x, 50 + rng.Range(-3, 3), h, 3.5f + rng.Range(0, 2), 1);
    }
  } else if (name == "aqua") {
    // A bubble that bursts into a crown of water.
    if (t < 0.35f) {
      // The bubble swells from radius 6 to 16.5 until t reaches 0.35, when the crown takes over.
      const float r = 6 + 30 * t;
      Fill(c, shape::Circle(cx, cy, r), paint::Radial(cx - 3, cy - 3, r, WithAlpha(Rgb(0xE8FAFF), 0.5f), WithAlpha(e.mid, 0.85f)), 1);
      Fill(c, shape::Circle(cx - r * 0.4f, cy - r * 0.4f, r * 0.2f), Rgb(0xFFFFFF, 0.9f), 1);
    } else {
      // k runs 0..1 over the rest of the time. The nine drops sit on the upper half-circle (angles
      // -π..0), spread outward from radius 8 to 26 and fall by 30·k², fading as 1 - k².
      const float k = (t - 0.35f) / 0.65f;
      for (int i = 0; i < 9; ++i) {
        const float a = -kPi + float(i) / 8.0f * kPi;
        const float r = 8 + 18 * k, x = cx + std::cos(a) * r, y = cy + 8 + std::sin(a) * r * 0.9f + 30 * k * k;
        Fill(c, shape::Capsule(x, y - 4, x, y, 1.2f, 2.6f), WithAlpha(Lighten(e.mid, 0.3f), 1 - k * k), 1);
      }
    }
  } else if (name == "darkness") {
    // The vortex shrinks from radius 22 to 11 while turning 9 radians, and fades out over the last
    // 30% of the time.
    Vortex(c, cx, cy, 22 * (1 - 0.5f * t), t * 9, e.mid, 0.9f * (1 - Clamp01((t - 0.7f) / 0.3f)));
    // From t = 0.55 a glowing core grows with radius 4 + 20·(t - 0.55), reaching 13 at t = 1.
    if (t > 0.55f) Glowball(c, cx, cy, 4 + 10 * (t - 0.55f) * 2, WithAlpha(e.core, 0.9f), WithAlpha(e.dark, 0.2f));
  } else if (name == "light") {
    // The beam swells and fades as sin(min(1, 1.2t)·π): full near t ≈ 0.42, gone from t ≈ 0.83.
    const float beam = std::sin(Clamp01(t * 1.2f) * kPi);
    Fill(c, shape::Box(cx, cy - 14, 2 + 8 * beam, 34), paint::Vertical(0, WithAlpha(e.core, 0), cy, WithAlpha(e.mid, 0.8f * beam)), 1);
    // Four rays through the centre at 45° spacing all turn together by t radians.
    for (int k = 0; k < 4; ++k) {
      const float a = float(k) * kPi / 4 + t;
      const float l = 6 + 20 * beam;
      Fill(c, shape::Capsule(cx - std::cos(a) * l, cy - std::sin(a) * l, cx + std::cos(a) * l, cy + std::sin(a) * l, 0.6f,
                             0.6f + 1.6f * beam),
           WithAlpha(e.core, 0.9f * beam), 1);
    }
  } else {
    // Vines winding up around the target.
    const float grow = Clamp01(t * 1.6f), fade = 1 - Clamp01((t - 0.75f) / 0.25f);
    // Two vines half a turn apart. A dot appears once its fraction f is at most `grow`, so all 20
    // dots are present from t = 0.625. Each vine winds 9 radians while climbing 40 px from y = 52.
    for (int v = 0; v < 2; ++v) {
      for (int k = 0; k < 20; ++k) {
        const float f = float(k) / 19.0f;
        if (f > grow) break;
        const float a = f * 9 + float(v) * kPi;
        const float x = cx + std::cos(a) * 11, y = 52 - f * 40 + std::sin(a) * 3;
        // The sign of sin(a) picks the lighter or darker colour, so the vine alternates shades as
        // it winds front and back.
        Fill(c, x - 4, y - 4, x + 4, y + 4, shape::Circle(x, y, 2.2f - f), WithAlpha(std::sin(a) > 0 ? e.mid : e.dark, fade), 1);
        // A leaf on every fifth dot (k = 4, 9, 14, 19).
        if (k % 5 == 4) Fill(c, x - 5, y - 5, x + 5, y + 5, shape::Ellipse(x + 2, y - 1, 2.6f, 1.2f), WithAlpha(e.core, fade), 1);
      }
    }
  }
  Burst b;
  // Falling motes (positive gravity, the aqua entry) start 6 px lower than the others.
  b.cx = cx, b.cy = cy + (e.gravity > 0 ? 6 : 0), b.count = 40, b.speed = 30, b.size = 3.2f;
  // All 16 frames get seed 100, since frame/16 is 0 for them.
  b.young = e.core, b.old = WithAlpha(e.mid, 0.7f), b.mote = e.mote, b.seed = 100 + uint64_t(frame / 16);
  b.gravity = e.gravity, b.heading = e.heading, b.spread = e.spread, b.swirl = e.swirl;
  DrawBurst(c, b, t);
  return c;
}

// The ground picture: a flattened disc whose radius grows as 4 + 24·√t (16 at t = 0.25, 28 at t =
// 1) and whose opacity fades as 1 - t².
Canvas ElementGround(const Element& e, float t, int) {
  Canvas c(64, 48);
  const float cx = 32, cy = 32;
  const float r = 4 + 24 * std::sqrt(t), fade = 1 - t * t;
  // Doubling dy gives the same 2:1 flattening that GroundRing uses, so the disc and its rings line
  // up.
  const Sdf disc = [=](float x, float y) {
    const float dx = x - cx, dy = (y - cy) * 2.0f;
    return std::sqrt(dx * dx + dy * dy) - r;
  };
  // The paint is fainter at the centre (0.15) than at the rim (0.45).
  Fill(c, disc, paint::Radial(cx, cy, r + 1, WithAlpha(e.mid, 0.15f * fade), WithAlpha(e.mid, 0.45f * fade)), 1);
  GroundRing(c, cx, cy, r, 2.4f, WithAlpha(e.mid, 0.95f * fade));
  GroundRing(c, cx, cy, r * 0.6f, 1.4f, WithAlpha(e.core, 0.85f * fade));
  Burst b;
  b.cx = cx, b.cy = cy, b.count = 30, b.speed = 16, b.size = 2.4f, b.young = e.core, b.old = WithAlpha(e.mid, 0.6f);
  // Only leaves and stars are kept on the ground; every other mote becomes a dot.
  b.mote = e.mote == Mote::kLeaf || e.mote == Mote::kStar ? e.mote : Mote::kDot, b.seed = 300;
  // The motes start on an ellipse at 80% of the disc radius. squashY 0.5 matches the disc's
  // flattening, and a third of the element's gravity is kept.
  b.heading = -kPi / 2, b.spread = 1.0f, b.gravity = e.gravity * 0.3f, b.ring = r * 0.8f, b.squashY = 0.5f;
  DrawBurst(c, b, t);
  return c;
}

// --- hit marks (48 x 48) ---

// A bright slash along an angle, growing and then thinning.
void Slash(Canvas& c, float cx, float cy, float angle, float t, Colour col) {
  // The slash reaches its full half-length of 18 at t = 0.4. Its width thins from 2.6 to 0.52 at t
  // = 1.
  const float len = 18 * std::min(1.0f, t * 2.5f), width = 2.6f * (1 - t * 0.8f);
  const float dx = std::cos(angle), dy = std::sin(angle);
  const Sdf s = shape::Capsule(cx - dx * len, cy - dy * len, cx + dx * len, cy + dy * len, width * 0.3f, width);
  // Three layers from widest to narrowest: a dim halo grown 2.5 px, a coloured band grown 1.2 px,
  // and a white core.
  Fill(c, shape::Grow(s, 2.5f), WithAlpha(Scale(col, 0.5f), 0.6f * (1 - t)), 1);
  Fill(c, shape::Grow(s, 1.2f), WithAlpha(col, 0.9f * (1 - t * 0.5f)), 1);
  Fill(c, s, WithAlpha(Rgb(0xFFFFFF), 1 - t * 0.6f), 1);
}

// A star with `points` tips. Its 2·points corners alternate between r and 0.45·r, and r grows from
// 6 to 18.
void Impact(Canvas& c, float cx, float cy, float t, Colour col, int points) {
  const float r = 6 + 12 * t;
  std::vector<float> pts;
  for (int k = 0; k < points * 2; ++k) {
    const float rr = (k % 2 == 0 ? r : r * 0.45f), a = float(k) * kPi / float(points) + 0.3f;
    pts.push_back(cx + std::cos(a) * rr), pts.push_back(cy + std::sin(a) * rr);
  }
  Fill(c, shape::Polygon(pts), WithAlpha(col, 1 - t * 0.8f), 1);
  Fill(c, shape::Circle(cx, cy, r * 0.35f), WithAlpha(Rgb(0xFFFFFF), 1 - t), 1);
}

// `sheet` picks the family and `row` the variant within it. DrawEffectPictures passes row =
// frame/4 and t in thirds, so each row of four pictures plays one whole animation.
Canvas HitMark(int row, float t, int sheet) {
  Canvas c(48, 48);
  const float cx = 24, cy = 22;
  if (sheet == 0) {
    switch (row) {
      case 0: Impact(c, cx, cy, t, Rgb(0xFFE070), 8); break;
      case 1: Slash(c, cx, cy, -0.6f, t, Rgb(0xD8E8FF)); break;
      case 2: Slash(c, cx, cy, 0.6f, t, Rgb(0xD8E8FF)); break;
      default:
        Slash(c, cx, cy, -0.7f, t, Rgb(0xFFD0D0));
        // The second slash runs 0.15 ahead of the first, so the two cross one after the other.
        Slash(c, cx, cy, 0.7f, std::min(1.0f, t + 0.15f), Rgb(0xFFD0D0));
        break;
    }
  } else if (sheet == 1) {
    // Claw marks and bites.
    for (int k = -1; k <= 1; ++k) {
      // Three parallel slashes 6 px apart. Each is 0.1 further ahead in time than the one before,
      // and the angle grows by 0.3 per row.
      const float off = float(k) * 6;
      Slash(c, cx + off, cy + off * 0.3f, 1.2f + float(row) * 0.3f, std::min(1.0f, t + 0.1f * float(k + 1)),
            row % 2 == 0 ? Rgb(0xFFB0A0) : Rgb(0xF0F0C0));
    }
  } else {
    // Spell hits: a curse, a blast, ice, poison.
    static const uint32_t kColours[4][2] = {{0xC080FF, 0x401070}, {0xFFD060, 0xD03010}, {0xE0FFFF, 0x4090E0},
                                            {0xD0FF80, 0x508020}};
    // `row` indexes kColours, so it must be 0..3; the 16-frame, 4-column sheet gives exactly that.
    Burst b;
    b.cx = cx, b.cy = cy, b.count = 36, b.speed = 24, b.size = 3.4f;
    b.young = Rgb(kColours[row][0]), b.old = WithAlpha(Rgb(kColours[row][1]), 0.5f);
    // Row 2 uses spinning shards. Row 3 has negative gravity, so its motes drift upward.
    b.mote = row == 2 ? Mote::kShard : Mote::kDot, b.seed = 400 + uint64_t(row);
    b.gravity = row == 3 ? -10.0f : 0.0f;
    Glowball(c, cx, cy, 8 + 10 * (1 - t), WithAlpha(Rgb(kColours[row][0]), 0.95f * (1 - t)),
             WithAlpha(Rgb(kColours[row][1]), 0));
    // Starting the burst at 0.15 puts particles in the first picture already.
    DrawBurst(c, b, 0.15f + t * 0.85f);
  }
  return c;
}

// --- strengthening, healing and the wide fire ---

Canvas PowerUp(float t, int frame) {
  // Three arrows rise at x = 12, 24 and 36. Their height comes from the frame number, not t.
  Canvas c(48, 64);
  // Pillars of golden light and arrows rising around the figure.
  const float phase = float(frame) / 4.0f;
  for (int k = 0; k < 3; ++k) {
    // rise = (2.5·frame + 7k) mod 30. For frame 4 the first arrow is 10 px up. Opacity is
    // sin(rise/30·π), which is zero at both ends of the climb, so the wrap from 30 back to 0 is
    // not seen.
    const float x = 12 + float(k) * 12, rise = std::fmod(phase * 10 + float(k) * 7, 30.0f);
    const float y = 48 - rise;
    const float a = std::sin(rise / 30.0f * kPi);
    // The arrow: a tip 6 px above y, a head 8 wide, and a shaft 3 wide down to y + 5.
    Fill(c, shape::Polygon({x, y - 6, x + 4, y - 1, x + 1.5f, y - 1, x + 1.5f, y + 5, x - 1.5f, y + 5, x - 1.5f, y - 1,
                            x - 4, y - 1}),
         WithAlpha(Rgb(0xFFE060), 0.9f * a), 1);
  }
  // The ring's opacity pulses with sin(12t) between 0.3 and 0.9.
  GroundRing(c, 24, 48, 14, 1.6f, WithAlpha(Rgb(0xFFD040), 0.6f + 0.3f * std::sin(t * 12)));
  Burst b;
  b.cx = 24, b.cy = 50, b.count = 20, b.speed = 36, b.size = 1.6f, b.heading = -kPi / 2, b.spread = 0.5f;
  b.young = Rgb(0xFFFFF0), b.old = WithAlpha(Rgb(0xF0A020), 0.3f), b.mote = Mote::kSpark, b.ring = 12, b.squashY = 1;
  b.seed = 500;
  // fmod(2t, 1) runs the spark burst through its cycle twice across the sheet.
  DrawBurst(c, b, std::fmod(t * 2, 1.0f));
  return c;
}

Canvas Regenerate(float t, int frame) {
  Canvas c(48, 64);
  GroundRing(c, 24, 48, 15, 1.4f, WithAlpha(Rgb(0x80F0A0), 0.7f));
  for (int k = 0; k < 4; ++k) {
    // x = 10 + (11k mod 28) gives 10, 21, 32 and 15. rise = (9·frame + 13k) mod 40, with the same
    // sine fade as PowerUp's arrows.
    const float x = 10 + float((k * 11) % 28), rise = std::fmod(float(frame) * 9 + float(k) * 13, 40.0f);
    const float y = 50 - rise, a = std::sin(rise / 40.0f * kPi), s = 2.6f;
    // The plus sign is the union of a wide box and a tall box.
    const Sdf cross = shape::Union(shape::Box(x, y, s, s * 0.38f, 0.4f), shape::Box(x, y, s * 0.38f, s, 0.4f));
    // A copy grown by 1 px in a dark colour goes underneath as an outline.
    Fill(c, shape::Grow(cross, 1), WithAlpha(Rgb(0x106030), 0.8f * a), 1);
    Fill(c, cross, WithAlpha(Rgb(0xA0FFB0), a), 1);
  }
  Burst b;
  b.cx = 24, b.cy = 48, b.count = 14, b.speed = 30, b.size = 1.4f, b.heading = -kPi / 2, b.spread = 0.6f;
  b.young = Rgb(0xF0FFF0), b.old = WithAlpha(Rgb(0x40C060), 0.2f), b.ring = 10, b.seed = 600, b.mote = Mote::kStar;
  DrawBurst(c, b, t);
  return c;
}

// Fire spreading over the caster's cell and the eight around it: 96 x 80 pictures, the
// centre cell's centre at (48, 48).
Canvas WideFire(float t, int frame) {
  // The diamond reaches its full half-widths of 48 and 24 at t ≈ 0.56. Everything fades between t
  // = 0.6 and t = 1.
  Canvas c(96, 80);
  const float cx = 48, cy = 48;
  const float reach = Clamp01(t * 1.8f), fade = 1 - Clamp01((t - 0.6f) / 0.4f);
  // Adding 1 to each half-width keeps the area drawable at t = 0.
  const Sdf area = shape::Diamond(cx, cy, 48 * reach + 1, 24 * reach + 1);
  Fill(c, area, paint::Radial(cx, cy, 48, WithAlpha(Rgb(0xFFD070), 0.55f * fade), WithAlpha(Rgb(0xC02008), 0.2f * fade)),
       1);
  Rng rng(700);
  for (int i = 0; i < 40; ++i) {
    const float u = rng.Range(-1, 1), v = rng.Range(-1, 1);
    // (u, v) in -1..1 maps into the diamond: u = v = 1 gives (cx + 48·reach, cy). Scaling by reach
    // carries the flames outward as the area spreads.
    const float fx = cx + (u + v) * 24 * reach, fy = cy + (v - u) * 12 * reach;
    // Rng(700) gives every frame the same 40 positions. Height flickers per flame with the frame
    // number, and by t = 1 fade is 0, so every flame is skipped.
    const float h = rng.Range(6, 14) * fade * (0.6f + 0.4f * std::sin(float(frame) * 1.3f + float(i)));
    if (h < 1) continue;
    Flame(c, fx, fy, h + 4, 2.6f, 0.95f);
  }
  return c;
}

// --- trap effects (4 pictures each) ---

Canvas StopEffect(float t, int frame) {
  Canvas c(48, 48);
  const float cx = 24, cy = 22;
  // A round dial with 12 tick dots, 30° apart, at radius 10.5.
  Fill(c, shape::Circle(cx, cy, 13), paint::Radial(cx, cy, 13, Rgb(0xE8F4FF, 0.9f), Rgb(0x6090D0, 0.8f)), 1);
  Fill(c, shape::Ring(cx, cy, 13, 1.2f), Rgb(0x203060), 1);
  for (int k = 0; k < 12; ++k) {
    const float a = float(k) * kPi / 6;
    Fill(c, shape::Circle(cx + std::cos(a) * 10.5f, cy + std::sin(a) * 10.5f, 0.9f), Rgb(0x203060), 1);
  }
  // The long hand points up in frame 0 and turns a quarter turn clockwise (y grows downward) each
  // frame.
  const float hand = -kPi / 2 + float(frame) * kPi / 2;
  Fill(c, shape::Capsule(cx, cy, cx + std::cos(hand) * 9, cy + std::sin(hand) * 9, 1.1f, 0.6f), Rgb(0xC02030), 1);
  // The short hand turns at a quarter of the long hand's rate.
  Fill(c, shape::Capsule(cx, cy, cx + std::cos(hand * 0.25f) * 6, cy + std::sin(hand * 0.25f) * 6, 1.1f, 0.8f),
       Rgb(0x203060), 1);
  // Chains across the dial.
  for (int k = 0; k < 5; ++k) {
    // Five chain links run diagonally up across the dial, sliding 2 px down over the sheet.
    const float x = 6 + float(k) * 9, y = 38 - float(k) * 6 + t * 2;
    Fill(c, shape::Ring(x, y, 2.6f, 0.8f), Rgb(0xA0A8B8), 1);
  }
  return c;
}

Canvas LaserHit(float t, int frame, Colour beam) {
  Canvas c(48, 64);
  // The beam's width pulses as 3 + 3·sin((frame+1)·π/4): about 5.1, 6, 5.1 and 3 for frames 0..3.
  // The three nested boxes give a halo, the beam and a white core.
  const float width = 3 + 3 * std::sin(float(frame + 1) / 4.0f * kPi);
  Fill(c, shape::Box(24, 24, width + 3, 26), WithAlpha(beam, 0.35f), 1);
  Fill(c, shape::Box(24, 24, width, 26), WithAlpha(beam, 0.85f), 1);
  Fill(c, shape::Box(24, 24, width * 0.4f, 26), Rgb(0xFFFFFF, 0.95f), 1);
  // The glow sits where the beam meets the ground at y = 48.
  Glowball(c, 24, 48, 8 + 4 * t, WithAlpha(Lighten(beam, 0.7f), 0.9f), WithAlpha(beam, 0));
  Burst b;
  b.cx = 24, b.cy = 48, b.count = 12, b.speed = 16, b.size = 1.4f, b.mote = Mote::kSpark, b.heading = -kPi / 2;
  // The seed follows the frame, so each picture gets a different spray of sparks.
  b.spread = 2.6f, b.young = Lighten(beam, 0.8f), b.old = WithAlpha(beam, 0.3f), b.seed = 800 + uint64_t(frame);
  // t is mapped into 0.3..0.9 of the spark burst's life.
  DrawBurst(c, b, 0.3f + 0.6f * t);
  return c;
}

Canvas ArrowTrap(float t, int frame) {
  Canvas c(48, 48);
  // The arrow flies from (44, 10) to (18, 22) and arrives at t = 0.625. atan2(12, -26) is the
  // direction of that path, so the shaft lines up with its flight.
  const float x = 44 - 26 * std::min(1.0f, t * 1.6f), y = 10 + 12 * std::min(1.0f, t * 1.6f);
  const float ang = std::atan2(12.0f, -26.0f);
  const float dx = std::cos(ang), dy = std::sin(ang);
  Fill(c, shape::Capsule(x - dx * 12, y - dy * 12, x, y, 0.8f, 0.8f), Rgb(0x8A5A30), 1);
  // Arrowhead: the tip is 4 px ahead, and the two base corners are 2.2 px to either side across
  // the shaft.
  Fill(c, shape::Polygon({x + dx * 4, y + dy * 4, x - dy * 2.2f, y + dx * 2.2f, x + dy * 2.2f, y - dx * 2.2f}),
       Rgb(0xC8D0D8), 1);
  for (int k = 0; k < 2; ++k) {
    // Two pairs of feathers, 10 and 12 px behind the point.
    const float bx = x - dx * (10 + float(k) * 2), by = y - dy * (10 + float(k) * 2);
    Fill(c, shape::Capsule(bx, by, bx - dx * 2 - dy * 2.5f, by - dy * 2 + dx * 2.5f, 0.6f, 0.4f), Rgb(0xE8E0D0), 1);
    Fill(c, shape::Capsule(bx, by, bx - dx * 2 + dy * 2.5f, by - dy * 2 - dx * 2.5f, 0.6f, 0.4f), Rgb(0xE8E0D0), 1);
  }
  // The hit mark shows only from frame 2, once the arrow has arrived.
  if (frame >= 2) Impact(c, x + dx * 4, y + dy * 4, t * 0.7f, Rgb(0xFFE080), 6);
  // Outline runs after the impact is drawn, so the impact is outlined too.
  Outline(c, Rgb(0x201810));
  return c;
}

Canvas WashTub(float t, int frame) {
  Canvas c(48, 64);
  // A metal tub falls onto the head, rings and bounces off.
  static const float kY[4] = {6, 26, 22, 16};
  static const float kTilt[4] = {0, 0, 0.25f, -0.4f};
  const float y = kY[frame], tilt = kTilt[frame];
  const float cx = 24 + tilt * 10;
  // Rotates a point by `tilt` about (cx, y), the middle of the rim.
  auto at = [&](float x, float yy) { return std::pair<float, float>{cx + x * std::cos(tilt) - yy * std::sin(tilt), y + x * std::sin(tilt) + yy * std::cos(tilt)}; };
  std::vector<float> body;
  // A trapezoid: the rim is 24 px wide at the top, the bottom 18 px wide and 9 px lower.
  for (auto [px, py] : {at(-12, 0), at(12, 0), at(9, 9), at(-9, 9)}) body.push_back(px), body.push_back(py);
  // The paint runs from light at the rim to dark at the bottom.
  Fill(c, shape::Polygon(body), paint::Vertical(y, Rgb(0xE8ECF0), y + 9, Rgb(0x8A94A0)), 1);
  auto [rx, ry] = at(0, 0);
  Fill(c, shape::Ellipse(rx, ry, 13, 2.4f), Rgb(0xB8C0CC), 1);
  Outline(c, Rgb(0x283038));
  // Stars appear from frame 1, when the tub lands at its lowest point (y = 26).
  if (frame >= 1) {
    Burst b;
    b.cx = 24, b.cy = y + 6, b.count = 6, b.speed = 16, b.size = 2.4f, b.mote = Mote::kStar, b.young = Rgb(0xFFF080),
    b.old = WithAlpha(Rgb(0xFFC020), 0.6f), b.seed = 900, b.heading = -kPi / 2, b.spread = 3.0f;
    // The burst's time is 0.6, 0.8 and 1.0 for frames 1..3.
    DrawBurst(c, b, 0.4f + 0.2f * float(frame));
  }
  (void)t;
  return c;
}

Canvas ManaDrain(float t, int frame) {
  Canvas c(48, 48);
  // The ring narrows from radius 14 to 11 over the sheet.
  GroundRing(c, 24, 36, 14 - 3 * t, 1.2f, WithAlpha(Rgb(0x6080F0), 0.8f));
  Burst b;
  b.cx = 24, b.cy = 34, b.count = 24, b.speed = 28, b.size = 2.0f, b.mote = Mote::kDrop, b.heading = -kPi / 2;
  b.spread = 1.4f, b.young = Rgb(0xC0D8FF), b.old = WithAlpha(Rgb(0x3040C0), 0.4f), b.seed = 1000, b.ring = 10;
  b.squashY = 0.8f;
  // Drops rise from a ring of radius 10, with t mapped into 0.2..1.
  DrawBurst(c, b, 0.2f + 0.8f * t);
  (void)frame;
  return c;
}

// --- digits, pop-ups, fog ---

// 12 x 16 digits: the first row for damage (white on red), the second for recovery.
Canvas DamageDigits() {
  // Twenty pictures: digit d sits in column d, with damage in row 0 and recovery in row 1.
  std::vector<Canvas> frames;
  for (int row = 0; row < 2; ++row) {
    for (int d = 0; d < 10; ++d) {
      Canvas c(12, 16);
      const std::string digit(1, char('0' + d));
      const Colour fill = row == 0 ? Rgb(0xFFF4D8) : Rgb(0xB8FFC0);
      const Colour rim = row == 0 ? Rgb(0xA01818) : Rgb(0x106028);
      // Scale 2, starting one pixel in from the corner.
      DrawPixelText(c, 1, 1, digit, 2, fill, rim, true);
      // A lighter top half: the digits read as raised.
      for (int y = 1; y < 8; ++y)
        for (int x = 0; x < 12; ++x)
          if (c.At(x, y).a > 0.5f && c.At(x, y).r > 0.7f) c.At(x, y) = Lighten(c.At(x, y), 0.5f);
      frames.push_back(c);
    }
  }
  // Ten columns give the two rows.
  return Sheet(frames, 10);
}

Canvas PopUps() {
  struct Tag {
    const char* text;
    uint32_t colour;
  };
  // Eight tags of 64 × 16, stacked in one column.
  static const Tag kTags[8] = {{"ATK UP", 0xE04830}, {"DEF UP", 0x3870D8}, {"MP UP", 0x6848D0}, {"HEAL", 0x30A050},
                               {"STOP", 0x7080A0},   {"COUNTER", 0xD08820}, {"REGEN", 0x28A890}, {"BIND", 0x8A4090}};
  std::vector<Canvas> frames;
  for (const Tag& tag : kTags) {
    Canvas c(64, 16);
    const Colour col = Rgb(tag.colour);
    // A rounded plate shaded from a lighter top to a darker bottom.
    Fill(c, shape::Box(32, 8, 31, 7, 6), paint::Vertical(1, Lighten(col, 0.3f), 15, Scale(col, 0.7f)), 1);
    // Subtracting a box one pixel smaller leaves a one-pixel rim.
    Fill(c, shape::Subtract(shape::Box(32, 8, 31, 7, 6), shape::Box(32, 8, 30, 6, 5)), Scale(col, 0.4f), 1);
    // The text is centred on x = 32.
    DrawPixelTextCentred(c, 32, 4, tag.text, 1, Rgb(0xFFFFFF), Scale(col, 0.35f));
    frames.push_back(c);
  }
  return Sheet(frames, 1);
}

// The fog's extent is an ellipse centred at (64, 40) with radii 64 and 26. `fall` is 1 at the
// centre and 0 at the edge.
Canvas Fog() {
  Canvas c(128, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 128; ++x) {
      const float dx = (float(x) - 64) / 64, dy = (float(y) - 40) / 26;
      const float fall = Clamp01(1 - (dx * dx + dy * dy));
      const float n = FractalNoise(float(x) / 14, float(y) / 9, 1200, 4);
      // n·1.6 - 0.2 cuts away the thin parts: where n is below 0.125, the pixel stays empty.
      const float a = Clamp01(fall * (n * 1.6f - 0.2f));
      // Pixels with zero alpha are left untouched. Colour moves from dark to light as n rises.
      if (a > 0) c.At(x, y) = WithAlpha(Mix(Rgb(0x402060), Rgb(0xB890E0), n), a);
    }
  }
  return c;
}

}  // namespace

// Writes every effect sheet. Each element gets a 16-frame, 4-column sheet over the target and one
// on the ground.
void DrawEffectPictures(PictureWriter& out) {
  for (const Element& e : kElements) {
    out.WriteImage(std::string("effect/") + e.name + "_1.png",
                   Frames(16, 4, [&](float t, int f) { return ElementOver(e, t, f); }));
    out.WriteImage(std::string("effect/") + e.name + "_2.png",
                   Frames(16, 4, [&](float t, int f) { return ElementGround(e, t, f); }));
  }
  for (int sheet = 0; sheet < 3; ++sheet) {
    static const char* kNames[3] = {"effect/damage.png", "effect/damage2.png", "effect/damage3.png"};
    // Each picture is drawn from its index alone: f = 5 gives row 1 and t = 1/3. The t that Frames
    // computes is ignored.
    out.WriteImage(kNames[sheet], Frames(16, 4, [&](float, int f) { return HitMark(f / 4, float(f % 4) / 3.0f, sheet); }));
  }
  out.WriteImage("effect/power_up.png", Frames(16, 4, PowerUp));
  // Sixteen columns put the wide fire in a single row.
  out.WriteImage("effect/fire_wide.png", Frames(16, 16, WideFire));
  out.WriteImage("effect/regene.png", Frames(4, 4, Regenerate));
  out.WriteImage("trap/stop.png", Frames(4, 4, StopEffect));
  out.WriteImage("trap/laser_1.png", Frames(4, 4, [](float t, int f) { return LaserHit(t, f, Rgb(0xFF3040)); }));
  out.WriteImage("trap/laser_2.png", Frames(4, 4, [](float t, int f) { return LaserHit(t, f, Rgb(0x40A0FF)); }));
  out.WriteImage("trap/arrow.png", Frames(4, 4, ArrowTrap));
  out.WriteImage("trap/tarai.png", Frames(4, 4, WashTub));
  out.WriteImage("trap/MPsplash.png", Frames(4, 4, ManaDrain));
  out.WriteImage("effect/num.png", DamageDigits());
  out.WriteImage("effect/pop_up.png", PopUps());
  out.WriteImage("enemy/attack/dragon/fog.png", Fog());
}

}  // namespace sampledata
