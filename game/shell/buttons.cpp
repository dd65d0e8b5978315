#include "game/shell/buttons.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "game/shell/game_main.h"
#include "game/shell/image_table.h"
#include "game/shell/mouse.h"
#include "media/qzlib.h"

namespace {

// A label is as wide as its bytes at 8.4 pixels each (a full-width character counts two)
// and one line high.
constexpr double kLabelByteWidth = 8.4;
constexpr int32_t kLineHeight = 16;
// Stacked buttons stand this far apart below their own height.
constexpr int32_t kStackGap = 5;
// Frames reach this far past the buttons' sides and bottom, and 2 above the first one
// (7 once the frame grows to hold it).
constexpr int32_t kFrameMargin = 7;
constexpr int32_t kFrameTopMargin = 2;
// Veils, frames and the highlight are drawn at this alpha.
constexpr int32_t kVeilAlpha = 150;
// Clicks closer together than 200 ms are one click.
constexpr int64_t kClickSpacingTicks = 20;
constexpr int32_t kFrameImageKind = 9;
constexpr int32_t kFramePiece = 16;

bool IsKnownGroup(int32_t group) { return group >= 0 && group < kButtonGroupCount; }
bool IsStackedGroup(int32_t group) { return group == 0 || group == 1 || group == 4; }

struct Rect {
  int32_t left, top, right, bottom;
};

Rect FrameAround(int32_t x, int32_t y, int32_t width, int32_t height) {
  return {x - width / 2 - kFrameMargin, y - height / 2 - kFrameTopMargin, x + width / 2 + kFrameMargin,
          y + height / 2 + kFrameMargin};
}

void SetGroupFrame(ButtonGroup& group, const Rect& frame) {
  group.left = frame.left;
  group.top = frame.top;
  group.right = frame.right;
  group.bottom = frame.bottom;
}

// A picture lower than a line makes its button two lines high less half the picture.
int32_t HeightBesidePicture(int32_t pictureHeight) {
  return pictureHeight < kLineHeight ? 2 * kLineHeight - pictureHeight / 2 : pictureHeight;
}

// The button's own rectangle: its size centred on the group origin plus its offsets, or
// on its own centre.
Rect ButtonRect(const Button& button) {
  int32_t x = button.centreX;
  int32_t y = button.centreY;
  if (IsStackedGroup(button.group)) {
    x = g_buttonGroups[button.group].originX + button.xOffset;
    y = g_buttonGroups[button.group].originY + button.yOffset;
  }
  return {x - button.width / 2, y - button.height / 2, x + button.width / 2, y + button.height / 2};
}

bool MouseStrictlyInside(const Rect& rect) {
  return g_mouse.x > rect.left && g_mouse.x < rect.right && g_mouse.y > rect.top && g_mouse.y < rect.bottom;
}

void DrawVeil(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour) {
  SelectBlendMode(1, kVeilAlpha);
  DrawBoxShape(left, top, right, bottom, colour, 1);
  SelectBlendMode(0, 0);
}

void DrawOwnFrameVeil(const Button& button) {
  DrawVeil(button.frameLeft, button.frameTop, button.frameRight, button.frameBottom, g_standardColours[kGrey]);
}

// A button without a picture (handle 0) draws none.
void DrawPicture(const Button& button, int32_t x, int32_t y) {
  if (button.picture != 0) DrawGraphAt(x, y, button.picture, 1);
}

void DrawButton(const Button& button) {
  const Rect rect = ButtonRect(button);
  switch (button.group) {
    case 0:
      DrawStringDefaultFont(rect.left, rect.top, button.label, button.colour, 0);
      break;
    case 4:
      DrawPicture(button, rect.right - button.pictureWidth, rect.top);
      break;
    case 1:
      DrawPicture(button, rect.right - button.pictureWidth + 5, rect.top);
      DrawStringDefaultFont(rect.left, rect.top, button.label, button.colour, 0);
      break;
    default: {
      DrawStringDefaultFont(rect.left, rect.top, button.label, button.colour, 0);
      if (button.picture != 0 && (button.drawnWidth != 0 || button.drawnHeight != 0)) {
        const int32_t x = button.centreX - button.drawnWidth / 2;
        const int32_t y = button.centreY - button.drawnHeight / 2;
        DrawGraphStretched(x, y, x + button.drawnWidth, y + button.drawnHeight, button.picture, 1);
      } else {
        DrawPicture(button, rect.right - button.pictureWidth, rect.top);
      }
      // A dimmed button of either group is veiled too: a stage not yet open looks closed.
      if ((button.group == 3 && !button.active) || button.dimmed) DrawOwnFrameVeil(button);
      break;
    }
  }
}

}  // namespace

Button MakeButton(int32_t group, int32_t y, const char* label, int32_t id, int32_t x, int32_t picture,
                  uint8_t active, uint32_t colour) {
  Button button{};
  // A label longer than the field (an item name in a formatted label) is cut on a
  // character boundary rather than running past it.
  CopyStringBounded(button.label, label != nullptr ? label : "", kButtonLabelSize);
  button.width = static_cast<int32_t>(static_cast<double>(std::strlen(button.label)) * kLabelByteWidth);
  button.height = kLineHeight;
  button.picture = picture;
  button.active = active;
  // Negative handles are never pictures; the special screens would answer the screen size.
  if (picture > 0) QueryGraphExtent(picture, &button.pictureWidth, &button.pictureHeight);
  ButtonGroup* table = IsKnownGroup(group) ? &g_buttonGroups[group] : nullptr;
  if (table != nullptr) table->frameStyle = 0;

  if (IsStackedGroup(group)) {
    if (group == 1) {
      button.width += button.pictureWidth;
      button.height = HeightBesidePicture(button.pictureHeight);
    }
    if (IsButtonGroupOpen(group)) {
      button.yOffset = (button.height + kStackGap) * table->count;
    } else {
      SetGroupFrame(*table, FrameAround(x, y, button.width, button.height));
      table->originX = x;
      table->originY = y;
      g_openButtonGroups |= 1u << group;
    }
    table->left = std::min(table->left, table->originX - button.width / 2 - kFrameMargin);
    table->top = std::min(table->top, table->originY - button.height / 2 - kFrameMargin);
    table->bottom = std::max(table->bottom, table->originY + button.height / 2 + button.yOffset + kFrameMargin);
    table->right = std::max(table->right, table->originX + button.width / 2 + kFrameMargin);
  } else {
    button.centreX = x;
    button.centreY = y;
    // A picture gives the button its size.
    if (picture != 0) {
      button.width = button.pictureWidth;
      button.height = button.pictureHeight;
      if (button.pictureHeight < kLineHeight && button.label[0] != 0) {
        button.height = HeightBesidePicture(button.pictureHeight);
      }
    }
    // The own frame holds the whole button, so the veil of a button that is not active
    // or dimmed covers its picture and not just the place of its label.
    const Rect own = FrameAround(x, y, button.width, button.height);
    button.frameLeft = own.left;
    button.frameTop = own.top;
    button.frameRight = own.right;
    button.frameBottom = own.bottom;
    if (table != nullptr) SetGroupFrame(*table, own);
  }

  if (table != nullptr) table->count += 1;
  button.id = id;
  button.group = group;
  button.colour = colour;
  return button;
}

void UpdateButtons() {
  g_buttonState.hoveredId = -1;
  g_buttonState.clickedId = -1;
  if (g_buttonList.empty()) {
    g_buttonState.shown = 0;
    g_buttonState.previousLeft = g_mouse.left;
    return;
  }
  g_buttonState.shown = 1;
  const bool pressed = g_mouse.left && !g_buttonState.previousLeft;
  for (const Button& button : g_buttonList) {
    const int32_t answer = HitTestButton(button);
    if (answer == -1) continue;
    g_buttonState.hoveredId = answer;
    // The stamp of an accepted click is now: later buttons of the same frame lie 0 ticks
    // from it, so the first one in list order keeps the click. A difference, so that the
    // clock's wrap to 0 never blocks a click.
    if (pressed && std::llabs(int64_t{g_playClock} - g_buttonState.lastClickStamp) > kClickSpacingTicks) {
      g_buttonState.clickedId = answer;
      g_buttonState.lastClickStamp = g_playClock;
    }
  }
  g_buttonState.previousLeft = g_mouse.left;
}

int32_t HitTestButton(const Button& button) {
  if (!button.active && button.group != 3) return -1;
  if (MouseStrictlyInside(ButtonRect(button))) return button.id;
  return g_mouse.right ? -2 : -1;
}

void DrawButtons(int32_t highlight) {
  for (const Button& button : g_buttonList) {
    if (!button.active) DrawButton(button);
  }

  // The shared frames veil the inactive buttons drawn before them.
  for (int32_t group : {0, 1, 4}) {
    if (!IsButtonGroupOpen(group)) continue;
    const ButtonGroup& table = g_buttonGroups[group];
    SelectBlendMode(1, kVeilAlpha);
    if (table.frameStyle == 0) {
      DrawBoxShape(table.left, table.top, table.right + 1, table.bottom, g_standardColours[kGrey], 1);
    } else {
      DrawButtonFrame(group);
    }
    SelectBlendMode(0, 0);
  }

  for (const Button& button : g_buttonList) {
    if (button.group == 2 && button.picture == 0 && !button.active) DrawOwnFrameVeil(button);
    if (button.active || button.group == 3 || button.dimmed) DrawButton(button);
  }

  if (highlight != 1) return;
  for (const Button& button : g_buttonList) {
    if (!button.active) continue;
    const Rect rect = ButtonRect(button);
    if (!MouseStrictlyInside(rect)) continue;
    const uint32_t light = g_standardColours[kLightYellow];
    if (button.group == 0 || button.group == 1) {
      DrawVeil(rect.left - 4, rect.top, rect.right + 5, rect.bottom, light);
    } else {
      DrawVeil(rect.left, rect.top, rect.right, rect.bottom, light);
    }
    break;
  }
}

void DrawButtonFrame(int32_t group) {
  if (!IsKnownGroup(group)) return;
  const ButtonGroup& table = g_buttonGroups[group];
  const ImageRecordPosition record = FindImageRecord(kFrameImageKind, table.frameStyle, -1);
  // Each piece is looked up once per frame drawn, so a picture the record lacks is
  // reported once, not once per tile.
  int32_t pieces[9];
  for (int32_t n = 0; n < 9; ++n) pieces[n] = GetImageHandle(record, n);
  // A grid of whole pieces from the top-left corner: the outer columns and rows take the
  // corner and edge pieces, the inside the centre piece. Pieces never overlap, as each
  // one is blended.
  const int32_t columns = (table.right - table.left) / kFramePiece;
  const int32_t rows = (table.bottom - table.top) / kFramePiece;
  for (int32_t row = 0; row < rows; ++row) {
    const int32_t band = row == 0 ? 0 : row == rows - 1 ? 2 : 1;
    for (int32_t column = 0; column < columns; ++column) {
      const int32_t side = column == 0 ? 0 : column == columns - 1 ? 2 : 1;
      DrawGraphAt(table.left + column * kFramePiece, table.top + row * kFramePiece, pieces[band * 3 + side], 1);
    }
  }
}

bool RemoveButtons(int32_t group, int32_t id) {
  if (group == kAllButtonGroups) {
    const bool removed = !g_buttonList.empty();
    g_buttonList.clear();
    for (int32_t n = 0; n < kButtonGroupCount; ++n) ResetButtonGroup(n);
    return removed;
  }
  if (!IsKnownGroup(group)) return false;
  if (id == -1) {
    const size_t before = g_buttonList.size();
    g_buttonList.remove_if([&](const Button& button) { return button.group == group; });
    ResetButtonGroup(group);
    return g_buttonList.size() != before;
  }
  const auto it = std::find_if(g_buttonList.begin(), g_buttonList.end(),
                               [&](const Button& button) { return button.group == group && button.id == id; });
  if (it == g_buttonList.end()) return false;
  g_buttonList.erase(it);
  ResetButtonGroup(group);
  return true;
}

void ResetButtonGroup(int32_t group) {
  if (!IsKnownGroup(group)) return;
  g_buttonGroups[group] = ButtonGroup{};
  g_openButtonGroups &= ~(1u << group);
}

void FitImageToBox(Button& button, int32_t boxWidth, int32_t boxHeight) {
  if (button.pictureWidth <= boxWidth || button.pictureHeight <= boxHeight) return;
  // The product before the division, so that a ratio such as 1/3 that floating point
  // holds a little low never truncates a whole pixel away.
  const auto scaled = [](int32_t size, int32_t box, int32_t along) {
    return static_cast<int32_t>(static_cast<double>(size) * box / along);
  };
  if (button.pictureWidth < button.pictureHeight) {
    button.drawnHeight = boxHeight;
    button.drawnWidth = scaled(button.pictureWidth, boxHeight, button.pictureHeight);
  } else {
    button.drawnWidth = boxWidth;
    button.drawnHeight = scaled(button.pictureHeight, boxWidth, button.pictureWidth);
  }
  button.width = button.drawnWidth;
  button.height = button.drawnHeight;
  // The own frame follows the picture's shown size, as it follows its natural size.
  if (!IsStackedGroup(button.group)) {
    const Rect own = FrameAround(button.centreX, button.centreY, button.width, button.height);
    button.frameLeft = own.left;
    button.frameTop = own.top;
    button.frameRight = own.right;
    button.frameBottom = own.bottom;
  }
}

int32_t GetClickedButtonId() { return g_buttonState.clickedId; }
int32_t GetHoveredButtonId() { return g_buttonState.hoveredId; }
bool IsButtonListShown() { return g_buttonState.shown != 0; }
bool IsButtonGroupOpen(int32_t group) { return IsKnownGroup(group) && (g_openButtonGroups >> group & 1u) != 0; }
