#include "media/graphics/draw_state.h"

// Graphics start resets the state to its defaults; until then nothing draws, and the
// bright colour already holds its default white.
DrawState g_drawState = {.BlendMode = 0, .BlendParam = 0, .BrightColor = 0x00FFFFFFu};

int QueryColorDepth() { return g_drawState.ScreenColorDepth == 0 ? 16 : g_drawState.ScreenColorDepth; }
