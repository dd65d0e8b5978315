// The library's message box on the SDL backend. Headless (the offscreen driver) its text
// goes to standard error and to the recorder, and nothing waits. Under a real X server
// (scripts/run-in-xvfb.sh -fbdir, with -wm a window manager) the box is a window of its
// own: the screen must show the glyphs of its Japanese text as the library's font layer
// draws them (the server has no Japanese fonts of its own), and the box must close on
// each of its answers, giving back the events of other windows that came meanwhile.
// On a bare server (no -wm) the box gives the keyboard back to the window it took it
// from. With QZ_SCREENSHOT_DIR set, the box as the screen shows it is written there (PPM).
// Beside the box, the guard that the library's X steps (the box's focus, GL windows and
// contexts) run under is held to the errors of its own display.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "media/platform/box_picture.h"
#include "media/platform/clock.h"
#include "media/platform/font.h"
#include "media/platform/text.h"
#include "media/platform/window.h"
#include "media/platform/window_backend.h"
#include "media/platform/x11_error_guard.h"
#include "testing/xwd_screen.h"

// Xlib (SDL's window information brings it too) last, and its macros that the test
// framework's headers use as names (other files of the same unit follow) taken back.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#undef None
#undef Bool
#undef Status
#undef True
#undef False

namespace {

const char kText[] = "読み込みエラー";

bool Headless() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

int64_t NowMs() { return static_cast<int64_t>(plat::PerfCounter() / 1'000'000); }

// Waits for the box to open, at most ten seconds.
bool AwaitBox(plat::OpenBox& box) {
  for (const int64_t start = NowMs(); NowMs() - start < 10'000; plat::Sleep(10)) {
    if (plat::GetOpenBox(box)) return true;
  }
  return false;
}

// The ink of the text as the font layer draws it: a grey level of half or more.
struct Mask {
  int width = 0, height = 0;
  std::vector<bool> ink;
  size_t inkCount = 0;
};

Mask TextMask(const std::string& cp932) {
  Mask mask;
  auto font = plat::OpenFont("", plat::kBoxFontSize, 400, false, plat::kShiftJisCharset);
  if (font == nullptr) return mask;
  std::vector<uint32_t> codes;
  for (size_t i = 0; i < cp932.size(); i += 2) {
    codes.push_back(uint32_t{static_cast<uint8_t>(cp932[i])} << 8 | static_cast<uint8_t>(cp932[i + 1]));
  }
  plat::GlyphMetrics m;
  for (uint32_t code : codes) {
    font->GlyphOutline(code, plat::GlyphFormat::Gray17, m, nullptr, 0);
    mask.width += m.cellIncX;
  }
  mask.height = font->Metrics().height;
  mask.ink.assign(static_cast<size_t>(mask.width) * mask.height, false);
  int pen = 0;
  for (uint32_t code : codes) {
    const int size = font->GlyphOutline(code, plat::GlyphFormat::Gray17, m, nullptr, 0);
    std::vector<uint8_t> bits(static_cast<size_t>(std::max(size, 0)));
    if (size > 0) font->GlyphOutline(code, plat::GlyphFormat::Gray17, m, bits.data(), static_cast<uint32_t>(size));
    const int pitch = plat::GlyphRowPitch(plat::GlyphFormat::Gray17, m.blackBoxX);
    for (int y = 0; size > 0 && y < m.blackBoxY; ++y) {
      for (int x = 0; x < m.blackBoxX; ++x) {
        const int px = pen + m.originX + x, py = font->Metrics().ascent - m.originY + y;
        if (px < 0 || py < 0 || px >= mask.width || py >= mask.height) continue;
        if (bits[static_cast<size_t>(y) * pitch + x] >= 8) mask.ink[static_cast<size_t>(py) * mask.width + px] = true;
      }
    }
    pen += m.cellIncX;
  }
  for (bool b : mask.ink) mask.inkCount += b;
  return mask;
}

// A part of the screen: its place and its pixels.
struct Shot {
  int x = 0, y = 0, width = 0, height = 0;
  std::vector<uint32_t> rgb;
  bool Has(int sx, int sy) const { return sx >= x && sy >= y && sx < x + width && sy < y + height; }
  uint32_t At(int sx, int sy) const { return rgb[static_cast<size_t>(sy - y) * width + (sx - x)]; }
};

// Pixels of the screen that disagree with the mask at its best place near (x, y): dark
// pixels where the mask has ink, light ones where it has none.
size_t Mismatches(const Shot& shot, const Mask& mask, int x, int y) {
  size_t best = SIZE_MAX;
  for (int dy = -4; dy <= 4; ++dy) {
    for (int dx = -4; dx <= 4; ++dx) {
      size_t n = 0;
      for (int my = 0; my < mask.height && n < best; ++my) {
        for (int mx = 0; mx < mask.width; ++mx) {
          const int sx = x + dx + mx, sy = y + dy + my;
          if (!shot.Has(sx, sy)) {
            ++n;
            continue;
          }
          const uint32_t p = shot.At(sx, sy);
          const int luminance = static_cast<int>(((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF)) / 10;
          n += (luminance < 128) != mask.ink[static_cast<size_t>(my) * mask.width + mx];
        }
      }
      best = std::min(best, n);
    }
  }
  return best;
}

void WriteShot(const Shot& shot) {
  const char* dir = std::getenv("QZ_SCREENSHOT_DIR");
  if (dir == nullptr) return;
  std::ofstream out(std::string(dir) + "/message_box.ppm", std::ios::binary);
  out << "P6\n" << shot.width << " " << shot.height << "\n255\n";
  for (uint32_t p : shot.rgb) {
    const char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)};
    out.write(rgb, 3);
  }
}

// Shows a box on this thread while `answer` runs on another once the box is open.
void WithBox(const std::string& text, const std::function<void(const plat::OpenBox&)>& answer) {
  std::thread watcher([&] {
    plat::OpenBox box;
    if (!AwaitBox(box)) {
      ADD_FAILURE() << "no box opened";
      return;
    }
    answer(box);
  });
  plat::MessageBox(nullptr, text.c_str(), "Message", 0);
  watcher.join();
}

void Push(SDL_Event e) { SDL_PushEvent(&e); }

SDL_Event Key(SDL_Scancode key, uint32_t window) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.windowID = window;
  e.key.state = SDL_PRESSED;
  e.key.keysym.scancode = key;
  return e;
}

SDL_Event Button(bool down, uint32_t window, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = window;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  return e;
}

class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::DisplayMode desktop{};
    ASSERT_TRUE(plat::GetDesktopMode(desktop)) << "the SDL backend did not start";
    plat::TakeRecordedMessageBoxes();
  }
};

TEST_F(MessageBoxTest, HeadlessTheTextGoesToStandardErrorAndTheRecorder) {
  if (!Headless()) GTEST_SKIP() << "a display is there: the box is shown";
  testing::internal::CaptureStderr();
  EXPECT_EQ(plat::MessageBox(nullptr, kText, "Message", 0), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "Message: " + plat::Cp932ToUtf8Lossy(kText) + "\n");
  const auto boxes = plat::TakeRecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kText);
}

TEST_F(MessageBoxTest, TheScreenShowsTheTextAsTheLibrarysFontDrawsIt) {
  if (Headless() || qztest::XvfbScreenFile().empty()) GTEST_SKIP() << "not under scripts/run-in-xvfb.sh -fbdir";
  const Mask mask = TextMask(kText);
  ASSERT_GT(mask.inkCount, 100u) << "the font layer drew no text";
  size_t mismatches = SIZE_MAX;
  int64_t shownMs = -1;
  WithBox(kText, [&](const plat::OpenBox& box) {
    const int64_t start = NowMs();
    while (NowMs() - start < 10'000) {
      plat::OpenBox now;
      plat::GetOpenBox(now);  // the window manager may have moved it
      // The box with a margin around it, for the search and the picture.
      Shot shot;
      shot.x = std::max(now.x - 8, 0);
      shot.y = std::max(now.y - 24, 0);
      shot.width = now.picture.width + 16;
      shot.height = now.picture.height + 32;
      if (qztest::ReadXwdArea(qztest::XvfbScreenFile(), shot.x, shot.y, shot.width, shot.height, shot.rgb)) {
        mismatches = Mismatches(shot, mask, now.x + now.picture.textLeft, now.y + now.picture.textTop);
        if (mismatches <= mask.inkCount / 50) {
          shownMs = NowMs() - start;
          WriteShot(shot);
          break;
        }
      }
      plat::Sleep(20);
    }
    Push(Key(SDL_SCANCODE_RETURN, static_cast<uint32_t>(box.native)));
  });
  EXPECT_LE(mismatches, mask.inkCount / 50) << "of " << mask.width * mask.height << " pixels, " << mask.inkCount
                                            << " of them ink";
  std::printf("[ shown    ] the text on the screen %lld ms after the box opened, %zu pixels off\n",
              static_cast<long long>(shownMs), mismatches);
  plat::OpenBox after;
  EXPECT_FALSE(plat::GetOpenBox(after));
  const auto boxes = plat::TakeRecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Message");
}

// Enter, Space and Escape (wherever the keyboard focus is), the OK button and the
// desktop's close each end the box; a click beside the button does not. An event of
// another window that came while the box was open waits for the program's next pump.
TEST_F(MessageBoxTest, ClosesOnEachAnswerAndGivesBackOtherEvents) {
  if (Headless() || qztest::XvfbScreenFile().empty()) GTEST_SKIP() << "not under scripts/run-in-xvfb.sh -fbdir";
  struct Case {
    const char* what;
    std::function<void(const plat::OpenBox&)> answer;
  };
  const Case cases[] = {
      {"Enter", [](const plat::OpenBox& b) { Push(Key(SDL_SCANCODE_RETURN, static_cast<uint32_t>(b.native))); }},
      {"keypad Enter", [](const plat::OpenBox& b) { Push(Key(SDL_SCANCODE_KP_ENTER, 0)); }},
      {"Space", [](const plat::OpenBox& b) { Push(Key(SDL_SCANCODE_SPACE, static_cast<uint32_t>(b.native))); }},
      {"Escape at another window", [](const plat::OpenBox&) { Push(Key(SDL_SCANCODE_ESCAPE, 4242)); }},
      {"OK clicked",
       [](const plat::OpenBox& b) {
         const auto id = static_cast<uint32_t>(b.native);
         const int x = (b.picture.buttonLeft + b.picture.buttonRight) / 2;
         const int y = (b.picture.buttonTop + b.picture.buttonBottom) / 2;
         Push(Button(true, id, 2, 2));  // beside the button
         Push(Button(false, id, 2, 2));
         plat::Sleep(300);
         plat::OpenBox still;
         EXPECT_TRUE(plat::GetOpenBox(still)) << "a click beside the button closed the box";
         Push(Button(true, id, x, y));
         Push(Button(false, id, x, y));
       }},
      {"the desktop's close",
       [](const plat::OpenBox& b) {
         SDL_Event e{};
         e.type = SDL_WINDOWEVENT;
         e.window.event = SDL_WINDOWEVENT_CLOSE;
         e.window.windowID = static_cast<uint32_t>(b.native);
         Push(e);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SDL_FlushEvent(SDL_USEREVENT);
    WithBox("閉じる", [&](const plat::OpenBox& box) {
      SDL_Event other{};
      other.type = SDL_USEREVENT;
      other.user.code = 58;
      Push(other);
      c.answer(box);
    });
    plat::OpenBox after;
    EXPECT_FALSE(plat::GetOpenBox(after));
    SDL_Event back{};
    EXPECT_EQ(SDL_PeepEvents(&back, 1, SDL_GETEVENT, SDL_USEREVENT, SDL_USEREVENT), 1) << "the other event was lost";
    EXPECT_EQ(back.user.code, 58);
  }
}

// The box takes the keyboard from the program's window and gives it back when it closes:
// the game's window waits while it is inactive, and on a server where no window manager
// hands the focus on, it would wait for ever. Under a window manager the manager's own
// rules decide where the focus goes (a box answered before the manager has taken it in
// leaves the focus where the manager puts it), so this runs on a bare server. The news of
// the focus comes late from the server: the keyboard must settle on the window.
TEST_F(MessageBoxTest, GivesTheKeyboardBackToTheWindowItTookItFrom) {
  if (Headless() || qztest::XvfbScreenFile().empty()) GTEST_SKIP() << "not under scripts/run-in-xvfb.sh -fbdir";
  if (std::getenv("QZ_XVFB_WM") != nullptr) GTEST_SKIP() << "a window manager hands the focus by its own rules";
  SDL_Window* window = SDL_CreateWindow("the program", 0, 0, 160, 120, SDL_WINDOW_SHOWN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  const auto keyboardSettlesOn = [window](int64_t withinMs) {
    int64_t since = -1;
    for (const int64_t start = NowMs(); NowMs() - start < withinMs; plat::Sleep(10)) {
      SDL_PumpEvents();
      if (SDL_GetKeyboardFocus() != window) {
        since = -1;
      } else if (since < 0) {
        since = NowMs();
      } else if (NowMs() - since >= 500) {
        return true;
      }
    }
    return false;
  };
  SDL_SetWindowInputFocus(window);
  ASSERT_TRUE(keyboardSettlesOn(10'000)) << "the window did not take the keyboard";
  WithBox(kText, [](const plat::OpenBox& box) { Push(Key(SDL_SCANCODE_RETURN, static_cast<uint32_t>(box.native))); });
  EXPECT_TRUE(keyboardSettlesOn(10'000)) << "the window did not get the keyboard back";
  SDL_DestroyWindow(window);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  plat::TakeRecordedMessageBoxes();
}

// The guard judges only the errors of the display it watches, SDL's. An error on another
// connection of the program (a helper thread's, which looked at a window just as it went)
// is no failure of the guarded step: before the guard knows its display it is set aside,
// after that it goes on to the handler that was there before the guard.
std::atomic<int> g_passedOn{0};
int CountPassedOn(Display*, XErrorEvent*) {
  ++g_passedOn;
  return 0;
}

TEST_F(MessageBoxTest, TheXErrorGuardJudgesOnlyTheErrorsOfItsOwnDisplay) {
  if (Headless()) GTEST_SKIP() << "no X display";
  SDL_Window* window = SDL_CreateWindow("guarded", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11);
  Display* const sdlDisplay = info.info.x11.display;
  Display* const other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  // A window that is gone: asking after it is a BadWindow error on the asking connection.
  const Window gone = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
  XDestroyWindow(other, gone);
  XSync(other, 0);
  const auto askAfterGone = [gone](Display* display) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, gone, &attributes);
  };
  const XErrorHandler before = XSetErrorHandler(CountPassedOn);
  {
    plat::XErrorGuard guard;
    askAfterGone(other);
    guard.Watch(window);
    askAfterGone(other);
    EXPECT_FALSE(guard.Failed()) << guard.What();
    EXPECT_EQ(g_passedOn, 1) << "only the error after the guard knew its display goes on";
  }
  {
    plat::XErrorGuard guard;
    guard.Watch(window);
    askAfterGone(other);
    askAfterGone(sdlDisplay);
    EXPECT_TRUE(guard.Failed());
    EXPECT_EQ(guard.What().rfind("X error 3 (", 0), 0u) << guard.What();
    EXPECT_EQ(g_passedOn, 2);
  }
  askAfterGone(other);
  EXPECT_EQ(g_passedOn, 3) << "the handler from before the guards is back";
  XSetErrorHandler(before);
  XCloseDisplay(other);
  SDL_DestroyWindow(window);
}

}  // namespace
