// Shell functions the scenes and monitors call whose own modules are still to come: the
// data and save files with the stage backgrounds. Each goes once its module lands.
#pragma once

#include <cstdint>
#include <list>

struct Game;

void ReadConfig();
bool ReadSave();
void ShowBackground(int32_t n);
// The clearing class of a map 1..22.
int32_t GetClearingClass(const Game& game, int32_t map);
void SetClearingClass(Game& game, int32_t map, int32_t unitClass);
