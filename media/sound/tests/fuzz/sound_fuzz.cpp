/*
 * Implements the fuzz entry points named by the drivers, and a runner that replays corpus files
 * through them. Each entry builds its subject over the input: a memory-stream decoder, sound
 * handles on the manual device, an MP3 frame walk or an audio codec stream. It then drives that
 * subject with seeded, uneven sizes and aborts through `Breach` when an answer leaves its bounds.
 * The decoder and handle entries compare the tracked live block count before and after, so any
 * leak aborts. A return of 0 marks the input as taken, and `RunSoundFuzzCorpus` counts those.
 */
#include "media/sound/tests/fuzz/sound_fuzz.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/core/memory.h"
#include "media/core/stream.h"
#include "media/platform/audio_codec.h"
#include "media/platform/clock.h"
#include "media/sound/mp3_frame_walk.h"
#include "media/sound/sound_api.h"
#include "media/sound/sound_decoder.h"
#include "media/sound/sound_device_choice.h"
#include "media/sound/sound_system.h"
#include "media/sound/sound_system_state.h"

namespace {

// Inputs are read this far at most, and decoded to memory only when they claim no more.
constexpr int64_t kReadLimit = 1 << 20;
// The whole-sound decode to memory is tried only when the reported PCM size is at most 8 MiB.
constexpr int64_t kDecodeLimit = 8 << 20;

[[noreturn]] void Breach(const char* what) {
  std::fprintf(stderr, "sound fuzz: %s\n", what);
  std::abort();
}

// Reads up to `limit` bytes in uneven pieces; checks every answer.
int64_t ReadSome(SoundDecoderState* state, int64_t limit, uint32_t seed) {
  // Static, so that the 70000-byte buffer is not placed on the stack; the function is therefore
  // not reentrant.
  static uint8_t buffer[70000];
  int64_t total = 0;
  while (total < limit) {
    seed = seed * 1103515245u + 12345u;
    // A linear congruential step picks each read size from 1 to 70000 bytes, so the same seed
    // always repeats the same pattern.
    const int64_t want = 1 + (seed >> 8) % sizeof buffer;
    const int64_t before = state->position;
    const int64_t got = ReadSoundDecoderPcm(state, buffer, want);
    if (got < 0 || got > want) Breach("a read gave more than asked, or failed on an open state");
    // Every read must advance `position` by exactly the bytes it returned, and the work block
    // counters must stay ordered: given ≤ filled ≤ size.
    if (state->position != before + got) Breach("the output position does not follow the bytes given");
    if (state->workGiven > state->workFilled || state->workFilled > state->workSize) Breach("work block counts");
    if (got == 0) break;
    total += got;
  }
  return total;
}

// Only 16-bit or 8-bit PCM with one or two channels and consistent block and byte rates passes.
// This also makes `blockAlign` at least 1 for the divisions that follow.
void CheckFormat(const WaveFormatRecord& f) {
  if (f.formatTag != 1 || f.channels < 1 || f.channels > 2 || (f.bitsPerSample != 8 && f.bitsPerSample != 16) ||
      f.blockAlign != f.channels * f.bitsPerSample / 8 || f.samplesPerSec < 1 ||
      f.avgBytesPerSec != f.samplesPerSec * f.blockAlign) {
    Breach("a decoder gave a format the sound device does not play");
  }
}

}  // namespace

// Returns the selection result. A state that was refused must not be left open, and an accepted
// one must be closed and must free every tracked block.
int FuzzSoundDecoder(const uint8_t* data, size_t size) {
  const int live = GetTrackedLiveCount();
  MemoryStreamRecord* record = CreateMemoryStream(data, size);
  if (record == nullptr) return -1;
  const StreamDescriptor stream{*GetMemoryStreamFunctions(), reinterpret_cast<uintptr_t>(record)};
  SoundDecoderState state{};
  const int result = SelectSoundDecoder(&stream, &state);
  if (result == 0) {
    WaveFormatRecord f;
    if (GetSoundDecoderFormat(&state, &f) != 0 || state.open != 1) Breach("an accepted state is not open");
    CheckFormat(f);
    const int64_t total = GetSoundDecoderPcmBytes(&state);
    if (total < 0) Breach("negative PCM size");
    // Seek targets are in sample frames. For example, a total of 4000 bytes with `blockAlign` 4
    // gives 1000 samples, and the first seek goes to 500.
    const int64_t samples = total / f.blockAlign;
    ReadSome(&state, kReadLimit, 1);
    SeekSoundDecoder(&state, samples / 2);
    ReadSome(&state, 50000, 2);
    // A loop start a quarter in: the look-ahead runs toward it while the output plays,
    // and the jump back to it takes over the look-ahead.
    state.prefetchTarget = samples / 4 * f.blockAlign;
    SeekSoundDecoder(&state, 0);
    ReadSome(&state, std::min(total, kReadLimit), 3);
    SeekSoundDecoder(&state, samples / 4);
    ReadSome(&state, 50000, 4);
    // A seek past the end, followed by a short read, checks that reads there still keep the
    // position rules.
    SeekSoundDecoder(&state, samples + 100);
    ReadSome(&state, 1000, 5);
    if (total <= kDecodeLimit) {
      void* block = nullptr;
      int64_t decoded = -1;
      if (DecodeSoundToMemory(&state, &f, &block, &decoded) == 0) {
        // The size is that of what the decoder gave, which may pass its estimate; a
        // decoder that gives nothing fails.
        if (decoded < 0 || (decoded == 0 && state.kind != kSoundDecoderWav)) Breach("an empty sound decoded");
        // The decoded size must fit in 32 bits even when it passes the decoder's estimate.
        if (decoded > INT32_MAX) Breach("a decoded sound past 32 bits");
        QZ_FREE(block);
      }
    }
    if (CloseSoundDecoder(&state) != 0) Breach("close failed");
  } else if (state.open != 0) {
    Breach("a refused state is open");
  }
  CloseMemoryStream(record);
  if (GetTrackedLiveCount() != live) Breach("tracked blocks left behind");
  return result;
}

namespace {

// The sound system on the manual device, started once; its thread is stopped, so that
// the refills run only in step with the rendering.
bool StartManualSound() {
  // The static initializer runs once, so later calls return the first answer, even when that
  // answer was false.
  static const bool started = [] {
    SelectSoundDevice(kSoundDeviceManual);
    if (InitSoundSystem() != 0) return false;
    // Asks the sound thread to stop and waits in 1 ms sleeps until it reports itself stopped.
    g_soundThreadStop.store(kSoundThreadStopRequested);
    while (g_soundThreadStop.load() != kSoundThreadStopped) plat::Sleep(1);
    return true;
  }();
  return started;
}

// Renders `frames` frames in 30 ms steps, a refill after each.
void Pump(int frames) {
  static int16_t mix[2 * 1323];
  // Each step renders at most 1323 frames; with room for two samples per frame, the buffer fits a
  // two-channel step. 22050 frames take 17 steps, the last one 882 frames.
  for (; frames > 0; frames -= 1323) {
    RenderManualSound(mix, std::min(frames, 1323));
    // The refill runs under `g_soundLock`, the same lock the stopped thread would have taken.
    plat::CriticalSectionGuard hold(g_soundLock);
    UpdateActiveStreamSounds();
  }
}

}  // namespace

int FuzzSoundHandles(const uint8_t* data, size_t size) {
  if (!StartManualSound()) Breach("the sound system did not start");
  const int live = GetTrackedLiveCount();
  int result = -1;
  // The same input is loaded under load modes 0 and 2. The result becomes 0 if either mode gives a
  // handle.
  for (int mode : {0, 2}) {
    SetSoundLoadMode(mode);
    const int h = LoadSoundFromMemory(data, size, 2, -1);
    if (h == -1) continue;
    result = 0;
    const int samples = GetSoundLengthSamples(h);
    const int ms = GetSoundLengthMs(h);
    if (samples < 0 || ms < 0) Breach("a loaded sound has no length");
    // A loop position halfway in must be accepted whenever the sound has any samples.
    if (samples > 0 && SetSoundLoopPosition(samples / 2, h) != 0) Breach("a loop position inside the sound was refused");
    if (PlaySoundHandle(h, kSoundPlayLoop, 1) != 0) Breach("a loaded sound did not play");
    Pump(22050);
    const int position = GetSoundPlayPositionMs(h);
    // After about a second of looped play, the reported position must still lie within the sound's
    // length in milliseconds.
    if (position < 0 || position > ms) Breach("the position played lies outside the sound");
    if (PlaySoundHandle(h, kSoundPlayBack, 1) != 0) Breach("a loaded sound did not play again");
    Pump(22050);
    if (DeleteSound(h) != 0) Breach("the delete failed");
  }
  if (GetTrackedLiveCount() != live) Breach("tracked blocks left behind");
  return result;
}

int FuzzMp3Walk(const uint8_t* data, size_t size) {
  Mp3Walk walk;
  const int result = WalkMp3Frames(data, int64_t(size), &walk);
  if (result == 0) {
    // A walk that succeeds must keep `dataStart` ≤ `firstFrame` < `dataEnd` ≤ the input size, and
    // must find at least one frame. It must also count at least 384 samples per frame.
    if (walk.dataStart < 0 || walk.dataStart > walk.firstFrame || walk.firstFrame >= walk.dataEnd ||
        walk.dataEnd > int64_t(size) || walk.frameCount < 1 || walk.sampleCount < 384 * walk.frameCount ||
        walk.first.frameBytes < 1) {
      Breach("walk answer out of its bounds");
    }
  }
  return result;
}

int FuzzAudioCodec(const uint8_t* data, size_t size) {
  // The input is a format block size byte, the block, then the source data. For example, a first
  // byte of 18 needs at least 19 bytes.
  if (size < 1 || size_t(data[0]) + 1 > size) return -1;
  const uint8_t* format = data + 1;
  const size_t formatSize = data[0];
  uint8_t pcm[plat::kAudioFormatBytes];
  if (!plat::SuggestAudioCodecPcm(format, formatSize, pcm)) return -1;
  // Reads the suggested PCM format in the wave-format layout: the tag at 0, `blockAlign` at 12 and
  // the bits per sample at 14.
  const int blockAlign = pcm[12] | pcm[13] << 8;
  if (pcm[0] != 1 || pcm[14] != 16 || (blockAlign != 2 && blockAlign != 4)) Breach("suggested a format not 16-bit PCM");
  plat::AudioCodecStream* stream = plat::OpenAudioCodecStream(format, formatSize, pcm);
  if (stream == nullptr) return -1;
  const bool mpeg = (format[0] | format[1] << 8) == plat::kAudioTagMpegLayer3;
  static uint8_t output[1 << 18];
  const uint8_t* source = format + formatSize;
  size_t left = size - 1 - formatSize;
  uint32_t seed = uint32_t(size);
  int64_t made = 0;
  // Bounded to 10000 rounds and 8 MiB of output, so a codec that keeps producing cannot run
  // forever.
  for (int round = 0; round < 10000 && made < (int64_t(8) << 20); ++round) {
    seed = seed * 1103515245u + 12345u;
    const size_t n = std::min<size_t>(left, 1 + (seed >> 8) % 5000);
    // The output room varies from 0 to 262143 bytes, so conversions limited by output space are
    // exercised too.
    const size_t room = (seed >> 4) % sizeof output;
    size_t used = 0, got = 0;
    // The start flag goes only on the first call, and the end flag on the piece that takes the
    // rest of the source.
    const int flags = (round == 0 ? plat::kAudioConvertStart : 0) | (n == left ? plat::kAudioConvertEnd : 0);
    if (!plat::ConvertAudioCodecStream(stream, source, n, output, room, flags, &used, &got)) break;
    if (used > n || got > room || got % size_t(blockAlign) != 0) Breach("a conversion passed its blocks");
    // For codecs other than MPEG, the output must equal the size the codec predicts for the bytes
    // it consumed.
    if (!mpeg && int64_t(got) != plat::AudioCodecOutputSize(stream, int64_t(used))) Breach("block output size");
    source += used;
    left -= used;
    made += int64_t(got);
    // The loop stops when a call makes no progress. For MPEG it keeps going while source bytes
    // remain, within the round and output bounds.
    if (used == 0 && got == 0 && (left == 0 || !mpeg)) break;
  }
  plat::CloseAudioCodecStream(stream);
  return 0;
}

// Directories given as arguments are walked recursively. Each file is run whole, cut short and
// with single bytes damaged, and the inputs the entry took are counted.
int RunSoundFuzzCorpus(const char* name, int (*input)(const uint8_t*, size_t), int argc, char** argv) {
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path path(argv[i]);
    if (std::filesystem::is_directory(path)) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
    } else {
      files.push_back(path);
    }
  }
  // Sorting fixes the run order whatever order the directory listing gives.
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::fprintf(stderr, "%s: no input files\n", name);
    return 1;
  }
  size_t inputs = 0, taken = 0;
  auto run = [&](const std::string& bytes) {
    ++inputs;
    if (input(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) == 0) ++taken;
  };
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t n = bytes.size();
    run(bytes);
    // Cut short: every length through the headers, then lengths spread over the rest.
    std::vector<size_t> cuts;
    for (size_t i = 0; i < std::min<size_t>(n, 64); ++i) cuts.push_back(i);
    // Seventeenths of the length: for n = 170 the cuts are 10, 20, …, 160, which may repeat cuts
    // among the first 64.
    for (size_t k = 1; k < 17; ++k) cuts.push_back(n * k / 17);
    for (size_t cut : cuts) run(bytes.substr(0, cut));
    // One byte changed: every header byte, then bytes spread over the rest.
    std::vector<size_t> positions;
    for (size_t i = 0; i < std::min<size_t>(n, 100); ++i) positions.push_back(i);
    for (size_t k = 1; k < 17 && n > 0; ++k) positions.push_back(n * k / 17);
    for (size_t at : positions) {
      if (at >= n) continue;
      for (int change = 0; change < 3; ++change) {
        std::string damaged = bytes;
        // Three damages per position: 0xFF, 0, and the old byte plus one, which wraps as a char.
        damaged[at] = change == 0 ? char(0xFF) : change == 1 ? char(0) : char(damaged[at] + 1);
        run(damaged);
      }
    }
  }
  std::printf("%s: %zu files, %zu inputs, %zu taken\n", name, files.size(), inputs, taken);
  return 0;
}
