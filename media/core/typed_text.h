// Typed text: the ring of typed characters that the window procedure and the input
// method fill, the input method's composition state, the clipboard, and the table of
// key-input handles.
#pragma once

#include <cstdint>

#include "media/platform/window.h"

// The ring holds at most this many bytes.
constexpr int kTypedCharCapacity = 1024;
// The composition text area: its text and a terminator.
constexpr int kCompositionTextSize = 1025;
constexpr int kClauseAreaSize = 1024;  // up to 256 u32 offsets
constexpr int kKeyInputHandleCount = 256;
constexpr int32_t kKeyInputHandleTag = 0x38000000;
constexpr int kInputCursorBlinkMs = 500;

// Control codes that the editing keys put into the ring.
constexpr int kEditCodeDelete = 0x10;
constexpr int kEditCodeLeft = 0x1D;
constexpr int kEditCodeRight = 0x1C;
constexpr int kEditCodeUp = 0x1E;
constexpr int kEditCodeDown = 0x1F;
constexpr int kEditCodeHome = 0x1A;
constexpr int kEditCodeEnd = 0x19;
constexpr int kEditCodePageUp = 0x17;
constexpr int kEditCodePageDown = 0x15;

// -1 when the ring is full (the byte is dropped), else 0.
int PushTypedChar(int byte);
// Takes (consume 1) or peeks (consume 0) one character into out[0..1]: a double-byte
// character comes out whole, and only once its second byte has arrived; an editing
// code always comes out alone. Returns the bytes taken (0, 1 or 2); out holds zeros
// where nothing was taken.
int PopTypedChar(char out[2], int consume);
// 1 when the ring cannot take another byte.
int IsTypedCharBufferFull();
// 1 for the control codes of the editing keys.
int IsEditKeyCode(int code);

plat::LRESULT HandleImeMessage(plat::HWND window, plat::UINT message, plat::WPARAM wParam,
                               plat::LPARAM lParam);
int InitKeyInputBuffer();
int ResetInputCursorBlink();
int ProcessKeyInput();
// Switches the main window's input method on or off.
int EnableIme(int flag);

// The input method's composition as the window procedure last read it.
struct ImeCompositionState {
  int composing;
  int cursorChars;  // cursor position in characters
  uint32_t clauses[kClauseAreaSize / 4];
  int clauseCount;
  void* candidateList;  // tracked block, null when none
  int candidateListSize;
  int openStatus;
  int imeEnabled;
};
const ImeCompositionState* GetImeCompositionState();
// The composition text (CP932, terminated; at most kCompositionTextSize - 1 bytes).
const char* GetImeCompositionText();

// The number of characters in the first n bytes (a double-byte character counts once),
// stopping at the terminator; 0 for n below 1.
int CountCharsInBytes(const char* text, int n);

// Clipboard text in CP932. With a destination: copies the text there (the caller sizes
// it by a call without one) and returns 0. Without: returns the text's size + 1.
// -1 when the clipboard cannot be had or holds no text.
int ReadClipboardText(char* dst);
// Puts a copy of the text on the clipboard; -1 when it cannot be had.
int WriteClipboardText(const char* text);

// A key-input handle's line-editing record.
struct KeyInputRecord {
  int32_t inUse;
  int32_t checkNumber;
  char* text;            // tracked block of maxLength + 1 bytes
  int32_t maxLength;     // bytes
  int32_t cursor;        // byte position
  int32_t selectStart;   // selected byte range, -1 when none
  int32_t selectEnd;
  int32_t singleByteOnly;
  int32_t numbersOnly;
  int32_t cancelAllowed;
  int32_t done;          // 1 finished, 2 cancelled
};

// -1 for a bad handle (negative, wrong tag, index of 256 or above, slot not in use,
// check number different), else 0.
int FreeKeyInputHandle(int handle);
int FreeAllKeyInputHandles();
// Removes the selected byte range of the line and collapses the selection.
void DeleteSelectedInputText(KeyInputRecord* record);
// The record of slot `index` (0 to 255), for the line-editing code and tests.
KeyInputRecord* GetKeyInputRecord(int index);
// The active key-input handle, -1 when none.
int GetActiveKeyInputHandle();
