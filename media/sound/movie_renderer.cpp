// The movie renderer: media types it takes, its frame buffer, and the copy of each sample.
#include "media/sound/movie_renderer.h"

#include <algorithm>
#include <cstring>

#include "media/core/memory.h"

using namespace plat;

void* MovieRenderer::operator new(size_t size, const std::nothrow_t&) noexcept { return QZ_ALLOC(size); }
void MovieRenderer::operator delete(void* p) noexcept { QZ_FREE(p); }
void MovieRenderer::operator delete(void* p, const std::nothrow_t&) noexcept { QZ_FREE(p); }

MovieRenderer::MovieRenderer() : VideoRendererFilter("Renderer pin") {}

MovieRenderer::~MovieRenderer() {
  // The graph that held the renderer is gone or has let it go: no streaming thread is
  // left to write the buffer.
  QZ_FREE(frameBuffer);
  frameBuffer = nullptr;
}

MovieRenderer* CreateMovieRenderer(void*, HRESULT* result) {
  MovieRenderer* renderer = new (std::nothrow) MovieRenderer;
  if (renderer != nullptr && result != nullptr) *result = S_OK;
  return renderer;
}

HRESULT MovieRenderer::CheckMediaType(const MediaType* type) {
  if (type == nullptr) return E_POINTER;
  VideoInfo info;
  if (!ReadVideoInfo(*type, &info)) return E_INVALIDARG;
  if (type->majorType != MEDIATYPE_Video) return E_FAIL;
  if (type->subType != MEDIASUBTYPE_RGB24) return E_FAIL;
  return S_OK;
}

HRESULT MovieRenderer::SetMediaType(const MediaType& type) {
  VideoInfo info;
  if (!ReadVideoInfo(type, &info)) return E_INVALIDARG;
  // A negative height is a bitmap stored top row first.
  const int64_t w = info.width;
  const int64_t h = info.height < 0 ? -int64_t{info.height} : int64_t{info.height};
  const int64_t rowBytes = (w * 3 + 3) & ~int64_t{3};
  if (w < 1 || h < 1 || w > kMovieRendererMaxSide || h > kMovieRendererMaxSide || rowBytes * h > kMovieRendererMaxBytes) {
    return E_INVALIDARG;
  }
  std::lock_guard<std::mutex> guard(frameLock);
  bottomUp = info.height < 0 ? 0 : 1;
  width = int32_t(w);
  height = int32_t(h);
  pitch = int32_t(rowBytes);
  QZ_FREE(frameBuffer);
  frameBuffer = static_cast<uint8_t*>(QZ_ALLOC(size_t(rowBytes * h)));
  newFrame.store(0, std::memory_order_release);
  hasFrame.store(0, std::memory_order_release);
  return S_OK;
}

HRESULT MovieRenderer::DoRenderSample(MediaSample* sample) {
  if (sample == nullptr) return E_POINTER;
  std::lock_guard<std::mutex> guard(frameLock);
  if (frameBuffer == nullptr) return S_OK;
  const uint8_t* data = sample->Pointer();
  // A short sample fills what it holds; the rest of the buffer keeps the frame before.
  const int64_t length = std::max<int32_t>(sample->ActualDataLength(), 0);
  const int64_t rowBytes = pitch;
  const int64_t frameBytes = rowBytes * height;
  if (bottomUp) {
    // The sample's first row is the picture's last.
    for (int64_t row = 0; row < height && row * rowBytes < length; ++row) {
      const int64_t n = std::min(rowBytes, length - row * rowBytes);
      std::memcpy(frameBuffer + (height - 1 - row) * rowBytes, data + row * rowBytes, size_t(n));
    }
  } else {
    std::memcpy(frameBuffer, data, size_t(std::min(length, frameBytes)));
  }
  hasFrame.store(1, std::memory_order_release);
  newFrame.store(1, std::memory_order_release);
  return S_OK;
}
