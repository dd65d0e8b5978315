// Text, number and container utilities of the media library.
// Texts are zero-terminated CP932 (or the configured double-byte set) bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// --- text ---
// 1 when the byte at p starts a double-byte character of the given character-set kind.
int IsLeadByte(const char* p, int kind);
// The same with the library's current character-set kind.
int IsLeadByte(const char* p);

char* CopyString(char* dst, const char* src);
// Copies at most n bytes (terminator included) and always terminates; n < 1 gives "".
// A double-byte character that does not fit whole is left out.
char* CopyStringBounded(char* dst, const char* src, int n);
// First occurrence of the byte, stepping over double-byte characters; null when absent.
char* FindCharInString(const char* text, int byte);
// 0 when equal, 1 otherwise.
int CompareStrings(const char* a, const char* b);
// a-z to A-Z in place, double-byte characters whole; returns the terminator's address.
char* UpperCaseString(char* text);

// Full path of `path` against `base` (or the current directory when base is null).
// Writes at most outSize bytes; a result that does not fit is refused with a log line
// and -1 (out then holds ""). 0 on success.
int MakeFullPath(const char* path, char* out, size_t outSize, const char* base);

// Length of a text cut to at most `size - 1` bytes without splitting a double-byte
// character (used by every bounded text operation).
size_t BoundedTextLength(const char* text, size_t size);

// --- bytes and numbers ---
int FillBytes(void* dst, int value, size_t n);
int CompareBytes(const void* a, const void* b, size_t n);
int ComparePrefixBytes(const void* a, const void* b, int n);
void CopyBytes(void* dst, const void* src, size_t n);
void MoveBytes(void* dst, const void* src, size_t n);

void SinCosFloat(float angle, float* sine, float* cosine);
int AbsInt(int v);
float AbsFloat(float v);
float SqrtFloat(float v);
// Truncation toward zero whatever the rounding mode; NaN and values outside the int
// range give INT_MIN, as the processor's own conversion does.
int FloatToIntTrunc(float v);
int DoubleToIntTrunc(double v);
void RectDoubleToInt(const double in[4], int out[4]);

int ParseDecimalInt(const char* text);
// Writes value in the radix (2 to 36; digits above 9 as 'a'...); returns buffer.
// The buffer must hold 34 bytes for radix 2. A radix outside 2..36 gives "".
char* IntToText(int value, char* buffer, int radix);

// --- containers ---
struct RingBuffer {
  uint8_t* data;     // tracked block
  int32_t start;     // next byte to read
  int32_t end;       // next byte to write
  int32_t stored;    // bytes stored
  int32_t capacity;  // bytes of the block
};

int RingBufferReserve(RingBuffer* ring, int n);
int RingBufferRead(RingBuffer* ring, void* dst, int n, int peek);
int RingBufferFree(RingBuffer* ring);
void RingBufferWrapIndices(RingBuffer* ring);

struct ListNode {
  intptr_t key;   // -1 in the two sentinels
  intptr_t data;
  ListNode* prev;
  ListNode* next;
};

int ListInit(ListNode* head, ListNode* tail);
int ListInsertAfter(ListNode* after, ListNode* node, intptr_t key, intptr_t data);
int ListRemove(ListNode* node);

// Current directory as the library reads it (Windows form); 0 or -1.
int GetLibraryCurrentDirectory(char* out, size_t outSize);
