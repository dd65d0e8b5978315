// Movies through a filter graph: the graph that renders the file into the movie renderer,
// the temporary copy of a file the graph cannot open itself (one inside an archive), the
// first frame shown while the movie is stopped, the frame taken over from the renderer,
// and the end of the movie.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "media/core/file_access.h"
#include "media/core/log.h"
#include "media/core/memory.h"
#include "media/platform/file.h"
#include "media/platform/filter_graph.h"
#include "media/sound/movie_handle.h"
#include "media/sound/movie_renderer.h"

using namespace plat;

namespace {

// Bytes of the file copied at a time.
constexpr int32_t kCopyChunk = 0x100000;
// How long the open waits for the movie's first frame, in waits of a millisecond of real
// time.
constexpr int kFirstFrameWaitMs = 2000;

// A reference of the record's to what the graph answers itself.
FilterGraph* Query(FilterGraph* graph) {
  graph->AddRef();
  return graph;
}

template <class T>
void ReleaseSlot(T*& slot) {
  if (slot != nullptr) slot->Release();
  slot = nullptr;
}

// What the graph's filters found wrong with the file, one line each.
void LogGraphProblems() {
  for (const std::string& line : TakeGraphProblems()) WriteLogFormat("%s\n", line.c_str());
}

int Fail(MovieRecord* r, const std::string& message) {
  ReleaseDirectShowMovie(r);
  LogGraphProblems();
  WriteLogFormat("%s", message.c_str());
  return -1;
}

// Whether the file's streams reach the movie renderer: a file without a picture the
// decoders take (sound alone, or a video codec they do not know) is no movie to show.
bool ShowsPictures(MovieRecord* r) {
  GraphPin* in = r->Renderer->GetPin(0);
  return in != nullptr && in->IsConnected();
}

// Pauses the graph so that the renderer takes the first frame, and waits a moment for it:
// the stopped movie then shows its first frame from the first draw on. A file whose
// pictures end, or whose streams fail, before one comes is not waited for. The wait is
// for the graph's threads, so it is kept in real time by the graph's completion wait, not
// by Sleep: on the tests' manual clock Sleep returns at once, and 2000 of them end long
// before a loaded machine has read and decoded a picture.
void CueFirstFrame(MovieRecord* r) {
  if (Failed(r->MediaControl->Pause())) return;
  for (int i = 0; i < kFirstFrameWaitMs; ++i) {
    if (r->Renderer->newFrame.load(std::memory_order_acquire) != 0 || r->Renderer->EndOfStreamReceived()) return;
    // A paused graph completes only when a filter fails.
    int32_t code = 0;
    if (r->Graph->WaitForCompletion(1, &code) == S_OK) return;
  }
}

// Copies the file, read through the file-access table, into a new temporary file whose
// path goes into the record. False when no whole copy could be made; nothing is then left
// of it.
bool CopyToTemporaryFile(MovieRecord* r, const char* fileName) {
  const FileHandle source = fileName != nullptr ? FileOpenThunk(fileName, 0, 1, 0) : 0;
  if (source == 0) return false;
  FileSeekThunk(source, 0, 2);
  const int64_t size = FileTellThunk(source);
  FileSeekThunk(source, 0, 0);
  auto* buffer = static_cast<uint8_t*>(size >= 0 ? QZ_ALLOC(kCopyChunk) : nullptr);
  if (buffer == nullptr) {
    FileCloseThunk(source);
    return false;
  }
  const int copy = CreateTempFile(r->TempPath, sizeof r->TempPath);
  if (copy < 0) {
    FileCloseThunk(source);
    QZ_FREE(buffer);
    return false;
  }
  r->TempFileFlag = 1;
  // What was read is written; a short read or a failed write leaves no copy that could
  // pass for the whole file.
  bool whole = true;
  for (int64_t position = 0; position < size;) {
    const size_t chunk = size_t(std::min<int64_t>(size - position, kCopyChunk));
    const size_t got = FileReadThunk(buffer, 1, chunk, source);
    if ((got > 0 && !WriteFileAll(copy, buffer, got)) || got != chunk) {
      whole = false;
      break;
    }
    position += int64_t(chunk);
  }
  FileCloseThunk(source);
  CloseFile(copy);
  QZ_FREE(buffer);
  if (!whole) {
    DeleteFileWin(r->TempPath);
    r->TempFileFlag = 0;
    r->TempPath[0] = 0;
  }
  return whole;
}

}  // namespace

int OpenDirectShowMovie(MovieRecord* r, const char* fileName, int* width, int* height) {
  r->Frame.Pixels = nullptr;
  r->Overlay = MovieOverlayState{};
  r->FrameShown = 0;

  {
    Ref<FilterGraph> graph = FilterGraph::Create();
    if (!graph) return Fail(r, "CLSID_FilterGraph の作成に失敗しました");
    graph->AddRef();
    r->Graph = graph.get();
  }

  r->Renderer = CreateMovieRenderer(nullptr, nullptr);
  if (r->Renderer == nullptr || Failed(r->Graph->AddFilter(r->Renderer, "MovieRenderer"))) {
    return Fail(r, "Could not add renderer filter to graph!");
  }
  r->BasicAudio = Query(r->Graph);
  r->MediaControl = Query(r->Graph);
  r->MediaSeeking = Query(r->Graph);

  const std::string name = fileName != nullptr ? fileName : "";
  const std::string message = "ファイル:" + name + " が開けませんでした";
  TakeGraphProblems();
  HRESULT hr = E_FAIL;
  if (name.size() < sizeof r->TempPath) {
    std::memcpy(r->TempPath, name.c_str(), name.size() + 1);
    hr = r->Graph->RenderFile(r->TempPath);
  }
  if (Failed(hr)) {
    // A file the graph cannot open itself (one inside an archive) plays from a copy.
    if (r->TempFileFlag || !CopyToTemporaryFile(r, fileName)) return Fail(r, message);
    hr = r->Graph->RenderFile(r->TempPath);
  }
  if (Failed(hr) || !ShowsPictures(r)) {
    if (r->TempFileFlag) {
      // The graph reads the copy until it is released.
      ReleaseDirectShowMovie(r);
      DeleteFileWin(r->TempPath);
      r->TempFileFlag = 0;
    }
    return Fail(r, message);
  }
  // A file that opens with a stream left out (a sound codec the decoders do not know)
  // says so.
  LogGraphProblems();

  // A graph that cannot say where its streams end never reaches the end.
  if (Failed(r->MediaSeeking->GetStopPosition(&r->StopPosition))) r->StopPosition = INT64_MAX;
  {
    std::lock_guard<std::mutex> guard(r->Renderer->frameLock);
    r->FrameWidth = r->Renderer->width;
    r->FrameHeight = r->Renderer->height;
  }
  if (width != nullptr) *width = r->FrameWidth;
  if (height != nullptr) *height = r->FrameHeight;
  CueFirstFrame(r);
  return 0;
}

void UpdateDirectShowMovieFrame(MovieRecord* r) {
  if (MovieRenderer* renderer = r->Renderer) {
    // The streaming thread waits while the frame is copied out.
    std::lock_guard<std::mutex> guard(renderer->frameLock);
    if (renderer->newFrame.exchange(0, std::memory_order_acq_rel) != 0 && r->FrameCallback != nullptr) {
      r->Frame.Width = renderer->width;
      r->Frame.Height = renderer->height;
      r->Frame.Pitch = renderer->pitch;
      r->Frame.Pixels = renderer->frameBuffer;
      SetPixelFormatRgb24(&r->Frame.Format);
      r->FrameImage = &r->Frame;
      r->FrameCallback(r, r->FrameCallbackValue);
      // The pixels are the renderer's: they are borrowed for the callback only.
      r->Frame.Pixels = nullptr;
    }
  }
  // A paused movie stays paused, at its end too.
  if (r->MediaSeeking == nullptr || r->MediaControl == nullptr || r->Stopped) return;
  int64_t position = 0;
  if (Failed(r->MediaSeeking->GetCurrentPosition(&position)) || position < r->StopPosition) return;
  if (r->PlaybackMode & kMoviePlayLoopBit) {
    const int64_t start = 0;
    r->MediaSeeking->SetPositions(&start, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
    r->MediaControl->Run();
  } else {
    r->WantsToPlay = 0;
    r->Stopped = 1;
  }
}

void ReleaseDirectShowMovie(MovieRecord* r) {
  // No streaming thread writes the renderer's frame once the graph has stopped.
  if (r->Graph != nullptr) r->Graph->Stop();
  r->OverlaySurface = nullptr;
  ReleaseSlot(r->BasicAudio);
  ReleaseSlot(r->MediaSeeking);
  ReleaseSlot(r->MediaControl);
  ReleaseSlot(r->Graph);
  ReleaseSlot(r->Renderer);
}
