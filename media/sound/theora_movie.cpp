// Opening, indexing, closing and showing a Theora movie: the main thread's side.
#include "media/sound/theora_movie.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "media/core/log.h"
#include "media/core/memory.h"
#include "media/platform/clock.h"

namespace {

// Index tables grow by this many entries at a time.
constexpr int32_t kIndexStep = 1000;

TheoraMovieState* NewState() {
  void* memory = QZ_ALLOC_ZEROED(sizeof(TheoraMovieState));
  return memory != nullptr ? new (memory) TheoraMovieState() : nullptr;
}

// Asks the thread to end and waits until it has said so, so that nothing it may touch is
// freed under it.
void StopThread(TheoraMovieState* s) {
  if (s->threadStarted == 0) return;
  s->stopRequest.store(1);
  while (s->threadState.load() != kTheoraExited) plat::Sleep(1);
  s->thread.Join();
  s->threadStarted = 0;
}

// Frees a state at any stage of its opening: every part is either made or still zero.
void FreeState(TheoraMovieState* s) {
  StopThread(s);
  if (s->stock != nullptr) {
    for (int32_t i = 0; i < s->stockSize; ++i) {
      TheoraStockEntry& e = s->stock[i];
      QZ_FREE(e.y);
      QZ_FREE(e.u);
      QZ_FREE(e.v);
      e.~TheoraStockEntry();
    }
    QZ_FREE(s->stock);
  }
  if (s->yuvSurface != nullptr) s->yuvSurface->Release();
  QZ_FREE(s->pages);
  QZ_FREE(s->keyframes);
  ReleaseBaseImage(&s->rgbImage);
  ogg_stream_clear(&s->stream);
  theora_clear(&s->decoder);
  theora_comment_clear(&s->comment);
  theora_info_clear(&s->info);
  ogg_sync_clear(&s->sync);
  s->~TheoraMovieState();
  QZ_FREE(s);
}

// Refuses headers whose figures would break the rest: a frame rate with a zero term
// divides by zero wherever frames meet time, a coded frame larger than any movie this
// library shows would only allocate memory, and a picture that is empty or reaches past
// the coded frame has no pixels to show, or would be read from outside the decoder's.
bool CheckPictureFigures(const TheoraMovieState* s) {
  if (s->info.fps_numerator == 0 || s->info.fps_denominator == 0) {
    WriteLogFormat("Theora ムービーのフレームレート %u/%u は扱えません", s->info.fps_numerator,
                   s->info.fps_denominator);
    return false;
  }
  const int64_t width = s->info.width;
  const int64_t height = s->info.height;
  if (width < 1 || height < 1 || width > kTheoraMaxSide || height > kTheoraMaxSide ||
      width * height > kTheoraMaxPixels) {
    WriteLogFormat("Theora ムービーの画像サイズ %lld x %lld は扱えません", static_cast<long long>(width),
                   static_cast<long long>(height));
    return false;
  }
  const int64_t pictureWidth = s->info.frame_width;
  const int64_t pictureHeight = s->info.frame_height;
  const int64_t left = s->info.offset_x;
  const int64_t top = s->info.offset_y;
  if (pictureWidth < 1 || pictureHeight < 1 || left + pictureWidth > width || top + pictureHeight > height) {
    WriteLogFormat("Theora ムービーの表示領域 %lld x %lld (%lld, %lld) は画像サイズ %lld x %lld に収まりません",
                   static_cast<long long>(pictureWidth), static_cast<long long>(pictureHeight),
                   static_cast<long long>(left), static_cast<long long>(top), static_cast<long long>(width),
                   static_cast<long long>(height));
    return false;
  }
  return true;
}

// The part of the decoder's planes that the movie shows: the picture region of the
// header, its offsets counted from the top-left of the coded frame. The open has checked
// it against the coded frame; it is cut to the planes as well, should a decoder hand out
// smaller ones.
struct PictureRegion {
  int left, top, width, height;
};

PictureRegion RegionOf(const TheoraMovieState* s, const YuvPlanes& planes) {
  const int left = static_cast<int>(s->info.offset_x);
  const int top = static_cast<int>(s->info.offset_y);
  return {left, top, static_cast<int>(std::clamp<int64_t>(int64_t(planes.yWidth) - left, 0, s->info.frame_width)),
          static_cast<int>(std::clamp<int64_t>(int64_t(planes.yHeight) - top, 0, s->info.frame_height))};
}

bool GrowPageIndex(TheoraMovieState* s) {
  const int32_t capacity = s->pageCapacity + kIndexStep;
  void* grown = QZ_REALLOC(s->pages, size_t(capacity) * sizeof(TheoraPageEntry));
  if (grown == nullptr) {
    WriteLog("Theora ページ情報格納用メモリの確保に失敗しました\n");
    return false;
  }
  s->pages = static_cast<TheoraPageEntry*>(grown);
  s->pageCapacity = capacity;
  return true;
}

bool GrowKeyframeTable(TheoraMovieState* s) {
  const int32_t capacity = s->keyframeCapacity + kIndexStep;
  void* grown = QZ_REALLOC(s->keyframes, size_t(capacity));
  if (grown == nullptr) {
    WriteLog("Theora キーフレーム情報格納用メモリの確保に失敗しました\n");
    return false;
  }
  s->keyframes = static_cast<uint8_t*>(grown);
  s->keyframeCapacity = capacity;
  return true;
}

// One pass over the whole file from its start: every page on which a frame packet ends
// gets an entry with its offset, and every frame its keyframe byte. Offsets count every
// byte the sync layer consumes, the bytes it skips to find a page included, so that a
// seek lands on the page that was indexed even in a damaged file. Pages of other streams
// are refused by the stream but still count.
bool IndexTheoraFile(TheoraMovieState* s) {
  int64_t offset = 0;
  int64_t noted = 0;
  bool newPage = false;
  for (;;) {
    const int got = ogg_stream_packetout(&s->stream, &s->packet);
    if (got < 0) continue;  // a gap in the stream; the packets after it follow
    if (got == 0) {
      const long seek = ogg_sync_pageseek(&s->sync, &s->page);
      if (seek > 0) {
        noted = offset;
        offset += seek;
        ogg_stream_pagein(&s->stream, &s->page);
        newPage = true;
      } else if (seek < 0) {
        offset -= seek;
      } else if (FeedTheoraData(s, kTheoraFeedBytes) == 0) {
        return true;
      }
      continue;
    }
    const int kind = theora_packet_iskeyframe(&s->packet);
    if (kind < 0) continue;  // a header packet
    if (s->frameCount >= INT32_MAX) {
      WriteLog("Theora ムービーのフレーム数が多すぎます\n");
      return false;
    }
    if (newPage || s->pageCount == 0) {
      if (s->pageCount == s->pageCapacity && !GrowPageIndex(s)) return false;
      s->pages[s->pageCount++] = {noted, static_cast<int32_t>(s->frameCount), 0, 0};
      newPage = false;
    }
    if (s->frameCount == s->keyframeCapacity && !GrowKeyframeTable(s)) return false;
    TheoraPageEntry& last = s->pages[s->pageCount - 1];
    s->keyframes[s->frameCount] = kind == 1 ? 1 : 0;
    if (kind == 1) last.hasKeyframe = 1;
    ++s->frameCount;
    ++last.frameCount;
  }
}

// Copies the current frame into the YUV surface. A surface that will not lock is made
// anew and tried again, three tries in all; then it is left for this frame. Only 4:2:0
// pictures are copied, but the surface counts as current either way.
void CopyToYuvSurface(TheoraMovieState* s, const YuvPlanes& planes) {
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  bool locked = false;
  for (int attempt = 0; attempt < 3 && s->yuvSurface != nullptr; ++attempt) {
    if (s->yuvSurface->Lock(&bits, &pitch)) {
      locked = true;
      break;
    }
    if (attempt < 2) CreateTheoraYuvSurface(s);
  }
  if (!locked) return;
  const PictureRegion r = RegionOf(s, planes);
  if (IsYuv420Shape(planes)) {
    const int width = r.width & ~1;
    const int height = r.height & ~1;
    if (s->yuvFourCc == kFourCcYv12) PackYv12(planes, r.left, r.top, bits, pitch, width, height);
    if (s->yuvFourCc == kFourCcYuy2) PackYuy2(planes, r.left, r.top, bits, pitch, width, height);
    if (s->yuvFourCc == kFourCcUyvy) PackUyvy(planes, r.left, r.top, bits, pitch, width, height);
  }
  s->yuvSurface->Unlock();
  s->yuvCurrent = 1;
}

// Waits until the stock holds the current frame: null when the thread has ended or the
// file ended before the frame.
const TheoraStockEntry* WaitForCurrentFrame(TheoraMovieState* s) {
  const int32_t current = s->currentFrame.load();
  for (;;) {
    const int32_t state = s->threadState.load();
    if (state == kTheoraExited) return nullptr;
    // The stock still holds the pictures from before a pending seek.
    if (s->seekRequest.load() == 1 || state == kTheoraSeeking) {
      plat::Sleep(1);
      continue;
    }
    for (int32_t i = 0; i < s->stockSize; ++i) {
      const TheoraStockEntry& e = s->stock[i];
      if (e.valid.load() == 1 && e.frame.load() == current) return &e;
    }
    if (s->endOfData.load() == 1) return nullptr;
    plat::Sleep(0);
  }
}

}  // namespace

int32_t FeedTheoraData(TheoraMovieState* state, int32_t bytes) {
  char* buffer = ogg_sync_buffer(&state->sync, bytes);
  if (buffer == nullptr) return 0;
  const size_t count = state->files.read(buffer, 1, size_t(bytes), state->file);
  ogg_sync_wrote(&state->sync, static_cast<long>(count));
  return static_cast<int32_t>(count);
}

void SeekTheoraFile(TheoraMovieState* state, int64_t offset) {
  if (offset <= INT32_MAX) {
    state->files.seek(state->file, static_cast<int32_t>(offset), 0);
    return;
  }
  state->files.seek(state->file, INT32_MAX, 0);
  for (offset -= INT32_MAX; offset > 0;) {
    const int32_t step = static_cast<int32_t>(std::min<int64_t>(offset, INT32_MAX));
    state->files.seek(state->file, step, 1);
    offset -= step;
  }
}

int ParseTheoraHeaders(TheoraMovieState* state) {
  TheoraMovieState* s = state;
  // Stage one: the first page of a stream whose first packet is a Theora header.
  bool found = false;
  while (!found) {
    if (FeedTheoraData(s, kTheoraFeedBytes) == 0) break;
    for (;;) {
      const int got = ogg_sync_pageout(&s->sync, &s->page);
      if (got == 0) break;
      if (got < 0) continue;
      if (ogg_page_bos(&s->page) == 0) {
        ogg_stream_pagein(&s->stream, &s->page);
        found = true;
        break;
      }
      ogg_stream_state scratch;
      ogg_stream_init(&scratch, ogg_page_serialno(&s->page));
      ogg_stream_pagein(&scratch, &s->page);
      ogg_packet packet;
      if (ogg_stream_packetout(&scratch, &packet) == 1 && theora_decode_header(&s->info, &s->comment, &packet) >= 0) {
        s->serial = ogg_page_serialno(&s->page);
        s->headerCount = 1;
        s->stream = scratch;
        found = true;
        break;
      }
      ogg_stream_clear(&scratch);
    }
  }
  // Stage two: the other two headers, from this stream's pages.
  while (s->headerCount < 3) {
    int got;
    while (s->headerCount < 3 && (got = ogg_stream_packetout(&s->stream, &s->packet)) != 0) {
      if (got < 0 || theora_decode_header(&s->info, &s->comment, &s->packet) < 0) return -1;
      ++s->headerCount;
    }
    if (s->headerCount >= 3) break;
    const int page = ogg_sync_pageout(&s->sync, &s->page);
    if (page > 0) {
      ogg_stream_pagein(&s->stream, &s->page);
    } else if (page == 0 && FeedTheoraData(s, kTheoraFeedBytes) == 0) {
      WriteLog("End of file while searching for codec headers.\n");
      return -1;
    }
  }
  return 1;
}

TheoraMovieState* OpenTheoraMovie(const FileFunctionTable* table, FileHandle file, int32_t stockSize) {
  if (table == nullptr || file == 0 || stockSize < 1) return nullptr;
  char magic[4] = {};
  if (table->read(magic, 1, 4, file) != 4 || std::memcmp(magic, "OggS", 4) != 0) return nullptr;
  table->seek(file, 0, 0);

  TheoraMovieState* s = NewState();
  if (s == nullptr) {
    WriteLog("Theora ムービーデコード処理用のメモリ確保に失敗しました\n");
    return nullptr;
  }
  s->headerCount = 0;
  s->currentFrame.store(-1);
  ogg_sync_init(&s->sync);
  theora_info_init(&s->info);
  theora_comment_init(&s->comment);
  s->files = *table;
  s->file = file;

  if (ParseTheoraHeaders(s) != 1 || !CheckPictureFigures(s)) {
    FreeState(s);
    return nullptr;
  }

  // The thread parks itself at once and waits for the first seek.
  s->pauseRequest.store(1);
  s->threadState.store(kTheoraIdle);
  if (!s->thread.Start(&TheoraDecodeThreadProc, s)) {
    WriteLog("Theora ムービーデコード用スレッドの作成に失敗しました\n");
    FreeState(s);
    return nullptr;
  }
  s->threadStarted = 1;
  s->threadId = s->thread.Id();

  if (theora_decode_init(&s->decoder, &s->info) < 0) {
    WriteLog("Theora デコーダーの初期化に失敗しました\n");
    FreeState(s);
    return nullptr;
  }
  ogg_sync_reset(&s->sync);
  ogg_stream_reset(&s->stream);
  SeekTheoraFile(s, 0);

  if (!GrowPageIndex(s) || !GrowKeyframeTable(s) || !IndexTheoraFile(s)) {
    FreeState(s);
    return nullptr;
  }
  // A stream without frames has nothing to show, and every step through it divides by
  // its frame count.
  if (s->frameCount == 0) {
    WriteLog("Theora ムービーにフレームがありません\n");
    FreeState(s);
    return nullptr;
  }
  s->pages[0].offset = 0;

  CreateTheoraYuvSurface(s);
  if (CreateBaseImage32(static_cast<int>(s->info.frame_width), static_cast<int>(s->info.frame_height), &s->rgbImage) !=
      0) {
    WriteLog("Theora ムービーデコードフレームストック用画像バッファの確保に失敗しました\n");
    FreeState(s);
    return nullptr;
  }
  void* stock = QZ_ALLOC_ZEROED(size_t(stockSize) * sizeof(TheoraStockEntry));
  if (stock == nullptr) {
    WriteLog("Theora ムービーデコードフレームストック用のメモリ確保に失敗しました\n");
    FreeState(s);
    return nullptr;
  }
  s->stock = new (stock) TheoraStockEntry[stockSize]();
  s->stockSize = stockSize;

  SeekTheoraFrame(s, 0);
  UpdateTheoraFrameImage(s, 1, 1);
  return s;
}

int CloseTheoraMovie(TheoraMovieState* state) {
  if (state != nullptr) FreeState(state);
  return 0;
}

int SeekTheoraFrame(TheoraMovieState* state, int32_t frame) {
  TheoraMovieState* s = state;
  if (frame == s->currentFrame.load()) return 0;
  s->rgbCurrent = 0;
  s->yuvCurrent = 0;
  s->pauseRequest.store(1);
  for (;;) {
    const int32_t st = s->threadState.load();
    if (st == kTheoraPaused || st == kTheoraExited) break;
    plat::Sleep(0);
  }
  const int32_t target = static_cast<int32_t>(std::clamp<int64_t>(frame, 0, s->frameCount - 1));
  s->currentFrame.store(target);
  s->seekTarget.store(target);
  s->seekRequest.store(1);
  s->pauseRequest.store(0);
  return 0;
}

// Steps of up to one loop, which are all the movie layer takes, subtract the frame count
// once at the end; longer ones go round as often as they need instead of leaving the
// current frame past the end, where no frame would ever come.
int AdvanceTheoraFrames(TheoraMovieState* state, int32_t n) {
  if (n < 1) return 0;
  const int64_t next = (int64_t(state->currentFrame.load()) + n) % state->frameCount;
  state->currentFrame.store(static_cast<int32_t>(next));
  state->rgbCurrent = 0;
  state->yuvCurrent = 0;
  return 0;
}

void CreateTheoraYuvSurface(TheoraMovieState* state) {
  if (state->yuvSurface != nullptr) state->yuvSurface->Release();
  state->yuvSurface = nullptr;
  state->yuvFourCc = 0;
  // The surface formats share chroma between the pixels of a pair (YV12: of a 2 x 2
  // block) and hold whole ones: the surface takes the picture's whole blocks, an odd
  // picture's last column or row left out.
  const int32_t width = static_cast<int32_t>(state->info.frame_width) & ~1;
  const int32_t height = static_cast<int32_t>(state->info.frame_height) & ~1;
  if (width < 2 || height < 2) return;
  for (const uint32_t fourCc : {kFourCcYv12, kFourCcYuy2, kFourCcUyvy}) {
    YuvSurface* made = MakeYuvSurface(width, height, fourCc);
    if (made != nullptr) {
      state->yuvSurface = made;
      state->yuvFourCc = fourCc;
      return;
    }
  }
}

int UpdateTheoraFrameImage(TheoraMovieState* state, int wantRgb, int wantYuv) {
  // A record that holds no movie has no frame to give.
  if (state == nullptr) return 0;
  TheoraMovieState* s = state;
  const bool yuvWork = wantYuv != 0 && s->yuvSurface != nullptr && s->yuvCurrent == 0;
  const bool rgbWork = wantRgb != 0 && s->rgbCurrent == 0;
  if (!yuvWork && !rgbWork) return 0;
  const TheoraStockEntry* e = WaitForCurrentFrame(s);
  if (e == nullptr) return 0;
  const YuvPlanes planes{e->y, e->u, e->v, e->yWidth, e->yHeight, e->yStride, e->uvWidth, e->uvHeight, e->uvStride};
  if (yuvWork) CopyToYuvSurface(s, planes);
  if (rgbWork) {
    BaseImage& image = s->rgbImage;
    const PictureRegion r = RegionOf(s, planes);
    const int width = std::min(image.Width, r.width);
    const int height = std::min(image.Height, r.height);
    if (IsYuv420Shape(planes)) {
      ConvertYuv420ToBgra(planes, r.left, r.top, image.Pixels, image.Pitch, width, height);
    } else {
      ConvertYuvToBgraPerPixel(planes, r.left, r.top, image.Pixels, image.Pitch, width, height);
    }
    s->rgbCurrent = 1;
  }
  return 1;
}

BaseImage* GetTheoraFrameImage(TheoraMovieState* state) { return &state->rgbImage; }

YuvSurface* GetTheoraYuvSurface(TheoraMovieState* state) { return state->yuvSurface; }

int GetTheoraMovieInfo(const TheoraMovieState* state, TheoraMovieInfo* info) {
  info->framesPerSecond = double(state->info.fps_numerator) / double(state->info.fps_denominator);
  info->frameCount = static_cast<int32_t>(static_cast<uint32_t>(state->frameCount));
  info->width = static_cast<int32_t>(state->info.frame_width);
  info->height = static_cast<int32_t>(state->info.frame_height);
  return 0;
}

int32_t GetTheoraCurrentFrame(const TheoraMovieState* state) { return state->currentFrame.load(); }
