// The Princess: she replaces the first boss of the list by a stronger copy that she
// drives (Alec on his second table, Dorugo awake), and beating it moves the stage on to
// the follow-up map of that boss. With no boss to take she drives a Dammy.
#include "game/battle/boss_support.h"
#include "game/battle/bosses.h"
#include "game/battle/stage_signals.h"
#include "game/battle/unit.h"
#include "game/shell/game.h"
#include "game/shell/messages.h"

int32_t g_princessVariant;

namespace {

constexpr int32_t kDammyVariant = 3;
constexpr int32_t kFirstFollowUpMap = 20;
constexpr int32_t kMapChangeState = 9;
constexpr int32_t kPrincessSound = 1006;
constexpr int32_t kNoNumber = 255;

// A Dammy made from its own line, or without it when the config cannot be opened (the
// failure is reported), so that she always drives a boss.
Boss* MakeDammy(int32_t col, int32_t row) {
  if (Boss* dammy = AddBossNoAddList(kBossDammy, col, row)) return dammy;
  Boss* dammy = new Dammy(0, 0, col, row);
  dammy->gauge = 1.0;
  dammy->kind = kBossDammy;
  return dammy;
}

}  // namespace

Princess::Princess(int32_t facing, FileHandle file, int32_t col, int32_t row) : Boss(facing, col, row) { Init(file); }

Princess::~Princess() { delete controlled; }

void Princess::Init(FileHandle file) {
  ReadBossLine(file, *this);
  BossList& bosses = g_game.stage.bosses;
  if (bosses.empty() || bosses.front() == this) {
    g_princessVariant = kDammyVariant;
    controlled = MakeDammy(col, row);
    return;
  }
  Boss* first = bosses.front();
  // Only the bosses she can drive are taken over: another Princess would take the next
  // boss over without end, and Dark would be lost. Any other boss stays on the map.
  if (first->kind < kBossMichelle || first->kind > kBossDorugoAwake) {
    ShowMessage(first->kind, kNoNumber, "error:Princess::Init");
    g_princessVariant = kDammyVariant;
    controlled = MakeDammy(col, row);
    return;
  }
  controlled = AddBossNoAddList(first->kind, first->col, first->row);
  if (controlled == nullptr) {
    g_princessVariant = kDammyVariant;
    controlled = MakeDammy(col, row);
    return;
  }
  delete first;
  bosses.pop_front();
  switch (controlled->kind) {
    case kBossMichelle:
      g_princessVariant = 0;
      break;
    case kBossAlec:
      g_princessVariant = 1;
      static_cast<Alec*>(controlled)->tableSet = 1;
      break;
    default:
      g_princessVariant = 2;
      static_cast<Dorugo*>(controlled)->awake = 1;
      break;
  }
}

int32_t Princess::Act() {
  if (controlled->gauge < 1.0) return 0;
  RequestSoundEffect(kPrincessSound);
  if (const UnitRecord* first = FirstUnit()) AnimateBossToward(*this, first->column, first->row);
  return 0;
}

bool Princess::Update() {
  bool result = true;
  while (gauge >= 1.0) {
    if (Act() == 0) {
      gauge -= 1.0;
      break;
    }
    result = false;
  }
  return controlled->Update() && result;
}

void Princess::Charge() {
  gauge += speed;
  controlled->Charge();
}

bool Princess::CheckDefeated() {
  if (g_princessVariant < 0 || g_princessVariant >= kDammyVariant) return false;
  if (!controlled->CheckDefeated()) return false;
  const int32_t map = kFirstFollowUpMap + g_princessVariant;
  g_game.stage.mapNumber = map;
  g_game.stage.state = kMapChangeState;
  RecordClearingClass(map);
  return false;
}
