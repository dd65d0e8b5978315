// Typed text: the ring of typed characters, the input method's messages, the clipboard
// and the key-input handle table.
#include "media/core/typed_text.h"

#include <cstring>
#include <string>

#include "media/core/lifecycle.h"
#include "media/core/log.h"
#include "media/core/memory.h"
#include "media/core/timing.h"
#include "media/core/utils.h"
#include "media/core/window.h"

namespace {

using namespace plat;

// The ring: 1025 bytes, so that a full ring (write one behind read) holds 1024.
constexpr int kRingSize = kTypedCharCapacity + 1;

// read == write means empty; full is write one step behind read, so one of the 1025 bytes always
// stays unused.
struct TypedCharBuffer {
  unsigned char bytes[kRingSize];
  int read;
  int write;
};

TypedCharBuffer g_ring = {};
ImeCompositionState g_ime = {};
// The composition text area, its terminator included.
char g_compositionText[kCompositionTextSize] = {};
// Set while an open-status notification is handled, so a nested one reaching HandleImeMessage
// meanwhile returns 0 at once.
int g_inOpenStatusHandling = 0;

// restartTime is the GetMilliTime value of the last reset; any IME message resets it and makes the
// cursor visible.
struct CursorBlink {
  int restartTime;  // ms, top bit cleared
  int visible;
  int interval;
};
CursorBlink g_blink = {0, 1, kInputCursorBlinkMs};

KeyInputRecord g_keyInputs[kKeyInputHandleCount] = {};
// Holds a full handle, not a slot index, or -1 when none is active.
int g_activeKeyInput = -1;
char* g_sharedInputText = nullptr;  // tracked block shared by the key-input lines

// Bytes that PopTypedChar never treats as the first of a pair, whatever IsLeadByte says.
constexpr int kEditCodes[] = {kEditCodeDelete, kEditCodeLeft,   kEditCodeRight,  kEditCodeUp,      kEditCodeDown,
                              kEditCodeHome,   kEditCodeEnd,    kEditCodePageUp, kEditCodePageDown};

// Steps past the last of the kRingSize slots back to 0.
int Advance(int index) { return index + 1 == kRingSize ? 0 : index + 1; }

void ClearCompositionText() { std::memset(g_compositionText, 0, sizeof g_compositionText); }

// Reads at most the area's size less its terminator.
int ReadIntoCompositionArea(HWND window, LPARAM kind) {
  // Leaving the last byte untouched keeps the area terminated, as ClearCompositionText zeroed it.
  return ImmGetCompositionString(window, kind, g_compositionText, sizeof g_compositionText - 1);
}

void ReadCompositionText(HWND window) {
  ClearCompositionText();
  ReadIntoCompositionArea(window, GCS_COMPSTR);
}

void FreeCandidateList() {
  if (g_ime.candidateList != nullptr) QZ_FREE(g_ime.candidateList);
  g_ime.candidateList = nullptr;
  g_ime.candidateListSize = 0;
}

// The size is asked for first with a null buffer; a zero size is logged and the previous list
// kept. Otherwise the old list is replaced by a block of exactly that size, an allocation failure
// goes to FatalErrorExit, and a failed second fetch frees the block so no stale list remains.
LRESULT HandleCandidateNotify(HWND window) {
  const uint32_t size = ImmGetCandidateList(window, 0, nullptr, 0);
  if (size == 0) {
    char line[160];
    FormatString(line, "漢字変換候補のデータサイズが０でした  DefHWND:%x IMC:%x\n",
                 static_cast<unsigned>(reinterpret_cast<uintptr_t>(window)), 0u);
    WriteLog(line);
    return 0;
  }
  FreeCandidateList();
  g_ime.candidateList = QZ_ALLOC(size);
  if (g_ime.candidateList == nullptr) {
    FatalErrorExit("漢字変換候補を保存するメモリの確保に失敗しました( 確保しようとしたサイズ %d バイト )",
                   static_cast<int>(size));
  }
  g_ime.candidateListSize = static_cast<int>(size);
  if (ImmGetCandidateList(window, 0, g_ime.candidateList, size) == 0) {
    FreeCandidateList();
    char line[96];
    FormatString(line, "漢字変換候補の取得に失敗しました  BufSize:%d\n", static_cast<int>(size));
    WriteLog(line);
  }
  return 0;
}

bool DecodeKeyInputHandle(int handle, int* index) {
  // Tag bits under the mask 0x78000000, an 11-bit check number at bit 16 and the slot in the low
  // 16 bits: kKeyInputHandleTag | (0x123 << 16) | 7 names slot 7 only while it is in use with
  // check number 0x123.
  if (handle < 0 || (handle & 0x78000000) != kKeyInputHandleTag) return false;
  const int slot = handle & 0xFFFF;
  if (slot >= kKeyInputHandleCount) return false;
  const KeyInputRecord& r = g_keyInputs[slot];
  if (!r.inUse || ((handle >> 16) & 0x7FF) != r.checkNumber) return false;
  *index = slot;
  return true;
}

}  // namespace

// --- the ring ---

int IsTypedCharBufferFull() {
  // The second test is the wrapped case: read at 0 and write at the last index, 1024.
  return (g_ring.write + 1 == g_ring.read || (g_ring.read == 0 && g_ring.write == kRingSize - 1)) ? 1 : 0;
}

int PushTypedChar(int byte) {
  if (IsTypedCharBufferFull()) return -1;
  g_ring.bytes[g_ring.write] = static_cast<unsigned char>(byte);
  g_ring.write = Advance(g_ring.write);
  return 0;
}

int IsEditKeyCode(int code) {
  for (int c : kEditCodes) {
    if (c == code) return 1;
  }
  return 0;
}

// Returns the bytes taken (0, 1 or 2) after clearing out, so a 0 result leaves both bytes 0. With
// consume 0 the read index stays, so the same character can be peeked repeatedly.
int PopTypedChar(char out[2], int consume) {
  out[0] = out[1] = 0;
  if (g_ring.read == g_ring.write) return 0;
  int at = g_ring.read;
  const char first = static_cast<char>(g_ring.bytes[at]);
  at = Advance(at);
  int taken = 1;
  // An edit code always comes out alone, so a byte like 0x82 after 0x10 starts the next character
  // instead of completing a pair.
  if (!IsEditKeyCode(static_cast<unsigned char>(first)) && IsLeadByte(&first)) {
    // The second byte of the character has not arrived yet: leave the first for later.
    if (at == g_ring.write) return 0;
    out[1] = static_cast<char>(g_ring.bytes[at]);
    at = Advance(at);
    taken = 2;
  }
  out[0] = first;
  // A pair split by the ring's end still comes out whole, since Advance wraps between its two
  // bytes.
  if (consume) g_ring.read = at;
  return taken;
}

// --- the input method ---

LRESULT HandleImeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Any IME message restarts the cursor blink with the cursor shown.
  ResetInputCursorBlink();
  switch (message) {
    case WM_IME_STARTCOMPOSITION:
      g_ime.composing = 1;
      g_ime.cursorChars = 0;
      return 0;
    case WM_IME_ENDCOMPOSITION:
      ClearCompositionText();
      g_ime.composing = 0;
      return 0;
    case WM_IME_COMPOSITION:
      if (lParam & GCS_COMPSTR) ReadCompositionText(window);
      // Finished text enters the ring byte by byte, any that no longer fit being dropped, then the
      // area is refilled with whatever composition is still open.
      if (lParam & GCS_RESULTSTR) {
        ClearCompositionText();
        const int n = ReadIntoCompositionArea(window, GCS_RESULTSTR);
        for (int i = 0; i < n; ++i) PushTypedChar(static_cast<unsigned char>(g_compositionText[i]));
        ReadCompositionText(window);
      }
      if (lParam & GCS_CURSORPOS) {
        // The cursor comes back as a byte offset; counting characters over the composition text
        // turns it into a character position.
        const int bytes = ImmGetCompositionString(window, GCS_CURSORPOS, nullptr, 0);
        g_ime.cursorChars = CountCharsInBytes(g_compositionText, bytes);
      }
      if (lParam & GCS_COMPCLAUSE) {
        std::memset(g_ime.clauses, 0, sizeof g_ime.clauses);
        const int bytes = ImmGetCompositionString(window, GCS_COMPCLAUSE, g_ime.clauses, sizeof g_ime.clauses);
        // Clause offsets are 4-byte entries, so the byte count / 4 is their number.
        g_ime.clauseCount = bytes > 0 ? bytes / 4 : 0;
      }
      return 0;
    case WM_IME_SETCONTEXT:
      return DefWindowProc(window, message, wParam, lParam);
    case WM_IME_NOTIFY:
      switch (wParam) {
        case IMN_OPENCANDIDATE:
        case IMN_CHANGECANDIDATE:
        case IMN_SETCANDIDATEPOS:
          return HandleCandidateNotify(window);
        case IMN_CLOSECANDIDATE:
          FreeCandidateList();
          return 0;
        case IMN_SETOPENSTATUS:
          if (!g_inOpenStatusHandling) {
            g_inOpenStatusHandling = 1;
            DefWindowProc(window, message, wParam, lParam);
            // Let the change of state settle before it is read.
            const uint64_t start = GetMicroTime(0);
            // Messages are processed for at most 2000 µs, stopping earlier once
            // ProcessMessagesOnce answers nonzero, before the open status is read.
            while (ProcessMessagesOnce() == 0 && GetMicroTime(0) - start < 2000) {
            }
            g_ime.openStatus = ImmGetOpenStatus(window) ? 1 : 0;
            g_inOpenStatusHandling = 0;
          }
          return 0;
        default:
          return DefWindowProc(window, message, wParam, lParam);
      }
    default:
      return 0;
  }
}

int EnableIme(int flag) {
  const int wanted = flag != 0 ? 1 : 0;
  // No change does nothing; turning it off also drops the candidate list and the composition text.
  if (wanted == g_ime.imeEnabled) return 0;
  g_ime.imeEnabled = wanted;
  if (g_mainWindow.window != nullptr) SetImeEnabled(g_mainWindow.window, wanted != 0);
  if (!wanted) {
    FreeCandidateList();
    ClearCompositionText();
    g_ime.composing = 0;
  }
  return 0;
}

const ImeCompositionState* GetImeCompositionState() { return &g_ime; }

const char* GetImeCompositionText() { return g_compositionText; }

// Stops after n bytes or at a NUL; a lead byte counts with its follower as one unless the follower
// is NUL. For "ab", 82 A0, "c": n = 5 gives 4, and n = 3 gives 3 because the pair starting at byte
// 2 is counted whole and passes n.
int CountCharsInBytes(const char* text, int n) {
  if (text == nullptr || n < 1) return 0;
  int count = 0;
  for (int i = 0; i < n && text[i] != 0; ++count) {
    i += (IsLeadByte(text + i) && text[i + 1] != 0) ? 2 : 1;
  }
  return count;
}

int InitKeyInputBuffer() {
  WriteLog("文字コードバッファの初期化を行います... ");
  // Handles are freed first, while their records still name the blocks to release; the last one
  // freed also turns the IME off.
  FreeAllKeyInputHandles();
  FreeCandidateList();
  g_ring = TypedCharBuffer{};
  g_ime = ImeCompositionState{};
  ClearCompositionText();
  g_inOpenStatusHandling = 0;
  g_activeKeyInput = -1;
  g_blink.interval = kInputCursorBlinkMs;
  g_blink.visible = 1;
  WriteLog("完了しました\n");
  return 0;
}

int ResetInputCursorBlink() {
  g_blink.restartTime = GetMilliTime();
  g_blink.visible = 1;
  return 0;
}

int ProcessKeyInput() {
  // Line editing runs for the active key-input handle; this system makes none.
  if (g_activeKeyInput == -1) return 0;
  int index;
  // A stale active handle, already freed or reused under another check number, is dropped.
  if (!DecodeKeyInputHandle(g_activeKeyInput, &index)) g_activeKeyInput = -1;
  return 0;
}

// --- the clipboard ---

int ReadClipboardText(char* dst) {
  std::string text;
  if (!GetClipboardText(text)) return -1;
  // A null dst returns the size needed with the terminator, so a caller asks once for the size and
  // again with a buffer that large; -1 when no text can be read.
  if (dst == nullptr) return static_cast<int>(text.size()) + 1;
  std::memcpy(dst, text.c_str(), text.size() + 1);
  return 0;
}

int WriteClipboardText(const char* text) {
  if (text == nullptr) return -1;
  const size_t size = std::strlen(text) + 1;
  // The text goes to SetClipboardText from a tracked copy, which is freed afterwards whether or
  // not it was put.
  char* copy = static_cast<char*>(QZ_ALLOC(size));
  if (copy == nullptr) return -1;
  std::memcpy(copy, text, size);
  const bool put = SetClipboardText(copy);
  QZ_FREE(copy);
  return put ? 0 : -1;
}

// --- key-input handles ---

int FreeKeyInputHandle(int handle) {
  int index;
  // Invalid, stale or already freed handles fail with -1 and leave every record untouched.
  if (!DecodeKeyInputHandle(handle, &index)) return -1;
  KeyInputRecord& r = g_keyInputs[index];
  if (r.text != nullptr) QZ_FREE(r.text);
  r = KeyInputRecord{};
  if (g_activeKeyInput == handle) g_activeKeyInput = -1;
  // The IME is turned off only when this was the last handle in use.
  for (const KeyInputRecord& other : g_keyInputs) {
    if (other.inUse) return 0;
  }
  EnableIme(0);
  return 0;
}

int FreeAllKeyInputHandles() {
  for (int i = 0; i < kKeyInputHandleCount; ++i) {
    const KeyInputRecord& r = g_keyInputs[i];
    // The handle is rebuilt from the record's own check number so that FreeKeyInputHandle's
    // decoding accepts it.
    if (r.inUse) FreeKeyInputHandle(kKeyInputHandleTag | ((r.checkNumber & 0x7FF) << 16) | i);
  }
  // The shared text block belongs to no single line, so it is released here after all of them.
  if (g_sharedInputText != nullptr) QZ_FREE(g_sharedInputText);
  g_sharedInputText = nullptr;
  g_activeKeyInput = -1;
  return 0;
}

void DeleteSelectedInputText(KeyInputRecord* record) {
  // Nothing is selected while either end is negative, and the text is then left as it is.
  if (record == nullptr || record->text == nullptr || record->selectStart < 0 || record->selectEnd < 0) return;
  const int length = static_cast<int>(std::strlen(record->text));
  // Ends may come in either order and past the text: 4..99 on "abcdef" clamps to 4..6, leaving
  // "abcd" with the cursor at 4.
  int from = record->selectStart < record->selectEnd ? record->selectStart : record->selectEnd;
  int to = record->selectStart < record->selectEnd ? record->selectEnd : record->selectStart;
  if (from > length) from = length;
  if (to > length) to = length;
  // The move includes the terminator, so the shortened text stays terminated.
  std::memmove(record->text + from, record->text + to, static_cast<size_t>(length - to) + 1);
  record->cursor = from;
  record->selectStart = record->selectEnd = -1;
}

KeyInputRecord* GetKeyInputRecord(int index) {
  // Indices outside the table give null.
  return index >= 0 && index < kKeyInputHandleCount ? &g_keyInputs[index] : nullptr;
}

int GetActiveKeyInputHandle() { return g_activeKeyInput; }
