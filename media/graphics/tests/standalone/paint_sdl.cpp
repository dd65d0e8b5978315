// The main window repaints what another window left on it, under a real X server with a
// window manager (scripts/run-in-xvfb.sh -fbdir -wm): a frame is presented once; another
// program's window is mapped over the game's window and unmapped again; from then on
// the test only pumps the messages, as a game does whose window has lost the focus, and
// the window must show the frame again, through the paint that its exposure brings. Run
// on the path a start-up takes (the software path here), and on the device path with
// QZ_GL_SOFTWARE=1.
//
// The covering window is made through a connection of its own to the server: a separate
// X client, as another program's window is.
#include <SDL.h>
#include <gtest/gtest.h>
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

// Xlib last: its macros would otherwise rename what the headers above declare.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef None

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr uint32_t kMagenta = 0xFF00FF;

// Another client's window over the game's: magenta (the server fills it, the window
// having that background), placed where the game's client area is.
class Cover {
 public:
  Cover(int x, int y) {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) return;
    const int screen = DefaultScreen(display_);
    XColor magenta{};
    magenta.red = magenta.blue = 0xFFFF;
    XAllocColor(display_, DefaultColormap(display_, screen), &magenta);
    window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), x, y, kWidth, kHeight, 0, 0, magenta.pixel);
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = x;
    hints.y = y;
    hints.width = kWidth;
    hints.height = kHeight;
    XSetWMNormalHints(display_, window_, &hints);
    XMapRaised(display_, window_);
    XSync(display_, False);
  }
  ~Cover() {
    if (display_ == nullptr) return;
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }
  Cover(const Cover&) = delete;
  Cover& operator=(const Cover&) = delete;
  bool Made() const { return display_ != nullptr; }

 private:
  Display* display_ = nullptr;
  Window window_ = 0;
};

struct Area {
  int x = 0, y = 0;
  std::vector<uint32_t> rgb;
};

// The game window's client area as the X server shows it now.
Area ReadArea(int x, int y) {
  Area a{x, y, {}};
  if (!qztest::ReadXwdArea(qztest::XvfbScreenFile(), x, y, kWidth, kHeight, a.rgb)) a.rgb.clear();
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
  const int64_t begin = NowMs();
  ASSERT_EQ(InitMediaLibrary(), 0) << plat::Cp932ToUtf8Lossy(qztest::ReadWholeFile(dir.File("Log.txt")));
  std::printf("[ path     ] %s, started in %lld ms\n", GetRenderingPathInUse() != 0 ? "device" : "software",
              static_cast<long long>(NowMs() - begin));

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
  std::printf("[ shown    ] the frame on the screen %lld ms after the start\n", static_cast<long long>(NowMs() - begin));

  // From here on nothing is presented: the main thread only pumps. The watcher maps the
  // cover, unmaps it and waits for the frame; at the end it lets a pump that waits for
  // the window's activation go.
  std::atomic<bool> done{false};
  bool covered = false, repainted = false;
  double magentaLeft = 0.0;
  int64_t repaintMs = -1;
  std::thread watcher([&] {
    {
      Cover cover(origin.x, origin.y);
      for (const int64_t start = NowMs(); cover.Made() && NowMs() - start < 10'000 && !covered; plat::Sleep(20)) {
        covered = Share(ReadArea(origin.x, origin.y), kMagenta) > 0.5;
      }
      std::printf("[ covered  ] %lld ms after the start\n", static_cast<long long>(NowMs() - begin));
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
