// Movie handles: one open movie file whose current frame is shown through a graph.
//
// An Ogg Theora file is decoded by the library (theora_movie.h) and its sound, when the
// file has one, plays from the same file as a stream sound; its frame follows the sound's
// position, or else the microsecond clock. Every other file goes through a filter graph
// that renders the file into the movie renderer (movie_renderer.h): the platform's movie
// source and decoders take the usual movie containers and codecs, and the graph's audio
// renderer plays the sound through the sound device. A file whose pictures the graph
// cannot decode fails to open with its log lines. The graph of a movie is paused at the
// open, so that its first frame shows while the movie is stopped.
//
// The graph loader opens a movie when a file named as a picture is no image, makes a graph
// of its size and registers its frame transfer as the movie's frame callback; each draw of
// that graph first calls UpdateMovieFrame. The window procedure pauses every movie when
// the window is deactivated and resumes those that were playing when it is activated.
// After its open a movie is stopped and shows its first frame; no call here starts it.
// All calls run on the main thread.
#pragma once

#include <cstdint>

#include "media/core/file_access.h"
#include "media/core/math3d.h"
#include "media/graphics/base_image.h"

namespace plat {
class FilterGraph;
}
class MovieRenderer;
struct MovieRecord;
struct TheoraMovieState;

// The routine a movie calls with its record and the value given with it, each time it
// has taken over a new frame.
using MovieFrameCallback = void (*)(MovieRecord* movie, int value);

// A movie handle: type bits 0x18000000, the record's 11-bit check number in bits 16-26
// and the slot in bits 0-15.
inline constexpr int kMovieHandleType = 0x18000000;
inline constexpr int kMaxMovieHandles = 100;
// Play type bit that makes a movie loop.
inline constexpr int kMoviePlayLoopBit = 2;
// Characters of a movie's path, with the terminator.
inline constexpr int kMoviePathSize = 260;

// Where the overlay mode would show a movie; the mode is never on.
struct MovieOverlayState {
  int32_t x, y;
  int32_t scale;
  int32_t visible;
  QzRect lastSource;
  QzRect lastDestination;
};

struct MovieRecord {
  uint32_t CheckNumber;
  int32_t PlaybackMode;  // play type: bit 2 loops; 1 after the open
  int32_t TheoraFlag;    // 1 Theora movie, 0 graph movie
  TheoraMovieState* TheoraState;
  int64_t StartTime;     // Theora without sound: microsecond clock at which frame 0 was due
  FileHandle TheoraFile;  // 0 when none
  int32_t TheoraSound;   // sound handle, -1 when none
  // The graph and what is asked of it: the graph answers the control, seeking and audio
  // queries itself, each holding a reference. The renderer is the graph's; the record
  // holds its own reference to read the frame.
  plat::FilterGraph* Graph;
  plat::FilterGraph* MediaControl;
  plat::FilterGraph* MediaSeeking;
  plat::FilterGraph* BasicAudio;
  void* OverlaySurface;  // never made
  MovieRenderer* Renderer;
  int64_t StopPosition;  // 100 ns units
  int32_t FrameWidth, FrameHeight;
  int32_t AlphaHalf;     // set to 0 at the open; the graph loader gives a nonzero value an alpha half
  int32_t WantsToPlay;   // 1: runs again when movies are resumed
  int32_t Stopped;       // 1 stopped or paused
  int32_t FrameShown;    // 1 after a frame callback of a Theora movie
  int32_t OverlayFlag;   // 0
  int32_t TempFileFlag;  // 1: the graph plays a temporary copy of the file, at TempPath
  char TempPath[kMoviePathSize];  // the path handed to the graph, CP932 in Windows form
  BaseImage Frame;       // a graph movie's frame: 24-bit, its pixels borrowed from the renderer
  BaseImage* FrameImage;  // the frame to show: the Theora movie's image, or &Frame
  MovieOverlayState Overlay;
  MovieFrameCallback FrameCallback;
  int32_t FrameCallbackValue;
};

struct MovieHandleTable {
  MovieRecord* slots[kMaxMovieHandles];
  int32_t checkCounter;  // 0..2047, then 0 again
  int32_t openCount;
};

extern MovieHandleTable g_movieHandles;

inline int MakeMovieHandle(uint32_t checkNumber, int slot) { return int(((checkNumber | 0x1800) << 16) | uint32_t(slot)); }

// The movie handle with the frame size written to width and height (each may be null), or
// -1 when the file cannot be played or the table is full. `mode` is not used.
int OpenMovie(const char* fileName, int* width, int* height, int mode);
// The movie's record, or null for a bad handle.
MovieRecord* GetMovieRecord(int movie);
// 0, or -1 for a bad handle.
int SetMovieFrameCallback(int movie, MovieFrameCallback routine, int value);
// Brings the frame up to date and calls the frame callback. Always 0.
int UpdateMovieFrame(int movie, int flag);
// Stops the movie (a stopped one is left alone); `keep` 0 also forgets that it was
// playing. 0, -1 for a bad handle.
int PauseMovie(int movie, int keep);
// PauseMovie(movie, 1) for every open movie. 0.
int PauseAllMovies();
// Restarts every stopped movie that wants to play. 0.
int ResumeAllMovies();
// The overlay mode is never on: nothing to refresh. 0.
int RefreshOverlayMovies();
// Closes the movie and frees its record. 0, -1 for a bad handle (-1 included).
int CloseMovie(int movie);

// The graph path of OpenMovie: 0, or -1 after a log line with everything released.
int OpenDirectShowMovie(MovieRecord* record, const char* fileName, int* width, int* height);
// UpdateMovieFrame of a graph movie.
void UpdateDirectShowMovieFrame(MovieRecord* record);
// Stops the graph, joining its threads, and releases what the record holds of it.
void ReleaseDirectShowMovie(MovieRecord* record);

// Of the Theora movies, as the graph loader's frame transfer uses them.
int UpdateTheoraFrameImage(TheoraMovieState* state, int wantRgb, int wantYuv);
