// Sound, music and movie entry points that the library's start, end, window procedure
// and pump call. The sound system's start and end are in sound_system.cpp; until the
// rest lands, startup_placeholders.cpp gives each its simplest valid answer: no music
// or movie is ever open.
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
