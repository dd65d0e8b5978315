// The decode thread of a Theora movie: it keeps a stock of decoded pictures around the
// frame on show and runs seeks. See theora_movie.h for what it shares with the main
// thread and how.
//
// The stock serves a window of frames: the current frame and the stock-size frames after
// it, running on into the movie's start when the window passes its end. Each pass drops
// the pictures outside the window and fills the first frame of the window that is
// missing, decoding forward from the decoder's position and going round through the
// file's start when that frame lies behind it.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "media/core/log.h"
#include "media/core/memory.h"
#include "media/platform/clock.h"
#include "media/sound/theora_movie.h"

namespace {

bool InWindow(const TheoraMovieState* s, int32_t current, int32_t frame) {
  const int64_t end = int64_t(current) + s->stockSize;
  if (end < s->frameCount) return frame >= current && frame <= end;
  return frame >= current || frame <= end - s->frameCount;
}

bool InStock(const TheoraMovieState* s, int32_t frame) {
  for (int32_t i = 0; i < s->stockSize; ++i) {
    if (s->stock[i].valid.load() == 1 && s->stock[i].frame.load() == frame) return true;
  }
  return false;
}

TheoraStockEntry* FreeEntry(TheoraMovieState* s) {
  for (int32_t i = 0; i < s->stockSize; ++i) {
    if (s->stock[i].valid.load() == 0) return &s->stock[i];
  }
  return nullptr;
}

// Takes a picture out of the stock, unless the main thread has meanwhile made it the
// current frame and may be reading it. The flag is cleared before the current frame is
// read again, and the main thread moves the current frame before it reads a flag, so one
// of the two always sees the other's write.
void DropEntry(TheoraMovieState* s, TheoraStockEntry& e) {
  e.valid.store(0);
  if (e.frame.load() == s->currentFrame.load()) e.valid.store(1);
}

void DropStaleEntries(TheoraMovieState* s, int32_t current) {
  for (int32_t i = 0; i < s->stockSize; ++i) {
    TheoraStockEntry& e = s->stock[i];
    if (e.valid.load() == 1 && !InWindow(s, current, e.frame.load())) DropEntry(s, e);
  }
}

// When the current frame has moved back into a window that the stock already fills, the
// picture farthest ahead of it makes room for it.
void MakeRoomForCurrent(TheoraMovieState* s, int32_t current) {
  if (InStock(s, current) || FreeEntry(s) != nullptr) return;
  TheoraStockEntry* farthest = nullptr;
  int64_t distance = -1;
  for (int32_t i = 0; i < s->stockSize; ++i) {
    TheoraStockEntry& e = s->stock[i];
    const int64_t ahead = (e.frame.load() - int64_t(current) + s->frameCount) % s->frameCount;
    if (ahead > distance) {
      distance = ahead;
      farthest = &e;
    }
  }
  if (farthest != nullptr) DropEntry(s, *farthest);
}

// The first frame of the window, from the current one on, that the stock lacks; -1 when
// the stock holds the whole window.
int32_t FirstMissingFrame(const TheoraMovieState* s, int32_t current) {
  const int64_t span = std::min<int64_t>(int64_t(s->stockSize) + 1, s->frameCount);
  for (int64_t k = 0; k < span; ++k) {
    const int32_t frame = static_cast<int32_t>((current + k) % s->frameCount);
    if (!InStock(s, frame)) return frame;
  }
  return -1;
}

// Frees a plane buffer whose shape changed and makes the missing one.
bool FitPlane(uint8_t*& buffer, int32_t& width, int32_t& height, int32_t& stride, int32_t newWidth,
              int32_t newHeight, int32_t newStride) {
  if (buffer != nullptr && (width != newWidth || height != newHeight || stride != newStride)) {
    QZ_FREE(buffer);
    buffer = nullptr;
  }
  width = newWidth;
  height = newHeight;
  stride = newStride;
  if (buffer == nullptr) buffer = static_cast<uint8_t*>(QZ_ALLOC(size_t(newStride) * size_t(newHeight)));
  return buffer != nullptr;
}

void CopyPlane(const uint8_t* source, int32_t sourceStride, uint8_t* destination, int32_t stride, int32_t width,
               int32_t height) {
  for (int32_t row = 0; row < height; ++row) {
    std::memcpy(destination + ptrdiff_t(row) * stride, source + ptrdiff_t(row) * sourceStride, size_t(width));
  }
}

enum class Stored { kDone, kNoPicture, kNoMemory };

// Stores the decoder's present picture in a free entry under the decoded position. The
// planes are kept top row first at the decoder's row length, whichever way the decoder
// lays its rows out. A decoder that has not yet made a picture (every packet so far
// refused) would hand out planes it never set up: it is not asked.
Stored StorePicture(TheoraMovieState* s) {
  TheoraStockEntry* e = FreeEntry(s);
  yuv_buffer yuv{};
  if (e == nullptr || s->decoderHasPicture == 0 || theora_decode_YUVout(&s->decoder, &yuv) < 0) {
    return Stored::kNoPicture;
  }
  const int32_t yStride = std::abs(yuv.y_stride);
  const int32_t uvStride = std::abs(yuv.uv_stride);
  if (yuv.y_width < 1 || yuv.y_height < 1 || yuv.uv_width < 1 || yuv.uv_height < 1 || yStride < yuv.y_width ||
      uvStride < yuv.uv_width || yuv.y == nullptr || yuv.u == nullptr || yuv.v == nullptr) {
    return Stored::kNoPicture;
  }
  int32_t uvWidth = e->uvWidth, uvHeight = e->uvHeight, uvRowBytes = e->uvStride;
  if (!FitPlane(e->y, e->yWidth, e->yHeight, e->yStride, yuv.y_width, yuv.y_height, yStride) ||
      !FitPlane(e->u, uvWidth, uvHeight, uvRowBytes, yuv.uv_width, yuv.uv_height, uvStride) ||
      !FitPlane(e->v, e->uvWidth, e->uvHeight, e->uvStride, yuv.uv_width, yuv.uv_height, uvStride)) {
    return Stored::kNoMemory;
  }
  CopyPlane(yuv.y, yuv.y_stride, e->y, yStride, yuv.y_width, yuv.y_height);
  CopyPlane(yuv.u, yuv.uv_stride, e->u, uvStride, yuv.uv_width, yuv.uv_height);
  CopyPlane(yuv.v, yuv.uv_stride, e->v, uvStride, yuv.uv_width, yuv.uv_height);
  e->frame.store(s->decodedPosition.load());
  e->valid.store(1);
  return Stored::kDone;
}

// Sends the sync layer and the stream back to the file's start.
void RestartAtFileStart(TheoraMovieState* s) {
  ogg_sync_reset(&s->sync);
  ogg_stream_reset(&s->stream);
  SeekTheoraFile(s, s->pages[0].offset);
}

// Runs a posted seek: from a page a little before the last keyframe at or before the
// target, decodes frame by frame through the target. False when the index has no page
// for the target, which ends the thread. `present` tells whether the decoder's picture is
// the target's afterwards.
bool RunSeek(TheoraMovieState* s, bool* present) {
  const int32_t target = s->seekTarget.load();
  int32_t entry = 0;
  while (entry < s->pageCount && int64_t(s->pages[entry].firstFrame) + s->pages[entry].frameCount <= target) ++entry;
  if (entry == s->pageCount) return false;
  // Back up: the target's own page may hold a keyframe only after the target, and the
  // keyframe's packet may begin on the page before the one it ends on.
  if (entry > 0) {
    --entry;
    while (entry > 0 && s->pages[entry].hasKeyframe == 0) --entry;
    if (entry > 0) --entry;
  }
  ogg_sync_reset(&s->sync);
  ogg_stream_reset(&s->stream);
  SeekTheoraFile(s, s->pages[entry].offset);
  int32_t position = s->pages[entry].firstFrame;
  bool ok = true;
  if (entry > 0) {
    for (;;) {
      const int got = ogg_sync_pageout(&s->sync, &s->page);
      if (got > 0) break;
      if (got == 0 && FeedTheoraData(s, kTheoraFeedBytes) == 0) {
        ok = false;
        break;
      }
    }
    if (ok) {
      // The end of a packet from the page before is lost: the first packet out is the next.
      if (ogg_page_continued(&s->page)) ++position;
      ogg_stream_pagein(&s->stream, &s->page);
    }
  }
  s->decodedPosition.store(position - 1);
  for (; ok && position <= target; ++position) {
    if (DecodeTheoraPackets(s, 1) < 0) ok = false;
  }
  for (int32_t i = 0; i < s->stockSize; ++i) s->stock[i].valid.store(0);
  s->decodedPosition.store(target);
  s->endOfData.store(ok ? 0 : 1);
  *present = ok;
  s->seekRequest.store(0);
  return true;
}

// One pass of filling the stock. The decoder's present picture is stored when the window
// lacks it (so right after a seek), unless the current frame is missing too and comes
// first. Otherwise the decoder goes forward to the current frame when that is missing,
// else to the first missing frame of the window, going round through the file's start
// when the frame lies behind it. After a restart at the start it decodes the remainder
// + 1 frames, so that the picture it stores is the frame whose number it carries, as
// after a seek.
void FillStock(TheoraMovieState* s, int32_t current, bool* present, bool* storeFailureLogged) {
  const int32_t decoded = s->decodedPosition.load();
  const bool currentMissing = !InStock(s, current);
  int result = 0;
  if (!(*present && InWindow(s, current, decoded) && !InStock(s, decoded) &&
        (!currentMissing || decoded == current))) {
    const int32_t target = currentMissing ? current : FirstMissingFrame(s, current);
    if (target < 0) {
      s->threadState.store(kTheoraIdle);
      plat::Sleep(0);
      return;
    }
    int64_t step = int64_t(target) - decoded;
    if (step <= 0) step += s->frameCount;
    if (decoded + step >= s->frameCount) {
      RestartAtFileStart(s);
      s->decodedPosition.store(-1);
      result = DecodeTheoraPackets(s, target + 1);
    } else {
      result = DecodeTheoraPackets(s, static_cast<int32_t>(step));
    }
    if (result < 0) {
      s->endOfData.store(1);
      *present = false;
      plat::Sleep(1);
      return;
    }
    *present = true;
  }
  const Stored stored = StorePicture(s);
  if (stored != Stored::kDone) {
    // The frame cannot come: the main thread stops waiting for it.
    if (!*storeFailureLogged) {
      WriteLog(stored == Stored::kNoMemory ? "Theora ムービーデコードフレームストック用のメモリ確保に失敗しました\n"
                                           : "Theora ムービーのフレームを復号できませんでした\n");
    }
    *storeFailureLogged = true;
    s->endOfData.store(1);
    plat::Sleep(1);
    return;
  }
  plat::Sleep(0);
}

}  // namespace

int DecodeTheoraPackets(TheoraMovieState* state, int32_t n) {
  TheoraMovieState* s = state;
  int32_t decoded = s->decodedPosition.load();
  // The last keyframe among the frames ahead: the packets before it need not be decoded.
  // The look-up stays inside the table however far the position lies from it.
  const int64_t low = std::max<int64_t>(decoded, 0);
  const int64_t high = std::min<int64_t>(int64_t(decoded) + n - 1, s->frameCount - 1);
  int64_t keyframe = -1;
  for (int64_t i = high; i >= low; --i) {
    if (s->keyframes[i] != 0) {
      keyframe = i;
      break;
    }
  }
  int taken = 0;
  int lastKind = 0;
  while (taken < n) {
    const int got = ogg_stream_packetout(&s->stream, &s->packet);
    if (got > 0) {
      const int kind = theora_packet_iskeyframe(&s->packet);
      if (kind < 0) continue;  // the headers again, after a restart at the file's start
      if ((keyframe < 0 || keyframe <= int64_t(decoded) + 1) && theora_decode_packetin(&s->decoder, &s->packet) >= 0 &&
          s->packet.bytes > 0) {
        s->decoderHasPicture = 1;
      }
      ++decoded;
      ++taken;
      lastKind = kind;
      s->decodedPosition.store(decoded);
      continue;
    }
    if (got < 0) continue;  // a gap in the stream
    const int page = ogg_sync_pageout(&s->sync, &s->page);
    if (page > 0) {
      ogg_stream_pagein(&s->stream, &s->page);
      continue;
    }
    if (page < 0) continue;
    if (s->files.eof(s->file) != 0 || FeedTheoraData(s, kTheoraFeedBytes) == 0) return -1;
  }
  return lastKind == 1 ? 1 : 0;
}

uint32_t TheoraDecodeThreadProc(void* parameter) {
  auto* s = static_cast<TheoraMovieState*>(parameter);
  bool present = false;
  bool storeFailureLogged = false;
  while (s->stopRequest.load() != 1) {
    if (s->pauseRequest.load() == 1) {
      s->threadState.store(kTheoraPaused);
      plat::Sleep(1);
      continue;
    }
    // Leaving the parked state is announced before the requests are read, and a pause
    // that came in meanwhile is honoured first: a main thread that saw state 4 after
    // asking for a pause may rely on the thread touching nothing.
    s->threadState.store(kTheoraDecoding);
    if (s->pauseRequest.load() == 1) continue;
    if (s->seekRequest.load() == 1) {
      s->threadState.store(kTheoraSeeking);
      if (!RunSeek(s, &present)) break;
      plat::Sleep(0);
      continue;
    }
    const int32_t current = s->currentFrame.load();
    if (s->endOfData.load() == 0) {
      DropStaleEntries(s, current);
      MakeRoomForCurrent(s, current);
    }
    if (FreeEntry(s) == nullptr) {
      s->threadState.store(kTheoraIdle);
      plat::Sleep(0);
      continue;
    }
    FillStock(s, current, &present, &storeFailureLogged);
  }
  s->threadState.store(kTheoraExited);
  return 0;
}
