// The stage flow: the stage state machine that the stage scene runs once per frame, the
// turn manager with its phases and the command menu of the player phase, and the start
// of a stage (map load and view origin).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FieldGrid;
struct Game;
struct StageController;

// Stage states of the controller.
constexpr int32_t kStageIdle = 0;
constexpr int32_t kStagePlay = 1;
constexpr int32_t kStageRestart = 2;
constexpr int32_t kStageGameOver = 3;
constexpr int32_t kStageWon = 4;
constexpr int32_t kStageRetireMenu = 5;
constexpr int32_t kStageScenario = 6;
constexpr int32_t kStageBackToPlay = 7;
constexpr int32_t kStageLeave = 8;
constexpr int32_t kStageMapChange = 9;
constexpr int32_t kStageIdleToo = 10;

// Turn phases.
constexpr int32_t kPhasePlayer = 0;
constexpr int32_t kPhaseEnemies = 1;
constexpr int32_t kPhaseBosses = 2;
constexpr int32_t kPhaseTurnEnd = 3;

// Command mode bits of the command menu.
constexpr int32_t kModeTargeting = 1;
constexpr int32_t kModeAttack = 2;
constexpr int32_t kModeMove = 4;
constexpr int32_t kModeItemMenu = 8;
constexpr int32_t kModeSpellMenu = 16;
constexpr int32_t kModeItemMenuAgain = 32;
constexpr int32_t kModeMenuOpen = 1024;

// Command-menu button ids.
constexpr int32_t kButtonMove = 1;
constexpr int32_t kButtonAttack = 2;
constexpr int32_t kButtonWait = 4;
constexpr int32_t kButtonItem = 5;
constexpr int32_t kButtonSpell = 6;
constexpr int32_t kButtonSkill = 7;

// Retire-menu button ids.
constexpr int32_t kButtonRetire = 1;
constexpr int32_t kButtonBack = 2;

// DirectInput key codes read by the turn manager.
constexpr int kKeyCodeZ = 44;
constexpr int kKeyCodeSpace = 57;

// Module state of the state machine: the markers are opaque (right button up), the next
// game-over frame is its first, and how far the game-over fade has gone.
extern uint8_t g_markersOpaque;
extern uint8_t g_gameOverEntry;
extern int32_t g_gameOverFade;
// Module state of the turn manager: the retire latch (set: the next frame stamps the
// time from which space may open the retire menu), that stamp, and the flag with which
// an enemy or boss phase that acted skips the turn-end announcement.
extern uint8_t g_retireLatch;
extern int32_t g_retireStamp;
extern uint8_t g_skipTurnEnd;

// Starts a stage on the controller's map: counters and modes cleared, state 2, the view
// centred on the grid, a new monitor for the map.
void ResetStageController(StageController& controller, FieldGrid& grid, Game& game);
// One frame of the stage scene; the next scene number (1 intro, 2 title, 3 stage,
// 7 stage select).
int32_t RunStageState(StageController& controller);
// Loads the map into the grid, with the map's background and music unless the map number
// is 0, and moves the view origin to its play place.
void StartStage(FieldGrid& grid, int32_t map);

// One frame of play: the next stage state (1 play, 3 game over, 4 won, 5 retire menu).
int32_t RunTurn(StageController& controller);
// The player phase: 1 once no unit can act and no command runs, else 0.
int32_t CommandMenu(StageController& controller);
// The enemy phase: 1 while an enemy has actions left, else 2.
int32_t RunEnemyPhase(StageController& controller);
// The boss phase: 2 while a boss still acts, else 3.
int32_t RunBossPhase(StageController& controller);
void EndTurn(StageController& controller);
void PlayTurnEndScenario(StageController& controller);

// The result window and its rewards.
int32_t GetRecommendedLevel(int32_t map);
int32_t FirstClearBonus(int32_t map);
int32_t ComputeStageExperience(StageController& controller);
// The nine lines of the result window as its entry left them.
std::vector<std::string> ResultLines(StageController& controller);
// One frame of the result window; true once it has been closed.
bool UpdateWin(StageController& controller);

// Module state of the result window, reset by its close.
struct WinState {
  uint8_t entry = 1;       // the next frame is the window's first
  uint8_t closing = 0;     // the first closing click was taken
  int32_t levelBefore = 0;
  int32_t levelAfter = 0;
  int32_t kills = 0;
  int32_t baseShown = 0;   // the displayed parts, computed on entry
  int32_t bonusShown = 0;
  int32_t shownTotal = 0;  // their sum
  int32_t grantedTotal = 0;
};
extern WinState g_winState;
