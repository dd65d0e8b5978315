// Simplest valid answers of the sound, music and movie entry points that the library's
// lifecycle calls, until the sound modules replace them.
#include "media/sound/sound_system.h"
#include "media/sound/sound_system_state.h"

int EndCurrentMusic() { return 0; }
void InitYuvTables() {}
// Music output is not set up: -1, which the pump ignores.
int UpdateMusicPlayState() { return -1; }
int HandleMciMusicNotify() { return 0; }
int PauseAllMovies() { return 0; }
int ResumeAllMovies() { return 0; }
int RefreshOverlayMovies() { return 0; }
// No stream sound and no music handle exists yet: nothing to refill or delete.
int UpdateStreamSound(int) { return 0; }
int DeleteAllSounds() { return 0; }
int DeleteAllMusic() { return 0; }
