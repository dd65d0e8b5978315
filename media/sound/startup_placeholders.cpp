// Simplest valid answers of the sound, music and movie entry points that the library's
// lifecycle calls, until the sound modules replace them.
#include "media/sound/sound_system.h"
#include "media/sound/sound_system_state.h"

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
