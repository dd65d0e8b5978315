/*
 * Draws one picture of a standing figure. PoseRig turns a pose, a step and an aim into joint
 * positions. DrawBody paints the legs, torso, arms, DrawHead's headgear and DrawWeapon's weapon
 * around those joints in a fixed back-to-front order. DrawFigure wraps this with the shadow, the
 * outline, the hit tint, the swing trail and the spell sparks. The rig is always posed facing
 * right; facings 1 and 3 flip the finished canvas, and facings 0 and 1 switch to the drawing order
 * of the view from behind. Figure units put the foot point at the origin with y growing downward,
 * and the Painter maps them to pixels.
 */
#include "tools/sampledata/figures.h"

#include <cmath>

#include "tools/sampledata/painter.h"

namespace sampledata {
namespace {

// Converts degrees to radians; the pose tables are written in degrees.
constexpr float kDeg = kPi / 180.0f;

// The body's joints for one picture, in figure units (y up is negative, the foot point
// at the origin, +x the way a right-hand facing looks).
struct Rig {
  Point body;                // offset of hips, torso and head
  float lean = 0;            // extra x offset of shoulders and head
  // The defaults are the plain stance; PoseRig overrides only the joints that a pose moves.
  Point rearFoot{-2.1f, -0.4f}, frontFoot{2.5f, 0.3f};
  Point rearHand{-5.0f, -12.6f}, frontHand{5.4f, -12.4f};
  // Radians in the same convention as the aim's atan2 with y downward, so -90° points straight up.
  float weaponAngle = -80 * kDeg;
  bool eyesClosed = false;
  float tint = 0;            // red flash of a hit
  // The swing's trail: an arc around the front shoulder between two angles.
  bool trail = false;
  // Radians, with trailFrom never above trailTo; DrawFigure fills the arc between them at
  // trailAlpha.
  float trailFrom = 0, trailTo = 0, trailAlpha = 0;
  // Sparks of a spell, along the aim from the weapon's tip.
  int sparks = 0;
  // The aim as posed, which is already negated in x for mirrored facings; sparks drift along it.
  Point aim;
};

// The reach from the hand to the weapon's tip in figure units, used for the trail's radius and the
// spark point; kNone and kClaws fall to 2.
float WeaponLength(Weapon w) {
  switch (w) {
    case Weapon::kSword: return 9.5f;
    case Weapon::kStaff: return 9.0f;
    case Weapon::kDagger: return 5.5f;
    case Weapon::kAxe: return 10.0f;
    case Weapon::kWand: return 6.0f;
    case Weapon::kSpear: return 12.0f;
    case Weapon::kClub: return 8.0f;
    default: return 2.0f;
  }
}

// The weapon's angle when not swinging; sword, claws and none share -64°, and the run adds 18° to
// this.
float RestAngle(Weapon w) {
  switch (w) {
    case Weapon::kStaff: return -90 * kDeg;
    case Weapon::kAxe: return -120 * kDeg;
    case Weapon::kDagger: return -40 * kDeg;
    case Weapon::kWand: return -55 * kDeg;
    case Weapon::kSpear: return -95 * kDeg;
    case Weapon::kClub: return -110 * kDeg;
    default: return -64 * kDeg;
  }
}

// Poses the rig. (ax, ay) is the aim in the drawn (unmirrored) view.
Rig PoseRig(const FigureLook& look, Pose pose, int step, float ax, float ay) {
  Rig r;
  r.weaponAngle = RestAngle(look.weapon);
  // The front shoulder at build 1; attack and cast place the front hand along the weapon's angle
  // from here, so the weapon seems to pivot at the shoulder.
  const Point shoulder{3.8f, -19.0f};
  switch (pose) {
    case Pose::kIdle:
      // A gentle bob over four steps (step 0 is the plain stance).
      r.body = {0, -0.8f * std::sin(float(step) * kPi / 2)};
      break;
    case Pose::kSleep:
      r.body = {0.4f, 2.6f};
      r.lean = 1.4f;
      r.rearFoot = {-3.2f, 0.2f};
      r.frontFoot = {3.6f, 0.6f};
      r.frontHand = {4.6f, -8.8f};
      r.rearHand = {-4.8f, -8.6f};
      r.weaponAngle = -20 * kDeg;
      r.eyesClosed = true;
      break;
    case Pose::kHit:
      r.body = {-1.6f, 0.3f};
      r.lean = -0.8f;
      r.rearFoot = {-3.0f, -0.2f};
      r.frontFoot = {2.0f, -1.2f};
      r.frontHand = {4.2f, -16.5f};
      r.rearHand = {-6.0f, -16.0f};
      r.weaponAngle = -125 * kDeg;
      r.eyesClosed = true;
      r.tint = 0.22f;
      break;
    case Pose::kRun: {
      // This is a quarter turn per step. Step 0 (s 0, c 1) lifts the rear foot 1.8 while the front
      // foot is planted, step 1 (s 1, c 0) spreads the feet to x 5.4 and -5.2 on the ground, and
      // step 2 lifts the front foot. The body rises 0.9 while the feet pass (s 0), and the hands
      // swing against the feet.
      const float phase = float(step) * kPi / 2, s = std::sin(phase), c = std::cos(phase);
      r.frontFoot = {2.4f + 3.0f * s, -1.8f * std::max(0.0f, -c)};
      r.rearFoot = {-2.2f - 3.0f * s, -1.8f * std::max(0.0f, c)};
      r.body = {0.4f, -0.9f * (1 - std::fabs(s))};
      r.lean = 0.9f;
      r.frontHand = {4.6f - 2.4f * s, -12.8f};
      r.rearHand = {-4.6f + 2.4f * s, -13.0f};
      r.weaponAngle = RestAngle(look.weapon) + 18 * kDeg;
      break;
    }
    case Pose::kAttack: {
      const float aim = std::atan2(ay, ax);
      // Wind up on the side that lifts the weapon highest, then sweep through the aim.
      const float sign = std::sin(aim - 150 * kDeg) <= std::sin(aim + 150 * kDeg) ? 1.0f : -1.0f;
      // Offsets from the aim in degrees per step: the weapon swings back to -150 at step 1, passes
      // through the aim at step 3, goes 35 past it, then settles toward the aim.
      static const float kSweep[8] = {-110, -150, -70, 0, 35, 30, 20, 10};
      // How far the body moves along the aim per step; the y part is halved, and the lean applies
      // only while the value is positive.
      static const float kLunge[8] = {0, -0.6f, 0.4f, 1.4f, 2.0f, 1.6f, 1.0f, 0.6f};
      // Steps wrap every eight, so any step count is accepted.
      const int k = step & 7;
      r.weaponAngle = aim + sign * kSweep[k] * kDeg;
      r.body = {ax * kLunge[k], ay * kLunge[k] * 0.5f};
      r.lean = ax * 0.6f * (kLunge[k] > 0 ? 1.0f : 0.0f);
      r.frontHand = shoulder + r.body + Point{r.lean, 0} + Polar(r.weaponAngle, 4.6f);
      r.rearHand = {-4.8f, -14.5f};
      r.frontFoot = {2.6f + ax * 1.2f, 0.3f};
      r.rearFoot = {-2.6f - ax * 0.6f, -0.4f};
      // Only the frame through the aim and the one just past it get a trail. The trail runs from
      // the previous step's angle to this one's, sorted so it starts at the smaller angle; k is at
      // least 3 here, so k-1 stays in range.
      if (k == 3 || k == 4) {
        r.trail = true;
        const float prev = aim + sign * kSweep[k - 1] * kDeg;
        r.trailFrom = std::min(prev, r.weaponAngle);
        r.trailTo = std::max(prev, r.weaponAngle);
        r.trailAlpha = k == 3 ? 0.8f : 0.45f;
      }
      break;
    }
    case Pose::kCast: {
      const float aim = std::atan2(ay, ax);
      // Staff angles in degrees for the raise in steps 0..2. From step 3 the weapon points along
      // the aim, dipping 15° at steps 6 and 7, so the later entries are never read.
      static const float kRaise[8] = {-90, -100, -95, 0, 0, 0, 0, 0};
      const int k = step & 7;
      r.weaponAngle = k < 3 ? kRaise[k] * kDeg : aim - (k >= 6 ? 15 * kDeg : 0);
      r.frontHand = shoulder + Polar(k < 3 ? -60 * kDeg : aim, 4.4f);
      // During the raise the rear hand lifts above the shoulder line; afterwards it drops back
      // near the chest.
      r.rearHand = k < 3 ? Point{-4.0f, -20.5f} : Point{-4.8f, -14.0f};
      r.body = {0, k == 2 ? -0.8f : 0.0f};
      // Steps 2..6 give 1..5 sparks, growing as the spell leaves; every other step gives none.
      r.sparks = k >= 2 && k <= 6 ? k - 1 : 0;
      r.aim = {ax, ay};
      break;
    }
  }
  return r;
}

// Draws in the weapon's own frame: w runs from the hand along the angle and n runs across it, so
// at(along, across) places a point. A negative along reaches behind the hand, as with the sword's
// grip and the staff's and spear's butts. Later shapes paint over earlier ones.
void DrawWeapon(const Painter& p, const FigureLook& look, Point hand, float angle) {
  const Point w = Polar(angle, 1), n{-w.y, w.x};
  auto at = [&](float along, float across = 0) { return hand + w * along + n * across; };
  switch (look.weapon) {
    case Weapon::kSword:
      p.Flat(p.Capsule(at(1.4f), at(9.5f), 1.1f, 0.45f), look.metal);
      p.Flat(p.Capsule(at(2.4f, -0.3f), at(8.0f, -0.3f), 0.3f, 0.2f), Lighten(look.metal, 0.6f));
      p.Flat(p.Capsule(at(1.2f, -2.2f), at(1.2f, 2.2f), 0.65f, 0.65f), look.accent);
      p.Flat(p.Capsule(at(-1.4f), at(1.0f), 0.7f, 0.7f), look.wood);
      break;
    case Weapon::kStaff:
      p.Lit(p.Capsule(at(-6.5f), at(7.5f), 0.75f, 0.75f), look.wood);
      p.Lit(p.Circle(at(8.8f), 2.0f), look.accent);
      p.Flat(p.Circle(at(8.3f, -0.7f), 0.6f), Lighten(look.accent, 0.7f));
      break;
    case Weapon::kDagger:
      p.Flat(p.Capsule(at(1.0f), at(5.5f), 0.95f, 0.35f), look.metal);
      p.Flat(p.Capsule(at(0.9f, -1.4f), at(0.9f, 1.4f), 0.5f, 0.5f), look.accent);
      break;
    case Weapon::kAxe:
      p.Lit(p.Capsule(at(-3.0f), at(10.0f), 0.75f, 0.75f), look.wood);
      p.Lit(p.Poly({at(6.0f, 0.5f), at(5.0f, 4.8f), at(8.2f, 5.6f), at(10.8f, 4.8f), at(9.6f, 0.5f)}), look.metal);
      break;
    case Weapon::kWand:
      p.Flat(p.Capsule(at(-0.5f), at(5.0f), 0.55f, 0.45f), look.wood);
      p.Lit(p.Poly({at(7.8f), at(6.2f, 0.6f), at(5.6f, 2.0f), at(5.0f, 0.6f), at(3.4f), at(5.0f, -0.6f),
                    at(5.6f, -2.0f), at(6.2f, -0.6f)}),
            look.accent);
      break;
    case Weapon::kSpear:
      p.Lit(p.Capsule(at(-5.0f), at(9.5f), 0.7f, 0.7f), look.wood);
      p.Lit(p.Poly({at(9.0f, -1.5f), at(13.0f), at(9.0f, 1.5f)}), look.metal);
      break;
    case Weapon::kClub:
      p.Lit(p.Capsule(at(-1.0f), at(8.0f), 0.8f, 2.0f), look.wood);
      break;
    case Weapon::kClaws:
      // Three prongs at -1, 0 and 1 that fan from 0.9 to 1.4 across as they leave the hand.
      for (int i = -1; i <= 1; ++i) p.Flat(p.Capsule(at(0.8f, i * 0.9f), at(3.0f, i * 1.4f), 0.45f, 0.2f), look.metal);
      break;
    case Weapon::kNone:
      break;
  }
}

// The head and what it wears, seen from the front (the face toward +x) or from behind.
void DrawHead(const Painter& p, const FigureLook& look, Point h, bool back, bool eyesClosed, bool attacking) {
  // The head radius; the helms, caps and hood extend it by fixed margins.
  const float r = 5.2f;
  const bool longHair = look.head == HeadGear::kLongHair || look.head == HeadGear::kTiara;
  // The eyes sit 1.2 and 3.7 right of the centre because the face looks toward +x, and dx, dy
  // shift them per headgear. Nothing is drawn from behind. Closed eyes use look.eye even where
  // glowingEyes would pick the accent.
  auto eyes = [&](float dx, float dy) {
    if (back) return;
    const Colour eye = look.glowingEyes ? look.accent : look.eye;
    for (float ex : {1.2f, 3.7f}) {
      if (eyesClosed) {
        p.Flat(p.Box({h.x + ex + dx, h.y + dy + 0.9f}, 0.9f, 0.3f), look.eye);
      } else {
        p.Flat(p.Box({h.x + ex + dx, h.y + dy + 0.6f}, 0.5f, 0.95f), eye);
      }
    }
  };
  // From behind, the head is a ball of hair instead of skin.
  auto plainFace = [&]() {
    p.Lit(p.Circle(h, r), back ? look.hair : look.skin);
  };
  // From behind, the cap hides the whole head. From the front, an ellipse toward the face is cut
  // out so the skin shows through.
  auto hairCap = [&]() {
    if (back) {
      p.Lit(p.Circle({h.x - 0.3f, h.y - 0.3f}, r + 0.5f), look.hair);
      return;
    }
    p.Lit(shape::Subtract(p.Circle({h.x - 0.6f, h.y - 0.7f}, r + 0.6f), p.Ellipse({h.x + 2.0f, h.y + 1.9f}, 4.2f, 3.7f)),
          look.hair);
  };

  // Drawn before the face so the face covers it; the moon's bob is shorter (4.8 against 6.8).
  if (longHair || look.head == HeadGear::kMoon) {
    p.Lit(p.Ellipse({h.x - 1.2f, h.y + 2.4f}, 5.4f, look.head == HeadGear::kMoon ? 4.8f : 6.8f), look.hair);
  }
  // Each case paints from back to front: shapes behind the head (ears, frill, crest) come before
  // the head itself, and trim comes after it.
  switch (look.head) {
    case HeadGear::kHair:
    case HeadGear::kLongHair:
    case HeadGear::kTiara:
    case HeadGear::kMoon:
    case HeadGear::kCrown:
      plainFace();
      hairCap();
      eyes(0, 0);
      if (look.head == HeadGear::kTiara) {
        p.Flat(p.Box({h.x + 0.6f, h.y - 3.3f}, 3.6f, 0.55f), look.accent);
        if (!back) p.Lit(p.Circle({h.x + 1.6f, h.y - 3.4f}, 0.9f), look.trim);
      } else if (look.head == HeadGear::kCrown) {
        p.Lit(p.Poly({{h.x - 3.6f, h.y - 3.4f}, {h.x + 3.8f, h.y - 3.4f}, {h.x + 4.2f, h.y - 8.2f}, {h.x + 2.0f, h.y - 5.6f},
                      {h.x + 0.2f, h.y - 8.8f}, {h.x - 1.6f, h.y - 5.6f}, {h.x - 3.8f, h.y - 8.2f}}),
              look.accent);
        p.Flat(p.Circle({h.x + 0.2f, h.y - 4.6f}, 0.8f), look.trim);
      } else if (look.head == HeadGear::kMoon) {
        p.Lit(shape::Subtract(p.Circle({h.x - 2.2f, h.y - 6.0f}, 2.8f), p.Circle({h.x - 0.9f, h.y - 6.8f}, 2.4f)),
              look.accent);
      }
      break;
    case HeadGear::kHelm:
      plainFace();
      eyes(0, 0.6f);
      // The circle cut to a box over the crown makes a cap. From behind the box reaches 6.5 rather
      // than 4.6, so more of the head is covered.
      p.Lit(shape::Intersect(p.Circle({h.x - 0.2f, h.y - 0.2f}, r + 0.9f), p.Box({h.x, h.y - 4.0f}, 8, back ? 6.5f : 4.6f)),
            look.metal);
      p.Flat(p.Box({h.x - 0.2f, h.y + (back ? 2.2f : 0.4f)}, r + 0.6f, 0.55f), Scale(look.metal, 0.8f));
      // The plume sweeps back toward -x from the top of the helm.
      p.Lit(p.Capsule({h.x - 0.5f, h.y - r - 0.6f}, {h.x - 4.8f, h.y - r - 2.2f}, 1.4f, 0.8f), look.trim);
      break;
    case HeadGear::kWizardHat:
      plainFace();
      hairCap();
      eyes(0, 0.4f);
      p.Lit(p.Ellipse({h.x - 0.2f, h.y - 2.9f}, 7.4f, 1.7f), look.body);
      p.Lit(p.Poly({{h.x - 4.2f, h.y - 3.4f}, {h.x + 3.6f, h.y - 3.4f}, {h.x + 0.2f, h.y - 9.5f}, {h.x - 3.4f, h.y - 12.0f},
                    {h.x - 2.0f, h.y - 8.5f}}),
            look.body);
      p.Flat(p.Poly({{h.x - 4.0f, h.y - 3.5f}, {h.x + 3.5f, h.y - 3.5f}, {h.x + 3.0f, h.y - 4.9f}, {h.x - 3.6f, h.y - 4.9f}}),
             look.trim);
      break;
    case HeadGear::kHood:
      // The hood is a larger circle in the body colour. From the front, a darker opening and a
      // smaller skin face sit inside it.
      p.Lit(p.Circle({h.x - 0.6f, h.y - 0.4f}, r + 1.4f), look.body);
      p.Lit(p.Poly({{h.x - 5.0f, h.y - 3.0f}, {h.x - 8.4f, h.y + 2.4f}, {h.x - 4.2f, h.y + 3.2f}}), look.body);
      if (!back) {
        p.Flat(p.Ellipse({h.x + 1.8f, h.y + 1.2f}, 3.8f, 3.6f), Scale(look.body, 0.45f));
        p.Lit(p.Ellipse({h.x + 2.2f, h.y + 1.6f}, 3.2f, 3.0f), look.skin);
        eyes(0.3f, 1.0f);
      }
      break;
    case HeadGear::kHornedHelm:
      plainFace();
      eyes(0, 0.6f);
      for (float side : {-1.0f, 1.0f}) {
        p.Lit(p.Capsule({h.x + side * 3.6f, h.y - 3.2f}, {h.x + side * 7.4f, h.y - 8.6f}, 1.5f, 0.4f), look.trim);
      }
      p.Lit(shape::Intersect(p.Circle({h.x - 0.2f, h.y - 0.2f}, r + 0.9f), p.Box({h.x, h.y - 4.0f}, 8, back ? 6.5f : 4.4f)),
            look.metal);
      p.Flat(p.Box({h.x - 0.2f, h.y + (back ? 2.2f : 0.4f)}, r + 0.6f, 0.6f), look.accent);
      break;
    case HeadGear::kBald:
      p.Lit(p.Circle(h, r), look.skin);
      p.Lit(p.Ellipse({h.x - 3.8f, h.y + 1.4f}, 1.6f, 2.6f), look.hair);
      if (!back) {
        eyes(0, 0);
        p.Lit(p.Ellipse({h.x + 2.8f, h.y + 3.0f}, 2.6f, 0.95f), look.hair);
        p.Flat(p.Circle({h.x - 1.2f, h.y - 3.0f}, 0.8f), Lighten(look.skin, 0.6f));
      }
      break;
    case HeadGear::kPig:
      // The ears go first so the head overlaps their bases.
      p.Lit(p.Poly({{h.x - 3.8f, h.y - 3.2f}, {h.x - 4.8f, h.y - 7.6f}, {h.x - 1.0f, h.y - 4.8f}}), look.skin);
      p.Lit(p.Poly({{h.x + 0.6f, h.y - 4.6f}, {h.x + 1.6f, h.y - 8.4f}, {h.x + 3.6f, h.y - 3.8f}}), look.skin);
      p.Lit(p.Circle(h, r), look.skin);
      if (!back) {
        p.Lit(p.Ellipse({h.x + 4.4f, h.y + 1.6f}, 2.0f, 1.7f), Lighten(look.skin, 0.25f));
        p.Flat(p.Box({h.x + 4.0f, h.y + 1.6f}, 0.35f, 0.5f), Scale(look.skin, 0.4f));
        p.Flat(p.Box({h.x + 5.1f, h.y + 1.6f}, 0.35f, 0.5f), Scale(look.skin, 0.4f));
        eyes(-0.6f, -1.2f);
        // The tusk shows only while attacking or casting.
        if (attacking) p.Flat(p.Capsule({h.x + 3.0f, h.y + 3.6f}, {h.x + 3.6f, h.y + 2.6f}, 0.45f, 0.25f), Rgb(0xF4F0E0));
      }
      break;
    case HeadGear::kSnake:
      // The frill goes behind the head, which is painted over it.
      p.Lit(p.Poly({{h.x - 2.0f, h.y - 5.0f}, {h.x - 8.4f, h.y - 1.0f}, {h.x - 7.0f, h.y + 4.5f}, {h.x - 1.0f, h.y + 3.0f}}),
            look.trim);
      p.Lit(p.Ellipse({h.x + 1.2f, h.y}, back ? 5.0f : 5.8f, 4.4f), look.skin);
      if (!back) {
        p.Lit(p.Ellipse({h.x + 2.2f, h.y - 0.6f}, 1.3f, 1.1f), look.accent);
        p.Flat(p.Box({h.x + 2.4f, h.y - 0.6f}, 0.3f, 0.9f), look.eye);
        if (attacking) {
          p.Flat(p.Capsule({h.x + 6.4f, h.y + 2.0f}, {h.x + 9.0f, h.y + 2.4f}, 0.35f, 0.3f), Rgb(0xE03048));
        }
      }
      break;
    case HeadGear::kLizard:
      // Three crest spikes 2.4 apart; each tip sits 0.4 lower than the one before, so the spikes
      // shrink toward the face.
      for (int i = 0; i < 3; ++i) {
        const float x = h.x - 3.5f + float(i) * 2.4f;
        p.Lit(p.Poly({{x - 1.2f, h.y - 3.4f}, {x - 0.4f, h.y - 6.8f + float(i) * 0.4f}, {x + 1.2f, h.y - 3.6f}}), look.trim);
      }
      p.Lit(p.Ellipse({h.x + 1.6f, h.y + 0.4f}, back ? 5.0f : 6.0f, 4.2f), look.skin);
      if (!back) {
        p.Lit(p.Circle({h.x + 2.6f, h.y - 0.8f}, 1.2f), look.accent);
        p.Flat(p.Box({h.x + 2.8f, h.y - 0.8f}, 0.3f, 0.8f), look.eye);
        p.Flat(p.Box({h.x + 4.4f, h.y + 2.6f}, 2.6f, 0.3f), Scale(look.skin, 0.5f));
      }
      break;
    case HeadGear::kMask:
      plainFace();
      hairCap();
      if (!back) {
        p.Lit(p.Ellipse({h.x + 1.8f, h.y + 0.8f}, 3.9f, 4.5f), look.accent);
        for (float ex : {0.6f, 3.4f}) {
          p.Flat(p.Ellipse({h.x + ex, h.y + 0.2f}, 0.9f, 1.2f), Rgb(0x241A2C));
          if (look.glowingEyes) p.Flat(p.Box({h.x + ex, h.y + 0.3f}, 0.45f, 0.45f), Rgb(0xFF4040));
        }
        p.Flat(p.Box({h.x + 2.0f, h.y + 3.4f}, 1.4f, 0.3f), Rgb(0x241A2C));
      }
      break;
  }
}

// Paints the body around the rig; the order of the calls below decides what overlaps what.
void DrawBody(const Painter& p, const FigureLook& look, const Rig& rig, bool back, Pose pose) {
  const Point b = rig.body;
  // build scales every x of the torso, robe, hips, shoulders and cape, but not the feet or hands.
  const float k = look.build;
  const Point lean{rig.lean, 0};
  // top carries the lean (shoulders) and low does not (hips), so a lean tilts the torso rather
  // than sliding it.
  auto top = [&](float x, float y) { return Point{x * k, y} + b + lean; };
  auto low = [&](float x, float y) { return Point{x * k, y} + b; };

  const Sdf torso = p.Poly({top(-4.2f, -19.8f), top(4.2f, -19.8f), low(3.5f, -13.2f), low(4.0f, -10.2f),
                            low(-4.0f, -10.2f), low(-3.5f, -13.2f)});
  // The robe's hem follows only half of the body's x shift, so it trails behind a lunge.
  const Sdf robe = p.Poly({low(-3.6f, -13.0f), low(3.6f, -13.0f), {5.9f * k + b.x * 0.5f, -1.4f},
                           {-5.9f * k + b.x * 0.5f, -1.4f}});
  auto legs = [&]() {
    for (const Point& f : {rig.rearFoot, rig.frontFoot}) {
      // Each foot joins the hip on its own side of zero. A run foot that swings past zero (front
      // foot at x -0.6 on step 3) switches hips, so a leg never crosses the middle.
      const float hipX = f.x < 0 ? -2.0f : 2.0f;
      p.Lit(p.Capsule(low(hipX, -10.6f), {f.x, f.y - 1.6f}, 1.8f, 1.6f), look.legs);
      p.Lit(p.Ellipse({f.x + 0.5f, f.y - 1.1f}, 2.2f, 1.5f), look.boots);
    }
  };
  auto arm = [&](Point shoulder, Point hand) {
    // Sleeves take the body colour on a robe and a mix of body and trim otherwise.
    p.Lit(p.Capsule(shoulder, hand, 1.6f, 1.4f), look.robe ? look.body : Mix(look.body, look.trim, 0.3f));
    p.Lit(p.Circle(hand, 1.45f), look.skin);
  };
  auto cape = [&]() {
    if (!look.cape) return;
    p.Lit(p.Poly({top(-4.0f, -19.6f), top(4.0f, -19.6f), {5.8f * k + b.x * 0.3f, -5.0f}, {-6.2f * k + b.x * 0.3f, -5.6f}}),
          look.trim);
  };
  auto torsoAndTrim = [&]() {
    if (look.robe) {
      p.Lit(robe, look.body);
      p.Flat(shape::Intersect(robe, p.Box({b.x * 0.5f, -2.2f}, 9, 0.9f)), look.trim);
    }
    p.Lit(torso, look.body);
    // A belt band, then a chest stripe that is visible only from the front.
    p.Flat(shape::Intersect(torso, p.Box(low(0, -12.0f), 9, 0.75f)), look.trim);
    if (!back) p.Flat(shape::Intersect(torso, p.Box(top(0.9f, -16.0f), 1.0f, 3.4f)), look.trim);
  };
  auto shield = [&]() {
    if (!look.shield) return;
    // The shield hangs on the rear hand and is nudged toward the viewer's side in each view.
    const Point c = rig.rearHand + Point{back ? -0.5f : 0.8f, 0.4f};
    p.Lit(p.Ellipse(c, 2.8f, 3.6f), look.trim);
    p.Lit(p.Ellipse(c, 1.9f, 2.6f), look.body);
    p.Flat(p.Circle(c, 0.8f), look.accent);
  };

  const Point rearShoulder = top(-4.0f, -19.0f), frontShoulder = top(3.8f, -19.0f);
  // The head leans 1.4 times as far as the shoulders.
  const Point head = Point{0.5f, -25.6f} + b + lean * 1.4f;
  // The pig's tusk and the snake's tongue show for both attack and cast.
  const bool attacking = pose == Pose::kAttack || pose == Pose::kCast;

  // Front view, from back to front: the cape and long hair behind everything, then the rear arm,
  // legs, torso, shield, head and weapon, and the front arm last so its hand covers the weapon's
  // grip.
  if (!back) {
    cape();
    if (look.head == HeadGear::kLongHair || look.head == HeadGear::kTiara) {
      // The hair falls behind the shoulders.
      p.Lit(p.Ellipse({head.x - 1.6f, head.y + 5.0f}, 4.6f, 4.0f), look.hair);
    }
    arm(rearShoulder, rig.rearHand);
    legs();
    torsoAndTrim();
    shield();
    DrawHead(p, look, head, false, rig.eyesClosed, attacking);
    DrawWeapon(p, look, rig.frontHand, rig.weaponAngle);
    arm(frontShoulder, rig.frontHand);
  } else {
    // In the back view the shield is drawn first, behind the body, and the cape covers the torso
    // instead of hiding behind it.
    shield();
    legs();
    torsoAndTrim();
    cape();
    arm(rearShoulder, rig.rearHand);
    DrawHead(p, look, head, true, rig.eyesClosed, attacking);
    DrawWeapon(p, look, rig.frontHand, rig.weaponAngle);
    arm(frontShoulder, rig.frontHand);
  }
}

}  // namespace

// The table holds the 2:1 isometric diagonals at length 1 (0.894, 0.447) and the four axis
// directions, with up negative; & 7 keeps any code in range.
void DirectionVector(int direction, float* dx, float* dy) {
  static const float kVectors[8][2] = {{0.894f, -0.447f}, {-0.894f, -0.447f}, {0.894f, 0.447f}, {-0.894f, 0.447f},
                                       {0, 1},            {0, -1},            {-1, 0},          {1, 0}};
  *dx = kVectors[direction & 7][0];
  *dy = kVectors[direction & 7][1];
}

// Codes 0..3 map to themselves; down maps to 2, up to 1, left to 3 and right to 0.
int FacingOfDirectionCode(int direction) {
  static const int kFacing[8] = {0, 1, 2, 3, 2, 1, 3, 0};
  return kFacing[direction & 7];
}

Canvas DrawFigure(const FigureLook& look, const FigureFrame& frame, int facing, Pose pose, int step, int direction) {
  // Facings 1 and 3 are drawn as 0 and 2 and flipped at the end, so the aim's x is negated first.
  // Example: direction 1 (-0.894, -0.447) at facing 1 is posed up-right, and the mirror turns it
  // back to up-left.
  const bool mirror = facing == 1 || facing == 3;
  const bool back = facing == 0 || facing == 1;
  float ax = 0, ay = 0;
  DirectionVector(direction, &ax, &ay);
  if (mirror) ax = -ax;
  const Rig rig = PoseRig(look, pose, step, ax, ay);

  Canvas c(frame.width, frame.height);
  // The origin is the canvas's horizontal centre on the foot row, so figure units spread around
  // the foot point.
  const Painter p(c, float(frame.width) / 2, frame.footY, frame.scale, frame.smooth);
  // The shadow goes down first so the body covers it.
  if (frame.shadow) p.Flat(p.Ellipse({0.3f, -0.6f}, 7.5f, 2.6f), Rgb(0x1E1A2A, 0.38f));
  DrawBody(p, look, rig, back, pose);

  // The outline runs before the trail and sparks, so those effects carry no outline.
  Outline(c, look.outline);
  if (rig.tint > 0) Tint(c, Rgb(0xFF7060), rig.tint);
  if (rig.trail) {
    // The front shoulder as PoseRig places it, moved by the body offset and the lean.
    const Point s{3.8f + rig.body.x + rig.lean, -19.0f + rig.body.y};
    // The hand distance 4.6 plus 0.8 of the weapon's length; a sword gives 4.6 + 7.6 = 12.2.
    const float radius = 4.6f + WeaponLength(look.weapon) * 0.8f;
    const float mid = (rig.trailFrom + rig.trailTo) / 2, half = (rig.trailTo - rig.trailFrom) / 2;
    const float cx = p.X(s.x), cy = p.Y(s.y);
    // A ring at that radius, cut to the wedge between the two angles. The wedge's distance is the
    // angle's overshoot past half the span times the radius (an arc length), taken after the angle
    // is wrapped into -π..π.
    const Sdf arc = shape::Intersect(shape::Ring(cx, cy, p.U(radius), p.U(0.9f)), [=](float x, float y) {
      float a = std::atan2(y - cy, x - cx) - mid;
      while (a > kPi) a -= 2 * kPi;
      while (a < -kPi) a += 2 * kPi;
      return (std::fabs(a) - half) * p.U(radius);
    });
    Fill(c, arc, WithAlpha(Lighten(look.accent, 0.6f), rig.trailAlpha), frame.smooth ? 1 : 0);
  }
  if (rig.sparks > 0) {
    const Point tip = rig.frontHand + Polar(rig.weaponAngle, WeaponLength(look.weapon));
    // The seed depends only on direction and step.
    Rng rng(uint64_t(direction * 31 + step * 7 + 5));
    // Three dots per spark level: at 3 sparks, 9 dots lie within 3.4 of the tip, shifted 1.8 along
    // the aim.
    for (int i = 0; i < rig.sparks * 3; ++i) {
      const float angle = rng.Range(0, 2 * kPi), reach = rng.Range(0.5f, 1.0f + 0.8f * float(rig.sparks));
      const Point at = tip + Polar(angle, reach) + rig.aim * 0.6f * float(rig.sparks);
      p.Flat(p.Circle(at, rng.Range(0.5f, 1.2f)), WithAlpha(Lighten(look.accent, rng.Range(0.2f, 0.8f)), 0.9f));
    }
    // A glow over the tip whose radius is 1 plus 0.4 per spark level.
    p.Flat(p.Circle(tip, 1.0f + 0.4f * float(rig.sparks)), WithAlpha(Lighten(look.accent, 0.8f), 0.75f));
  }
  // Mirrored facings are flipped only now, after the outline and the effects.
  return mirror ? c.Mirrored() : c;
}

}  // namespace sampledata
