// The movie renderer: the library's own video renderer, which ends the filter graph of
// every movie that is not Ogg Theora and keeps the latest frame in one 24-bit buffer. The
// main thread copies that buffer into the movie's graph.
//
// The buffer always holds the picture top row first, `pitch` bytes a row (3 × width
// rounded up to a multiple of 4), `height` rows, each pixel blue, green, red. The
// renderer owns it: a new media type replaces it and the renderer's end frees it, so a
// movie takes the pointer afresh for each frame it shows, under the frame lock. The frame
// lock also keeps the streaming thread from writing a frame while the main thread copies
// it out.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>

#include "media/platform/filter_graph.h"

// Largest frame the renderer takes: larger pictures are refused as their type is set,
// before a buffer of their size is asked for.
inline constexpr int32_t kMovieRendererMaxSide = 8192;
inline constexpr int64_t kMovieRendererMaxBytes = int64_t{8192} * 4608 * 3;

class MovieRenderer : public plat::VideoRendererFilter {
 public:
  // The fields below change only under the frame lock; the new-frame word is set under it
  // and cleared by the main thread.
  std::mutex frameLock;
  uint8_t* frameBuffer = nullptr;      // tracked block, null until a type is set
  std::atomic<int32_t> newFrame{0};    // 1 after a sample was copied in
  std::atomic<int32_t> hasFrame{0};    // 1 once the buffer holds a picture
  int32_t bottomUp = 0;                // the samples' bitmaps are stored bottom row first
  int32_t width = 0;
  int32_t height = 0;                  // always positive
  int32_t pitch = 0;

  // E_POINTER (null), E_INVALIDARG (not a video header), E_FAIL (not video, not RGB24),
  // else S_OK: in that order.
  plat::HRESULT CheckMediaType(const plat::MediaType* type);
  plat::HRESULT CheckMediaType(const plat::MediaType& type) override { return CheckMediaType(&type); }
  // Takes the picture's size and makes a new buffer for it (left null when the memory is
  // not there); E_INVALIDARG for a width or height below 1 or beyond the largest frame.
  plat::HRESULT SetMediaType(const plat::MediaType& type) override;
  // Copies the sample into the buffer, top row first, no more bytes than the sample holds;
  // E_POINTER for null, S_OK without a copy while there is no buffer.
  plat::HRESULT DoRenderSample(plat::MediaSample* sample) override;

  static void* operator new(size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* p) noexcept;
  static void operator delete(void* p, const std::nothrow_t&) noexcept;

 private:
  friend MovieRenderer* CreateMovieRenderer(void* outer, plat::HRESULT* result);
  MovieRenderer();
  ~MovieRenderer() override;
};

// A new renderer, with one reference for the caller, and S_OK in `result` when given; null
// when memory runs out. `outer` (aggregation) is not used.
MovieRenderer* CreateMovieRenderer(void* outer, plat::HRESULT* result);
