// The image kernels against the per-channel reference (tests/support/image_oracle.h):
// random small images with a fixed seed, every blend mode, destination depth, source
// kind, path, loop and a set of blend parameters, the whole destination plane compared
// byte for byte (so a write outside the clipped rectangle shows too).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "media/graphics/draw_state.h"
#include "media/raster/blend_tables.h"
#include "media/raster/image_kernels.h"
#include "media/raster/tests/support/image_oracle.h"

namespace {

using oracle::Outcome;
using oracle::SourceForm;

constexpr int kModes[] = {0, 1, 2, 3, 4, 10, 11};
constexpr int kParams[] = {0, 1, 2, 127, 128, 129, 254, 255};
// White (with a top byte that must not matter), white but for one blue step, a colour.
constexpr uint32_t kBrights[] = {0xA5FFFFFFu, 0x00FFFFFEu, 0x00804020u};
constexpr SourceForm kForms[] = {SourceForm::Palette, SourceForm::Direct, SourceForm::Alpha};

const char* FormName(SourceForm f) {
  return f == SourceForm::Palette ? "palette" : (f == SourceForm::Direct ? "direct" : "alpha");
}

class ImageKernelOracleTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildBlendTables(); }
  void SetUp() override { saved_ = g_drawState; }
  void TearDown() override { g_drawState = saved_; }
  DrawState saved_{};
};

int Uniform(std::mt19937& rng, int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }

uint32_t KeyFor(int kind, SourceForm form, std::mt19937& rng) {
  switch (form) {
    case SourceForm::Palette: return rng() % 8 == 0 ? 0xFFFFu : uint32_t(Uniform(rng, 0, 11));
    case SourceForm::Alpha: return uint32_t(rng());  // never consulted
    default:
      if (kind == 0) return rng() % 8 == 0 ? 0x10000u | (rng() & 0xFFFFu) : (rng() % 2 ? 0xFFFFu : rng() & 0xFFFFu);
      return rng() % 2 ? 0x00FFFFFFu : uint32_t(rng());
  }
}

// One case: its settings as text for a failure message.
std::string Describe(const char* kernel, int mode, int param, int kind, SourceForm form, uint32_t bright, bool blend,
                     int flag, int rep) {
  char text[200];
  std::snprintf(text, sizeof text, "%s mode %d param %d kind %d %s bright %08X blend %d flag %d rep %d", kernel, mode,
                param, kind, FormName(form), bright, blend ? 1 : 0, flag, rep);
  return text;
}

// The first differing byte of two planes, or -1.
long long FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] != b[i]) return static_cast<long long>(i);
  }
  return a.size() == b.size() ? -1 : static_cast<long long>(std::min(a.size(), b.size()));
}

TEST_F(ImageKernelOracleTest, EveryModeVariantLoopAndPathMatchesTheReference) {
  std::mt19937 rng(0x51A7E);
  constexpr int kReps = 4;
  std::map<Outcome, int> outcomes;
  int failures = 0;

  for (int mode : kModes) {
    for (int param : kParams) {
      for (int kind = 0; kind <= 1; ++kind) {
        for (SourceForm form : kForms) {
          for (uint32_t bright : kBrights) {
            for (int blendOn = 0; blendOn <= 1; ++blendOn) {
              for (int flag = 0; flag <= 2; ++flag) {
                for (int rep = 0; rep < kReps && failures < 5; ++rep) {
                  oracle::ImageStore store;
                  BuildBlendImageTable(rep == 3 ? Uniform(rng, 0, 255) : 128, rep == 3 ? Uniform(rng, 0, 255) : 255);
                  const int sw = Uniform(rng, 1, 9);
                  const int sh = Uniform(rng, 1, 4);
                  const uint32_t key = KeyFor(kind, form, rng);
                  // The first draw of each case is whole and unclipped, so that with the flag 1
                  // it takes the skip-plane path; the others are random.
                  const bool whole = rep == 0;
                  const bool planes = whole || rng() % 4 != 0;
                  RasterImgView* src;
                  if (!whole && rng() % 6 == 0) {
                    // A view of a part of a larger block: never the skip-plane path.
                    RasterImgView* whole = store.Source(kind, form, sw + 2, sh + 1, key, planes, rng);
                    src = store.Derived(whole, 1, 1, sw, sh);
                  } else {
                    src = store.Source(kind, form, sw, sh, key, planes, rng);
                  }
                  const int dw = Uniform(rng, 10, 20);
                  const int dh = Uniform(rng, 6, 10);
                  RasterImgView* dst = store.Destination(kind, dw, dh, rng() % 3 == 0 ? 128 : -1, rng);
                  if (!whole && rng() % 5 == 0) dst = store.Derived(dst, 1, 1, dw - 2, dh - 2);
                  ASSERT_TRUE(src != nullptr && dst != nullptr);
                  const RasterImgView* blend = nullptr;
                  if (blendOn) blend = store.BlendImage(sw + (rng() % 4 == 0), sh + (rng() % 4 == 0), rng);

                  oracle::DrawSettings settings;
                  settings.mode = mode;
                  settings.param = param;
                  settings.bright = bright;
                  const int cl = Uniform(rng, 0, 3);
                  const int ct = Uniform(rng, 0, 2);
                  // Now and then a clip rectangle that reaches outside the destination.
                  settings.clip = whole ? QzRect{0, 0, dst->Width, dst->Height}
                                  : rng() % 5 == 0 ? QzRect{-3, -2, dst->Width + 4, dst->Height + 3}
                                                 : QzRect{cl, ct, Uniform(rng, cl, dst->Width), Uniform(rng, ct, dst->Height)};
                  g_drawState.BlendMode = settings.mode;
                  g_drawState.BlendParam = settings.param;
                  g_drawState.BrightColor = settings.bright;
                  g_drawState.ClipRect = settings.clip;

                  // Plain: half the time wholly inside the clip rectangle where it fits.
                  int x, y;
                  const QzRect& c = settings.clip;
                  if ((whole || rng() % 2 == 0) && c.right - c.left >= sw && c.bottom - c.top >= sh) {
                    x = Uniform(rng, c.left, c.right - sw);
                    y = Uniform(rng, c.top, c.bottom - sh);
                  } else {
                    x = Uniform(rng, -sw, dst->Width);
                    y = Uniform(rng, -sh, dst->Height);
                  }
                  std::vector<uint8_t> expected = oracle::Snapshot(*dst);
                  ++outcomes[oracle::DrawPlain(expected, *dst, *src, x, y, flag, blend, settings)];
                  DrawRasterImg(dst, src, x, y, flag, blend);
                  long long at = FirstDifference(oracle::Snapshot(*dst), expected);
                  if (at >= 0) {
                    ++failures;
                    ADD_FAILURE() << Describe("plain", mode, param, kind, form, bright, blendOn, flag, rep) << " at "
                                  << x << "," << y << " size " << sw << "x" << sh << ": first differing byte " << at;
                  }

                  // Stretched: mirrored or not, magnified or reduced, now and then the 1:1 hand-off.
                  QzRect corners;
                  const int w = rng() % 8 == 0 ? sw : Uniform(rng, 1, 2 * sw + 3);
                  const int h = rng() % 8 == 0 ? sh : Uniform(rng, 1, 2 * sh + 2);
                  const int left = Uniform(rng, -w, dst->Width);
                  const int top = Uniform(rng, -h, dst->Height);
                  corners.left = left;
                  corners.right = left + w;
                  corners.top = top;
                  corners.bottom = top + h;
                  if (rng() % 3 == 0) std::swap(corners.left, corners.right);
                  if (rng() % 3 == 0) std::swap(corners.top, corners.bottom);
                  expected = oracle::Snapshot(*dst);
                  ++outcomes[oracle::DrawStretched(expected, *dst, *src, corners, flag, blend, settings)];
                  DrawRasterImgStretched(dst, src, &corners, flag, blend);
                  at = FirstDifference(oracle::Snapshot(*dst), expected);
                  if (at >= 0) {
                    ++failures;
                    ADD_FAILURE() << Describe("stretched", mode, param, kind, form, bright, blendOn, flag, rep)
                                  << " corners " << corners.left << "," << corners.top << "," << corners.right << ","
                                  << corners.bottom << " source " << sw << "x" << sh << ": first differing byte " << at;
                  }
                }
              }
            }
          }
        }
      }
    }
  }
  // Every path was taken many times (and some draws were refused).
  EXPECT_GT(outcomes[Outcome::General], 1000);
  EXPECT_GT(outcomes[Outcome::Skip], 800);
  EXPECT_GT(outcomes[Outcome::Stretched], 1000);
  EXPECT_GT(outcomes[Outcome::Refused], 100);
}

// Rows of 1 to 100 pixels: every register width that the active level has (up to 32
// pixels of 16 bits), with the last few pixels left to the scalar loop, from sources of
// long runs, so that whole registers hold only key pixels or one alpha class.
TEST_F(ImageKernelOracleTest, RowsOfEveryRegisterWidthMatchTheReference) {
  std::mt19937 rng(0x5EC7024);
  int failures = 0;
  for (int mode : kModes) {
    for (int param : {1, 100, 128, 254, 255}) {
      for (int kind = 0; kind <= 1; ++kind) {
        for (SourceForm form : kForms) {
          for (uint32_t bright : kBrights) {
            for (int blendOn = 0; blendOn <= 1; ++blendOn) {
              for (int flag = 0; flag <= 1; ++flag) {
                if (failures >= 5) return;
                oracle::ImageStore store;
                BuildBlendImageTable(Uniform(rng, 0, 255), Uniform(rng, 0, 255));
                const int sw = Uniform(rng, 1, 100);
                const int sh = 2;
                RasterImgView* src = store.Source(kind, form, sw, sh, KeyFor(kind, form, rng), true, rng, true);
                RasterImgView* dst = store.Destination(kind, 240, 4, -1, rng);
                ASSERT_TRUE(src != nullptr && dst != nullptr);
                const RasterImgView* blend = blendOn ? store.BlendImage(sw, sh, rng) : nullptr;
                oracle::DrawSettings settings;
                settings.mode = mode;
                settings.param = param;
                settings.bright = bright;
                settings.clip = QzRect{0, 0, dst->Width, dst->Height};
                g_drawState.BlendMode = settings.mode;
                g_drawState.BlendParam = settings.param;
                g_drawState.BrightColor = settings.bright;
                g_drawState.ClipRect = settings.clip;

                // Whole (the skip-plane path with the flag 1), then clipped on the left.
                for (int x : {Uniform(rng, 0, 9), -Uniform(rng, 1, 9)}) {
                  std::vector<uint8_t> expected = oracle::Snapshot(*dst);
                  oracle::DrawPlain(expected, *dst, *src, x, 1, flag, blend, settings);
                  DrawRasterImg(dst, src, x, 1, flag, blend);
                  if (FirstDifference(oracle::Snapshot(*dst), expected) >= 0) {
                    ++failures;
                    ADD_FAILURE() << Describe("plain", mode, param, kind, form, bright, blendOn, flag, 0) << " at x "
                                  << x << ", source width " << sw;
                  }
                }
                // Stretched: mirrored at its own width, and widened.
                for (QzRect corners : {QzRect{sw + 2, 0, 2, 2}, QzRect{1, 3, 1 + sw + Uniform(rng, 1, sw), 1}}) {
                  std::vector<uint8_t> expected = oracle::Snapshot(*dst);
                  oracle::DrawStretched(expected, *dst, *src, corners, flag, blend, settings);
                  DrawRasterImgStretched(dst, src, &corners, flag, blend);
                  if (FirstDifference(oracle::Snapshot(*dst), expected) >= 0) {
                    ++failures;
                    ADD_FAILURE() << Describe("stretched", mode, param, kind, form, bright, blendOn, flag, 0)
                                  << " corners " << corners.left << "," << corners.top << "," << corners.right << ","
                                  << corners.bottom << ", source width " << sw;
                  }
                }
              }
            }
          }
        }
      }
    }
  }
}

// Rows longer than the kernels' spans of 256 pixels: pairs, palette look-ups, skip-plane
// runs and stretched bands must carry on across the span boundaries.
TEST_F(ImageKernelOracleTest, WideRowsMatchTheReference) {
  std::mt19937 rng(0xB16B0);
  int failures = 0;
  for (int mode : kModes) {
    for (int param : {100, 128, 255}) {
      for (int kind = 0; kind <= 1; ++kind) {
        for (SourceForm form : kForms) {
          for (int blendOn = 0; blendOn <= 1; ++blendOn) {
            for (int flag = 0; flag <= 1; ++flag) {
              if (failures >= 5) return;
              oracle::ImageStore store;
              BuildBlendImageTable(128, 255);
              const int sw = Uniform(rng, 257, 600);
              const int sh = 2;
              RasterImgView* src = store.Source(kind, form, sw, sh, KeyFor(kind, form, rng), true, rng);
              RasterImgView* dst = store.Destination(kind, 1100, 5, -1, rng);
              ASSERT_TRUE(src != nullptr && dst != nullptr);
              const RasterImgView* blend = blendOn ? store.BlendImage(sw, sh, rng) : nullptr;
              oracle::DrawSettings settings;
              settings.mode = mode;
              settings.param = param;
              settings.bright = rng() % 2 ? 0x00FFFFFFu : 0x00C0A080u;
              settings.clip = QzRect{0, 0, dst->Width, dst->Height};
              g_drawState.BlendMode = settings.mode;
              g_drawState.BlendParam = settings.param;
              g_drawState.BrightColor = settings.bright;
              g_drawState.ClipRect = settings.clip;

              // Whole (the skip-plane path with the flag 1), then clipped on the left.
              for (int x : {Uniform(rng, 0, 3), -Uniform(rng, 1, 9)}) {
                std::vector<uint8_t> expected = oracle::Snapshot(*dst);
                oracle::DrawPlain(expected, *dst, *src, x, 1, flag, blend, settings);
                DrawRasterImg(dst, src, x, 1, flag, blend);
                if (FirstDifference(oracle::Snapshot(*dst), expected) >= 0) {
                  ++failures;
                  ADD_FAILURE() << Describe("wide plain", mode, param, kind, form, settings.bright, blendOn, flag, 0)
                                << " at x " << x << ", source width " << sw;
                }
              }
              // Stretched: mirrored at its own width, and widened past the destination.
              for (QzRect corners : {QzRect{sw + 3, 0, 3, 5}, QzRect{-7, 4, sw * 2 + 5, 0}}) {
                std::vector<uint8_t> expected = oracle::Snapshot(*dst);
                oracle::DrawStretched(expected, *dst, *src, corners, flag, blend, settings);
                DrawRasterImgStretched(dst, src, &corners, flag, blend);
                if (FirstDifference(oracle::Snapshot(*dst), expected) >= 0) {
                  ++failures;
                  ADD_FAILURE() << Describe("wide stretched", mode, param, kind, form, settings.bright, blendOn, flag, 0)
                                << " corners " << corners.left << "," << corners.top << "," << corners.right << ","
                                << corners.bottom << ", source width " << sw;
                }
              }
            }
          }
        }
      }
    }
  }
}

}  // namespace
