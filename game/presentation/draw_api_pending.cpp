/*
 * Both draw calls ignore their arguments, draw nothing and return 0.
 */
#include "game/presentation/draw_api_pending.h"

int DrawGraphAt(int, int, int, int) { return 0; }
int DrawTriangleShape(int, int, int, int, int, int, uint32_t, int) { return 0; }
