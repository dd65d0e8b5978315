// The game played in process on the SDL backend under a private Xvfb server, on the
// sample data: a scripted player moves the X pointer over the buttons and cells and sends
// its clicks through SDL's event queue, and the screen is read back from the server's
// frame buffer. From the intro to the title, a new game, the opening scenario, stage
// select, map 1 and its unit status, where a character and a level are chosen, the map's
// opening scenes, and the stage in play with the command menu opened on the unit. The
// screens it checks are kept as PNG files beside the test.
//
// The player waits on what the game shows (its scene, its scenario state, its buttons,
// the pointer as the game reads it), never on a span of wall time: the sanitizer build
// drawing through a software GL driver runs each frame many times slower than the
// optimised one, and the play clock, which counts timer ticks taken once a frame at most,
// slows down with it. Each wait has a generous cap in frames. The time each step took is
// printed on stdout.
//
// With CORVANE_PLAYER_PATH=software in the environment the library draws on its software
// path; with CORVANE_PLAYER_PATH=default on the path its start-up chooses; else it draws
// through GL, and the test checks that it does (on a machine whose GL is a software
// rasterizer only with QZ_GL_SOFTWARE=1, which CTest sets). The sanitizer build
// plays on the software path: GL there runs on softpipe, at half a second a frame or
// more, too slow for the seven hundred frames the intro alone takes.
//
// XvfbDamagedData plays the same way on damaged copies of the data: a title picture cut
// to half and a save of random bytes. Each damage must show one box, recorded by the
// library and shown on the server, where it waits until it is closed with Return, as a
// player closes it; and the game must play on to the stage. It runs as a program of its
// own (the game starts once in a process).
//
// XvfbUncover, also a program of its own, runs only without a window manager: at the
// title, a window standing for another program's (made on the test's own X connection)
// covers the game's window and takes the focus, so the game waits in its pump, inactive;
// the covering window goes away and nothing gives the focus back. The game must show its
// title again while it still waits.
#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/battle/field_grid.h"
#include "game/battle/stage_flow.h"
#include "game/battle/unit.h"
#include "game/presentation/animation.h"
#include "game/presentation/animation_list.h"
#include "game/shell/buttons.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/mouse.h"
#include "game/shell/scenes.h"
#include "game/tests/xvfb_box_closer.h"
#include "game/tests/xvfb_cover.h"
#include "media/core/window.h"
#include "media/platform/graphics_device.h"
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

int64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

bool ScenarioPlaying() { return g_game.novel.state >= kNovelReading && g_game.novel.state <= kNovelClickWait; }

class XvfbPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (qztest::XvfbScreenFile().empty()) GTEST_SKIP() << "not under scripts/run-in-xvfb.sh -fbdir";
    LayOutFolder(std::filesystem::path(dir_.path()));
    cwd_ = std::make_unique<qztest::ScopedCurrentDir>(dir_.path());
    const std::string className = "CorvanePlayer-" + std::to_string(::getpid());
    SetMainWindowClassName(className.c_str());
    stepStart_ = NowMs();
    const char* path = std::getenv("CORVANE_PLAYER_PATH");
    const bool software = path != nullptr && std::string(path) == "software";
    const bool chosen = path != nullptr && std::string(path) == "default";
    if (software) SelectRenderingPath(0);
    ASSERT_EQ(StartGame(), 0);
    running_ = true;
    window_ = static_cast<SDL_Window*>(plat::GetNativeWindow(GetMainWindowHandle()));
    ASSERT_NE(window_, nullptr);
    if (!chosen) {
      // The game keeps no log; the library keeps why it refused the GL device.
      EXPECT_EQ(GetRenderingPathInUse(), software ? 0 : 1) << "GL device refused: " << plat::gfx::OpenAdapterFailure();
    }
    std::printf("drawing on the %s path\n", GetRenderingPathInUse() != 0 ? "GL" : "software");
    Step("intro");
  }

  void TearDown() override {
    if (running_) ShutdownGame();
    cwd_.reset();
  }

  // The folder the game runs in: the sample data's folders, linked.
  virtual void LayOutFolder(const std::filesystem::path& folder) {
    for (const char* entry : {"Img", "data", "scn", "sound"}) {
      std::filesystem::create_directory_symlink(std::filesystem::path(CORVANE_DATA_DIR) / entry, folder / entry);
    }
  }

  // Ends the step under way: prints its frames and wall time, and names the next one for
  // the failure messages.
  void Step(const std::string& next) {
    const int64_t now = NowMs();
    std::printf("%-28s %6lld frames %7lld ms\n", step_.c_str(), static_cast<long long>(frames_ - stepFrames_),
                static_cast<long long>(now - stepStart_));
    std::fflush(stdout);
    step_ = next;
    stepFrames_ = frames_;
    stepStart_ = now;
  }

  std::string Screen() const {
    std::ostringstream s;
    s << "step '" << step_ << "', frame " << frames_ << ", play clock " << g_playClock << ", scene " << g_game.scene
      << ", scenario state " << g_game.novel.state << " event " << g_game.novel.eventNumber << ", buttons [";
    for (const Button& b : g_buttonList) s << " " << b.id << (b.active ? "" : "(off)");
    s << " ], mouse (" << g_mouse.x << "," << g_mouse.y << ") hovered button " << GetHoveredButtonId() << " cell ("
      << g_hoverColumn << "," << g_hoverRow << ")";
    if (g_game.scene == kSceneStage) {
      const StageController& st = g_game.stage;
      s << "; stage state " << st.state << " phase " << st.phase << " command mode " << st.commandMode << " wait "
        << st.waitFrames;
    }
    return s.str();
  }

  // One frame, lasting a play-clock tick at least, so that the clock moves on each frame
  // in the optimised build too.
  bool Frame() {
    if (!running_) {
      ADD_FAILURE() << "the program has ended; " << Screen();
      return false;
    }
    const int64_t start = NowMs();
    running_ = RunGameFrame();
    ++frames_;
    const int64_t spent = NowMs() - start;
    if (spent < 11) ::usleep(static_cast<useconds_t>((11 - spent) * 1000));
    if (!running_) {
      ADD_FAILURE() << "the program ended; " << Screen();
      return false;
    }
    stillFrames_ = g_animationGateOpen ? stillFrames_ + 1 : 0;
    return true;
  }

  // Frames until the condition holds, at most `cap`.
  bool RunUntil(const std::function<bool()>& done, int cap, const char* what) {
    for (int i = 0; i < cap; ++i) {
      if (done()) return true;
      if (!Frame()) return false;
    }
    if (done()) return true;
    ADD_FAILURE() << "no " << what << " within " << cap << " frames; " << Screen();
    return false;
  }

  // The X pointer goes to the client point; the frames run until the game reads it there.
  bool MovePointer(int x, int y) {
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(window_, &wx, &wy);
    SDL_WarpMouseGlobal(wx + x, wy + y);
    return RunUntil([x, y] { return g_mouse.x == x && g_mouse.y == y; }, 200, "pointer at its place");
  }

  // The left button down through SDL's queue until the game reads it down, then up until
  // it reads it up.
  bool PressAndRelease(int x, int y) {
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
      if (!RunUntil([down] { return (g_mouse.left != 0) == down; }, 200, down ? "button down" : "button up")) {
        return false;
      }
    }
    return true;
  }

  // A click where the pointer is moved to; buttons take no click within 20 play-clock
  // ticks of the last one, so the click waits those out.
  bool Click(int x, int y) {
    if (!MovePointer(x, y)) return false;
    if (!RunUntil([] { return std::llabs(int64_t{g_playClock} - g_buttonState.lastClickStamp) > 20; }, 400,
                  "click spacing")) {
      return false;
    }
    return PressAndRelease(x, y);
  }

  // The button with the id at its place: its own centre, or for the stacked groups the
  // group's origin and its offset in the stack. The pointer must hover it before it is
  // pressed.
  bool ClickButton(int32_t id) {
    const auto button = std::find_if(g_buttonList.begin(), g_buttonList.end(),
                                     [id](const Button& b) { return b.id == id && b.active; });
    if (button == g_buttonList.end()) {
      ADD_FAILURE() << "no active button " << id << "; " << Screen();
      return false;
    }
    int x = button->centreX, y = button->centreY;
    if (button->group == 0 || button->group == 1 || button->group == 4) {
      x = g_buttonGroups[button->group].originX + button->xOffset;
      y = g_buttonGroups[button->group].originY + button->yOffset;
    }
    if (!MovePointer(x, y)) return false;
    if (!RunUntil([id] { return GetHoveredButtonId() == id; }, 50, "hover over the button")) return false;
    return Click(x, y);
  }

  // The cell's anchor, 8 pixels above its screen point; the pointer must hover the cell.
  bool ClickCell(int32_t column, int32_t row) {
    const CellPoint point = CellScreenPoint(g_fieldGrid, column, row);
    const int x = point.x, y = point.y - 8;
    if (!MovePointer(x, y)) return false;
    if (!RunUntil([column, row] { return g_hoverColumn == column && g_hoverRow == row; }, 50, "hover over the cell")) {
      return false;
    }
    return PressAndRelease(x, y);
  }

  // Clicks through the scenario until a page shown whole satisfies the condition (a click
  // finishes the page being typed or turns the page shown).
  bool PageUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 600 && ScenarioPlaying(); ++i) {
      if (g_game.novel.state == kNovelClickWait && done()) return true;
      if (!PressAndRelease(20, 20)) return false;
    }
    ADD_FAILURE() << "no such page; " << Screen();
    return false;
  }

  // Clicks through the scenario playing until the engine is idle again; each click
  // finishes the page being typed or turns the page shown.
  bool PageThroughScenario() {
    for (int i = 0; i < 600 && ScenarioPlaying(); ++i) {
      if (!PressAndRelease(20, 20)) return false;
    }
    if (!ScenarioPlaying()) return true;
    ADD_FAILURE() << "the scenario does not end after 600 clicks; " << Screen();
    return false;
  }

  // Nothing on the field moves: the gate has stayed open for a few frames, and no motion
  // waits in the field or overlay list.
  bool Still() const {
    auto moving = [](const AnimationList& list) {
      return std::any_of(list.begin(), list.end(), [](const Animation& a) { return !a.motions.empty() && !a.looping; });
    };
    return stillFrames_ >= 6 && !moving(g_game.fieldList) && !moving(g_game.overlayList);
  }

  // Pages through the scenarios that start until the field takes input again: the stage
  // in play, no wait frames left, the field still, the command mode `command`.
  bool AwaitField(int32_t command, const char* what) {
    for (int i = 0; i < 3000; ++i) {
      if (ScenarioPlaying()) {
        if (!PageThroughScenario()) return false;
        continue;
      }
      const StageController& st = g_game.stage;
      if (g_game.scene == kSceneStage && st.state == 1 && st.waitFrames == 0 && Still() && st.commandMode == command) {
        return true;
      }
      if (!Frame()) return false;
    }
    ADD_FAILURE() << "no " << what << " within 3000 frames; " << Screen();
    return false;
  }

  // The window's client area as the server shows it.
  Shot Capture() {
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
    const Shot shot = Capture();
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

  // With CORVANE_PLAYER_MEASURE_SECONDS=n in the environment, the scene is played on for
  // two seconds to settle and then for n seconds, and the process's share of one core
  // over those n seconds (user and system time from /proc), its resident memory and its
  // threads are printed. The figures only inform: nothing is compared.
  void Measure(const char* scene) {
    const char* seconds = std::getenv("CORVANE_PLAYER_MEASURE_SECONDS");
    if (seconds == nullptr || std::atoi(seconds) <= 0) return;
    auto cpuTicks = [] {
      std::ifstream stat("/proc/self/stat");
      std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
      std::istringstream fields(text.substr(text.rfind(')') + 2));
      std::string field;
      long long utime = 0, stime = 0;
      for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::atoll(field.c_str());
        if (i == 15) stime = std::atoll(field.c_str());
      }
      return utime + stime;
    };
    auto status = [](const char* key) {
      std::ifstream in("/proc/self/status");
      std::string line;
      while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) return line.substr(std::strlen(key));
      }
      return std::string();
    };
    for (const int64_t start = NowMs(); NowMs() - start < 2000;) {
      if (!Frame()) return;
    }
    const int64_t start = NowMs();
    const long long ticks = cpuTicks();
    const int64_t startFrames = frames_;
    while (NowMs() - start < 1000 * std::atoi(seconds)) {
      if (!Frame()) return;
    }
    const double wall = static_cast<double>(NowMs() - start) / 1000.0;
    const double cpu = static_cast<double>(cpuTicks() - ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
    std::printf("[ measured ] %s on the %s path: %.1f %% of one core over %.1f s, %.1f frames/s, resident%s, "
                "threads%s\n",
                scene, GetRenderingPathInUse() != 0 ? "device" : "software", 100.0 * cpu / wall, wall,
                static_cast<double>(frames_ - startFrames) / wall, status("VmRSS:").c_str(),
                status("Threads:").c_str());
    std::fflush(stdout);
  }

  // Two screens clearly differ: a tenth of the pixels at least.
  static void ExpectDifferent(const Shot& a, const Shot& b, const char* what) {
    size_t differing = 0;
    for (size_t i = 0; i < std::min(a.rgb.size(), b.rgb.size()); ++i) differing += a.rgb[i] != b.rgb[i];
    EXPECT_GE(differing, std::max(a.rgb.size(), b.rgb.size()) / 10) << what;
  }

  qztest::TempDir dir_;
  std::unique_ptr<qztest::ScopedCurrentDir> cwd_;
  SDL_Window* window_ = nullptr;
  bool running_ = false;
  int64_t frames_ = 0;
  int stillFrames_ = 0;
  std::string step_ = "start";
  int64_t stepFrames_ = 0;
  int64_t stepStart_ = 0;
};

TEST_F(XvfbPlayer, FromTheIntroToTheStageInPlay) {
  // The logo at its full brightness, its lettering whole (the title strips, black until
  // they fade in, lie below it).
  const auto logoShown = [] {
    for (const Animation& a : *g_overlayList) {
      if (a.pictureKind == 12 && a.pictureIndex == 100 && a.brightness == 255 && !a.motions.empty() &&
          a.motions.front().type == kMotionWait) {
        return true;
      }
    }
    return false;
  };
  ASSERT_TRUE(RunUntil(logoShown, 2000, "logo at full brightness"));
  ASSERT_TRUE(Frame());
  ExpectPicture("corvane_intro_logo", true);
  // The intro's timed motions run for some seven hundred ticks of the play clock.
  ASSERT_TRUE(RunUntil([] { return g_game.scene == kSceneTitle && !g_buttonList.empty(); }, 5000, "title menu"));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(Frame());
  const Shot title = ExpectPicture("corvane_title");
  Measure("title screen");

  Step("new game");
  ASSERT_TRUE(ClickButton(3));  // はじめから
  ASSERT_TRUE(RunUntil([] { return g_game.scene == kSceneScenario && ScenarioPlaying(); }, 200, "opening scenario"));
  ASSERT_TRUE(RunUntil([] { return g_game.novel.state == kNovelClickWait; }, 2000, "first page of the opening"));
  ExpectPicture("corvane_opening", true);
  Step("opening scenario");
  // The lamp keeper speaks beside his own portrait.
  ASSERT_TRUE(PageUntil([] { return std::string(g_game.novel.speakerName) == "オルド"; }));
  ExpectPicture("corvane_opening_keeper");
  ASSERT_TRUE(PageThroughScenario());
  ASSERT_TRUE(RunUntil([] { return g_game.scene == kSceneStageSelect && !g_buttonList.empty(); }, 200,
                       "stage select"));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(Frame());
  const Shot stageSelect = ExpectPicture("corvane_stage_select");
  ExpectDifferent(stageSelect, title, "stage select and title");
  // The next chapter's stages are not open yet: shown closed, the pointer over one lights
  // nothing.
  ASSERT_TRUE(ClickButton(101));
  ASSERT_TRUE(RunUntil([] { return g_buttonList.size() == 6; }, 100, "the second chapter"));
  for (const Button& b : g_buttonList) {
    if (b.id < 4) {
      EXPECT_EQ(b.active, 0) << b.id;
    }
  }
  const Button closed = *std::find_if(g_buttonList.begin(), g_buttonList.end(), [](const Button& b) { return b.id == 1; });
  ASSERT_TRUE(MovePointer(closed.centreX, closed.centreY));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Frame());
  EXPECT_EQ(GetHoveredButtonId(), -1);
  ExpectPicture("corvane_stage_select_closed");
  ASSERT_TRUE(ClickButton(100));
  ASSERT_TRUE(RunUntil([] { return g_buttonList.size() == 4; }, 100, "the first chapter again"));

  Step("unit status");
  ASSERT_TRUE(ClickButton(0));  // map 1
  ASSERT_TRUE(RunUntil([] { return g_game.scene == kSceneUnitStatus && !g_buttonList.empty(); }, 200, "unit status"));
  ASSERT_EQ(g_game.stage.mapNumber, 1);
  // The next character has not joined yet: his portrait is veiled whole.
  ASSERT_TRUE(ClickButton(101));
  const auto portraitActive = [] {
    for (const Button& b : g_buttonList) {
      if (b.id == 0) return b.active != 0;
    }
    return false;
  };
  ASSERT_TRUE(RunUntil([&] { return !portraitActive(); }, 100, "the veiled portrait"));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Frame());
  ExpectPicture("corvane_unit_status_not_joined");
  ASSERT_TRUE(ClickButton(100));
  ASSERT_TRUE(RunUntil(portraitActive, 100, "the first portrait"));
  ASSERT_TRUE(ClickButton(104));  // 決定: the character
  ASSERT_TRUE(ClickButton(103));  // a level above the cap is not offered
  const Shot status = ExpectPicture("corvane_unit_status");
  ExpectDifferent(status, title, "unit status and title");
  ASSERT_TRUE(ClickButton(104));  // 決定: the level
  EXPECT_EQ(g_game.chosenCharacter, 0);
  EXPECT_EQ(g_game.chosenLevel, 1);
  EXPECT_EQ(g_currentCursor, 2);

  // The map's load fires its intro scene; the stage waits until it has been read, and
  // opens with its stage-start scene, which follows at once.
  Step("map 1 opening scenes");
  ASSERT_TRUE(RunUntil([] { return ScenarioPlaying(); }, 200, "intro scene"));
  EXPECT_EQ(g_game.novel.eventNumber, 47);
  // Under the opening scenes the unit-status texts read the confirmed level.
  ASSERT_TRUE(RunUntil([] { return g_game.novel.state == kNovelClickWait; }, 2000, "first page of the map's intro"));
  ExpectPicture("corvane_map1_opening");
  ASSERT_TRUE(PageThroughScenario());
  ASSERT_TRUE(RunUntil([] { return g_game.scene == kSceneStage; }, 200, "stage scene"));
  ASSERT_TRUE(AwaitField(0, "field at rest"));
  EXPECT_NE(g_game.novel.eventFlags[0], 0) << "the stage-start scene was not played";
  ASSERT_EQ(g_unitList.size(), 1u);
  for (const UnitRecord& unit : g_unitList) EXPECT_EQ(unit.level, 1);

  // The stage in play: the unit clicked, its command menu open.
  Step("command menu");
  ASSERT_TRUE(ClickCell(g_unitList.front().column, g_unitList.front().row));
  ASSERT_TRUE(AwaitField(1024, "command menu"));
  ASSERT_TRUE(IsButtonListShown()) << Screen();
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(Frame());
  const Shot stage = ExpectPicture("corvane_stage");
  Measure("map 1 in play");
  ExpectDifferent(stage, title, "stage in play and title");
  ExpectDifferent(stage, status, "stage in play and unit status");

  // 待機 ends the player's phase: the enemy-phase banner slides in from the right.
  Step("enemy phase banner");
  ASSERT_TRUE(ClickButton(4));
  const auto bannerComing = [] {
    for (const Animation& a : *g_overlayList) {
      if (a.layer == 11 && a.x < g_screenWidth / 2 + 150 && a.x > g_screenWidth / 2 + 20) return true;
    }
    return false;
  };
  ASSERT_TRUE(RunUntil(bannerComing, 300, "the phase banner sliding in"));
  ExpectPicture("corvane_phase_banner");
  EXPECT_FALSE(std::filesystem::exists("log"));
  Step("end");
}

// The boxes the game has shown since the last call, as "caption|text" (CP932).
std::vector<std::string> TakeBoxes() {
  std::vector<std::string> out;
  for (const plat::RecordedMessageBox& box : plat::TakeRecordedMessageBoxes()) out.push_back(box.caption + "|" + box.text);
  return out;
}

class XvfbDamagedData : public XvfbPlayer {
 protected:
  void SetUp() override {
    closer_ = std::make_unique<BoxCloser>();
    XvfbPlayer::SetUp();
  }
  void TearDown() override {
    XvfbPlayer::TearDown();
    closer_.reset();
  }
  // The sample data with the title's strips cut to half and a save of random bytes; the
  // rest is linked.
  void LayOutFolder(const std::filesystem::path& folder) override {
    const std::filesystem::path data(CORVANE_DATA_DIR);
    for (const char* entry : {"data", "scn", "sound"}) std::filesystem::create_directory_symlink(data / entry, folder / entry);
    std::filesystem::create_directories(folder / "Img" / "ui");
    for (const auto& entry : std::filesystem::directory_iterator(data / "Img")) {
      if (entry.path().filename() != "ui") std::filesystem::create_symlink(entry.path(), folder / "Img" / entry.path().filename());
    }
    for (const auto& entry : std::filesystem::directory_iterator(data / "Img" / "ui")) {
      const std::filesystem::path name = entry.path().filename();
      if (name == "title_01.png") {
        const std::string whole = qztest::ReadWholeFile(entry.path().string());
        qztest::WriteWholeFile((folder / "Img" / "ui" / name).string(), whole.substr(0, whole.size() / 2));
      } else {
        std::filesystem::create_symlink(entry.path(), folder / "Img" / "ui" / name);
      }
    }
    std::string save;
    uint32_t seed = 61;
    for (int i = 0; i < 300; ++i) {
      seed = seed * 1664525u + 1013904223u;
      save.push_back(static_cast<char>(seed >> 24));
    }
    savedBytes_ = save;
    qztest::WriteWholeFile((folder / "save").string(), save);
  }

  std::unique_ptr<BoxCloser> closer_;
  std::string savedBytes_;
};

TEST_F(XvfbDamagedData, ADamagedPictureAndSaveShowOneBoxEachAndTheGamePlays) {
  // The intro registers the title's pictures at its first frame and draws the strips cut
  // from the damaged one at every frame after it.
  for (int i = 0; i < 120; ++i) ASSERT_TRUE(Frame());
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Message| UI/title_01.png 読み込みエラー"});
  EXPECT_EQ(closer_->Seen(), 1);
  // The rest of the intro is its timed motions: the title follows once they are gone.
  ClearAnimationList(g_game.overlayList);
  ASSERT_TRUE(RunUntil([] { return g_game.scene == kSceneTitle && !g_buttonList.empty(); }, 600, "title menu"));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(Frame());
  ExpectPicture("corvane_damaged_title");

  Step("continue from the damaged save");
  ASSERT_TRUE(ClickButton(6));  // 続きから
  ASSERT_TRUE(RunUntil([] { return g_game.scene == kSceneStageSelect && !g_buttonList.empty(); }, 200,
                       "stage select"));
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Message|save:セーブデータが壊れています。\n壊れたファイルを "
                                                  "save.broken として残し、はじめからの進行で始めます。"});
  EXPECT_EQ(closer_->Seen(), 2);
  EXPECT_EQ(g_game.highestMap, 1);
  EXPECT_FALSE(std::filesystem::exists("save"));
  EXPECT_EQ(qztest::ReadWholeFile("save.broken"), savedBytes_);

  Step("map 1");
  ASSERT_TRUE(ClickButton(0));  // map 1
  ASSERT_TRUE(RunUntil([] { return g_game.scene == kSceneUnitStatus && !g_buttonList.empty(); }, 200, "unit status"));
  ASSERT_TRUE(ClickButton(104));  // 決定: the character
  ASSERT_TRUE(ClickButton(104));  // 決定: the level
  ASSERT_TRUE(RunUntil([] { return ScenarioPlaying(); }, 200, "intro scene"));
  ASSERT_TRUE(PageThroughScenario());
  ASSERT_TRUE(RunUntil([] { return g_game.scene == kSceneStage; }, 200, "stage scene"));
  ASSERT_TRUE(AwaitField(0, "field at rest"));
  ASSERT_TRUE(ClickCell(g_unitList.front().column, g_unitList.front().row));
  ASSERT_TRUE(AwaitField(1024, "command menu"));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(Frame());
  ExpectPicture("corvane_damaged_stage");
  // Two boxes in all: nothing more while the game went on.
  EXPECT_TRUE(TakeBoxes().empty());
  EXPECT_EQ(closer_->Seen(), 2);
  Step("end");
}

// The activations and paints the game's window receives, in order: 'I' inactive, 'A'
// active, 'P' paint. The game's own hook is called as before, after them.
std::string g_windowLog;

plat::LRESULT RecordingHook(plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
  if (message == plat::WM_ACTIVATE) g_windowLog += (wParam & 0xFFFF) == plat::WA_INACTIVE ? 'I' : 'A';
  if (message == plat::WM_PAINT) g_windowLog += 'P';
  return HookWindowProc(window, message, wParam, lParam);
}

// The recording hook in place of the game's own while it lives: a failed assertion, which
// leaves the test at once, puts the game's hook back too, before the game ends.
class RecordingHookInstalled {
 public:
  RecordingHookInstalled() {
    g_windowLog.clear();
    SetUserMessageHook(&RecordingHook);
  }
  ~RecordingHookInstalled() { Remove(); }
  RecordingHookInstalled(const RecordingHookInstalled&) = delete;
  RecordingHookInstalled& operator=(const RecordingHookInstalled&) = delete;
  void Remove() { SetUserMessageHook(&HookWindowProc); }
};

class XvfbUncover : public XvfbPlayer {
 protected:
  void SetUp() override {
    if (std::getenv("QZ_XVFB_WM") != nullptr) GTEST_SKIP() << "the case is the one without a window manager";
    XvfbPlayer::SetUp();
  }
};

TEST_F(XvfbUncover, TheTitleIsShownAgainWhenAWindowThatTookTheFocusGoesAway) {
  // The intro's timed motions are cut short, as the damaged-data run does.
  for (int i = 0; i < 120; ++i) ASSERT_TRUE(Frame());
  ClearAnimationList(g_game.overlayList);
  ASSERT_TRUE(RunUntil([] { return g_game.scene == kSceneTitle && !g_buttonList.empty(); }, 600, "title menu"));
  // What the covering thread reads and writes is made before the cover, whose end joins
  // that thread: a failed assertion, which leaves the test at once, ends the thread
  // before any of it goes.
  Shot title;
  Shot uncovered;
  int wx = 0, wy = 0;
  CoveringWindow cover(window_);
  ASSERT_TRUE(cover.Ready());
  cover.FocusGame();
  const plat::HWND game = GetMainWindowHandle();
  ASSERT_TRUE(RunUntil([game] { return plat::GetForegroundWindow() == game; }, 500, "the focus on the game's window"));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(Frame());
  // Each drawing path keeps its own pictures.
  const std::string path = GetRenderingPathInUse() != 0 ? "device" : "software";
  title = ExpectPicture(("corvane_uncover_title_" + path).c_str());

  Step("covered and uncovered");
  RecordingHookInstalled recording;
  // The screen is read on the covering thread, a second after the window went away, while
  // the game still waits for the focus (the window's place was read before).
  SDL_GetWindowPosition(window_, &wx, &wy);
  cover.Start(1000, 1000, [&] {
    qztest::XwdScreen screen;
    if (!qztest::ReadXwdScreen(qztest::XvfbScreenFile(), screen)) return;
    uncovered.width = std::min(title.width, screen.width - wx);
    uncovered.height = std::min(title.height, screen.height - wy);
    for (int y = 0; y < uncovered.height; ++y) {
      for (int x = 0; x < uncovered.width; ++x) uncovered.rgb.push_back(screen.At(wx + x, wy + y) & 0xFFFFFF);
    }
  });
  // The frame under way blocks in the pump once the window is inactive, and goes on once
  // the focus is back.
  ASSERT_TRUE(RunUntil([&] { return cover.Done(); }, 3000, "the covering window to come and go"));
  recording.Remove();
  EXPECT_NE(g_windowLog.find("IP"), std::string::npos)
      << "the window was not painted while inactive (activations and paints: " << g_windowLog << ")";
  ASSERT_EQ(uncovered.rgb.size(), title.rgb.size());
  EXPECT_TRUE(WritePng(std::string(CORVANE_SHOT_DIR) + "/corvane_uncovered_" + path + ".png", uncovered));
  size_t covered = 0, differing = 0;
  for (size_t i = 0; i < title.rgb.size(); ++i) {
    covered += uncovered.rgb[i] == CoveringWindow::kColour;
    differing += uncovered.rgb[i] != title.rgb[i];
  }
  EXPECT_EQ(covered, 0u) << "pixels of the covering window left on the game's window";
  EXPECT_LE(differing, title.rgb.size() / 100) << "pixels unlike the title";
  Step("end");
}

}  // namespace
