// Ogg Theora movies decoded by the library itself.
//
// At open the stream's three codec headers are read and the whole file is scanned once
// into an index of pages, frames and keyframes. A decode thread per movie then decodes
// frames ahead of the frame on show into a small stock of YUV pictures and carries on
// from the file's start after the last frame, so a looping movie never waits at the
// wrap. The main thread moves the current frame (seeks and steps) and asks for it as a
// 32-bit image or copied into a YUV surface of the device.
//
// A frame is coded in whole blocks of 16 x 16 pixels; the picture is a region of it that
// the header gives (theora_info frame_width x frame_height, offset_x and offset_y from
// the coded frame's top-left pixel). The movie's size and its image are the picture's, its
// surface holds the picture's whole 2 x 2 blocks, and each frame is converted or copied
// from that region.
//
// Hand-over between the two threads, without a lock: the words below marked "shared" are
// atomics. The main thread writes the pause, stop and seek requests, the seek target and
// the current frame; the thread writes its state, the stock, the decoded position and the
// end-of-data flag. The main thread changes the current frame for a seek only while the
// thread is parked (state 4); it reads a stock entry only after the entry's valid flag is
// set, and the thread never refills an entry that holds the current frame; the thread
// acknowledges a stop with state 3 before anything is freed. After the open the file is
// read by the thread alone.
#pragma once

#include <ogg/ogg.h>
#include <theora/theora.h>

#include <atomic>
#include <cstdint>

#include "media/core/file_access.h"
#include "media/graphics/base_image.h"
#include "media/platform/thread.h"
#include "media/sound/yuv_surface.h"

enum TheoraThreadState : int32_t {
  kTheoraIdle = 0,      // the stock is full, nothing to do
  kTheoraDecoding = 1,
  kTheoraSeeking = 2,
  kTheoraExited = 3,
  kTheoraPaused = 4,
};

// One page of the index: a page on which at least one frame packet ends.
struct TheoraPageEntry {
  int64_t offset;       // file offset of the page (0 for the first, so the headers come again)
  int32_t firstFrame;   // number of the first frame packet that ends on the page
  int32_t hasKeyframe;  // 1 when one of those frames is a keyframe
  int32_t frameCount;   // frame packets that end on the page
};

// One picture of the stock, in the decoder's own planes.
struct TheoraStockEntry {
  std::atomic<int32_t> valid;  // shared: 1 publishes the frame number and the planes
  std::atomic<int32_t> frame;  // shared
  uint8_t* y;
  uint8_t* u;
  uint8_t* v;
  int32_t yWidth, yHeight, yStride;
  int32_t uvWidth, uvHeight, uvStride;
};

struct TheoraMovieState {
  std::atomic<int32_t> threadState;  // shared: TheoraThreadState
  std::atomic<int32_t> pauseRequest;  // shared
  std::atomic<int32_t> stopRequest;   // shared
  std::atomic<int32_t> seekRequest;   // shared
  std::atomic<int32_t> seekTarget;    // shared
  std::atomic<int32_t> endOfData;     // shared
  plat::Thread thread;
  uint32_t threadId;
  int32_t threadStarted;
  FileFunctionTable files;  // copy of the table the movie was opened through
  FileHandle file;
  ogg_sync_state sync;
  ogg_page page;
  ogg_stream_state stream;  // the Theora stream's
  ogg_packet packet;
  theora_info info;
  theora_comment comment;
  theora_state decoder;
  int32_t decoderHasPicture;  // a packet has been decoded since the decoder was made
  int32_t serial;
  TheoraPageEntry* pages;
  int32_t pageCount;
  int32_t pageCapacity;
  uint8_t* keyframes;  // one byte per frame, 1 for a keyframe
  int32_t keyframeCapacity;
  int64_t frameCount;
  std::atomic<int32_t> currentFrame;     // shared: the frame to show; -1 until the first seek
  std::atomic<int32_t> decodedPosition;  // the frame the decoder produced last
  int32_t headerCount;
  TheoraStockEntry* stock;
  int32_t stockSize;
  BaseImage rgbImage;  // bytes blue, green, red, 255; the picture's size (frame_width x frame_height)
  YuvSurface* yuvSurface;
  uint32_t yuvFourCc;  // kFourCcYv12, kFourCcYuy2, kFourCcUyvy, or 0 for none
  int32_t rgbCurrent;  // the image holds the current frame
  int32_t yuvCurrent;  // the surface holds the current frame
};

struct TheoraMovieInfo {
  double framesPerSecond;
  int32_t frameCount;
  int32_t width;   // the picture's, not the coded frame's
  int32_t height;
};

// Largest coded frames a movie may have; larger headers are refused before anything of
// their size is allocated.
inline constexpr int32_t kTheoraMaxSide = 4096;
inline constexpr int64_t kTheoraMaxPixels = 4096 * 2304;
// Bytes fed to the Ogg sync layer at a time.
inline constexpr int32_t kTheoraFeedBytes = 4096;

// Opens a movie from an open file of the table: the state, or null when the file is not
// Ogg Theora or a step fails (with a log line). Frame 0 is decoded and converted.
TheoraMovieState* OpenTheoraMovie(const FileFunctionTable* table, FileHandle file, int32_t stockSize);
// Stops the thread, then frees everything (not the file). 0.
int CloseTheoraMovie(TheoraMovieState* state);

// Reads up to `bytes` bytes into the sync layer; the count read, 0 at the end of the file.
int32_t FeedTheoraData(TheoraMovieState* state, int32_t bytes);
// 1 when the three header packets are read; -1 when one is rejected or the file ends.
int ParseTheoraHeaders(TheoraMovieState* state);

// Main thread. Shows `frame` (clamped to the movie) next, from its keyframe page. 0.
int SeekTheoraFrame(TheoraMovieState* state, int32_t frame);
// Main thread. Moves the current frame n ahead, across the end into the next loop. 0.
int AdvanceTheoraFrames(TheoraMovieState* state, int32_t n);
// Main thread. Brings the current frame into the image and/or the surface: 1 when the
// wanted outputs were brought up to date, 0 when nothing was needed or the frame cannot
// come (no movie, the thread ended, or the file ended before it).
int UpdateTheoraFrameImage(TheoraMovieState* state, int wantRgb, int wantYuv);
// (Re)makes the YUV surface in the first format the device takes, of the picture's whole
// 2 x 2 blocks.
void CreateTheoraYuvSurface(TheoraMovieState* state);

BaseImage* GetTheoraFrameImage(TheoraMovieState* state);
YuvSurface* GetTheoraYuvSurface(TheoraMovieState* state);
int GetTheoraMovieInfo(const TheoraMovieState* state, TheoraMovieInfo* info);
int32_t GetTheoraCurrentFrame(const TheoraMovieState* state);

// The decode thread's body and its packet reader (decode thread, or the opening thread
// before the decode thread runs).
uint32_t TheoraDecodeThreadProc(void* state);
// Takes n frame packets, decoding only from the last keyframe among them; -1 at the end
// of the file, else 1 when the last packet was a keyframe, 0 otherwise.
int DecodeTheoraPackets(TheoraMovieState* state, int32_t n);
// Moves the file to a 64-bit offset through the table's seek.
void SeekTheoraFile(TheoraMovieState* state, int64_t offset);
