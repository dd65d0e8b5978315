// The boss base: every boss of a stage is an object of a class derived from Boss, held by
// pointer in the stage controller's boss list, which owns it. A boss acts through six
// virtual operations; its action gauge paces them.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "game/battle/unit.h"
#include "media/qzlib.h"

// Boss kinds: the class and the data line a boss is made from.
constexpr int32_t kBossMichelle = 0;
constexpr int32_t kBossAlec = 1;
constexpr int32_t kBossDorugoAsleep = 2;
constexpr int32_t kBossDorugoAwake = 3;
constexpr int32_t kBossPrincess = 4;
constexpr int32_t kBossDark = 5;
constexpr int32_t kBossDammy = 6;

struct Point {
  int32_t reserved[2]{};  // 0 at construction
  int32_t col = 0;
  int32_t row = 0;
};

struct Obj : Point {};

class Boss : public Obj {
 public:
  Boss() = default;
  Boss(const Boss&) = delete;
  Boss& operator=(const Boss&) = delete;
  virtual ~Boss() = default;

  // One step of the boss's action: nonzero while it is still running.
  virtual int32_t Act() = 0;
  // True when the boss counts as beaten.
  virtual bool CheckDefeated() = 0;
  virtual bool DefeatsPlayer() { return false; }
  // Reads the boss's data line from the open config file.
  virtual void Init(FileHandle file) = 0;
  // Paces Act by the gauge; false while the boss still acts.
  virtual bool Update() = 0;
  // The end of a turn: the gauge grows by the speed.
  virtual void Charge() = 0;

  double speed = 0;
  double gauge = 0;  // 1.0 right after creation
  int32_t lastValue = 0;
  char name[32]{};
  std::vector<CellOffset> offsets;
  int32_t kind = 0;    // 0..6
  int32_t facing = 0;  // from the map file
  int32_t attack = 0;  // the damage of its attacks

 protected:
  // A boss of a derived class on the cell; the class's own constructor then reads its
  // line through its own Init.
  Boss(int32_t facingOnMap, int32_t column, int32_t rowOnMap);
  // The pacing most classes use: nothing while the gauge is below 1.0; otherwise one
  // step of Act, and once the action has finished the gauge pays 1.0 for it.
  bool StandardUpdate();
  void StandardCharge() { gauge += speed; }
};

using BossList = std::list<Boss*>;

// Where the boss lines of "data/config.csv" start, as the config reader last found it.
extern int32_t g_bossSectionStart;

// Walks the open config file past the next empty line (or to its end), keeps the
// position there as the start of the boss lines and answers it.
int32_t MarkBossSection(FileHandle file);
// Makes the boss of the kind from its config line, places it in the stage's boss list and
// answers its position there; the list's end when none is made.
BossList::iterator AddBoss(int32_t kind, int32_t facing, int32_t col, int32_t row);
// The same creation for kinds 0..6 (6 the placeholder boss) with facing 0, kept out of
// every list and without sprites; null when none is made.
Boss* AddBossNoAddList(int32_t kind, int32_t col, int32_t row);
// At a map load: empties the unit, enemy and special-object lists and deletes every boss.
void ClearBossList();

// True at the first boss of the list, from the front, that counts as beaten; the bosses
// behind it are not asked.
bool AnyBossDefeated();
// True at the first boss of the list that defeats the player.
bool AnyBossDefeatsPlayer();
