// The game's error convention: the text goes into the file "log", which holds only the
// last message, and then into a box titled "Message"; the game goes on.
#pragma once

#include <cstdint>
#include <string>

// Writes the text and a line end into "log", replacing what it held.
void MessageAndWriteLog(const char* text);
// MessageAndWriteLog, then the box.
void LogAndShowText(const char* text);
// The text with up to two numbers, 255 standing for an absent one, logged and shown.
void ShowMessage(int32_t first, int32_t second, const char* text);
void ShowDebugMessage();

// printf-style formatting into a text of whatever length the result needs.
std::string FormatMessageText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces the file's contents through a temporary file in the same folder, so that a
// failure part way never leaves the file cut short. False when it cannot be written.
bool ReplaceFileContents(const char* name, const std::string& bytes);
