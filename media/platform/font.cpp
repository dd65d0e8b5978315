// The font layer's front: the backend in use, the request defaults, glyph packing, and
// the fixed-metric test font.
#include "media/platform/font.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "media/platform/font_backends.h"

namespace plat {
namespace font_detail {

// Fills defaults into a copy and answers false for a request no font can take: a charset with no
// code page, or a size beyond kMaxFontSize either way. The size check runs after the default, so
// size 0 becomes 16 and passes. A weight of 0 or below becomes 400, and 1200 is clamped to 1000.
bool NormaliseRequest(const FontRequest& in, FontRequest& out) {
  out = in;
  if (CodePageOfCharset(in.charset) == 0) return false;
  if (in.size == 0) out.size = 16;
  if (out.size > kMaxFontSize || out.size < -kMaxFontSize) return false;
  if (in.weight <= 0) out.weight = 400;
  if (in.weight > 1000) out.weight = 1000;
  return true;
}

// Covers the same charsets as CodePageOfCharset. The default charset counts as Japanese, as it
// maps to 932 there. Any other charset gives nullptr.
const char* LanguageOfCharset(int charset) {
  switch (charset) {
    case kDefaultCharset:
    case kShiftJisCharset: return "ja";
    case kHangeulCharset: return "ko";
    case kChineseBig5Charset: return "zh-tw";
    case kGb2312Charset: return "zh-cn";
    default: return nullptr;
  }
}

// `levels` holds one byte per pixel, row after row; `out` must hold pitch times height bytes,
// which is the value returned. Gray17 copies the levels. Mono1 sets a bit, high bit first, for any
// nonzero level. For example, pixel x=9 of a Mono1 row sets 0x40 in byte 1.
int PackGlyph(GlyphFormat format, const unsigned char* levels, int width, int height,
              unsigned char* out) {
  const int pitch = GlyphRowPitch(format, width);
  // Mono1 only ORs bits in, and the padding after each row must read as zero.
  std::memset(out, 0, static_cast<size_t>(pitch) * height);
  for (int y = 0; y < height; ++y) {
    const unsigned char* src = levels + static_cast<size_t>(y) * width;
    unsigned char* row = out + static_cast<size_t>(y) * pitch;
    if (format == GlyphFormat::Gray17) {
      std::memcpy(row, src, width);
    } else {
      for (int x = 0; x < width; ++x) {
        if (src[x] != 0) row[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
      }
    }
  }
  return pitch * height;
}

// Each output row is one pixel wider. Each pixel takes the larger of itself and its left
// neighbour, smearing ink one pixel right: row {0,5} becomes {0,5,5}.
void Embolden(const unsigned char* levels, int width, int height, unsigned char* out) {
  for (int y = 0; y < height; ++y) {
    const unsigned char* src = levels + static_cast<size_t>(y) * width;
    unsigned char* dst = out + static_cast<size_t>(y) * (width + 1);
    for (int x = 0; x <= width; ++x) {
      const unsigned char here = x < width ? src[x] : 0;
      const unsigned char left = x > 0 ? src[x - 1] : 0;
      dst[x] = std::max(here, left);
    }
  }
}

}  // namespace font_detail

int CodePageOfCharset(int charset) {
  switch (charset) {
    case kDefaultCharset:
    case kShiftJisCharset: return 932;
    case kHangeulCharset: return 949;
    case kChineseBig5Charset: return 950;
    case kGb2312Charset: return 936;
    default: return 0;
  }
}

// Mono1 rows pad to 32-bit words, so width 33 gives 8 bytes. Other formats pad one byte per pixel
// to 4, so width 10 gives 12.
int GlyphRowPitch(GlyphFormat format, int width) {
  return format == GlyphFormat::Mono1 ? (width + 31) / 32 * 4 : (width + 3) & ~3;
}

// --- backends ---

namespace {

struct BackendState {
  std::mutex mutex;
  FontBackend* current = nullptr;
  FontBackend* system = nullptr;
};

// The state is never deleted, so the system backend and `current` outlive every caller, including
// calls made during static teardown.
BackendState& B() {
  static auto* state = new BackendState;
  return *state;
}

}  // namespace

// The reference outlives the lock, so a later Use call can make a different backend current while
// a caller still holds this one.
FontBackend& CurrentFontBackend() {
  BackendState& b = B();
  std::lock_guard<std::mutex> guard(b.mutex);
  if (b.current == nullptr) {
    if (b.system == nullptr) b.system = font_detail::CreateSystemFontBackend().release();
    b.current = b.system;
  }
  return *b.current;
}

void UseSystemFontBackend() {
  BackendState& b = B();
  std::lock_guard<std::mutex> guard(b.mutex);
  if (b.system == nullptr) b.system = font_detail::CreateSystemFontBackend().release();
  b.current = b.system;
}

// One test backend serves the process. Reset clears the failing-code vector in place, and fonts
// opened earlier share that vector, so they stop failing too.
TestFontBackend& UseTestFontBackend() {
  static auto* test = new TestFontBackend;
  BackendState& b = B();
  std::lock_guard<std::mutex> guard(b.mutex);
  test->Reset();
  b.current = test;
  return *test;
}

// Only the pointer is kept, so `backend` must outlive its time as current.
void UseFontBackendForTest(FontBackend& backend) {
  BackendState& b = B();
  std::lock_guard<std::mutex> guard(b.mutex);
  b.current = &backend;
}

std::unique_ptr<Font> OpenFont(std::string_view faceCp932, int size, int weight, bool italic,
                               int charset) {
  FontRequest request;
  request.faceCp932 = std::string(faceCp932);
  request.size = size;
  request.weight = weight;
  request.italic = italic;
  request.charset = charset;
  return CurrentFontBackend().Open(request);
}

// --- the test font ---

int TestFontLevel(uint32_t code, int x, int y) {
  // Gives a level from 0 to 16. For code 0x41 at x=1, y=2: 65+3+10 is 78, and 78 % 17 is 10, so
  // TestFontBit reports the pixel set.
  return static_cast<int>((code + 3u * static_cast<uint32_t>(x) + 5u * static_cast<uint32_t>(y)) % 17u);
}

bool TestFontBit(uint32_t code, int x, int y) { return TestFontLevel(code, x, y) >= 9; }

namespace {

// Read by LiveFonts to count the TestFonts not yet destroyed.
std::atomic<int> g_liveTestFonts{0};

class TestFont : public Font {
 public:
  TestFont(const FontRequest& request, std::shared_ptr<std::vector<uint32_t>> failing)
      : failing_(std::move(failing)) {
    // A negative size is taken as its magnitude. Size -16 with bold weight gives ascent 14 and
    // maxCharWidth 16+1+1=18.
    em_ = request.size < 0 ? -request.size : request.size;
    bold_ = request.weight >= font_detail::kBoldWeight ? 1 : 0;
    metrics_.height = em_;
    metrics_.ascent = em_ - em_ / 8;
    metrics_.maxCharWidth = em_ + em_ / 16 + bold_;
    ++g_liveTestFonts;
  }
  ~TestFont() override { --g_liveTestFonts; }

  FontMetrics Metrics() const override { return metrics_; }
  std::string FamilyUtf8() const override { return "test"; }

  int GlyphOutline(uint32_t code, GlyphFormat format, GlyphMetrics& glyph, void* buffer,
                   uint32_t bufferSize) override {
    if (std::find(failing_->begin(), failing_->end(), code) != failing_->end()) return -1;
    glyph = GlyphMetrics{};
    // Codes under 0x100 are half an em wide; a bold font adds one pixel.
    glyph.cellIncX = (code < 0x100 ? em_ / 2 : em_) + bold_;
    if (code == 0x20 || code == 0x8140) {
      glyph.blackBoxX = glyph.blackBoxY = 1;
      return 0;
    }
    // The ink box is inset one pixel from the cell. For em 16 and code 'A', not bold, the box is 6
    // by 14: 56 bytes in Mono1, or 112 in Gray17 with its pitch of 8.
    const int width = std::max(1, glyph.cellIncX - 2);
    const int height = std::max(1, em_ - 2);
    glyph.blackBoxX = width;
    glyph.blackBoxY = height;
    glyph.originX = 1;
    glyph.originY = metrics_.ascent - 1;
    const int size = GlyphRowPitch(format, width) * height;
    // A null buffer asks only for the size; a buffer too small for it gives -1.
    if (buffer == nullptr) return size;
    if (bufferSize < static_cast<uint32_t>(size)) return -1;
    std::vector<unsigned char> levels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        levels[static_cast<size_t>(y) * width + x] = static_cast<unsigned char>(
            format == GlyphFormat::Gray17 ? TestFontLevel(code, x, y) : TestFontBit(code, x, y));
      }
    }
    return font_detail::PackGlyph(format, levels.data(), width, height,
                                  static_cast<unsigned char*>(buffer));
  }

 private:
  std::shared_ptr<std::vector<uint32_t>> failing_;
  FontMetrics metrics_;
  int em_ = 16;
  int bold_ = 0;
};

}  // namespace

TestFontBackend::TestFontBackend() : failingCodes_(std::make_shared<std::vector<uint32_t>>()) {}

void TestFontBackend::FailGlyph(uint32_t code) { failingCodes_->push_back(code); }

int TestFontBackend::LiveFonts() { return g_liveTestFonts.load(); }

void TestFontBackend::Reset() {
  refusals_ = 0;
  failingCodes_->clear();
  opens_.clear();
}

std::unique_ptr<Font> TestFontBackend::Open(const FontRequest& request) {
  // Every request is logged as the caller gave it, before defaults. A request that fails
  // normalising does not use up one of the pending refusals.
  OpenRecord record{request.faceCp932, request.size, request.weight, request.italic,
                    request.charset, false};
  FontRequest normal;
  std::unique_ptr<Font> font;
  if (font_detail::NormaliseRequest(request, normal)) {
    if (refusals_ > 0) {
      --refusals_;
    } else {
      font = std::make_unique<TestFont>(normal, failingCodes_);
    }
  }
  record.opened = font != nullptr;
  opens_.push_back(record);
  return font;
}

}  // namespace plat
