// The stage controller: everything that belongs to one stage in play, one instance inside
// the game object. The stage state machine runs on it once per frame.
#pragma once

#include <cstdint>
#include <list>

class Boss;
struct FieldGrid;
struct Game;
class Monitor;

// Enemies removed in a stage, counted per kind.
struct KillCount {
  int32_t kind;
  int32_t count;
};

struct StageController {
  int32_t turnCount = 0;
  int32_t waitFrames = 0;     // while above 0 a frame only counts it down
  int32_t commandMode = 0;    // bit 1: a command is taking a target
  int32_t settledMode = 0;
  int32_t settledModeStamp = 0;
  Game* game = nullptr;
  FieldGrid* grid = nullptr;
  int32_t mapNumber = 0;      // 1..23
  uint8_t stageEndChecksOn = 1;
  int32_t selectedColumn = 255;  // (255, 255): none
  int32_t selectedRow = 255;
  int32_t hoveredColumn = 255;
  int32_t hoveredRow = 255;
  int32_t state = 0;          // 1: a stage in play
  int32_t previousState = 0;
  int32_t phase = 0;
  int32_t previousPhase = 0;
  std::list<KillCount> killCounts;
  std::list<Boss*> bosses;
  Monitor* monitor = nullptr;  // owned; replaced at every reset
};
