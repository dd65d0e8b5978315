// Movie handles: the table, the open and close of both kinds of movie, the frame update of
// Theora movies, and pausing and resuming. The graph movies' own steps are in
// movie_graph.cpp.
#include "media/sound/movie_handle.h"

#include <algorithm>
#include <cmath>

#include "media/core/log.h"
#include "media/core/memory.h"
#include "media/core/timing.h"
#include "media/platform/file.h"
#include "media/platform/filter_graph.h"
#include "media/sound/sound_api.h"
#include "media/sound/sound_decoder.h"
#include "media/sound/movie_renderer.h"
#include "media/sound/theora_movie.h"

MovieHandleTable g_movieHandles;

namespace {

// Pictures a Theora movie decodes ahead of the one on show.
constexpr int32_t kMovieFrameStock = 10;

bool Loops(const MovieRecord* r) { return (r->PlaybackMode & kMoviePlayLoopBit) != 0; }

// The sound of a Theora movie: the Vorbis stream of the same file, streamed from the file
// while it plays. -1 when the file has none that the decoders take.
int LoadTheoraSound(const char* fileName) {
  const int loadMode = GetSoundLoadMode();
  g_vorbisfileCopySelector = 1;
  SetSoundLoadMode(3);
  const int sound = LoadSoundFile(fileName, 1, -1);
  g_vorbisfileCopySelector = 0;
  SetSoundLoadMode(loadMode);
  return sound;
}

// Frame numbers from times: fractions are cut off, and a time before the start shows frame 0.
int64_t FrameAt(double seconds, double framesPerSecond) {
  const double frame = std::trunc(seconds * framesPerSecond);
  return frame > 0 ? static_cast<int64_t>(std::min(frame, 9.0e15)) : 0;
}

void UpdateTheoraMovieFrame(MovieRecord* r) {
  TheoraMovieState* state = r->TheoraState;
  TheoraMovieInfo info{};
  GetTheoraMovieInfo(state, &info);
  const int64_t count = info.frameCount;
  if (!r->Stopped && count > 0) {
    int64_t frame = 0;
    bool finished = false;
    if (r->TheoraSound == -1) {
      const int64_t elapsed = int64_t(GetMicroTime(0)) - r->StartTime;
      frame = FrameAt(double(elapsed) / 1e6, info.framesPerSecond);
      if (frame >= count) frame = Loops(r) ? frame % count : count - 1;
    } else if (!Loops(r) && IsSoundPlaying(r->TheoraSound) != 1) {
      // The sound has ended, and a stopped sound may report position 0: the movie holds
      // its last frame rather than going back to its first.
      frame = count - 1;
      finished = true;
    } else {
      frame = FrameAt(GetSoundPlayPositionMs(r->TheoraSound) / 1000.0, info.framesPerSecond);
      if (frame >= count) frame = count - 1;
    }
    const int64_t current = GetTheoraCurrentFrame(state);
    if (frame != current) {
      AdvanceTheoraFrames(state, int32_t(frame > current ? frame - current : count - current + frame));
    }
    if (finished || (frame == current && frame == count - 1 && !Loops(r) && r->TheoraSound == -1)) {
      r->WantsToPlay = 0;
      r->Stopped = 1;
    }
  }
  if (r->FrameCallback != nullptr) {
    r->FrameCallback(r, r->FrameCallbackValue);
    r->FrameShown = 1;
  }
}

void FreeMovieSlot(int slot) {
  QZ_FREE(g_movieHandles.slots[slot]);
  g_movieHandles.slots[slot] = nullptr;
}

}  // namespace

MovieRecord* GetMovieRecord(int movie) {
  if (movie < 0 || (movie & 0x78000000) != kMovieHandleType) return nullptr;
  const int slot = movie & 0xFFFF;
  if (slot >= kMaxMovieHandles) return nullptr;
  MovieRecord* r = g_movieHandles.slots[slot];
  if (r == nullptr || (r->CheckNumber << 16) != (uint32_t(movie) & 0x07FF0000u)) return nullptr;
  return r;
}

int OpenMovie(const char* fileName, int* width, int* height, int) {
  MovieHandleTable& t = g_movieHandles;
  int slot = 0;
  while (slot < kMaxMovieHandles && t.slots[slot] != nullptr) ++slot;
  if (slot == kMaxMovieHandles) return -1;
  auto* r = static_cast<MovieRecord*>(QZ_ALLOC_ZEROED(sizeof(MovieRecord)));
  if (r == nullptr) {
    WriteLogFormat("%s", "メモリの確保に失敗しました in OpenMovie");
    return -1;
  }
  t.slots[slot] = r;
  r->TheoraSound = -1;

  r->TheoraFile = fileName != nullptr ? FileOpenThunk(fileName, 0, 1, 0) : 0;
  if (r->TheoraFile != 0) {
    r->TheoraState = OpenTheoraMovie(GetFileFunctionTable(), r->TheoraFile, kMovieFrameStock);
    if (r->TheoraState == nullptr) {
      FileCloseThunk(r->TheoraFile);
      r->TheoraFile = 0;
    }
  }

  if (r->TheoraState != nullptr) {
    r->TheoraSound = LoadTheoraSound(fileName);
    TheoraMovieInfo info{};
    GetTheoraMovieInfo(r->TheoraState, &info);
    r->FrameWidth = info.width;
    r->FrameHeight = info.height;
    if (width != nullptr) *width = info.width;
    if (height != nullptr) *height = info.height;
    r->TheoraFlag = 1;
    r->FrameImage = GetTheoraFrameImage(r->TheoraState);
    r->OverlayFlag = 0;
  } else {
    r->TempFileFlag = 0;
    if (OpenDirectShowMovie(r, fileName, width, height) == -1) {
      FreeMovieSlot(slot);
      WriteLogFormat("%s", "ムービーファイルオープン処理時にエラーが発生しました");
      return -1;
    }
    r->FrameImage = &r->Frame;
  }

  r->Stopped = 1;
  r->WantsToPlay = 0;
  r->PlaybackMode = 1;
  r->CheckNumber = uint32_t(t.checkCounter);
  t.checkCounter = t.checkCounter >= 2047 ? 0 : t.checkCounter + 1;
  ++t.openCount;
  return MakeMovieHandle(r->CheckNumber, slot);
}

int SetMovieFrameCallback(int movie, MovieFrameCallback routine, int value) {
  MovieRecord* r = GetMovieRecord(movie);
  if (r == nullptr) return -1;
  r->FrameCallback = routine;
  r->FrameCallbackValue = value;
  // A new receiver has seen no frame: the frame on show counts as new to it. (The open
  // converted it already, and the transfer takes only frames it is told are new.)
  if (r->TheoraState != nullptr) {
    r->TheoraState->rgbCurrent = 0;
    r->TheoraState->yuvCurrent = 0;
  }
  if (r->Renderer != nullptr && r->Renderer->hasFrame.load(std::memory_order_acquire) != 0) {
    r->Renderer->newFrame.store(1, std::memory_order_release);
  }
  return 0;
}

int UpdateMovieFrame(int movie, int) {
  MovieRecord* r = GetMovieRecord(movie);
  if (r == nullptr) return 0;
  if (r->TheoraFlag) {
    UpdateTheoraMovieFrame(r);
  } else {
    UpdateDirectShowMovieFrame(r);
  }
  return 0;
}

int PauseMovie(int movie, int keep) {
  MovieRecord* r = GetMovieRecord(movie);
  if (r == nullptr) return -1;
  if (r->Stopped) return 0;
  if (r->TheoraFlag) {
    // The frame is brought up to the moment of the pause while the sound still plays: a
    // sound that no longer plays would read as the end of the movie.
    UpdateMovieFrame(movie, 0);
    if (r->TheoraSound != -1) StopSound(r->TheoraSound);
  } else {
    if (r->MediaControl == nullptr) return 0;
    r->MediaControl->Pause();
  }
  r->Stopped = 1;
  if (keep == 0) r->WantsToPlay = 0;
  return 0;
}

int PauseAllMovies() {
  for (int slot = 0; slot < kMaxMovieHandles; ++slot) {
    if (const MovieRecord* r = g_movieHandles.slots[slot]) PauseMovie(MakeMovieHandle(r->CheckNumber, slot), 1);
  }
  return 0;
}

int ResumeAllMovies() {
  for (MovieRecord* r : g_movieHandles.slots) {
    if (r == nullptr || !r->Stopped || !r->WantsToPlay) continue;
    const int playType = r->PlaybackMode == 0 ? 1 : r->PlaybackMode;
    if (r->TheoraFlag) {
      TheoraMovieInfo info{};
      GetTheoraMovieInfo(r->TheoraState, &info);
      // The clock goes on from the frame on show.
      const double shown = 1e6 / info.framesPerSecond * GetTheoraCurrentFrame(r->TheoraState);
      r->StartTime = int64_t(GetMicroTime(0)) - int64_t(std::trunc(shown));
      if (r->TheoraSound != -1) PlaySoundHandle(r->TheoraSound, playType, 0);
    } else if (r->MediaControl != nullptr) {
      r->MediaControl->Run();
    }
    r->Stopped = 0;
    r->PlaybackMode = playType;
    r->WantsToPlay = 1;
  }
  return 0;
}

int RefreshOverlayMovies() { return 0; }

int CloseMovie(int movie) {
  MovieRecord* r = GetMovieRecord(movie);
  if (r == nullptr) return -1;
  if (r->TheoraFlag) {
    // The decode thread reads the file until it has stopped.
    CloseTheoraMovie(r->TheoraState);
    r->TheoraState = nullptr;
    if (r->TheoraFile != 0) FileCloseThunk(r->TheoraFile);
    r->TheoraFile = 0;
    if (r->TheoraSound != -1) DeleteSound(r->TheoraSound);
    r->TheoraSound = -1;
    r->TheoraFlag = 0;
  }
  // The graph's threads have ended before anything they write is let go, and the copy
  // the graph read is deleted once the graph has let go of it.
  ReleaseDirectShowMovie(r);
  if (r->TempFileFlag) {
    plat::DeleteFileWin(r->TempPath);
    r->TempFileFlag = 0;
  }
  FreeMovieSlot(movie & 0xFFFF);
  --g_movieHandles.openCount;
  return 0;
}
