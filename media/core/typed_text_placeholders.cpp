// Typed text in its simplest valid form, until the typed-text work replaces this file:
// the ring keeps its 1024 bytes one byte at a time, the input method's messages get
// their plain answers, and no key-input handle ever exists.
#include <cstring>

#include "media/core/log.h"
#include "media/core/typed_text.h"

namespace {
constexpr int kRingSize = 1025;
unsigned char g_ring[kRingSize];
int g_read = 0;
int g_write = 0;
}  // namespace

int IsTypedCharBufferFull() {
  return (g_write + 1 == g_read || (g_read == 0 && g_write == kRingSize - 1)) ? 1 : 0;
}

int PushTypedChar(int byte) {
  if (IsTypedCharBufferFull()) return -1;
  g_ring[g_write] = static_cast<unsigned char>(byte);
  g_write = (g_write + 1) % kRingSize;
  return 0;
}

int PopTypedChar(char out[2], int consume) {
  out[0] = out[1] = 0;
  if (g_read == g_write) return 0;
  out[0] = static_cast<char>(g_ring[g_read]);
  if (consume) g_read = (g_read + 1) % kRingSize;
  return 1;
}

plat::LRESULT HandleImeMessage(plat::HWND window, plat::UINT message, plat::WPARAM wParam,
                               plat::LPARAM lParam) {
  if (message == plat::WM_IME_SETCONTEXT || message == plat::WM_IME_NOTIFY) {
    return plat::DefWindowProc(window, message, wParam, lParam);
  }
  return 0;
}

int InitKeyInputBuffer() {
  WriteLog("文字コードバッファの初期化を行います... ");
  g_read = g_write = 0;
  WriteLog("完了しました\n");
  return 0;
}

int ProcessKeyInput() { return 0; }

int FreeAllKeyInputHandles() { return 0; }
