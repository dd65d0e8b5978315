// Shared reading helpers of the image loaders: exact reads, a look at the next bytes and
// seeks through a stream, the stream's length, little-endian fields, and checked
// pixel-block sizes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/core/byte_order.h"
#include "media/core/stream.h"
#include "media/graphics/image_loader.h"

namespace imgload {

inline uint16_t Le16(const uint8_t* p) { return ReadLe16(p); }
inline uint32_t Le32(const uint8_t* p) { return ReadLe32(p); }
inline int32_t Le32Signed(const uint8_t* p) { return static_cast<int32_t>(ReadLe32(p)); }

inline int64_t Tell(StreamDescriptor* s) { return s->functions.tell(s->data); }

inline bool SeekTo(StreamDescriptor* s, int64_t offset) {
  if (offset < 0 || offset > INT32_MAX) return false;
  return s->functions.seek(s->data, static_cast<int32_t>(offset), 0) == 0;
}

// Reads exactly n bytes; false on a short read.
inline bool ReadBytes(StreamDescriptor* s, void* destination, size_t n) {
  if (n == 0) return true;
  return s->functions.read(destination, 1, n, s->data) == n;
}

// Reads n bytes and seeks back to where they began (a look at a file's signature);
// false when they cannot be read.
inline bool PeekBytes(StreamDescriptor* s, void* destination, size_t n) {
  const int64_t start = Tell(s);
  return start >= 0 && ReadBytes(s, destination, n) && SeekTo(s, start);
}

// The stream's whole length (seek to the end, tell, seek back); -1 when it cannot be told.
inline int64_t StreamLength(StreamDescriptor* s) {
  const int64_t position = Tell(s);
  if (position < 0 || s->functions.seek(s->data, 0, 2) != 0) return -1;
  const int64_t end = Tell(s);
  if (!SeekTo(s, position) || end < position) return -1;
  return end;
}

// Bytes between the current position and the end; -1 when they cannot be told.
inline int64_t BytesLeft(StreamDescriptor* s) {
  const int64_t position = Tell(s);
  const int64_t end = StreamLength(s);
  return (position < 0 || end < 0) ? -1 : end - position;
}

// True for a side the loaders accept.
inline bool SideInRange(int64_t side, int64_t limit = kMaxLoadedImageSide) { return side >= 1 && side <= limit; }

// True for a picture of at most kMaxLoadedImagePixels pixels; otherwise logs the refusal
// and answers false. Sides are checked first, so the product is taken in 64 bits of
// positive values.
bool PixelCountInRange(int64_t width, int64_t height);

// A pixel block of rows x pitch bytes, or 0 when it would not fit the image record's
// 32-bit fields.
inline int64_t BlockSize(int64_t pitch, int64_t rows) {
  if (pitch <= 0 || rows <= 0 || pitch > INT32_MAX || rows > INT32_MAX) return 0;
  const int64_t size = pitch * rows;
  return size > INT32_MAX ? 0 : size;
}

}  // namespace imgload
