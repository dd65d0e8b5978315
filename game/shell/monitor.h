// Stage monitors: the watcher of a stage in play. The stage state machine and the turn
// manager ask it whether a stage event is due, whether the stage is won and whether it
// is lost; battle code tells it what happened through its request bits.
#pragma once

#include <cstdint>

struct Game;

// Request bits set by battle code, cleared by the stage state machine after every
// CheckEvent.
constexpr int32_t kMonitorMenuOpened = 1;
constexpr int32_t kMonitorAttackChosen = 2;
constexpr int32_t kMonitorMoveChosen = 4;
constexpr int32_t kMonitorUnitMoved = 8;
constexpr int32_t kMonitorEnemyPhaseBegun = 16;
constexpr int32_t kMonitorTurnEnded = 32;
constexpr int32_t kMonitorEnemyFell = 64;
constexpr int32_t kMonitorEnemyHit = 128;

class Monitor {
 public:
  virtual bool CheckEvent() { return false; }
  virtual bool CheckStageEnd() { return false; }
  virtual bool CheckFailure() { return false; }
  virtual ~Monitor() = default;

  int32_t requestBits = 0;
  Game* game = nullptr;
  int32_t kind = 0;
};
