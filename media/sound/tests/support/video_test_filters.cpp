/*
 * Builds frame files and their expected pictures, and provides the two graph filters the movie
 * tests register. FrameFileSource::Open checks a file's header against its size and keeps the
 * descriptor. Its first Pause from Stopped starts a thread that reads frames and pushes
 * time-stamped samples until it runs out, is stopped, or delivery fails. Rgb32To24Converter
 * repacks each incoming sample on the thread that delivers it. ScopedVideoFilters adds both
 * filters to the registries and sets the first-frame delay that every source thread reads from
 * g_firstFrameDelayMs.
 */
#include "media/sound/tests/support/video_test_filters.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "media/platform/file.h"
#include "media/platform/filter_graph.h"

namespace movietest {

using namespace plat;

namespace {

constexpr char kMagic[] = "QZFRAMES";
// The 8 magic bytes plus five 32-bit fields: width, height, bits, frames and fps.
constexpr size_t kHeaderBytes = 28;

// Real milliseconds a source's thread waits before its first frame.
std::atomic<int> g_firstFrameDelayMs{0};

// Rounds a row's bytes up to a multiple of 4, e.g. 6 pixels at 24 bits: 18 bytes, stored as (18 +
// 3) & ~3 = 20; at 32 bits, 24 stays 24.
int64_t RowBytes(int width, int bits) { return (int64_t{width} * bits / 8 + 3) & ~int64_t{3}; }

// Little-endian: the low byte goes first.
void Put32(std::string& out, uint32_t v) {
  for (int b = 0; b < 4; ++b) out.push_back(char(v >> (8 * b)));
}

uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Reads a frame file and pushes its frames, frame i of a run stamped [i, i + 1) frame
// times after the frame the run started at.
class FrameFileSource : public GraphFilter {
 public:
  // `result` starts as unsupported so every refusal reports it; the descriptor is closed on
  // refusal and owned by the source on success.
  static GraphFilter* Open(const char* path, HRESULT* result) {
    *result = VFW_E_UNSUPPORTED_STREAM;
    const int fd = OpenFile(path, FileOpen::ReadExisting);
    if (fd < 0) return nullptr;
    uint8_t head[kHeaderBytes];
    uint64_t size = 0;
    FrameFileRecipe r;
    bool ok = ReadFileAt(fd, head, sizeof head, 0) == int64_t(sizeof head) && GetFileSize(fd, size) &&
              std::memcmp(head, kMagic, 8) == 0;
    if (ok) {
      r.width = int(Get32(head + 8));
      r.height = int(Get32(head + 12));
      r.bits = int(Get32(head + 16));
      r.frames = int(Get32(head + 20));
      r.fps = int(Get32(head + 24));
      // Besides the field ranges, the file must hold every frame, e.g. 6 x -4 at 24 bits, 5
      // frames: 28 + 5 * 20 * 4 = 428 bytes at least; extra bytes are allowed. The caps keep the
      // product far inside 64 bits.
      ok = r.width > 0 && r.width <= 4096 && r.height != 0 && std::abs(int64_t{r.height}) <= 4096 &&
           (r.bits == 24 || r.bits == 32) && r.frames > 0 && r.frames <= 100000 && r.fps > 0 && r.fps <= 1000 &&
           kHeaderBytes + uint64_t(r.frames) * uint64_t(RowBytes(r.width, r.bits) * std::abs(int64_t{r.height})) <= size;
    }
    if (!ok) {
      CloseFile(fd);
      return nullptr;
    }
    *result = S_OK;
    return new FrameFileSource(fd, r);
  }

  int PinCount() override { return 1; }
  GraphPin* GetPin(int index) override { return index == 0 ? &out_ : nullptr; }

  HRESULT Pause() override {
    // The thread starts only on the move out of Stopped and only with a connected output, so a
    // pause from Running starts no second thread.
    const bool starting = State() == FilterState::Stopped;
    const HRESULT hr = GraphFilter::Pause();
    if (Succeeded(hr) && starting && out_.IsConnected()) {
      stop_ = false;
      thread_.Start(&Entry, this);
    }
    return hr;
  }
  HRESULT Stop() override {
    // stop_ is raised and the allocator decommitted before the join, so the thread can leave its
    // loop whether it is between frames or waiting for a buffer.
    stop_ = true;
    if (out_.Allocator() != nullptr) out_.Allocator()->Decommit();
    thread_.Join();
    return GraphFilter::Stop();
  }
  HRESULT GetDuration(int64_t* duration) override {
    *duration = int64_t{recipe_.frames} * kUnitsPerSecond / recipe_.fps;
    return S_OK;
  }
  HRESULT SetStreamPosition(int64_t position) override {
    // Rounds down to a frame and clamps at the frame count, e.g. half a second at 100 fps with 5
    // frames gives 5, so the loop sends nothing and goes straight to end of stream. It is atomic
    // because the thread reads it.
    first_ = int(std::min<int64_t>(position * recipe_.fps / kUnitsPerSecond, recipe_.frames));
    return S_OK;
  }

 protected:
  ~FrameFileSource() override {
    // Stopping first ends the thread before the descriptor it reads is closed.
    Stop();
    CloseFile(fd_);
    DetachPins();
  }

 private:
  FrameFileSource(int fd, const FrameFileRecipe& recipe) : out_(this), fd_(fd), recipe_(recipe) {}

  int64_t FrameBytes() const { return RowBytes(recipe_.width, recipe_.bits) * std::abs(int64_t{recipe_.height}); }
  MediaType Type() const {
    return MakeVideoMediaType(recipe_.bits == 32 ? MEDIASUBTYPE_RGB32 : MEDIASUBTYPE_RGB24, recipe_.width,
                              recipe_.height, kUnitsPerSecond / recipe_.fps);
  }

  class Pin : public OutputPin {
   public:
    explicit Pin(FrameFileSource* f) : OutputPin(f, "Output"), owner_(f) {}
    HRESULT GetMediaType(int index, MediaType* type) override {
      if (index != 0) return VFW_S_NO_MORE_ITEMS;
      *type = owner_->Type();
      return S_OK;
    }
    HRESULT CheckMediaType(const MediaType& type) override {
      const MediaType mine = owner_->Type();
      return type.majorType == mine.majorType && type.subType == mine.subType ? S_OK : S_FALSE;
    }

   protected:
    HRESULT DecideBufferSize(MemoryAllocator* a, AllocatorProperties*) override {
      AllocatorProperties actual;
      // Two buffers of exactly one frame each; the properties the allocator actually grants are
      // not checked.
      return a->SetProperties(AllocatorProperties{2, int32_t(owner_->FrameBytes()), 1, 0}, &actual);
    }

   private:
    FrameFileSource* owner_;
  };

  static uint32_t Entry(void* self) {
    static_cast<FrameFileSource*>(self)->Loop();
    return 0;
  }
  void Loop() {
    // The delay is read when the thread starts, so a change made later applies to the next start.
    if (const int delay = g_firstFrameDelayMs.load(); delay > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    }
    const int64_t bytes = FrameBytes();
    const int64_t frameTime = kUnitsPerSecond / recipe_.fps;
    for (int i = first_; i < recipe_.frames && !stop_; ++i) {
      MediaSample* s = nullptr;
      if (Failed(out_.GetDeliveryBuffer(&s))) return;
      ReadFileAt(fd_, s->Pointer(), size_t(bytes), kHeaderBytes + uint64_t(i) * uint64_t(bytes));
      s->SetActualDataLength(int32_t(bytes));
      // Stamps count from the first frame of this run, e.g. first_ 3 and i 4 give [1, 2) frame
      // times.
      s->SetTime((i - first_) * frameTime, (i - first_ + 1) * frameTime);
      const HRESULT hr = out_.Deliver(s);
      s->Release();
      // Any result other than S_OK, even a success code, ends the run without end of stream.
      if (hr != S_OK) return;
    }
    // A stopped run sends no end of stream.
    if (!stop_) out_.DeliverEndOfStream();
  }

  Pin out_;
  int fd_;
  FrameFileRecipe recipe_;
  std::atomic<int> first_{0};
  Thread thread_;
  std::atomic<bool> stop_{false};
};

// Takes 32-bit bitmaps and gives the same pictures in 24 bits, each sample converted on
// the streaming thread that brings it.
class Rgb32To24Converter : public GraphFilter {
 public:
  Rgb32To24Converter() : in_(this), out_(this) {}
  int PinCount() override { return 2; }
  GraphPin* GetPin(int index) override {
    return index == 0 ? static_cast<GraphPin*>(&in_) : index == 1 ? static_cast<GraphPin*>(&out_) : nullptr;
  }

 protected:
  ~Rgb32To24Converter() override { DetachPins(); }

 private:
  // Fails until the input is connected, so before that the output offers no type and refuses to
  // size buffers.
  bool InputInfo(VideoInfo* info) {
    MediaType t;
    return in_.ConnectionMediaType(&t) == S_OK && ReadVideoInfo(t, info);
  }

  class In : public InputPin {
   public:
    explicit In(Rgb32To24Converter* f) : InputPin(f, "Input"), owner_(f) {}
    HRESULT CheckMediaType(const MediaType& type) override {
      VideoInfo info;
      return type.majorType == MEDIATYPE_Video && type.subType == MEDIASUBTYPE_RGB32 && ReadVideoInfo(type, &info)
                 ? S_OK
                 : VFW_E_TYPE_NOT_ACCEPTED;
    }
    HRESULT Receive(MediaSample* sample) override {
      // Samples are refused while not streaming (e.g. during a flush), before any output buffer is
      // taken.
      const HRESULT hr = CheckStreaming();
      return hr != S_OK ? hr : owner_->Convert(sample);
    }
    HRESULT EndOfStream() override { return owner_->out_.DeliverEndOfStream(); }
    HRESULT BeginFlush() override {
      // The pin's own flush state changes before the flush is passed downstream.
      InputPin::BeginFlush();
      return owner_->out_.DeliverBeginFlush();
    }
    HRESULT EndFlush() override {
      InputPin::EndFlush();
      return owner_->out_.DeliverEndFlush();
    }

   private:
    Rgb32To24Converter* owner_;
  };

  class Out : public OutputPin {
   public:
    explicit Out(Rgb32To24Converter* f) : OutputPin(f, "Output"), owner_(f) {}
    HRESULT GetMediaType(int index, MediaType* type) override {
      VideoInfo info;
      if (index != 0 || !owner_->InputInfo(&info)) return VFW_S_NO_MORE_ITEMS;
      *type = MakeVideoMediaType(MEDIASUBTYPE_RGB24, info.width, info.height, info.averageTimePerFrame);
      return S_OK;
    }
    HRESULT CheckMediaType(const MediaType& type) override {
      return type.majorType == MEDIATYPE_Video && type.subType == MEDIASUBTYPE_RGB24 ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }

   protected:
    HRESULT DecideBufferSize(MemoryAllocator* a, AllocatorProperties*) override {
      VideoInfo info;
      if (!owner_->InputInfo(&info)) return VFW_E_NOT_CONNECTED;
      AllocatorProperties actual;
      const int64_t bytes = RowBytes(info.width, 24) * std::abs(int64_t{info.height});
      return a->SetProperties(AllocatorProperties{2, int32_t(bytes), 1, 0}, &actual);
    }

   private:
    Rgb32To24Converter* owner_;
  };

  HRESULT Convert(MediaSample* in) {
    VideoInfo info;
    if (!InputInfo(&info)) return VFW_E_NOT_CONNECTED;
    MediaSample* out = nullptr;
    HRESULT hr = out_.GetDeliveryBuffer(&out);
    if (Failed(hr)) return hr;
    const int64_t rows = std::abs(int64_t{info.height});
    const int64_t from = RowBytes(info.width, 32), to = RowBytes(info.width, 24);
    // Zeroing first leaves row padding, and any rows the input sample is too short for, as 0.
    std::memset(out->Pointer(), 0, size_t(to * rows));
    // Rows are copied in the order they come, so the output keeps the input's top-first or
    // bottom-first order.
    for (int64_t row = 0; row < rows && (row + 1) * from <= in->ActualDataLength(); ++row) {
      // Each 4-byte pixel loses its fourth byte, e.g. width 6: source rows of 24 bytes, target
      // rows of 20 with bytes 18 and 19 left at 0.
      for (int x = 0; x < info.width; ++x) std::memcpy(out->Pointer() + row * to + 3 * x, in->Pointer() + row * from + 4 * x, 3);
    }
    out->SetActualDataLength(int32_t(to * rows));
    int64_t start = 0, stop = 0;
    // Times are passed on only when the input sample carries them.
    if (Succeeded(in->GetTime(&start, &stop))) out->SetTime(start, stop);
    hr = out_.Deliver(out);
    out->Release();
    return hr;
  }

  In in_;
  Out out_;
};

GraphFilter* MakeConverter() { return new Rgb32To24Converter; }

// Only the magic is checked here; Open checks the rest of the header.
bool SniffFrames(const uint8_t* head, size_t size) { return size >= 8 && std::memcmp(head, kMagic, 8) == 0; }

}  // namespace

uint32_t FramePixel(const FrameFileRecipe& recipe, int frame, int x, int y) {
  // Each channel is masked to a byte, so the pattern wraps instead of saturating.
  const uint32_t r = uint32_t(x * 37 + frame * 11 + recipe.seed * 5) & 0xFF;
  const uint32_t g = uint32_t(y * 53 + frame * 7 + 9) & 0xFF;
  const uint32_t b = uint32_t(x * y + frame * 3 + recipe.seed + 17) & 0xFF;
  return r << 16 | g << 8 | b;
}

std::string MakeFrameFile(const FrameFileRecipe& recipe) {
  std::string out(kMagic, 8);
  for (int v : {recipe.width, recipe.height, recipe.bits, recipe.frames, recipe.fps}) Put32(out, uint32_t(v));
  const int rows = std::abs(recipe.height);
  const int64_t rowBytes = RowBytes(recipe.width, recipe.bits);
  for (int f = 0; f < recipe.frames; ++f) {
    for (int stored = 0; stored < rows; ++stored) {
      // A positive height stores the bottom row first, e.g. height 4 writes y = 3, 2, 1, 0; a
      // negative one writes y = 0 upward.
      const int y = recipe.height > 0 ? rows - 1 - stored : stored;
      std::string row;
      for (int x = 0; x < recipe.width; ++x) {
        const uint32_t p = FramePixel(recipe, f, x, y);
        // The low byte (blue) is written first, then green and red, plus an opaque 0xFF at 32
        // bits.
        row += {char(p), char(p >> 8), char(p >> 16)};
        if (recipe.bits == 32) row.push_back(char(0xFF));
      }
      row.resize(size_t(rowBytes), 0);
      out += row;
    }
  }
  // Padding follows the last frame; Open allows files larger than their frames need.
  out.append(recipe.padding, 0);
  return out;
}

// Always 24 bits and top row first, whatever the recipe's bits and height sign, matching the
// converter's output when the source runs at 32 bits.
std::vector<uint8_t> Rgb24Frame(const FrameFileRecipe& recipe, int frame) {
  const int rows = std::abs(recipe.height);
  const int64_t rowBytes = RowBytes(recipe.width, 24);
  std::vector<uint8_t> out(size_t(rowBytes * rows), 0);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < recipe.width; ++x) {
      const uint32_t p = FramePixel(recipe, frame, x, y);
      uint8_t* at = out.data() + y * rowBytes + 3 * x;
      at[0] = uint8_t(p);
      at[1] = uint8_t(p >> 8);
      at[2] = uint8_t(p >> 16);
    }
  }
  return out;
}

ScopedVideoFilters::ScopedVideoFilters(bool withConverter, int firstFrameDelayMs) {
  // The delay is stored before the source is registered, so every source this object makes
  // available sees it.
  g_firstFrameDelayMs.store(firstFrameDelayMs);
  source_ = AddGraphSource(GraphSourceEntry{"Frame File Source", &SniffFrames, &FrameFileSource::Open});
  if (withConverter) converter_ = AddGraphTransform("RGB32 to RGB24", &MakeConverter);
}

ScopedVideoFilters::~ScopedVideoFilters() {
  // Resetting to 0 keeps a later test's sources from waiting.
  g_firstFrameDelayMs.store(0);
  RemoveGraphSource(source_);
  // converter_ stays 0 when the converter was not asked for.
  if (converter_ != 0) RemoveGraphTransform(converter_);
}

}  // namespace movietest
