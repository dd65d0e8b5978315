// Helpers of the readers of the battle's rows in "data/config.csv".
#pragma once

#include <cstddef>

#include "media/qzlib.h"

// Reads and drops one whole line, however long, so that a long row never counts as two.
// False when the file had no line left.
bool SkipWholeLine(FileHandle file);
// Copies a text field into a fixed slot of `size` bytes, cut on a character boundary.
void CopyTextField(char* slot, size_t size, const char* text);
