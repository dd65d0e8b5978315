// Until the library's draw calls are in: the two the animations use, drawing nothing.
#pragma once

#include <cstdint>

int DrawGraphAt(int x, int y, int handle, int trans);
int DrawTriangleShape(int x1, int y1, int x2, int y2, int x3, int y3, uint32_t colour, int fill);
