// The device format table with its candidate search, and the two descriptor tables.
#include "media/graphics/format_tables.h"

#include <iterator>

#include "media/core/log.h"
#include "media/graphics/device_seam.h"
#include "media/graphics/graph_settings.h"
#include "media/platform/graphics_device.h"

namespace gfx = plat::gfx;

// One platform format code per texture kind, written by FillDeviceFormatTable. A kind holds 0 when
// its search left it empty.
uint32_t g_deviceFormatTable[kTextureKindCount];

namespace {

// --- the candidate search ---

struct Candidate {
  // A format of 0 ends a kind's list. The unused entries of candidates[3] are value-initialised to
  // it, so shorter lists stop there.
  uint32_t format;
  const char* name;  // as the log line names it
};

// What a kind does when none of its candidates is accepted.
enum class NoFormat {
  Fail,       // the search and the device step fail
  TakeKind,   // the format of another kind
  LeaveZero,  // the kind holds 0
};

// Everything SearchKind needs for one kind: what to try, what to log, and what to do when nothing
// is accepted.
struct KindSearch {
  int kind;
  // Tried in order, and the first format the adapter accepts wins.
  Candidate candidates[3];
  const char* nameLine;  // format of the line naming the choice
  const char* noneLine;  // logged when none is accepted (null: none logged)
  NoFormat none;
  // The other kind is copied as it stands, so it must come earlier in kTextureKinds. Kinds 6 to 10
  // take kind 4 or kind 3, which are both searched before them.
  int otherKind;         // for TakeKind
  const char* noneName;  // the name logged when another kind's format is taken (null: that kind's name)
};

// Each candidate pairs a format with the text put into the log line when it is chosen.
constexpr Candidate kR5G6B5{gfx::kFmtR5G6B5, "D3DFMT_R5G6B5"};
constexpr Candidate kX1R5G5B5{gfx::kFmtX1R5G5B5, "D3DFMT_X1R5G5B5"};
constexpr Candidate kX8R8G8B8{gfx::kFmtX8R8G8B8, "D3DFMT_X8R8G8B8"};
constexpr Candidate kA8R8G8B8{gfx::kFmtA8R8G8B8, "D3DFMT_A8R8G8B8"};
constexpr Candidate kA4R4G4B4{gfx::kFmtA4R4G4B4, "D3DFMT_A4R4G4B4"};
constexpr Candidate kA1R5G5B5{gfx::kFmtA1R5G5B5, "D3DFMT_A1R5G5B5"};
// The render-target lines name X1R5G5B5 as R5G5B5.
constexpr Candidate kTargetX1R5G5B5{gfx::kFmtX1R5G5B5, "D3DFMT_R5G5B5"};

// Kinds 0 to 10 and 12, 13; kind 11 orders its candidates by the screen format.
constexpr KindSearch kTextureKinds[] = {
    {0,
     {kR5G6B5, kX1R5G5B5},
     "16bit カラーフォーマットは %s です",
     "使用できる 16bit カラーフォーマットが見つかりませんでした\n",
     NoFormat::Fail,
     0,
     nullptr},
    {1, {kX8R8G8B8}, "32bit カラーフォーマットは %s です", nullptr, NoFormat::TakeKind, 0, nullptr},
    {2,
     {kA4R4G4B4, kA8R8G8B8},
     "アルファ付き 16bit カラーフォーマットは %s です",
     "使用できるアルファ付き 16bit カラーフォーマットが見つかりませんでした\n",
     NoFormat::Fail,
     0,
     nullptr},
    {3,
     {kA8R8G8B8, kA4R4G4B4},
     "アルファ付き 32bit カラーフォーマットは %s です",
     "使用できるアルファ付き 32bit カラーフォーマットが見つかりませんでした\n",
     NoFormat::Fail,
     0,
     nullptr},
    {4,
     {kA1R5G5B5, kA8R8G8B8, kA4R4G4B4},
     "アルファテスト用 16bit カラーフォーマットは %s です",
     "使用できるアルファテスト用 16bit カラーフォーマットが見つかりませんでした\n",
     NoFormat::Fail,
     0,
     nullptr},
    {5,
     {kA8R8G8B8, kA1R5G5B5, kA4R4G4B4},
     "アルファテスト用 32bit カラーフォーマットは %s です",
     "使用できるアルファテスト用 32bit カラーフォーマットが見つかりませんでした\n",
     NoFormat::Fail,
     0,
     nullptr},
    {6,
     {{gfx::kFmtDxt1, " D3DFMT_DXT1 です"}},
     "ＤＸＴ１テクスチャフォーマットは%s",
     nullptr,
     NoFormat::TakeKind,
     4,
     "使えません"},
    {7,
     {{gfx::kFmtDxt2, " D3DFMT_DXT2 です"}},
     "ＤＸＴ２テクスチャフォーマットは%s",
     nullptr,
     NoFormat::TakeKind,
     3,
     "使えません"},
    {8,
     {{gfx::kFmtDxt3, " D3DFMT_DXT3 です"}},
     "ＤＸＴ３テクスチャフォーマットは%s",
     nullptr,
     NoFormat::TakeKind,
     3,
     "使えません"},
    {9,
     {{gfx::kFmtDxt4, " D3DFMT_DXT4 です"}},
     "ＤＸＴ４テクスチャフォーマットは%s",
     nullptr,
     NoFormat::TakeKind,
     3,
     "使えません"},
    {10,
     {{gfx::kFmtDxt5, " D3DFMT_DXT5 です"}},
     "ＤＸＴ５テクスチャフォーマットは%s",
     nullptr,
     NoFormat::TakeKind,
     3,
     "使えません"},
    {12,
     {kX8R8G8B8, {gfx::kFmtR5G6B5, "D3DFMT_R5G6B5"}, kTargetX1R5G5B5},
     "描画用 32bit カラーフォーマットは %s です",
     "使用できる描画用 32bit カラーフォーマットがありませんでした\n",
     NoFormat::LeaveZero,
     0,
     nullptr},
    {13,
     {kA8R8G8B8, kA4R4G4B4},
     "描画用アルファ付き 32bit カラーフォーマットは %s です",
     "使用できる描画用アルファ付き 32bit カラーフォーマットがありませんでした\n",
     NoFormat::LeaveZero,
     0,
     nullptr},
};

// Kind 11 puts the screen's own format first. A screen of R5G6B5 tries R5G6B5, then X1R5G5B5, then
// X8R8G8B8. Any other screen format tries X1R5G5B5 first.
KindSearch SixteenBitTargetSearch(uint32_t screenFormat) {
  KindSearch s{11,
               {},
               "描画用 16bit カラーフォーマットは %s です",
               "使用できる描画用 16bit カラーフォーマットがありませんでした\n",
               NoFormat::LeaveZero,
               0,
               nullptr};
  if (screenFormat == gfx::kFmtR5G6B5) {
    s.candidates[0] = kR5G6B5;
    s.candidates[1] = kTargetX1R5G5B5;
  } else {
    s.candidates[0] = kTargetX1R5G5B5;
    s.candidates[1] = kR5G6B5;
  }
  s.candidates[2] = kX8R8G8B8;
  return s;
}

// Searches one kind and logs its choice; the name of the choice goes to names[kind].
// False when the kind fails the search.
bool SearchKind(gfx::Adapter* adapter, uint32_t screenFormat, const KindSearch& s, const char* names[]) {
  // Kinds at or above kTextureKind16Target are checked as render targets; the others are checked
  // with no usage flags.
  const uint32_t usage = s.kind >= kTextureKind16Target ? gfx::kUsageRenderTarget : 0;
  for (const Candidate& c : s.candidates) {
    if (c.format == 0) break;
    // A candidate is accepted only when the adapter answers kOk for the screen format, the usage
    // and a texture resource.
    if (adapter->CheckDeviceFormat(gfx::kDefaultAdapter, gfx::kDeviceHal, screenFormat, usage, gfx::kResourceTexture,
                                   c.format) == gfx::kOk) {
      g_deviceFormatTable[s.kind] = c.format;
      names[s.kind] = c.name;
      WriteLogFormat(s.nameLine, c.name);
      return true;
    }
  }
  // TakeKind kinds have no none-line, so a copied format is logged only through the name line
  // below.
  if (s.noneLine != nullptr) WriteLog(s.noneLine);
  switch (s.none) {
    case NoFormat::Fail:
      return false;
    case NoFormat::TakeKind:
      // For example, when DXT1 is refused, kind 6 gets kind 4's format and its line ends with its
      // own noneName. Kind 1 has no noneName, so it logs the name kind 0 chose.
      g_deviceFormatTable[s.kind] = g_deviceFormatTable[s.otherKind];
      names[s.kind] = s.noneName != nullptr ? s.noneName : names[s.otherKind];
      WriteLogFormat(s.nameLine, names[s.kind]);
      return true;
    case NoFormat::LeaveZero:
      // The kind counts as searched, so the fill goes on with a 0 entry.
      g_deviceFormatTable[s.kind] = 0;
      // The kind names no format; the line gives the code it holds rather than a name.
      if (s.kind != kTextureKind32AlphaTarget) WriteLogFormat(s.nameLine, "0");
      return true;
  }
  // Reached only for a NoFormat value outside the three cases.
  return false;
}

// --- the descriptor tables ---

struct MaskRow {
  // A bit count of 0 marks a format that gets no descriptor.
  int bits;
  uint32_t red, green, blue, alpha;
};

// Row i of kFormatRows describes format code 20 + i.
constexpr int kFirstDescribedFormat = 20;
constexpr int kLastDescribedFormat = 35;
constexpr MaskRow kFormatRows[] = {
    {24, 0xFF0000, 0xFF00, 0xFF, 0},               // 20 R8G8B8
    {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},      // 21 A8R8G8B8
    {32, 0xFF0000, 0xFF00, 0xFF, 0},               // 22 X8R8G8B8
    {16, 0xF800, 0x7E0, 0x1F, 0},                  // 23 R5G6B5
    {16, 0x7C00, 0x3E0, 0x1F, 0},                  // 24 X1R5G5B5
    {16, 0x7C00, 0x3E0, 0x1F, 0x8000},             // 25 A1R5G5B5
    {16, 0xF00, 0xF0, 0xF, 0xF000},                // 26 A4R4G4B4
    {8, 0xE0, 0x1C, 0x3, 0},                       // 27 R3G3B2
    {0, 0, 0, 0, 0},                               // 28 A8: none
    {16, 0xE0, 0x1C, 0x3, 0xFF00},                 // 29 A8R3G3B2
    {16, 0xF00, 0xF0, 0xF, 0},                     // 30 X4R4G4B4
    {32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000},  // 31 A2B10G10R10
    {32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},      // 32 A8B8G8R8
    {32, 0xFF, 0xFF00, 0xFF0000, 0},               // 33 X8B8G8R8
    {0, 0, 0, 0, 0},                               // 34 G16R16: none
    {32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000},  // 35 A2R10G10B10
};
// Keeps the row count equal to the size of the code range, so the index at the lookup stays in
// bounds.
static_assert(std::size(kFormatRows) == kLastDescribedFormat - kFirstDescribedFormat + 1);

// One row per texture kind, 0 to 13. The DXT rows start as 32-bit ARGB masks; their bits per pixel
// and block kind are set after building.
constexpr MaskRow kKindRows[] = {
    {16, 0xF800, 0x7E0, 0x1F, 0},              // 0
    {32, 0xFF0000, 0xFF00, 0xFF, 0},           // 1
    {16, 0xF00, 0xF0, 0xF, 0xF000},            // 2
    {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},  // 3
    {16, 0x7C00, 0x3E0, 0x1F, 0x8000},         // 4
    {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},  // 5
    {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},  // 6 DXT1
    {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},  // 7 DXT2
    {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},  // 8 DXT3
    {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},  // 9 DXT4
    {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},  // 10 DXT5
    {16, 0xF800, 0x7E0, 0x1F, 0},              // 11
    {32, 0xFF0000, 0xFF00, 0xFF, 0},           // 12
    {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},  // 13
};
constexpr int kDescribedKinds = static_cast<int>(std::size(kKindRows));

// The descriptors are built on the first lookup, and the flags below record that.
PixelFormatDesc g_formatDescs[std::size(kFormatRows)];
PixelFormatDesc g_kindDescs[kDescribedKinds];
bool g_formatDescsBuilt = false;
bool g_kindDescsBuilt = false;

void BuildRow(PixelFormatDesc* desc, const MaskRow& row) {
  BuildPixelFormat(desc, row.bits, row.red, row.green, row.blue, row.alpha);
}

}  // namespace

// Walks kTextureKinds in order and stops with -1 at the first kind whose search fails. Entries
// written before that point stay written. The screen-target and screen alpha-test entries are
// copied from the 32-bit kinds only when colorDepth is exactly 32; any other depth, such as 24,
// takes the 16-bit kinds.
int FillDeviceFormatTable(gfx::Adapter* adapter, uint32_t screenFormat, int colorDepth) {
  const char* names[kTextureKindCount] = {};
  for (const KindSearch& s : kTextureKinds) {
    // Kind 11 comes from SixteenBitTargetSearch and is searched just before the
    // kTextureKind32Target entry, so its result and log line appear at that point of the walk. Its
    // failure also returns -1, but its none-handling is LeaveZero.
    if (s.kind == kTextureKind32Target &&
        !SearchKind(adapter, screenFormat, SixteenBitTargetSearch(screenFormat), names)) {
      return -1;
    }
    if (!SearchKind(adapter, screenFormat, s, names)) return -1;
  }
  // For example, colorDepth 16 gives the screen target the kind-11 format and the screen alpha
  // test the 16-bit alpha-test format.
  g_deviceFormatTable[kTextureKindScreenTarget] =
      g_deviceFormatTable[colorDepth == 32 ? kTextureKind32Target : kTextureKind16Target];
  g_deviceFormatTable[kTextureKindScreenAlphaTest] =
      g_deviceFormatTable[colorDepth == 32 ? kTextureKind32AlphaTest : kTextureKind16AlphaTest];
  return 0;
}

// Codes outside 20 to 35, and codes 28 and 34 whose rows are empty, give null. Code 23, for
// example, reads row 3: 16 bits with masks F800, 7E0 and 1F.
const PixelFormatDesc* FormatDescriptorForD3dFormat(int code) {
  if (code < kFirstDescribedFormat || code > kLastDescribedFormat) return nullptr;
  const MaskRow& row = kFormatRows[code - kFirstDescribedFormat];
  if (row.bits == 0) return nullptr;
  // The first call builds every non-empty row at once; empty rows are never built.
  if (!g_formatDescsBuilt) {
    for (size_t i = 0; i < std::size(kFormatRows); ++i) {
      if (kFormatRows[i].bits != 0) BuildRow(&g_formatDescs[i], kFormatRows[i]);
    }
    g_formatDescsBuilt = true;
  }
  return &g_formatDescs[code - kFirstDescribedFormat];
}

const PixelFormatDesc* PixelFormatForTextureKind(int kind) {
  if (kind < 0 || kind >= kDescribedKinds) return nullptr;
  if (!g_kindDescsBuilt) {
    for (int k = 0; k < kDescribedKinds; ++k) {
      BuildRow(&g_kindDescs[k], kKindRows[k]);
      // These are the five kinds from kTextureKindDxt1 on. For example, Dxt1 + 2 gets BlockKind 3
      // and 8 bits per pixel.
      if (k >= kTextureKindDxt1 && k <= kTextureKindDxt1 + 4) {
        // Block-compressed kinds: 4 bits per pixel for DXT1, 8 for the others.
        g_kindDescs[k].BitsPerPixel = k == kTextureKindDxt1 ? 4 : 8;
        g_kindDescs[k].BlockKind = static_cast<uint32_t>(k - kTextureKindDxt1 + 1);
      }
    }
    g_kindDescsBuilt = true;
  }
  return &g_kindDescs[kind];
}

// Compression kinds above 5 give null. Any other request is mapped to a kind, and
// PixelFormatForTextureKind checks that kind's range.
const PixelFormatDesc* PixelFormatForRequest(const GraphFormatRequest& request) {
  if (request.CompressionKind > 5) return nullptr;
  return PixelFormatForTextureKind(TextureFormatKindForRequest(request));
}
