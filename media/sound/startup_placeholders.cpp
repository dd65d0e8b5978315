// Simplest valid answers of the sound, music and movie entry points that the library's
// lifecycle calls, until the sound modules replace them.
#include "media/sound/sound_system.h"

int InitSoundSystem() { return 0; }
int EndSoundSystem() { return 0; }
int EndCurrentMusic() { return 0; }
// Music output is not set up: -1, which the pump ignores.
int UpdateMusicPlayState() { return -1; }
int HandleMciMusicNotify() { return 0; }
int PauseAllMovies() { return 0; }
int ResumeAllMovies() { return 0; }
int RefreshOverlayMovies() { return 0; }
