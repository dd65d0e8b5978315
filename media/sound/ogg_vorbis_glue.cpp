// Ogg Vorbis through vorbisfile (decoder kind 2): the library reads the state's stream
// through callbacks, and decodes into the work block 4096 bytes at a time.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "media/core/log.h"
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

// The setup header's fields, read as the Vorbis library reads them (least significant bit
// first); a read past the packet's end gives 0 and marks the reader failed.
class SetupReader {
 public:
  SetupReader(const unsigned char* data, long bytes) : bits_(int64_t(bytes) * 8) {
    oggpack_readinit(&buffer_, const_cast<unsigned char*>(data), bytes);
  }
  uint32_t Read(int bits) {
    if (failed_) return 0;
    const long value = oggpack_read(&buffer_, bits);
    if (value < 0) {
      failed_ = true;
      return 0;
    }
    return static_cast<uint32_t>(value);
  }
  // Steps over `bits` bits; fails when fewer are left.
  void Skip(int64_t bits) {
    if (failed_ || bits > bits_ - oggpack_bits(&buffer_)) {
      failed_ = true;
      return;
    }
    for (; bits > 0; bits -= 1 << 24) oggpack_adv(&buffer_, static_cast<int>(std::min<int64_t>(bits, 1 << 24)));
  }
  bool failed() const { return failed_; }

 private:
  oggpack_buffer buffer_;
  int64_t bits_;
  bool failed_ = false;
};

int BitsOf(uint32_t v) {
  int n = 0;
  for (; v != 0; v >>= 1) ++n;
  return n;
}

// The values of a lattice codebook: the largest r with r^dimensions <= entries.
int64_t LatticeValues(int64_t entries, int64_t dimensions) {
  if (entries < 1 || dimensions < 1) return 0;
  const auto fits = [&](int64_t r) {
    int64_t power = 1;
    for (int64_t i = 0; i < dimensions; ++i) {
      if (power > entries / r) return false;
      power *= r;
    }
    return true;
  };
  const double guess = std::floor(std::pow(double(entries), 1.0 / double(dimensions)));
  int64_t r = std::max<int64_t>(1, static_cast<int64_t>(guess));
  while (r > 1 && !fits(r)) --r;
  while (fits(r + 1)) ++r;
  return r;
}

// Whether the codeword lengths of a codebook make a whole prefix code: the lengths'
// shares of the code space (2^-length each, in units of 2^-32) fill it exactly, or the
// book has one codeword of 1 bit. The Vorbis library refuses other books only when it
// first sets up a decoder, and then keeps the half-made books, so that the next attempt
// (a seek, a further read) divides by a dimension it cleared.
class CodeSpace {
 public:
  void Add(uint32_t length, uint32_t count) {
    used_ += count;
    sum_ += uint64_t(count) << (32 - length);
    single_ = used_ == 1 && length == 1;
  }
  bool Whole() const { return used_ == 0 || single_ || sum_ == uint64_t(1) << 32; }

 private:
  uint64_t used_ = 0;
  uint64_t sum_ = 0;
  bool single_ = false;
};

// False when a setup header holds a codebook whose codeword lengths make no whole prefix
// code (CodeSpace): such a file is refused before it plays. Headers this walk does not
// understand are left to the Vorbis library, which has taken them already.
bool SetupHeaderIsSafe(const unsigned char* packet, long bytes) {
  SetupReader r(packet, bytes);
  if (r.Read(8) != 5) return true;
  for (const char c : {'v', 'o', 'r', 'b', 'i', 's'}) {
    if (r.Read(8) != uint32_t(c)) return true;
  }
  const uint32_t books = r.Read(8) + 1;
  for (uint32_t book = 0; book < books; ++book) {
    if (r.Read(24) != 0x564342) return true;
    const uint32_t dimensions = r.Read(16);
    const uint32_t entries = r.Read(24);
    CodeSpace space;
    if (r.Read(1) == 0) {
      const bool sparse = r.Read(1) != 0;
      for (uint32_t e = 0; e < entries && !r.failed(); ++e) {
        if (!sparse || r.Read(1) != 0) space.Add(r.Read(5) + 1, 1);
      }
    } else {
      // Runs of entries of one length, each length one longer than the last.
      uint32_t length = r.Read(5) + 1;
      for (uint32_t e = 0; e < entries && !r.failed(); ++length) {
        const uint32_t run = r.Read(BitsOf(entries - e));
        if (run > entries - e || (run > 0 && length > 32)) return true;
        if (run > 0) space.Add(length, run);
        e += run;
      }
    }
    const uint32_t lookup = r.Read(4);
    if (lookup == 1 || lookup == 2) {
      r.Skip(64);
      const int valueBits = int(r.Read(4)) + 1;
      r.Skip(1);
      const int64_t values = lookup == 1 ? LatticeValues(entries, dimensions) : int64_t(entries) * dimensions;
      r.Skip(values * valueBits);
    } else if (lookup != 0) {
      return true;
    }
    if (r.failed()) return true;
    if (!space.Whole()) return false;
  }
  return true;
}

// Checks the setup header of every link of an opened file, read again from the pages
// where vorbisfile found the link's headers (from the link's start to its data); the
// stream is left where vorbisfile had it. False when one is refused.
bool LinksAreSafe(SoundDecoderState* state, OggVorbis_File* file) {
  if (ov_seekable(file) == 0 || file->offsets == nullptr || file->dataoffsets == nullptr) return true;
  const StreamDescriptor& stream = state->stream;
  const int64_t back = snd::Tell(stream);
  bool safe = true;
  for (int link = 0; link < ov_streams(file) && safe; ++link) {
    const int64_t start = file->offsets[link];
    const int64_t length = file->dataoffsets[link] - start;
    if (length <= 0 || !snd::SeekTo(stream, start)) continue;
    ogg_sync_state sync;
    ogg_stream_state pages;
    ogg_sync_init(&sync);
    ogg_stream_init(&pages, static_cast<int>(ov_serialnumber(file, link)));
    int packets = 0;
    for (int64_t read = 0; read < length && packets < 3 && safe;) {
      const long want = static_cast<long>(std::min<int64_t>(length - read, 4096));
      char* buffer = ogg_sync_buffer(&sync, want);
      const size_t got = buffer != nullptr ? stream.functions.read(buffer, 1, size_t(want), stream.data) : 0;
      if (got == 0) break;
      ogg_sync_wrote(&sync, static_cast<long>(got));
      read += int64_t(got);
      ogg_page page;
      int pageOut;
      while (packets < 3 && safe && (pageOut = ogg_sync_pageout(&sync, &page)) != 0) {
        // Bytes skipped before a page, or another stream's page.
        if (pageOut < 0 || ogg_stream_pagein(&pages, &page) != 0) continue;
        ogg_packet packet;
        int out;
        while (packets < 3 && (out = ogg_stream_packetout(&pages, &packet)) != 0) {
          if (out < 0) continue;
          if (++packets == 3) safe = SetupHeaderIsSafe(packet.packet, packet.bytes);
        }
      }
    }
    ogg_stream_clear(&pages);
    ogg_sync_clear(&sync);
  }
  if (back >= 0) snd::SeekTo(stream, back);
  return safe;
}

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
  if (!LinksAreSafe(state, &vorbis->file)) {
    WriteLog("Ogg Vorbis のセットアップヘッダが壊れています\n");
    CloseOggVorbisStream(state);
    return -1;
  }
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
