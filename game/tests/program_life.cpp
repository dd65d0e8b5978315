// The game program's life on a desktop, run as a desktop runs it: the program itself on its
// sample data, on private Xvfb servers that this test starts and ends.
// - A start that cannot show its window ends at once, saying why on the error output, with
//   a non-zero status: with no display at all (no DISPLAY, no WAYLAND_DISPLAY, no driver
//   asked for) it must not play on unseen; a driver asked for that finds no display, and a
//   DISPLAY with no server behind it, name what could not be opened; an 8-bit screen (a
//   palette, which the library cannot draw on) is named with its depth, where the window
//   would otherwise stay black for good. Beside them, a 30-bit screen (10 bits a channel,
//   which SDL names no pixel format for) shows the title in the colours a 24-bit screen
//   shows it in.
// - A program whose X server ends while it shows its title (a logout, an ssh -X link that
//   drops) ends within 5 s with status 1 and a line saying so, on the software path and on
//   the device path; a new start then reaches its window, as the start lock went with the
//   process.
// - A click on the title's 終了 that comes as a tap (press and release back to back, as
//   touchpads send them and as `xdotool click 1` does), under a window manager, acts: the
//   program ends with status 0. Without xdotool or a window manager (evilwm) that part is
//   skipped, saying so.
// The runs go side by side: each waits for the intro to reach the title. The servers and
// programs the test starts end with it, however it ends (a crash, a time-out's kill).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "testing/temp_dir.h"
#include "testing/xwd_screen.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the test framework's names.
#include <X11/Xlib.h>

namespace {

namespace fs = std::filesystem;

// The intro takes about 15 s on a quiet machine; a loaded one may take much longer.
constexpr int64_t kTitleLimitMs = 120000;
constexpr int64_t kEndLimitMs = 5000;
// Xvfb names its display once it listens, in well under a second.
constexpr int64_t kServerStartLimitMs = 10000;

// The tools of the tap on the title, where the build found them ("" otherwise).
const std::string kXdotool = CORVANE_XDOTOOL;
const std::string kWindowManager = CORVANE_WINDOW_MANAGER;

int64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

void SleepMs(int ms) { usleep(static_cast<useconds_t>(ms) * 1000); }

// An environment change for a child: a value, or unset when `value` is null.
struct EnvSetting {
  std::string name;
  const char* value;
};

// Starts `argv` in `dir` with the test's environment changed by `env`, its standard output
// and error into `output` (or /dev/null); fd 3 is `keepFd` when one is given. The child gets
// `deathSignal` when the test ends, however it ends: no server or program outlives it.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<EnvSetting>& env, const std::string& dir = "",
            const std::string& output = "/dev/null", int keepFd = -1, int deathSignal = SIGKILL) {
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // The signal comes when the thread that forked ends; the test forks on its main thread.
  // A test that ended before the request took effect is seen as a new parent.
  if (prctl(PR_SET_PDEATHSIG, deathSignal) != 0 || getppid() != parent) _exit(125);
  if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
  const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out >= 0) {
    dup2(out, 1);
    dup2(out, 2);
  }
  if (keepFd >= 0) dup2(keepFd, 3);
  for (const EnvSetting& e : env) {
    if (e.value != nullptr) {
      setenv(e.name.c_str(), e.value, 1);
    } else {
      unsetenv(e.name.c_str());
    }
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

// Waits up to `limitMs` for the child to end; true with its status when it has.
bool WaitForEnd(pid_t pid, int64_t limitMs, int* status) {
  const int64_t until = NowMs() + limitMs;
  for (;;) {
    const pid_t ended = waitpid(pid, status, WNOHANG);
    if (ended == pid) return true;
    if (ended < 0 || NowMs() >= until) return false;
    SleepMs(20);
  }
}

// Ends a child that may still run: SIGTERM, then SIGKILL.
void EndChild(pid_t pid) {
  if (pid <= 0) return;
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) == pid) return;
  kill(pid, SIGTERM);
  if (WaitForEnd(pid, 10000, &status)) return;
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
}

// A private Xvfb server, its screen kept in a file, with a window manager when asked for.
class XServer {
 public:
  ~XServer() { End(); }

  // A screen of `depth` bits per pixel; false when the server has not named its display
  // within the limit (it is ended then).
  bool Start(bool withManager, int depth = 24) {
    fs::create_directories(dir_.path() + "/fb");
    // Close-on-exec: only the server holds the pipe's end, so that its end closes the pipe.
    int pipe_[2];
    if (pipe2(pipe_, O_CLOEXEC) != 0) return false;
    // The GL drivers that a sanitizer build preloads are the game's, not the server's. A
    // server that outlives the test by a moment still takes its lock file away (SIGTERM).
    server_ = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x" + std::to_string(depth), "-fbdir",
                     dir_.path() + "/fb", "-nolisten", "tcp", "-noreset"},
                    {{"LD_PRELOAD", nullptr}}, "", "/dev/null", pipe_[1], SIGTERM);
    close(pipe_[1]);
    std::string number;
    const int64_t until = NowMs() + kServerStartLimitMs;
    bool named = false;
    while (!named && NowMs() < until) {
      pollfd ready{pipe_[0], POLLIN, 0};
      if (poll(&ready, 1, static_cast<int>(until - NowMs())) <= 0) continue;
      char c;
      if (read(pipe_[0], &c, 1) != 1) break;
      if (c == '\n') {
        named = true;
      } else {
        number.push_back(c);
      }
    }
    close(pipe_[0]);
    if (!named || number.empty()) {
      End();
      return false;
    }
    display_ = ":" + number;
    if (!withManager) return true;
    manager_ = Spawn({kWindowManager, "-fn", "fixed"}, {{"DISPLAY", display_.c_str()}, {"LD_PRELOAD", nullptr}});
    // The manager has taken the screen once it names its check window on the root.
    for (int i = 0; i < 400; ++i) {
      if (ManagerReady()) return true;
      SleepMs(25);
    }
    return false;
  }

  // Ends the server, as a session's end does.
  void End() {
    EndChild(manager_);
    manager_ = -1;
    EndChild(server_);
    server_ = -1;
  }

  const std::string& DisplayName() const { return display_; }
  std::string ScreenFile() const { return dir_.path() + "/fb/Xvfb_screen0"; }

  // The game window's client area on the screen: false until it is mapped. The test's own
  // connection lasts for the question only, so that the server can end under the game alone.
  bool FindGameWindow(unsigned long* window, int* x, int* y) const {
    ::Display* display = XOpenDisplay(display_.c_str());
    if (display == nullptr) return false;
    const ::Window root = DefaultRootWindow(display);
    std::function<::Window(::Window)> find = [&](::Window parent) -> ::Window {
      ::Window rootReturn, parentReturn, *children = nullptr;
      unsigned int count = 0;
      if (!XQueryTree(display, parent, &rootReturn, &parentReturn, &children, &count)) return 0;
      ::Window found = 0;
      for (unsigned int i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(display, children[i], &name) && name != nullptr) {
          if (std::strcmp(name, "Corvane") == 0 && XGetWindowAttributes(display, children[i], &attributes) &&
              attributes.map_state == IsViewable) {
            found = children[i];
          }
          XFree(name);
        }
        if (found == 0) found = find(children[i]);
      }
      if (children != nullptr) XFree(children);
      return found;
    };
    const ::Window game = find(root);
    ::Window child;
    const bool placed = game != 0 && XTranslateCoordinates(display, game, root, 0, 0, x, y, &child);
    XCloseDisplay(display);
    *window = game;
    return placed;
  }

 private:
  bool ManagerReady() const {
    ::Display* display = XOpenDisplay(display_.c_str());
    if (display == nullptr) return false;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    bool ready = false;
    if (check != None) {
      Atom type;
      int format;
      unsigned long items, after;
      unsigned char* data = nullptr;
      ready = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType, &type,
                                 &format, &items, &after, &data) == Success &&
              items == 1;
      if (data != nullptr) XFree(data);
    }
    XCloseDisplay(display);
    return ready;
  }

  qztest::TempDir dir_;
  pid_t server_ = -1;
  pid_t manager_ = -1;
  std::string display_;
};

// The title's background picture, which the title screen shows unchanged in its corners.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

bool ReadPng(const std::string& path, Picture& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgb.assign(PNG_IMAGE_SIZE(image), 0);
  const bool read = png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return read;
}

// One run of the program in a folder of its own beside the sample data, with a runtime
// folder of its own for its start lock.
class GameRun {
 public:
  GameRun() : GameRun(std::string()) {}
  explicit GameRun(const std::string& runtime) : runtime_(runtime) {
    for (const char* entry : {"Img", "data", "scn", "sound"}) {
      fs::create_directory_symlink(fs::path(CORVANE_DATA_DIR) / entry, fs::path(dir_.path()) / entry);
    }
    if (runtime_.empty()) {
      runtime_ = dir_.path() + "/runtime";
      fs::create_directory(runtime_);
      chmod(runtime_.c_str(), 0700);
    }
  }
  ~GameRun() { EndChild(pid_); }

  void Launch(std::vector<EnvSetting> env) {
    env.push_back({"XDG_RUNTIME_DIR", runtime_.c_str()});
    env.push_back({"SDL_AUDIODRIVER", "dummy"});
    pid_ = Spawn({CORVANE_PROGRAM}, env, dir_.path(), Output());
  }

  // Waits until the window shows the title screen; false (with what was seen) when it does
  // not within the limit.
  bool WaitForTitle(const XServer& x, const Picture& title, std::string* seen) {
    const int64_t until = NowMs() + kTitleLimitMs;
    // A corner of the title picture that no button, lettering or pointer covers.
    constexpr int kLeft = 8, kTop = 8, kWidth = 80, kHeight = 32;
    while (NowMs() < until) {
      if (!Running()) {
        *seen = "the program ended: " + qztest::ReadWholeFile(Output());
        return false;
      }
      int cx = 0, cy = 0;
      std::vector<uint32_t> area;
      if (x.FindGameWindow(&window_, &cx, &cy) &&
          qztest::ReadXwdArea(x.ScreenFile(), cx + kLeft, cy + kTop, kWidth, kHeight, area)) {
        int64_t difference = 0;
        for (int row = 0; row < kHeight; ++row) {
          for (int col = 0; col < kWidth; ++col) {
            const uint8_t* want = &title.rgb[((static_cast<size_t>(kTop + row) * title.width) + kLeft + col) * 3];
            const uint32_t got = area[static_cast<size_t>(row) * kWidth + col];
            difference += std::abs(static_cast<int>((got >> 16) & 0xFF) - want[0]) +
                          std::abs(static_cast<int>((got >> 8) & 0xFF) - want[1]) +
                          std::abs(static_cast<int>(got & 0xFF) - want[2]);
          }
        }
        // The software path draws on a 16-bit screen: a few steps of each channel differ.
        const int64_t mean = difference / (kWidth * kHeight * 3);
        *seen = "mean difference from the title " + std::to_string(mean);
        if (mean <= 6) {
          // The menu's buttons come with the title's first frame; a few more frames pass.
          SleepMs(300);
          return true;
        }
      }
      SleepMs(100);
    }
    return false;
  }

  bool Running() {
    int status = 0;
    if (pid_ <= 0) return false;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
    pid_ = -1;
    ended_ = status;
    return false;
  }

  // Waits up to `limitMs` for the program's end; true with its status when it ended.
  bool WaitForEnd(int64_t limitMs, int* status) {
    if (pid_ <= 0) {
      *status = ended_;
      return true;
    }
    if (!::WaitForEnd(pid_, limitMs, status)) return false;
    pid_ = -1;
    ended_ = *status;
    return true;
  }

  std::string Output() const { return dir_.path() + "/output"; }
  std::string OutputText() const { return qztest::ReadWholeFile(Output()); }
  const std::string& Runtime() const { return runtime_; }
  unsigned long Window() const { return window_; }

 private:
  qztest::TempDir dir_;
  std::string runtime_;
  pid_t pid_ = -1;
  int ended_ = 0;
  unsigned long window_ = 0;
};

std::string StatusText(int status) {
  if (WIFEXITED(status)) return "status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "?";
}

// The program's error output is UTF-8; the test's own literals are code page 932.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// A display number in the test's range with no server behind it: no socket, no lock file.
std::string UnservedDisplay() {
  for (int n = 160; n < 170; ++n) {
    const std::string number = std::to_string(n);
    if (!fs::exists("/tmp/.X11-unix/X" + number) && !fs::exists("/tmp/.X" + number + "-lock")) return ":" + number;
  }
  return "";
}

// The title's top rows (its lettering on the sky) as the server shows them, on the
// window's client area; empty when they cannot be read.
std::vector<uint32_t> TitleBand(const XServer& x) {
  unsigned long window = 0;
  int cx = 0, cy = 0;
  std::vector<uint32_t> band;
  if (!x.FindGameWindow(&window, &cx, &cy) || !qztest::ReadXwdArea(x.ScreenFile(), cx, cy, 640, 120, band)) {
    band.clear();
  }
  return band;
}

// Each start, side by side: every one that cannot show its window ends within the limit
// with a non-zero status and its reason on the error output; a screen of 24 or 30 bits
// shows the title, the same pixels on both.
TEST(ProgramLife, AStartThatCannotShowItsWindowEndsSayingWhy) {
  const std::string unserved = UnservedDisplay();
  ASSERT_FALSE(unserved.empty()) << "every display from :160 to :169 has a server";
  XServer palette, usual, deep;
  ASSERT_TRUE(palette.Start(false, 8)) << "no 8-bit Xvfb server";
  ASSERT_TRUE(usual.Start(false, 24)) << "no 24-bit Xvfb server";
  ASSERT_TRUE(deep.Start(false, 30)) << "no 30-bit Xvfb server";
  Picture title;
  ASSERT_TRUE(ReadPng(std::string(CORVANE_DATA_DIR) + "/Img/ui/buck/title.png", title));

  struct Start {
    const char* what;
    std::vector<EnvSetting> env;
    std::vector<std::string> said;  // each on the error output
    std::vector<std::string> notSaid;
    const XServer* shows;  // the server of a start that shows the title, null for one that ends
    GameRun run;
    int64_t started = 0;
    std::vector<uint32_t> band;  // the title's top rows as shown
  };
  const std::string openUnserved = "cannot open the X display " + unserved;
  Start starts[] = {
      {"no display at all",
       {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", nullptr}},
       {Utf8(u8"Corvane: 表示できるディスプレイがないため終了します (no display: set DISPLAY or WAYLAND_DISPLAY)")},
       {},
       {}},
      {"x11 asked for, no DISPLAY",
       {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", "x11"}},
       {Utf8(u8"Corvane: ディスプレイを開けないため終了します (DISPLAY is not set; SDL_VIDEODRIVER=x11: ")},
       {},
       {}},
      {"x11 asked for, no server at DISPLAY",
       {{"DISPLAY", unserved.c_str()}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", "x11"}},
       {openUnserved + "; SDL_VIDEODRIVER=x11: "},
       {},
       {}},
      {"wayland asked for, no compositor",
       {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", "wayland"}},
       {"cannot connect to the Wayland display wayland-0; SDL_VIDEODRIVER=wayland: "},
       {},
       {}},
      {"no server at DISPLAY",
       {{"DISPLAY", unserved.c_str()}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", nullptr}},
       {Utf8(u8"Corvane: ディスプレイを開けないため終了します (") + openUnserved + ")"},
       {"no display: set DISPLAY"},
       {}},
      {"an 8-bit screen",
       {{"DISPLAY", palette.DisplayName().c_str()}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", nullptr}},
       {Utf8(u8"Corvane: この画面の色数では表示できないため終了します (cannot draw on the X display ") +
        palette.DisplayName() +
        ": its screen has 8-bit colour through a palette; 15-bit colour or more, without a palette, is needed)"},
       {},
       {}},
      // The software path: the library's 16-bit screen image, widened to the window's pixels.
      {"a 24-bit screen",
       {{"DISPLAY", usual.DisplayName().c_str()}, {"SDL_VIDEODRIVER", "x11"}, {"QZ_GL_SOFTWARE", nullptr}},
       {},
       {},
       &usual},
      {"a 30-bit screen",
       {{"DISPLAY", deep.DisplayName().c_str()}, {"SDL_VIDEODRIVER", "x11"}, {"QZ_GL_SOFTWARE", nullptr}},
       {},
       {},
       &deep},
  };
  for (Start& s : starts) {
    s.started = NowMs();
    s.run.Launch(s.env);
  }
  for (Start& s : starts) {
    SCOPED_TRACE(s.what);
    if (s.shows != nullptr) {
      std::string seen;
      ASSERT_TRUE(s.run.WaitForTitle(*s.shows, title, &seen)) << "no title: " << seen;
      s.band = TitleBand(*s.shows);
      std::printf("%s: the title after %lld ms, %s\n", s.what, static_cast<long long>(NowMs() - s.started),
                  seen.c_str());
      EXPECT_FALSE(s.band.empty()) << "the title's rows cannot be read from the screen";
      continue;
    }
    int status = 0;
    const bool ended = s.run.WaitForEnd(kEndLimitMs - (NowMs() - s.started), &status);
    const std::string output = s.run.OutputText();
    std::printf("%s: %s after %lld ms: %s", s.what, ended ? StatusText(status).c_str() : "still running",
                static_cast<long long>(NowMs() - s.started), output.empty() ? "(nothing said)\n" : output.c_str());
    EXPECT_TRUE(ended) << "still running 5 s after its start";
    if (ended) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << StatusText(status);
    }
    for (const std::string& line : s.said) EXPECT_NE(output.find(line), std::string::npos) << "no \"" << line << "\"";
    for (const std::string& line : s.notSaid) EXPECT_EQ(output.find(line), std::string::npos) << line;
  }
  // Where the pixels of 10-bit channels are read as 8 bits, the 30-bit screen shows what the
  // 24-bit one does, pixel for pixel.
  auto bandOf = [&](const XServer& x) -> const std::vector<uint32_t>& {
    return std::find_if(std::begin(starts), std::end(starts), [&](const Start& s) { return s.shows == &x; })->band;
  };
  const std::vector<uint32_t>& usualBand = bandOf(usual);
  const std::vector<uint32_t>& deepBand = bandOf(deep);
  if (!usualBand.empty() && usualBand.size() == deepBand.size()) {
    size_t differing = 0, first = 0;
    for (size_t i = usualBand.size(); i-- > 0;) {
      if (usualBand[i] != deepBand[i]) {
        ++differing;
        first = i;
      }
    }
    EXPECT_EQ(differing, 0u) << "pixels differ from the 24-bit screen's, the first at (" << first % 640 << ", "
                             << first / 640 << "): " << std::hex << deepBand[first] << " for " << usualBand[first];
  }
}

// The title of three runs side by side: a server that ends under the game on each drawing
// path, and a tap on 終了 under a window manager. The software path draws on a 16-bit
// screen, which the library draws on as it is (a start must not refuse it).
TEST(ProgramLife, ALostDisplayEndsTheProgramAndATapOnTheTitleActs) {
  Picture title;
  ASSERT_TRUE(ReadPng(std::string(CORVANE_DATA_DIR) + "/Img/ui/buck/title.png", title));
  ASSERT_EQ(title.width, 640);

  struct Lost {
    const char* path;
    int depth;
    std::vector<EnvSetting> env;
    XServer server;
    GameRun run;
  };
  Lost lost[] = {{"software", 16, {{"QZ_GL_SOFTWARE", nullptr}}, {}, {}},
                 {"device", 24, {{"QZ_GL_SOFTWARE", "1"}}, {}, {}}};
  const bool tapTools = !kXdotool.empty() && !kWindowManager.empty();
  XServer managed;
  GameRun tapped;

  for (Lost& l : lost) {
    ASSERT_TRUE(l.server.Start(false, l.depth));
    l.env.push_back({"DISPLAY", l.server.DisplayName().c_str()});
    l.env.push_back({"SDL_VIDEODRIVER", "x11"});
    l.run.Launch(l.env);
  }
  if (tapTools) {
    ASSERT_TRUE(managed.Start(true)) << "the window manager did not take the screen";
    tapped.Launch({{"DISPLAY", managed.DisplayName().c_str()}, {"SDL_VIDEODRIVER", "x11"}});
  }

  // The server ends while the title shows; the program ends promptly, saying so.
  for (Lost& l : lost) {
    SCOPED_TRACE(l.path);
    std::string seen;
    ASSERT_TRUE(l.run.WaitForTitle(l.server, title, &seen)) << "no title: " << seen;
    const int64_t ended = NowMs();
    l.server.End();
    int status = 0;
    ASSERT_TRUE(l.run.WaitForEnd(kEndLimitMs, &status)) << "still running 5 s after its display ended";
    std::printf("%s path: ended %lld ms after its display, with %s\n", l.path,
                static_cast<long long>(NowMs() - ended), StatusText(status).c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << StatusText(status);
    EXPECT_NE(l.run.OutputText().find("the display connection was lost"), std::string::npos) << l.run.OutputText();
  }

  // A new start on a new server reaches its window: the lock went with the process.
  {
    XServer again;
    ASSERT_TRUE(again.Start(false));
    GameRun next(lost[1].run.Runtime());
    next.Launch({{"DISPLAY", again.DisplayName().c_str()}, {"SDL_VIDEODRIVER", "x11"}, {"QZ_GL_SOFTWARE", "1"}});
    unsigned long window = 0;
    int x = 0, y = 0;
    const int64_t until = NowMs() + kTitleLimitMs;
    while (!again.FindGameWindow(&window, &x, &y) && next.Running() && NowMs() < until) SleepMs(50);
    EXPECT_NE(window, 0u) << "no window: " << next.OutputText();
    EXPECT_TRUE(next.Running()) << next.OutputText();
  }

  if (!tapTools) GTEST_SKIP() << "the tap on the title is not tried: the build found no xdotool or no evilwm";
  // The tap: the pointer rests on 終了 for a few frames, then the button goes down and up.
  std::string seen;
  ASSERT_TRUE(tapped.WaitForTitle(managed, title, &seen)) << "no title: " << seen;
  const std::string window = std::to_string(tapped.Window());
  const std::vector<EnvSetting> onServer{{"DISPLAY", managed.DisplayName().c_str()}, {"LD_PRELOAD", nullptr}};
  int status = 0;
  ASSERT_TRUE(::WaitForEnd(Spawn({kXdotool, "mousemove", "--window", window, "320", "222"}, onServer), 10000,
                           &status));
  ASSERT_EQ(status, 0) << "xdotool mousemove";
  SleepMs(300);
  ASSERT_TRUE(::WaitForEnd(Spawn({kXdotool, "click", "1"}, onServer), 10000, &status));
  ASSERT_EQ(status, 0) << "xdotool click";
  ASSERT_TRUE(tapped.WaitForEnd(10000, &status)) << "the tap on 終了 did not end the program";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << StatusText(status) << tapped.OutputText();
}

}  // namespace
