// The on-screen text log: lines of text the present would draw over the frame while the
// log is shown. Nothing in this system writes a line or shows the log; its state and its
// font are kept as the library's start and end expect them.
#include <algorithm>
#include <cstring>

#include "media/core/window.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/font_handles.h"
#include "media/graphics/text_draw.h"

namespace {

constexpr int kTextLogLines = 80;
constexpr int kTextLogLineBytes = 255;

struct OnScreenTextLog {
  int32_t Initialised;
  int32_t FontSize;
  int32_t FontHandle;  // -1 until made
  int32_t FontLost;    // 1: the font is made on next use; the font sets it when released
  int32_t Thickness;
  int32_t Shown;
  char Lines[kTextLogLines][kTextLogLineBytes];
};

OnScreenTextLog g_textLog;

}  // namespace

int InitScreenTextLog() {
  if (GetMainWindowHandle() == nullptr || GetDirectDrawObject() == nullptr) return -1;
  OnScreenTextLog& t = g_textLog;
  if (t.Initialised) return 0;
  t.Initialised = 1;
  t.FontSize = 16;
  t.FontHandle = -1;
  t.FontLost = 1;
  CreateScreenTextLogFont();
  t.Shown = 0;
  t.Thickness = 4;
  std::memset(t.Lines, 0, sizeof t.Lines);
  return 0;
}

int CreateScreenTextLogFont() {
  OnScreenTextLog& t = g_textLog;
  if (t.FontLost != 1) return 0;
  // A device rebuild makes every font again in place and raises this flag: the handle
  // held is then still live, and is released before its successor is made, so that each
  // rebuild does not keep one more font in the table.
  if (t.FontHandle != -1 && IsFontHandleValid(t.FontHandle)) ReleaseFontHandle(t.FontHandle);
  const int handle = CreateFontHandle(nullptr, 16, 4, 1, -1, -1, 0, -1, -1);
  // A font that could not be made is tried again on next use.
  if (handle == -1) return 0;
  t.FontHandle = handle;
  t.FontLost = 0;
  AttachFontLostFlag(handle, &t.FontLost);
  return 0;
}

int DrawScreenTextLog() {
  OnScreenTextLog& t = g_textLog;
  if (!t.Initialised) InitScreenTextLog();
  CreateScreenTextLogFont();
  int height = 0;
  QueryScreenSizeDefaulted(nullptr, &height);
  const int lines = std::min(height / 16, kTextLogLines);
  const uint32_t white = ComposeColorValue(255, 255, 255), black = ComposeColorValue(0, 0, 0);
  for (int i = 0; i < lines; ++i) {
    // A line fills its 255 bytes at most; the text stops at the line's end.
    char line[kTextLogLineBytes + 1];
    std::memcpy(line, t.Lines[i], kTextLogLineBytes);
    line[kTextLogLineBytes] = 0;
    DrawStringWithFont(0, 16 * i, line, white, t.FontHandle, black, 0);
  }
  return 0;
}

int IsScreenTextLogShown() { return g_textLog.Shown; }

int ReleaseScreenTextLogFont() {
  OnScreenTextLog& t = g_textLog;
  if (t.FontHandle != -1) {
    ReleaseFontHandle(t.FontHandle);
    t.FontHandle = -1;
    t.FontLost = 1;
  }
  return 0;
}
