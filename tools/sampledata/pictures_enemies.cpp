// The enemy kinds and the dragon.
//
// Every kind is a creature of its own: fruit and rice-cake blobs, shadow blobs, flame and
// frost flies, shell crabs, a beetle, a spiked rock, a small black dragon, and humanoid
// enemies (old men, masked ones, pig, snake and lizard soldiers) drawn with the figure
// model. Kinds of one family share a body and differ in colour, size and gear, and the
// stronger member of a family is the bigger or better-armed one.
//
// Idle sheets hold the four facings and then the four hit poses; attack sheets a row of
// four pictures per facing: wind-up, lunge, strike, recovery.
#include <string>
#include <vector>

#include "tools/sampledata/figures.h"
#include "tools/sampledata/painter.h"
#include "tools/sampledata/scene_art.h"
#include "tools/sampledata/pictures.h"

namespace sampledata {
namespace {

// Picks the drawing function in DrawCreature. kFigure kinds are drawn through DrawFigure instead.
enum class Body { kBlob, kFuzz, kMochi, kBean, kFly, kCrab, kBeetle, kRock, kMinigon, kFigure };

// One enemy kind. `file` is the stem of both its idle and attack sheets.
struct EnemyKind {
  const char* file;
  Body body;
  Colour main, second, accent, outline;
  // Grade switches on extra features per body: bigger size, horns, brows, a skull mark, a scythe
  // claw or coloured pupils.
  int grade;           // 0 plain, 1 stronger, 2 strongest member of its family
  // Only read for kFigure. Creature kinds get a default look.
  FigureLook figure;   // for kFigure
};

// One picture's pose of a creature.
struct CreaturePose {
  // DrawCreature overwrites this from the facing, so callers' values are ignored.
  bool back = false;
  bool hit = false;
  // Creatures face +x before mirroring, so a positive lunge moves them forward.
  float lunge = 0;      // forward shift
  float squash = 1;     // below 1 flattened, above stretched
  bool mouth = false;   // open mouth or claws out
  float flap = 0;       // wing angle
  bool strike = false;  // the striking picture: an impact mark ahead
};

constexpr int kCreatureW = 32, kCreatureH = 40;
constexpr float kCreatureFoot = 28;

// Nothing is drawn for back views. A hit turns the eyes into closed slits. Grade 2 colours the
// pupils with the accent, and `angry` adds slanted brows.
void Eyes(const Painter& p, const EnemyKind& k, const CreaturePose& pose, Point a, Point b, float size, bool angry) {
  if (pose.back) return;
  for (Point e : {a, b}) {
    if (pose.hit) {
      p.Flat(p.Box(e, size * 0.9f, 0.35f), Rgb(0x201828));
      continue;
    }
    // The pupil sits toward +x, so the creature looks the way it faces.
    p.Flat(p.Ellipse(e, size * 0.8f, size), Rgb(0xF8F8F0));
    p.Flat(p.Ellipse({e.x + size * 0.25f, e.y + size * 0.1f}, size * 0.45f, size * 0.6f),
           k.grade >= 2 ? k.accent : Rgb(0x201828));
  }
  if (angry) {
    p.Flat(p.Capsule({a.x - size, a.y - size * 1.6f}, {a.x + size, a.y - size * 0.9f}, 0.45f, 0.45f), Rgb(0x201828));
    p.Flat(p.Capsule({b.x - size, b.y - size * 0.9f}, {b.x + size, b.y - size * 1.6f}, 0.45f, 0.45f), Rgb(0x201828));
  }
}

// A mouth shows only when the pose opens it and the creature faces the viewer.
void Mouth(const Painter& p, const CreaturePose& pose, Point at, float w) {
  if (pose.back || !pose.mouth) return;
  p.Flat(p.Ellipse(at, w, w * 0.7f), Rgb(0x401828));
  p.Flat(p.Box({at.x, at.y - w * 0.45f}, w * 0.7f, 0.3f), Rgb(0xF8F0E8));
}

void Blob(const Painter& p, const EnemyKind& k, const CreaturePose& pose) {
  // Squashing widens the body by 1/√squash: squash 0.8 gives height ×0.8 and width ×1.118.
  const float sy = pose.squash, sx = 1.0f / std::sqrt(pose.squash);
  const float size = k.grade >= 1 ? 1.12f : 1.0f;
  // The centre is 6.4 above the feet and the vertical radius is 6.6, so at squash 1 the body dips
  // 0.2 below the foot line.
  const Point c{pose.lunge, -6.4f * sy * size};
  const float rx = 7.2f * sx * size, ry = 6.6f * sy * size;
  p.Lit(p.Ellipse(c, rx, ry), k.main);
  // Dimples of the peel.
  Rng rng(7);
  for (int i = 0; i < 7; ++i) {
    const Point d{c.x + rng.Range(-0.6f, 0.6f) * rx, c.y + rng.Range(-0.6f, 0.5f) * ry};
    p.Flat(p.Box(d, 0.4f, 0.4f), Lighten(k.main, 0.25f));
  }
  // Stem and leaves.
  const Point top{c.x - 0.6f, c.y - ry + 0.4f};
  // The stem rises from just inside the top of the body, with one leaf for grade 0 and two for
  // grade 1 and up.
  p.Flat(p.Capsule(top, {top.x + 0.4f, top.y - 1.6f}, 0.6f, 0.5f), Rgb(0x5A3A1A));
  p.Lit(p.Ellipse({top.x + 2.4f, top.y - 1.2f}, 2.4f, 1.1f), k.second);
  if (k.grade >= 1) p.Lit(p.Ellipse({top.x - 2.0f, top.y - 1.0f}, 2.0f, 1.0f), k.second);
  Eyes(p, k, pose, {c.x + 1.4f, c.y - 0.6f}, {c.x + 4.4f, c.y - 0.6f}, 1.1f, k.grade >= 1);
  Mouth(p, pose, {c.x + 3.2f, c.y + 2.8f}, 1.5f);
}

void Fuzz(const Painter& p, const EnemyKind& k, const CreaturePose& pose) {
  const float sy = pose.squash, sx = 1.0f / std::sqrt(pose.squash);
  const Point c{pose.lunge, -7.0f * sy};
  const float rx = 7.4f * sx, ry = 6.8f * sy;
  // Horns by grade: none, one, two.
  if (k.grade >= 1) p.Lit(p.Capsule({c.x + 1.5f, c.y - ry + 1.5f}, {c.x + 3.5f, c.y - ry - 4.0f}, 1.4f, 0.3f), k.second);
  if (k.grade >= 2) p.Lit(p.Capsule({c.x - 3.0f, c.y - ry + 2.0f}, {c.x - 4.5f, c.y - ry - 3.5f}, 1.4f, 0.3f), k.second);
  // Fourteen spikes, one every 2π/14, are merged with the ellipse and reach 1.6 beyond it, so the
  // fuzzy outline is shaded in one call.
  Sdf body = p.Ellipse(c, rx, ry);
  for (int i = 0; i < 14; ++i) {
    const float a = float(i) / 14.0f * 2 * kPi;
    const Point tip{c.x + std::cos(a) * (rx + 1.6f), c.y + std::sin(a) * (ry + 1.6f)};
    body = shape::Union(body, p.Capsule({c.x + std::cos(a) * rx * 0.7f, c.y + std::sin(a) * ry * 0.7f}, tip, 1.3f, 0.2f));
  }
  p.Lit(body, k.main);
  Eyes(p, k, pose, {c.x + 0.8f, c.y - 1.0f}, {c.x + 4.2f, c.y - 1.0f}, 1.6f, false);
  Mouth(p, pose, {c.x + 2.6f, c.y + 3.0f}, 1.8f);
}

void Mochi(const Painter& p, const EnemyKind& k, const CreaturePose& pose) {
  // Flatter than Blob by 0.85 and 10% wider.
  const float sy = pose.squash * 0.85f, sx = 1.1f / std::sqrt(pose.squash);
  const Point c{pose.lunge, -5.4f * sy};
  p.Lit(p.Ellipse(c, 8.2f * sx, 6.2f * sy), k.main);
  p.Flat(p.Ellipse({c.x - 1.0f, c.y - 6.2f * sy + 1.6f}, 4.5f * sx, 1.4f), Rgb(0xE8F0FC));  // powder
  if (!pose.back) {
    p.Flat(p.Ellipse({c.x + 0.2f, c.y + 1.4f}, 1.3f, 0.7f), k.second);
    p.Flat(p.Ellipse({c.x + 6.0f, c.y + 1.4f}, 1.1f, 0.7f), k.second);
  }
  Eyes(p, k, pose, {c.x + 1.8f, c.y - 0.6f}, {c.x + 4.6f, c.y - 0.6f}, 0.9f, false);
  Mouth(p, pose, {c.x + 3.2f, c.y + 2.4f}, 1.3f);
  Rng rng(11);
  // The fixed Rng(11) places five specks above the body the same way in every picture.
  for (int i = 0; i < 5; ++i) {
    p.Flat(p.Box({c.x + rng.Range(-9, 9), c.y + rng.Range(-10, -6)}, 0.5f, 0.5f), Rgb(0xF0F8FF));
  }
}

void Bean(const Painter& p, const EnemyKind& k, const CreaturePose& pose) {
  const Point c{pose.lunge, -8.4f * pose.squash};
  // Legs and arms are drawn first so the body covers their joins. Arms reach 1.5 further when the
  // mouth is open.
  for (float side : {-1.0f, 1.0f}) {
    p.Lit(p.Capsule({c.x + side * 2.0f, c.y + 4.0f}, {c.x + side * 2.6f, -0.8f}, 0.9f, 0.9f), k.second);
    p.Lit(p.Capsule({c.x + side * 4.0f, c.y}, {c.x + side * 6.2f + (pose.mouth ? 1.5f : 0), c.y + 1.6f}, 0.8f, 0.8f),
          k.second);
  }
  p.Lit(p.Ellipse(c, 6.0f, 8.0f * pose.squash), k.main);
  p.Flat(p.Ellipse({c.x - 2.0f, c.y - 3.0f}, 1.0f, 2.0f), Lighten(k.main, 0.5f));
  // A groove runs down the bean.
  p.Flat(p.Capsule({c.x - 0.4f, c.y - 5.4f}, {c.x + 1.0f, c.y + 5.0f}, 0.4f, 0.4f), Scale(k.main, 0.6f));
  Eyes(p, k, pose, {c.x + 1.4f, c.y - 0.6f}, {c.x + 4.0f, c.y - 0.6f}, 1.1f, false);
  Mouth(p, pose, {c.x + 2.8f, c.y + 2.0f}, 1.2f);
}

void Fly(const Painter& p, const EnemyKind& k, const CreaturePose& pose) {
  // The fly hovers 13 above the feet and drops 1.5 when hit.
  const Point c{pose.lunge, -13.0f + (pose.hit ? 1.5f : 0)};
  // Wings behind, beating with the picture.
  for (float side : {-1.0f, 1.0f}) {
    // Each wing leans ±(0.6 + flap) from straight up. The pose values of flap (-0.3..0.5) make the
    // wings beat from picture to picture.
    const float a = -kPi / 2 + side * (0.6f + pose.flap);
    const Point root{c.x - 0.5f, c.y - 1.5f};
    const Point tip = root + Polar(a, 7.5f);
    p.Flat(p.Capsule(root, tip, 1.0f, 2.6f), WithAlpha(Lighten(k.second, 0.5f), 0.7f));
  }
  // Tail: flame or frost.
  const Point tail{c.x - 7.5f, c.y + 1.5f};
  // Grade 0 trails a flame; higher grades trail three ice diamonds in a zigzag.
  if (k.grade == 0) {
    p.Flat(p.Capsule({c.x - 4.0f, c.y + 0.5f}, tail + Point{-2.0f, 0.8f}, 2.2f, 0.4f), Rgb(0xFF6020));
    p.Flat(p.Capsule({c.x - 4.0f, c.y + 0.5f}, tail, 1.2f, 0.3f), Rgb(0xFFE070));
  } else {
    for (int i = 0; i < 3; ++i) {
      const Point d = tail + Point{float(i) * -1.8f, float(i % 2) * 1.6f - 0.8f};
      p.Flat(p.Poly({{d.x, d.y - 1.6f}, {d.x + 1.0f, d.y}, {d.x, d.y + 1.6f}, {d.x - 1.0f, d.y}}), Rgb(0xD8F4FF));
    }
  }
  p.Lit(p.Ellipse({c.x - 3.0f, c.y + 0.6f}, 3.6f, 2.4f), k.second);
  for (int i = 0; i < 2; ++i) p.Flat(p.Box({c.x - 2.2f - float(i) * 1.8f, c.y + 0.6f}, 0.4f, 2.0f), Scale(k.second, 0.6f));
  p.Lit(p.Circle(c, 3.0f), k.main);
  p.Lit(p.Circle({c.x + 3.2f, c.y - 0.6f}, 2.4f), k.main);
  if (!pose.back) {
    p.Flat(p.Ellipse({c.x + 4.2f, c.y - 1.0f}, 1.1f, 1.3f), pose.hit ? Rgb(0x201828) : k.accent);
    if (pose.mouth) p.Flat(p.Capsule({c.x + 5.0f, c.y + 0.8f}, {c.x + 7.4f, c.y + 2.0f}, 0.5f, 0.2f), Rgb(0x302020));
  }
  // Legs dangling.
  for (int i = 0; i < 3; ++i) {
    const float x = c.x - 1.0f + float(i) * 1.6f;
    p.Flat(p.Capsule({x, c.y + 2.0f}, {x - 0.6f, c.y + 4.4f}, 0.35f, 0.35f), Scale(k.main, 0.5f));
  }
}

void Crab(const Painter& p, const EnemyKind& k, const CreaturePose& pose) {
  const Point c{pose.lunge, -6.0f * pose.squash};
  // Three legs on each side are drawn first, behind the shell.
  for (int i = 0; i < 3; ++i) {
    for (float side : {-1.0f, 1.0f}) {
      const float x = c.x + side * (3.0f + float(i) * 1.8f);
      p.Lit(p.Capsule({x, c.y + 1.5f}, {x + side * 2.4f, -0.6f}, 0.7f, 0.5f), k.second);
    }
  }
  p.Lit(p.Ellipse(c, 8.6f, 5.0f * pose.squash), k.main);
  p.Flat(p.Ellipse({c.x - 1.0f, c.y - 2.0f}, 5.0f, 1.4f), Lighten(k.main, 0.3f));
  if (k.grade >= 1) {
    // A skull mark on the shell.
    p.Flat(p.Circle({c.x - 1.0f, c.y - 0.4f}, 1.8f), Rgb(0xE8E0F0));
    p.Flat(p.Box({c.x - 1.6f, c.y - 0.6f}, 0.4f, 0.5f), k.main);
    p.Flat(p.Box({c.x - 0.4f, c.y - 0.6f}, 0.4f, 0.5f), k.main);
  }
  // The sweeping claw, open while striking.
  const Point arm{c.x + 6.0f + (pose.mouth ? 2.5f : 0), c.y - 2.0f};
  p.Lit(p.Capsule({c.x + 3.0f, c.y}, arm, 1.0f, 1.0f), k.second);
  if (k.grade >= 1) {
    // A scythe claw.
    p.Lit(shape::Subtract(p.Circle({arm.x + 1.0f, arm.y - 2.0f}, 4.2f), p.Circle({arm.x - 0.4f, arm.y - 1.0f}, 3.8f)),
          k.accent);
  } else {
    // The pincer's jaws open from 0.25 to 0.8 radians either side while striking.
    const float open = pose.mouth ? 0.8f : 0.25f;
    p.Lit(p.Capsule(arm, arm + Polar(-open, 4.0f), 1.4f, 0.5f), k.main);
    p.Lit(p.Capsule(arm, arm + Polar(open, 3.4f), 1.2f, 0.5f), k.main);
  }
  // Eyes on stalks.
  for (float dx : {1.2f, 3.4f}) {
    // Eye stalks are drawn in every facing. Pupils show only from the front and when not hit.
    p.Flat(p.Capsule({c.x + dx, c.y - 3.5f}, {c.x + dx + 0.4f, c.y - 7.0f}, 0.45f, 0.45f), k.second);
    p.Flat(p.Circle({c.x + dx + 0.4f, c.y - 7.4f}, 1.1f), pose.hit ? Rgb(0x201828) : Rgb(0xF8F8F0));
    if (!pose.back && !pose.hit) p.Flat(p.Box({c.x + dx + 0.8f, c.y - 7.4f}, 0.4f, 0.5f), Rgb(0x201828));
  }
}

void Beetle(const Painter& p, const EnemyKind& k, const CreaturePose& pose) {
  const Point c{pose.lunge, -6.6f * pose.squash};
  for (int i = 0; i < 3; ++i)
    for (float side : {-1.0f, 1.0f}) {
      const float x = c.x - 3.0f + float(i) * 3.0f;
      p.Flat(p.Capsule({x, c.y + 2.0f}, {x + side * 1.2f, -0.5f}, 0.5f, 0.5f), Scale(k.main, 0.7f));
    }
  const Point head{c.x + 6.0f, c.y + 0.6f};
  // The horn dips from -7 to -5 when the mouth is open, a lowered charge.
  p.Lit(p.Capsule(head, head + Point{2.6f, pose.mouth ? -5.0f : -7.0f}, 1.4f, 0.5f), k.second);
  p.Lit(p.Circle(head, 2.8f), k.second);
  p.Lit(p.Ellipse(c, 7.4f, 6.0f * pose.squash), k.main);
  p.Flat(p.Capsule({c.x - 6.0f, c.y}, {c.x + 3.0f, c.y - 0.6f}, 0.3f, 0.3f), Scale(k.main, 0.5f));
  p.Flat(p.Ellipse({c.x - 2.6f, c.y - 3.0f}, 2.2f, 1.1f), Lighten(k.main, 0.55f));
  if (!pose.back) p.Flat(p.Circle({head.x + 1.0f, head.y - 0.4f}, 0.8f), pose.hit ? Rgb(0x201828) : k.accent);
}

void Rock(const Painter& p, const EnemyKind& k, const CreaturePose& pose) {
  // The rock moves only 30% of the lunge and ignores squash.
  const Point c{pose.lunge * 0.3f, -7.0f};
  // Spikes stretch from 2.6 to 4.6 while striking.
  const float spike = pose.mouth ? 4.6f : 2.6f;
  p.Lit(p.Poly({{c.x - 8.4f, c.y + 6.4f}, {c.x - 7.6f, c.y - 2.4f}, {c.x - 3.0f, c.y - 6.6f}, {c.x + 3.4f, c.y - 6.2f},
                {c.x + 8.0f, c.y - 1.6f}, {c.x + 8.6f, c.y + 6.4f}}),
        k.main);
  for (int i = 0; i < 5; ++i) {
    // Five spikes spread over the upper arc: i = 0 is at -0.92π and i = 4 at -0.08π.
    const float a = -kPi * 0.92f + float(i) / 4.0f * kPi * 0.84f;
    const Point base{c.x + std::cos(a) * 5.6f, c.y + 0.6f + std::sin(a) * 5.6f};
    // Each spike is a triangle: a base 1.6 to either side across the spike, and a tip spike + 1.2
    // out.
    p.Lit(p.Poly({base + Polar(a + kPi / 2, 1.6f), base + Polar(a, spike + 1.2f), base + Polar(a - kPi / 2, 1.6f)}),
          k.second);
  }
  p.Flat(p.Capsule({c.x - 4.0f, c.y + 1.0f}, {c.x - 1.0f, c.y + 4.5f}, 0.3f, 0.3f), Scale(k.main, 0.6f));
  if (!pose.back) {
    for (float dx : {1.4f, 4.6f}) {
      if (pose.hit) {
        p.Flat(p.Box({c.x + dx, c.y + 2.4f}, 1.0f, 0.35f), Rgb(0x201010));
      } else {
        p.Flat(p.Poly({{c.x + dx - 1.3f, c.y + 1.2f}, {c.x + dx + 1.3f, c.y + 2.0f}, {c.x + dx - 1.1f, c.y + 3.0f}}),
               k.accent);
      }
    }
  }
}

void Minigon(const Painter& p, const EnemyKind& k, const CreaturePose& pose) {
  const Point c{pose.lunge, -8.0f * pose.squash};
  // Wings.
  for (float side : {-1.0f, 1.0f}) {
    // The two passes differ only by `lift`.
    const float lift = side < 0 ? 1.0f : 0.0f;
    p.Lit(p.Poly({{c.x - 1.0f, c.y - 3.0f}, {c.x - 5.0f - lift, c.y - 11.0f + pose.flap * 4},
                  {c.x - 3.0f, c.y - 7.0f + pose.flap * 2}, {c.x - 8.0f, c.y - 7.5f + pose.flap * 3},
                  {c.x - 4.0f, c.y - 2.0f}}),
          k.second);
  }
  // The tail ends in a triangular accent tip.
  p.Lit(p.Capsule({c.x - 4.0f, c.y + 2.0f}, {c.x - 10.0f, c.y + 5.0f}, 1.8f, 0.6f), k.main);
  p.Lit(p.Poly({{c.x - 10.0f, c.y + 3.6f}, {c.x - 12.4f, c.y + 5.2f}, {c.x - 10.2f, c.y + 6.8f}}), k.accent);
  for (float x : {-2.0f, 2.0f}) p.Lit(p.Capsule({c.x + x, c.y + 3.0f}, {c.x + x, -0.8f}, 1.1f, 1.0f), k.main);
  p.Lit(p.Ellipse(c, 5.2f, 5.0f), k.main);
  p.Flat(p.Ellipse({c.x + 1.5f, c.y + 1.6f}, 2.6f, 2.8f), k.accent);
  const Point head{c.x + 4.8f, c.y - 5.0f};
  p.Lit(p.Capsule(head, head + Point{3.6f, 1.0f}, 3.0f, 1.8f), k.main);
  p.Lit(p.Capsule({head.x - 1.0f, head.y - 2.0f}, {head.x - 2.6f, head.y - 5.0f}, 0.8f, 0.2f), Rgb(0xE8E0C8));
  if (!pose.back) {
    p.Flat(p.Box({head.x + 1.2f, head.y - 0.8f}, 0.6f, 0.6f), pose.hit ? Rgb(0x201828) : Rgb(0xFFD040));
    // When striking, a purple puff appears about 8 px ahead of the head.
    if (pose.mouth) {
      p.Flat(p.Circle(head + Point{8.0f, 1.8f}, 2.2f), Rgb(0x8040C0, 0.8f));
      p.Flat(p.Circle(head + Point{8.0f, 1.8f}, 1.2f), Rgb(0xD8A0FF, 0.9f));
    }
  }
}

// Draws one creature picture.
Canvas DrawCreature(const EnemyKind& k, int facing, CreaturePose pose) {
  // Facings 0 and 1 are back views and 1 and 3 are mirrored, giving back, back-mirrored, front and
  // front-mirrored.
  Canvas c(kCreatureW, kCreatureH);
  const bool mirror = facing == 1 || facing == 3;
  pose.back = facing == 0 || facing == 1;
  // The painter's origin is at the picture's centre on the foot line, at scale 1 with no
  // smoothing.
  const Painter p(c, kCreatureW / 2.0f, kCreatureFoot, 1.0f, false);
  // Flies get a narrower shadow, since they hover.
  const float shadowW = k.body == Body::kFly ? 5.0f : 8.0f;
  p.Flat(p.Ellipse({pose.lunge * 0.5f, -0.6f}, shadowW, 2.4f), Rgb(0x1E1A2A, 0.38f));
  switch (k.body) {
    case Body::kBlob: Blob(p, k, pose); break;
    case Body::kFuzz: Fuzz(p, k, pose); break;
    case Body::kMochi: Mochi(p, k, pose); break;
    case Body::kBean: Bean(p, k, pose); break;
    case Body::kFly: Fly(p, k, pose); break;
    case Body::kCrab: Crab(p, k, pose); break;
    case Body::kBeetle: Beetle(p, k, pose); break;
    case Body::kRock: Rock(p, k, pose); break;
    case Body::kMinigon: Minigon(p, k, pose); break;
    // Nothing is drawn here; DrawKind never calls DrawCreature for figure kinds.
    case Body::kFigure: break;
  }
  // The outline runs before the hit tint and the impact star, so neither of those is outlined.
  Outline(c, k.outline);
  if (pose.hit) Tint(c, Rgb(0xFF7060), 0.22f);
  if (pose.strike) {
    // A white impact star ahead of the creature.
    const Point at{pose.lunge + 10.0f, -8.0f};
    for (int i = 0; i < 4; ++i) {
      const float a = float(i) * kPi / 4;
      p.Flat(p.Capsule(at + Polar(a, 3.2f), at + Polar(a + kPi, 3.2f), 0.5f, 0.5f), Rgb(0xFFF8D0, 0.9f));
    }
  }
  // Mirroring comes last, so the shadow and the impact star flip with the body.
  return mirror ? c.Mirrored() : c;
}

CreaturePose IdlePose(bool hit) {
  CreaturePose pose;
  // A hit knocks the creature back 1.5, flattens it to 0.85 and lifts its wings.
  if (hit) pose.hit = true, pose.lunge = -1.5f, pose.squash = 0.85f, pose.flap = 0.4f;
  return pose;
}

// Steps 0..3 are wind-up, lunge, strike and recovery; any other step also gets the recovery pose.
CreaturePose AttackPose(int step) {
  CreaturePose pose;
  switch (step) {
    case 0: pose.lunge = -1.5f, pose.squash = 0.8f, pose.flap = -0.3f; break;
    case 1: pose.lunge = 2.0f, pose.squash = 1.15f, pose.mouth = true, pose.flap = 0.5f; break;
    case 2: pose.lunge = 3.5f, pose.squash = 1.0f, pose.mouth = true, pose.strike = true, pose.flap = -0.2f; break;
    default: pose.lunge = 1.0f, pose.squash = 0.95f, pose.flap = 0.2f; break;
  }
  return pose;
}

// The idle and attack sheets of one kind.
void DrawKind(PictureWriter& out, const EnemyKind& k) {
  // The idle sheet has eight pictures in 4 columns: four facings, then the same four hit. The
  // attack sheet has one row of four steps per facing.
  std::vector<Canvas> idle, attack;
  if (k.body == Body::kFigure) {
    const FigureFrame f{32, 48, 0.92f, 35.0f, false, true};
    // These four step numbers are passed to DrawFigure as the pictures of each attack row.
    static const int kSteps[4] = {1, 3, 4, 6};
    for (int hit = 0; hit < 2; ++hit)
      for (int facing = 0; facing < 4; ++facing)
        idle.push_back(DrawFigure(k.figure, f, facing, hit ? Pose::kHit : Pose::kIdle));
    // Kinds holding a staff or wand cast instead of swinging.
    const bool caster = k.figure.weapon == Weapon::kStaff || k.figure.weapon == Weapon::kWand;
    for (int facing = 0; facing < 4; ++facing)
      for (int step = 0; step < 4; ++step)
        attack.push_back(DrawFigure(k.figure, f, facing, caster ? Pose::kCast : Pose::kAttack, kSteps[step], facing));
  } else {
    for (int hit = 0; hit < 2; ++hit)
      for (int facing = 0; facing < 4; ++facing) idle.push_back(DrawCreature(k, facing, IdlePose(hit != 0)));
    for (int facing = 0; facing < 4; ++facing)
      for (int step = 0; step < 4; ++step) attack.push_back(DrawCreature(k, facing, AttackPose(step)));
  }
  // Both sheets take their names from `file`.
  out.WriteImage(std::string("enemy/nomal/") + k.file + ".png", Sheet(idle, 4));
  out.WriteImage(std::string("enemy/attack/") + k.file + "_attack.png", Sheet(attack, 4));
}

FigureLook Person(uint32_t skin, uint32_t hair, uint32_t body, uint32_t trim, uint32_t legs, uint32_t outline,
                  HeadGear head, Weapon weapon) {
  FigureLook l;
  l.skin = Rgb(skin), l.hair = Rgb(hair), l.body = Rgb(body), l.trim = Rgb(trim), l.legs = Rgb(legs);
  // Boots are the leg colour scaled by 0.7.
  l.boots = Scale(Rgb(legs), 0.7f), l.outline = Rgb(outline);
  l.head = head, l.weapon = weapon;
  return l;
}

std::vector<EnemyKind> EnemyKinds() {
  // Creature kinds carry a default FigureLook.
  auto creature = [](const char* file, Body body, uint32_t main, uint32_t second, uint32_t accent, uint32_t outline,
                     int grade) {
    return EnemyKind{file, body, Rgb(main), Rgb(second), Rgb(accent), Rgb(outline), grade, FigureLook{}};
  };
  auto person = [](const char* file, FigureLook look) {
    // Figure kinds reuse the look's body, trim, accent and outline colours as their main colours,
    // and are always grade 0.
    return EnemyKind{file, Body::kFigure, look.body, look.trim, look.accent, look.outline, 0, look};
  };

  FigureLook oldMan = Person(0xF0C0A0, 0x605048, 0xE8E4D8, 0x8A6A48, 0x5A4A3A, 0x2A1A10, HeadGear::kBald, Weapon::kClub);
  // `build` is changed after Person for the heavier figures.
  oldMan.build = 1.3f;
  FigureLook clerk = Person(0xF0C0A0, 0x3A3030, 0x3A4A70, 0xC83030, 0x2A3040, 0x10182A, HeadGear::kBald, Weapon::kClub);
  clerk.build = 1.2f;
  FigureLook hypnotised =
      Person(0xD8B8D0, 0x403048, 0x8050A8, 0xF0D060, 0x402850, 0x200A30, HeadGear::kBald, Weapon::kWand);
  hypnotised.build = 1.3f, hypnotised.glowingEyes = true, hypnotised.accent = Rgb(0xE070FF);
  FigureLook zombie = Person(0x90B080, 0x404830, 0x6A6A50, 0x8A3A30, 0x4A4A3A, 0x1A2010, HeadGear::kMask, Weapon::kClaws);
  zombie.accent = Rgb(0xE8E0C8);
  FigureLook shade = Person(0x705878, 0x201828, 0x2A2438, 0x8A2AA0, 0x201828, 0x0A0612, HeadGear::kMask, Weapon::kDagger);
  shade.accent = Rgb(0xD8D0E8), shade.glowingEyes = true, shade.robe = true, shade.cape = true;
  FigureLook boar = Person(0xF0A0A0, 0x6A3A30, 0xB02828, 0xD8C060, 0x4A2A20, 0x300808, HeadGear::kPig, Weapon::kClub);
  boar.build = 1.3f;
  FigureLook boarGeneral =
      Person(0xF0A8A8, 0x6A3A30, 0x802020, 0xF0D060, 0x3A2020, 0x280404, HeadGear::kPig, Weapon::kSpear);
  boarGeneral.build = 1.4f, boarGeneral.shield = true, boarGeneral.cape = true, boarGeneral.accent = Rgb(0xF0D060);
  FigureLook snake = Person(0xA070C8, 0x583878, 0x6A3A90, 0xD8B0F0, 0x402860, 0x1C0A30, HeadGear::kSnake, Weapon::kStaff);
  snake.robe = true, snake.accent = Rgb(0xF0E060);
  FigureLook snakeSergeant =
      Person(0x9060C0, 0x583878, 0x503070, 0xE0C050, 0x302048, 0x140622, HeadGear::kSnake, Weapon::kSpear);
  snakeSergeant.accent = Rgb(0xF0E060), snakeSergeant.shield = true;
  FigureLook lizard = Person(0x40B060, 0x207040, 0x2C8048, 0xE0D080, 0x205A30, 0x082A10, HeadGear::kLizard, Weapon::kSword);
  lizard.accent = Rgb(0xF8E040);
  FigureLook lizardMonk =
      Person(0x30A050, 0x207040, 0xE0E0D0, 0xC03030, 0x206040, 0x082A10, HeadGear::kLizard, Weapon::kClaws);
  lizardMonk.accent = Rgb(0xF8E040), lizardMonk.build = 1.2f;

  // The order of this list is the order in which the sheets are written.
  return {
      creature("mikan", Body::kBlob, 0xF89020, 0x48A838, 0xF8F0E0, 0x5A2408, 0),
      creature("kuroi_nanika", Body::kFuzz, 0x2C2440, 0x6A6080, 0xF8F8F0, 0x0A0812, 0),
      creature("burnerfly", Body::kFly, 0xE84020, 0xF8A030, 0xFFF060, 0x3A0A04, 0),
      creature("yukimidaifuku", Body::kMochi, 0xF4F4F8, 0xF8B0C0, 0xF8F8F0, 0x4A5068, 0),
      creature("mikan2", Body::kBlob, 0xE85418, 0x2E8A30, 0xF8F0E0, 0x4A1404, 1),
      creature("freezerfly", Body::kFly, 0x60B0F0, 0xB0E0FF, 0xE0FFFF, 0x0A2A4A, 1),
      creature("kuroi_nanika2", Body::kFuzz, 0x1C2C50, 0xC8C0E0, 0xF8F8F0, 0x060A18, 1),
      creature("aquasweeper", Body::kCrab, 0x3888E0, 0x2A5AA8, 0xE0F0FF, 0x081A3A, 0),
      creature("kuroi_kora", Body::kBeetle, 0x30283A, 0x4A4058, 0xFF5040, 0x0A0810, 0),
      person("ossanman", oldMan),
      person("ossanman_sub", clerk),
      creature("deathsweeper", Body::kCrab, 0x4A2A58, 0x2A1A38, 0xC8C8D8, 0x0C0414, 1),
      person("maskzombi", zombie),
      creature("togeiwa", Body::kRock, 0x8A8070, 0x6A6258, 0xFF4030, 0x201A14, 0),
      creature("kuroi_nanika3", Body::kFuzz, 0x3A1820, 0xD8C8B0, 0xFF3030, 0x12060A, 2),
      creature("kuroi_minigon", Body::kMinigon, 0x2A2434, 0x4A3A5A, 0xC03838, 0x0A0810, 0),
      person("ossanman_hypo", hypnotised),
      person("darkmask", shade),
      creature("kuromame", Body::kBean, 0x3A2418, 0x5A4030, 0xF8F0E0, 0x100804, 0),
      person("crimson_boota", boar),
      person("violet_nahgi", snake),
      person("emerald_gekato", lizard),
      person("general_boota", boarGeneral),
      person("surgent_nahgi", snakeSergeant),
      person("martial_gekato", lizardMonk),
  };
}

// --- the dragon ---

// The great dragon, 96 x 96 per picture with its feet on the cell's centre. Poses 0..9
// run one breath: rearing up, inhaling, breathing a stream of dark fire, settling.
Canvas DrawDragon(int step, bool breathing, float scale = 1, bool smooth = false) {
  // The canvas and drawing coordinates scale together. The origin is 80·scale down, so the feet
  // stand 16·scale above the bottom.
  Canvas c(int(96 * scale), int(96 * scale));
  const Painter p(c, 48 * scale, 80 * scale, scale, smooth);
  const Colour body = Rgb(0x3A2C58), belly = Rgb(0xB08A60), wing = Rgb(0x5A3A78), horn = Rgb(0xE8E0C8);
  // Rearing follows sin(step/9·π)·5: 0 at steps 0 and 9, highest near steps 4 and 5. Only
  // breathing pictures rear.
  const float rear = breathing ? std::sin(float(step) / 9.0f * kPi) * 5.0f : 0.0f;
  // Wings flap with sin(0.7·step)·4 in both the breathing and the glowing series.
  const float flap = std::sin(float(step) * 0.7f) * 4.0f;
  p.Flat(p.Ellipse({0, -1}, 30, 7), Rgb(0x1E1A2A, 0.4f));
  // Wings behind.
  for (float side : {-1.0f, 1.0f}) {
    const float s = side;
    // Multiplying by s mirrors one wing polygon to the other side.
    p.Lit(p.Poly({{s * 6, -38 - rear}, {s * 30, -62 - rear + flap}, {s * 40, -44 - rear + flap}, {s * 34, -36 - rear},
                  {s * 28, -30 - rear}, {s * 18, -30 - rear}}),
          wing);
    for (float k : {0.35f, 0.7f}) {
      p.Flat(p.Capsule({s * 8, -38 - rear}, {s * (8 + 30 * k), -62 * k - 38 * (1 - k) - rear + flap * k}, 0.8f, 0.6f),
             Scale(wing, 0.6f));
    }
  }
  // Tail.
  p.Lit(p.Capsule({-10, -10}, {-34, -6}, 6.0f, 2.0f), body);
  p.Lit(p.Poly({{-33, -10}, {-42, -4}, {-33, -1}}), horn);
  // Legs and body.
  for (float x : {-12.0f, 12.0f}) p.Lit(p.Capsule({x, -18}, {x + 2, -3}, 5.0f, 4.0f), body);
  p.Lit(p.Ellipse({0, -26 - rear * 0.5f}, 20, 16), body);
  p.Lit(p.Ellipse({5, -22 - rear * 0.5f}, 10, 11), belly);
  for (int i = 0; i < 4; ++i) p.Flat(p.Box({5, -30.0f + float(i) * 4 - rear * 0.5f}, 8, 0.4f), Scale(belly, 0.75f));
  // Neck and head.
  const Point neck{10, -40 - rear}, head{20 + rear * 0.4f, -54 - rear};
  p.Lit(p.Capsule({4, -30 - rear * 0.5f}, neck, 8.0f, 6.0f), body);
  p.Lit(p.Capsule(neck, head, 6.0f, 5.5f), body);
  p.Lit(p.Capsule(head + Point{-3, -3}, head + Point{-11, -9}, 1.8f, 0.4f), horn);
  p.Lit(p.Capsule(head + Point{-1, -4}, head + Point{-6, -13}, 1.8f, 0.4f), horn);
  // The mouth is open for breathing steps 3..7.
  const bool open = breathing && step >= 3 && step <= 7;
  p.Lit(p.Capsule(head, head + Point{12, open ? -2.0f : 1.0f}, 6.0f, 3.2f), body);
  if (open) p.Lit(p.Capsule(head + Point{2, 4}, head + Point{12, 8}, 2.8f, 1.8f), body);
  p.Flat(p.Ellipse(head + Point{3, -2}, 2.0f, 1.4f), Rgb(0xFFD040));
  p.Flat(p.Box(head + Point{3.4f, -2}, 0.5f, 1.2f), Rgb(0x201020));
  Outline(c, Rgb(0x0C0818));
  if (open) {
    // The breath: a widening stream of violet fire.
    // Down in front of the dragon, so the stream stays inside the picture.
    const float reach = float(step - 2) * 6.0f;
    // Seeded by step, so each picture's stream is fixed.
    Rng rng(uint64_t(step) * 13 + 1);
    for (int i = 0; i < 40; ++i) {
      // t runs along the stream. Sideways spread widens from 2 to 8 and blobs grow from 1.5 to 5
      // in radius toward the far end.
      const float t = rng.Uniform(), side = rng.Range(-1, 1) * (2 + t * 6);
      const Point at = head + Point{13 + t * reach * 0.3f + side, 4 + t * reach};
      p.Flat(p.Circle(at, 1.5f + t * 3.5f), WithAlpha(Mix(Rgb(0xF0C8FF), Rgb(0x7020C0), t), 0.85f - t * 0.4f));
    }
  }
  // Step 0 has no glow. After that the last argument rises by 0.08 per step, from 0.48 at step 1
  // to 1.12 at step 9.
  if (!breathing && step > 0) {
    // The second pose's pictures glow brighter step by step: the dragon gathering power.
    Glow(c, Rgb(0x9040FF), int(3 * scale), 0.4f + float(step) * 0.08f);
  }
  return c;
}

}  // namespace

// Smoothing is switched on only above scale 1.5.
Canvas DragonPicture(int step, bool breathing, float scale) { return DrawDragon(step, breathing, scale, scale > 1.5f); }

// Writes every kind's two sheets, then the dragon. dragon_n is step 0 without breathing, the same
// drawing as the first picture of the glowing sheet. The two ten-step sheets have one column each.
void DrawEnemyPictures(PictureWriter& out) {
  for (const EnemyKind& k : EnemyKinds()) DrawKind(out, k);

  out.WriteImage("enemy\\attack\\dragon\\dragon_n.png", DrawDragon(0, false));
  std::vector<Canvas> breath, power;
  for (int step = 0; step < 10; ++step) {
    breath.push_back(DrawDragon(step, true));
    power.push_back(DrawDragon(step, false));
  }
  out.WriteImage("enemy\\attack\\dragon\\dragon.png", Sheet(breath, 1));
  out.WriteImage("enemy\\attack\\dragon\\dragon7.png", Sheet(power, 1));
}

}  // namespace sampledata
