// Sound, music and movie entry points that the library's start, end, window procedure
// and pump call. Until the sound work lands, startup_placeholders.cpp gives each its
// simplest valid answer: sound starts and ends doing nothing, and no music or movie is
// ever open.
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
