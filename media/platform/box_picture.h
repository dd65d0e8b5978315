// The picture of the library's message box: its text drawn with the library's own font
// layer (the faces the game draws with), one line per line of the text and long lines
// broken at the box's width, above an OK button. Drawn by the library rather than by the
// desktop, so that Japanese text reads on any display, whatever fonts its X server has.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

struct BoxPicture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB rows, alpha 255
  // Where the OK button lies, and where the text begins (its first line's top left).
  int buttonLeft = 0, buttonTop = 0, buttonRight = 0, buttonBottom = 0;
  int textLeft = 0, textTop = 0;
};

// The face and cell height the box draws with: the library's default face.
constexpr int kBoxFontSize = 16;
// Colours of the box: the ground, the text, the button's face and its edges.
constexpr uint32_t kBoxGround = 0xFFF0F0F0u;
constexpr uint32_t kBoxInk = 0xFF000000u;

// Lays out and draws the box for a CP932 text; false when no font can be had.
bool DrawBoxPicture(const std::string& textCp932, BoxPicture& out);

// The box on the screen while one is open, for tests that look at it from another
// thread: its window (the backend's native id), its client area in screen coordinates,
// and its picture's layout.
struct OpenBox {
  uintptr_t native = 0;
  int x = 0, y = 0;
  BoxPicture picture;
};
// False while no box is open.
bool GetOpenBox(OpenBox& box);
void SetOpenBox(const OpenBox* box);  // the backend: null when the box closes

}  // namespace plat
