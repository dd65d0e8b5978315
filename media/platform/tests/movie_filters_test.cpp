// The movie filters: which files the source sniffs as movies, each container's pictures
// decoded in order with their colours and its tone heard through the sound device, the
// graph's volume and balance, the bound on picture sizes, and damaged files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "media/platform/filter_graph.h"
#include "media/platform/movie_streams.h"
#include "media/platform/sound_device.h"
#include "media/platform/tests/support/movie_fixtures.h"
#include "testing/temp_dir.h"

namespace {

using namespace plat;
using moviefix::Container;

const std::string& Fixture(Container c) {
  static std::map<Container, std::string> made;
  std::string& bytes = made[c];
  if (bytes.empty()) {
    moviefix::MovieRecipe recipe;
    recipe.container = c;
    bytes = moviefix::EncodeMovie(recipe);
  }
  return bytes;
}

// Takes 24-bit pictures and keeps which frame each showed, and its start time; scheduled
// by the clock or taking each picture as it comes.
class PictureSink : public RendererFilter {
 public:
  explicit PictureSink(bool scheduled) : RendererFilter("In", scheduled) {}
  struct Shown {
    int frame;
    int64_t start;
  };
  std::vector<Shown> Pictures() {
    std::lock_guard<std::mutex> guard(mutex_);
    return shown_;
  }
  VideoInfo info{};

 protected:
  HRESULT CheckMediaType(const MediaType& type) override {
    VideoInfo v;
    return type.majorType == MEDIATYPE_Video && type.subType == MEDIASUBTYPE_RGB24 && ReadVideoInfo(type, &v)
               ? S_OK
               : VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT SetMediaType(const MediaType& type) override {
    ReadVideoInfo(type, &info);
    return S_OK;
  }
  HRESULT DoRenderSample(MediaSample* s) override {
    const int pitch = (info.width * 3 + 3) & ~3;
    const int rows = std::abs(info.height);
    int frame = -2;  // a picture shorter than the type says
    if (s->ActualDataLength() >= pitch * rows) {
      frame = moviefix::FrameShownRgb24(s->Pointer(), pitch, info.width, rows, 25);
    }
    int64_t start = -1, stop = 0;
    s->GetTime(&start, &stop);
    std::lock_guard<std::mutex> guard(mutex_);
    shown_.push_back({frame, start});
    return S_OK;
  }

 private:
  std::mutex mutex_;
  std::vector<Shown> shown_;
};

std::vector<std::string> Names(FilterGraph* g) {
  std::vector<std::string> names;
  for (const auto& f : g->Filters()) names.push_back(f->Name());
  return names;
}

class MovieFiltersTest : public testing::Test {
 protected:
  void TearDown() override {
    graph_.Reset();
    SetGraphSoundDevice(nullptr);
    if (device_ != nullptr) SoundRelease(device_);
    SelectSoundBackend(SoundDeviceKind::Sdl);
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    qztest::WriteWholeFile(dir_.File(name), bytes);
    return dir_.WindowsPath() + "\\" + name;
  }
  // A manual sound device that the graphs' audio renderers play on.
  void UseManualDevice() {
    SelectSoundBackend(SoundDeviceKind::Manual);
    ASSERT_EQ(SoundCreate(&device_), DS_OK);
    ASSERT_EQ(SoundInitialize(device_), DS_OK);
    SoundBufferDescription primary;
    primary.flags = DSBCAPS_PRIMARYBUFFER;
    SoundBuffer* p = nullptr;
    ASSERT_EQ(SoundCreateBuffer(device_, primary, &p), DS_OK);
    ASSERT_EQ(SoundBufferSetFormat(p, SoundPcmFormat{kSoundFormatPcm, 2, 44100, 176400, 4, 16}), DS_OK);
    SetGraphSoundDevice(device_);
  }
  // Renders the device in steps of 10 ms of real time until the graph completes (at most
  // 5 s); the stereo samples rendered.
  std::vector<int16_t> PlayToTheEnd() {
    std::vector<int16_t> out;
    for (int i = 0; i < 500; ++i) {
      int16_t mix[2 * 441];
      RenderManualSoundDevice(mix, 441);
      out.insert(out.end(), mix, mix + 2 * 441);
      int32_t code = 0;
      if (graph_->WaitForCompletion(0, &code) == S_OK) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return out;
  }
  Ref<PictureSink> Build(const std::string& path, bool scheduled) {
    graph_ = FilterGraph::Create();
    Ref<PictureSink> sink = Ref<PictureSink>::Adopt(new PictureSink(scheduled));
    graph_->AddFilter(sink.get(), "Pictures");
    rendered_ = graph_->RenderFile(path.c_str());
    return sink;
  }

  qztest::TempDir dir_;
  SoundDevice* device_ = nullptr;
  Ref<FilterGraph> graph_;
  HRESULT rendered_ = E_FAIL;
};

// Frequency (by rising zero crossings) and RMS of one channel of the stereo samples,
// over the stretch that is not silent.
struct Tone {
  double hz = 0;
  double rms = 0;
};
Tone Measure(const std::vector<int16_t>& stereo, int channel) {
  size_t first = 0, last = 0;
  for (size_t i = 0; i + 1 < stereo.size(); i += 2) {
    if (std::abs(stereo[i + size_t(channel)]) > 1000) {
      if (first == 0) first = i;
      last = i;
    }
  }
  Tone t;
  if (last <= first + 2 * 4410) return t;
  // The middle of it: the codecs' first and last blocks fade.
  const size_t from = first + (last - first) / 4 / 2 * 2, to = last - (last - first) / 4 / 2 * 2;
  int crossings = 0;
  double sum = 0;
  for (size_t i = from + 2; i < to; i += 2) {
    const int a = stereo[i - 2 + size_t(channel)], b = stereo[i + size_t(channel)];
    if (a < 0 && b >= 0) ++crossings;
    sum += double(b) * b;
  }
  const double frames = double(to - from) / 2;
  t.hz = crossings * 44100.0 / frames;
  t.rms = std::sqrt(sum / frames);
  return t;
}

TEST_F(MovieFiltersTest, TheSourceSniffsMovieContainersOnly) {
  const std::string wave = std::string("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x02\0\x44\xAC\0\0\x10\xB1\x02\0\x04\0\x10\0data", 40) +
                           std::string(4096, '\0');
  const std::string png = std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16) + std::string(64, '\x11');
  std::string noise(4096, '\0');
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = char((i * 2654435761u) >> 13);
  struct Case {
    std::string name;
    std::string bytes;
    bool movie;
  };
  std::vector<Case> cases = {{"wave", wave, false}, {"png", png, false}, {"noise", noise, false},
                             {"empty", "", false}};
  for (Container c : moviefix::kAllContainers) {
    ASSERT_FALSE(Fixture(c).empty()) << moviefix::ContainerName(c);
    cases.push_back({moviefix::ContainerName(c), Fixture(c).substr(0, 4096), true});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SniffMovieFile(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), c.movie);
  }
}

// Each container: a paused graph shows its first picture at once; running, every picture
// comes in order, each with its colours, at its time; the tone plays through the device.
TEST_F(MovieFiltersTest, EachContainerShowsItsPicturesInOrderAndPlaysItsTone) {
  UseManualDevice();
  for (Container c : moviefix::kAllContainers) {
    SCOPED_TRACE(moviefix::ContainerName(c));
    Ref<PictureSink> sink = Build(Write(std::string("movie.") + moviefix::ContainerExtension(c), Fixture(c)), true);
    ASSERT_EQ(rendered_, S_OK);
    const std::vector<std::string> names = Names(graph_.get());
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names[2], "Video Decoder");
    EXPECT_EQ(names[3], "Audio Decoder");
    EXPECT_EQ(names[4], "Audio Renderer");
    EXPECT_EQ(sink->info.width, 64);
    EXPECT_EQ(sink->info.height, -48);
    int64_t duration = 0;
    ASSERT_EQ(graph_->GetStopPosition(&duration), S_OK);
    EXPECT_NEAR(double(duration), 1e7, 1.5e6);

    ASSERT_EQ(graph_->Pause(), S_OK);
    for (int i = 0; i < 400 && sink->Pictures().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_EQ(sink->Pictures().size(), 1u);
    EXPECT_EQ(sink->Pictures()[0].frame, 0);

    ASSERT_EQ(graph_->Run(), S_OK);
    const std::vector<int16_t> sound = PlayToTheEnd();
    int32_t code = 0;
    ASSERT_EQ(graph_->WaitForCompletion(0, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    const std::vector<PictureSink::Shown> shown = sink->Pictures();
    ASSERT_EQ(shown.size(), 25u);
    // Stream time starts at the file's first sound or picture: the sound codecs' delay
    // may put the first picture a little after it.
    EXPECT_GE(shown[0].start, 0);
    EXPECT_LT(shown[0].start, 500'000);
    for (size_t i = 0; i < shown.size(); ++i) {
      EXPECT_EQ(shown[i].frame, int(i));
      EXPECT_NEAR(double(shown[i].start - shown[0].start), double(i) * 400'000, 1'000) << i;
    }
    for (int channel : {0, 1}) {
      const Tone t = Measure(sound, channel);
      EXPECT_NEAR(t.hz, 1000, 20) << channel;
      EXPECT_NEAR(t.rms, 0.5 * 32767 / std::sqrt(2.0), 2000) << channel;
    }
    graph_->Stop();
  }
}

// The graph's volume and balance reach the sound buffer; values out of range are refused.
TEST_F(MovieFiltersTest, VolumeAndBalanceReachTheSound) {
  UseManualDevice();
  Build(Write("movie.mpg", Fixture(Container::MpegProgram)), false);
  ASSERT_EQ(rendered_, S_OK);
  EXPECT_EQ(graph_->SetVolume(1), E_INVALIDARG);
  EXPECT_EQ(graph_->SetBalance(-10001), E_INVALIDARG);
  ASSERT_EQ(graph_->SetBalance(-10000), S_OK);  // left only
  ASSERT_EQ(graph_->Run(), S_OK);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::vector<int16_t> mix(2 * 22050);
  RenderManualSoundDevice(mix.data(), 22050);
  EXPECT_GT(Measure(mix, 0).rms, 8000);
  double right = 0;
  for (size_t i = 1; i < mix.size(); i += 2) right = std::max(right, std::fabs(double(mix[i])));
  EXPECT_EQ(right, 0);
  ASSERT_EQ(graph_->SetVolume(-10000), S_OK);
  RenderManualSoundDevice(mix.data(), 4410);
  for (size_t i = 0; i < 2 * 4410; ++i) ASSERT_EQ(mix[i], 0) << i;
  graph_->Stop();
}

// The sound device may go while a movie plays (the sound system ends first): the audio
// renderer lets its buffer go, and the movie plays on to its end unheard.
TEST_F(MovieFiltersTest, TheSoundDeviceMayGoWhileAMoviePlays) {
  UseManualDevice();
  Ref<PictureSink> sink = Build(Write("movie.webm", Fixture(Container::WebM)), true);
  ASSERT_EQ(rendered_, S_OK);
  ASSERT_EQ(graph_->Run(), S_OK);
  std::vector<int16_t> mix(2 * 4410);
  RenderManualSoundDevice(mix.data(), 4410);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  SetGraphSoundDevice(nullptr);
  SoundRelease(device_);
  device_ = nullptr;
  int32_t code = 0;
  ASSERT_EQ(graph_->WaitForCompletion(5000, &code), S_OK);
  EXPECT_EQ(code, EC_COMPLETE);
  EXPECT_EQ(sink->Pictures().size(), 25u);
}

// A stream whose pictures exceed 2^26 pixels is refused by the decoder, which says why; a
// video stream of a codec no decoder knows is refused too.
TEST_F(MovieFiltersTest, TheDecoderRefusesPicturesBeyondTheBoundAndUnknownCodecs) {
  AVFormatContext* format = avformat_alloc_context();
  AVStream* stream = avformat_new_stream(format, nullptr);
  stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
  stream->codecpar->codec_id = AV_CODEC_ID_MPEG1VIDEO;
  struct Case {
    int width, height;
    AVCodecID codec;
    bool taken;
  };
  const Case cases[] = {{8192, 8192, AV_CODEC_ID_MPEG1VIDEO, true},
                        {8192, 8193, AV_CODEC_ID_MPEG1VIDEO, false},
                        {0, 48, AV_CODEC_ID_MPEG1VIDEO, false},
                        {64, 48, AV_CODEC_ID_NONE, false}};
  Ref<GraphFilter> decoder = Ref<GraphFilter>::Adopt(CreateVideoDecoder());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    stream->codecpar->width = c.width;
    stream->codecpar->height = c.height;
    stream->codecpar->codec_id = c.codec;
    TakeGraphProblems();
    const MediaType type = MakeCodecStreamType(stream);
    EXPECT_EQ(decoder->GetPin(0)->CheckMediaType(type) == S_OK, c.taken);
    EXPECT_EQ(TakeGraphProblems().size(), c.taken ? 0u : 1u);
  }
  // A format block cut short or grown does not read.
  MediaType type = MakeCodecStreamType(stream);
  type.format.pop_back();
  AVCodecParameters* p = avcodec_parameters_alloc();
  EXPECT_FALSE(ReadCodecStreamType(type, p, nullptr));
  type.format.resize(type.format.size() + 2);
  EXPECT_FALSE(ReadCodecStreamType(type, p, nullptr));
  avcodec_parameters_free(&p);
  avformat_free_context(format);
}

// Cut and damaged copies of each container either fail to render or play to their end;
// a stop ends them either way.
TEST_F(MovieFiltersTest, DamagedFilesEndOrFailButNeverHang) {
  for (Container c : moviefix::kAllContainers) {
    const std::string& good = Fixture(c);
    std::vector<std::pair<std::string, std::string>> damaged;
    for (int tenth : {1, 5, 9}) damaged.push_back({"cut " + std::to_string(tenth), good.substr(0, good.size() * tenth / 10)});
    std::string flipped = good;
    for (size_t i = 600; i < flipped.size(); i += 97) flipped[i] = char(flipped[i] ^ 0x5A);
    damaged.push_back({"flipped", flipped});
    std::string zeroed = good;
    std::memset(&zeroed[zeroed.size() / 3], 0, zeroed.size() / 3);
    damaged.push_back({"zeroed", zeroed});
    for (const auto& [what, bytes] : damaged) {
      SCOPED_TRACE(std::string(moviefix::ContainerName(c)) + " " + what);
      Ref<PictureSink> sink = Build(Write("damaged.bin", bytes), false);
      if (Succeeded(rendered_)) {
        ASSERT_EQ(graph_->Run(), S_OK);
        int32_t code = 0;
        EXPECT_EQ(graph_->WaitForCompletion(10000, &code), S_OK);
        for (const PictureSink::Shown& s : sink->Pictures()) EXPECT_NE(s.frame, -2);
      }
      EXPECT_EQ(graph_->Stop(), S_OK);
      graph_.Reset();
    }
  }
}

// A table of an MP4 file that counts more rows than its box holds is refused before the
// demuxer sizes the table by the count, and the reason names the table; the intact file
// opens. No block the libraries allocate may exceed the bound.
TEST_F(MovieFiltersTest, AnMp4TableCountingMoreRowsThanItsBoxIsRefused) {
  const std::string& good = Fixture(Container::Mp4);
  struct Case {
    const char* table;
    size_t countAt;  // from the box's start
  };
  const Case cases[] = {{"stss", 12}, {"stsz", 16}, {"stco", 12}, {"stsc", 12}, {"stts", 12}, {"elst", 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    const size_t type = good.find(c.table);
    ASSERT_NE(type, std::string::npos);
    std::string bad = good;
    for (size_t i = 0; i < 4; ++i) bad[type - 4 + c.countAt + i] = i == 0 ? '\x13' : '\xF3';
    TakeGraphProblems();
    HRESULT hr = S_OK;
    GraphFilter* source = OpenMovieSource(Write("bad.mp4", bad).c_str(), &hr);
    EXPECT_EQ(source, nullptr);
    EXPECT_EQ(hr, VFW_E_UNSUPPORTED_STREAM);
    const std::vector<std::string> problems = TakeGraphProblems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(std::string("a table ") + c.table + " of 334754803 rows"), std::string::npos) << problems[0];
    if (source != nullptr) source->Release();
  }
  HRESULT hr = E_FAIL;
  GraphFilter* source = OpenMovieSource(Write("good.mp4", good).c_str(), &hr);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(hr, S_OK);
  source->Release();
  void* block = av_malloc(kMaxMovieAllocation + 1);
  EXPECT_EQ(block, nullptr);
  av_free(block);
}

}  // namespace
