// The scenario engine's draw calls seen on their way into the library: a test program
// that includes this header (once) is linked with
//   --wrap=_Z13DrawGraphPartiiiiiiiii --wrap=_Z22DrawGraphPartStretchediiiiiiiiii
//   --wrap=_Z21DrawStringDefaultFontiiPKcjj
// and every call is recorded, then passed on, so the screen shows what it would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace shelltest {

struct NovelDrawCall {
  char kind;  // 'p' part, 's' stretched part, 't' text
  std::vector<int> args;
  std::string text;
  uint32_t colour = 0;
};

inline std::vector<NovelDrawCall>& NovelDrawCalls() {
  static std::vector<NovelDrawCall> calls;
  return calls;
}

inline std::vector<NovelDrawCall> TakeNovelDrawCalls() {
  std::vector<NovelDrawCall> out;
  out.swap(NovelDrawCalls());
  return out;
}

}  // namespace shelltest

extern "C" {
int __real__Z13DrawGraphPartiiiiiiiii(int x, int y, int sx, int sy, int w, int h, int graph, int trans, int turn);
int __real__Z22DrawGraphPartStretchediiiiiiiiii(int x1, int y1, int x2, int y2, int sx, int sy, int w, int h,
                                                  int graph, int trans);
int __real__Z21DrawStringDefaultFontiiPKcjj(int x, int y, const char* text, uint32_t colour, uint32_t edge);

int __wrap__Z13DrawGraphPartiiiiiiiii(int x, int y, int sx, int sy, int w, int h, int graph, int trans, int turn) {
  shelltest::NovelDrawCalls().push_back({'p', {x, y, sx, sy, w, h, graph, trans, turn}, "", 0});
  return __real__Z13DrawGraphPartiiiiiiiii(x, y, sx, sy, w, h, graph, trans, turn);
}

int __wrap__Z22DrawGraphPartStretchediiiiiiiiii(int x1, int y1, int x2, int y2, int sx, int sy, int w, int h,
                                                  int graph, int trans) {
  shelltest::NovelDrawCalls().push_back({'s', {x1, y1, x2, y2, sx, sy, w, h, graph, trans}, "", 0});
  return __real__Z22DrawGraphPartStretchediiiiiiiiii(x1, y1, x2, y2, sx, sy, w, h, graph, trans);
}

int __wrap__Z21DrawStringDefaultFontiiPKcjj(int x, int y, const char* text, uint32_t colour, uint32_t edge) {
  shelltest::NovelDrawCalls().push_back({'t', {x, y, static_cast<int>(edge)}, text != nullptr ? text : "", colour});
  return __real__Z21DrawStringDefaultFontiiPKcjj(x, y, text, colour, edge);
}
}
