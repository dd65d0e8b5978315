// The textured triangle and rotated image kernels against the per-channel reference
// (tests/support/textured_oracle.h): random small images of odd sizes with a fixed
// seed, 16-bit and 32-bit, every source form, blend mode (and some without loops), a set of parameters and
// bright colours, with and without blend image and transparency; the destination
// block's whole pixel plane is compared byte for byte, so a write outside the clip or
// the view shows too.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "media/raster/rotated_image.h"
#include "media/raster/tests/primitive_test_support.h"
#include "media/raster/tests/support/image_oracle.h"
#include "media/raster/tests/support/textured_oracle.h"

namespace {

using textured_oracle::Form;

class TexturedOracleTest : public PrimitiveTest {
 protected:
  std::mt19937 rng_{0x7E57u};

  uint32_t Random() { return static_cast<uint32_t>(rng_()); }
  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  uint32_t Pick(std::initializer_list<uint32_t> values) {
    return *(values.begin() + Uniform(0, static_cast<int>(values.size()) - 1));
  }
  void RandomBytes(uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(rng_());
  }
  void RandomPlane(const RasterImgView* v) { RandomBytes(v->Block->Pixels, v->Block->Pitch * v->Block->Height); }

  // A source view of the kind inside a larger block, its texels drawn from telling
  // values: the key, black, white and random ones, and on 32 bits the key with another
  // byte 3; alphas 0, 1, 128, 254, 255 and random.
  RasterImgView* Source(int kind, Form form, int width, int height) {
    RasterImgView* parent =
        Image(width + 3, height + 2, kind, 0, form == Form::Palette ? 1 : 0, form == Form::Alpha ? 1 : 0);
    RandomPlane(parent);
    RasterImgBlock* block = parent->Block;
    const bool wide = kind == 1;
    uint32_t key;
    switch (form) {
      case Form::Palette: key = Pick({3, 3, 0, 300}); break;  // 300 matches no index
      case Form::Direct:
        // 0x1F81F matches no 565 word.
        key = wide ? Pick({0x00FF00FFu, 0x7F00FF00u, 0, Random()}) : Pick({0xF81Fu, 0xF81Fu, 0, 0x1F81Fu});
        break;
      default: key = Random(); break;
    }
    block->TransparentKey = key;
    if (form == Form::Palette) {
      const int entry = wide ? 4 : 2;
      RandomBytes(block->Palette, 256 * entry);
      // An entry whose colour equals the key's index's colour, and one equal to the key.
      std::memcpy(block->Palette + entry * 9, block->Palette + entry * 3, entry);
      pixel::StoreRaw(block->Palette + entry * 4, entry, 3);
    }
    RasterImgView* view = Derived(parent, 2, 1, width, height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        uint8_t* p = At(view, x, y);
        if (form == Form::Palette) {
          p[0] = static_cast<uint8_t>(Pick({3, 4, 9, 0, 255, Random() & 0xFF}));
        } else if (wide) {
          pixel::Store32(p, Pick({key, key ^ 0x01000000u, 0, 0xFFFFFFFFu, 0x00FFFFFFu, Random(), Random()}));
          if (form == Form::Alpha) p[3] = static_cast<uint8_t>(Pick({0, 1, 128, 254, 255, Random() & 0xFF}));
        } else {
          pixel::Store16(p, Pick({key & 0xFFFF, 0, 0xFFFF, Random() & 0xFFFF, Random() & 0xFFFF}));
          if (form == Form::Alpha) p[2] = static_cast<uint8_t>(Pick({0, 1, 128, 254, 255, Random() & 0xFF}));
        }
      }
    }
    return view;
  }

  struct Case {
    int kind;
    Form form;
    int32_t mode, param;
    uint32_t bright;
    bool blend;
    int trans;
  };
  static std::string Describe(const char* kernel, const Case& c, int rep) {
    static const char* const kForms[] = {"direct", "alpha", "palette"};
    char text[160];
    std::snprintf(text, sizeof text, "%s %d-bit %s mode %d param %d bright %08X blend %d trans %d rep %d", kernel,
                  c.kind == 0 ? 16 : 32, kForms[static_cast<int>(c.form)], c.mode, c.param, c.bright,
                  c.blend ? 1 : 0, c.trans, rep);
    return text;
  }
};

constexpr int32_t kModes[] = {0, 1, 2, 3, 4, 10, 11, 5, 12, -1};
constexpr int32_t kParams[] = {0, 1, 128, 254, 255};
// White (with a top byte that must not matter), white but for one blue step, a colour.
constexpr uint32_t kBrights[] = {0xA5FFFFFFu, 0x00FFFFFEu, 0x00804020u};

struct KindAndForm {
  int kind;
  Form form;
};
constexpr KindAndForm kSources[] = {{0, Form::Direct}, {0, Form::Alpha}, {0, Form::Palette},
                                    {1, Form::Direct}, {1, Form::Alpha}, {1, Form::Palette}};

TEST_F(TexturedOracleTest, EveryCombinationMatchesTheReference) {
  constexpr int kDestW = 23, kDestH = 19;
  int failures = 0;
  int drawn = 0;
  for (const KindAndForm& source : kSources) {
    const int kind = source.kind;
    const Form form = source.form;
    RasterImgView* sources[2] = {Source(kind, form, 13, 11), Source(kind, form, 7, 5)};
    RasterImgView* destParent = Image(kDestW + 5, kDestH + 4, kind);
    RasterImgView* dest = Derived(destParent, 3, 2, kDestW, kDestH);
    RasterImgView* blends[2] = {Image(13 + 2, 11, 2), Image(7, 5 + 3, 2)};
    for (RasterImgView* b : blends) RandomPlane(b);

    for (int32_t mode : kModes) {
      for (int32_t param : kParams) {
        for (uint32_t bright : kBrights) {
          for (int blend = 0; blend <= 1; ++blend) {
            for (int trans = 0; trans <= 1; ++trans) {
              const Case c{kind, form, mode, param, bright, blend != 0, trans};
              for (int rep = 0; rep < 2; ++rep) {
                const int which = Uniform(0, 1);
                const RasterImgView* src = sources[which];
                const RasterImgView* blendImage = blend ? blends[which] : nullptr;
                BuildBlendImageTable(Uniform(0, 255), Pick({255, 0, 17, 128}));
                textured_oracle::Settings settings{mode, param, bright, {0, 0, 1 << 20, 1 << 20}};
                if (Uniform(0, 2) == 0) {
                  settings.clip = {Uniform(-2, 8), Uniform(-2, 8), Uniform(10, kDestW + 2), Uniform(8, kDestH + 2)};
                }
                SetBlend(mode, param);
                g_drawState.BrightColor = bright;
                g_drawState.ClipRect = settings.clip;

                // A triangle reaching past the destination and the source.
                RandomPlane(destParent);
                TriangleVertex v[3];
                for (TriangleVertex& p : v) {
                  p = {Uniform(-4, kDestW + 4), Uniform(-4, kDestH + 4), Uniform(-3, src->Width + 3),
                       Uniform(-3, src->Height + 3)};
                }
                std::vector<uint8_t> expected = oracle::Snapshot(*dest);
                textured_oracle::DrawTriangle(expected, *dest, *src, v, trans, blendImage, settings);
                DrawRasterImgTriangle(dest, src, v, trans, blendImage, 0);
                if (oracle::Snapshot(*dest) != expected && failures++ < 5) {
                  ADD_FAILURE() << Describe("triangle", c, rep);
                }

                // A rotated draw about a point near the destination.
                RandomPlane(destParent);
                const float angle = Uniform(0, 3) == 0 ? static_cast<float>(Pick({0, 1, 2, 3})) * 1.5707964f
                                                       : std::uniform_real_distribution<float>(-7.0f, 7.0f)(rng_);
                const float scale = std::array<float, 7>{1.0f, 2.0f, 0.5f, 1.37f, 0.77f, -1.5f, 3.0f}[Uniform(0, 6)];
                const int cx = Uniform(-3, kDestW + 3), cy = Uniform(-3, kDestH + 3);
                const QzRect clip{std::max(settings.clip.left, 0), std::max(settings.clip.top, 0),
                                  std::min(settings.clip.right, kDestW), std::min(settings.clip.bottom, kDestH)};
                RotatedSetup setup;
                int32_t corners[8];
                expected = oracle::Snapshot(*dest);
                if (PlanRotatedDraw(src->Width, src->Height, cx, cy, angle, scale, false, clip, &setup, corners) ==
                    RotatedPlan::Box) {
                  textured_oracle::DrawRotatedBox(expected, *dest, *src, setup, trans, blendImage, settings);
                }
                const std::vector<uint8_t> before = oracle::Snapshot(*dest);
                DrawRasterImgRotated(dest, src, cx, cy, angle, scale, trans, 0, blendImage);
                const std::vector<uint8_t> after = oracle::Snapshot(*dest);
                drawn += after != before ? 1 : 0;
                if (after != expected && failures++ < 5) ADD_FAILURE() << Describe("rotated", c, rep);
              }
            }
          }
        }
      }
    }
  }
  EXPECT_EQ(failures, 0);
  EXPECT_GT(drawn, 2000);  // the cases draw, not only refuse
}

}  // namespace
