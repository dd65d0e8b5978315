// The game played in process on the SDL backend under a private Xvfb server, on the
// sample data: a scripted player moves the X pointer over the buttons and sends its
// clicks through SDL's event queue, and the screen is read back from the server's frame
// buffer. From the intro to the title, a new game, the opening scenario, stage select,
// map 1 and its unit status, where a character and a level are chosen and the stage
// starts. The title and the unit-status screens are kept as PNG files beside the test.
#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/battle/unit.h"
#include "game/shell/buttons.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/mouse.h"
#include "game/shell/scenes.h"
#include "media/core/window.h"
#include "media/platform/window.h"
#include "media/qzlib.h"
#include "testing/temp_dir.h"
#include "testing/xwd_screen.h"

namespace {

struct Shot {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0x00RRGGBB
};

bool WritePng(const std::string& path, const Shot& shot) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, shot.width, shot.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<size_t>(shot.width) * 3);
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const uint32_t p = shot.rgb[static_cast<size_t>(y) * shot.width + x];
      row[x * 3] = static_cast<png_byte>(p >> 16);
      row[x * 3 + 1] = static_cast<png_byte>(p >> 8);
      row[x * 3 + 2] = static_cast<png_byte>(p);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

class XvfbPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (qztest::XvfbScreenFile().empty()) GTEST_SKIP() << "not under scripts/run-in-xvfb.sh -fbdir";
    for (const char* entry : {"Img", "data", "scn", "sound"}) {
      std::filesystem::create_directory_symlink(std::filesystem::path(CORVANE_DATA_DIR) / entry,
                                                std::filesystem::path(dir_.path()) / entry);
    }
    cwd_ = std::make_unique<qztest::ScopedCurrentDir>(dir_.path());
    const std::string className = "CorvanePlayer-" + std::to_string(::getpid());
    SetMainWindowClassName(className.c_str());
    ASSERT_EQ(StartGame(), 0);
    running_ = true;
    window_ = static_cast<SDL_Window*>(plat::GetNativeWindow(GetMainWindowHandle()));
    ASSERT_NE(window_, nullptr);
  }

  void TearDown() override {
    if (running_) ShutdownGame();
    cwd_.reset();
  }

  // One frame, about a play-clock tick after the last.
  bool Frame() {
    if (!running_) return false;
    ::usleep(10000);
    running_ = RunGameFrame();
    return running_;
  }

  bool FramesUntil(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit && !done(); ++i) {
      if (!Frame()) return false;
    }
    return done();
  }

  // The X pointer goes to the client point; the press and release go through SDL's queue.
  void Click(int x, int y) {
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(window_, &wx, &wy);
    SDL_WarpMouseGlobal(wx + x, wy + y);
    // Buttons take no click within 200 ms of the last one.
    for (int i = 0; i < 25; ++i) Frame();
    for (const bool down : {true, false}) {
      SDL_Event e{};
      e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.windowID = SDL_GetWindowID(window_);
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = x;
      e.button.y = y;
      SDL_PushEvent(&e);
      Frame();
      Frame();
    }
  }

  bool ClickButton(int32_t id) {
    for (const Button& b : g_buttonList) {
      if (b.id != id) continue;
      int x = b.centreX, y = b.centreY;
      if (b.group == 0 || b.group == 1 || b.group == 4) {
        x = g_buttonGroups[b.group].originX + b.xOffset;
        y = g_buttonGroups[b.group].originY + b.yOffset;
      }
      Click(x, y);
      return true;
    }
    ADD_FAILURE() << "no button " << id << " in scene " << g_game.scene;
    return false;
  }

  // The window's client area as the server shows it.
  Shot Screen() {
    Shot shot;
    qztest::XwdScreen screen;
    std::string error;
    EXPECT_TRUE(qztest::ReadXwdScreen(qztest::XvfbScreenFile(), screen, &error)) << error;
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(window_, &wx, &wy);
    shot.width = std::min(g_screenWidth, screen.width - wx);
    shot.height = std::min(g_screenHeight, screen.height - wy);
    for (int y = 0; y < shot.height; ++y) {
      for (int x = 0; x < shot.width; ++x) shot.rgb.push_back(screen.At(wx + x, wy + y) & 0xFFFFFF);
    }
    return shot;
  }

  // Kept beside the test; unless it is a page of text on black, it must not be blank: 16
  // colours at least, none over 90 % of the pixels.
  Shot ExpectPicture(const char* name, bool textOnBlack = false) {
    const Shot shot = Screen();
    EXPECT_TRUE(WritePng(std::string(CORVANE_SHOT_DIR) + "/" + name + ".png", shot)) << name;
    if (textOnBlack) return shot;
    std::map<uint32_t, int> counts;
    for (uint32_t p : shot.rgb) ++counts[p];
    int most = 0;
    for (const auto& [colour, count] : counts) most = std::max(most, count);
    EXPECT_GE(counts.size(), 16u) << name;
    EXPECT_LE(most, static_cast<int>(shot.rgb.size() * 9 / 10)) << name;
    return shot;
  }

  static bool Playing() { return g_game.novel.state >= 200 && g_game.novel.state <= 260; }

  qztest::TempDir dir_;
  std::unique_ptr<qztest::ScopedCurrentDir> cwd_;
  SDL_Window* window_ = nullptr;
  bool running_ = false;
};

TEST_F(XvfbPlayer, FromTheIntroToTheStartOfMapOne) {
  // The intro's timed motions run for about seven seconds of the play clock.
  ASSERT_TRUE(FramesUntil([] { return g_game.scene == kSceneTitle && !g_buttonList.empty(); }, 3000));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(Frame());
  const Shot title = ExpectPicture("corvane_title");

  ClickButton(3);  // はじめから
  ASSERT_EQ(g_game.scene, kSceneScenario);
  Click(20, 20);
  ExpectPicture("corvane_opening", true);
  for (int i = 0; i < 200 && g_game.scene == kSceneScenario; ++i) Click(20, 20);
  ASSERT_EQ(g_game.scene, kSceneStageSelect);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(Frame());
  const Shot stageSelect = ExpectPicture("corvane_stage_select");
  EXPECT_NE(stageSelect.rgb, title.rgb);
  ClickButton(0);  // map 1
  ASSERT_EQ(g_game.scene, kSceneUnitStatus);
  ASSERT_EQ(g_game.stage.mapNumber, 1);
  ASSERT_TRUE(Frame());
  ClickButton(104);  // 決定: the character
  ClickButton(103);  // a level above the cap is not offered
  ASSERT_TRUE(Frame());
  const Shot status = ExpectPicture("corvane_unit_status");
  EXPECT_NE(status.rgb, title.rgb);
  ClickButton(104);  // 決定: the level
  EXPECT_EQ(g_game.chosenCharacter, 0);
  EXPECT_EQ(g_game.chosenLevel, 1);
  EXPECT_EQ(g_currentCursor, 2);
  // The map's load fires its opening scenario; the stage waits until it has been read.
  for (int i = 0; i < 200 && g_game.scene == kSceneUnitStatus; ++i) Click(20, 20);
  ASSERT_EQ(g_game.scene, kSceneStage);
  ASSERT_FALSE(g_unitList.empty());
  for (const UnitRecord& unit : g_unitList) EXPECT_EQ(unit.level, 1);
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(Frame());
  const Shot stage = ExpectPicture("corvane_stage");
  EXPECT_NE(stage.rgb, title.rgb);
  EXPECT_EQ(g_game.novel.eventNumber, 0);
  EXPECT_TRUE(Playing());
  EXPECT_FALSE(std::filesystem::exists("log"));
}

}  // namespace
