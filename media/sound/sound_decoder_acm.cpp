// Compressed WAV and MP3 through the audio codec layer (decoder kind 1).
//
// The source data are held in memory and converted a chunk at a time by two conversion
// streams: the output stream fills the work block, and a look-ahead stream runs ahead to
// the prefetch target (a loop start), so that a jump back to the loop start can continue
// from the look-ahead stream instead of converting again from the start of the data.
#include <cstring>

#include "media/core/memory.h"
#include "media/platform/audio_codec.h"
#include "media/sound/mp3_frame_walk.h"
#include "media/sound/sound_decoder_internal.h"

namespace snd {
namespace {

constexpr int64_t kChunkBytes = 2048;
// The look-ahead rests once it stands this close to the prefetch target.
constexpr int64_t kLookAheadSlack = 10240;

plat::AudioCodecStream* OpenStream(const SoundDecoderState* state) {
  uint8_t pcm[kWaveFormatBytes];
  WriteWaveFormat(pcm, state->format);
  return plat::OpenAudioCodecStream(state->sourceFormat, size_t(state->sourceFormatSize), pcm);
}

// Converts the next chunk of one stream into `output`, at most `room` bytes; the bytes
// made. A stream that holds converted PCM still gives it after the source is used up.
int64_t ConvertChunk(SoundDecoderState* state, plat::AudioCodecStream* stream, int64_t* sourceOffset,
                     int64_t* position, uint8_t* output, int64_t room) {
  if (stream == nullptr) return 0;
  int64_t n = state->sourceSize - *sourceOffset;
  if (n > state->chunkBytes) n = state->chunkBytes;
  if (n < 0) n = 0;
  const int flags = (*sourceOffset == 0 ? plat::kAudioConvertStart : 0) |
                    (*sourceOffset + n >= state->sourceSize ? plat::kAudioConvertEnd : 0);
  size_t used = 0, made = 0;
  plat::ConvertAudioCodecStream(stream, state->sourceData + *sourceOffset, size_t(n), output, size_t(room), flags,
                                &used, &made);
  *sourceOffset += int64_t(used);
  *position += int64_t(made);
  return int64_t(made);
}

int64_t ConvertOutputChunk(SoundDecoderState* state) {
  state->workGiven = 0;
  state->workFilled = static_cast<int32_t>(ConvertChunk(state, state->outputStream, &state->outputSourceOffset,
                                                        &state->outputPosition, state->work, state->workSize));
  return state->workFilled;
}

// One step of the look-ahead toward the prefetch target: a chunk converted and thrown
// away, never past the target.
void AdvanceLookAhead(SoundDecoderState* state) {
  const int64_t target = state->prefetchTarget;
  if (target <= 0) return;
  if (state->lookAheadPosition > target) {
    plat::CloseAudioCodecStream(state->lookAheadStream);
    state->lookAheadStream = OpenStream(state);
    state->lookAheadSourceOffset = 0;
    state->lookAheadPosition = 0;
  }
  if (target - state->lookAheadPosition <= kLookAheadSlack || state->lookAheadStream == nullptr) return;
  if (state->lookAheadBlock == nullptr) {
    state->lookAheadBlock = static_cast<uint8_t*>(QZ_ALLOC(size_t(state->workSize)));
    if (state->lookAheadBlock == nullptr) return;
  }
  int64_t room = target - state->lookAheadPosition;
  if (room > state->workSize) room = state->workSize;
  ConvertChunk(state, state->lookAheadStream, &state->lookAheadSourceOffset, &state->lookAheadPosition,
               state->lookAheadBlock, room);
}

// Opens both conversion streams over the source data held in the state, sized for one
// second of PCM per work block and at least one chunk's PCM.
int OpenStreams(SoundDecoderState* state, int64_t workSize) {
  state->outputStream = OpenStream(state);
  state->lookAheadStream = OpenStream(state);
  if (state->outputStream == nullptr || state->lookAheadStream == nullptr) return -1;
  const int64_t chunkPcm = plat::AudioCodecOutputSize(state->outputStream, state->chunkBytes);
  if (workSize < chunkPcm) workSize = chunkPcm;
  workSize -= workSize % state->format.blockAlign;
  if (workSize < 1 || workSize > INT32_MAX) return -1;
  state->workSize = static_cast<int32_t>(workSize);
  state->kind = kSoundDecoderAcm;
  return 0;
}

// The PCM format the codec layer gives for the state's source format.
bool SuggestPcm(SoundDecoderState* state) {
  const size_t size = plat::AudioCodecMaxFormatSize();
  uint8_t suggested[64] = {};
  if (size > sizeof suggested || !plat::SuggestAudioCodecPcm(state->sourceFormat, size_t(state->sourceFormatSize),
                                                             suggested)) {
    return false;
  }
  state->format = ReadWaveFormat(suggested);
  return IsPlayablePcm(state->format);
}

// Undoes a refused open: every stream and block made is released.
int Refuse(SoundDecoderState* state) {
  CloseAcm(state);
  state->kind = 0;
  return -1;
}

}  // namespace

int OpenAcmWavDecoder(SoundDecoderState* state) {
  const StreamDescriptor& s = state->stream;
  WavLayout layout;
  if (WalkWavChunks(s, &layout) != 0) return -1;
  // The format block: 18 bytes (a 16-byte format gets extra size 0) and the extra bytes
  // that the chunk holds.
  uint8_t head[kWaveFormatBytes] = {};
  const size_t n = layout.formatSize >= kWaveFormatBytes ? kWaveFormatBytes : 16;
  if (!SeekTo(s, layout.formatOffset) || !ReadBytes(s, head, n)) return -1;
  WaveFormatRecord source = ReadWaveFormat(head);
  if (n == 16) source.extraSize = 0;
  if (source.extraSize > layout.formatSize - n) source.extraSize = static_cast<uint16_t>(layout.formatSize - n);
  if (source.channels < 1 || source.channels > 2 || source.samplesPerSec < 1 || source.samplesPerSec > kMaxSoundRate ||
      source.blockAlign < 1) {
    return -1;
  }
  state->sourceFormatSize = kWaveFormatBytes + source.extraSize;
  state->sourceFormat = static_cast<uint8_t*>(QZ_ALLOC(size_t(state->sourceFormatSize)));
  if (state->sourceFormat == nullptr) return Refuse(state);
  WriteWaveFormat(state->sourceFormat, source);
  if (!ReadBytes(s, state->sourceFormat + kWaveFormatBytes, source.extraSize) || !SuggestPcm(state)) {
    return Refuse(state);
  }
  // The whole data chunk in memory.
  state->sourceSize = layout.dataSize;
  state->sourceData = static_cast<uint8_t*>(QZ_ALLOC(layout.dataSize > 0 ? size_t(layout.dataSize) : 1));
  if (state->sourceData == nullptr || !SeekTo(s, layout.dataOffset) ||
      !ReadBytes(s, state->sourceData, size_t(layout.dataSize))) {
    return Refuse(state);
  }
  // A chunk holds at least one whole block, or an ADPCM file of large blocks converts
  // nothing at all.
  state->chunkBytes = static_cast<int32_t>(source.blockAlign > kChunkBytes ? source.blockAlign : kChunkBytes);
  // MPEG audio's length is counted from its frames, as an MP3 file's is: the codec can
  // only estimate it from the header's average rate, which a file of varying rate gives
  // as 0. Frames at another rate than the header's, or data the walk refuses, keep the
  // estimate.
  state->sampleCount = -1;
  Mp3Walk walk;
  if (source.formatTag == plat::kAudioTagMpegLayer3 &&
      WalkMp3Frames(state->sourceData, state->sourceSize, &walk) == 0 &&
      uint32_t(walk.first.sampleRate) == source.samplesPerSec) {
    state->sampleCount = walk.sampleCount;
  }
  if (OpenStreams(state, state->format.avgBytesPerSec) != 0) return Refuse(state);
  return 0;
}

int OpenAcmMp3Decoder(SoundDecoderState* state) {
  uint8_t* image = nullptr;
  int64_t size = 0;
  if (ReadStreamImage(state->stream, &image, &size) != 0) return -1;
  Mp3Walk walk;
  if (WalkMp3Frames(image, size, &walk) != 0) {
    QZ_FREE(image);
    return -1;
  }
  // The MPEG data: from the first frame to the data end, moved to the block's start.
  state->sourceSize = walk.dataEnd - walk.firstFrame;
  std::memmove(image, image + walk.firstFrame, size_t(state->sourceSize));
  state->sourceData = image;

  // The MPEG layer-3 format: the 18 bytes, then id 1, the padding flags (as each frame
  // says), the block size (the first frame's), 1 frame a block and the codec delay.
  const Mp3FrameHeader& h = walk.first;
  state->sourceFormatSize = kWaveFormatBytes + 12;
  state->sourceFormat = static_cast<uint8_t*>(QZ_ALLOC(size_t(state->sourceFormatSize)));
  if (state->sourceFormat == nullptr) return Refuse(state);
  WaveFormatRecord mpeg;
  mpeg.formatTag = plat::kAudioTagMpegLayer3;
  mpeg.channels = static_cast<uint16_t>(h.channels);
  mpeg.samplesPerSec = static_cast<uint32_t>(h.sampleRate);
  mpeg.avgBytesPerSec = static_cast<uint32_t>(h.bitRate * 1000 / 8);
  mpeg.blockAlign = 1;
  mpeg.bitsPerSample = 0;
  mpeg.extraSize = 12;
  uint8_t* f = state->sourceFormat;
  WriteWaveFormat(f, mpeg);
  WriteLe16(f + 18, 1);
  WriteLe32(f + 20, 0);
  WriteLe16(f + 24, static_cast<uint16_t>(h.frameBytes));
  WriteLe16(f + 26, 1);
  WriteLe16(f + 28, 700);
  if (!SuggestPcm(state)) return Refuse(state);

  state->chunkBytes = static_cast<int32_t>(kChunkBytes);
  state->sampleCount = walk.sampleCount;
  if (OpenStreams(state, int64_t(state->format.avgBytesPerSec) * 4 / 3) != 0) return Refuse(state);
  return 0;
}

int64_t RefillAcm(SoundDecoderState* state) {
  AdvanceLookAhead(state);
  return ConvertOutputChunk(state);
}

void SeekAcm(SoundDecoderState* state, int64_t target) {
  state->endOfData = 0;
  int64_t blockStart = state->outputPosition - state->workFilled;
  if (target >= blockStart && target < state->outputPosition) {
    state->workGiven = static_cast<int32_t>(target - blockStart);
    state->position = target;
    return;
  }
  if (target < blockStart) {
    if (state->lookAheadStream != nullptr && state->lookAheadPosition <= target) {
      // The look-ahead stream, already on the way to the target, continues as the output.
      plat::CloseAudioCodecStream(state->outputStream);
      state->outputStream = state->lookAheadStream;
      state->outputSourceOffset = state->lookAheadSourceOffset;
      state->outputPosition = state->lookAheadPosition;
      state->lookAheadStream = OpenStream(state);
      state->lookAheadSourceOffset = 0;
      state->lookAheadPosition = 0;
    } else {
      plat::CloseAudioCodecStream(state->outputStream);
      state->outputStream = OpenStream(state);
      state->outputSourceOffset = 0;
      state->outputPosition = 0;
    }
    state->workFilled = 0;
    state->workGiven = 0;
  }
  for (;;) {
    blockStart = state->outputPosition;
    if (ConvertOutputChunk(state) <= 0) {
      state->endOfData = 1;
      state->position = state->outputPosition;
      return;
    }
    if (target < state->outputPosition) break;
  }
  state->workGiven = static_cast<int32_t>(target - blockStart);
  state->position = target;
}

int64_t GetAcmPcmBytes(SoundDecoderState* state) {
  if (state->sampleCount >= 0) return state->sampleCount * state->format.blockAlign;
  return plat::AudioCodecOutputSize(state->outputStream, state->sourceSize);
}

void CloseAcm(SoundDecoderState* state) {
  plat::CloseAudioCodecStream(state->outputStream);
  plat::CloseAudioCodecStream(state->lookAheadStream);
  state->outputStream = nullptr;
  state->lookAheadStream = nullptr;
  QZ_FREE(state->sourceFormat);
  QZ_FREE(state->sourceData);
  QZ_FREE(state->lookAheadBlock);
  state->sourceFormat = nullptr;
  state->sourceData = nullptr;
  state->lookAheadBlock = nullptr;
}

}  // namespace snd
