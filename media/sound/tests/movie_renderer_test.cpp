// The movie renderer: the types it takes and their results in order, the buffer each type
// makes, the copy of samples stored either way up, and sources it reaches only through a
// converter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/core/memory.h"
#include "media/platform/filter_graph.h"
#include "media/sound/movie_renderer.h"
#include "media/sound/tests/support/video_test_filters.h"
#include "testing/temp_dir.h"

namespace {

using namespace plat;
using movietest::FrameFileRecipe;

struct RendererRef {
  RendererRef() : r(CreateMovieRenderer(nullptr, &created)) {}
  ~RendererRef() {
    if (r != nullptr) r->Release();
  }
  HRESULT created = E_FAIL;
  MovieRenderer* r;
  MovieRenderer* operator->() const { return r; }
};

// One sample of an allocator of its own, holding the bytes.
class Sample {
 public:
  explicit Sample(const std::vector<uint8_t>& bytes) : allocator_(MemoryAllocator::Create()) {
    AllocatorProperties got;
    allocator_->SetProperties({1, int32_t(bytes.size()) + 16, 1, 0}, &got);
    allocator_->Commit();
    allocator_->GetBuffer(&sample_);
    std::memcpy(sample_->Pointer(), bytes.data(), bytes.size());
    sample_->SetActualDataLength(int32_t(bytes.size()));
  }
  ~Sample() {
    sample_->Release();
    allocator_->Decommit();
  }
  MediaSample* get() const { return sample_; }

 private:
  Ref<MemoryAllocator> allocator_;
  MediaSample* sample_ = nullptr;
};

std::vector<uint8_t> Buffer(const MovieRenderer* r) {
  return std::vector<uint8_t>(r->frameBuffer, r->frameBuffer + size_t(r->pitch) * size_t(r->height));
}

// The frame as a file stores it: rows padded to 4 bytes, in the recipe's row order.
std::vector<uint8_t> Stored(const FrameFileRecipe& recipe, int frame) {
  const std::string file = movietest::MakeFrameFile(recipe);
  const size_t bytes = size_t((recipe.width * recipe.bits / 8 + 3) & ~3) * size_t(std::abs(recipe.height));
  return std::vector<uint8_t>(file.begin() + 28 + long(bytes) * frame, file.begin() + 28 + long(bytes) * (frame + 1));
}

TEST(MovieRendererTest, MakesItselfAndStartsWithoutABuffer) {
  RendererRef r;
  ASSERT_NE(r.r, nullptr);
  EXPECT_EQ(r.created, S_OK);
  EXPECT_EQ(r->frameBuffer, nullptr);
  EXPECT_EQ(r->newFrame.load(), 0);
  EXPECT_STREQ(r->GetPin(0)->Name(), "Renderer pin");
  Sample s({1, 2, 3, 4});
  EXPECT_EQ(r->DoRenderSample(s.get()), S_OK);
  EXPECT_EQ(r->newFrame.load(), 0);
  EXPECT_EQ(r->DoRenderSample(nullptr), E_POINTER);
}

// The checks come in their order: the first that fails gives the result.
TEST(MovieRendererTest, TypesAreCheckedInOrder) {
  const MediaType rgb24 = MakeVideoMediaType(MEDIASUBTYPE_RGB24, 4, 4, 0);
  auto with = [&](MediaTypeId major, MediaTypeId sub, MediaTypeId format, size_t bytes = kVideoInfoBytes) {
    MediaType t = rgb24;
    t.majorType = major;
    t.subType = sub;
    t.formatType = format;
    t.format.resize(bytes);
    return t;
  };
  struct Case {
    const char* name;
    MediaType type;
    HRESULT result;
  };
  const Case cases[] = {
      {"24-bit video", rgb24, S_OK},
      {"another format, audio, 32 bits", with(MEDIATYPE_Audio, MEDIASUBTYPE_RGB32, FORMAT_WaveFormatEx), E_INVALIDARG},
      {"a video header one byte short", with(MEDIATYPE_Video, MEDIASUBTYPE_RGB24, FORMAT_VideoInfo, 87), E_INVALIDARG},
      {"audio, 32 bits", with(MEDIATYPE_Audio, MEDIASUBTYPE_RGB32, FORMAT_VideoInfo), E_FAIL},
      {"audio", with(MEDIATYPE_Audio, MEDIASUBTYPE_RGB24, FORMAT_VideoInfo), E_FAIL},
      {"32 bits", with(MEDIATYPE_Video, MEDIASUBTYPE_RGB32, FORMAT_VideoInfo), E_FAIL},
      {"PCM", with(MEDIATYPE_Video, MEDIASUBTYPE_PCM, FORMAT_VideoInfo), E_FAIL},
  };
  RendererRef r;
  EXPECT_EQ(r->CheckMediaType(nullptr), E_POINTER);
  for (const Case& c : cases) EXPECT_EQ(r->CheckMediaType(&c.type), c.result) << c.name;
}

TEST(MovieRendererTest, TypesSetTheSizeAndANewBuffer) {
  struct Case {
    int width, height;
    HRESULT result;
    int bottomUp, rows, pitch;
  };
  const Case cases[] = {
      {1, 2, S_OK, 1, 2, 4},      {4, -3, S_OK, 0, 3, 12},     {5, 1, S_OK, 1, 1, 16},
      {0, 2, E_INVALIDARG},       {-5, 2, E_INVALIDARG},       {5, 0, E_INVALIDARG},
      {8193, 1, E_INVALIDARG},    {1, INT32_MIN, E_INVALIDARG}, {8192, 8192, E_INVALIDARG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    RendererRef r;
    const int64_t live = GetTrackedLiveCount();
    EXPECT_EQ(r->SetMediaType(MakeVideoMediaType(MEDIASUBTYPE_RGB24, c.width, c.height, 0)), c.result);
    if (c.result != S_OK) {
      EXPECT_EQ(r->frameBuffer, nullptr);
      EXPECT_EQ(GetTrackedLiveCount(), live);
      continue;
    }
    EXPECT_EQ(r->width, c.width);
    EXPECT_EQ(r->height, c.rows);
    EXPECT_EQ(r->bottomUp, c.bottomUp);
    EXPECT_EQ(r->pitch, c.pitch);
    EXPECT_NE(r->frameBuffer, nullptr);
    EXPECT_EQ(GetTrackedLiveCount(), live + 1);
  }
  // A second type replaces the buffer, which the renderer frees with itself.
  RendererRef r;
  const int64_t live = GetTrackedLiveCount();
  ASSERT_EQ(r->SetMediaType(MakeVideoMediaType(MEDIASUBTYPE_RGB24, 2, 2, 0)), S_OK);
  Sample s(std::vector<uint8_t>(16, 7));
  ASSERT_EQ(r->DoRenderSample(s.get()), S_OK);
  EXPECT_EQ(r->newFrame.load(), 1);
  ASSERT_EQ(r->SetMediaType(MakeVideoMediaType(MEDIASUBTYPE_RGB24, 3, -3, 0)), S_OK);
  EXPECT_EQ(r->newFrame.load(), 0);
  EXPECT_EQ(GetTrackedLiveCount(), live + 1);
  r->Release();
  r.r = nullptr;
  EXPECT_EQ(GetTrackedLiveCount(), live - 1);
}

// A picture stored bottom row first ends up in the buffer exactly as the same picture
// stored top row first.
TEST(MovieRendererTest, BottomUpSamplesEndUpTopRowFirst) {
  for (int width : {1, 4, 5}) {
    SCOPED_TRACE(width);
    FrameFileRecipe down, up;
    down.width = up.width = width;
    down.height = -3;
    up.height = 3;
    const std::vector<uint8_t> expected = movietest::Rgb24Frame(down, 1);
    for (const FrameFileRecipe& recipe : {down, up}) {
      RendererRef r;
      ASSERT_EQ(r->SetMediaType(MakeVideoMediaType(MEDIASUBTYPE_RGB24, width, recipe.height, 0)), S_OK);
      Sample s(Stored(recipe, 1));
      ASSERT_EQ(r->DoRenderSample(s.get()), S_OK);
      EXPECT_EQ(Buffer(r.r), expected) << (recipe.height > 0 ? "bottom up" : "top down");
      EXPECT_EQ(r->newFrame.load(), 1);
    }
  }
}

// A sample shorter than a frame fills what it holds and no more: rows of a bottom-up
// sample from the bottom, a top-down sample's bytes from the top.
TEST(MovieRendererTest, ShortSamplesCopyWhatTheyHold) {
  for (int height : {-3, 3}) {
    SCOPED_TRACE(height);
    RendererRef r;
    ASSERT_EQ(r->SetMediaType(MakeVideoMediaType(MEDIASUBTYPE_RGB24, 2, height, 0)), S_OK);  // pitch 8
    std::memset(r->frameBuffer, 0xEE, 24);
    Sample s(std::vector<uint8_t>(10, 0x11));
    ASSERT_EQ(r->DoRenderSample(s.get()), S_OK);
    std::vector<uint8_t> expected(24, 0xEE);
    const size_t firstRow = height > 0 ? 16 : 0;
    std::fill(expected.begin() + long(firstRow), expected.begin() + long(firstRow) + 8, 0x11);
    std::fill(expected.begin() + 8, expected.begin() + 10, 0x11);
    EXPECT_EQ(Buffer(r.r), expected);
  }
}

// A source of 32-bit pictures reaches the renderer through a converter to 24 bits, or not
// at all.
TEST(MovieRendererTest, ThirtyTwoBitSourcesConnectThroughAConverterOrNotAtAll) {
  qztest::TempDir dir;
  FrameFileRecipe recipe;
  recipe.bits = 32;
  recipe.height = 4;
  recipe.frames = 2;
  qztest::WriteWholeFile(dir.File("clip.frames"), movietest::MakeFrameFile(recipe));
  const std::string path = dir.WindowsPath() + "\\clip.frames";
  for (bool converter : {false, true}) {
    SCOPED_TRACE(converter);
    movietest::ScopedVideoFilters filters(converter);
    Ref<FilterGraph> graph = FilterGraph::Create();
    RendererRef r;
    ASSERT_EQ(graph->AddFilter(r.r, "MovieRenderer"), S_OK);
    const HRESULT rendered = graph->RenderFile(path.c_str());
    EXPECT_EQ(Succeeded(rendered), converter);
    EXPECT_EQ(r->GetPin(0)->IsConnected(), converter);
    if (!converter) {
      EXPECT_EQ(graph->Filters().size(), 1u);
      continue;
    }
    ASSERT_EQ(graph->Run(), S_OK);
    int32_t code = 0;
    ASSERT_EQ(graph->WaitForCompletion(5000, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    EXPECT_EQ(r->width, 6);
    EXPECT_EQ(r->height, 4);
    EXPECT_EQ(Buffer(r.r), movietest::Rgb24Frame(recipe, 1));
    graph->Stop();
  }
}

}  // namespace
