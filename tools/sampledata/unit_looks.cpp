/*
 * Builds character looks as plain values. Each helper fills the colours, head gear, weapon and
 * flags of a fresh FigureLook and leaves every other field at its default. CharacterLooks wraps
 * five of these looks with a sprite name, title, caster flag and signature colour. That vector is
 * a function-local static, built on the first call and shared by every later caller, while the
 * lamp keeper and the moon spirit are built anew on each call.
 */
#include "tools/sampledata/unit_looks.h"

namespace sampledata {
namespace {

FigureLook Knight() {
  FigureLook l;
  // Comma operators set several fields in one statement; each assignment is independent of the
  // others.
  l.skin = Rgb(0xF2C8A0), l.hair = Rgb(0x6A4020), l.body = Rgb(0x3868D0), l.trim = Rgb(0xD83C3C);
  l.legs = Rgb(0x2C3658), l.boots = Rgb(0x5A3A24), l.outline = Rgb(0x10183A);
  l.metal = Rgb(0xD4DCE8), l.accent = Rgb(0xF0C040);
  l.head = HeadGear::kHelm, l.weapon = Weapon::kSword, l.shield = true;
  return l;
}

FigureLook FireMage() {
  FigureLook l;
  l.skin = Rgb(0xF4CCA8), l.hair = Rgb(0xF0A848), l.body = Rgb(0xC8302C), l.trim = Rgb(0xF0C040);
  l.legs = Rgb(0x5A2020), l.boots = Rgb(0x4A2A20), l.outline = Rgb(0x380A10);
  // The staff carriers set `wood` rather than `metal`, so their `metal` stays at its default.
  l.wood = Rgb(0x7A4A2A), l.accent = Rgb(0xFF8A30);
  l.head = HeadGear::kWizardHat, l.weapon = Weapon::kStaff, l.robe = true;
  return l;
}

FigureLook Scout() {
  FigureLook l;
  l.skin = Rgb(0xE8B890), l.hair = Rgb(0x3A2A1A), l.body = Rgb(0x3C9040), l.trim = Rgb(0x8A6434);
  l.legs = Rgb(0x3A3C28), l.boots = Rgb(0x5A4028), l.outline = Rgb(0x0A2A12);
  l.metal = Rgb(0xE0E8F0), l.accent = Rgb(0xC8E070);
  // Only Scout, Healer, Axeman and the two extra looks set `build` (0.9, 0.9, 1.25, 1.05, 0.85);
  // Knight and FireMage keep the default.
  l.head = HeadGear::kHood, l.weapon = Weapon::kDagger, l.cape = true, l.build = 0.9f;
  return l;
}

FigureLook Axeman() {
  FigureLook l;
  l.skin = Rgb(0xE0A880), l.hair = Rgb(0x8A2A1A), l.body = Rgb(0x7040A0), l.trim = Rgb(0xEAE0C8);
  l.legs = Rgb(0x3A2A40), l.boots = Rgb(0x4A3020), l.outline = Rgb(0x200C30);
  l.metal = Rgb(0x9AA0B0), l.accent = Rgb(0xD0A040);
  l.head = HeadGear::kHornedHelm, l.weapon = Weapon::kAxe, l.build = 1.25f;
  return l;
}

FigureLook Healer() {
  FigureLook l;
  l.skin = Rgb(0xF8D8C0), l.hair = Rgb(0x2C2848), l.body = Rgb(0xEEF2F6), l.trim = Rgb(0x28A8A8);
  l.legs = Rgb(0x90A0B0), l.boots = Rgb(0x306068), l.outline = Rgb(0x0A2C36);
  l.wood = Rgb(0xC8A060), l.accent = Rgb(0x70E8E0);
  l.head = HeadGear::kTiara, l.weapon = Weapon::kWand, l.robe = true, l.build = 0.9f;
  return l;
}

}  // namespace

const std::vector<CharacterLook>& CharacterLooks() {
  // Position is the class number. Four signatures repeat their figure's body colour (George
  // 0x3868D0 = Knight body), while Sable's 0x28A8A8 is the Healer's trim. `caster` is true just
  // for the staff and wand carriers.
  static const std::vector<CharacterLook> looks = {
      {"george", "KNIGHT", Knight(), false, Rgb(0x3868D0)},
      {"michael", "MAGE", FireMage(), true, Rgb(0xC8302C)},
      {"aleksandr", "SCOUT", Scout(), false, Rgb(0x3C9040)},
      {"dolgorukii", "AXEMAN", Axeman(), false, Rgb(0x7040A0)},
      {"sable", "HEALER", Healer(), true, Rgb(0x28A8A8)},
  };
  return looks;
}

CharacterLook LampKeeperLook() {
  FigureLook l;
  // Bald with a white moustache and fringe, a brown travelling robe, his walking staff.
  l.skin = Rgb(0xE0B894), l.hair = Rgb(0xE8E4DC), l.body = Rgb(0x7A5A38), l.trim = Rgb(0xE8B048);
  l.legs = Rgb(0x4A3828), l.boots = Rgb(0x3A2A1E), l.outline = Rgb(0x241408);
  l.wood = Rgb(0x6A4424), l.accent = Rgb(0xFFD070);
  l.head = HeadGear::kBald, l.weapon = Weapon::kStaff, l.robe = true, l.build = 1.05f;
  // The signature 0xB07828 is none of the figure's own colours.
  return {"ordo", "LAMP KEEPER", l, true, Rgb(0xB07828)};
}

FigureLook MoonSpiritLook() {
  FigureLook l;
  l.skin = Rgb(0xF8E8F0), l.hair = Rgb(0xB8C8F8), l.body = Rgb(0x8898E8), l.trim = Rgb(0xF8F0B0);
  l.legs = Rgb(0x6070C0), l.boots = Rgb(0x5060A8), l.outline = Rgb(0x1A1C4A);
  // No weapon, wood or metal is set here, so those stay at their defaults. The function answers a
  // bare FigureLook with no name or title.
  l.accent = Rgb(0xFFF0A0);
  l.head = HeadGear::kMoon, l.robe = true, l.build = 0.85f;
  return l;
}

}  // namespace sampledata
