// The playable characters, the bosses they are met as, the goal character, the class
// pictures and the portrait of the lamp keeper who speaks in the scenes.
//
// Each character has its own colours, outline, headgear and weapon, so that the five
// stay apart on the field: a blue knight with sword and shield, a red fire mage with a
// staff, a green hooded scout with a dagger, a purple horned axeman, a white and teal
// healer with a star wand. As bosses they are the same people drawn larger and darker,
// with glowing eyes and a red aura.
#include <string>
#include <vector>

#include "tools/sampledata/figures.h"
#include "tools/sampledata/lettering.h"
#include "tools/sampledata/pictures.h"
#include "tools/sampledata/unit_looks.h"

namespace sampledata {
namespace {

// Idle sheet: row 0 the four facings, row 1 the hit pose of each.
Canvas IdleSheet(const FigureLook& look, const FigureFrame& f) {
  std::vector<Canvas> frames;
  for (int facing = 0; facing < 4; ++facing) frames.push_back(DrawFigure(look, f, facing, Pose::kIdle));
  for (int facing = 0; facing < 4; ++facing) frames.push_back(DrawFigure(look, f, facing, Pose::kHit));
  return Sheet(frames, 4);
}

// Run sheet: a row of four steps per facing.
Canvas RunSheet(const FigureLook& look, const FigureFrame& f) {
  std::vector<Canvas> frames;
  for (int facing = 0; facing < 4; ++facing)
    for (int step = 0; step < 4; ++step) frames.push_back(DrawFigure(look, f, facing, Pose::kRun, step));
  return Sheet(frames, 4);
}

// Attack sheet: a row of eight pictures per direction code.
Canvas AttackSheet(const FigureLook& look, const FigureFrame& f, bool caster) {
  std::vector<Canvas> frames;
  for (int dir = 0; dir < 8; ++dir)
    for (int step = 0; step < 8; ++step)
      frames.push_back(DrawFigure(look, f, FacingOfDirectionCode(dir), caster ? Pose::kCast : Pose::kAttack, step, dir));
  return Sheet(frames, 8);
}

FigureLook AsBoss(FigureLook look) {
  look.body = Scale(look.body, 0.72f);
  look.legs = Scale(look.legs, 0.7f);
  look.hair = Scale(look.hair, 0.8f);
  look.outline = Rgb(0x180810);
  look.glowingEyes = true;
  if (look.weapon != Weapon::kStaff && look.weapon != Weapon::kWand) look.accent = Rgb(0xFF4848);
  return look;
}

// Feet a little below the cell's centre, so the tallest headgear still fits the picture.
const FigureFrame kUnitFrame{32, 48, 0.92f, 35.0f, false, true};
const FigureFrame kBossFrame{48, 64, 1.3f, 51.0f, false, true};

Canvas WithAura(Canvas c) {
  Glow(c, Rgb(0xC02040), 2, 1.2f);
  return c;
}

Canvas BossIdleSheet(const FigureLook& look) {
  std::vector<Canvas> frames;
  for (int facing = 0; facing < 4; ++facing) frames.push_back(WithAura(DrawFigure(look, kBossFrame, facing, Pose::kIdle)));
  for (int facing = 0; facing < 4; ++facing) frames.push_back(WithAura(DrawFigure(look, kBossFrame, facing, Pose::kHit)));
  return Sheet(frames, 4);
}

Canvas BossAttackSheet(const FigureLook& look, bool caster) {
  std::vector<Canvas> frames;
  for (int dir = 0; dir < 8; ++dir)
    for (int step = 0; step < 8; ++step)
      frames.push_back(WithAura(
          DrawFigure(look, kBossFrame, FacingOfDirectionCode(dir), caster ? Pose::kCast : Pose::kAttack, step, dir)));
  return Sheet(frames, 8);
}

// The sleeping axeman: slumped with closed eyes, with a drifting "Z".
Canvas SleepingBoss(const FigureLook& look) {
  FigureLook sleeper = look;
  sleeper.glowingEyes = false;
  Canvas c = DrawFigure(sleeper, kBossFrame, 2, Pose::kSleep);
  Tint(c, Rgb(0x303060), 0.2f);
  DrawPixelText(c, 31, 5, "Z", 1, Rgb(0xE8F0FF), Rgb(0x283050));
  DrawPixelText(c, 38, 0, "z", 1, Rgb(0xC8D8F8), Rgb(0x283050));
  return WithAura(c);
}

// A class picture: the character large on a card in its colour.
Canvas Portrait(const FigureLook& look, Colour signature, const std::string& name) {
  Canvas c(128, 160);
  const Colour deep = Scale(signature, 0.45f), light = Lighten(signature, 0.35f);
  Fill(c, shape::Box(64, 80, 62, 78, 10), paint::Vertical(0, light, 160, deep), 1);
  Fill(c, shape::Subtract(shape::Box(64, 80, 62, 78, 10), shape::Box(64, 80, 58, 74, 7)), look.trim, 1);
  Rng rng(uint64_t(name.size()) * 977);
  for (int i = 0; i < 24; ++i) {
    Fill(c, shape::Circle(rng.Range(12, 116), rng.Range(12, 148), rng.Range(1, 3)),
         WithAlpha(Lighten(look.accent, 0.5f), rng.Range(0.2f, 0.5f)), 1);
  }
  FigureFrame f{128, 160, 5.4f, 160 + 62, true, false};
  Canvas body = DrawFigure(look, f, 2, Pose::kIdle);
  c.Paste(body, 4, 0);
  Fill(c, shape::Box(64, 146, 52, 9, 4), Rgb(0x141020, 0.7f), 1);
  DrawPixelTextCentred(c, 64, 142, name, 1, Rgb(0xF8F4E8), Colour{});
  return c;
}

}  // namespace

void DrawUnitPictures(PictureWriter& out) {
  for (const CharacterLook& ch : CharacterLooks()) {
    const std::string base = std::string("chara/") + ch.file;
    out.WriteImage(base + "_nomal.png", IdleSheet(ch.look, kUnitFrame));
    out.WriteImage(base + "_run.png", RunSheet(ch.look, kUnitFrame));
    out.WriteImage(base + "_attack.png", AttackSheet(ch.look, kUnitFrame, ch.caster));
    out.WriteImage(std::string("chara/portrait_") + ch.file + ".png", Portrait(ch.look, ch.signature, ch.title),
                   ColourKey::kClassGreen);
    if (std::string(ch.file) == "sable") {
      // The healer also stands among the enemies' sprite sets before she joins.
      out.WriteImage("enemy/nomal/sable_nomal.png", IdleSheet(ch.look, kUnitFrame));
    }
    if (std::string(ch.file) != "george") {
      const FigureLook boss = AsBoss(ch.look);
      out.WriteImage(std::string("boss/") + ch.file + "_nomal.png", BossIdleSheet(boss));
      out.WriteImage(std::string("boss/") + ch.file + "_attack.png", BossAttackSheet(boss, ch.caster));
      if (std::string(ch.file) == "dolgorukii") out.WriteImage("boss/dolgorukii_sleep.png", SleepingBoss(boss));
    }
  }

  // The lamp keeper of the scenes has a portrait of his own, lit by his lantern.
  const CharacterLook keeper = LampKeeperLook();
  Canvas keeperPortrait = Portrait(keeper.look, keeper.signature, keeper.title);
  Fill(keeperPortrait, shape::Circle(26, 112, 22), paint::Radial(26, 112, 22, Rgb(0xFFE8A0, 0.55f), Rgb(0xFFC060, 0)), 1);
  Fill(keeperPortrait, shape::Box(26, 112, 6, 8, 2), paint::Vertical(104, Rgb(0xFFF4C8), 120, Rgb(0xF0A030)), 1);
  Fill(keeperPortrait, shape::Subtract(shape::Box(26, 112, 7, 9, 2), shape::Box(26, 112, 6, 8, 2)), Rgb(0x3A2A1A), 1);
  Fill(keeperPortrait, shape::Capsule(26, 103, 26, 98, 1), Rgb(0x3A2A1A), 1);
  out.WriteImage("chara/portrait_ordo.png", keeperPortrait, ColourKey::kClassGreen);

  // The goal character: a small moon spirit, bobbing in four pictures.
  std::vector<Canvas> lune;
  for (int step = 0; step < 4; ++step) lune.push_back(DrawFigure(MoonSpiritLook(), kUnitFrame, 2, Pose::kIdle, step));
  out.WriteImage("chara/lune_nomal.png", Sheet(lune, 4));
}

}  // namespace sampledata
