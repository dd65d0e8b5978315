// Stage progress: maps 1..18 are the selectable stages in ten chapters, maps 19..22 the
// follow-up maps a stage moves on to. The unlock rule, the clear counts, the map to
// stage group table and the current-map setter.
#pragma once

#include <cstdint>

struct Game;

constexpr int kChapterCount = 10;
constexpr int32_t kStagesPerChapter[kChapterCount] = {1, 3, 1, 3, 1, 3, 1, 3, 1, 1};
constexpr int32_t kSelectableStageCount = 18;

// The stage group 0..4 of a map 1..22; -1, reported, for any other number.
int32_t ConvMapToStage(int32_t map);
// Applies the unlock rule after the map was won.
void UnlockNextMap(int32_t map, Game& game);
// Counts one more clear of map 1..22, up to kMostCounted.
void AddClearCount(Game& game, int32_t map);
// The clear count of a map 1..22; any other number is reported and ends the game.
int32_t GetClearCount(Game& game, int32_t map);
// The class (0..4, 5 for none) of the unit that last won map 1..22; 5, reported, for any
// other number. Every reader and writer of the per-map classes goes through these two.
int32_t GetClearingClass(const Game& game, int32_t map);
// Records the class that won map 1..22; any other number is reported and changes nothing.
void SetClearingClass(Game& game, int32_t map, int32_t unitClass);
// The current map, when the map lies within the unlocked ones (0 included).
void SetStage(Game& game, int32_t map);
