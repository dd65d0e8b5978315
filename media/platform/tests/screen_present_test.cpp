/*
 * Checks that screen images are converted and scaled into a window's client pixels, first straight
 * into memory and then through a scripted window. Image builds a source with padded rows, and
 * Target builds the client area inside a canary-filled border. StretchScreenImage results are then
 * read back pixel by pixel, and any write outside the client area shows up in MarginIntact.
 * Expected colours come from the channel rules in the first test's table, and expected positions
 * from the integer mapping in the second test. The window fixture resets the message layer and
 * selects the scripted backend and manual clock before it creates its window.
 */
#include "media/platform/screen_present.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "media/platform/clock.h"
#include "media/platform/window.h"
#include "media/platform/window_backend.h"

namespace {

using namespace plat;

// A screen image of its own pixels.
struct Image {
  // Every byte starts at zero, and the buffer spans Pitch() times h bytes; for example, 8 x 6 at
  // four bytes a pixel is 44 x 6 = 264 bytes.
  Image(int w, int h, ScreenPixelFormat f) : width(w), height(h), format(f) {
    bytes.assign(static_cast<size_t>(Pitch()) * static_cast<size_t>(h), 0);
  }
  // Two bytes a pixel for R5G6B5 and four for every other format.
  int Bytes() const { return format == ScreenPixelFormat::kR5G6B5 ? 2 : 4; }
  // Twelve spare bytes end each row, so a converter that assumed rows of width times bytes would
  // read the wrong row; 8 pixels of four bytes give a pitch of 44.
  ptrdiff_t Pitch() const { return static_cast<ptrdiff_t>(width) * Bytes() + 12; }  // rows with padding
  // Writes the low Bytes() bytes of v, in memory order, at pixel (x, y); callers keep x and y
  // within the image.
  void Set(int x, int y, uint32_t v) { std::memcpy(&bytes[static_cast<size_t>(Pitch() * y + Bytes() * x)], &v, Bytes()); }
  ScreenImage View() const { return ScreenImage{bytes.data(), Pitch(), width, height, format}; }
  int width, height;
  ScreenPixelFormat format;
  std::vector<uint8_t> bytes;
};

// A window's pixels of a layout, inside a buffer with a margin of canary bytes around.
struct Target {
  // The pitch counts the margin on both sides, so a 12 x 10 target of four bytes has a pitch of
  // 72, a buffer of 72 x 16 = 1152 bytes, and its first client pixel at 3 x 72 + 12 = 228.
  Target(int w, int h, int bytesPerPixel, uint32_t r, uint32_t g, uint32_t b) {
    pixels.width = w;
    pixels.height = h;
    pixels.bytesPerPixel = bytesPerPixel;
    pixels.redMask = r;
    pixels.greenMask = g;
    pixels.blueMask = b;
    pixels.pitch = static_cast<ptrdiff_t>(w + 2 * kMargin) * bytesPerPixel;
    buffer.assign(static_cast<size_t>(pixels.pitch) * (h + 2 * kMargin), kCanary);
    pixels.pixels = buffer.data() + pixels.pitch * kMargin + kMargin * bytesPerPixel;
  }
  // Reads in the same byte order Image::Set writes, into a zeroed value, so a two-byte pixel
  // compares against a 16-bit constant.
  uint32_t At(int x, int y) const {
    uint32_t v = 0;
    std::memcpy(&v, static_cast<const uint8_t*>(pixels.pixels) + pixels.pitch * y + pixels.bytesPerPixel * x,
                pixels.bytesPerPixel);
    return v;
  }
  // Every byte outside the client area still holds the canary.
  bool MarginIntact() const {
    const auto* base = static_cast<const uint8_t*>(pixels.pixels);
    for (size_t i = 0; i < buffer.size(); ++i) {
      // Offsets are taken from the first client byte, so bytes before it are negative and count as
      // outside.
      const ptrdiff_t offset = static_cast<ptrdiff_t>(i) - (base - buffer.data());
      const ptrdiff_t row = offset >= 0 ? offset / pixels.pitch : -1;
      const ptrdiff_t column = offset >= 0 ? offset % pixels.pitch : -1;
      // A byte is inside only when its row is below the height and its column lies within width
      // times bytes; with a pitch of 72 and a width of 12, column 48 is already in the right
      // margin.
      const bool inside = row >= 0 && row < pixels.height && column >= 0 &&
                          column < static_cast<ptrdiff_t>(pixels.width) * pixels.bytesPerPixel;
      if (!inside && buffer[i] != kCanary) return false;
    }
    return true;
  }
  static constexpr int kMargin = 3;
  static constexpr uint8_t kCanary = 0xA5;
  ClientPixels pixels;
  std::vector<uint8_t> buffer;
};

// A four-byte target with the red, green and blue masks in X8R8G8B8 places.
Target Xrgb(int w, int h) { return Target(w, h, 4, 0xFF0000, 0xFF00, 0xFF); }

TEST(ScreenPresentTest, ChannelsWidenByReplicationAndNarrowByTruncation) {
  struct Case {
    ScreenPixelFormat from;
    uint32_t pixel;
    int targetBytes;
    uint32_t r, g, b;  // the target's masks
    uint32_t expected;
  };
  constexpr auto k565 = ScreenPixelFormat::kR5G6B5;
  constexpr auto k8888 = ScreenPixelFormat::kX8R8G8B8;
  // Five- and six-bit channels widen by repeating their top bits, and eight-bit ones narrow by
  // dropping low bits; for 0x10F80F into 5-6-5, red 0x10 >> 3 = 2, green 0xF8 >> 2 = 62 and blue
  // 0x0F >> 3 = 1 pack as 2 << 11 | 62 << 5 | 1 = 0x17C1.
  const Case cases[] = {
      {k565, 0xFFFF, 4, 0xFF0000, 0xFF00, 0xFF, 0xFFFFFF},  // 31 and 63 give 255
      {k565, 0xF800, 4, 0xFF0000, 0xFF00, 0xFF, 0xFF0000},
      {k565, 0x07E0, 4, 0xFF0000, 0xFF00, 0xFF, 0x00FF00},
      {k565, 0x0841, 4, 0xFF0000, 0xFF00, 0xFF, 0x080808},  // 1, 2, 1 become 8, 8, 8
      {k565, 0x8410, 4, 0xFF0000, 0xFF00, 0xFF, 0x848284},  // 16, 32, 16
      {k8888, 0xFF123456, 4, 0xFF0000, 0xFF00, 0xFF, 0xFF123456},  // copied as it stands
      {k565, 0x1234, 2, 0xF800, 0x07E0, 0x1F, 0x1234},
      {k8888, 0xFFFFFF, 2, 0xF800, 0x07E0, 0x1F, 0xFFFF},
      {k8888, 0x10F80F, 2, 0xF800, 0x07E0, 0x1F, 0x17C1},  // 2, 62, 1
      // Layouts of no fast path: by the masks.
      {k8888, 0x123456, 4, 0xFF, 0xFF00, 0xFF0000, 0x563412},
      {k565, 0xF81F, 4, 0xFF, 0xFF00, 0xFF0000, 0xFF00FF},
      {k8888, 0xFF8040, 2, 0x7C00, 0x03E0, 0x1F, 0x7E08},  // 31, 16, 8
      {k565, 0xFFFF, 4, 0x3FF00000, 0xFFC00, 0x3FF, 0x3FFFFFFF},  // ten bits: 255 gives 1023
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "pixel " << c.pixel << " into mask " << c.r);
    // A row long enough for the loops that take several pixels at once, and one more.
    constexpr int kRow = 17;
    Image image(kRow, 1, c.from);
    for (int x = 0; x < kRow; ++x) image.Set(x, 0, c.pixel);
    Target target(kRow, 1, c.targetBytes, c.r, c.g, c.b);
    // Source and destination rectangles are equal, so each destination pixel takes the source
    // pixel at the same x.
    StretchScreenImage(image.View(), RECT{0, 0, kRow, 1}, target.pixels, RECT{0, 0, kRow, 1});
    for (int x = 0; x < kRow; ++x) EXPECT_EQ(target.At(x, 0), c.expected) << x;
    // A row of exactly the client width must not spill into the right margin.
    EXPECT_TRUE(target.MarginIntact());
  }
}

TEST(ScreenPresentTest, EachDestinationPixelTakesTheSourcePixelOfTheRule) {
  struct Case {
    RECT source;  // of an 8 x 6 image
    RECT dest;    // of a 12 x 10 client area
  };
  const Case cases[] = {
      {{0, 0, 8, 6}, {0, 0, 8, 6}},      // one to one
      {{0, 0, 4, 3}, {0, 0, 8, 6}},      // doubled
      {{1, 2, 4, 5}, {2, 1, 7, 9}},      // 3 to 5 across, 3 to 8 down, moved
      {{0, 0, 8, 6}, {3, 3, 6, 5}},      // shrunk
      {{2, 0, 7, 6}, {-3, -2, 9, 13}},   // reaching past every edge of the client area
      {{0, 0, 1, 1}, {4, 4, 12, 10}},    // one pixel over many
  };
  // X8R8G8B8 takes the fast loops; 2-10-10-10 (a 30-bit X screen) the general one, where
  // 8 bits widen to 10 by repeating their top bits.
  auto tenBits = [](uint32_t rgb) {
    // For each 8-bit channel at shifts 16, 8 and 0, v << 2 | v >> 6 lands at bit 20, 10 or 0; for
    // example, 0x80 becomes 0x202.
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
      const uint32_t v = (rgb >> shift) & 0xFF;
      out |= ((v << 2) | (v >> 6)) << (shift / 8 * 10);
    }
    return out;
  };
  for (const bool deep : {false, true}) {
    for (const ScreenPixelFormat format : {ScreenPixelFormat::kX8R8G8B8, ScreenPixelFormat::kR5G6B5}) {
      Image image(8, 6, format);
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) image.Set(x, y, static_cast<uint32_t>((y << 8) | (x << 1) | 0x8000));
      for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (deep ? "2-10-10-10" : "X8R8G8B8") << " dest " << c.dest.left << ","
                                        << c.dest.top << "," << c.dest.right << "," << c.dest.bottom);
        // Every byte starts as the canary, so before is the value that any untouched pixel must
        // still hold.
        Target target = deep ? Target(12, 10, 4, 0x3FF00000, 0xFFC00, 0x3FF) : Xrgb(12, 10);
        const uint32_t before = target.At(0, 0);
        StretchScreenImage(image.View(), c.source, target.pixels, c.dest);
        const int sw = c.source.right - c.source.left, sh = c.source.bottom - c.source.top;
        const int dw = c.dest.right - c.dest.left, dh = c.dest.bottom - c.dest.top;
        for (int y = 0; y < 10; ++y) {
          for (int x = 0; x < 12; ++x) {
            // Pixels outside the destination rectangle must keep the canary, including where that
            // rectangle reaches past the client area.
            const bool inside = x >= c.dest.left && x < c.dest.right && y >= c.dest.top && y < c.dest.bottom;
            if (!inside) {
              ASSERT_EQ(target.At(x, y), before) << x << "," << y;
              continue;
            }
            // The nearest source pixel comes from truncating division measured from the unclipped
            // destination origin. For source 1..4 on destination 2..7, x = 6 gives 1 + 4 x 3 / 5 =
            // 3. For destination -3..9 over source 2..7, x = 0 gives 2 + 3 x 5 / 12 = 3.
            const int sx = c.source.left + (x - c.dest.left) * sw / dw;
            const int sy = c.source.top + (y - c.dest.top) * sh / dh;
            const uint32_t raw = static_cast<uint32_t>((sy << 8) | (sx << 1) | 0x8000);
            const uint32_t rgb = ScreenPixelToRgb(format, raw);
            // Only the 24 or 30 colour bits are compared; the bits above them are not checked.
            ASSERT_EQ(target.At(x, y) & (deep ? 0x3FFFFFFFu : 0xFFFFFFu), deep ? tenBits(rgb) : rgb) << x << "," << y;
          }
        }
        EXPECT_TRUE(target.MarginIntact());
      }
    }
  }
}

class ScreenPresentWindowTest : public ::testing::Test {
 protected:
  // A fresh message layer and scripted backend make LastNative the window this fixture creates,
  // and the clock stays manual for the whole test.
  void SetUp() override {
    ResetMessageLayerForTests();
    backend_ = &UseScriptedWindowBackend();
    backend_->Reset();
    UseManualClock(true);
    WindowClass c;
    c.proc = &DefWindowProc;
    c.name = "PresentClass";
    ASSERT_TRUE(RegisterWindowClass(c));
    // A WS_POPUP window of 4 x 3, whose client area the present below expects to be 4 x 3 pixels.
    window_ = CreateWindowEx(0, "PresentClass", "t", WS_POPUP, 0, 0, 4, 3);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    ResetMessageLayerForTests();
    UseManualClock(false);
  }
  // The backend's record of the most recently created native window, which holds its client pixels
  // and its count of presents.
  const ScriptedWindowBackend::NativeWindow& Native() { return *backend_->Native(backend_->LastNative()); }

  ScriptedWindowBackend* backend_ = nullptr;
  HWND window_ = nullptr;
};

TEST_F(ScreenPresentWindowTest, PresentsReachTheWindowUntilItCannotBeHad) {
  Image image(2, 2, ScreenPixelFormat::kR5G6B5);
  image.Set(0, 0, 0xF800);
  image.Set(1, 0, 0x07E0);
  image.Set(0, 1, 0x001F);
  image.Set(1, 1, 0xFFFF);
  // The 2 x 2 image doubled across and kept down, cut at the client's 4 x 3.
  ASSERT_TRUE(PresentScreenImage(window_, image.View(), RECT{0, 0, 2, 2}, RECT{0, 0, 4, 4}));
  // Rows map by y x 2 / 4, so client rows 0 and 1 take source row 0 and row 2 takes source row 1;
  // the fourth destination row lies below the client area.
  const std::vector<uint32_t> expected = {0xFF0000, 0xFF0000, 0x00FF00, 0x00FF00, 0xFF0000, 0xFF0000,
                                          0x00FF00, 0x00FF00, 0x0000FF, 0x0000FF, 0xFFFFFF, 0xFFFFFF};
  EXPECT_EQ(Native().clientPixels, expected);
  EXPECT_EQ(Native().presents, 1);
  // Shown again as they are.
  ASSERT_TRUE(ShowPresentedScreen(window_));
  EXPECT_EQ(Native().clientPixels, expected);
  EXPECT_EQ(Native().presents, 2);

  // A resized window gets new pixels of its new size.
  SetWindowPos(window_, HWND_TOP, 0, 0, 2, 1, SWP_NOMOVE | SWP_NOZORDER);
  // Source pixel (1, 1) is white, and it is spread over the new 2 x 1 client area.
  ASSERT_TRUE(PresentScreenImage(window_, image.View(), RECT{1, 1, 2, 2}, RECT{0, 0, 2, 1}));
  EXPECT_EQ(Native().clientPixels, (std::vector<uint32_t>{0xFFFFFF, 0xFFFFFF}));

  // Nothing is shown for a source outside the image or an empty destination.
  EXPECT_FALSE(PresentScreenImage(window_, image.View(), RECT{0, 0, 3, 2}, RECT{0, 0, 2, 1}));
  EXPECT_FALSE(PresentScreenImage(window_, image.View(), RECT{0, 0, 2, 2}, RECT{0, 0, 0, 1}));
  // Refused presents leave the count at the three successful ones.
  EXPECT_EQ(Native().presents, 3);

  // While the backend cannot give client pixels, both presenting and reshowing fail.
  backend_->FailClientPixels(true);
  EXPECT_FALSE(PresentScreenImage(window_, image.View(), RECT{0, 0, 2, 2}, RECT{0, 0, 2, 1}));
  EXPECT_FALSE(ShowPresentedScreen(window_));
  backend_->FailClientPixels(false);
  DestroyWindow(window_);
  // Once the window is destroyed, its handle is refused even though client pixels are available
  // again.
  EXPECT_FALSE(PresentScreenImage(window_, image.View(), RECT{0, 0, 2, 2}, RECT{0, 0, 2, 1}));
  EXPECT_FALSE(ShowPresentedScreen(window_));
}

}  // namespace
