// Sound decoding from memory: 10 seconds of stereo 44.1 kHz Ogg Vorbis through the decoder
// state beside vorbisfile's ov_read alone, and the same length of MP3 through the audio
// codec layer (and through the whole decoder, and through the filter graph) beside
// libmpg123 alone. Bytes processed are PCM bytes.
#include <benchmark/benchmark.h>
#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <cstring>
#include <vector>

#include "media/core/memory.h"
#include "media/core/stream.h"
#include "media/platform/audio_codec.h"
#include "media/sound/mp3_frame_walk.h"
#include "media/sound/mp3_graph_filters.h"
#include "media/sound/sound_decoder.h"
#include "media/sound/tests/fixtures/sound_fixtures.h"

namespace {

using sndfix::Bytes;

constexpr int kRate = 44100;
constexpr int kSeconds = 10;

const Bytes& Vorbis() {
  static const Bytes file = sndfix::VorbisEncode(kRate, 2, sndfix::Signal(kRate * kSeconds, 2), 1, 0.4f);
  return file;
}

const Bytes& Mp3() {
  static const Bytes file = sndfix::LameEncode(kRate, 2, 128, sndfix::Signal(kRate * kSeconds, 2), true);
  return file;
}

// Reads a whole sound through the decoder state in blocks of 4096 bytes (as the stream
// ring is filled); the PCM bytes.
int64_t DecodeThroughState(const Bytes& file) {
  MemoryStreamRecord* record = CreateMemoryStream(file.data(), file.size());
  const StreamDescriptor stream{*GetMemoryStreamFunctions(), reinterpret_cast<uintptr_t>(record)};
  SoundDecoderState state{};
  int64_t total = 0;
  if (SelectSoundDecoder(&stream, &state) == 0) {
    uint8_t buffer[4096];
    for (int64_t got; (got = ReadSoundDecoderPcm(&state, buffer, sizeof buffer)) > 0;) total += got;
    CloseSoundDecoder(&state);
  }
  CloseMemoryStream(record);
  return total;
}

void BM_OggVorbisThroughDecoder(benchmark::State& state) {
  int64_t bytes = 0;
  for (auto _ : state) bytes += DecodeThroughState(Vorbis());
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_OggVorbisThroughDecoder)->Unit(benchmark::kMillisecond);

struct MemorySource {
  const Bytes* bytes;
  size_t position;
};
size_t SourceRead(void* buffer, size_t size, size_t count, void* source) {
  auto* m = static_cast<MemorySource*>(source);
  const size_t n = std::min(size * count, m->bytes->size() - m->position);
  std::memcpy(buffer, m->bytes->data() + m->position, n);
  m->position += n;
  return size ? n / size : 0;
}
int SourceSeek(void* source, ogg_int64_t offset, int whence) {
  auto* m = static_cast<MemorySource*>(source);
  const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(m->position) : int64_t(m->bytes->size());
  if (base + offset < 0 || base + offset > int64_t(m->bytes->size())) return -1;
  m->position = size_t(base + offset);
  return 0;
}
long SourceTell(void* source) { return long(static_cast<MemorySource*>(source)->position); }

void BM_OvReadAlone(benchmark::State& state) {
  int64_t bytes = 0;
  for (auto _ : state) {
    MemorySource source{&Vorbis(), 0};
    OggVorbis_File vf;
    ov_open_callbacks(&source, &vf, nullptr, 0, {&SourceRead, &SourceSeek, nullptr, &SourceTell});
    char buffer[4096];
    int link;
    for (long got; (got = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &link)) > 0;) bytes += got;
    ov_clear(&vf);
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_OvReadAlone)->Unit(benchmark::kMillisecond);

// The MPEG data fed to the codec layer in 2048-byte chunks into a work block of 4/3 of a
// second, as the decoder does.
void BM_Mp3ThroughCodecLayer(benchmark::State& state) {
  const Bytes& file = Mp3();
  uint8_t format[30] = {};
  WriteWaveFormat(format, WaveFormatRecord{plat::kAudioTagMpegLayer3, 2, kRate, 16000, 1, 0, 12});
  uint8_t pcm[18];
  plat::SuggestAudioCodecPcm(format, sizeof format, pcm);
  std::vector<uint8_t> work(kRate * 4 * 4 / 3);
  int64_t bytes = 0;
  for (auto _ : state) {
    plat::AudioCodecStream* stream = plat::OpenAudioCodecStream(format, sizeof format, pcm);
    for (size_t at = 0;;) {
      const size_t n = std::min<size_t>(2048, file.size() - at);
      size_t used = 0, made = 0;
      plat::ConvertAudioCodecStream(stream, file.data() + at, n, work.data(), work.size(), 0, &used, &made);
      at += used;
      bytes += int64_t(made);
      if (made == 0 && n == 0) break;
    }
    plat::CloseAudioCodecStream(stream);
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_Mp3ThroughCodecLayer)->Unit(benchmark::kMillisecond);

// The whole MP3 decoder: the frame walk over the file, then the codec layer.
void BM_Mp3ThroughDecoder(benchmark::State& state) {
  int64_t bytes = 0;
  for (auto _ : state) bytes += DecodeThroughState(Mp3());
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_Mp3ThroughDecoder)->Unit(benchmark::kMillisecond);

// The same MP3 through the filter graph: the memory reader, the MPEG audio decoder and
// the sample grabber collecting the PCM in memory, as the decoder converts a file that
// the frame walk refuses.
void BM_Mp3ThroughGraph(benchmark::State& state) {
  const Bytes& file = Mp3();
  int64_t bytes = 0;
  for (auto _ : state) {
    MemoryStreamRecord* record = CreateMemoryStream(file.data(), file.size());
    SoundDecoderState s{};
    s.stream = {*GetMemoryStreamFunctions(), reinterpret_cast<uintptr_t>(record)};
    if (ConvertMp3ByGraph(&s) == 0) bytes += s.pcmSize;
    QZ_FREE(s.pcmBlock);
    CloseMemoryStream(record);
  }
  state.SetBytesProcessed(bytes);
}
// The work is on the graph's threads: the rate is taken over real time.
BENCHMARK(BM_Mp3ThroughGraph)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Mpg123Alone(benchmark::State& state) {
  const Bytes& file = Mp3();
  mpg123_init();
  std::vector<uint8_t> out(kRate * 4 * 4 / 3);
  int64_t bytes = 0;
  for (auto _ : state) {
    int error = 0;
    mpg123_handle* h = mpg123_new(nullptr, &error);
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_IGNORE_INFOFRAME, 0);
    mpg123_param(h, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
    mpg123_format_none(h);
    mpg123_format(h, kRate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    mpg123_open_feed(h);
    mpg123_feed(h, file.data(), file.size());
    for (;;) {
      size_t done = 0;
      const int r = mpg123_read(h, out.data(), out.size(), &done);
      bytes += int64_t(done);
      if (r == MPG123_NEW_FORMAT) continue;
      if (r != MPG123_OK || done == 0) break;
    }
    mpg123_delete(h);
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_Mpg123Alone)->Unit(benchmark::kMillisecond);

}  // namespace
