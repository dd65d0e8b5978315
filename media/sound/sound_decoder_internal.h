// What the decoder files share: stream reads in 64-bit offsets, the RIFF chunk walk, the
// checks every PCM output passes, and the per-kind operations of the dispatcher.
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/sound/sound_decoder.h"

namespace snd {

// Sources outside the sound device's frequencies are refused: the decode unit and the
// streaming ring are one second of PCM, and a stream whose ring cannot be made ends the
// program.
inline constexpr uint32_t kMinSoundRate = 100;
inline constexpr uint32_t kMaxSoundRate = 200000;

inline int64_t Tell(const StreamDescriptor& s) { return s.functions.tell(s.data); }

inline bool SeekTo(const StreamDescriptor& s, int64_t offset) {
  if (offset < 0 || offset > INT32_MAX) return false;
  return s.functions.seek(s.data, static_cast<int32_t>(offset), 0) == 0;
}

// Reads exactly n bytes at the current position; false on a short read.
inline bool ReadBytes(const StreamDescriptor& s, void* destination, size_t n) {
  return n == 0 || s.functions.read(destination, 1, n, s.data) == n;
}

// The stream's length (seek to the end, tell); the position is then the end. -1 when it
// cannot be told.
inline int64_t SeekEndAndTell(const StreamDescriptor& s) {
  if (s.functions.seek(s.data, 0, 2) != 0) return -1;
  return Tell(s);
}

// The chunks of a RIFF WAVE image that the decoders read.
struct WavLayout {
  int64_t formatOffset;  // body of "fmt "
  uint32_t formatSize;
  int64_t dataOffset;  // body of "data"
  int64_t dataSize;    // no larger than the bytes present
};

// "RIFF", "WAVE", an optional "bext", "fmt " of at least 16 bytes, then chunks (each its
// size and a pad byte when odd) up to "data". Offsets in 64 bits; the walk stops at the
// stream's end. 0, or -1 when the image is not such a file.
int WalkWavChunks(const StreamDescriptor& s, WavLayout* layout);

// A PCM format the sound device plays: 1 or 2 channels, kMinSoundRate to kMaxSoundRate
// samples a second, 8 or 16 bits, block align channels x bytes.
bool IsPlayablePcm(const WaveFormatRecord& f);

// The whole stream from its start into a tracked block, without a log line; -1 when the
// stream cannot be measured or read, or memory runs out.
int ReadStreamImage(const StreamDescriptor& s, uint8_t** block, int64_t* size);

int OpenWavDecoder(SoundDecoderState* state);
int OpenAcmWavDecoder(SoundDecoderState* state);
int OpenAcmMp3Decoder(SoundDecoderState* state);
// Converts the next chunk into the work block (after a step of the look-ahead); the bytes
// made, 0 at the end of the data.
int64_t RefillAcm(SoundDecoderState* state);
// Moves the output to a byte of the PCM; sets the end flag when the data end first.
void SeekAcm(SoundDecoderState* state, int64_t target);
int64_t GetAcmPcmBytes(SoundDecoderState* state);
void CloseAcm(SoundDecoderState* state);

}  // namespace snd
