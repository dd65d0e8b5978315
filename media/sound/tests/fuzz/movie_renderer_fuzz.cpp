// Fuzz driver of the movie renderer: a media type with any format block, then samples of
// any length. The input's first byte picks the type's ids (bit 0 audio for video, bit 1
// 32-bit for 24-bit pictures, bit 2 the wave format for the video header), the second is
// the length of the format block that follows, and the rest is the sample.
//
// The driver checks what the renderer answered: the results it may give, a buffer of the
// size the type says and no larger than the largest frame, a frame marked new after each
// copy into a buffer, and every tracked block freed with the renderer.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "media/core/memory.h"
#include "media/platform/filter_graph.h"
#include "media/sound/movie_renderer.h"
#include "media/sound/tests/fuzz/sound_fuzz.h"

namespace {

using namespace plat;

[[noreturn]] void Breach(const char* what) {
  std::fprintf(stderr, "movie renderer fuzz: %s\n", what);
  std::abort();
}

// Copies the bytes into the renderer as one sample, and again cut to a third.
void Render(MovieRenderer* r, const uint8_t* data, size_t size) {
  Ref<MemoryAllocator> allocator = MemoryAllocator::Create();
  AllocatorProperties got;
  if (Failed(allocator->SetProperties({1, int32_t(size) + 1, 1, 0}, &got)) || Failed(allocator->Commit())) return;
  MediaSample* sample = nullptr;
  if (Failed(allocator->GetBuffer(&sample))) return;
  for (size_t i = 0; i < size; ++i) sample->Pointer()[i] = data[i];
  for (int32_t length : {int32_t(size), int32_t(size / 3)}) {
    sample->SetActualDataLength(length);
    r->newFrame.store(0);
    if (r->DoRenderSample(sample) != S_OK) Breach("a sample was refused");
    if (r->newFrame.load() != (r->frameBuffer != nullptr ? 1 : 0)) Breach("the new-frame word is wrong");
  }
  sample->Release();
  allocator->Decommit();
}

int FuzzMovieRenderer(const uint8_t* data, size_t size) {
  if (size < 2) return -1;
  MediaType type;
  type.majorType = (data[0] & 1) != 0 ? MEDIATYPE_Audio : MEDIATYPE_Video;
  type.subType = (data[0] & 2) != 0 ? MEDIASUBTYPE_RGB32 : MEDIASUBTYPE_RGB24;
  type.formatType = (data[0] & 4) != 0 ? FORMAT_WaveFormatEx : FORMAT_VideoInfo;
  const size_t formatSize = std::min<size_t>(data[1], size - 2);
  type.format.assign(data + 2, data + 2 + formatSize);
  const uint8_t* sample = data + 2 + formatSize;
  const size_t sampleSize = std::min<size_t>(size - 2 - formatSize, 1 << 20);

  const int live = GetTrackedLiveCount();
  MovieRenderer* r = CreateMovieRenderer(nullptr, nullptr);
  if (r == nullptr) Breach("no renderer");
  const HRESULT check = r->CheckMediaType(&type);
  if (check != S_OK && check != E_INVALIDARG && check != E_FAIL) Breach("an unknown check result");
  int taken = -1;
  if (check == S_OK) {
    for (int round = 0; round < 2; ++round) {
      const HRESULT set = r->SetMediaType(type);
      if (set == E_INVALIDARG) break;
      if (set != S_OK) Breach("an unknown result of a type");
      taken = 0;
      const int64_t pitch = r->pitch;
      if (r->width < 1 || r->height < 1 || pitch != ((int64_t{r->width} * 3 + 3) & ~int64_t{3}) ||
          pitch * r->height > kMovieRendererMaxBytes) {
        Breach("a frame of the wrong size");
      }
      Render(r, sample, sampleSize);
    }
  }
  r->Release();
  if (GetTrackedLiveCount() != live) Breach("tracked blocks left behind");
  return taken;
}

}  // namespace

QZ_SOUND_FUZZ_DRIVER("movie_renderer", FuzzMovieRenderer(data, size))
