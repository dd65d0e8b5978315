/*
 * Places the command menu's pop-ups beside the mouse, on the side away from the nearer screen
 * edge.
 */
#include "game/battle/command_menu.h"

#include "game/shell/game_main.h"
#include "game/shell/mouse.h"

CellPoint PopUpPointNearMouse() {
  const int32_t x = g_mouse.x < g_screenWidth / 2 ? g_mouse.x + 70 : g_mouse.x - 70;
  const int32_t y = g_mouse.y < g_screenHeight / 2 ? g_mouse.y + 10 : g_mouse.y - 130;
  return {x, y};
}
