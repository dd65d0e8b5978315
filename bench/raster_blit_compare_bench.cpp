// The plain image kernel against the blits of the two libraries that a program would
// otherwise take for software 2-D: pixman's composite and SDL2's surface blits, called
// directly here as a comparison (benchmark-only dependencies). Each case draws the same
// source onto the same 640 x 480 32-bit destination, as a whole screen and as a 64 x 64
// sprite, and interleaves the contenders in batches of about a screenful of pixels, so
// that a loaded machine slows them alike. The counters are medians over the batches:
// each contender's Mpix/s, and the kernel's speed over each counterpart's ("vs_...",
// above 1 when the kernel is faster).
//
// A second group sets the 16-bit forms of the blend modes against their own 32-bit
// forms ("16_over_32"), and the plain copies against memcpy of the same rows.
//
// The label names the instruction-set level the kernels run at (QZ_RASTER_LEVEL caps it).
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "media/graphics/draw_state.h"
#include "media/raster/blend_tables.h"
#include "media/raster/image_kernels.h"
#include "media/raster/raster_level.h"

namespace {

constexpr int kScreenW = 640;
constexpr int kScreenH = 480;

uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  return x ^ (x >> 16);
}

// 0 outside the ellipse, 1 at its soft edge, 2 inside.
int Region(int x, int y, int w, int h) {
  const double dx = (x + 0.5 - w / 2.0) / (w / 2.0);
  const double dy = (y + 0.5 - h / 2.0) / (h / 2.0);
  const double r = std::sqrt(dx * dx + dy * dy);
  return r > 1.0 ? 0 : (r > 0.85 ? 1 : 2);
}

double Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

enum class Source { Plain, Keyed, Alpha };

// A source picture: noise colours, the key (or alpha 0) outside an ellipse, for alpha a
// soft edge of translucent pixels. The kernel's image, and the same pixels for pixman
// (premultiplied where it has alpha) and for SDL.
struct Picture {
  RasterImgView view{};
  std::vector<uint32_t> premultiplied;
  pixman_image_t* pixman = nullptr;
  SDL_Surface* sdl = nullptr;
  static constexpr uint32_t kKey32 = 0x00FF00FFu;
  static constexpr uint32_t kKey16 = 0xF81Fu;

  Picture(int kind, Source source, int w, int h) {
    const bool alpha = source == Source::Alpha;
    const uint32_t key = kind == 0 ? kKey16 : kKey32;
    InitRasterImg(&view, w, h, -1, key, kind, 0, alpha ? 1 : 0, 0, nullptr);
    const ptrdiff_t pitch = view.Block->Pitch;
    if (kind == 1) premultiplied.resize(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
      uint8_t* row = view.Pixels + pitch * y;
      for (int x = 0; x < w; ++x) {
        const int region = source == Source::Plain ? 2 : Region(x, y, w, h);
        const uint32_t c = Hash(uint32_t(y) * 4096 + uint32_t(x));
        uint32_t p;
        if (alpha) {
          const uint32_t a = region == 0 ? 0 : (region == 1 ? 1 + c % 254 : 255);
          p = kind == 0 ? ((c & 0xFFFFu) | a << 16) : ((c & 0xFFFFFFu) | a << 24);
        } else if (kind == 0) {
          p = region == 0 ? key : ((c & 0xFFFFu) == key ? key ^ 1 : c & 0xFFFFu);
        } else {
          p = region == 0 ? key : (c & 0xFFFFFFu);
        }
        std::memcpy(row + (kind == 0 && !alpha ? 2 : 4) * x, &p, kind == 0 && !alpha ? 2 : 4);
        if (kind == 1) {
          uint32_t q = p;
          if (alpha) {
            const uint32_t a = p >> 24;
            q = a << 24;
            for (int shift = 0; shift < 24; shift += 8) q |= (((p >> shift) & 255u) * a / 255u) << shift;
          }
          premultiplied[size_t(y) * w + x] = q;
        }
      }
    }
    if (kind != 1) return;
    pixman = pixman_image_create_bits(alpha ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8, w, h, premultiplied.data(), w * 4);
    sdl = SDL_CreateRGBSurfaceWithFormatFrom(view.Pixels, w, h, 32, int(pitch),
                                             alpha ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888);
    if (source == Source::Keyed) SDL_SetColorKey(sdl, SDL_TRUE, kKey32);
  }
  ~Picture() {
    if (pixman != nullptr) pixman_image_unref(pixman);
    if (sdl != nullptr) SDL_FreeSurface(sdl);
    ReleaseRasterImgView(&view);
  }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
};

// The 640 x 480 destination, shared by every contender.
struct Screen {
  RasterImgView view{};
  pixman_image_t* pixman = nullptr;
  SDL_Surface* sdl = nullptr;
  explicit Screen(int kind) {
    CreateRasterImgView(&view, kScreenW, kScreenH, kind);
    ClearRasterImgRect(&view, nullptr, kind == 0 ? 0x4318u : 0x00406080u);
    if (kind != 1) return;
    pixman = pixman_image_create_bits(PIXMAN_x8r8g8b8, kScreenW, kScreenH, reinterpret_cast<uint32_t*>(view.Pixels),
                                      int(view.Block->Pitch));
    sdl = SDL_CreateRGBSurfaceWithFormatFrom(view.Pixels, kScreenW, kScreenH, 32, int(view.Block->Pitch),
                                             SDL_PIXELFORMAT_RGB888);
  }
  ~Screen() {
    if (pixman != nullptr) pixman_image_unref(pixman);
    if (sdl != nullptr) SDL_FreeSurface(sdl);
    ReleaseRasterImgView(&view);
  }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;
};

void SetDrawState(int mode, int param) {
  static const int built = (BuildBlendTables(), BuildBlendImageTable(128, 255), 0);
  (void)built;
  g_drawState.BlendMode = mode;
  g_drawState.BlendParam = param;
  g_drawState.BrightColor = 0x00FFFFFFu;
  g_drawState.ClipRect = QzRect{0, 0, kScreenW, kScreenH};
}

struct Contender {
  std::string name;
  std::function<void()> draw;
  std::vector<double> rates;  // Mpix/s per batch
};

// Runs the contenders in turn, a batch of draws each per benchmark iteration, and sets
// the counters: each one's median Mpix/s, and the first one's speed over each other's.
void Race(benchmark::State& state, std::vector<Contender>& contenders, int w, int h) {
  const int batch = std::max(1, (kScreenW * kScreenH) / (w * h));
  for (auto _ : state) {
    for (Contender& c : contenders) {
      const double start = Now();
      for (int i = 0; i < batch; ++i) c.draw();
      benchmark::ClobberMemory();
      c.rates.push_back(double(w) * h * batch / (Now() - start) / 1e6);
    }
  }
  const double first = Median(contenders[0].rates);
  for (Contender& c : contenders) {
    const double rate = Median(c.rates);
    state.counters[c.name + "_Mpix/s"] = rate;
    if (&c != &contenders[0]) state.counters["vs_" + c.name] = first / rate;
  }
  state.SetLabel(RasterLevelName(ActiveRasterLevel()));
}

// ---- the kernel against pixman and SDL ----

enum class Op { Copy, Keyed, Alpha, Fade, Add, Multiply };

struct VersusCase {
  const char* name;
  Op op;
  int mode;
  int param;
};

constexpr VersusCase kVersus[] = {
    {"mode0_keyed", Op::Keyed, 0, 255},  {"mode0_alpha", Op::Alpha, 0, 255}, {"mode1_p100", Op::Fade, 1, 100},
    {"mode2_p255", Op::Add, 2, 255},     {"mode4", Op::Multiply, 4, 255},
};

void Versus(benchmark::State& state, const VersusCase& c, bool sprite) {
  const int w = sprite ? 64 : kScreenW;
  const int h = sprite ? 64 : kScreenH;
  const int x = sprite ? 100 : 0;
  const int y = sprite ? 100 : 0;
  const Source source = c.op == Op::Keyed ? Source::Keyed : (c.op == Op::Alpha ? Source::Alpha : Source::Plain);
  Screen screen(1);
  Picture pic(1, source, w, h);
  SetDrawState(c.mode, c.param);
  const int flag = c.op == Op::Keyed || c.op == Op::Alpha ? 1 : 0;

  std::vector<Contender> contenders;
  contenders.push_back({"kernel", [&] { DrawRasterImg(&screen.view, &pic.view, x, y, flag, nullptr); }, {}});

  pixman_image_t* mask = nullptr;
  pixman_op_t pop = PIXMAN_OP_OVER;
  switch (c.op) {
    case Op::Alpha: pop = PIXMAN_OP_OVER; break;
    case Op::Fade: {
      // OVER through a solid mask of half coverage.
      const pixman_color_t half{0, 0, 0, 0x8000};
      mask = pixman_image_create_solid_fill(&half);
      pop = PIXMAN_OP_OVER;
      break;
    }
    case Op::Add: pop = PIXMAN_OP_ADD; break;
    case Op::Multiply: pop = PIXMAN_OP_MULTIPLY; break;
    default: pop = PIXMAN_OP_CLEAR; break;
  }
  if (pop != PIXMAN_OP_CLEAR) {
    auto composite = [&] { pixman_image_composite32(pop, pic.pixman, mask, screen.pixman, 0, 0, 0, 0, x, y, w, h); };
    contenders.push_back({"pixman", composite, {}});
  }

  switch (c.op) {
    case Op::Keyed: SDL_SetSurfaceBlendMode(pic.sdl, SDL_BLENDMODE_NONE); break;
    case Op::Alpha: SDL_SetSurfaceBlendMode(pic.sdl, SDL_BLENDMODE_BLEND); break;
    case Op::Fade:
      SDL_SetSurfaceBlendMode(pic.sdl, SDL_BLENDMODE_BLEND);
      SDL_SetSurfaceAlphaMod(pic.sdl, 100);
      break;
    case Op::Add: SDL_SetSurfaceBlendMode(pic.sdl, SDL_BLENDMODE_ADD); break;
    case Op::Multiply: SDL_SetSurfaceBlendMode(pic.sdl, SDL_BLENDMODE_MOD); break;
    default: break;
  }
  contenders.push_back({"sdl",
                        [&] {
                          SDL_Rect to{x, y, w, h};
                          SDL_BlitSurface(pic.sdl, nullptr, screen.sdl, &to);
                        },
                        {}});
  Race(state, contenders, w, h);
  if (mask != nullptr) pixman_image_unref(mask);
}

// ---- 16-bit forms against 32-bit forms, copies against memcpy ----

struct DepthCase {
  const char* name;
  int mode;
  int param;
  bool keyed;
};

constexpr DepthCase kDepth[] = {
    {"mode1_p100", 1, 100, false}, {"mode1_p100_keyed", 1, 100, true}, {"mode2_p255", 2, 255, false},
    {"mode2_p200", 2, 200, false}, {"mode4", 4, 255, false},           {"mode10_p100", 10, 100, false},
    {"mode11_p100", 11, 100, false},
};

void Depths(benchmark::State& state, const DepthCase& c, bool sprite) {
  const int w = sprite ? 64 : kScreenW;
  const int h = sprite ? 64 : kScreenH;
  const int x = sprite ? 100 : 0;
  const int y = sprite ? 100 : 0;
  Screen screen16(0), screen32(1);
  const Source source = c.keyed ? Source::Keyed : Source::Plain;
  Picture pic16(0, source, w, h), pic32(1, source, w, h);
  SetDrawState(c.mode, c.param);
  const int flag = c.keyed ? 1 : 0;
  std::vector<Contender> contenders{
      {"16bit", [&] { DrawRasterImg(&screen16.view, &pic16.view, x, y, flag, nullptr); }, {}},
      {"32bit", [&] { DrawRasterImg(&screen32.view, &pic32.view, x, y, flag, nullptr); }, {}},
  };
  Race(state, contenders, w, h);
  state.counters["16_over_32"] = state.counters["vs_32bit"];
  state.counters.erase("vs_32bit");
}

void Copies(benchmark::State& state, int kind, bool sprite) {
  const int w = sprite ? 64 : kScreenW;
  const int h = sprite ? 64 : kScreenH;
  const int x = sprite ? 100 : 0;
  const int y = sprite ? 100 : 0;
  Screen screen(kind);
  Picture pic(kind, Source::Plain, w, h);
  SetDrawState(0, 255);
  const size_t rowBytes = size_t(w) * (kind == 0 ? 2 : 4);
  const ptrdiff_t srcPitch = pic.view.Block->Pitch;
  const ptrdiff_t dstPitch = screen.view.Block->Pitch;
  uint8_t* const to = screen.view.Pixels + dstPitch * y + ptrdiff_t(rowBytes / w) * x;
  std::vector<Contender> contenders{
      {"kernel", [&] { DrawRasterImg(&screen.view, &pic.view, x, y, 0, nullptr); }, {}},
      {"memcpy",
       [&] {
         for (int row = 0; row < h; ++row) std::memcpy(to + dstPitch * row, pic.view.Pixels + srcPitch * row, rowBytes);
       },
       {}},
  };
  Race(state, contenders, w, h);
}

const bool kRegistered = [] {
  for (int sprite = 0; sprite <= 1; ++sprite) {
    const std::string size = sprite ? "/sprite64" : "/screen640";
    for (const VersusCase& c : kVersus) {
      benchmark::RegisterBenchmark((std::string("versus/") + c.name + size).c_str(),
                                   [&c, sprite](benchmark::State& s) { Versus(s, c, sprite != 0); });
    }
    for (int kind = 0; kind <= 1; ++kind) {
      benchmark::RegisterBenchmark((std::string("copy/") + (kind == 0 ? "16" : "32") + size).c_str(),
                                   [kind, sprite](benchmark::State& s) { Copies(s, kind, sprite != 0); });
    }
    for (const DepthCase& c : kDepth) {
      benchmark::RegisterBenchmark((std::string("depth/") + c.name + size).c_str(),
                                   [&c, sprite](benchmark::State& s) { Depths(s, c, sprite != 0); });
    }
  }
  return true;
}();

}  // namespace
