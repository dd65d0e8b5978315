#include "game/battle/data_rows.h"

namespace {

constexpr int kChunkSize = 128;

}  // namespace

bool SkipWholeLine(FileHandle file) {
  char chunk[kChunkSize];
  for (bool first = true;; first = false) {
    const int32_t before = FileTellThunk(file);
    const int length = ReadFileLine(chunk, kChunkSize, file);
    if (length < 0) return !first;
    const int64_t consumed = int64_t{FileTellThunk(file)} - before;
    // More read than kept: the line end went with it. Nothing read at all: nothing more
    // can come.
    if (consumed > length || consumed <= 0) return true;
  }
}

void CopyTextField(char* slot, size_t size, const char* text) {
  CopyStringBounded(slot, text, static_cast<int>(size));
}
