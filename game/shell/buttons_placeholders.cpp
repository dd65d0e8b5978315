// Stand-ins for the on-screen buttons until they are built: buttons are kept and removed,
// neither laid out nor drawn.
#include <algorithm>

#include "game/shell/buttons.h"
#include "media/qzlib.h"

namespace {
int32_t g_clickedId = -1;
}  // namespace

// Stands for the button list.
std::list<Button> g_buttonList;

// Stands for MakeButton.
Button MakeButton(int32_t group, int32_t y, const char* label, int32_t id, int32_t x, int32_t picture, uint8_t active,
                  uint32_t colour) {
  Button button;
  button.group = group;
  button.centreX = x;
  button.centreY = y;
  CopyStringBounded(button.label, label != nullptr ? label : "", sizeof button.label);
  button.id = id;
  button.picture = picture;
  button.active = active;
  button.colour = colour;
  return button;
}

// Stands for RemoveButtons.
bool RemoveButtons(int32_t group, int32_t id) {
  const auto before = g_buttonList.size();
  if (group == 5) {
    g_buttonList.clear();
  } else if (id == -1) {
    g_buttonList.remove_if([&](const Button& b) { return b.group == group; });
  } else {
    const auto it = std::find_if(g_buttonList.begin(), g_buttonList.end(),
                                 [&](const Button& b) { return b.group == group && b.id == id; });
    if (it != g_buttonList.end()) g_buttonList.erase(it);
  }
  return g_buttonList.size() != before;
}

// Stands for the clicked-button id of the button list.
int32_t GetClickedButtonId() { return g_clickedId; }

// Stands for setting the clicked-button id.
void SetClickedButtonId(int32_t id) { g_clickedId = id; }
