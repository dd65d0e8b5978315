// Ogg Vorbis through vorbisfile (decoder kind 2): the library reads the state's stream
// through callbacks, and decodes into the work block 4096 bytes at a time.
#include <vorbis/vorbisfile.h>

#include <cstring>

#include "media/core/memory.h"
#include "media/sound/sound_decoder.h"
#include "media/sound/sound_decoder_internal.h"

struct OggVorbisFileState {
  OggVorbis_File file;
};

namespace {

constexpr int kVorbisUnit = 4096;

const StreamDescriptor* Source(void* source) {
  return source != nullptr ? &static_cast<SoundDecoderState*>(source)->stream : nullptr;
}

size_t VorbisRead(void* buffer, size_t size, size_t count, void* source) {
  const StreamDescriptor* s = Source(source);
  return s != nullptr ? s->functions.read(buffer, size, count, s->data) : 0;
}

// vorbisfile takes any answer but 0 from a seek as a failure, and -1 from the first as a
// stream it cannot seek. The stream's offsets are 32-bit: a larger one cannot be reached.
int VorbisSeek(void* source, ogg_int64_t offset, int whence) {
  const StreamDescriptor* s = Source(source);
  if (s == nullptr || offset < INT32_MIN || offset > INT32_MAX) return -1;
  return s->functions.seek(s->data, static_cast<int32_t>(offset), whence) == 0 ? 0 : -1;
}

// The stream belongs to whoever handed it to the decoder.
int VorbisClose(void*) { return 0; }

long VorbisTell(void* source) {
  const StreamDescriptor* s = Source(source);
  return s != nullptr ? s->functions.tell(s->data) : -1;
}

int Width() { return g_oggSampleWidth == 1 ? 1 : 2; }

}  // namespace

int OpenOggVorbisStream(SoundDecoderState* state) {
  auto* vorbis = static_cast<OggVorbisFileState*>(QZ_ALLOC(sizeof(OggVorbisFileState)));
  if (vorbis == nullptr) return -1;
  const ov_callbacks callbacks = {&VorbisRead, &VorbisSeek, &VorbisClose, &VorbisTell};
  if (ov_open_callbacks(state, &vorbis->file, nullptr, 0, callbacks) != 0) {
    QZ_FREE(vorbis);
    return -1;
  }
  state->vorbis = vorbis;
  state->vorbisOpen = 1;
  const vorbis_info* info = ov_info(&vorbis->file, -1);
  const int width = Width();
  WaveFormatRecord f;
  f.formatTag = kWaveFormatPcm;
  f.channels = static_cast<uint16_t>(info != nullptr ? info->channels : 0);
  f.samplesPerSec = static_cast<uint32_t>(info != nullptr && info->rate > 0 ? info->rate : 0);
  f.blockAlign = static_cast<uint16_t>(f.channels * width);
  f.avgBytesPerSec = f.blockAlign * f.samplesPerSec;
  f.bitsPerSample = static_cast<uint16_t>(width * 8);
  f.extraSize = 0;
  // Only what the sound device plays: 1 or 2 channels at a rate it takes.
  if (info == nullptr || info->channels < 1 || info->channels > 2 || !snd::IsPlayablePcm(f)) {
    CloseOggVorbisStream(state);
    return -1;
  }
  state->format = f;
  state->workSize = kVorbisUnit;
  state->kind = kSoundDecoderOggVorbis;
  return 0;
}

int64_t GetOggVorbisPcmBytes(SoundDecoderState* state) {
  if (state->vorbisOpen == 0) return 0;
  const ogg_int64_t samples = ov_pcm_total(&state->vorbis->file, -1);
  if (samples <= 0) return 0;
  const int64_t blockAlign = state->format.blockAlign;
  return samples > INT64_MAX / blockAlign ? INT64_MAX / blockAlign * blockAlign : samples * blockAlign;
}

int ReadOggVorbisPcm(SoundDecoderState* state) {
  if (state->vorbisOpen == 0) return -1;
  const int width = state->format.bitsPerSample / 8;
  for (;;) {
    int link = 0;
    const long got = ov_read(&state->vorbis->file, reinterpret_cast<char*>(state->work), state->workSize, 0, width,
                             width != 1, &link);
    if (got > 0) {
      state->workFilled = static_cast<int32_t>(got);
      state->workGiven = 0;
      return 0;
    }
    // A hole in the data is stepped over; the end of the data and every other error end
    // the sound.
    if (got != OV_HOLE) return -1;
  }
}

int SeekOggVorbisStream(SoundDecoderState* state, int64_t sample) {
  if (state->vorbisOpen == 0) return -1;
  const int result = ov_pcm_seek(&state->vorbis->file, sample);
  state->workFilled = 0;
  state->workGiven = 0;
  state->position = state->format.blockAlign * sample;
  return result == 0 ? 0 : -1;
}

int CloseOggVorbisStream(SoundDecoderState* state) {
  if (state->vorbisOpen != 0) {
    ov_clear(&state->vorbis->file);
    QZ_FREE(state->vorbis);
  }
  state->vorbis = nullptr;
  state->vorbisOpen = 0;
  return 0;
}
