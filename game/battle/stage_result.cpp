// The result window of a won stage: the experience earned from the kills, the HP and MP
// left, the map's group and recommended level and the first-clear bonus, granted to the
// character that played, shown on nine lines until the player clicks twice.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "game/battle/enemy.h"
#include "game/battle/stage_controller.h"
#include "game/battle/stage_flow.h"
#include "game/battle/unit.h"
#include "game/presentation/animation_list.h"
#include "game/presentation/banners.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/game_sound.h"
#include "game/shell/messages.h"
#include "game/shell/mouse.h"
#include "game/shell/stage_progress.h"
#include "game/shell/stage_scripts.h"
#include "media/graphics/text_draw.h"

WinState g_winState;

namespace {

constexpr int32_t kLastMap = 18;
constexpr int32_t kJoiningMap = 22;
constexpr int32_t kJoiningCharacter = 4;
constexpr int32_t kWhite = 1;

// The copy of the unit that the window raises, standing on no cell.
UnitRecord g_resultUnit;

// Example: maps 1..5 give group 1, and map 19 joins group 3. Any other map gives 0, which zeroes
// every group-weighted part.
int32_t MapGroup(int32_t m) {
  if (m >= 1 && m <= 5) return 1;
  if (m >= 6 && m <= 9) return 2;
  if ((m >= 10 && m <= 13) || m == 19) return 3;
  if (m >= 14 && m <= 16) return 4;
  return 0;
}

// These bands differ from MapGroup's: map 5 is group 1 but takes 10 per kill.
int32_t PerKillValue(int32_t m) {
  if (m >= 1 && m <= 4) return 5;
  if (m >= 5 && m <= 8) return 10;
  if (m >= 9 && m <= 12) return 20;
  if ((m >= 13 && m <= 16) || m == 19) return 45;
  return 0;
}

// NaN becomes 0, and the truncated value is clamped before the cast, because casting an
// out-of-range double to int is undefined.
int32_t ClampToInt(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<int32_t>(std::clamp(std::trunc(value), double{INT32_MIN}, double{INT32_MAX}));
}

// Maps outside 1..kMapCount count as never cleared, so they always receive FirstClearBonus.
int32_t ClearCountOf(Game& game, int32_t map) { return map >= 1 && map <= kMapCount ? GetClearCount(game, map) : 0; }

// The parts of the experience of the stage for the first unit.
struct ExperienceParts {
  double hpScore = 0, mpScore = 0, ratio = 0;
  int32_t group = 0, perKill = 0, bonus = 0, kills = 0;
};

ExperienceParts PartsOf(StageController& controller, const UnitRecord& unit) {
  const int32_t m = controller.mapNumber;
  ExperienceParts parts;
  // A maximum of 0 scores nothing rather than dividing by zero.
  parts.hpScore = unit.maxHp > 0 ? std::trunc(static_cast<double>(unit.hp) / unit.maxHp * 25) : 0;
  parts.mpScore = unit.maxMp > 0 ? std::trunc(static_cast<double>(unit.mp) / unit.maxMp * 25) : 0;
  // A level below 1 is treated as 1 so that the ratio never divides by zero.
  parts.ratio = static_cast<double>(GetRecommendedLevel(m)) / std::max(unit.level, 1);
  parts.group = MapGroup(m);
  parts.perKill = PerKillValue(m);
  Game& game = controller.game != nullptr ? *controller.game : g_game;
  parts.bonus = ClearCountOf(game, m) == 0 ? FirstClearBonus(m) : 0;
  for (const KillCount& k : controller.killCounts) parts.kills += k.count;
  return parts;
}

// The displayed base truncates the per-kill factor before multiplying by the kills. Example: map
// 5, level 3, 4 kills gives ratio 2/3, so 4 × trunc(6.67) = 24.
int32_t BaseExperience(const ExperienceParts& p) {
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{p.kills} * ClampToInt(p.group * p.perKill * p.ratio),
                                                  INT32_MIN, INT32_MAX));
}

// Continuing the example: full HP scores 25, half MP scores 12, and first-clear gives 125, so
// trunc(37 × 2/3 + 125) = 149. Shown total 173 versus granted 176.
int32_t BonusExperience(const ExperienceParts& p) {
  return ClampToInt((p.hpScore + p.mpScore) * p.group * p.group * p.ratio + p.bonus);
}

void DrawLine(int32_t line, const std::string& text) {
  DrawStringWithFont(0, line * 20, text.c_str(), g_standardColours[kWhite], g_gameFont, 0, 0);
}

}  // namespace

std::vector<std::string> ResultLines(StageController& controller) {
  Game& game = controller.game != nullptr ? *controller.game : g_game;
  const WinState& s = g_winState;
  const UnitRecord& unit = g_resultUnit;
  return {
      FormatMessageText("%s Lv.%d", unit.name != nullptr ? unit.name : "", s.levelBefore),
      FormatMessageText("獲得基本経験値%5d", s.baseShown),
      FormatMessageText("獲得ボーナス経験値%d", s.bonusShown),
      FormatMessageText("獲得経験値 %d", s.shownTotal),
      FormatMessageText("解禁上限レベル %d→%d", s.levelBefore, s.levelAfter),
      FormatMessageText("次の解禁まで　 %d", ExperienceRequirement(s.levelAfter) - unit.experience),
      FormatMessageText("敵討伐数　　　 %d/%d", s.kills, s.kills + static_cast<int32_t>(g_enemyList.size())),
      FormatMessageText("使用ターン数　 %d", controller.turnCount),
      FormatMessageText("合計クリア回数 %d", ClearCountOf(game, controller.mapNumber)),
  };
}

int32_t GetRecommendedLevel(int32_t m) {
  if (m == 19) m = 13;
  if (m >= 17) m = 17;
  // Example: map 13 gives trunc(2/3 + 9) = 9, map 3 gives trunc(8/3 − 1) = 1, and map 8 gives
  // trunc(4.0) = 4.
  if (m > 10 || m == 3) return static_cast<int32_t>(std::trunc(std::abs(m - 11) / 3.0 + m - 4.0));
  return static_cast<int32_t>(std::trunc(m - 0.5 * m));
}

int32_t FirstClearBonus(int32_t m) {
  if (m == 19) {
    m = 13;
  } else if (m > 16) {
    m = 16;
  }
  // Only r = 1 adds the second term; r = 0, 2 or 3 makes it zero. Example: map 5 gives 100 + 12.5
  // × 2 × 1 = 125, and map 8 gives 100.
  const int32_t k = (m - 1) / 4;
  const int32_t r = m % 4;
  const double four = std::pow(4.0, k);
  const double five = std::pow(5.0, k);
  return ClampToInt(25 * four + 0.5 * 25 * r * (r - 2) * (r - 3) * (five - four));
}

int32_t ComputeStageExperience(StageController& controller) {
  if (g_unitList.empty()) return 0;
  const ExperienceParts p = PartsOf(controller, g_unitList.front());
  // This is truncated only once, which is why it can exceed the sum of the two displayed parts.
  return ClampToInt(((p.mpScore + p.hpScore) * p.group + p.kills * p.perKill) * p.group * p.ratio + p.bonus);
}

bool UpdateWin(StageController& controller) {
  Game& game = controller.game != nullptr ? *controller.game : g_game;
  // With no unit the window never returns true, so it stays open and sets the error flag every
  // frame.
  if (g_unitList.empty()) {
    LogAndShowText("error:UpdateWin,empty");
    g_errorFlag = 1;
    return false;
  }
  WinState& s = g_winState;
  const int32_t character = std::clamp(game.chosenCharacter, 0, kCharacterCount - 1);
  const int32_t m = controller.mapNumber;
  // Entry runs once per window; it is set again only at close, so the next won stage recomputes.
  if (s.entry) {
    if (m == kJoiningMap) g_characterJoined[kJoiningCharacter] = 1;
    s.entry = 0;
    PlayStageClearEvent(game.novel, m);
    ShowBanner(kBannerVictory);
    const ExperienceParts p = PartsOf(controller, g_unitList.front());
    s.levelBefore = g_levelCap[character];
    s.grantedTotal = ComputeStageExperience(controller);
    s.kills = p.kills;
    // The displayed parts are truncated each on its own; a difference to the granted
    // total is reported once per window.
    s.baseShown = BaseExperience(p);
    s.bonusShown = BonusExperience(p);
    s.shownTotal = s.baseShown + s.bonusShown;
    if (s.shownTotal != s.grantedTotal) ShowMessage(s.shownTotal, s.grantedTotal, "BonusError:");
    // The copy, not the unit in the list, gains the experience, starting from the level cap. It
    // stands on no cell so that it matches no cell lookup.
    g_resultUnit = g_unitList.front();
    g_resultUnit.column = g_resultUnit.row = -1;
    g_resultUnit.level = std::clamp(s.levelBefore, 1, kMaxUnitLevel);
    GainExperience(g_resultUnit, s.grantedTotal);
    s.levelAfter = g_resultUnit.level;
  }
  const std::vector<std::string> lines = ResultLines(controller);
  for (size_t n = 0; n < lines.size(); ++n) DrawLine(static_cast<int32_t>(n), lines[n]);
  // On kLastMap no click is needed: the next frame after entry sets closing, and the one after
  // that closes.
  if (!LeftButtonPressedNow() && m != kLastMap) return false;
  if (!s.closing) {
    s.closing = 1;
    PlayResultEvents(game.novel, s.levelBefore, s.levelAfter);
    return false;
  }
  s.closing = 0;
  s.entry = 1;
  ClearAnimationList(game.fieldList);
  ClearAnimationList(game.overlayList);
  ClearAnimationList(game.staticList);
  SetBgm(game, 0);
  // The cap is committed only at close, so levelBefore stays the old cap while the window is
  // shown.
  g_levelCap[character] = s.levelAfter;
  return true;
}
