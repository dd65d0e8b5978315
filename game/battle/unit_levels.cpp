// The level curves and the experience rule of the units. The curves are computed in
// double exactly as written and truncated toward zero: several levels land exactly on an
// integer (class 0 at 17 gives HP 355), so the order of the operations is kept.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/battle/unit.h"
#include "game/shell/game.h"

namespace {

using Curve = double (*)(double);

struct ClassCurves {
  Curve hp, mp, attack, defence;
};

constexpr ClassCurves kCurves[kUnitClassCount] = {
    {[](double L) { return (L - 2) * L - 100 * std::log10(2 / (L + 3)); },
     [](double L) { return 10 * std::log10(L + 1) + 10 + 3.5 * L; },
     [](double L) { return 20 * std::log10(L + 1) + 3 * L - 3; },
     [](double L) { return std::sqrt(L) + (L - 2); }},
    {[](double L) { return (L - 8) * L - 100 * std::log10(2 / (L + 4)); },
     [](double L) { return std::pow(L, 1.75) - 50 * std::log10(1 / (L + 4)); },
     [](double L) { return 3 * L + 4; },
     [](double L) { return L - 1; }},
    {[](double L) { return 6 * std::pow(L, 4.0 / 3.0) + 8 * std::sqrt(L) + 5; },
     [](double L) { return 2 * std::sqrt(L) + 2 * std::pow(L, 1.5) + 15; },
     [](double L) { return 5 * std::sqrt(5 * L) + L; },
     [](double L) { return std::sqrt(L) + L - 1; }},
    {[](double L) { return std::sqrt(L) + L * L + 40; },
     [](double L) { return 5 * std::sqrt(2 * L) + 4; },
     [](double L) { return 2 * std::pow(L, 1.5) + 10 + L; },
     [](double L) { return std::sqrt(2 * L) + L; }},
    {[](double L) { return L * std::log10(100 * L) + 3 * L; },
     [](double L) { return L * std::log10(10 * L) + 39; },
     [](double L) { return std::sqrt(L) * 2 * L; },
     [](double L) { return L * std::log10(L) + std::sqrt(3 * L); }},
};

int32_t Truncate(double value) { return DoubleToIntTrunc(value); }

}  // namespace

int32_t ExperienceRequirement(int32_t level) {
  // Units hold levels 1..17; a record outside them is asked as the nearest.
  level = std::clamp(level, 1, kMaxUnitLevel);
  const int32_t k = (level - 1) / 4;
  return (k * (k + 1) * (k + 2) * 20 / 3 + 30) * ((level - 2) / 4 + 1);
}

void ApplyLevelCurves(UnitRecord& unit, int32_t level) {
  if (unit.unitClass < 0 || unit.unitClass >= kUnitClassCount) return;
  const ClassCurves& curves = kCurves[unit.unitClass];
  const double L = level;
  UnitClassEntry& entry = g_unitClassTable[unit.unitClass];
  entry.hp = unit.maxHp = unit.hp = Truncate(curves.hp(L));
  entry.mp = unit.maxMp = unit.mp = Truncate(curves.mp(L));
  entry.attack = unit.attack = unit.baseAttack = Truncate(curves.attack(L));
  entry.defence = unit.defence = unit.baseDefence = Truncate(curves.defence(L));
}

bool SetUnitLevel(UnitRecord& unit, int32_t level) {
  // Below 1 the curves take logarithms and roots of nothing.
  if (level > kMaxUnitLevel || level < 1) return false;
  unit.level = level;
  ApplyLevelCurves(unit, level);
  return true;
}

void GainExperience(UnitRecord& unit, int32_t amount) {
  unit.experience = static_cast<int32_t>(
      std::clamp<int64_t>(int64_t{unit.experience} + amount, INT32_MIN, INT32_MAX));
  while (ExperienceRequirement(unit.level) <= unit.experience) {
    unit.experience -= ExperienceRequirement(unit.level);
    if (unit.level + 1 > kMaxUnitLevel) break;
    unit.level += 1;
    ApplyLevelCurves(unit, unit.level);
    // The cap follows the level up and, like the level, stops at the highest one: a save
    // holds no cap above it.
    if (unit.unitClass >= 0 && unit.unitClass < kCharacterCount) {
      g_levelCap[unit.unitClass] = std::min(g_levelCap[unit.unitClass] + 1, kMaxUnitLevel);
    }
  }
}
