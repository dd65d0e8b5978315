// The main window repaints what another window left on it, under a real X server with a
// window manager (scripts/run-in-xvfb.sh -fbdir -wm): a frame is presented once; another
// program's window is mapped over the game's window and unmapped again; from then on
// the test only pumps the messages, as a game does whose window has lost the focus, and
// the window must show the frame again, through the paint that its exposure brings. Run
// on the path a start-up takes (the software path here), and on the device path with
// QZ_GL_SOFTWARE=1.
//
// The covering window is this program run again with QZ_TEST_COVER set: a separate X
// client, as another program's window is.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "media/core/lifecycle.h"
#include "media/core/window.h"
#include "media/core/window_settings.h"
#include "media/graphics/draw_calls.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/draw_target.h"
#include "media/platform/clock.h"
#include "media/platform/debug_output.h"
#include "media/platform/text.h"
#include "media/platform/window.h"
#include "testing/temp_dir.h"
#include "testing/xwd_screen.h"

extern char** environ;

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr uint32_t kMagenta = 0xFF00FF;

// The covering program: a magenta window at the place given, until SIGTERM.
[[noreturn]] void RunCover(const char* place) {
  int x = 0, y = 0;
  if (std::sscanf(place, "%d %d", &x, &y) != 2 || SDL_Init(SDL_INIT_VIDEO) != 0) std::_Exit(2);
  SDL_Window* w = SDL_CreateWindow("cover", x, y, kWidth, kHeight, SDL_WINDOW_SHOWN);
  if (w == nullptr) std::_Exit(3);
  for (;;) {
    if (SDL_Surface* s = SDL_GetWindowSurface(w)) {
      SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 255, 0, 255));
      SDL_UpdateWindowSurface(w);
    }
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, 50) != 0 && e.type == SDL_QUIT) break;
  }
  SDL_DestroyWindow(w);
  SDL_Quit();
  std::_Exit(0);
}

const bool g_cover = [] {
  if (const char* place = std::getenv("QZ_TEST_COVER")) RunCover(place);
  return false;
}();

struct Area {
  int x = 0, y = 0;
  std::vector<uint32_t> rgb;
};

// The game window's client area as the X server shows it now.
Area ReadArea(int x, int y) {
  Area a{x, y, {}};
  qztest::XwdScreen screen;
  if (!qztest::ReadXwdScreen(qztest::XvfbScreenFile(), screen)) return a;
  if (x < 0 || y < 0 || x + kWidth > screen.width || y + kHeight > screen.height) return a;
  for (int row = 0; row < kHeight; ++row) {
    for (int col = 0; col < kWidth; ++col) a.rgb.push_back(screen.At(x + col, y + row));
  }
  return a;
}

uint32_t At(const Area& a, int x, int y) { return a.rgb[static_cast<size_t>(y) * kWidth + x]; }

// The frame: four quarters in colours that every screen depth holds exactly.
bool ShowsTheFrame(const Area& a) {
  return a.rgb.size() == static_cast<size_t>(kWidth) * kHeight && At(a, 160, 120) == 0xFF0000 &&
         At(a, 480, 120) == 0x00FF00 && At(a, 160, 360) == 0x0000FF && At(a, 480, 360) == 0xFFFFFF;
}

double Share(const Area& a, uint32_t colour) {
  if (a.rgb.empty()) return 0.0;
  size_t n = 0;
  for (uint32_t p : a.rgb) n += p == colour;
  return static_cast<double>(n) / static_cast<double>(a.rgb.size());
}

int64_t NowMs() { return static_cast<int64_t>(plat::PerfCounter() / 1'000'000); }

TEST(PaintOnRealWindow, AnExposedWindowShowsTheBackScreenAgain) {
  if (qztest::XvfbScreenFile().empty()) GTEST_SKIP() << "not under scripts/run-in-xvfb.sh -fbdir";
  if (std::getenv("QZ_XVFB_WM") == nullptr) GTEST_SKIP() << "SKIPPED: no window manager on the server (evilwm)";
  plat::SetDebugOutputEnabled(false);
  qztest::TempDir dir;
  qztest::ScopedCurrentDir cwd(dir.path());
  const std::string className = "QzPaintXvfb-" + std::to_string(::getpid());
  SetMainWindowClassName(className.c_str());
  SetWindowModeFlag(1);
  ASSERT_EQ(InitMediaLibrary(), 0) << plat::Cp932ToUtf8Lossy(qztest::ReadWholeFile(dir.File("Log.txt")));
  std::printf("[ path     ] %s\n", GetRenderingPathInUse() != 0 ? "device" : "software");

  ASSERT_EQ(SetDrawTarget(-2), 0);
  ClearDrawTarget(nullptr);
  DrawBoxShape(0, 0, 320, 240, ComposeColorValue(255, 0, 0), 1);
  DrawBoxShape(320, 0, 640, 240, ComposeColorValue(0, 255, 0), 1);
  DrawBoxShape(0, 240, 320, 480, ComposeColorValue(0, 0, 255), 1);
  DrawBoxShape(320, 240, 640, 480, ComposeColorValue(255, 255, 255), 1);
  ASSERT_EQ(PresentWholeScreen(), 0);

  // The frame on the screen, where the window manager put the window: the reference.
  Area frame;
  plat::POINT origin{0, 0};
  for (const int64_t start = NowMs(); NowMs() - start < 10'000;) {
    PumpWindowMessages();
    origin = plat::POINT{0, 0};
    plat::ClientToScreen(GetMainWindowHandle(), origin);
    frame = ReadArea(origin.x, origin.y);
    if (ShowsTheFrame(frame)) break;
    PresentWholeScreen();
    plat::Sleep(20);
  }
  ASSERT_TRUE(ShowsTheFrame(frame)) << "the presented frame never showed at " << origin.x << "," << origin.y;

  // From here on nothing is presented: the main thread only pumps. The watcher maps the
  // cover, unmaps it and waits for the frame; at the end it lets a pump that waits for
  // the window's activation go.
  std::atomic<bool> done{false};
  bool covered = false, repainted = false;
  double magentaLeft = 0.0;
  int64_t repaintMs = -1;
  std::thread watcher([&] {
    char place[64];
    std::snprintf(place, sizeof place, "QZ_TEST_COVER=%d %d", origin.x, origin.y);
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
    env.push_back(place);
    env.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char* argv[] = {self, nullptr};
    pid_t cover = -1;
    if (posix_spawn(&cover, "/proc/self/exe", nullptr, nullptr, argv, env.data()) == 0) {
      for (const int64_t start = NowMs(); NowMs() - start < 10'000 && !covered; plat::Sleep(20)) {
        covered = Share(ReadArea(origin.x, origin.y), kMagenta) > 0.5;
      }
      kill(cover, SIGTERM);
      int status = 0;
      waitpid(cover, &status, 0);
    }
    if (covered) {
      const int64_t start = NowMs();
      Area now;
      while (NowMs() - start < 10'000 && !repainted) {
        now = ReadArea(origin.x, origin.y);
        repainted = now.rgb == frame.rgb;
        if (!repainted) plat::Sleep(20);
      }
      repaintMs = NowMs() - start;
      magentaLeft = Share(now, kMagenta);
    }
    done = true;
    // A window that lost the focus to the cover keeps the pump waiting for its
    // activation: the focus is handed back, as the player's click would.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    e.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(plat::GetNativeWindow(GetMainWindowHandle())));
    SDL_PushEvent(&e);
  });
  while (!done) {
    PumpWindowMessages();
    plat::Sleep(2);
  }
  watcher.join();
  EXPECT_TRUE(covered) << "the covering window never showed over the game window";
  EXPECT_TRUE(repainted) << "the window was not repainted; " << magentaLeft * 100 << " % still shows the cover";
  std::printf("[ repaint  ] %lld ms after the cover went\n", static_cast<long long>(repaintMs));
  EXPECT_EQ(EndMediaLibrary(), 0);
  plat::SetDebugOutputEnabled(true);
}

}  // namespace
