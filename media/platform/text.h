// Text conversion at the OS boundary.
// Inside the system all text is code page 932 bytes; UTF-8 appears only where text
// leaves for or arrives from the operating system (file names, stderr, window title...).
#pragma once

#include <string>
#include <string_view>

namespace plat {

// Converts CP932 bytes to UTF-8. Returns false (and leaves out empty) when the
// text holds a byte sequence that CP932 does not define.
bool Cp932ToUtf8(std::string_view cp932, std::string& out);

// Converts UTF-8 to CP932. Returns false when a character has no CP932 form.
bool Utf8ToCp932(std::string_view utf8, std::string& out);

// Lossy forms for diagnostics: undefined sequences become '?'.
std::string Cp932ToUtf8Lossy(std::string_view cp932);

// UTF-8 typed or pasted by the user to CP932, one character at a time: a character
// without a CP932 form is left out rather than losing the whole text.
std::string Utf8ToCp932Skipping(std::string_view utf8);

// The number of bytes of the first `characters` characters of UTF-8 text.
size_t Utf8PrefixBytes(std::string_view utf8, int characters);

// Converts double-byte text of a code page (932, 949, 950 or 936; any other value is
// taken as 932) to UTF-16. Undefined sequences become '?'.
std::u16string MultiByteToUtf16Lossy(std::string_view text, int codePage);

}  // namespace plat
