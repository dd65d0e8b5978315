// The save file "save": a key line, then the game progress (lines 2 to 6), the item
// counters (line 7), the stage flags (lines 8 and 9) and the event flags (line 10), every
// value after the key XORed with it. The key is drawn anew at each save, so the numbers
// in the file change from one save to the next.
//
// Four section functions know both directions: mode 0 writes their lines, mode 1 takes
// them back. The file is written through a temporary file that replaces the old one, so
// a failed save never loses the previous one; it is read whole and checked before any
// value in memory changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Game;
struct NovelEngine;

constexpr char kSaveFilePath[] = "save";
constexpr int32_t kSaveModeWrite = 0;
constexpr int32_t kSaveModeRead = 1;
// The key is drawn from 0 to this.
constexpr int32_t kSaveKeyRange = 1000;
// The event flags in the save: int j (0..4) holds flags 15j..15j + 14, int 5 flags
// 75..90, flag n at bit n mod 32.
constexpr int kSavedEventInts = 6;

// The lines between the section functions and the file: in mode 0 the text written so
// far (CR LF line ends), in mode 1 the values of each line after the key, as the file
// holds them (still XORed), taken in turn.
struct SaveLines {
  std::string text;
  std::vector<std::vector<int32_t>> rows;
  size_t next = 0;
};

// Writes the progress with a new key; "save:ファイルが開けません" when the file cannot be
// written, and the old file stays.
void WriteSave();
// Reads the progress back; false, with nothing in memory changed, when the file cannot
// be opened or read (the same message as a failed write) or is damaged: it does not hold
// ten lines of values in their ranges. A damaged file is moved aside to "save.broken"
// (or "save.broken.2" and on, whichever is free first), so that the next save cannot
// write over it, and the message says so and that the game goes on from the progress of
// a new game.
bool ReadSave();

// Lines 2 to 6: highest unlocked map and the met enemy kinds; level caps; characters
// joined; clearing class per map; clear count per map.
void Serialize(Game& game, int32_t mode, SaveLines& file, int32_t key);
// Line 7: the held counts of items 100..105.
void SerializeItemCounters(int32_t mode, SaveLines& file, int32_t key);
// Lines 8 and 9: the progress word and the trap counter; the bonus pictures unlocked.
void SerializeStageFlags(int32_t mode, SaveLines& file, int32_t key);
// Line 10: the 91 event flags of the scenario engine in six ints.
void SerializeEventFlags(NovelEngine& engine, int32_t mode, SaveLines& file, int32_t key);

