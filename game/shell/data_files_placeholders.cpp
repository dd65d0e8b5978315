// Stand-ins for the config reader's parts until it is built.
#include "game/battle/special_object.h"

// Stands for the stored start of the special-object rows.
int32_t g_specialObjectSectionStart = 0;

// Stands for MarkSpecialObjectSection.
void MarkSpecialObjectSection(FileHandle file) {
  char line[128];
  int length = 0;
  while ((length = ReadFileLine(line, sizeof line, file)) > 0) {
  }
  g_specialObjectSectionStart = FileTellThunk(file);
}
