// The playable class table: five classes, read from the character rows of
// "data/config.csv" at every stage load, each with its name, its picture sheet cut into
// handles, its base values, its damage-reduction multiplier, its actions per turn and the
// ids of its attack and move shapes. The level curves overwrite HP, MP, attack and
// defence with the values of the level last computed for the class.
#pragma once

#include <cstdint>
#include <vector>

#include "media/qzlib.h"

constexpr int32_t kUnitClassCount = 5;

struct UnitClass {
  char name[32];
  std::vector<int32_t> pictureHandles;  // x divisions × y divisions, -1 where none loaded
  int32_t pictureCount;
  int32_t pictureWidth, pictureHeight;  // one picture: the whole image over the divisions
  int32_t hp, mp, attack, defence;
  double damageReduction;
  int32_t actionsPerTurn;
  int32_t attackShape, moveShape;
};

extern UnitClass g_unitClasses[kUnitClassCount];

// Reads the header line and the five class rows from the open config file, loading each
// class's pictures from "./Img/" (the previous load's handles are deleted first).
void ReadUnitClasses(FileHandle file);
