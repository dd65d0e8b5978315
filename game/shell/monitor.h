// Stage monitors: the watcher of a stage in play. The stage state machine and the turn
// manager ask it whether a stage event is due, whether the stage is won and whether it
// is lost; battle code tells it what happened through its request bits. Some stages'
// monitors play tutorial scenes, watch the enemy general, an item or a path, and set the
// bonus flags that unlock the gallery's pictures.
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
  Monitor(Game* owner, int32_t monitorKind) : game(owner), kind(monitorKind) {}
  virtual bool CheckEvent();
  // Won: a boss beaten, or the goal reached (the stairs open once no enemy is left).
  virtual bool CheckStageEnd();
  virtual bool CheckFailure();
  virtual ~Monitor() = default;

  int32_t requestBits = 0;
  Game* game = nullptr;
  int32_t kind = 0;
};

// The tutorial of stage 1: one scene per request bit, each once per attempt.
class Monitor_ST1 : public Monitor {
 public:
  using Monitor::Monitor;
  bool CheckEvent() override;
  int32_t doneBits = 0;
};

class Monitor_ST1_1 : public Monitor {
 public:
  using Monitor::Monitor;
};

// The enemy general: once it has fallen, its scene plays and the stairs open.
class Monitor_ST1_3 : public Monitor {
 public:
  using Monitor::Monitor;
  bool CheckEvent() override;
  uint8_t done = 0;
};

class Monitor_ST2_1 : public Monitor {
 public:
  using Monitor::Monitor;
};

// Stage 7: enemies lost while a trap of subkind 2 was triggered count towards bonus 6.
class Monitor_ST2_2 : public Monitor {
 public:
  using Monitor::Monitor;
  bool CheckEvent() override;
  // The enemy count at the last check, shared by every instance; 0 until the first.
  static int32_t lastSeenEnemyCount;
};

class Monitor_ST3_1 : public Monitor {
 public:
  using Monitor::Monitor;
};

// Stage 13: the stage-end scene as soon as a turn reaches its boss phase.
class Monitor_ST3_4 : public Monitor {
 public:
  using Monitor::Monitor;
  bool CheckEvent() override;
  uint8_t done = 0;
};

// Stage 14: six cells around the map's edge, each to be free of objects in turn.
class Monitor_ST4_1 : public Monitor {
 public:
  Monitor_ST4_1(Game* owner, int32_t monitorKind);
  bool CheckEvent() override;
  int32_t step = 0;
  int32_t cells[6][2]{};  // column, row
};

// Stage 16: item 106 must be held to win, and losing it loses the stage.
class Monitor_ST12_1 : public Monitor {
 public:
  using Monitor::Monitor;
  bool CheckEvent() override;
  bool CheckStageEnd() override;
  bool CheckFailure() override;
};

// Stage 18, the last: the clearing class and the class unlocks.
class Monitor_ST6 : public Monitor {
 public:
  using Monitor::Monitor;
  bool CheckStageEnd() override;
};

// The monitor of a stage, with what its creation does to the stage.
Monitor* CreateMonitor(Game* game, int32_t stage);
// Item 106 wears by 999 when the stage-16 monitor goes; then the monitor is freed.
void DeleteMonitor(Monitor* monitor);
