// The program's entry: the icon and the six cursors it carries are handed to the platform
// layer as the program's resources, then the game runs from the current folder.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "game/shell/game_main.h"
#include "media/core/window.h"
#include "media/graphics/base_image.h"
#include "media/graphics/image_loader.h"
#include "media/platform/window.h"

#define CORVANE_RESOURCE(name)                  \
  extern const unsigned char kResource_##name[]; \
  extern const std::size_t kResource_##name##Size;
CORVANE_RESOURCE(icon_101)
CORVANE_RESOURCE(cursor_108)
CORVANE_RESOURCE(cursor_109)
CORVANE_RESOURCE(cursor_110)
CORVANE_RESOURCE(cursor_111)
CORVANE_RESOURCE(cursor_112)
CORVANE_RESOURCE(cursor_113)
#undef CORVANE_RESOURCE

namespace {

constexpr int kIconId = 101;

struct Resource {
  int id;
  const unsigned char* data;
  const std::size_t* size;
};

// Every cursor points with its top-left tip.
constexpr int kCursorHotX = 1;
constexpr int kCursorHotY = 1;

const Resource kResources[] = {
    {kIconId, kResource_icon_101, &kResource_icon_101Size},
    {108, kResource_cursor_108, &kResource_cursor_108Size},
    {109, kResource_cursor_109, &kResource_cursor_109Size},
    {110, kResource_cursor_110, &kResource_cursor_110Size},
    {111, kResource_cursor_111, &kResource_cursor_111Size},
    {112, kResource_cursor_112, &kResource_cursor_112Size},
    {113, kResource_cursor_113, &kResource_cursor_113Size},
};

// A picture that does not decode leaves the system's icon or arrow in its place.
bool RegisterResource(const Resource& r) {
  BaseImage image{};
  if (LoadSingleBaseImage(nullptr, r.data, *r.size, 1, &image, 0) != 0) return false;
  std::vector<uint32_t> argb(static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height));
  for (int y = 0; y < image.Height; ++y) {
    for (int x = 0; x < image.Width; ++x) {
      argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.Width) + static_cast<std::size_t>(x)] =
          GetBaseImagePixelPacked(&image, x, y);
    }
  }
  const int width = image.Width, height = image.Height;
  ReleaseBaseImage(&image);
  if (r.id == kIconId) return plat::RegisterIconResource(r.id, argb.data(), width, height);
  return plat::RegisterCursorResource(r.id, argb.data(), width, height, kCursorHotX, kCursorHotY);
}

}  // namespace

int main() {
  for (const Resource& r : kResources) {
    if (!RegisterResource(r)) std::fprintf(stderr, "corvane: resource %d could not be registered\n", r.id);
  }
  // A second copy of the game is refused at start; a window class of its own keeps other
  // programs of the library running beside it from counting as one.
  SetMainWindowClassName("Corvane");
  return WinMain() == -1 ? 1 : 0;
}
