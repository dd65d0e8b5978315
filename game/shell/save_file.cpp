#include "game/shell/save_file.h"

#include <cstdio>
#include <filesystem>
#include <limits>
#include <system_error>

#include "game/battle/items.h"
#include "game/shell/game.h"
#include "game/shell/messages.h"
#include "game/shell/novel_engine.h"
#include "game/shell/stage_progress.h"
#include "media/qzlib.h"

namespace {

constexpr char kSaveError[] = "save:ファイルが開けません";
// A save that opens but cannot be taken is kept beside it under the first free one of
// these names, so that the next save does not write over what it held.
constexpr char kDamagedSaveName[] = "save.broken";
constexpr int kDamagedSaveNames = 100;
constexpr int32_t kAny = std::numeric_limits<int32_t>::min();
constexpr int32_t kMost = std::numeric_limits<int32_t>::max();
// A save holds ten short lines; anything much longer is not one.
constexpr long kMaxSaveBytes = 64 * 1024;
constexpr int kSavedItemCount = 6;
constexpr int kEventsPerInt = 15;

// Lines 2 to 10: how many values each holds and the range its values must lie in once
// the key is taken off, the first value's range apart from the others'.
struct SaveLineShape {
  int fields;
  int32_t firstLow, firstHigh;
  int32_t restLow, restHigh;
};
constexpr SaveLineShape kSaveLineShapes[] = {
    {2, 1, 18, kAny, kMost},                  // highest unlocked map; met kinds as bits
    {kCharacterCount, 1, 17, 1, 17},          // level caps
    {kCharacterCount, 0, 1, 0, 1},            // characters joined
    {kMapCount, 0, kNoClearingClass, 0, kNoClearingClass},  // clearing class per map
    {kMapCount, 0, kMostCounted, 0, kMostCounted},  // clear counts
    {kSavedItemCount, 0, kMostItemsOfAKind, 0, kMostItemsOfAKind},  // item counters
    {2, kAny, kMost, 0, kMostCounted},        // progress word; trap counter
    {1, kAny, kMost, kAny, kMost},            // bonus pictures as bits
    {kSavedEventInts, kAny, kMost, kAny, kMost},  // event flags as bits
};
constexpr size_t kSaveLineCount = 1 + sizeof kSaveLineShapes / sizeof kSaveLineShapes[0];

bool CheckMode(int32_t mode) {
  if (mode == kSaveModeWrite || mode == kSaveModeRead) return true;
  ShowMessage(mode, 255, "error:Serialize");
  return false;
}

// Mode 0 writes the values XORed with the key as one line; mode 1 takes the next line
// back into them, the key taken off. A line that is missing or of another length leaves
// the values as they were.
void Exchange(int32_t mode, SaveLines& file, int32_t key, int32_t* values, int count) {
  if (mode == kSaveModeWrite) {
    for (int i = 0; i < count; ++i) {
      file.text += FormatMessageText(i == 0 ? "%d" : ",%d", values[i] ^ key);
    }
    file.text += "\r\n";
    return;
  }
  if (file.next >= file.rows.size()) return;
  const std::vector<int32_t>& row = file.rows[file.next++];
  if (row.size() != static_cast<size_t>(count)) return;
  for (int i = 0; i < count; ++i) values[i] = row[static_cast<size_t>(i)] ^ key;
}

// Bit i of the int is set when byte i is not 0; unpacking gives 1 or 0.
int32_t PackBytes(const uint8_t* bytes, int count) {
  uint32_t bits = 0;
  for (int i = 0; i < count; ++i) {
    if (bytes[i] != 0) bits |= 1u << i;
  }
  return static_cast<int32_t>(bits);
}

void UnpackBytes(int32_t packed, uint8_t* bytes, int count) {
  for (int i = 0; i < count; ++i) bytes[i] = (static_cast<uint32_t>(packed) >> i) & 1u;
}

// Flag n lies in int min(n / 15, 5) at bit n mod 32.
int EventInt(int flag) { return flag / kEventsPerInt < kSavedEventInts ? flag / kEventsPerInt : kSavedEventInts - 1; }

// A decimal int with an optional minus sign and nothing else.
bool ParseInt(const std::string& text, size_t begin, size_t end, int32_t& value) {
  size_t i = begin;
  const bool negative = i < end && text[i] == '-';
  if (negative) ++i;
  if (i == end || end - i > 10) return false;
  int64_t v = 0;
  for (; i < end; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
  }
  if (negative) v = -v;
  if (v < kAny || v > kMost) return false;
  value = static_cast<int32_t>(v);
  return true;
}

bool ParseLine(const std::string& line, std::vector<int32_t>& values) {
  values.clear();
  size_t begin = 0;
  for (;;) {
    const size_t comma = line.find(',', begin);
    const size_t end = comma == std::string::npos ? line.size() : comma;
    int32_t value = 0;
    if (!ParseInt(line, begin, end, value)) return false;
    values.push_back(value);
    if (comma == std::string::npos) return true;
    begin = comma + 1;
  }
}

bool InRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

// The key and the nine lines after it, lines ending in CR LF or LF; what follows the
// tenth line is not read. False unless every line holds its values within their ranges.
bool ParseSave(const std::string& bytes, int32_t& key, SaveLines& lines) {
  std::vector<std::string> text;
  size_t begin = 0;
  while (text.size() < kSaveLineCount && begin < bytes.size()) {
    size_t end = bytes.find('\n', begin);
    const size_t next = end == std::string::npos ? bytes.size() : end + 1;
    if (end == std::string::npos) end = bytes.size();
    if (end > begin && bytes[end - 1] == '\r') --end;
    text.push_back(bytes.substr(begin, end - begin));
    begin = next;
  }
  if (text.size() < kSaveLineCount) return false;
  std::vector<int32_t> values;
  if (!ParseLine(text[0], values) || values.size() != 1) return false;
  key = values[0];
  lines.rows.clear();
  lines.next = 0;
  for (size_t i = 1; i < kSaveLineCount; ++i) {
    const SaveLineShape& shape = kSaveLineShapes[i - 1];
    if (!ParseLine(text[i], values) || values.size() != static_cast<size_t>(shape.fields)) return false;
    for (size_t j = 0; j < values.size(); ++j) {
      const int32_t value = values[j] ^ key;
      const bool fits =
          j == 0 ? InRange(value, shape.firstLow, shape.firstHigh) : InRange(value, shape.restLow, shape.restHigh);
      if (!fits) return false;
    }
    lines.rows.push_back(values);
  }
  return true;
}

enum class SaveRead { kRead, kNotOpened, kNotRead, kTooLong };

SaveRead ReadWholeSave(std::string& bytes) {
  std::FILE* file = std::fopen(kSaveFilePath, "rb");
  if (file == nullptr) return SaveRead::kNotOpened;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    bytes.append(buffer, got);
    if (bytes.size() > static_cast<size_t>(kMaxSaveBytes)) break;
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return SaveRead::kNotRead;
  return bytes.size() > static_cast<size_t>(kMaxSaveBytes) ? SaveRead::kTooLong : SaveRead::kRead;
}

// Moves the damaged save to the first free name beside it; the name, or "" when none is
// free or the move fails (the file then stays where it is).
std::string SetDamagedSaveAside() {
  for (int n = 1; n <= kDamagedSaveNames; ++n) {
    const std::string name = n == 1 ? kDamagedSaveName : FormatMessageText("%s.%d", kDamagedSaveName, n);
    std::error_code error;
    if (std::filesystem::exists(name, error) || error) continue;
    return std::rename(kSaveFilePath, name.c_str()) == 0 ? name : "";
  }
  return "";
}

// The player learns that the save is damaged, where it was kept, and that the game goes
// on from the progress of a new game (what memory holds on the title screen).
void ReportDamagedSave() {
  const std::string kept = SetDamagedSaveAside();
  if (!kept.empty()) g_savePresent = 0;
  const std::string text =
      kept.empty() ? std::string("save:セーブデータが壊れています。\nはじめからの進行で始めます。")
                   : FormatMessageText("save:セーブデータが壊れています。\n壊れたファイルを %s として残し、"
                                       "はじめからの進行で始めます。",
                                       kept.c_str());
  LogAndShowText(text.c_str());
}

}  // namespace

void Serialize(Game& game, int32_t mode, SaveLines& file, int32_t key) {
  if (!CheckMode(mode)) return;
  int32_t progress[2] = {game.highestMap, PackBytes(game.enemyKindsMet, kEnemyKindCount)};
  Exchange(mode, file, key, progress, 2);
  Exchange(mode, file, key, g_levelCap, kCharacterCount);
  Exchange(mode, file, key, g_characterJoined, kCharacterCount);
  int32_t classes[kMapCount];
  for (int32_t map = 1; map <= kMapCount; ++map) classes[map - 1] = GetClearingClass(game, map);
  Exchange(mode, file, key, classes, kMapCount);
  Exchange(mode, file, key, game.clearCount, kMapCount);
  if (mode == kSaveModeRead) {
    game.highestMap = progress[0];
    UnpackBytes(progress[1], game.enemyKindsMet, kEnemyKindCount);
    for (int32_t map = 1; map <= kMapCount; ++map) SetClearingClass(game, map, classes[map - 1]);
  }
}

void SerializeItemCounters(int32_t mode, SaveLines& file, int32_t key) {
  if (!CheckMode(mode)) return;
  Exchange(mode, file, key, g_itemState.held, kSavedItemCount);
}

void SerializeStageFlags(int32_t mode, SaveLines& file, int32_t key) {
  if (!CheckMode(mode)) return;
  int32_t flags[2] = {g_progressWord, g_trapCounter};
  Exchange(mode, file, key, flags, 2);
  int32_t bonus = PackBytes(g_bonusUnlocked, kBonusPictureCount);
  Exchange(mode, file, key, &bonus, 1);
  if (mode == kSaveModeRead) {
    g_progressWord = flags[0];
    g_trapCounter = flags[1];
    UnpackBytes(bonus, g_bonusUnlocked, kBonusPictureCount);
  }
}

void SerializeEventFlags(NovelEngine& engine, int32_t mode, SaveLines& file, int32_t key) {
  if (!CheckMode(mode)) return;
  uint32_t ints[kSavedEventInts] = {};
  for (int flag = 0; flag < kNovelEventCount; ++flag) {
    if (engine.eventFlags[flag] != 0) ints[EventInt(flag)] |= 1u << (flag % 32);
  }
  int32_t values[kSavedEventInts];
  for (int j = 0; j < kSavedEventInts; ++j) values[j] = static_cast<int32_t>(ints[j]);
  Exchange(mode, file, key, values, kSavedEventInts);
  if (mode == kSaveModeRead) {
    for (int flag = 0; flag < kNovelEventCount; ++flag) {
      engine.eventFlags[flag] = (static_cast<uint32_t>(values[EventInt(flag)]) >> (flag % 32)) & 1u;
    }
  }
}

void WriteSave() {
  const int32_t key = GetRandom(kSaveKeyRange);
  SaveLines lines;
  lines.text = FormatMessageText("%d\r\n", key);
  Serialize(g_game, kSaveModeWrite, lines, key);
  SerializeItemCounters(kSaveModeWrite, lines, key);
  SerializeStageFlags(kSaveModeWrite, lines, key);
  SerializeEventFlags(g_game.novel, kSaveModeWrite, lines, key);
  if (!ReplaceFileContents(kSaveFilePath, lines.text)) LogAndShowText(kSaveError);
}

bool ReadSave() {
  std::string bytes;
  int32_t key = 0;
  SaveLines lines;
  const SaveRead read = ReadWholeSave(bytes);
  if (read == SaveRead::kNotOpened || read == SaveRead::kNotRead) {
    LogAndShowText(kSaveError);
    return false;
  }
  if (read == SaveRead::kTooLong || !ParseSave(bytes, key, lines)) {
    ReportDamagedSave();
    return false;
  }
  Serialize(g_game, kSaveModeRead, lines, key);
  SerializeItemCounters(kSaveModeRead, lines, key);
  SerializeStageFlags(kSaveModeRead, lines, key);
  SerializeEventFlags(g_game.novel, kSaveModeRead, lines, key);
  return true;
}
