// The colour-format tables: both descriptor tables against their rows, the mapping of a
// graph request to a kind's descriptor, and the device format table's candidate search
// with its fallbacks and log lines.
#include "media/graphics/format_tables.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "media/graphics/device_seam.h"
#include "media/platform/graphics_device.h"
#include "media/platform/text.h"
#include "testing/log_capture.h"

namespace {

namespace gfx = plat::gfx;

// One expected descriptor: the bit count and the four channel masks. A row with zero bits stands
// for no descriptor at all.
struct MaskRow {
  int bits;
  uint32_t red, green, blue, alpha;
};

// Bytes per pixel are checked as bits over eight, so a 24-bit row expects 3. BlockKind must be 0,
// so this helper fits only uncompressed descriptors. The ASSERT_NE leaves only this helper, and
// the caller's loop goes on.
void ExpectDescriptor(const PixelFormatDesc* d, const MaskRow& row) {
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->BitsPerPixel, row.bits);
  EXPECT_EQ(d->BytesPerPixel, row.bits / 8);
  EXPECT_EQ(d->RedMask, row.red);
  EXPECT_EQ(d->GreenMask, row.green);
  EXPECT_EQ(d->BlueMask, row.blue);
  EXPECT_EQ(d->AlphaMask, row.alpha);
  EXPECT_EQ(d->BlockKind, 0u);
}

// Codes 19 to 36 are probed, with gaps at 19, 28, 34 and 36. Code -1 and the DXT1 code must give
// null.
TEST(FormatTablesTest, DeviceFormatDescriptorsFollowTheirRows) {
  struct Case {
    int code;
    MaskRow row;  // bits 0: no descriptor
  } cases[] = {
      {19, {}},
      {20, {24, 0xFF0000, 0xFF00, 0xFF, 0}},
      {21, {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
      {22, {32, 0xFF0000, 0xFF00, 0xFF, 0}},
      {23, {16, 0xF800, 0x7E0, 0x1F, 0}},
      {24, {16, 0x7C00, 0x3E0, 0x1F, 0}},
      {25, {16, 0x7C00, 0x3E0, 0x1F, 0x8000}},
      {26, {16, 0xF00, 0xF0, 0xF, 0xF000}},
      {27, {8, 0xE0, 0x1C, 0x3, 0}},
      {28, {}},
      {29, {16, 0xE0, 0x1C, 0x3, 0xFF00}},
      {30, {16, 0xF00, 0xF0, 0xF, 0}},
      {31, {32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000}},
      {32, {32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000}},
      {33, {32, 0xFF, 0xFF00, 0xFF0000, 0}},
      {34, {}},
      {35, {32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000}},
      {36, {}},
      {-1, {}},
      {static_cast<int>(gfx::kFmtDxt1), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const PixelFormatDesc* d = FormatDescriptorForD3dFormat(c.code);
    // A zero bit count in the row means the lookup must answer null.
    if (c.row.bits == 0) {
      EXPECT_EQ(d, nullptr);
    } else {
      ExpectDescriptor(d, c.row);
    }
  }
  // The derived fields come from the masks: X1R5G5B5 has one unused bit on top.
  const PixelFormatDesc* x1 = FormatDescriptorForD3dFormat(24);
  // Mask 0x7C00 covers bits 10 to 14, giving shift 10 and width 5. The three masks together cover
  // 0x7FFF, which leaves bit 15, 0x8000, unused.
  EXPECT_EQ(x1->RedShift, 10);
  EXPECT_EQ(x1->RedWidth, 5);
  EXPECT_EQ(x1->UnusedMask, 0x8000u);
  // The pointers are compared, not the contents, so a second lookup must return the same object.
  EXPECT_EQ(FormatDescriptorForD3dFormat(24), x1) << "built once";
}

// Kinds 0 to 5 are uncompressed. Kinds 3 and 5 share the ARGB row, and kind 4 is the one with one
// alpha bit.
TEST(FormatTablesTest, KindDescriptorsFollowTheirRows) {
  const MaskRow kSixteen{16, 0xF800, 0x7E0, 0x1F, 0};
  const MaskRow kThirtyTwo{32, 0xFF0000, 0xFF00, 0xFF, 0};
  const MaskRow kArgb{32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000};
  const MaskRow rows[] = {
      kSixteen, kThirtyTwo, {16, 0xF00, 0xF0, 0xF, 0xF000}, kArgb, {16, 0x7C00, 0x3E0, 0x1F, 0x8000}, kArgb};
  for (int kind = 0; kind < 6; ++kind) {
    SCOPED_TRACE(kind);
    ExpectDescriptor(PixelFormatForTextureKind(kind), rows[kind]);
  }
  // Kinds 6 to 10 are block-compressed, so ExpectDescriptor cannot be used for them. BlockKind is
  // kind minus 5, so kind 6 gives 1 and kind 10 gives 5. Only kind 6 has 4 bits per pixel, and the
  // others have 8.
  for (int kind = 6; kind <= 10; ++kind) {
    SCOPED_TRACE(kind);
    const PixelFormatDesc* d = PixelFormatForTextureKind(kind);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->BitsPerPixel, kind == 6 ? 4 : 8);
    EXPECT_EQ(d->BytesPerPixel, 4);
    EXPECT_EQ(d->AlphaMask, 0xFF000000u);
    EXPECT_EQ(d->BlockKind, static_cast<uint32_t>(kind - 5));
  }
  // Kinds 11 to 13 reuse the rows of kinds 0, 1 and 3. The table ends at 13, so 14, 15 and -1 give
  // null.
  ExpectDescriptor(PixelFormatForTextureKind(11), kSixteen);
  ExpectDescriptor(PixelFormatForTextureKind(12), kThirtyTwo);
  ExpectDescriptor(PixelFormatForTextureKind(13), kArgb);
  EXPECT_EQ(PixelFormatForTextureKind(14), nullptr);
  EXPECT_EQ(PixelFormatForTextureKind(15), nullptr);
  EXPECT_EQ(PixelFormatForTextureKind(-1), nullptr);
}

// Requests are matched by pointer identity with the kind's descriptor. In the cases, a depth of 24
// falls in with 32. Alpha and alpha test together at 32 bits still give kind 3. A render target
// with alpha or alpha test gives 13 at either depth. Compression k overrides everything and gives
// kind 5+k, so 1 gives 6 and 5 gives 10, while 6 gives null.
TEST(FormatTablesTest, RequestsMapToTheirKindsDescriptor) {
  struct Case {
    uint8_t alpha, target, alphaTest, compression, depth;
    int kind;  // -1: no descriptor
  } cases[] = {
      {0, 0, 0, 0, 16, 0},  {0, 0, 0, 0, 32, 1},  {0, 0, 0, 0, 24, 1},  // only exactly 16 is 16-bit
      {1, 0, 0, 0, 16, 2},  {1, 0, 1, 0, 32, 3},  {0, 0, 1, 0, 16, 4},  {0, 0, 1, 0, 32, 5}, {0, 1, 0, 0, 16, 11},
      {0, 1, 0, 0, 32, 12}, {1, 1, 0, 0, 16, 13}, {0, 1, 1, 0, 32, 13}, {1, 0, 0, 1, 16, 6},  // compression wins
      {0, 1, 0, 5, 32, 10}, {0, 0, 0, 6, 32, -1},
  };
  for (const Case& c : cases) {
    // The value-initialisation zeroes every field that the case does not set.
    GraphFormatRequest r{};
    r.AlphaChannel = c.alpha;
    r.RenderTarget = c.target;
    r.AlphaTest = c.alphaTest;
    r.CompressionKind = c.compression;
    r.BitDepth = c.depth;
    // On failure the message prints the four flags, then the depth.
    EXPECT_EQ(PixelFormatForRequest(r), c.kind < 0 ? nullptr : PixelFormatForTextureKind(c.kind))
        << int(c.alpha) << int(c.target) << int(c.alphaTest) << int(c.compression) << " " << int(c.depth);
  }
}

// An adapter whose format checks answer by a rule; every check is noted.
class RuleAdapter final : public gfx::Adapter {
 public:
  // The rule decides each check from the usage and the format alone.
  explicit RuleAdapter(std::function<bool(uint32_t usage, uint32_t format)> rule) : rule_(std::move(rule)) {}
  // Every check must ask about a texture resource. The screen format passed in is recorded, and
  // the rule's verdict becomes kOk or kErrNotAvailable.
  int32_t CheckDeviceFormat(uint32_t, uint32_t, uint32_t screen, uint32_t usage, uint32_t type,
                            uint32_t format) override {
    EXPECT_EQ(type, gfx::kResourceTexture);
    screens.push_back(screen);
    return rule_(usage, format) ? gfx::kOk : gfx::kErrNotAvailable;
  }
  // The rest of the adapter answers an error code or a zero count.
  int32_t GetAdapterDisplayMode(uint32_t, gfx::DisplayModeDesc*) override { return gfx::kErrInvalidCall; }
  uint32_t GetAdapterModeCount(uint32_t, uint32_t) override { return 0; }
  int32_t GetDeviceCaps(uint32_t, uint32_t, gfx::Caps*) override { return gfx::kErrInvalidCall; }
  int32_t GetAdapterIdentifier(uint32_t, uint32_t, gfx::AdapterIdentifier*) override { return gfx::kErrInvalidCall; }
  int32_t CheckDepthStencilMatch(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) override {
    return gfx::kErrInvalidCall;
  }
  int32_t CreateDevice(uint32_t, uint32_t, plat::HWND, uint32_t, gfx::PresentParameters*, gfx::Device**) override {
    return gfx::kErrInvalidCall;
  }
  void Release() override {}
  // These are the screen formats of every check, in call order.
  std::vector<uint32_t> screens;

 private:
  std::function<bool(uint32_t, uint32_t)> rule_;
};

// A format counts as DXT when it lies between the DXT1 and DXT5 codes and its low 24 bits match
// DXT1's.
bool IsDxt(uint32_t f) {
  return f >= gfx::kFmtDxt1 && f <= gfx::kFmtDxt5 && (f & 0xFFFFFF) == (gfx::kFmtDxt1 & 0xFFFFFF);
}

// The lines of the log in order, each without its stamp.
std::vector<std::string> LogLines(const std::string& log) {
  // The log is split at CRLF, and everything through a line's first colon is dropped. For example
  // "12:34:abc" becomes "34:abc". A line with no colon is kept whole. A trailing CRLF adds no
  // empty line, because at then passes the end of the log.
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < log.size()) {
    size_t end = log.find("\r\n", at);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(at, end - at);
    const size_t colon = line.find(':');
    lines.push_back(line.substr(colon == std::string::npos ? 0 : colon + 1));
    at = end + 2;
  }
  return lines;
}

// Each case gives a check rule, the screen format, the bit depth, the expected return value, the
// table entries, and the log lines.
TEST(FormatTablesTest, TheSearchTakesTheFirstAcceptedCandidateAndFallsBackByKind) {
  using U = uint32_t;
  struct Case {
    const char* what;
    std::function<bool(uint32_t usage, uint32_t format)> rule;
    uint32_t screen;
    int depth;
    int result;
    // Only the listed kinds are compared. A failing search lists just the kinds it filled before
    // stopping.
    std::vector<U> table;  // kinds 0 to 15
    std::vector<std::string> lines;
    // Without this flag, the lines need only appear in order among other lines.
    bool exact = false;  // the lines are the whole of what the search logs
  };
  const auto all = [](U, U) { return true; };
  const U d1 = gfx::kFmtDxt1, d2 = gfx::kFmtDxt2, d3 = gfx::kFmtDxt3, d4 = gfx::kFmtDxt4, d5 = gfx::kFmtDxt5;
  // In the "no DXT" case, kind 6 falls back to 25, which is kind 4's entry, and kinds 7 to 10 fall
  // back to 21, kind 3's entry. Where only usage 0 is accepted, kinds 11 to 14 hold 0 but kind 15
  // still holds 25. An R5G6B5 screen puts 23 in kinds 11 and 14 and 25 in kind 15.
  const Case cases[] = {
      {"everything accepted, 32-bit screen",
       all,
       gfx::kFmtX8R8G8B8,
       32,
       0,
       {23, 22, 26, 21, 25, 21, d1, d2, d3, d4, d5, 24, 22, 21, 22, 21},
       {"16bit カラーフォーマットは D3DFMT_R5G6B5 です", "32bit カラーフォーマットは D3DFMT_X8R8G8B8 です",
        "アルファ付き 16bit カラーフォーマットは D3DFMT_A4R4G4B4 です",
        "アルファ付き 32bit カラーフォーマットは D3DFMT_A8R8G8B8 です",
        "アルファテスト用 16bit カラーフォーマットは D3DFMT_A1R5G5B5 です",
        "アルファテスト用 32bit カラーフォーマットは D3DFMT_A8R8G8B8 です",
        "ＤＸＴ１テクスチャフォーマットは D3DFMT_DXT1 です", "ＤＸＴ２テクスチャフォーマットは D3DFMT_DXT2 です",
        "ＤＸＴ３テクスチャフォーマットは D3DFMT_DXT3 です", "ＤＸＴ４テクスチャフォーマットは D3DFMT_DXT4 です",
        "ＤＸＴ５テクスチャフォーマットは D3DFMT_DXT5 です",
        "描画用 16bit カラーフォーマットは D3DFMT_R5G5B5 です",  // the screen is not R5G6B5
        "描画用 32bit カラーフォーマットは D3DFMT_X8R8G8B8 です",
        "描画用アルファ付き 32bit カラーフォーマットは D3DFMT_A8R8G8B8 です"},
       true},
      {"an R5G6B5 screen takes its own family first",
       all,
       gfx::kFmtR5G6B5,
       16,
       0,
       {23, 22, 26, 21, 25, 21, d1, d2, d3, d4, d5, 23, 22, 21, 23, 25},
       {"描画用 16bit カラーフォーマットは D3DFMT_R5G6B5 です"}},
      {"no A4R4G4B4",
       [](U, U f) { return f != gfx::kFmtA4R4G4B4; },
       gfx::kFmtX8R8G8B8,
       32,
       0,
       {23, 22, 21, 21, 25, 21, d1, d2, d3, d4, d5, 24, 22, 21, 22, 21},
       {"アルファ付き 16bit カラーフォーマットは D3DFMT_A8R8G8B8 です"}},
      {"no DXT: DXT1 takes kind 4's format, the others kind 3's",
       [](U, U f) { return !IsDxt(f); },
       gfx::kFmtX8R8G8B8,
       32,
       0,
       {23, 22, 26, 21, 25, 21, 25, 21, 21, 21, 21, 24, 22, 21, 22, 21},
       {"ＤＸＴ１テクスチャフォーマットは使えません", "ＤＸＴ２テクスチャフォーマットは使えません",
        "ＤＸＴ５テクスチャフォーマットは使えません"}},
      {"no X8R8G8B8: kind 1 takes kind 0's format",
       [](U, U f) { return f != gfx::kFmtX8R8G8B8; },
       gfx::kFmtR5G6B5,
       16,
       0,
       {23, 23, 26, 21, 25, 21, d1, d2, d3, d4, d5, 23, 23, 21, 23, 25},
       {"32bit カラーフォーマットは D3DFMT_R5G6B5 です", "描画用 32bit カラーフォーマットは D3DFMT_R5G6B5 です"}},
      {"no render targets: kinds 11 to 13 hold 0",
       [](U usage, U) { return usage == 0; },
       gfx::kFmtX8R8G8B8,
       16,
       0,
       {23, 22, 26, 21, 25, 21, d1, d2, d3, d4, d5, 0, 0, 0, 0, 25},
       {"使用できる描画用 16bit カラーフォーマットがありませんでした", "描画用 16bit カラーフォーマットは 0 です",
        "使用できる描画用 32bit カラーフォーマットがありませんでした", "描画用 32bit カラーフォーマットは 0 です",
        "使用できる描画用アルファ付き 32bit カラーフォーマットがありませんでした"}},
      {"no 16-bit alpha format fails the search there",
       [](U, U f) { return f != gfx::kFmtA4R4G4B4 && f != gfx::kFmtA8R8G8B8; },
       gfx::kFmtX8R8G8B8,
       32,
       -1,
       {23, 22},
       {"32bit カラーフォーマットは D3DFMT_X8R8G8B8 です",
        "使用できるアルファ付き 16bit カラーフォーマットが見つかりませんでした"}},
      {"no 16-bit colour fails at once",
       [](U, U f) { return f != gfx::kFmtR5G6B5 && f != gfx::kFmtX1R5G5B5; },
       gfx::kFmtX8R8G8B8,
       32,
       -1,
       {},
       {"使用できる 16bit カラーフォーマットが見つかりませんでした"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qztest::ScopedLogCapture log;
    // The table is filled with 0xEEEE so that a written 0 is told apart from an entry the search
    // never wrote.
    std::fill(std::begin(g_deviceFormatTable), std::end(g_deviceFormatTable), 0xEEEEu);
    RuleAdapter adapter(c.rule);
    EXPECT_EQ(FillDeviceFormatTable(&adapter, c.screen, c.depth), c.result);
    for (size_t kind = 0; kind < c.table.size(); ++kind) EXPECT_EQ(g_deviceFormatTable[kind], c.table[kind]) << kind;
    // The search must pass its own screen format to every check.
    for (U screen : adapter.screens) EXPECT_EQ(screen, c.screen);
    const std::vector<std::string> lines = LogLines(log.Contents());
    size_t at = 0;
    // The at index only moves forward, so the expected lines must appear in this order. Unexpected
    // log lines may come between them.
    for (const std::string& expected : c.lines) {
      while (at < lines.size() && lines[at] != expected) ++at;
      EXPECT_LT(at, lines.size()) << "missing or out of order: " << plat::Cp932ToUtf8Lossy(expected);
    }
    // In exact cases the expected lines must be the last lines of the log, so lines logged before
    // the search do no harm.
    if (c.exact) {
      ASSERT_GE(lines.size(), c.lines.size());
      EXPECT_EQ(std::vector<std::string>(lines.end() - c.lines.size(), lines.end()), c.lines);
    }
    // A failing search must end the log with the failure line of the kind where it stopped.
    if (c.result != 0) {
      EXPECT_EQ(lines.back(), c.lines.back()) << "the search ends at the failing kind";
    }
  }
}

}  // namespace
