// The audio codec layer: format blocks, the choice of codec by tag, the conversion
// streams, and the one-sample-per-byte or per-word codecs (A-law, u-law, float).
#include "media/platform/audio_codec.h"

#include <array>
#include <cmath>
#include <cstring>
#include <new>

#include "media/platform/audio_codec_internal.h"

namespace plat {

// Owns the codec chosen at open. `converted` lets a start flag restart the codec only after a
// conversion has already run.
struct AudioCodecStream {
  std::unique_ptr<codec::Codec> codec;
  bool converted = false;  // a conversion has run since the stream started
};

namespace codec {

bool BlockCodec::Convert(const uint8_t* source, size_t sourceBytes, uint8_t* output, size_t outputBytes,
                         size_t* sourceUsed, size_t* outputMade) {
  // Takes as many blocks as both buffers hold whole. Example: 36-byte source blocks giving 130
  // bytes each, with 100 source bytes and a 200-byte output, makes 2 source blocks but 1 output
  // block, so it uses 36 bytes and makes 130; the trailing bytes wait for the caller's next call.
  size_t blocks = sourceBytes / blockBytes_;
  if (outputBytes / outputBytes_ < blocks) blocks = outputBytes / outputBytes_;
  for (size_t i = 0; i < blocks; ++i) DecodeBlock(source + i * blockBytes_, output + i * outputBytes_);
  *sourceUsed = blocks * blockBytes_;
  *outputMade = blocks * outputBytes_;
  return true;
}

int64_t BlockCodec::OutputSize(int64_t sourceBytes) const {
  // Counts only whole source blocks. Example: float stereo (8 bytes in, 4 out), 100 bytes gives 12
  // blocks, or 48 bytes.
  if (sourceBytes <= 0) return 0;
  return sourceBytes / static_cast<int64_t>(blockBytes_) * static_cast<int64_t>(outputBytes_);
}

namespace {

// The G.711 expansions to 16 bits: A-law's segments start at 8 and 0x108 and double; u-law
// keeps its bias of 0x84 until the end.
int16_t ExpandAlaw(uint8_t code) {
  // The XOR undoes A-law's inverted even bits. Example: 0xD5 becomes 0x80, which is segment 0 and
  // mantissa 0, so the value is 8; the set top bit keeps it positive.
  code ^= 0x55;
  int value = (code & 0x0F) << 4;
  const int segment = (code & 0x70) >> 4;
  if (segment == 0) {
    value += 8;
  } else {
    value += 0x108;
    // Segments 1 to 7 add 0x108 and shift by segment − 1. The largest, mantissa 15 in segment 7,
    // is 0x1F8 << 6 = 32256, which fits 16 bits.
    value <<= segment - 1;
  }
  return static_cast<int16_t>((code & 0x80) ? value : -value);
}

int16_t ExpandMulaw(uint8_t code) {
  // U-law is stored inverted. After inversion a set top bit means negative. Example: 0xFF inverts
  // to 0, giving 0x84 − 0x84 = 0; 0x00 inverts to 0xFF, giving 0x84 − (252 << 7) = −32124.
  code = static_cast<uint8_t>(~code);
  int value = ((code & 0x0F) << 3) + 0x84;
  value <<= (code & 0x70) >> 4;
  return static_cast<int16_t>((code & 0x80) ? 0x84 - value : value - 0x84);
}

// One byte per sample, expanded through a table.
class G711Codec : public BlockCodec {
 public:
  // A block is one sample frame, one byte per channel, giving 2 bytes per channel. The table is
  // filled once with every code's expansion.
  G711Codec(int channels, int16_t (*expand)(uint8_t)) : BlockCodec(channels, 2 * channels), channels_(channels) {
    for (int i = 0; i < 256; ++i) table_[i] = expand(static_cast<uint8_t>(i));
  }

 protected:
  void DecodeBlock(const uint8_t* block, uint8_t* output) override {
    for (int c = 0; c < channels_; ++c) PutLe16(output + 2 * c, table_[block[c]]);
  }

 private:
  int channels_;
  std::array<int16_t, 256> table_;
};

// 32-bit IEEE samples scaled by 32768, rounded to nearest and clipped to 16 bits; a NaN
// is silence.
class FloatCodec : public BlockCodec {
 public:
  // One frame per block: 4 input bytes and 2 output bytes per channel.
  explicit FloatCodec(int channels) : BlockCodec(4 * channels, 2 * channels), channels_(channels) {}

 protected:
  void DecodeBlock(const uint8_t* block, uint8_t* output) override {
    for (int c = 0; c < channels_; ++c) {
      const uint32_t bits = Le32(block + 4 * c);
      float x;
      std::memcpy(&x, &bits, sizeof x);
      const float scaled = x * 32768.0f;
      int v;
      // Infinities fall into the two clip branches. A NaN fails every comparison, including
      // `scaled == scaled`, and becomes 0. Example: 0.5f scales to 16384.
      if (scaled >= 32767.0f) {
        v = 32767;
      } else if (scaled <= -32768.0f) {
        v = -32768;
      } else if (scaled == scaled) {
        v = static_cast<int>(std::lrintf(scaled));
      } else {
        v = 0;
      }
      PutLe16(output + 2 * c, v);
    }
  }

 private:
  int channels_;
};

bool ReadFormat(const uint8_t* block, size_t size, SourceFormat* f) {
  // Needing 18 bytes first keeps `size - kAudioFormatBytes` from wrapping in the extra-size check
  // below.
  if (block == nullptr || size < kAudioFormatBytes) return false;
  f->tag = Le16(block);
  f->channels = Le16(block + 2);
  f->rate = Le32(block + 4);
  f->averageBytes = Le32(block + 8);
  f->blockAlign = Le16(block + 12);
  f->bits = Le16(block + 14);
  f->extraSize = Le16(block + 16);
  f->extra = block + kAudioFormatBytes;
  // The extra bytes must lie in the block; every codec takes one or two channels.
  if (f->extraSize > size - kAudioFormatBytes) return false;
  return f->channels >= 1 && f->channels <= 2 && f->rate >= 1 && f->blockAlign >= 1;
}

// These codecs read one frame per block, so the block align must be exactly one frame.
bool G711FormatFits(const SourceFormat& f) { return f.bits == 8 && f.blockAlign == f.channels; }
bool FloatFormatFits(const SourceFormat& f) { return f.bits == 32 && f.blockAlign == 4 * f.channels; }

bool FormatFits(const SourceFormat& f) {
  switch (f.tag) {
    case kAudioTagMsAdpcm: return MsAdpcmFormatFits(f);
    case kAudioTagFloat: return FloatFormatFits(f);
    case kAudioTagAlaw:
    case kAudioTagMulaw: return G711FormatFits(f);
    case kAudioTagImaAdpcm: return ImaAdpcmFormatFits(f);
    case kAudioTagMpegLayer3: return MpegFormatFits(f);
    default: return false;
  }
}

std::unique_ptr<Codec> MakeCodec(const SourceFormat& f) {
  // Checking first means every Make function gets a checked format. A failed nothrow allocation
  // also returns null.
  if (!FormatFits(f)) return nullptr;
  switch (f.tag) {
    case kAudioTagMsAdpcm: return MakeMsAdpcmCodec(f);
    case kAudioTagFloat: return std::unique_ptr<Codec>(new (std::nothrow) FloatCodec(f.channels));
    case kAudioTagAlaw: return std::unique_ptr<Codec>(new (std::nothrow) G711Codec(f.channels, &ExpandAlaw));
    case kAudioTagMulaw: return std::unique_ptr<Codec>(new (std::nothrow) G711Codec(f.channels, &ExpandMulaw));
    case kAudioTagImaAdpcm: return MakeImaAdpcmCodec(f);
    case kAudioTagMpegLayer3: return MakeMpegCodec(f);
    default: return nullptr;
  }
}

void WritePcmFormat(const SourceFormat& f, uint8_t* pcm) {
  // Example: 44100 Hz stereo gives block align 4 and 176400 average bytes, with 16 bits and no
  // extra bytes.
  const uint32_t blockAlign = 2u * f.channels;
  const uint32_t average = f.rate * blockAlign;  // rates above 2^30 do not reach here
  PutLe16(pcm, kAudioTagPcm);
  PutLe16(pcm + 2, f.channels);
  for (int i = 0; i < 4; ++i) pcm[4 + i] = static_cast<uint8_t>(f.rate >> (8 * i));
  for (int i = 0; i < 4; ++i) pcm[8 + i] = static_cast<uint8_t>(average >> (8 * i));
  PutLe16(pcm + 12, static_cast<int>(blockAlign));
  PutLe16(pcm + 14, 16);
  PutLe16(pcm + 16, 0);
}

}  // namespace
}  // namespace codec

size_t AudioCodecMaxFormatSize() { return codec::kMsAdpcmStandardFormatBytes; }

bool SuggestAudioCodecPcm(const uint8_t* source, size_t sourceSize, uint8_t* pcm) {
  codec::SourceFormat f;
  // The PCM block's average is rate x block align in 32 bits.
  if (!codec::ReadFormat(source, sourceSize, &f) || f.rate > 0x3FFFFFFFu / 4 || !codec::FormatFits(f)) return false;
  codec::WritePcmFormat(f, pcm);
  return true;
}

AudioCodecStream* OpenAudioCodecStream(const uint8_t* source, size_t sourceSize, const uint8_t* pcm) {
  codec::SourceFormat f;
  if (!codec::ReadFormat(source, sourceSize, &f) || f.rate > 0x3FFFFFFFu / 4 || pcm == nullptr) return nullptr;
  // The codecs give only the format they suggest.
  uint8_t suggested[kAudioFormatBytes];
  if (!codec::FormatFits(f)) return nullptr;
  codec::WritePcmFormat(f, suggested);
  // Only a byte-for-byte match with the suggested PCM block is accepted. Any other target format
  // is refused.
  if (std::memcmp(suggested, pcm, kAudioFormatBytes) != 0) return nullptr;
  auto* stream = new (std::nothrow) AudioCodecStream;
  if (stream == nullptr) return nullptr;
  stream->codec = codec::MakeCodec(f);
  // A codec that cannot be made, through a bad format or a failed allocation, frees the stream and
  // returns null.
  if (stream->codec == nullptr) {
    delete stream;
    return nullptr;
  }
  return stream;
}

void CloseAudioCodecStream(AudioCodecStream* stream) { delete stream; }

int64_t AudioCodecOutputSize(const AudioCodecStream* stream, int64_t sourceBytes) {
  // A null stream counts as 0 bytes.
  return stream != nullptr ? stream->codec->OutputSize(sourceBytes) : 0;
}

bool ConvertAudioCodecStream(AudioCodecStream* stream, const uint8_t* source, size_t sourceBytes, uint8_t* output,
                             size_t outputBytes, int flags, size_t* sourceUsed, size_t* outputMade) {
  *sourceUsed = 0;
  *outputMade = 0;
  // The outputs are zeroed before the checks, so a refused call reports nothing taken or given. A
  // null buffer is accepted only with a length of 0.
  if (stream == nullptr || (source == nullptr && sourceBytes != 0) || (output == nullptr && outputBytes != 0)) {
    return false;
  }
  // The first conversion of a new stream needs no restart. Setting `converted` makes any later
  // start flag restart the codec. The end flag is not examined.
  if ((flags & kAudioConvertStart) != 0 && stream->converted) stream->codec->Restart();
  stream->converted = true;
  return stream->codec->Convert(source, sourceBytes, output, outputBytes, sourceUsed, outputMade);
}

}  // namespace plat
