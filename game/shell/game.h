// The game object: the single global that holds what every screen shares (volumes, the
// sound slots and effect requests, the scenario engine, the three animation lists, the
// stage controller, the scenes, the progress and per-map records), and the progress
// values kept beside it.
#pragma once

#include <cstdint>

#include "game/battle/stage_controller.h"
#include "game/presentation/animation_list.h"
#include "game/shell/novel_engine.h"

struct FieldGrid;
struct Game;
struct SoundSlot;

constexpr int kSoundRequestCount = 40;
constexpr int kEnemyKindCount = 27;
constexpr int kMapCount = 22;
constexpr int kCharacterCount = 5;
constexpr int kBonusPictureCount = 8;
// The clearing class of a map nobody has won.
constexpr int32_t kNoClearingClass = 5;
// The counts the game adds to and saves (the clears of each map, the enemies caught in
// traps) stop here: far beyond play, and far inside an int, so that no count a save
// holds can wrap round at the next win and make the save that follows unreadable.
constexpr int32_t kMostCounted = 999'999;

void ConstructGame(Game& game);
void DestroyGame(Game& game);

struct Game {
  Game() { ConstructGame(*this); }
  ~Game() { DestroyGame(*this); }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Byte n set asks for sound effect 1000 + n at the next frame.
  uint8_t soundRequests[kSoundRequestCount]{};
  int32_t bgmVolume = 0;  // applied to music slots
  int32_t seVolume = 0;   // applied to every other slot
  SoundSlot* soundSlots = nullptr;  // the sentinel of the circular slot list
  SoundSlot* musicSlot = nullptr;   // the music playing, or none
  NovelEngine novel{};
  AnimationList fieldList;
  AnimationList overlayList;
  AnimationList staticList;
  int32_t scene = 0;          // 1..10
  int32_t previousScene = 0;  // a scene that differs from it runs its entry actions
  StageController stage;
  int32_t chosenCharacter = 0;
  int32_t chosenLevel = 0;
  uint8_t enemyKindsMet[kEnemyKindCount]{};
  FieldGrid* grid = nullptr;
  // Per map: the class that last won it, 5 for none; read and written through
  // GetClearingClass and SetClearingClass by map number.
  int32_t clearingClass[kMapCount]{};
  int32_t clearCount[kMapCount]{};
  int32_t highestMap = 0;     // the highest unlocked map
};

extern Game g_game;

// Progress beside the game object, saved with it.
extern int32_t g_levelCap[kCharacterCount];
extern int32_t g_characterJoined[kCharacterCount];
extern uint8_t g_bonusUnlocked[kBonusPictureCount];
extern uint8_t g_savePresent;
extern int32_t g_trapCounter;
// A progress value kept with the save and restored unchanged; 0 in a new game.
extern int32_t g_progressWord;
