// The interface: menu frames, the name plate and its bar, arrows, the page-wait sign,
// the turn banners and the game-over picture, the stage-goal icons and the stage
// pictures of the stage-select screen.
#include <cmath>
#include <string>
#include <vector>

#include "tools/sampledata/lettering.h"
#include "tools/sampledata/map_tiles.h"
#include "tools/sampledata/pictures.h"

namespace sampledata {
namespace {

// A nine-part frame: 48 x 48 cut into 16 x 16 pieces. The border runs straight along
// the middle pieces and the inside is one colour, so edges and centre repeat seamlessly.
Canvas NinePartFrame(Colour inside, Colour border, Colour rim) {
  Canvas c(48, 48);
  const Sdf outer = shape::Box(24, 24, 24, 24, 7);
  Fill(c, outer, rim);
  Fill(c, shape::Box(24, 24, 23, 23, 6), border);
  Fill(c, shape::Box(24, 24, 21, 21, 5), Scale(border, 0.6f));
  Fill(c, shape::Box(24, 24, 20, 20, 4), inside);
  // Corner studs.
  for (float x : {5.5f, 42.5f})
    for (float y : {5.5f, 42.5f}) {
      Fill(c, shape::Circle(x, y, 2.6f), paint::Lit(shape::Circle(x, y, 2.6f), Lighten(border, 0.3f), Scale(border, 0.5f)));
    }
  return c;
}

// The status panel's plate (150 x 100) and, below it, the bar the panel cuts its HP and
// MP bars from (100 x 18 at y 100), in one 150 x 218 picture.
Canvas NamePlate() {
  Canvas c(150, 218);
  const Sdf plate = shape::Box(77, 49, 71, 47, 10);
  Fill(c, shape::Grow(plate, 2), Rgb(0x141020), 1);
  Fill(c, plate, paint::Vertical(2, Rgb(0x3A4A88), 96, Rgb(0x1C2248)), 1);
  Fill(c, shape::Subtract(plate, shape::Grow(plate, -2)), Rgb(0xD8B050), 1);
  // The name band and the two troughs the bars fill (at x 25, y 40 and y 65).
  Fill(c, shape::Box(77, 21, 64, 9, 4), Rgb(0x101430, 0.8f), 1);
  for (float y : {49.0f, 74.0f}) {
    Fill(c, shape::Box(75, y, 51.5f, 10.5f, 2), Rgb(0x0C0E1C), 1);
    Fill(c, shape::Box(75, y, 50.5f, 9.5f, 1.5f), Rgb(0x282C48), 1);
  }
  // A heart beside HP, a drop beside MP.
  const Sdf heart = shape::Union(shape::Union(shape::Circle(11, 47, 3.2f), shape::Circle(16.5f, 47, 3.2f)),
                                 shape::Polygon({8.2f, 48.5f, 19.3f, 48.5f, 13.75f, 55}));
  Fill(c, shape::Grow(heart, 1), Rgb(0x200810), 1);
  Fill(c, heart, Rgb(0xE84050), 1);
  const Sdf drop = shape::Union(shape::Circle(13.75f, 76, 4), shape::Polygon({10.2f, 74.2f, 13.75f, 66, 17.3f, 74.2f}));
  Fill(c, shape::Grow(drop, 1), Rgb(0x081020), 1);
  Fill(c, drop, Rgb(0x4890F0), 1);
  // The bar: light, so the black numbers drawn over it stay readable.
  const Sdf bar = shape::Box(50, 109, 50, 9, 3);
  Fill(c, bar, paint::Vertical(100, Rgb(0xF8F4C8), 118, Rgb(0xC8D860)), 1);
  Fill(c, shape::Box(50, 103.5f, 47, 2, 1), Rgb(0xFFFFF0, 0.8f), 1);
  return c;
}

Canvas Arrows() {
  std::vector<Canvas> frames;
  for (int dir = 0; dir < 2; ++dir) {
    Canvas c(32, 32);
    const float s = dir == 0 ? -1.0f : 1.0f;
    const Sdf arrow = shape::Polygon({16 + s * 12, 16, 16 - s * 2, 4, 16 - s * 2, 11, 16 - s * 11, 11, 16 - s * 11, 21,
                                      16 - s * 2, 21, 16 - s * 2, 28});
    Fill(c, shape::Grow(arrow, 1.5f), Rgb(0x281808), 1);
    Fill(c, arrow, paint::Vertical(4, Rgb(0xFFF0A0), 28, Rgb(0xD89020)), 1);
    frames.push_back(c);
  }
  return Sheet(frames, 2);
}

// Shown while a scenario page waits for a click: a gold arrowhead over a soft glow.
Canvas PageWait() {
  Canvas c(32, 32);
  Fill(c, shape::Circle(16, 16, 13), paint::Radial(16, 16, 13, Rgb(0xFFF0C0, 0.55f), Rgb(0xFFD060, 0)), 1);
  const Sdf tip = shape::Polygon({7, 10, 25, 10, 16, 25});
  Fill(c, shape::Grow(tip, 1.5f), Rgb(0x4A2A10), 1);
  Fill(c, tip, paint::Vertical(10, Rgb(0xFFF4B0), 25, Rgb(0xE09820)), 1);
  return c;
}

// A banner ribbon with display lettering.
Canvas Banner(int w, int h, const std::string& text, Colour colour, float cell) {
  Canvas c(w, h);
  const float mid = float(h) / 2;
  const Sdf ribbon = shape::Polygon({14, 6, float(w) - 4, 6, float(w) - 14, float(h) - 6, 4, float(h) - 6});
  Fill(c, shape::Grow(ribbon, 2), Rgb(0x100C18, 0.85f), 1);
  Fill(c, ribbon, paint::Vertical(6, Lighten(colour, 0.25f), float(h) - 6, Scale(colour, 0.55f)), 1);
  Fill(c, shape::Subtract(ribbon, shape::Grow(ribbon, -2)), Lighten(colour, 0.6f), 1);
  DisplayStyle style;
  style.cell = cell;
  style.fill = paint::Vertical(mid - 4 * cell, Rgb(0xFFFFFF), mid + 4 * cell, Rgb(0xFFE8A0));
  style.outline = Rgb(0x140C18);
  style.outlineWidth = 1.6f;
  style.shadow = Rgb(0x000000, 0.45f);
  style.italic = 0.12f;
  DrawDisplayText(c, float(w) / 2, mid - 3.5f * cell, text, style);
  return c;
}

Canvas GameOver() {
  Canvas c(400, 100);
  Fill(c, shape::Box(200, 50, 196, 34, 12), paint::Vertical(16, Rgb(0x200810, 0.4f), 84, Rgb(0x100408, 0.8f)), 1);
  DisplayStyle style;
  style.cell = 7;
  style.fill = paint::Vertical(22, Rgb(0xF06050), 78, Rgb(0x801018));
  style.outline = Rgb(0xE8E0E8);
  style.outlineWidth = 2;
  style.shadow = Rgb(0x000000, 0.6f);
  style.shadowDx = 3, style.shadowDy = 3;
  DrawDisplayText(c, 200, 26, "GAME OVER", style);
  return c;
}

// A stage-goal icon: a tag in the corner of the field with an emblem and the goal.
enum class Emblem { kSwords, kCrown, kSkull };

Canvas GoalIcon(const std::string& title, const std::string& goal, Colour colour, Emblem emblem,
                const std::string& numeral = "") {
  Canvas c(220, 44);
  const Sdf tag = shape::Box(110, 22, 108, 20, 8);
  Fill(c, shape::Grow(tag, 1.5f), Rgb(0x100C18), 1);
  Fill(c, tag, paint::Vertical(2, Rgb(0x283050), 42, Rgb(0x141828)), 1);
  Fill(c, shape::Subtract(tag, shape::Grow(tag, -1.5f)), colour, 1);
  Fill(c, shape::Circle(22, 22, 15), paint::Radial(18, 18, 16, Lighten(colour, 0.5f), Scale(colour, 0.5f)), 1);
  Fill(c, shape::Ring(22, 22, 15, 1), Rgb(0xF0E0B0), 1);
  switch (emblem) {
    case Emblem::kSwords:
      for (float s : {-1.0f, 1.0f}) {
        Fill(c, shape::Capsule(22 - s * 8, 13, 22 + s * 6, 29, 1.8f, 0.9f), Rgb(0xF0F4F8), 1);
        Fill(c, shape::Capsule(22 + s * 3, 27, 22 + s * 9, 31, 1.2f, 1.2f), Rgb(0x805020), 1);
      }
      break;
    case Emblem::kCrown:
      Fill(c, shape::Polygon({12, 29, 32, 29, 33, 15, 27, 21, 22, 11, 17, 21, 11, 15}), Rgb(0xF8D040), 1);
      Fill(c, shape::Circle(22, 24, 2), Rgb(0xE03040), 1);
      break;
    case Emblem::kSkull:
      Fill(c, shape::Union(shape::Circle(22, 19, 8), shape::Box(22, 26, 5, 4, 1)), Rgb(0xF0ECE0), 1);
      Fill(c, shape::Circle(19, 19, 2.2f), Rgb(0x301020), 1);
      Fill(c, shape::Circle(25, 19, 2.2f), Rgb(0x301020), 1);
      break;
  }
  DrawPixelText(c, 44, 7, title, 1, Lighten(colour, 0.55f), Colour{});
  DisplayStyle style;
  style.cell = 1.6f;
  style.weight = 0.6f;
  style.fill = paint::Solid(Rgb(0xFFFFFF));
  style.outline = Rgb(0x100C18);
  style.outlineWidth = 1;
  const float w = DisplayTextWidth(goal, style.cell);
  DrawDisplayText(c, 46 + w / 2, 21, goal, style);
  if (!numeral.empty()) DrawPixelTextCentred(c, 200, 7, numeral, 1, Rgb(0xF0E0B0), Colour{});
  return c;
}

// The stage pictures: one per selectable stage, a small island of the stage's ground
// under its sky, with the stage's number.
Canvas StagePicture(int stage) {
  static const int kGroup[18] = {0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4};
  static const GroundKind kGround[5] = {GroundKind::kGrass, GroundKind::kGrass, GroundKind::kStone, GroundKind::kSnow,
                                        GroundKind::kCastle};
  static const uint32_t kSky[5][2] = {
      {0x88C8F8, 0xE0F4FF}, {0x70B0E8, 0xF8E0B0}, {0x384868, 0x8898B8}, {0xA8C8E8, 0xF0F8FF}, {0x281838, 0x805060}};
  const int g = kGroup[stage];
  Canvas c(160, 120);
  Fill(c, shape::Box(80, 60, 80, 60, 6), paint::Vertical(0, Rgb(kSky[g][0]), 120, Rgb(kSky[g][1])), 1);
  Rng rng(uint64_t(stage) * 31 + 7);
  const int w = 3 + stage % 2, h = 3 + (stage / 3) % 2;
  // Centred: the island spans 16 (w + h) pixels across and 8 (w + h) + 8 down.
  DrawIsland(c, 80 - 16 - 8 * (h - w), 52 - 4 * (w + h) - 4, w, h, kGround[g], [&](int, int) { return rng.Int(0, 7) == 0 ? rng.Int(8, 11) : rng.Int(0, 7); });
  Fill(c, shape::Box(80, 106, 44, 9, 4), Rgb(0x101020, 0.75f), 1);
  DrawPixelTextCentred(c, 80, 102, "STAGE " + std::to_string(stage + 1), 1, Rgb(0xFFF4D0), Colour{});
  Fill(c, shape::Subtract(shape::Box(80, 60, 80, 60, 6), shape::Box(80, 60, 77, 57, 4)), Rgb(0xD8B050), 1);
  return c;
}

}  // namespace

void DrawInterfacePictures(PictureWriter& out) {
  out.WriteImage("ui\\command_background.png", NinePartFrame(Rgb(0x1C2650, 0.92f), Rgb(0xD8B050), Rgb(0x100C18)));
  out.WriteImage("ui\\command_background2.png", NinePartFrame(Rgb(0x3A1A20, 0.92f), Rgb(0xB8C0D0), Rgb(0x100C18)));
  out.WriteImage("ui\\name_background.png", NamePlate());
  out.WriteImage("ui\\arrow.png", Arrows());
  // Loaded before the first config read, under the black key.
  out.WriteFile("Img/nextpagewait.png", PageWait(), ColourKey::kBlack);

  std::vector<Canvas> banners = {
      Banner(320, 60, "PLAYER PHASE", Rgb(0x3070D8), 4), Banner(320, 60, "ENEMY PHASE", Rgb(0xC83030), 4),
      Banner(320, 60, "TURN END", Rgb(0x6A5AA0), 4),     Banner(320, 60, "AMBUSH!", Rgb(0xE07820), 4),
      Banner(320, 60, "VICTORY", Rgb(0xD8A020), 4.5f),
  };
  out.WriteImage("turn_indication.png", Sheet(banners, 1));
  out.WriteImage("UI/gameover.png", GameOver());

  const std::string dir = "UI/boss_toka_no_are/";
  static const char* kNumerals[5] = {"I", "II", "III", "IV", "V"};
  static const uint32_t kBossColours[5] = {0xC84838, 0x389048, 0x8050B8, 0x3070C0, 0xC8A030};
  for (int i = 0; i < 5; ++i) {
    out.WriteImage(dir + "boss_" + std::to_string(i + 1) + ".png",
                   GoalIcon("STAGE GOAL", "BEAT THE BOSS", Rgb(kBossColours[i]), Emblem::kSkull, kNumerals[i]));
  }
  out.WriteImage(dir + "senmetsu.png", GoalIcon("STAGE GOAL", "ROUT ALL FOES", Rgb(0xD88830), Emblem::kSwords));
  out.WriteImage(dir + "toubatsu.png", GoalIcon("STAGE GOAL", "FELL THE LEADER", Rgb(0x8860C8), Emblem::kCrown));

  std::vector<Canvas> stages;
  for (int s = 0; s < 18; ++s) stages.push_back(StagePicture(s));
  out.WriteImage("ui/stage_pictures.png", Sheet(stages, 6));
}

}  // namespace sampledata
