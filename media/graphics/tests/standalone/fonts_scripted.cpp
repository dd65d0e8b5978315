// The fonts inside the library's start and end and across a screen-mode change, on the
// scripted window backend and the fixed-metric test font.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "media/core/library_state.h"
#include "media/core/lifecycle.h"
#include "media/core/tests/support/scripted_library.h"
#include "media/graphics/font_handles.h"
#include "media/graphics/graphics_system.h"
#include "media/graphics/text_draw.h"
#include "media/platform/font.h"

namespace {

int LiveFontCount() {
  int n = 0;
  for (FontRecord* r : g_fontTable.Slots) n += r != nullptr ? 1 : 0;
  return n;
}

class FontLifecycleTest : public qztest::ScriptedLibraryTest {
 protected:
  void SetUp() override {
    qztest::ScriptedLibraryTest::SetUp();
    fonts_ = &plat::UseTestFontBackend();
  }
  void TearDown() override {
    qztest::ScriptedLibraryTest::TearDown();
    EXPECT_EQ(LiveFontCount(), 0);
    EXPECT_EQ(plat::TestFontBackend::LiveFonts(), 0);
    plat::UseSystemFontBackend();
  }

  plat::TestFontBackend* fonts_ = nullptr;
};

TEST_F(FontLifecycleTest, LibraryStartMakesTheDefaultFontAndEndReleasesEveryFont) {
  ASSERT_EQ(InitMediaLibrary(), 0);
  // After the blend tables: the default font, from the default settings.
  ExpectInOrder({"フォントの初期化を行います\r\n", "フォントの初期化は正常に終了しました\r\n"});
  const FontRecord* r = FontRecordFromHandle(QueryDefaultFontHandle());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Size, 16);
  EXPECT_EQ(r->CharSetCode, g_charSetKind);
  // Its open is the first of thickness 6 (the on-screen text log's font, thickness 4,
  // may follow it).
  const std::vector<plat::TestFontBackend::OpenRecord>& opens = fonts_->Opens();
  const auto open = std::find_if(opens.begin(), opens.end(), [](const auto& o) { return o.weight == 600; });
  ASSERT_NE(open, opens.end());
  EXPECT_EQ(open->faceCp932, "ＭＳ ゴシック");

  // The game's font.
  const int game = CreateFontHandle("ＭＳ 明朝", -1, -1, 2, -1, -1, 0, -1, -1);
  ASSERT_EQ(IsFontHandleValid(game), 1);
  EXPECT_EQ(GetDefaultFontSize(), 16);

  EndMediaLibrary();
  EXPECT_EQ(LiveFontCount(), 0);
  EXPECT_EQ(IsFontHandleValid(game), 0);
}

TEST_F(FontLifecycleTest, ScreenModeChangeKeepsTheDefaultFontsSizeAndThickness) {
  ASSERT_EQ(InitMediaLibrary(), 0);
  ASSERT_EQ(SetDefaultFontSizeThickness(nullptr, 20, 3), 0);
  const int game = CreateFontHandle("ＭＳ 明朝", -1, -1, 2, -1, -1, 0, -1, -1);
  ASSERT_EQ(IsFontHandleValid(game), 1);

  ASSERT_EQ(ChangeScreenMode(800, 600, -1, 0, -1), 0);
  const FontRecord* r = FontRecordFromHandle(QueryDefaultFontHandle());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Size, 20);
  EXPECT_EQ(r->Thickness, 3);
  EXPECT_EQ(GetDefaultFontSize(), 20);
  // Graphics started afresh: only the default font is made again.
  EXPECT_EQ(IsFontHandleValid(game), 0);
  EXPECT_EQ(LiveFontCount(), 1);
}

}  // namespace

namespace {

// The on-screen text log's font: edged, size 16, thickness 4, made with no face name.
int TextLogFont() {
  for (int slot = 0; slot < kMaxFontHandles; ++slot) {
    const FontRecord* r = g_fontTable.Slots[slot];
    if (r != nullptr && r->FontType == 1 && r->Size == 16 && r->Thickness == 4 && r->FaceName[0] == 0) {
      return static_cast<int>(((r->Check | 0x2000u) << 16) | static_cast<uint32_t>(slot));
    }
  }
  return -1;
}

TEST_F(FontLifecycleTest, TheTextLogKeepsAFontOfItsOwnUntilTheLibraryEnds) {
  EXPECT_EQ(InitScreenTextLog(), -1);  // no main window yet
  ASSERT_EQ(InitMediaLibrary(), 0);
  EXPECT_EQ(InitScreenTextLog(), 0);
  EXPECT_EQ(IsScreenTextLogShown(), 0);
  ASSERT_EQ(CreateScreenTextLogFont(), 0);
  const int font = TextLogFont();
  ASSERT_NE(font, -1);
  EXPECT_EQ(FontRecordFromHandle(font)->EdgeSize, 1);
  // A released font is made again on next use; its lines are empty and draw nothing.
  ReleaseFontHandle(font);
  EXPECT_EQ(TextLogFont(), -1);
  EXPECT_EQ(DrawScreenTextLog(), 0);
  EXPECT_NE(TextLogFont(), -1);
  // A device rebuild makes every font again in place and tells the text log that its font
  // was released: it makes its font anew, and the one made in place goes.
  const int fonts = LiveFontCount();
  for (int rebuild = 0; rebuild < 3; ++rebuild) {
    EXPECT_EQ(RecreateAllFonts(), 0);
    EXPECT_EQ(DrawScreenTextLog(), 0);
    EXPECT_EQ(LiveFontCount(), fonts) << rebuild;
  }
  EXPECT_EQ(ReleaseScreenTextLogFont(), 0);
  EXPECT_EQ(TextLogFont(), -1);
  // A font that cannot be made (all three tries refused) is tried again next time.
  fonts_->RefuseNextOpens(3);
  EXPECT_EQ(CreateScreenTextLogFont(), 0);
  EXPECT_EQ(TextLogFont(), -1);
  EXPECT_EQ(CreateScreenTextLogFont(), 0);
  EXPECT_NE(TextLogFont(), -1);
  EndMediaLibrary();
  EXPECT_EQ(LiveFontCount(), 0);
}

}  // namespace
