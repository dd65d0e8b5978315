// The decoder dispatcher, plain WAV, the RIFF chunk walk, and the whole-file, whole-stream
// and WAV-image helpers.
#include "media/sound/sound_decoder.h"

#include <algorithm>
#include <cstring>

#include "media/core/file_access.h"
#include "media/core/log.h"
#include "media/core/memory.h"
#include "media/sound/sound_decoder_internal.h"

int g_vorbisfileCopySelector = 0;

namespace snd {
namespace {

bool IsTag(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// Reads the 8-byte chunk header at `offset` when it lies wholly before `end`.
bool ReadChunkHeader(const StreamDescriptor& s, int64_t offset, int64_t end, uint8_t header[8]) {
  return offset >= 0 && end - offset >= 8 && SeekTo(s, offset) && ReadBytes(s, header, 8);
}

// The chunk after the one at `offset` (header and body, a pad byte after an odd body).
int64_t NextChunk(int64_t offset, uint32_t size) { return offset + 8 + int64_t(size) + (size & 1); }

}  // namespace

int WalkWavChunks(const StreamDescriptor& s, WavLayout* layout) {
  const int64_t end = SeekEndAndTell(s);
  uint8_t head[12];
  if (end < 12 || !SeekTo(s, 0) || !ReadBytes(s, head, 12) || !IsTag(head, "RIFF") || !IsTag(head + 8, "WAVE")) {
    return -1;
  }
  int64_t offset = 12;
  uint8_t chunk[8];
  if (!ReadChunkHeader(s, offset, end, chunk)) return -1;
  if (IsTag(chunk, "bext")) {
    offset = NextChunk(offset, ReadLe32(chunk + 4));
    if (!ReadChunkHeader(s, offset, end, chunk)) return -1;
  }
  // A format of under 16 bytes lacks fields every format has.
  const uint32_t formatSize = ReadLe32(chunk + 4);
  if (!IsTag(chunk, "fmt ") || formatSize < 16 || end - (offset + 8) < 16) return -1;
  layout->formatOffset = offset + 8;
  layout->formatSize = formatSize;
  offset = NextChunk(offset, formatSize);
  for (;;) {
    if (!ReadChunkHeader(s, offset, end, chunk)) return -1;
    const uint32_t size = ReadLe32(chunk + 4);
    if (IsTag(chunk, "data")) {
      layout->dataOffset = offset + 8;
      layout->dataSize = end - layout->dataOffset < int64_t(size) ? end - layout->dataOffset : int64_t(size);
      return 0;
    }
    offset = NextChunk(offset, size);
  }
}

bool IsPlayablePcm(const WaveFormatRecord& f) {
  return f.formatTag == kWaveFormatPcm && f.channels >= 1 && f.channels <= 2 && f.samplesPerSec >= kMinSoundRate &&
         f.samplesPerSec <= kMaxSoundRate && (f.bitsPerSample == 8 || f.bitsPerSample == 16) &&
         f.blockAlign == f.channels * f.bitsPerSample / 8;
}

int ReadStreamImage(const StreamDescriptor& s, uint8_t** block, int64_t* size) {
  const int64_t length = SeekEndAndTell(s);
  if (length < 0 || !SeekTo(s, 0)) return -1;
  auto* p = static_cast<uint8_t*>(QZ_ALLOC(length > 0 ? size_t(length) : 1));
  if (p == nullptr) return -1;
  if (!ReadBytes(s, p, size_t(length))) {
    QZ_FREE(p);
    return -1;
  }
  *block = p;
  *size = length;
  return 0;
}

// Plain PCM WAV (kind 0). A 16-byte format has no extra size and no trusted bits: they
// follow from the block align. The decode unit is one second.
int OpenWavDecoder(SoundDecoderState* state) {
  const StreamDescriptor& s = state->stream;
  WavLayout layout;
  if (WalkWavChunks(s, &layout) != 0) return -1;
  uint8_t bytes[kWaveFormatBytes] = {};
  const size_t n = layout.formatSize >= kWaveFormatBytes ? kWaveFormatBytes : 16;
  if (!SeekTo(s, layout.formatOffset) || !ReadBytes(s, bytes, n)) return -1;
  WaveFormatRecord f = ReadWaveFormat(bytes);
  if (f.formatTag != kWaveFormatPcm || f.channels == 0) return -1;
  if (n == 16) {
    f.extraSize = 0;
    f.bitsPerSample = static_cast<uint16_t>(f.blockAlign / f.channels * 8);
  }
  if (!IsPlayablePcm(f)) return -1;
  // The file's own average is not trusted: the ring and the decode unit are made from it.
  f.avgBytesPerSec = f.samplesPerSec * f.blockAlign;
  if (!SeekTo(s, layout.dataOffset)) return -1;
  state->format = f;
  state->dataOffset = layout.dataOffset;
  state->dataSize = layout.dataSize;
  state->workSize = static_cast<int32_t>(f.avgBytesPerSec);
  state->kind = kSoundDecoderWav;
  return 0;
}

}  // namespace snd

using namespace snd;

namespace {

// Fills the work block by kind; the bytes placed, 0 when nothing more comes.
int64_t Refill(SoundDecoderState* state) {
  state->workFilled = 0;
  state->workGiven = 0;
  switch (state->kind) {
    case kSoundDecoderWav: {
      const int64_t left = state->dataSize - state->position;
      if (left <= 0) return 0;
      const size_t n = size_t(left < state->workSize ? left : state->workSize);
      const size_t got = state->stream.functions.read(state->work, 1, n, state->stream.data);
      state->workFilled = static_cast<int32_t>(got <= n ? got : 0);
      return state->workFilled;
    }
    case kSoundDecoderAcm: return RefillAcm(state);
    case kSoundDecoderOggVorbis: return ReadOggVorbisPcm(state) == 0 ? state->workFilled : 0;
    case kSoundDecoderGraphPcm: {
      const int64_t left = state->pcmSize - state->pcmReadPosition;
      if (left <= 0) return 0;
      const int64_t n = left < state->workSize ? left : state->workSize;
      std::memcpy(state->work, state->pcmBlock + state->pcmReadPosition, size_t(n));
      state->pcmReadPosition += n;
      state->workFilled = static_cast<int32_t>(n);
      return n;
    }
    default: return 0;
  }
}

// Moves the output to a byte without the small-move rule.
void SeekToByte(SoundDecoderState* state, int64_t target) {
  state->endOfData = 0;
  switch (state->kind) {
    case kSoundDecoderWav: {
      const int64_t inData = target < state->dataSize ? target : state->dataSize;
      SeekTo(state->stream, state->dataOffset + inData);
      break;
    }
    case kSoundDecoderAcm:
      SeekAcm(state, target);  // leaves the work block at the target
      return;
    case kSoundDecoderOggVorbis:
      if (SeekOggVorbisStream(state, target / state->format.blockAlign) != 0) state->endOfData = 1;
      break;
    case kSoundDecoderGraphPcm: state->pcmReadPosition = target; break;
    default: break;
  }
  state->workFilled = 0;
  state->workGiven = 0;
  state->position = target;
}

}  // namespace

int SelectSoundDecoder(const StreamDescriptor* stream, SoundDecoderState* state) {
  if (stream == nullptr || state == nullptr) return -1;
  const int selector = g_vorbisfileCopySelector;
  int (*const decoders[])(SoundDecoderState*) = {&OpenWavDecoder, &OpenAcmWavDecoder, &OpenOggVorbisStream,
                                                  &OpenAcmMp3Decoder, &ConvertMp3ByGraph};
  bool accepted = false;
  for (auto* open : decoders) {
    // Each decoder starts from a clear state; one that refuses leaves nothing open.
    *state = SoundDecoderState{};
    state->stream = *stream;
    state->vorbisfileCopySelector = selector;
    state->sampleCount = -1;
    stream->functions.seek(stream->data, 0, 0);
    if (open(state) == 0) {
      accepted = true;
      break;
    }
  }
  if (!accepted) return -1;
  state->work = static_cast<uint8_t*>(QZ_ALLOC(size_t(state->workSize)));
  state->open = 1;
  if (state->work == nullptr) {
    CloseSoundDecoder(state);
    return -1;
  }
  state->workFilled = 0;
  state->workGiven = 0;
  return 0;
}

int CloseSoundDecoder(SoundDecoderState* state) {
  if (state == nullptr || state->open != 1) return -1;
  QZ_FREE(state->work);
  state->work = nullptr;
  switch (state->kind) {
    case kSoundDecoderAcm: CloseAcm(state); break;
    case kSoundDecoderOggVorbis: CloseOggVorbisStream(state); break;
    case kSoundDecoderGraphPcm:
      QZ_FREE(state->pcmBlock);
      state->pcmBlock = nullptr;
      break;
    default: break;
  }
  state->open = 0;
  return 0;
}

int64_t ReadSoundDecoderPcm(SoundDecoderState* state, void* buffer, int64_t n) {
  if (state == nullptr || state->open != 1) return -1;
  if (state->endOfData) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  int64_t given = 0;
  while (given < n) {
    if (state->workGiven >= state->workFilled && Refill(state) <= 0) {
      state->endOfData = 1;
      break;
    }
    int64_t m = state->workFilled - state->workGiven;
    if (m > n - given) m = n - given;
    std::memcpy(out + given, state->work + state->workGiven, size_t(m));
    state->workGiven += static_cast<int32_t>(m);
    state->position += m;
    given += m;
  }
  return given;
}

int SeekSoundDecoder(SoundDecoderState* state, int64_t sample) {
  if (state == nullptr || state->open != 1) return -1;
  const int64_t limit = INT64_MAX / 4;  // no sound reaches so far; the product stays in 64 bits
  const int64_t target = (sample < 0 ? 0 : sample > limit ? limit : sample) * state->format.blockAlign;
  const int64_t distance = target - state->position;
  if (distance > -16 && distance < 16) return 0;
  SeekToByte(state, target);
  return 0;
}

int GetSoundDecoderFormat(const SoundDecoderState* state, WaveFormatRecord* format) {
  if (state == nullptr || state->open != 1 || format == nullptr) return -1;
  *format = state->format;
  return 0;
}

int64_t GetSoundDecoderPcmBytes(SoundDecoderState* state) {
  if (state == nullptr || state->open != 1) return 0;
  switch (state->kind) {
    case kSoundDecoderWav: return state->dataSize;
    case kSoundDecoderAcm: return GetAcmPcmBytes(state);
    case kSoundDecoderOggVorbis: return GetOggVorbisPcmBytes(state);
    case kSoundDecoderGraphPcm: return state->pcmSize;
    default: return 0;
  }
}

namespace {

// The first block of a decode to memory: the decoder's estimate, within these bounds.
constexpr int64_t kFirstBlockMin = int64_t{1} << 16;
constexpr int64_t kFirstBlockMax = int64_t{1} << 20;
// Bytes read to learn whether the decoder of a full block has more.
constexpr size_t kProbeBytes = 4096;

}  // namespace

int DecodeSoundToMemory(SoundDecoderState* state, WaveFormatRecord* format, void** block, int64_t* size) {
  if (state == nullptr || state->open != 1) return -1;
  const int64_t total = GetSoundDecoderPcmBytes(state);
  // From sample 0 even after a read of a few bytes, which a seek would take as no move.
  if (state->position != 0 || state->workGiven != 0) SeekToByte(state, 0);
  uint8_t* p = nullptr;
  int64_t got = 0;
  if (state->kind == kSoundDecoderWav) {
    // A block's size is kept in 32 bits, and a WAV image of it must fit its RIFF header.
    if (total < 0 || total > INT32_MAX) return -1;
    // The data chunk in one read of the stream; its size is no larger than the bytes
    // present.
    p = static_cast<uint8_t*>(QZ_ALLOC(total > 0 ? size_t(total) : 1));
    if (p == nullptr) return -1;
    if (SeekTo(state->stream, state->dataOffset)) {
      got = int64_t(state->stream.functions.read(p, 1, size_t(total), state->stream.data));
    }
    if (got < 0 || got > total) got = 0;
    std::memset(p + got, 0, size_t(total - got));
    got = total;
    state->position = total;
    state->workFilled = 0;
    state->workGiven = 0;
  } else {
    // A decoder's PCM is known only once the decoder ends: the size it tells beforehand
    // is an estimate (an MPEG WAV's from the header's average rate, which is 0 in a file
    // of varying rate; an Ogg file's from its last page, which may claim any length). The
    // block starts at the estimate, within 64 KB to 1 MB, and grows with the PCM given
    // (up to the estimate, then doubling) until the decoder ends: a claim never takes
    // more memory than the data give, and the data are never cut at the claim.
    int64_t capacity = std::clamp(total, kFirstBlockMin, kFirstBlockMax);
    p = static_cast<uint8_t*>(QZ_ALLOC(size_t(capacity)));
    if (p == nullptr) return -1;
    for (;;) {
      if (got < capacity) {
        const int64_t n = ReadSoundDecoderPcm(state, p + got, capacity - got);
        if (n <= 0) break;
        got += n;
        continue;
      }
      // A full block: a few bytes more tell whether the decoder has ended, so that a
      // block of the exact size is not grown.
      uint8_t probe[kProbeBytes];
      const int64_t n = ReadSoundDecoderPcm(state, probe, int64_t(kProbeBytes));
      if (n <= 0) break;
      int64_t grown = capacity < total ? std::min(2 * capacity, total) : 2 * capacity;
      grown = std::min(std::max(grown, got + n), int64_t{INT32_MAX});
      auto* q = got + n <= grown ? static_cast<uint8_t*>(QZ_REALLOC(p, size_t(grown))) : nullptr;
      if (q == nullptr) {
        QZ_FREE(p);
        return -1;
      }
      p = q;
      capacity = grown;
      std::memcpy(p + got, probe, size_t(n));
      got += n;
    }
    if (got == 0) {
      QZ_FREE(p);
      return kSoundDecodeGaveNothing;
    }
    if (got < capacity) {
      if (auto* q = static_cast<uint8_t*>(QZ_REALLOC(p, size_t(got)))) p = q;
    }
  }
  *format = state->format;
  *block = p;
  *size = got;
  return 0;
}

int BuildWavImageInMemory(void** block, int64_t* size, const WaveFormatRecord* format, int formatSize,
                          const void* pcm, int64_t pcmSize) {
  const int64_t total = 28 + int64_t(formatSize) + pcmSize;
  uint8_t* p = nullptr;
  if (formatSize >= 0 && pcmSize >= 0 && total <= 0xFFFFFFFFll) p = static_cast<uint8_t*>(QZ_ALLOC(size_t(total)));
  if (p == nullptr) {
    WriteLog("仮WAVEファイルイメージ用のメモリ確保に失敗しました\n");
    return -1;
  }
  uint8_t record[kWaveFormatBytes];
  WriteWaveFormat(record, *format);
  std::memcpy(p, "RIFF", 4);
  WriteLe32(p + 4, static_cast<uint32_t>(formatSize + pcmSize + 20));
  std::memcpy(p + 8, "WAVEfmt ", 8);
  WriteLe32(p + 16, static_cast<uint32_t>(formatSize));
  std::memset(p + 20, 0, size_t(formatSize));
  std::memcpy(p + 20, record, size_t(formatSize < kWaveFormatBytes ? formatSize : kWaveFormatBytes));
  std::memcpy(p + 20 + formatSize, "data", 4);
  WriteLe32(p + 24 + formatSize, static_cast<uint32_t>(pcmSize));
  if (pcmSize > 0) std::memcpy(p + 28 + formatSize, pcm, size_t(pcmSize));
  *block = p;
  *size = total;
  return 0;
}

int ReadWholeFileToMemory(const char* name, void** block, int64_t* size) {
  const FileHandle file = FileOpenThunk(name, 0, 1, 0);
  if (file == 0) {
    WriteLogFormat("右記のファイルのオープンに失敗しました：%s", name);
    return -1;
  }
  FileSeekThunk(file, 0, 2);
  const int64_t length = FileTellThunk(file);
  FileSeekThunk(file, 0, 0);
  void* p = length >= 0 ? QZ_ALLOC(length > 0 ? size_t(length) : 1) : nullptr;
  if (p == nullptr) {
    WriteLogFormat("右記のファイルのロードに必要なメモリの確保に失敗しました：%s", name);
    FileCloseThunk(file);
    return -1;
  }
  const size_t got = FileReadThunk(p, 1, size_t(length), file);
  FileCloseThunk(file);
  *block = p;
  *size = int64_t(got);
  return 0;
}

int ReadWholeStreamToMemory(const StreamDescriptor* stream, void** block, int64_t* size) {
  const int64_t length = SeekEndAndTell(*stream);
  if (length < 0 || !SeekTo(*stream, 0)) return -1;
  void* p = QZ_ALLOC(length > 0 ? size_t(length) : 1);
  if (p == nullptr) {
    WriteLog("ストリームの読み込みに必要なメモリの確保に失敗しました");
    return -1;
  }
  const size_t got = stream->functions.read(p, 1, size_t(length), stream->data);
  *block = p;
  *size = int64_t(got);
  return 0;
}

int64_t SamplesToMilliseconds(int64_t samples, int64_t rate) {
  if (rate == 0) return 0;
  const __int128 ms = static_cast<__int128>(samples) * 1000 / rate;
  return ms > INT64_MAX ? INT64_MAX : ms < INT64_MIN ? INT64_MIN : static_cast<int64_t>(ms);
}
