// The debugger output of the original platform: here, standard error in UTF-8, and only
// when the environment variable QZ_DEBUG_OUTPUT is set to a value other than "" or "0".
#pragma once

namespace plat {

// Writes CP932 text to stderr, converted to UTF-8, when QZ_DEBUG_OUTPUT asks for it.
void DebugOutput(const char* cp932Text);

// Tests may silence it even where the switch is on: the text is then dropped unconverted.
void SetDebugOutputEnabled(bool on);

}  // namespace plat
