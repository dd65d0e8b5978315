// Sound, music and movie entry points that the library's start, end, window procedure
// and pump call.
#pragma once

int InitSoundSystem();
int EndSoundSystem();
int EndCurrentMusic();
void InitYuvTables();
int UpdateMusicPlayState();
int HandleMciMusicNotify();
int PauseAllMovies();
int ResumeAllMovies();
int RefreshOverlayMovies();

// Movies, as graph handles use them.
#include "media/sound/movie_handle.h"
