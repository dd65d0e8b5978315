// Simplest valid answers of the sound, music and movie entry points that the library's
// lifecycle calls, until the sound modules replace them.
#include "media/sound/sound_system.h"
#include "media/sound/sound_system_state.h"

int EndCurrentMusic() { return 0; }
// Music output is not set up: -1, which the pump ignores.
int UpdateMusicPlayState() { return -1; }
int HandleMciMusicNotify() { return 0; }
int PauseAllMovies() { return 0; }
int ResumeAllMovies() { return 0; }
int RefreshOverlayMovies() { return 0; }

// Movies: none opens, so every handle is refused.
int OpenMovie(const char*, int*, int*, int) { return -1; }
MovieRecord* GetMovieRecord(int) { return nullptr; }
int SetMovieFrameCallback(int, MovieFrameCallback, int) { return -1; }
int UpdateMovieFrame(int, int) { return -1; }
int CloseMovie(int) { return -1; }
int UpdateTheoraFrameImage(void*, int, int) { return 0; }
// No stream sound and no music handle exists yet: nothing to refill or delete.
int UpdateStreamSound(int) { return 0; }
int DeleteAllSounds() { return 0; }
int DeleteAllMusic() { return 0; }
