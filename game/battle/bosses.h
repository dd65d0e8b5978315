// The boss classes. Michelle strikes around every unit, Alec a fixed table of cells;
// both are beaten when the map's torches are all lit. Dorugo sleeps on its first map and,
// awake on the next, strikes its neighbours and breathes on the first unit's cell. The
// Princess drives a stronger copy of the map's first boss and moves the stage on to a
// follow-up map once it is beaten; with no boss to drive she drives a Dammy, which does
// nothing. Dark is beaten when a unit reaches the goal it places, and acts by random
// patterns.
#pragma once

#include <cstdint>
#include <list>

#include "game/battle/boss.h"

// Reads a boss line of seven fields (name, a text and two numbers passed over, attack,
// speed, last value) from the open file. A missing field leaves its value 0.
void ReadBossLine(FileHandle file, Boss& boss);

class Michelle : public Boss {
 public:
  Michelle(int32_t facing, FileHandle file, int32_t col, int32_t row);
  int32_t Act() override;
  bool CheckDefeated() override;
  void Init(FileHandle file) override;
  bool Update() override { return StandardUpdate(); }
  void Charge() override { StandardCharge(); }
};

class Alec : public Boss {
 public:
  Alec(int32_t facing, FileHandle file, int32_t col, int32_t row);
  int32_t Act() override;
  bool CheckDefeated() override;
  void Init(FileHandle file) override;
  bool Update() override { return StandardUpdate(); }
  void Charge() override { StandardCharge(); }

  std::list<int32_t> hitList;  // indices of the table cells already struck
  int32_t tableSet = 0;        // 1 while a Princess drives him
};

class Dorugo : public Boss {
 public:
  Dorugo(int32_t facing, FileHandle file, int32_t col, int32_t row);
  int32_t Act() override;
  bool CheckDefeated() override;
  // With file 0 it opens the config itself at its own line, and closes it again.
  void Init(FileHandle file) override;
  bool Update() override { return StandardUpdate(); }
  // Charges the gauge and takes the first unit's cell as the next breath's target.
  void Charge() override;

  int32_t awake = 0;
  int32_t targetCol = 0, targetRow = 0;
};

// What the Princess drives: 0 Michelle, 1 Alec, 2 Dorugo, 3 a Dammy.
extern int32_t g_princessVariant;

class Princess : public Boss {
 public:
  Princess(int32_t facing, FileHandle file, int32_t col, int32_t row);
  ~Princess() override;
  int32_t Act() override;
  // Never true: beating the driven boss moves the stage on to the variant's map.
  bool CheckDefeated() override;
  // Takes the first boss of the list over (it is deleted), or drives a Dammy.
  void Init(FileHandle file) override;
  bool Update() override;
  void Charge() override;

  Boss* controlled = nullptr;  // owned
  int32_t words[2]{};
};

class Dammy : public Boss {
 public:
  Dammy(int32_t facing, FileHandle file, int32_t col, int32_t row);
  int32_t Act() override { return 0; }
  bool CheckDefeated() override { return true; }
  void Init(FileHandle) override {}
  bool Update() override { return true; }
  void Charge() override {}
};

class Dark : public Boss {
 public:
  Dark(int32_t facing, FileHandle file, int32_t col, int32_t row);
  int32_t Act() override;
  bool CheckDefeated() override;
  // Reads its own line of eleven fields and places the goal at a corner drawn at random.
  void Init(FileHandle file) override;
  bool Update() override { return StandardUpdate(); }
  void Charge() override { StandardCharge(); }

  int32_t secondAttack = 0;  // the scattered strikes
  int32_t healAmount = 0;
  int32_t drainAmount = 0;
};

// Dark's patterns and how far each has gone, one set for the program: a pattern dropped
// when the play state is left keeps its step for the next time it is drawn.
struct DarkPatternCell {
  int32_t col, row;
};
struct DarkPatternState {
  int32_t current = -1;  // -1: none running
  int32_t strikeStep = 0;
  int32_t doubleStrikeStep = 0;
  std::list<DarkPatternCell> cells;  // the scattered strikes' cells, between their steps
  uint8_t drainWindUpNext = 1;
};
extern DarkPatternState g_darkPatterns;
