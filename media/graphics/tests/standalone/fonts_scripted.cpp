// The fonts inside the library's start and end and across a screen-mode change, on the
// scripted window backend and the fixed-metric test font.
#include <gtest/gtest.h>

#include <string>

#include "media/core/library_state.h"
#include "media/core/lifecycle.h"
#include "media/core/tests/support/scripted_library.h"
#include "media/graphics/font_handles.h"
#include "media/graphics/graphics_system.h"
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
  ASSERT_FALSE(fonts_->Opens().empty());
  EXPECT_EQ(fonts_->Opens().back().faceCp932, "ＭＳ ゴシック");
  EXPECT_EQ(fonts_->Opens().back().weight, 600);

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
