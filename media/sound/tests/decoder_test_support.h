// A decoder opened over a memory image, for the decoder tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "media/core/memory.h"
#include "media/core/stream.h"
#include "media/sound/sound_decoder.h"
#include "media/sound/tests/fixtures/sound_fixtures.h"

namespace sndtest {

using sndfix::Bytes;

// Owns a copy of the image, so the memory stream points into storage that lasts exactly as long as
// this object. `state` and `result` are public so that tests can check them directly.
class MemoryDecoder {
 public:
  explicit MemoryDecoder(const Bytes& image) : image_(image) {
    // The stream is built over `image_`, the copy, so the caller's bytes may go away after
    // construction.
    record_ = CreateMemoryStream(image_.data(), image_.size());
    stream_ = {*GetMemoryStreamFunctions(), reinterpret_cast<uintptr_t>(record_)};
    state = SoundDecoderState{};
    result = SelectSoundDecoder(&stream_, &state);
  }
  // The decoder is closed before the memory stream it reads through. It is closed only when the
  // selection succeeded, with `result` 0.
  ~MemoryDecoder() {
    if (result == 0) CloseSoundDecoder(&state);
    CloseMemoryStream(record_);
  }
  // Copies are refused because each object closes `record_` once; a copy would close it twice.
  MemoryDecoder(const MemoryDecoder&) = delete;
  MemoryDecoder& operator=(const MemoryDecoder&) = delete;

  // Reads to the end in pieces of `piece` bytes.
  Bytes ReadAll(int64_t piece = 4093) {
    Bytes out;
    std::vector<uint8_t> buffer(static_cast<size_t>(piece));
    for (;;) {
      const int64_t got = ReadSoundDecoderPcm(&state, buffer.data(), piece);
      // A zero or negative answer ends the loop, so a failed read ends the output just as the end
      // of the data does.
      if (got <= 0) break;
      out.insert(out.end(), buffer.begin(), buffer.begin() + got);
    }
    return out;
  }
  Bytes Read(int64_t n) {
    Bytes out(static_cast<size_t>(n));
    const int64_t got = ReadSoundDecoderPcm(&state, out.data(), n);
    // A negative answer leaves an empty result rather than a negative size.
    out.resize(size_t(got > 0 ? got : 0));
    return out;
  }

  const StreamDescriptor& stream() const { return stream_; }
  MemoryStreamRecord* record() const { return record_; }

  SoundDecoderState state;
  int result;

 private:
  Bytes image_;
  MemoryStreamRecord* record_;
  StreamDescriptor stream_;
};

// Both bounds are clamped to the image. For example, with size 10, `from` 8 and `n` 5, this gives
// the last 2 bytes; a `from` past the end gives nothing.
inline Bytes Slice(const Bytes& b, size_t from, size_t n) {
  from = std::min(from, b.size());
  n = std::min(n, b.size() - from);
  return Bytes(b.begin() + from, b.begin() + from + n);
}

// Samples of a 16-bit PCM block.
inline std::vector<int16_t> Samples(const Bytes& pcm) {
  std::vector<int16_t> s(pcm.size() / 2);
  // Little-endian pairs: bytes 0x34, 0x12 give 0x1234. A trailing odd byte is dropped.
  for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(pcm[2 * i] | (pcm[2 * i + 1] << 8));
  return s;
}

}  // namespace sndtest
