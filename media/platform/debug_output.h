// The debugger output of the original platform: here, standard error in UTF-8.
#pragma once

namespace plat {

// Writes CP932 text to stderr, converted to UTF-8.
void DebugOutput(const char* cp932Text);

// Tests may silence it: the text is then dropped unconverted.
void SetDebugOutputEnabled(bool on);

}  // namespace plat
