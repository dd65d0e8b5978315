// TEMPORARY until the text drawing merges
#include <cstdint>
int DrawStringDefaultFont(int x, int y, const char* string, uint32_t colour, uint32_t edgeColour) { return 0; }
