// The program's own pictures: the window icon and the six mouse cursors. Cursor 1 is the
// game's plain pointer; cursors 2 to 6 are the same pointer in the colours of the five
// characters, shown while one of them is chosen. Every cursor points with its tip, at
// the hot spot the resource table gives.
#include <string>

#include "tools/sampledata/lettering.h"
#include "tools/sampledata/picture_table.h"
#include "tools/sampledata/pictures.h"
#include "tools/sampledata/unit_looks.h"

namespace sampledata {
namespace {

Canvas Icon() {
  Canvas c(32, 32);
  const Sdf tile = shape::Box(16, 16, 15, 15, 6);
  Fill(c, tile, paint::Vertical(1, Rgb(0x3A4A90), 31, Rgb(0x141A40)), 1);
  Fill(c, shape::Subtract(tile, shape::Box(16, 16, 13.5f, 13.5f, 5)), Rgb(0xD8B050), 1);
  // A flame over the initial.
  Fill(c, shape::Capsule(22.5f, 6, 21.5f, 12, 0.6f, 2.6f), paint::Vertical(5, Rgb(0xFF6020), 13, Rgb(0xFFE070)), 1);
  DisplayStyle style;
  style.cell = 2.6f;
  style.weight = 0.65f;
  style.fill = paint::Vertical(7, Rgb(0xFFF4C0), 26, Rgb(0xE09020));
  style.outline = Rgb(0x201018);
  style.outlineWidth = 1;
  DrawDisplayText(c, 14.5f, 7.5f, "C", style);
  return c;
}

// The pointer with its tip at (hotX, hotY), filled with `fill` and edged with `rim`.
Canvas Pointer(int hotX, int hotY, Colour fill, Colour rim) {
  Canvas c(32, 32);
  const float x = float(hotX), y = float(hotY);
  const Sdf arrow = shape::Polygon({x + 0.5f, y + 0.5f, x + 0.5f, y + 20, x + 5.5f, y + 15.5f, x + 9, y + 23,
                                    x + 12.5f, y + 21.5f, x + 9, y + 14.5f, x + 15.5f, y + 14.5f});
  Fill(c, shape::Translate(arrow, 1.5f, 1.5f), Rgb(0x000000, 0.35f), 1);
  Fill(c, shape::Grow(arrow, 1.2f), rim, 1);
  Fill(c, arrow, paint::Vertical(y, Lighten(fill, 0.5f), y + 22, fill), 1);
  return c;
}

}  // namespace

void DrawResourcePictures(PictureWriter& out) {
  for (const ResourcePicture& r : kResourcePictures) {
    Canvas picture;
    if (r.id == 101) {
      picture = Icon();
    } else if (r.id == 108) {
      picture = Pointer(r.hotX, r.hotY, Rgb(0xF4F0E4), Rgb(0x201828));
    } else {
      const CharacterLook& ch = CharacterLooks()[size_t(r.id - 109)];
      picture = Pointer(r.hotX, r.hotY, ch.signature, ch.look.outline);
    }
    out.WriteFile(r.file, picture, ColourKey::kMagenta);
  }
}

}  // namespace sampledata
