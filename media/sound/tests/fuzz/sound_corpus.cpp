// Writes the sound fuzz seeds into the folder named on the command line, made anew:
// decoder/ holds whole sound files (WAV of every layout and codec, Ogg Vorbis, MP3 with and
// without tags), walk/ MPEG audio images, codec/ a format block and its data per codec,
// video/ a media type and a sample for the movie renderer.
#include <sndfile.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "media/sound/tests/fixtures/sound_fixtures.h"

namespace {

using sndfix::Bytes;

size_t g_count = 0;
bool g_failed = false;

void Write(const std::filesystem::path& path, const Bytes& bytes) {
  if (bytes.empty()) {
    std::fprintf(stderr, "could not make %s\n", path.c_str());
    g_failed = true;
    return;
  }
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  ++g_count;
}

// A codec input of a WAV: the size of its format block (18 bytes and the extra bytes),
// the block, then the data chunk.
Bytes CodecInput(const Bytes& wav) {
  Bytes format, data;
  for (size_t at = 12; at + 8 <= wav.size();) {
    const uint32_t size = wav[at + 4] | wav[at + 5] << 8 | wav[at + 6] << 16 | uint32_t(wav[at + 7]) << 24;
    const Bytes body(wav.begin() + long(at + 8), wav.begin() + long(std::min<size_t>(wav.size(), at + 8 + size)));
    if (std::memcmp(&wav[at], "fmt ", 4) == 0) format = body;
    if (std::memcmp(&wav[at], "data", 4) == 0) data = body;
    at += 8 + size + (size & 1);
  }
  if (format.size() == 16) format.insert(format.end(), {0, 0});
  if (format.empty() || format.size() > 255) return {};
  Bytes out = {uint8_t(format.size())};
  out.insert(out.end(), format.begin(), format.end());
  out.insert(out.end(), data.begin(), std::min(data.end(), data.begin() + 20000));
  return out;
}

// A movie renderer input: video, 24 bits, the video header of a width x height picture,
// then a sample of `sampleBytes` counting bytes.
Bytes VideoInput(int32_t width, int32_t height, size_t sampleBytes) {
  Bytes header(88, 0);
  auto put = [&header](size_t at, uint32_t v, int bytes) {
    for (int b = 0; b < bytes; ++b) header[at + size_t(b)] = uint8_t(v >> (8 * b));
  };
  put(48, 40, 4);
  put(52, uint32_t(width), 4);
  put(56, uint32_t(height), 4);
  put(60, 1, 2);
  put(62, 24, 2);
  Bytes out = {0, uint8_t(header.size())};
  out.insert(out.end(), header.begin(), header.end());
  for (size_t i = 0; i < sampleBytes; ++i) out.push_back(uint8_t(i * 7));
  return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root(argv[1]);
  std::filesystem::remove_all(root);
  const auto mono = sndfix::Signal(1500, 1);
  const auto stereo = sndfix::Signal(1500, 2, 2);

  // WAV layouts and codecs.
  Write(root / "decoder/pcm8.wav", sndfix::PcmWav(8000, 1, 8, Bytes(600, 0x80)));
  Write(root / "decoder/pcm16.wav",
        sndfix::Riff({{"bext", Bytes(30, 0x20)},
                      {"fmt ", sndfix::FormatBody(1, 2, 11025, 44100, 4, 16)},
                      {"LIST", Bytes(5, 1)},
                      {"data", sndfix::PcmBytes(stereo)}}));
  const struct {
    const char* name;
    int subtype, channels;
  } codecs[] = {{"ima1", SF_FORMAT_IMA_ADPCM, 1}, {"ima2", SF_FORMAT_IMA_ADPCM, 2}, {"ms1", SF_FORMAT_MS_ADPCM, 1},
                {"ms2", SF_FORMAT_MS_ADPCM, 2},   {"alaw", SF_FORMAT_ALAW, 2},         {"ulaw", SF_FORMAT_ULAW, 1},
                {"float", SF_FORMAT_FLOAT, 2}};
  for (const auto& c : codecs) {
    const Bytes wav = sndfix::SndfileWav(c.subtype, 11025, c.channels, c.channels == 1 ? mono : stereo);
    Write(root / "decoder" / (std::string(c.name) + ".wav"), wav);
    Write(root / "codec" / (std::string(c.name) + ".bin"), CodecInput(wav));
  }

  // Ogg Vorbis: one stream, and two chained.
  Write(root / "decoder/mono.ogg", sndfix::VorbisEncode(11025, 1, sndfix::Signal(3000, 1)));
  Write(root / "decoder/chained.ogg", Concat({sndfix::VorbisEncode(8000, 2, stereo, 1),
                                              sndfix::VorbisEncode(8000, 2, sndfix::Signal(1000, 2, 3), 2)}));

  // MP3: encoded files with and without tags, and hand-built runs of layers I and II.
  const Bytes mp3 = sndfix::LameEncode(22050, 2, 32, sndfix::Signal(3000, 2), true);
  const Bytes id3 = {'I', 'D', '3', 4, 0, 0x10, 0, 0, 0, 20};
  Bytes tag(128, 0x20);
  std::memcpy(tag.data(), "TAG", 3);
  const Bytes tagged = Concat({id3, Bytes(20, 0), Bytes{'3', 'D', 'I', 4, 0, 0x10, 0, 0, 0, 20}, mp3, tag});
  const Bytes layers = Concat({sndfix::MpegFrames(sndfix::MpegHeader(1, 1, 2, 0, 0, 3), 64, 3),
                               sndfix::MpegFrames(sndfix::MpegHeader(2, 2, 8, 0, 1, 0), 418, 2)});
  for (const char* folder : {"decoder", "walk"}) {
    Write(root / folder / "plain.mp3", mp3);
    Write(root / folder / "tagged.mp3", tagged);
    Write(root / folder / "layers.mp2", layers);
  }
  Write(root / "decoder/mono.mp3", sndfix::LameEncode(16000, 1, 8, mono, false));
  // A frame header the walk refuses after the frames sends the file through the filter
  // graph, and its damaged forms with it.
  const Bytes refused = Concat({sndfix::MpegHeader(1, 3, 15, 0, 0, 1), Bytes(200, 0x55)});
  Write(root / "decoder/graph.mp3", Concat({id3, Bytes(20, 0), Bytes{'3', 'D', 'I', 4, 0, 0x10, 0, 0, 0, 20},
                                           sndfix::LameEncode(16000, 1, 8, mono, false), refused, tag}));
  Bytes mpegCodec = {30, 0x55, 0, 2, 0, 0x22, 0x56, 0, 0, 0xA0, 0x0F, 0, 0, 1, 0, 0, 0, 12, 0,
                     1, 0, 0, 0, 0, 0, 0x68, 0, 1, 0, 0xBC, 0x02};
  mpegCodec.insert(mpegCodec.end(), mp3.begin(), mp3.end());
  Write(root / "codec/mpeg.bin", mpegCodec);

  // Movie renderer inputs: pictures stored either way up, a sample short of its frame.
  Write(root / "video/top_down.bin", VideoInput(5, -3, 48));
  Write(root / "video/bottom_up.bin", VideoInput(4, 2, 24));
  Write(root / "video/short.bin", VideoInput(7, 6, 30));

  std::printf("%zu corpus files in %s\n", g_count, root.c_str());
  return g_failed ? 1 : 0;
}
