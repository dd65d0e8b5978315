// The positions in "data/config.csv" where the special-object rows and the boss lines
// start, and the walks of the config reader that find them. The readers of those rows open
// the file anew and seek there.
#include "game/battle/boss.h"
#include "game/battle/enemy.h"
#include "game/battle/map_object.h"
#include "game/shell/data_files.h"

int32_t g_specialObjectSectionStart;
int32_t g_bossSectionStart;

void MarkSpecialObjectSection(FileHandle file) {
  g_specialObjectSectionStart = SkipPastEmptyLine(file, 128, &g_parameterRowCount);
}

int32_t MarkBossSection(FileHandle file) {
  g_bossSectionStart = SkipPastEmptyLine(file, 64);
  return g_bossSectionStart;
}
