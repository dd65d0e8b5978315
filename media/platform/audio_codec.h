// Audio codecs standing in for the platform's compression manager: compressed sound
// (MS ADPCM, IMA ADPCM, A-law, u-law, 32-bit float, MPEG audio) converted to 16-bit PCM.
//
// Formats travel as the sound files hold them: a format block of 18 little-endian bytes
// (tag, channels, rate, average bytes a second, block align, bits, extra size) followed by
// the extra bytes. A conversion stream takes whole source blocks and gives PCM; a stream
// is reopened by closing it and opening a new one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

inline constexpr size_t kAudioFormatBytes = 18;

inline constexpr uint16_t kAudioTagPcm = 1;
inline constexpr uint16_t kAudioTagMsAdpcm = 2;
inline constexpr uint16_t kAudioTagFloat = 3;
inline constexpr uint16_t kAudioTagAlaw = 6;
inline constexpr uint16_t kAudioTagMulaw = 7;
inline constexpr uint16_t kAudioTagImaAdpcm = 0x11;
inline constexpr uint16_t kAudioTagMpegLayer3 = 0x55;

// Conversion flags: the first conversion of a stream's data (the codec starts afresh),
// and the last (nothing is held back; no codec here holds any).
inline constexpr int kAudioConvertStart = 1;
inline constexpr int kAudioConvertEnd = 2;

struct AudioCodecStream;

// The largest format block a codec here reads or writes.
size_t AudioCodecMaxFormatSize();

// Writes the 18-byte PCM format that a conversion of `source` (a format block of
// `sourceSize` bytes) gives: 16-bit samples at the source's rate and channels. False,
// with nothing written, when no codec here converts that format: other tags, PCM itself,
// and fields the codec cannot take.
bool SuggestAudioCodecPcm(const uint8_t* source, size_t sourceSize, uint8_t* pcm);

// A conversion stream from `source` to `pcm` (as suggested), or null when refused.
AudioCodecStream* OpenAudioCodecStream(const uint8_t* source, size_t sourceSize, const uint8_t* pcm);
void CloseAudioCodecStream(AudioCodecStream* stream);

// The PCM bytes that `sourceBytes` of source data give, counting whole source blocks;
// for MPEG audio, whose frames vary, an estimate from the two average rates.
int64_t AudioCodecOutputSize(const AudioCodecStream* stream, int64_t sourceBytes);

// Converts the whole source blocks of `source` that fit, and whose PCM fits `output`, in
// whole sample frames. `sourceUsed` and `outputMade` report what was taken and given.
// MPEG audio takes every byte it is given and decodes every frame that completes; PCM
// that does not fit waits in the stream and comes first at the next call. False when the
// stream is unusable.
bool ConvertAudioCodecStream(AudioCodecStream* stream, const uint8_t* source, size_t sourceBytes, uint8_t* output,
                             size_t outputBytes, int flags, size_t* sourceUsed, size_t* outputMade);

}  // namespace plat
