// The game's error convention: the text goes into the file "log", which holds only the
// last message, and then into a box titled "Message"; the game goes on.
#pragma once

#include <cstdint>
#include <string>

// Writes the text and a line end into "log", replacing what it held.
void MessageAndWriteLog(const char* text);
// MessageAndWriteLog, then the box.
void LogAndShowText(const char* text);
// LogAndShowText for a fault of the data that the game meets again and again (a missing
// picture drawn every frame, a bad line read at every stage load): each text is logged
// and shown the first time only, in a run of the program. False when it had been shown.
bool LogAndShowTextOnce(const std::string& text);
// True the first time the key is met in a run (the same record as LogAndShowTextOnce's),
// for a fault whose message does not name what it is about.
bool FirstTimeMet(const std::string& key);
// Forgets the texts shown once and the keys met, so that each is reported again.
void ForgetTextsShownOnce();
// While one that holds is alive, the boxes of its thread are neither shown nor logged,
// and a text given to LogAndShowTextOnce is not taken as shown: for the faults that
// follow from one fault already reported, which would only bury it.
class HeldBackBoxes {
 public:
  explicit HeldBackBoxes(bool hold = true);
  ~HeldBackBoxes();
  HeldBackBoxes(const HeldBackBoxes&) = delete;
  HeldBackBoxes& operator=(const HeldBackBoxes&) = delete;

 private:
  bool hold_;
};

// The text with up to two numbers, 255 standing for an absent one, logged and shown.
void ShowMessage(int32_t first, int32_t second, const char* text);
void ShowDebugMessage();

// printf-style formatting into a text of whatever length the result needs.
std::string FormatMessageText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces the file's contents through a temporary file in the same folder, so that a
// failure part way never leaves the file cut short. False when it cannot be written.
bool ReplaceFileContents(const char* name, const std::string& bytes);
