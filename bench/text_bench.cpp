// Text on the software path, 640 x 480 at 16 and 32 bits, in IPA Mincho 16 (the game's
// face): a cached line of 40 characters in a plain font in blend mode 0 (written straight
// into the screen image), the same line anti-aliased (through the scratch image), and
// beside them what the plain line is measured against: 40 image draws of the same glyph
// rectangles from a plain keyed image. Last, a line of 40 kanji that are not cached yet,
// rendered by the font layer and drawn.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "media/core/window_settings.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/font_handles.h"
#include "media/graphics/glyph_cache.h"
#include "media/graphics/graphics_system.h"
#include "media/graphics/text_draw.h"
#include "media/platform/clock.h"
#include "media/platform/font.h"
#include "media/platform/window_backend.h"
#include "media/raster/image_kernels.h"
#include "media/raster/soft_draw.h"

namespace {

// 40 characters: kanji, kana, punctuation and ASCII.
constexpr char kLine[] = "戦闘開始！敵の部隊が接近しています。全員、配置について迎撃せよ。Turn 12!";

// Graphics on the software path at a depth, with the game's face.
class Screen {
 public:
  explicit Screen(int depth) {
    plat::UseScriptedWindowBackend();
    plat::UseManualClock(true);
    plat::SetManualClockStep(100'000);
    SetWindowModeFlag(1);
    g_screenSettings.ColorDepth = depth;
    InitGraphicsSystem();
    plat::UseSystemFontBackend();
    SelectBlendMode(0, 255);
  }
  ~Screen() {
    EndGraphics();
    plat::UseManualClock(false);
    g_screenSettings.ColorDepth = 0;
  }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;
};

int MinchoFont(int type) { return CreateFontHandle("ＭＳ 明朝", 16, -1, type, -1, -1, 0, -1, -1); }

void BM_CachedLine(benchmark::State& state, int type) {
  Screen screen(static_cast<int>(state.range(0)));
  const int font = MinchoFont(type);
  const uint32_t colour = ComposeColorValue(255, 240, 200);
  DrawStringWithFont(0, 200, kLine, colour, font, 0, 0);
  for (auto _ : state) {
    DrawStringWithFont(0, 200, kLine, colour, font, 0, 0);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 40);
}

void BM_CachedLinePlain(benchmark::State& state) { BM_CachedLine(state, 0); }
void BM_CachedLineAntialiased(benchmark::State& state) { BM_CachedLine(state, 2); }

// The plain line's glyph rectangles as a keyed image: each glyph's box where the line
// puts it, drawn from its own view of one image that holds the glyphs' pixels.
void BM_KeyedImageRects(benchmark::State& state) {
  Screen screen(static_cast<int>(state.range(0)));
  const int font = MinchoFont(0);
  const FontRecord* r = FontRecordFromHandle(font);
  const uint32_t colour = ComposeColorValue(255, 240, 200);
  const int kind = g_screenRasterImg.Block->Kind;
  RASTERIMG glyphs{};
  CreateRasterImgView(&glyphs, 640, 32, kind);
  ClearRasterImgRect(&glyphs, nullptr, 0);
  const QzRect clip{0, 0, 640, 32};
  LayoutCachedString(1, 0, 0, colour, &glyphs, &clip, 1, font, 0, kLine, -1, nullptr, nullptr);

  struct Piece {
    RASTERIMG view;
    int x, y;
  };
  std::vector<Piece> pieces;
  std::vector<GlyphCharRecord> records(sizeof kLine);
  int count = 0;
  PrepareStringGlyphs(-1, kLine, font, records.data(), &count);
  int pen = 0;
  for (int i = 0; i < count; ++i) {
    const GlyphCacheEntry& e = r->Entries[r->Codes[GlyphTableKey(records[i])].Entry];
    Piece p{{}, pen + e.OriginX, e.OffsetY};
    if (e.BoxWidth > 0 && e.BoxHeight > 0) {
      DeriveRasterImgView(&p.view, &glyphs, p.x, p.y, e.BoxWidth, e.BoxHeight);
    } else {
      DeriveRasterImgView(&p.view, &glyphs, 0, 0, 1, 1);
    }
    pieces.push_back(p);
    pen += e.Advance + r->CharSpacing;
  }
  for (auto _ : state) {
    for (Piece& p : pieces) DrawRasterImg(&g_screenRasterImg, &p.view, p.x, 200 + p.y, 1, nullptr);
    benchmark::ClobberMemory();
  }
  for (Piece& p : pieces) ReleaseRasterImgView(&p.view);
  ReleaseRasterImgView(&glyphs);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pieces.size()));
}

// 40 kanji per line, taken in turn from several thousand codes, so that none is still
// cached when it comes round again.
void BM_UncachedKanjiLine(benchmark::State& state) {
  Screen screen(static_cast<int>(state.range(0)));
  const int font = MinchoFont(0);
  std::vector<std::string> lines;
  std::string line;
  for (int lead = 0x88; lead <= 0x9F; ++lead) {
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F || (lead == 0x88 && trail < 0x9F)) continue;
      line += static_cast<char>(lead);
      line += static_cast<char>(trail);
      if (line.size() == 80) {
        lines.push_back(line);
        line.clear();
      }
    }
  }
  const uint32_t colour = ComposeColorValue(255, 255, 255);
  size_t next = 0;
  for (auto _ : state) {
    DrawStringWithFont(0, 200, lines[next].c_str(), colour, font, 0, 0);
    next = (next + 1) % lines.size();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 40);
}

}  // namespace

BENCHMARK(BM_CachedLinePlain)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeyedImageRects)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CachedLineAntialiased)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UncachedKanjiLine)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);
