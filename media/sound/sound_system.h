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

// --- movies, as graph handles use them ---
// Until the movie work lands, no movie opens: OpenMovie fails and every other call
// refuses its handle.

#include <cstdint>

struct BaseImage;
struct MovieRecord;

// The routine a movie calls with its record and the value given with it, each time it
// has taken over a new frame.
using MovieFrameCallback = void (*)(MovieRecord* movie, int value);

// What the graph of a movie reads of the movie.
struct MovieRecord {
  int32_t TheoraFlag;      // nonzero for a Theora movie
  void* TheoraState;
  int32_t FrameWidth, FrameHeight;
  int32_t AlphaHalf;       // 1: each frame keeps its colour in the left half, alpha in the right
  int32_t PlaybackMode;    // 2 forces the converting copy of a frame
  BaseImage* FrameImage;   // the newest frame
  MovieFrameCallback FrameCallback;
  int32_t FrameCallbackValue;
};

// The movie handle (type 0x18000000) with the frame size written to width and height, or
// a negative value when the file cannot be played.
int OpenMovie(const char* fileName, int* width, int* height, int option);
// The movie's record, or null for a bad handle.
MovieRecord* GetMovieRecord(int movie);
// 0, or -1 for a bad handle.
int SetMovieFrameCallback(int movie, MovieFrameCallback routine, int value);
// Takes over a waiting frame and calls the movie's frame routine.
int UpdateMovieFrame(int movie, int flag);
// 0, or -1 for a bad handle (-1 included).
int CloseMovie(int movie);
// Brings the current frame of a Theora movie into its frame image (wantImage 1) and/or its
// device surface; nonzero when there is a new frame.
int UpdateTheoraFrameImage(void* theoraMovie, int wantImage, int wantYuvSurface);
