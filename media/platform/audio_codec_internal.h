// The codecs behind the audio codec layer: one class per family, made from a checked
// source format. Block codecs convert whole source blocks into a fixed number of PCM
// bytes each; MPEG audio goes through libmpg123 (audio_codec_mp3.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace plat::codec {

// A source format block read field by field; `extra` points into the caller's block.
struct SourceFormat {
  uint16_t tag;
  uint16_t channels;
  uint32_t rate;
  uint32_t averageBytes;
  uint16_t blockAlign;
  uint16_t bits;
  uint16_t extraSize;
  const uint8_t* extra;
};

inline uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline void PutLe16(uint8_t* p, int v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline int ClampSample(int64_t v) { return v > 32767 ? 32767 : v < -32768 ? -32768 : static_cast<int>(v); }

class Codec {
 public:
  virtual ~Codec() = default;
  // Forgets everything of earlier data (a conversion with the start flag).
  virtual void Restart() {}
  virtual bool Convert(const uint8_t* source, size_t sourceBytes, uint8_t* output, size_t outputBytes,
                       size_t* sourceUsed, size_t* outputMade) = 0;
  virtual int64_t OutputSize(int64_t sourceBytes) const = 0;
};

// A codec whose every source block decodes on its own into the same number of bytes.
class BlockCodec : public Codec {
 public:
  BlockCodec(size_t blockBytes, size_t outputBytes) : blockBytes_(blockBytes), outputBytes_(outputBytes) {}
  bool Convert(const uint8_t* source, size_t sourceBytes, uint8_t* output, size_t outputBytes, size_t* sourceUsed,
               size_t* outputMade) override;
  int64_t OutputSize(int64_t sourceBytes) const override;

 protected:
  // Decodes one block into outputBytes_ bytes of little-endian 16-bit PCM.
  virtual void DecodeBlock(const uint8_t* block, uint8_t* output) = 0;

 private:
  size_t blockBytes_;
  size_t outputBytes_;
};

// Each maker answers null when the format's fields do not suit the codec.
std::unique_ptr<Codec> MakeImaAdpcmCodec(const SourceFormat& f);
std::unique_ptr<Codec> MakeMsAdpcmCodec(const SourceFormat& f);
std::unique_ptr<Codec> MakeMpegCodec(const SourceFormat& f);
// The same checks as the makers, without making anything.
bool ImaAdpcmFormatFits(const SourceFormat& f);
bool MsAdpcmFormatFits(const SourceFormat& f);
bool MpegFormatFits(const SourceFormat& f);

// MS ADPCM: the format block of the common seven coefficient pairs, the widest format
// the codecs write (18 + 4 + 7 x 4 bytes).
inline constexpr size_t kMsAdpcmStandardFormatBytes = 18 + 4 + 7 * 4;

}  // namespace plat::codec
