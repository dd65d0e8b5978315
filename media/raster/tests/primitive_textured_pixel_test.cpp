// Worked pixels of the textured spans onto 16-bit and 32-bit pixels: one texel over one
// destination pixel, for each source form, blend mode and option that has a value worked out by
// hand, through the triangle, quad and rotated kernels and through the per-channel test
// reference (so the reference that the random comparison trusts is anchored here too).

#include <cstdint>
#include <vector>

#include "media/raster/tests/primitive_test_support.h"
#include "media/raster/tests/support/textured_oracle.h"

namespace {

using textured_oracle::Form;

// Check swaps this sentinel for the row's dest, so a row that expects an untouched pixel need not
// copy the destination. None of the rows here expects 0xFFFFFFFF as a drawn value.
constexpr uint32_t kSame = 0xFFFFFFFFu;  // the destination keeps its value
// The 16-bit full white, with each channel at its maximum (31, 63, 31). Several rows use it to
// show the 255/256 weight, where it comes out as (30, 62, 30).
constexpr uint32_t kWhite = Rgb565(31, 63, 31);
// This needs 17 bits, so it can never equal a 16-bit texel. It is also above 255, which the
// palette rows show matches no index.
constexpr uint32_t kNoKey = 0x1FFFFu;  // matches no texel
// Each byte of the bright colour scales one channel, as "bright red alone" shows by turning white
// into pure red. With all three bytes at 255 the texel comes through as it is, as the copy rows
// show.
constexpr uint32_t kPlainBright = 0x00FFFFFFu;

// One hand-worked case: the texel, the destination, every setting that affects the result, and the
// pixel that both the kernels and the reference must produce.
struct WorkedPixel {
  const char* name;
  Form form;
  int mode, param;
  uint32_t bright;
  int t;  // blend-image weight, or -1 for none
  // A non-zero value passes transparency to the draw call and to the reference. With it, a key
  // match leaves the pixel, and alpha 0 does so in every mode tried except 4, which blackens.
  // Without it, the key is ignored.
  int trans;
  // Used in building the source only for Form::Alpha; the rows of the other forms give 255.
  uint32_t alpha;
  // Becomes the source block's TransparentKey. For direct sources it is compared with the colour
  // word, for palette sources with the index.
  uint32_t key;
  uint32_t texel;  // the texel's colour (for a palette source, its entry)
  // The starting value of every pixel of the 4 x 4 destination.
  uint32_t dest;
  uint32_t expected;
};

// Runs each worked pixel through every textured kernel and through textured_oracle, at 16 bits by
// default and at 32 bits through Check32.
class TexturedPixelTest : public PrimitiveTest {
 protected:
  // Every texel of a palette source holds this index, so the key in palette rows is compared with
  // 5.
  static constexpr uint32_t kIndex = 5;  // palette sources use this index

  // A 4 x 4 source of the kind, every texel the same. A 32-bit alpha texel carries its
  // alpha in byte 3.
  RasterImgView* UniformSource(int kind, Form form, uint32_t stored, uint32_t alpha, uint32_t key) {
    // The last two arguments mark the source as palette-based or alpha-carrying. The fill of 0
    // does not matter, because each branch below clears the whole image again.
    RasterImgView* src = Image(4, 4, kind, 0, form == Form::Palette ? 1 : 0, form == Form::Alpha ? 1 : 0);
    // Set for every form, so both a direct row's colour key and a palette row's index key reach
    // the kernels through the block.
    src->Block->TransparentKey = key;
    if (form == Form::Palette) {
      // The entry size in bytes is 2 for a 16-bit palette and 4 for a 32-bit one, so entry kIndex
      // starts at byte 10 or byte 20 of Palette.
      const int entry = kind == 0 ? 2 : 4;
      // Only this entry is written. Every texel points at it, so the rest of the palette plays no
      // part in the result.
      pixel::StoreRaw(src->Block->Palette + entry * kIndex, entry, stored);
      // Fills every texel with the index, not the colour; the colour reaches the pixel only
      // through the entry written above.
      ClearRasterImgRect(src, nullptr, kIndex);
    } else {
      // For a 16-bit alpha source the fill word carries alpha above the 16 colour bits, so white
      // with alpha 1 is 0x1FFFF. A 32-bit alpha texel already holds its alpha in byte 3 when Check
      // builds stored, so stored goes in unchanged.
      ClearRasterImgRect(src, nullptr, form == Form::Alpha && kind == 0 ? stored | alpha << 16 : stored);
    }
    return src;
  }

  // Runs one case through each kernel on fresh images, then through the reference, and checks both
  // against the same expected pixel. kind 0 gives 16-bit images and kind 1 gives 32-bit images.
  void Check(const WorkedPixel& c, int kind = 0) {
    SCOPED_TRACE(c.name);
    const uint32_t expected = c.expected == kSame ? c.dest : c.expected;
    // The texel as stored: a 32-bit alpha texel holds its alpha in byte 3.
    const uint32_t stored = kind == 1 && c.form == Form::Alpha ? (c.texel & 0x00FFFFFFu) | c.alpha << 24 : c.texel;
    // Identity weights: blend byte b weighs b.
    BuildBlendImageTable(128, 255);
    // The mode, the parameter and the bright colour are set once per case, before the kernel loop,
    // and every kernel call below reads them. Each case sets all three, so no case inherits them
    // from the previous one.
    SetBlend(c.mode, c.param);
    g_drawState.BrightColor = c.bright;
    // Each entry pairs a kernel with a name for the failure message; all of the kernels must give
    // the same pixel.
    for (const TexturedKernel& k : TexturedKernels()) {
      // Fresh images for each kernel, so no kernel draws over the previous kernel's output.
      RasterImgView* src = UniformSource(kind, c.form, stored, c.alpha, c.key);
      // A kind 2 image filled with the weight. Under the identity table built above, weight 255
      // gives the 255/256 results, for example white over black becomes (30, 62, 30).
      RasterImgView* blend = c.t >= 0 ? Image(4, 4, 2, static_cast<uint32_t>(c.t)) : nullptr;
      RasterImgView* dest = Image(4, 4, kind, c.dest);
      // c.trans is the transparency flag. blend is nullptr when the row has no blend image.
      k.draw(dest, src, c.trans, blend);
      // Only pixel (0, 0) is read. The source, the blend image and the destination are each
      // uniform, so any covered pixel should match, and the check relies on each kernel covering
      // (0, 0).
      EXPECT_EQ(Pixel(dest, 0, 0), expected) << k.name;
    }
    // Builds the reference's input from the same row. It gets the stored word, so a 32-bit alpha
    // texel reaches it with alpha in byte 3, just as the kernels see it.
    textured_oracle::PixelCase p;
    p.form = c.form;
    p.transparency = c.trans != 0;
    p.key = c.key;
    // raw is what the key is compared with: the index 5 for a palette source, and the stored word
    // otherwise. colour is always the stored colour or the palette entry.
    p.raw = c.form == Form::Palette ? kIndex : stored;
    p.colour = stored;
    p.alpha = c.alpha;
    p.blendImage = c.t >= 0;
    // t is zero when there is no blend image; blendImage tells the reference whether to use t.
    p.t = c.t >= 0 ? static_cast<uint32_t>(c.t) : 0;
    p.dest = c.dest;
    p.mode = c.mode;
    p.param = c.param;
    p.bright = c.bright;
    // The reference's answer defaults to the untouched destination. When ModeDraws rejects the
    // mode and parameter, or Pixel returns false, out stays c.dest, which is the value that kSame
    // rows expect.
    uint32_t out = c.dest;
    uint32_t drawn;
    // ModeDraws is tested first, so Pixel is only asked about pairs that draw. The bit depth
    // passed is 16 or 32 to match kind.
    if (textured_oracle::ModeDraws(c.form, c.mode, c.param) &&
        textured_oracle::Pixel(p, kind == 0 ? 16 : 32, &drawn)) {
      out = drawn;
    }
    // If the reference drifts from the worked value, this check fails with "reference" in the
    // message even when every kernel passes.
    EXPECT_EQ(out, expected) << "reference";
  }
  // Both the source and the destination are kind 1, so the row's values are read as 32-bit words
  // built with Bgr.
  void Check32(const WorkedPixel& c) { Check(c, 1); }
};

// Sources without palette, modes 0 to 2: copy, key, alpha and its floors, the
// parameter's truncation, the saturating add.
TEST_F(TexturedPixelTest, CopyBlendAndAdd) {
  // grey (10, 10, 10) is the destination in rows where the weight is 0 and the pixel must stay,
  // and the base for the small moves of alpha 1.
  const uint32_t white = kWhite, grey = Rgb565(10, 10, 10);
  // In "alpha 1 floors downward", red 9 over 10 drops to 9 while green 11 over 10 stays at 10, so
  // a move of less than one step rounds toward minus infinity. In "mode 2 blue carries into
  // green", blue 31 + 1 = 32 overflows five bits: the expected pixel keeps blue at 31 and adds one
  // to green.
  const WorkedPixel cases[] = {
      {"copy", Form::Direct, 0, 255, kPlainBright, -1, 0, 255, kNoKey, 0x1234, 0xFFFF, 0x1234},
      {"copy of a key-coloured texel without transparency", Form::Direct, 0, 255, kPlainBright, -1, 0, 255, 0x1234,
       0x1234, 0xFFFF, 0x1234},
      {"key skipped", Form::Direct, 0, 255, kPlainBright, -1, 1, 255, 0x1234, 0x1234, 0xFFFF, kSame},
      {"key skipped before the bright colour", Form::Direct, 0, 255, 0x00808080, -1, 1, 255, 0x1234, 0x1234, 0xFFFF,
       kSame},
      {"key above 16 bits matches nothing", Form::Direct, 0, 255, kPlainBright, -1, 1, 255, 0x11234, 0x1234, 0xFFFF,
       0x1234},
      {"bright red alone", Form::Direct, 0, 255, 0x00FF0000, -1, 0, 255, kNoKey, white, 0, Rgb565(31, 0, 0)},
      {"alpha 255 without transparency is not a copy", Form::Alpha, 0, 255, kPlainBright, -1, 0, 255, kNoKey, white,
       0, Rgb565(30, 62, 30)},
      {"alpha 255 with transparency copies", Form::Alpha, 0, 255, kPlainBright, -1, 1, 255, kNoKey, white, 0, white},
      {"alpha 0 with transparency skipped", Form::Alpha, 0, 255, kPlainBright, -1, 1, 0, kNoKey, white, 0, kSame},
      {"alpha 0 without transparency", Form::Alpha, 0, 255, kPlainBright, -1, 0, 0, kNoKey, white, grey, kSame},
      {"alpha 1 floors downward", Form::Alpha, 0, 255, kPlainBright, -1, 0, 1, kNoKey, Rgb565(9, 11, 10), grey,
       Rgb565(9, 10, 10)},
      {"blend weight 255", Form::Direct, 0, 255, kPlainBright, 255, 0, 255, kNoKey, white, 0, Rgb565(30, 62, 30)},
      {"blend weight 0", Form::Direct, 0, 255, kPlainBright, 0, 0, 255, kNoKey, white, grey, kSame},
      {"blend 0 in mode 1", Form::Direct, 1, 128, kPlainBright, 0, 0, 255, kNoKey, white, grey, kSame},
      {"mode 1 truncates up", Form::Direct, 1, 128, kPlainBright, -1, 0, 255, kNoKey, Rgb565(31, 0, 0), 0,
       Rgb565(15, 0, 0)},
      {"mode 1 truncates down", Form::Direct, 1, 128, kPlainBright, -1, 0, 255, kNoKey, 0, Rgb565(31, 0, 0),
       Rgb565(16, 0, 0)},
      {"mode 1 at 255 copies", Form::Direct, 1, 255, kPlainBright, -1, 0, 255, kNoKey, 0x1234, 0xFFFF, 0x1234},
      {"mode 1 at 0", Form::Direct, 1, 0, kPlainBright, -1, 0, 255, kNoKey, 0x1234, 0xFFFF, kSame},
      {"mode 1 with alpha floors", Form::Alpha, 1, 128, kPlainBright, -1, 0, 255, kNoKey, 0, Rgb565(31, 0, 0),
       Rgb565(15, 0, 0)},
      {"mode 2 blue carries into green", Form::Direct, 2, 255, kPlainBright, -1, 0, 255, kNoKey, Rgb565(0, 0, 31),
       Rgb565(0, 0, 1), Rgb565(0, 1, 31)},
      {"mode 2 white on white", Form::Direct, 2, 255, kPlainBright, -1, 0, 255, kNoKey, white, white, white},
      {"mode 2 at 0", Form::Direct, 2, 0, kPlainBright, -1, 0, 255, kNoKey, white, grey, kSame},
      {"mode 2 alpha 0 without transparency", Form::Alpha, 2, 255, kPlainBright, -1, 0, 0, kNoKey, white, grey,
       kSame},
      // Alpha before bright: floor(31 * 200 / 256) = 24, then 24 * 129 / 255 = 12.
      {"mode 2 alpha then bright", Form::Alpha, 2, 255, 0x00818181, -1, 0, 200, kNoKey, white, 0, Rgb565(12, 24, 12)},
  };
  // Each row runs at 16 bits, both through every kernel and through the reference.
  for (const WorkedPixel& c : cases) Check(c);
}

// Modes 3, 4, 10 and 11 on sources without palette.
TEST_F(TexturedPixelTest, SubtractMultiplyInvertAndProduct) {
  // mid is twice texel in every channel, so products and halves come out whole. For example, mode
  // 4 of (16, 32, 16) over mid gives (10, 20, 10), and mode 11 at 128 of black over mid gives
  // texel.
  const uint32_t white = kWhite, mid = Rgb565(20, 40, 20), texel = Rgb565(10, 20, 10);
  // Mode 4 gives the same product at parameters 0 and 77, so its parameter does not weigh the
  // result. Mode 10 at 255 writes the inverted texel whatever lies below: 31 − 10, 63 − 20 and 31
  // − 5 give (21, 43, 26). Mode 11 at 128 lands halfway between the product and the destination:
  // black over mid gives product 0 and half of mid, which is texel.
  const WorkedPixel cases[] = {
      {"3: at 0 nothing", Form::Direct, 3, 0, kPlainBright, -1, 0, 255, kNoKey, texel, mid, kSame},
      {"3: red takes green's guard", Form::Direct, 3, 255, kPlainBright, -1, 0, 255, kNoKey, texel, mid,
       Rgb565(11, 20, 10)},
      {"3: black minus black", Form::Direct, 3, 255, kPlainBright, -1, 0, 255, kNoKey, 0, 0, Rgb565(1, 0, 0)},
      {"3: white minus black", Form::Direct, 3, 255, kPlainBright, -1, 0, 255, kNoKey, 0, white, Rgb565(31, 62, 31)},
      {"3: red rises by one", Form::Direct, 3, 255, kPlainBright, -1, 0, 255, kNoKey, Rgb565(0, 0, 1),
       Rgb565(2, 17, 20), Rgb565(3, 16, 19)},
      {"3: half", Form::Direct, 3, 128, kPlainBright, -1, 0, 255, kNoKey, texel, mid, Rgb565(17, 30, 15)},
      {"3: alpha 0, no transparency", Form::Alpha, 3, 255, kPlainBright, -1, 0, 0, kNoKey, texel, mid,
       Rgb565(21, 40, 20)},
      {"3: alpha 0 skipped", Form::Alpha, 3, 255, kPlainBright, -1, 1, 0, kNoKey, texel, mid, kSame},
      {"3: alpha 255, no transparency", Form::Alpha, 3, 255, kPlainBright, -1, 0, 255, kNoKey, texel, mid,
       Rgb565(13, 22, 11)},
      {"3: alpha 255 with transparency", Form::Alpha, 3, 255, kPlainBright, -1, 1, 255, kNoKey, texel, mid,
       Rgb565(11, 20, 10)},
      {"3: alpha before bright", Form::Alpha, 3, 255, 0x00818181, -1, 0, 200, kNoKey, white, white,
       Rgb565(19, 38, 19)},
      {"3: bright before blend and alpha", Form::Alpha, 3, 255, 0x00818181, 255, 0, 200, kNoKey, white, white,
       Rgb565(21, 38, 20)},
      {"3: blend 0 still subtracts", Form::Direct, 3, 255, kPlainBright, 0, 0, 255, kNoKey, white, 0,
       Rgb565(1, 0, 0)},
      {"4: white darkens white", Form::Direct, 4, 0, kPlainBright, -1, 0, 255, kNoKey, white, white,
       Rgb565(30, 62, 30)},
      {"4: white over half", Form::Direct, 4, 255, kPlainBright, -1, 0, 255, kNoKey, white, Rgb565(16, 32, 16),
       Rgb565(15, 31, 15)},
      {"4: at 0 as at any", Form::Direct, 4, 0, kPlainBright, -1, 0, 255, kNoKey, Rgb565(16, 32, 16), mid, texel},
      {"4: at 77", Form::Direct, 4, 77, kPlainBright, -1, 0, 255, kNoKey, Rgb565(16, 32, 16), mid, texel},
      {"4: black", Form::Direct, 4, 255, kPlainBright, -1, 0, 255, kNoKey, 0, white, 0},
      {"4: blend 255", Form::Direct, 4, 255, kPlainBright, 255, 0, 255, kNoKey, white, white, Rgb565(29, 61, 29)},
      {"4: blend 0 blackens", Form::Direct, 4, 255, kPlainBright, 0, 0, 255, kNoKey, white, white, 0},
      {"4: alpha 0 with transparency blackens", Form::Alpha, 4, 255, kPlainBright, -1, 1, 0, kNoKey, white, white, 0},
      {"11: white over white", Form::Direct, 11, 255, kPlainBright, -1, 0, 255, kNoKey, white, white,
       Rgb565(30, 62, 30)},
      {"11: half keeps white", Form::Direct, 11, 128, kPlainBright, -1, 0, 255, kNoKey, white, white, white},
      {"11: black at 255", Form::Direct, 11, 255, kPlainBright, -1, 0, 255, kNoKey, 0, mid, 0},
      {"11: black at 128", Form::Direct, 11, 128, kPlainBright, -1, 0, 255, kNoKey, 0, mid, texel},
      {"11: at 0", Form::Direct, 11, 0, kPlainBright, -1, 0, 255, kNoKey, 0, mid, kSame},
      {"11: green keeps more bits", Form::Alpha, 11, 255, kPlainBright, -1, 0, 128, kNoKey, Rgb565(1, 1, 1), white,
       Rgb565(15, 32, 15)},
      {"11: with blend image", Form::Alpha, 11, 255, kPlainBright, 255, 0, 128, kNoKey, Rgb565(1, 1, 1), white,
       Rgb565(15, 31, 15)},
      {"11: alpha 0", Form::Alpha, 11, 255, kPlainBright, -1, 0, 0, kNoKey, 0, white, kSame},
      {"11: alpha 0 with transparency", Form::Alpha, 11, 255, kPlainBright, -1, 1, 0, kNoKey, 0, white, kSame},
      {"11: blend 0", Form::Direct, 11, 255, kPlainBright, 0, 0, 255, kNoKey, 0, white, kSame},
      {"10: black over black", Form::Direct, 10, 255, kPlainBright, -1, 0, 255, kNoKey, 0, 0, white},
      {"10: half", Form::Direct, 10, 128, kPlainBright, -1, 0, 255, kNoKey, 0, 0, Rgb565(15, 31, 15)},
      {"10: white over mid", Form::Direct, 10, 255, kPlainBright, -1, 0, 255, kNoKey, white, mid, 0},
      {"10: the inverted texel", Form::Direct, 10, 255, kPlainBright, -1, 0, 255, kNoKey, Rgb565(10, 20, 5), mid,
       Rgb565(21, 43, 26)},
      {"10: blend 255", Form::Direct, 10, 255, kPlainBright, 255, 0, 255, kNoKey, 0, 0, Rgb565(30, 62, 30)},
      {"10: alpha 255 without transparency", Form::Alpha, 10, 255, kPlainBright, -1, 0, 255, kNoKey, 0, 0,
       Rgb565(30, 62, 30)},
      {"10: alpha 0 with transparency skipped", Form::Alpha, 10, 255, kPlainBright, -1, 1, 0, kNoKey, 0, 0, kSame},
      {"10: bright scales the inversion", Form::Direct, 10, 255, 0x00808080, -1, 0, 255, kNoKey, 0, 0,
       Rgb565(15, 31, 15)},
      {"10: blend 0", Form::Direct, 10, 255, kPlainBright, 0, 0, 255, kNoKey, 0, 0, kSame},
  };
  // Each row runs at 16 bits.
  for (const WorkedPixel& c : cases) Check(c);
}

// Palette sources: the entry's colour, the key compared with the index, and mode 3 at
// parameter 0, which runs as the image kernels' palette variants run it.
TEST_F(TexturedPixelTest, PaletteSources) {
  const uint32_t white = kWhite;
  // Key 5 skips the pixel, key 0x4321 draws even though it equals the entry, and key 261 matches
  // nothing, so only the index is tested. Mode 3 at 0 turns (16, 33, 16) into (17, 32, 16) here,
  // while the direct row "3: at 0 nothing" leaves its pixel.
  const WorkedPixel cases[] = {
      {"entry copied", Form::Palette, 0, 255, kPlainBright, -1, 0, 255, kNoKey, 0x4321, 0, 0x4321},
      {"key index drawn without transparency", Form::Palette, 0, 255, kPlainBright, -1, 0, 255, kIndex, 0x4321, 0,
       0x4321},
      {"key index skipped", Form::Palette, 0, 255, kPlainBright, -1, 1, 255, kIndex, 0x4321, 0, kSame},
      {"colour equal to the key drawn", Form::Palette, 0, 255, kPlainBright, -1, 1, 255, 0x4321, 0x4321, 0, 0x4321},
      {"key above 255 matches nothing", Form::Palette, 0, 255, kPlainBright, -1, 1, 255, 256 + kIndex, 0x4321, 0,
       0x4321},
      {"mode 1 at 255 copies", Form::Palette, 1, 255, kPlainBright, -1, 0, 255, kNoKey, 0x4321, 0, 0x4321},
      {"mode 1 at 0", Form::Palette, 1, 0, kPlainBright, -1, 0, 255, kNoKey, 0x4321, 0, kSame},
      {"mode 10 inverts black", Form::Palette, 10, 255, kPlainBright, -1, 0, 255, kNoKey, 0, 0, white},
      {"blend 255", Form::Palette, 0, 255, kPlainBright, 255, 0, 255, kNoKey, white, 0, Rgb565(30, 62, 30)},
      {"blend 0", Form::Palette, 0, 255, kPlainBright, 0, 0, 255, kNoKey, white, 0x1234, kSame},
      {"mode 3 at 0 rewrites the low bits", Form::Palette, 3, 0, kPlainBright, -1, 0, 255, kNoKey, white,
       Rgb565(16, 33, 16), Rgb565(17, 32, 16)},
      {"mode 3 at 0 skips the key", Form::Palette, 3, 0, kPlainBright, -1, 1, 255, kIndex, white, Rgb565(16, 33, 16),
       kSame},
  };
  for (const WorkedPixel& c : cases) Check(c);
}

// With transparency, a key-coloured texel of a source without alpha leaves its pixel in
// every mode and parameter, whatever the bright colour.
TEST_F(TexturedPixelTest, KeySkipsInEveryMode) {
  // The seven modes that the worked rows above exercise.
  for (int mode : {0, 1, 2, 3, 4, 10, 11}) {
    // The parameters are all non-zero. At 0, modes 1, 2, 3 and 11 leave a direct source's pixel
    // anyway, so a pass there would not show the key at work.
    for (int param : {1, 128, 255}) {
      // With the bright colour 0x00406080, a drawn texel would no longer equal 0x7BEF after
      // scaling, so passing with both bright colours shows the key is tested on the texel before
      // any scaling.
      for (uint32_t bright : {kPlainBright, 0x00406080u}) {
        for (Form form : {Form::Direct, Form::Palette}) {
          // For a direct source the key equals the texel 0x7BEF itself; for a palette source it is
          // the index, whose entry is 0x7BEF.
          const uint32_t key = form == Form::Palette ? kIndex : 0x7BEFu;
          // Transparency is on and alpha is 255, and the destination 0x1234 differs from the
          // texel, so any drawn value would show.
          Check({"key", form, mode, param, bright, -1, 1, 255, key, 0x7BEF, 0x1234, kSame});
        }
      }
    }
  }
}

// --- 32-bit pixels ---

// A 32-bit pixel from its bytes blue, green, red and byte 3.
constexpr uint32_t Bgr(uint32_t b, uint32_t g, uint32_t r, uint32_t top = 0) {
  // Bgr(1, 2, 3) is 0x00030201, and top defaults to 0.
  return b | g << 8 | r << 16 | top << 24;
}
// As a palette key it is also above 255, so it matches no index.
constexpr uint32_t kNoKey32 = 0x5A5A5A5Au;  // matches no texel below

// Sources without palette, modes 0 to 2: the whole-word copy and key, byte 3 kept
// elsewhere, the alpha forms, the parameter's floor and the saturating add with red's
// carry in byte 3.
TEST_F(TexturedPixelTest, ThirtyTwoBitCopyBlendAndAdd) {
  // grey's byte 3 of 0x44 shows what each mode does with byte 3; "alpha 1 floors downward" keeps
  // it, while white brings a byte 3 of 0 as a texel.
  const uint32_t white = 0x00FFFFFFu, grey = Bgr(10, 20, 30, 0x44);
  // Bright blue 254 turns 200 into 199, which is floor(200 × 254 / 255). In mode 2, red 200 + 100
  // passes 255, so red saturates and its carry lands in byte 3 as 1, replacing 85. 1 + 1 gives 1
  // while 2 + 2 gives 4, so the lowest bits are ORed. Alpha 255 with transparency writes the whole
  // texel word, including its alpha byte of 255.
  const WorkedPixel cases[] = {
      {"copy, byte 3 included", Form::Direct, 0, 255, kPlainBright, -1, 0, 255, kNoKey32, 0x3C102030, 0x11223344,
       0x3C102030},
      {"bright blue 254: blue scaled, byte 3 kept", Form::Direct, 0, 255, 0x00FFFFFE, -1, 0, 255, kNoKey32,
       Bgr(200, 16, 32, 0x5A), Bgr(0, 0, 0, 0x77), Bgr(199, 16, 32, 0x77)},
      {"key skipped", Form::Direct, 0, 255, kPlainBright, -1, 1, 255, 0x01102030, 0x01102030, grey, kSame},
      {"key compares byte 3", Form::Direct, 0, 255, kPlainBright, -1, 1, 255, 0x00102030, 0x01102030, grey,
       0x01102030},
      {"key drawn without transparency", Form::Direct, 0, 255, kPlainBright, -1, 0, 255, 0x01102030, 0x01102030,
       grey, 0x01102030},
      {"alpha 0 without transparency", Form::Alpha, 0, 255, kPlainBright, -1, 0, 0, kNoKey32, white, grey, kSame},
      {"alpha 0 with transparency skipped", Form::Alpha, 0, 255, kPlainBright, -1, 1, 0, kNoKey32, white, grey, kSame},
      {"alpha 255 without transparency", Form::Alpha, 0, 255, kPlainBright, -1, 0, 255, kNoKey32, white,
       Bgr(0, 0, 0, 9), Bgr(254, 254, 254, 9)},
      {"alpha 255 with transparency copies the word", Form::Alpha, 0, 255, kPlainBright, -1, 1, 255, kNoKey32,
       Bgr(1, 2, 3), Bgr(0, 0, 0, 9), Bgr(1, 2, 3, 255)},
      {"alpha 255 with transparency and bright keeps byte 3", Form::Alpha, 0, 255, 0x00FFFFFE, -1, 1, 255, kNoKey32,
       white, Bgr(0, 0, 0, 9), Bgr(254, 255, 255, 9)},
      {"alpha 1 floors downward", Form::Alpha, 0, 255, kPlainBright, -1, 0, 1, kNoKey32, Bgr(9, 21, 10), grey,
       Bgr(9, 20, 29, 0x44)},
      {"blend weight 255", Form::Direct, 0, 255, kPlainBright, 255, 0, 255, kNoKey32, white, Bgr(0, 0, 0, 9),
       Bgr(254, 254, 254, 9)},
      {"blend weight 0", Form::Direct, 0, 255, kPlainBright, 0, 0, 255, kNoKey32, white, grey, kSame},
      {"mode 1 at 128", Form::Direct, 1, 128, kPlainBright, -1, 0, 255, kNoKey32, white, Bgr(0, 0, 0, 9),
       Bgr(127, 127, 127, 9)},
      {"mode 1 floors downward", Form::Direct, 1, 128, kPlainBright, -1, 0, 255, kNoKey32, 0, Bgr(255, 1, 0),
       Bgr(127, 0, 0)},
      {"mode 1 at 255 copies", Form::Direct, 1, 255, kPlainBright, -1, 0, 255, kNoKey32, 0x3C102030, grey,
       0x3C102030},
      {"mode 1 at 0", Form::Direct, 1, 0, kPlainBright, -1, 0, 255, kNoKey32, white, grey, kSame},
      {"mode 1 alpha 0", Form::Alpha, 1, 128, kPlainBright, -1, 0, 0, kNoKey32, white, grey, kSame},
      {"mode 2 blue's carry", Form::Direct, 2, 255, kPlainBright, -1, 0, 255, kNoKey32, Bgr(200, 0, 0),
       Bgr(100, 0, 0, 85), Bgr(255, 1, 0, 0)},
      {"mode 2 red's carry into byte 3", Form::Direct, 2, 255, kPlainBright, -1, 0, 255, kNoKey32, Bgr(0, 130, 200),
       Bgr(0, 130, 100, 85), Bgr(0, 255, 255, 1)},
      {"mode 2 green's carry", Form::Direct, 2, 255, kPlainBright, -1, 0, 255, kNoKey32, Bgr(0, 200, 10),
       Bgr(0, 100, 10, 85), Bgr(0, 255, 21, 0)},
      {"mode 2 lowest bits ORed", Form::Direct, 2, 255, kPlainBright, -1, 0, 255, kNoKey32, Bgr(0, 1, 0),
       Bgr(0, 1, 0, 85), Bgr(0, 1, 0, 0)},
      {"mode 2 doubled", Form::Direct, 2, 255, kPlainBright, -1, 0, 255, kNoKey32, Bgr(0, 2, 0), Bgr(0, 2, 0, 85),
       Bgr(0, 4, 0, 0)},
      {"mode 2 alpha 0 clears byte 3", Form::Alpha, 2, 255, kPlainBright, -1, 0, 0, kNoKey32, white,
       Bgr(10, 20, 30, 85), Bgr(10, 20, 30, 0)},
      {"mode 2 at 0", Form::Direct, 2, 0, kPlainBright, -1, 0, 255, kNoKey32, white, grey, kSame},
      // Bright before the weights: floor(floor(255 * 129 / 255) * 200 * 255 / 65536) = 100.
      {"mode 2 bright then alpha", Form::Alpha, 2, 255, 0x00818181, -1, 0, 200, kNoKey32, white, 0,
       Bgr(100, 100, 100, 0)},
  };
  // Each row runs at 32 bits, both through every kernel and through the reference.
  for (const WorkedPixel& c : cases) Check32(c);
}

// Modes 3, 4, 10 and 11 on sources without palette.
TEST_F(TexturedPixelTest, ThirtyTwoBitSubtractMultiplyInvertAndProduct) {
  // hundred's byte 3 of 77 separates the modes: mode 3 leaves 0 there, while mode 4 with
  // transparency and alpha 0 keeps 77.
  const uint32_t hundred = Bgr(100, 100, 100, 77), white = 0x00FFFFFFu;
  // Mode 11 moves from the product toward the destination as the parameter falls: 128 over 200
  // gives 100 at 255 and 150 at 128, which is halfway. Mode 10 at 255 gives 255 − 100 = 155. At
  // 128, 0 over 200 gives 227, about halfway between the inverted 255 and the destination's 200.
  const WorkedPixel cases[] = {
      {"3: at 0 nothing", Form::Direct, 3, 0, kPlainBright, -1, 0, 255, kNoKey32, Bgr(50, 50, 50), hundred, kSame},
      {"3: guards set the lowest bits", Form::Direct, 3, 255, kPlainBright, -1, 0, 255, kNoKey32, Bgr(50, 50, 50),
       hundred, Bgr(50, 51, 51, 0)},
      {"3: blue borrows", Form::Direct, 3, 255, kPlainBright, -1, 0, 255, kNoKey32, Bgr(200, 50, 50), hundred,
       Bgr(0, 50, 51, 0)},
      {"3: to black", Form::Direct, 3, 255, kPlainBright, -1, 0, 255, kNoKey32, Bgr(40, 40, 40), Bgr(10, 20, 30),
       0},
      {"3: green 2 minus 1", Form::Direct, 3, 255, kPlainBright, -1, 0, 255, kNoKey32, Bgr(0, 1, 0), Bgr(0, 2, 0, 5),
       Bgr(0, 3, 1, 0)},
      {"3: half", Form::Direct, 3, 128, kPlainBright, -1, 0, 255, kNoKey32, Bgr(100, 100, 100), Bgr(200, 200, 200),
       Bgr(150, 151, 151)},
      {"3: alpha 255 with transparency is plain", Form::Alpha, 3, 255, kPlainBright, -1, 1, 255, kNoKey32,
       Bgr(255, 0, 0), Bgr(255, 0, 0), Bgr(0, 1, 1)},
      {"3: alpha 255 without transparency weighs 255/256", Form::Alpha, 3, 255, kPlainBright, -1, 0, 255, kNoKey32,
       Bgr(255, 0, 0), Bgr(255, 0, 0), Bgr(2, 1, 1)},
      {"3: blend 255", Form::Direct, 3, 255, kPlainBright, 255, 0, 255, kNoKey32, Bgr(255, 0, 0), Bgr(255, 0, 0),
       Bgr(2, 1, 1)},
      {"3: alpha 0 still subtracts", Form::Alpha, 3, 255, kPlainBright, -1, 0, 0, kNoKey32, white, hundred,
       Bgr(100, 101, 101, 0)},
      {"3: alpha 0 with transparency skipped", Form::Alpha, 3, 255, kPlainBright, -1, 1, 0, kNoKey32, white, hundred,
       kSame},
      {"4: white darkens white", Form::Direct, 4, 255, kPlainBright, -1, 0, 255, kNoKey32, white, Bgr(255, 255, 255, 3),
       Bgr(254, 254, 254, 3)},
      {"4: white over 1", Form::Direct, 4, 255, kPlainBright, -1, 0, 255, kNoKey32, white, Bgr(1, 1, 1, 3),
       Bgr(0, 0, 0, 3)},
      {"4: 128 over 200 at any parameter", Form::Direct, 4, 0, kPlainBright, -1, 0, 255, kNoKey32,
       Bgr(128, 128, 128), Bgr(200, 200, 200, 3), Bgr(100, 100, 100, 3)},
      {"4: blend 255", Form::Direct, 4, 255, kPlainBright, 255, 0, 255, kNoKey32, white, Bgr(255, 255, 255),
       Bgr(253, 253, 253)},
      {"4: alpha 0 with transparency blackens", Form::Alpha, 4, 255, kPlainBright, -1, 1, 0, kNoKey32, white,
       hundred, Bgr(0, 0, 0, 77)},
      {"4: alpha 255 with transparency is plain", Form::Alpha, 4, 255, kPlainBright, -1, 1, 255, kNoKey32, white,
       Bgr(255, 255, 255), Bgr(254, 254, 254)},
      {"11: 128 over 200 at 255", Form::Direct, 11, 255, kPlainBright, -1, 0, 255, kNoKey32, Bgr(128, 128, 128),
       Bgr(200, 200, 200, 3), Bgr(100, 100, 100, 3)},
      {"11: 128 over 200 at 128", Form::Direct, 11, 128, kPlainBright, -1, 0, 255, kNoKey32, Bgr(128, 128, 128),
       Bgr(200, 200, 200), Bgr(150, 150, 150)},
      {"11: 0 over 200 at 255", Form::Direct, 11, 255, kPlainBright, -1, 0, 255, kNoKey32, 0, Bgr(200, 200, 200), 0},
      {"11: 0 over 200 at 128", Form::Direct, 11, 128, kPlainBright, -1, 0, 255, kNoKey32, 0, Bgr(200, 200, 200),
       Bgr(100, 100, 100)},
      {"11: at 0", Form::Direct, 11, 0, kPlainBright, -1, 0, 255, kNoKey32, 0, hundred, kSame},
      {"11: alpha 0", Form::Alpha, 11, 255, kPlainBright, -1, 0, 0, kNoKey32, 0, hundred, kSame},
      {"11: alpha 0 with transparency", Form::Alpha, 11, 255, kPlainBright, -1, 1, 0, kNoKey32, 0, hundred, kSame},
      {"10: 0 over 0", Form::Direct, 10, 255, kPlainBright, -1, 0, 255, kNoKey32, 0, Bgr(0, 0, 0, 3),
       Bgr(254, 254, 254, 3)},
      {"10: 255 over 200", Form::Direct, 10, 255, kPlainBright, -1, 0, 255, kNoKey32, white, Bgr(200, 200, 200), 0},
      {"10: 100 over 200", Form::Direct, 10, 255, kPlainBright, -1, 0, 255, kNoKey32, Bgr(100, 100, 100),
       Bgr(200, 200, 200), Bgr(155, 155, 155)},
      {"10: 0 over 200 at 128", Form::Direct, 10, 128, kPlainBright, -1, 0, 255, kNoKey32, 0, Bgr(200, 200, 200),
       Bgr(227, 227, 227)},
      {"10: bright blue 128 scales the inversion", Form::Direct, 10, 255, 0x00FFFF80, -1, 0, 255, kNoKey32, 0, 0,
       Bgr(127, 254, 254)},
      {"10: alpha 0", Form::Alpha, 10, 255, kPlainBright, -1, 0, 0, kNoKey32, 0, hundred, kSame},
      {"10: alpha 0 with transparency", Form::Alpha, 10, 255, kPlainBright, -1, 1, 0, kNoKey32, 0, hundred, kSame},
  };
  // Each row runs at 32 bits.
  for (const WorkedPixel& c : cases) Check32(c);
}

// Palette sources of 4-byte entries: the whole entry copied, the key compared with the
// index, and mode 3 at parameter 0, which runs as on 16 bits.
TEST_F(TexturedPixelTest, ThirtyTwoBitPaletteSources) {
  // entry's byte 3 is 0x3C and dest's is 0x44, so a copy shows the entry's byte 3 and a
  // bright-scaled draw shows the destination's.
  const uint32_t entry = Bgr(0x30, 0x20, 0x10, 0x3C), dest = Bgr(1, 2, 3, 0x44);
  // Mode 3 at 0 gives (100, 101, 101, 0), just as the direct row "3: alpha 0 still subtracts"
  // does: nothing is taken away, the low bits are set and byte 3 is cleared. A direct source at
  // parameter 0 leaves its pixel instead.
  const WorkedPixel cases[] = {
      {"entry copied, byte 3 included", Form::Palette, 0, 255, kPlainBright, -1, 0, 255, kNoKey32, entry, dest, entry},
      {"bright keeps byte 3", Form::Palette, 0, 255, 0x00FFFFFE, -1, 0, 255, kNoKey32, Bgr(200, 16, 32, 0x3C), dest,
       Bgr(199, 16, 32, 0x44)},
      {"key index skipped", Form::Palette, 0, 255, kPlainBright, -1, 1, 255, kIndex, entry, dest, kSame},
      {"colour equal to the key drawn", Form::Palette, 0, 255, kPlainBright, -1, 1, 255, entry, entry, dest, entry},
      {"key above 255 matches nothing", Form::Palette, 0, 255, kPlainBright, -1, 1, 255, 256 + kIndex, entry, dest,
       entry},
      {"mode 1 at 128", Form::Palette, 1, 128, kPlainBright, -1, 0, 255, kNoKey32, 0x00FFFFFF, 0,
       Bgr(127, 127, 127)},
      {"mode 1 at 255 copies", Form::Palette, 1, 255, kPlainBright, -1, 0, 255, kNoKey32, entry, dest, entry},
      {"mode 1 at 0", Form::Palette, 1, 0, kPlainBright, -1, 0, 255, kNoKey32, entry, dest, kSame},
      {"mode 2 blue's carry", Form::Palette, 2, 255, kPlainBright, -1, 0, 255, kNoKey32, Bgr(200, 0, 0),
       Bgr(100, 0, 0, 85), Bgr(255, 1, 0, 0)},
      {"mode 10 inverts black", Form::Palette, 10, 255, kPlainBright, -1, 0, 255, kNoKey32, 0, 0,
       Bgr(254, 254, 254)},
      {"blend 255", Form::Palette, 0, 255, kPlainBright, 255, 0, 255, kNoKey32, 0x00FFFFFF, Bgr(0, 0, 0, 9),
       Bgr(254, 254, 254, 9)},
      {"mode 3 at 0 rewrites the low bits", Form::Palette, 3, 0, kPlainBright, -1, 0, 255, kNoKey32, entry,
       Bgr(100, 100, 100, 77), Bgr(100, 101, 101, 0)},
  };
  // Each palette row runs at 32 bits.
  for (const WorkedPixel& c : cases) Check32(c);
}

// With transparency, a key-coloured texel of a 32-bit source without alpha, or the key
// index of a palette source, leaves its pixel in every mode, whatever the bright colour.
TEST_F(TexturedPixelTest, ThirtyTwoBitKeySkipsInEveryMode) {
  // The same seven modes, three non-zero parameters and two bright colours as the 16-bit loop, so
  // the key's effect is shown apart from the zero-parameter skips.
  for (int mode : {0, 1, 2, 3, 4, 10, 11}) {
    for (int param : {1, 128, 255}) {
      for (uint32_t bright : {kPlainBright, 0x00406080u}) {
        for (Form form : {Form::Direct, Form::Palette}) {
          // The direct key is the whole word, byte 3 of 0x80 included, because a 32-bit key
          // compares byte 3 too. The palette key stays the index.
          const uint32_t key = form == Form::Palette ? kIndex : 0x807F7F7Fu;
          // The destination 0x01020304 differs from the texel in every byte, so any drawn value
          // would show.
          Check32({"key", form, mode, param, bright, -1, 1, 255, key, 0x807F7F7Fu, 0x01020304u, kSame});
        }
      }
    }
  }
}

}  // namespace
