/*
 * Decodes the four header bytes of an MPEG audio frame into version, layer, bit rate, sample rate,
 * padding and channel mode, and derives from them the frame's length in bytes and its samples per
 * channel. The bit rate comes from one of five tables chosen by version and layer, the sample rate
 * from the version's row. MPEG-2.5 headers, which the parser refuses, are recognized separately by
 * IsMpeg25Header.
 */
#include "media/platform/mpeg_audio_header.h"

namespace plat {
namespace {

// Bit rates in kbit/s by version and layer; index 0 (free format) and 15 are refused.
constexpr int kBitRates[5][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},  // MPEG-1 layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},     // MPEG-1 layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},      // MPEG-1 layer III
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},     // MPEG-2 layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},          // MPEG-2 layers II, III
};
constexpr int kSampleRates[2][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}};

}  // namespace

bool ParseMpegAudioHeader(const uint8_t* p, MpegAudioHeader* h) {
  // A 12-bit sync is required, so the 11-bit sync of MPEG-2.5 fails here.
  if (p[0] != 0xFF || (p[1] & 0xF0) != 0xF0) return false;
  const int layerBits = (p[1] >> 1) & 3;
  const int rateIndex = p[2] >> 4;
  const int sampleIndex = (p[2] >> 2) & 3;
  if (layerBits == 0 || rateIndex == 0 || rateIndex == 15 || sampleIndex == 3) return false;
  h->version = (p[1] & 0x08) ? 1 : 2;
  h->layer = 4 - layerBits;
  const int table = h->version == 1 ? h->layer - 1 : (h->layer == 1 ? 3 : 4);
  h->bitRate = kBitRates[table][rateIndex];
  h->sampleRate = kSampleRates[h->version - 1][sampleIndex];
  h->padding = (p[2] >> 1) & 1;
  h->channels = (p[3] >> 6) == 3 ? 1 : 2;
  if (h->layer == 1) {
    h->frameBytes = (12000 * h->bitRate / h->sampleRate + h->padding) * 4;
    h->samples = 384;
  } else if (h->layer == 2 || h->version == 1) {
    // At 128 kbit/s and 44100 Hz: 144000 * 128 / 44100 = 417 after integer division, plus 1 when
    // padded.
    h->frameBytes = 144000 * h->bitRate / h->sampleRate + h->padding;
    h->samples = 1152;
  } else {
    h->frameBytes = 72000 * h->bitRate / h->sampleRate + h->padding;
    h->samples = 576;
  }
  return true;
}

bool IsMpeg25Header(const uint8_t* p) {
  return p[0] == 0xFF && (p[1] & 0xF8) == 0xE0 && ((p[1] >> 1) & 3) != 0 && (p[2] >> 4) != 0 && (p[2] >> 4) != 15 &&
         ((p[2] >> 2) & 3) != 3;
}

}  // namespace plat
