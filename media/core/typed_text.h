// Typed text: the ring of typed characters that the window procedure fills, the input
// method's messages, and the key-input handles.
#pragma once

#include "media/platform/window.h"

int PushTypedChar(int byte);
// Takes (consume 1) or peeks (consume 0) one character into out[0..1]; returns the
// bytes taken.
int PopTypedChar(char out[2], int consume);
// 1 when the ring cannot take another byte.
int IsTypedCharBufferFull();
plat::LRESULT HandleImeMessage(plat::HWND window, plat::UINT message, plat::WPARAM wParam,
                               plat::LPARAM lParam);
int InitKeyInputBuffer();
int ProcessKeyInput();
int FreeAllKeyInputHandles();
