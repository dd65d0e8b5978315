// Sound decoders: every sound, whole or streamed, is read through one decoder state that
// turns a sound file image, read through a stream, into PCM of a known format.
//
// The decoders are tried in a fixed order: plain WAV, compressed WAV through the audio
// codec layer, Ogg Vorbis, MP3 through the audio codec layer, MP3 through a filter graph.
// The first that accepts the file wins.
//
// A state refers to itself while it is open (the Ogg Vorbis callbacks hold its address):
// it stays where it was opened until it is closed.
#pragma once

#include <cstdint>

#include "media/core/stream.h"
#include "media/sound/wave_format.h"

namespace plat {
struct AudioCodecStream;
}
struct OggVorbisFileState;

enum SoundDecoderKind : int32_t {
  kSoundDecoderWav = 0,
  kSoundDecoderAcm = 1,  // compressed WAV and MP3 through the audio codec layer
  kSoundDecoderOggVorbis = 2,
  kSoundDecoderGraphPcm = 3,  // PCM that a filter graph made in memory
};

struct SoundDecoderState {
  int32_t open;       // 1 open
  int32_t kind;       // SoundDecoderKind
  int32_t endOfData;  // the data are used up; reads give 0
  StreamDescriptor stream;
  // WAV: the data chunk (its size no larger than the bytes present).
  int64_t dataOffset;
  int64_t dataSize;
  WaveFormatRecord format;  // the PCM given

  // Audio codec layer: the source format block and the source data in memory; the output
  // stream and a look-ahead stream that runs toward the prefetch target, each with the
  // source bytes it has taken and the PCM bytes it has made.
  uint8_t* sourceFormat;
  int32_t sourceFormatSize;
  plat::AudioCodecStream* outputStream;
  plat::AudioCodecStream* lookAheadStream;
  uint8_t* sourceData;
  int64_t sourceSize;
  int64_t outputSourceOffset;
  int64_t outputPosition;
  int64_t lookAheadSourceOffset;
  int64_t lookAheadPosition;
  uint8_t* lookAheadBlock;  // the second work block, made on the look-ahead's first use
  int64_t sampleCount;      // samples of the whole sound when known (MP3), else -1
  int32_t chunkBytes;       // source bytes of one conversion

  // Ogg Vorbis.
  OggVorbisFileState* vorbis;
  int32_t vorbisOpen;

  // Filter-graph PCM.
  uint8_t* pcmBlock;
  int64_t pcmCapacity;
  int64_t pcmSize;
  int64_t pcmReadPosition;

  // The PCM work block: its size (the decode unit), the bytes in it and those given.
  uint8_t* work;
  int32_t workSize;
  int32_t workFilled;
  int32_t workGiven;
  int64_t position;        // bytes of PCM given since sample 0
  int64_t prefetchTarget;  // output byte the look-ahead runs to; 0 = none
  int32_t vorbisfileCopySelector;
};

// Which vorbisfile instance a state opened from now on uses (a movie's sound sets 1 while
// it loads). There is one here; the states are independent of each other whatever it says.
extern int g_vorbisfileCopySelector;
// Bytes per sample of Ogg Vorbis PCM: 2 (set when the sound system starts), or 1.
extern int g_oggSampleWidth;

// 0 with the state open, or -1 with nothing open. The stream stays the caller's.
int SelectSoundDecoder(const StreamDescriptor* stream, SoundDecoderState* state);
// Frees what the state holds (never the caller's stream); -1 when not open.
int CloseSoundDecoder(SoundDecoderState* state);
// Bytes given (0 at the end of the data), -1 when not open.
int64_t ReadSoundDecoderPcm(SoundDecoderState* state, void* buffer, int64_t n);
// Moves the output to a sample; nothing changes for a move of under 16 bytes. 0, -1 when
// not open.
int SeekSoundDecoder(SoundDecoderState* state, int64_t sample);
int GetSoundDecoderFormat(const SoundDecoderState* state, WaveFormatRecord* format);
// The PCM bytes of the whole sound; 0 when not open.
int64_t GetSoundDecoderPcmBytes(SoundDecoderState* state);
// The whole PCM in a new tracked block: every byte the decoder gives, whatever size it
// told beforehand, and `size` the bytes given. -1 when it cannot be allocated or would
// pass 2 GB; kSoundDecodeGaveNothing when a decoder gives no PCM at all, a file it could
// not convert (a plain WAV gives its data chunk, empty or not).
inline constexpr int kSoundDecodeGaveNothing = -2;
int DecodeSoundToMemory(SoundDecoderState* state, WaveFormatRecord* format, void** block, int64_t* size);

// A WAV image (RIFF header, the format in `formatSize` bytes, the PCM) in a new tracked
// block; -1 with a log line when it cannot be allocated.
int BuildWavImageInMemory(void** block, int64_t* size, const WaveFormatRecord* format, int formatSize,
                          const void* pcm, int64_t pcmSize);
// A whole file, or a whole stream from its start, in a new tracked block; -1 with a log
// line when the file does not open or memory runs out.
int ReadWholeFileToMemory(const char* name, void** block, int64_t* size);
int ReadWholeStreamToMemory(const StreamDescriptor* stream, void** block, int64_t* size);
// samples x 1000 / rate without overflow; 0 at a rate of 0.
int64_t SamplesToMilliseconds(int64_t samples, int64_t rate);

// Ogg Vorbis decoder glue: kind 2 of SelectSoundDecoder.
int OpenOggVorbisStream(SoundDecoderState* state);
int64_t GetOggVorbisPcmBytes(SoundDecoderState* state);
// Decodes the next block into the work block; 0, or -1 when nothing more comes.
int ReadOggVorbisPcm(SoundDecoderState* state);
int SeekOggVorbisStream(SoundDecoderState* state, int64_t sample);
int CloseOggVorbisStream(SoundDecoderState* state);

// The last decoder: MP3 through a filter graph into PCM in memory (kind 3); 0 or -1.
int ConvertMp3ByGraph(SoundDecoderState* state);
