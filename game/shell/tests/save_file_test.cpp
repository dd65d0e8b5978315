/*
 * Tests that WriteSave and ReadSave carry the whole saved progress through the save file, and that
 * damaged saves are refused. Capture and Apply copy every saved global to and from a Progress
 * value, so a test can compare all of it at once. SetUp snapshots the globals before loading drawn
 * values, and TearDown restores the snapshot so no test leaks progress into the next. SaveText
 * builds save files by hand: a plain key on the first line, then rows of values XORed with that
 * key. That lets a case change a single value or resize a single row and expect a refusal, with
 * the file renamed aside, a message shown and memory left as it was.
 */
#include "game/shell/save_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "game/battle/items.h"
#include "game/shell/game.h"
#include "game/shell/stage_progress.h"
#include "game/shell/tests/support/shell_fixture.h"
#include "media/qzlib.h"

namespace {

using shelltest::TakeBoxes;

// Expected message when the save cannot be opened; both a read with no file and a failed write of
// the temporary file produce it.
constexpr char kSaveError[] = "Message|save:ファイルが開けません";

// The message of a damaged save kept under the name.
std::string DamagedSave(const std::string& kept) {
  // Kept names run "save.broken", then "save.broken.2", "save.broken.3", as
  // EachDamagedSaveKeepsANameOfItsOwn expects.
  return "Message|save:セーブデータが壊れています。\n壊れたファイルを " + kept +
         " として残し、はじめからの進行で始めます。";
}

// Everything the save holds, as memory holds it.
struct Progress {
  int32_t highestMap;
  std::array<uint8_t, kEnemyKindCount> met;
  std::array<int32_t, kCharacterCount> levelCap, joined;
  std::array<int32_t, kMapCount> classes, counts;
  std::array<int32_t, 6> items;
  int32_t progressWord, trapCounter;
  std::array<uint8_t, kBonusPictureCount> bonus;
  std::array<uint8_t, kNovelEventCount> events;
  // The defaulted comparison lets one EXPECT_EQ check every field, so a wrong value on any of the
  // ten lines fails the test.
  bool operator==(const Progress&) const = default;
};

Progress Capture() {
  Progress p{};
  p.highestMap = g_game.highestMap;
  std::copy(std::begin(g_game.enemyKindsMet), std::end(g_game.enemyKindsMet), p.met.begin());
  std::copy(std::begin(g_levelCap), std::end(g_levelCap), p.levelCap.begin());
  std::copy(std::begin(g_characterJoined), std::end(g_characterJoined), p.joined.begin());
  // Classes are read by map number through GetClearingClass, so p.classes[0] holds map 1 and the
  // test never depends on how Game stores them.
  for (int32_t map = 1; map <= kMapCount; ++map) p.classes[map - 1] = GetClearingClass(g_game, map);
  std::copy(std::begin(g_game.clearCount), std::end(g_game.clearCount), p.counts.begin());
  // Only the first six held item counts are part of the save.
  std::copy(g_itemState.held, g_itemState.held + 6, p.items.begin());
  p.progressWord = g_progressWord;
  p.trapCounter = g_trapCounter;
  std::copy(std::begin(g_bonusUnlocked), std::end(g_bonusUnlocked), p.bonus.begin());
  std::copy(std::begin(g_game.novel.eventFlags), std::end(g_game.novel.eventFlags), p.events.begin());
  return p;
}

// Apply is the exact inverse of Capture, field for field, so Apply(Capture()) changes nothing.
void Apply(const Progress& p) {
  g_game.highestMap = p.highestMap;
  std::copy(p.met.begin(), p.met.end(), g_game.enemyKindsMet);
  std::copy(p.levelCap.begin(), p.levelCap.end(), g_levelCap);
  std::copy(p.joined.begin(), p.joined.end(), g_characterJoined);
  for (int32_t map = 1; map <= kMapCount; ++map) SetClearingClass(g_game, map, p.classes[map - 1]);
  std::copy(p.counts.begin(), p.counts.end(), g_game.clearCount);
  std::copy(p.items.begin(), p.items.end(), g_itemState.held);
  g_progressWord = p.progressWord;
  g_trapCounter = p.trapCounter;
  std::copy(p.bonus.begin(), p.bonus.end(), g_bonusUnlocked);
  std::copy(p.events.begin(), p.events.end(), g_game.novel.eventFlags);
}

// Progress drawn within the save's ranges from the library's seeded generator; the
// bytes of met kinds take 0, 1 and 2.
Progress Drawn(uint32_t seed) {
  // GetRandom(n) reaches n itself, since the met bytes reach 2 from GetRandom(2). So highestMap
  // lands in 1..18, level caps in 1..17, joined in 0..1 and classes in 0..5. Each range ends just
  // below a value the damaged-save cases reject: map 19, cap 18, joined 2, class 6.
  SeedRandom(seed);
  Progress p{};
  p.highestMap = 1 + GetRandom(17);
  for (uint8_t& b : p.met) b = static_cast<uint8_t>(GetRandom(2));
  for (int32_t& v : p.levelCap) v = 1 + GetRandom(16);
  for (int32_t& v : p.joined) v = GetRandom(1);
  for (int32_t& v : p.classes) v = GetRandom(5);
  for (int32_t& v : p.counts) v = GetRandom(100000);
  for (int32_t& v : p.items) v = GetRandom(9);
  // Spans negative values too, so the XOR under the key is checked on negative numbers.
  p.progressWord = GetRandom(2000000) - 1000000;
  p.trapCounter = GetRandom(50);
  for (uint8_t& b : p.bonus) b = static_cast<uint8_t>(GetRandom(1));
  for (uint8_t& b : p.events) b = static_cast<uint8_t>(GetRandom(1));
  return p;
}

// A met byte other than 0 reads back as 1.
Progress AsRead(Progress p) {
  // The save keeps met kinds as bits, so a byte of 2 is written as a set bit and comes back as 1.
  // Expectations pass drawn values through this before comparing.
  for (uint8_t& b : p.met) b = b != 0;
  return p;
}

// Splits on CRLF only and drops a last piece with no CRLF after it. A ten-line save ending in CRLF
// gives ten entries, and LF-only text gives none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t begin = 0;
  for (size_t end; (end = text.find("\r\n", begin)) != std::string::npos; begin = end + 2) {
    out.push_back(text.substr(begin, end - begin));
  }
  return out;
}

// A save of these plain values (lines 2..10) under the key, lines ended by `end`.
std::string SaveText(int32_t key, const std::vector<std::vector<int32_t>>& rows, const std::string& end = "\r\n") {
  // The key line is written plain and every value is XORed with it. Under key 17, the value 5 is
  // written as 20 (00101 ^ 10001 = 10100).
  std::string out = std::to_string(key) + end;
  for (const std::vector<int32_t>& row : rows) {
    for (size_t i = 0; i < row.size(); ++i) out += (i ? "," : "") + std::to_string(row[i] ^ key);
    out += end;
  }
  return out;
}

// Lines 2..10 of a valid save, in plain values.
std::vector<std::vector<int32_t>> ValidRows() {
  // Row k is save line k+2. {5, 0x5} is highest map 5 with kinds 0 and 2 met. {0x81} unlocks bonus
  // pictures 0 and 7. In the last row, 1 sets event flag 0 and 1 << 26 in the sixth int sets flag
  // 90 (90 % 32 = 26). FileOfLfLinesReadsAsCrLf checks these values.
  return {
      {5, 0x5},
      {3, 1, 1, 1, 1},
      {1, 0, 1, 0, 0},
      std::vector<int32_t>(kMapCount, 5),
      std::vector<int32_t>(kMapCount, 2),
      {1, 0, 2, 0, 0, 1},
      {-7, 3},
      {0x81},
      {1, 0, 0, 0, 0, 1 << 26},
  };
}

class SaveFileTest : public shelltest::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Snapshot first, so TearDown restores the state from before any drawn values went in.
    saved_ = Capture();
    // Starts every test from drawn, non-default progress, so a read that leaves memory unchanged
    // cannot pass by chance.
    Apply(Drawn(1));
  }
  void TearDown() override {
    Apply(saved_);
    ShellTest::TearDown();
  }
  std::string SaveFile() const { return qztest::ReadWholeFile(dir_.File("save")); }
  void WriteSaveFile(const std::string& bytes) const { qztest::WriteWholeFile(dir_.File("save"), bytes); }

  Progress saved_{};
};

// Forty drawn states, each written and read back.
TEST_F(SaveFileTest, ProgressRoundTripsUnderEveryKey) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    const Progress drawn = Drawn(seed);
    Apply(drawn);
    WriteSave();
    // Memory is overwritten with a different draw before reading, so each field must really come
    // from the file.
    Apply(Drawn(seed + 1000));
    ASSERT_TRUE(ReadSave());
    EXPECT_EQ(Capture(), AsRead(drawn));
  }
  EXPECT_TRUE(TakeBoxes().empty());
  // The write goes through "save.tmp", and a successful save must not leave that file behind.
  EXPECT_FALSE(qztest::FileExists(dir_.File("save.tmp")));
}

TEST_F(SaveFileTest, EachSaveTakesANewKeyAndChangesEveryLine) {
  // The seed makes both keys reproducible. Every one of the ten lines differs between the two
  // writes only if the key changes and the XOR reaches each line.
  SeedRandom(7);
  WriteSave();
  const std::vector<std::string> first = Lines(SaveFile());
  WriteSave();
  const std::vector<std::string> second = Lines(SaveFile());
  ASSERT_EQ(first.size(), 10u);
  ASSERT_EQ(second.size(), 10u);
  ASSERT_NE(first[0], second[0]);
  for (size_t i = 0; i < 10; ++i) EXPECT_NE(first[i], second[i]) << "line " << i + 1;
  const Progress before = Capture();
  ASSERT_TRUE(ReadSave());
  EXPECT_EQ(Capture(), AsRead(before));
}

// Flag f goes into field f / 15 (counting from 0, with the sixth field also taking 90) at bit f %
// 32. Flags 31 and 32 both fall in field 2, at bits 31 and 0; as an int32 that is 0x80000001, or
// -2147483647. Under key 1000, flag 75 is bit 11: 2048 ^ 1000 = 3048.
TEST_F(SaveFileTest, SectionLinesUnderTheKey) {
  struct Case {
    const char* name;
    int32_t key;
    std::vector<int> eventFlags;
    std::string line;  // line 10
  };
  const Case cases[] = {
      {"flags 31 and 32 share int 2", 0, {31, 32}, "0,0,-2147483647,0,0,0"},
      {"the ends of each int", 0, {0, 14, 15, 29, 30, 44, 45, 59, 60, 74},
       "16385,536903680,1073745920,134225920,268436480,0"},
      {"the last int holds sixteen flags", 0, {75, 90}, "0,0,0,0,0,67110912"},
      {"key 1000", 1000, {0, 75}, "1001,1000,1000,1000,1000,3048"},
      {"no flag", 1000, {}, "1000,1000,1000,1000,1000,1000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NovelEngine& engine = g_game.novel;
    std::fill(std::begin(engine.eventFlags), std::end(engine.eventFlags), 0);
    for (int flag : c.eventFlags) engine.eventFlags[flag] = 1;
    SaveLines out;
    SerializeEventFlags(engine, kSaveModeWrite, out, c.key);
    EXPECT_EQ(out.text, c.line + "\r\n");

    // Every flag is set to 1 before reading, so the read must also clear each flag that its line
    // leaves out.
    std::fill(std::begin(engine.eventFlags), std::end(engine.eventFlags), 1);
    SaveLines in;
    in.rows.push_back({});
    // Parses the expected line back into one row for the reader. Running to at == size takes the
    // last field, which has no comma after it.
    for (size_t at = 0, next; at <= c.line.size(); at = next + 1) {
      next = std::min(c.line.find(',', at), c.line.size());
      in.rows.back().push_back(std::stoi(c.line.substr(at, next - at)));
    }
    SerializeEventFlags(engine, kSaveModeRead, in, c.key);
    for (int flag = 0; flag < kNovelEventCount; ++flag) {
      const bool set = std::find(c.eventFlags.begin(), c.eventFlags.end(), flag) != c.eventFlags.end();
      EXPECT_EQ(engine.eventFlags[flag], set ? 1 : 0) << "flag " << flag;
    }
  }

  // A met byte of 2 is a set bit; under key 0 the values stand plain.
  std::fill(std::begin(g_game.enemyKindsMet), std::end(g_game.enemyKindsMet), 0);
  // A met byte of 2 counts as met: kind 3 becomes bit 3, so 8 appears beside highest map 4.
  g_game.enemyKindsMet[3] = 2;
  g_game.highestMap = 4;
  SaveLines out;
  Serialize(g_game, kSaveModeWrite, out, 0);
  EXPECT_EQ(Lines(out.text).at(0), "4,8");
  out.text.clear();
  Serialize(g_game, kSaveModeWrite, out, 1000);
  EXPECT_EQ(Lines(out.text).at(0), "1004,992");  // 4 ^ 1000, 8 ^ 1000
}

TEST_F(SaveFileTest, FileOfLfLinesReadsAsCrLf) {
  // Key 321 with LF-only line ends; the read must split lines the same way as with CRLF.
  WriteSaveFile(SaveText(321, ValidRows(), "\n"));
  ASSERT_TRUE(ReadSave());
  EXPECT_EQ(g_game.highestMap, 5);
  EXPECT_EQ(g_game.enemyKindsMet[0], 1);
  EXPECT_EQ(g_game.enemyKindsMet[1], 0);
  EXPECT_EQ(g_game.enemyKindsMet[2], 1);
  EXPECT_EQ(g_levelCap[0], 3);
  EXPECT_EQ(GetClearingClass(g_game, 22), 5);
  EXPECT_EQ(g_itemState.held[2], 2);
  EXPECT_EQ(g_progressWord, -7);
  EXPECT_EQ(g_trapCounter, 3);
  EXPECT_EQ(g_bonusUnlocked[0], 1);
  EXPECT_EQ(g_bonusUnlocked[7], 1);
  EXPECT_EQ(g_bonusUnlocked[1], 0);
  EXPECT_EQ(g_game.novel.eventFlags[0], 1);
  EXPECT_EQ(g_game.novel.eventFlags[90], 1);
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(SaveFileTest, DamagedOrOutOfRangeSaveIsRefusedKeptAsideAndChangesNothing) {
  // Valid rows with one value changed, or with a line's length changed.
  auto changed = [](size_t line, size_t field, int32_t value) {
    std::vector<std::vector<int32_t>> rows = ValidRows();
    rows[line - 2][field] = value;
    // `line` is the save's line number (2..10); all these variants use key 17.
    return SaveText(17, rows);
  };
  auto resized = [](size_t line, size_t size) {
    std::vector<std::vector<int32_t>> rows = ValidRows();
    rows[line - 2].resize(size);
    return SaveText(17, rows);
  };
  const std::string valid = SaveText(17, ValidRows());
  struct Case {
    const char* name;
    std::string text;  // "(none)": no file
  };
  const Case cases[] = {
      {"highest map 0", changed(2, 0, 0)},
      {"highest map 19", changed(2, 0, 19)},
      {"level cap 0", changed(3, 1, 0)},
      {"level cap 18", changed(3, 4, 18)},
      {"joined 2", changed(4, 2, 2)},
      {"class 6", changed(5, 21, 6)},
      {"class -1", changed(5, 0, -1)},
      {"negative clear count", changed(6, 3, -1)},
      // Counts past what play can reach would wrap at the next win or item use.
      {"clear count past the most", changed(6, 0, kMostCounted + 1)},
      {"clear count at the top of an int", changed(6, 21, INT32_MAX)},
      {"negative item count", changed(7, 5, -1)},
      {"item count past the most", changed(7, 0, kMostItemsOfAKind + 1)},
      {"negative trap counter", changed(8, 1, -1)},
      {"trap counter past the most", changed(8, 1, kMostCounted + 1)},
      {"a value missing", resized(3, 4)},
      {"a value too many", resized(2, 3)},
      {"empty file", ""},
      {"nine lines", valid.substr(0, valid.rfind("\r\n", valid.size() - 3) + 2)},
      {"a word", std::string(valid).replace(valid.find("\r\n") + 2, 1, "x")},
      {"a number past 32 bits", "4294967296" + valid.substr(valid.find("\r\n"))},
      {"a long file", valid + std::string(70000, '0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Progress before = Capture();
    WriteSaveFile(c.text);
    // Set before each read, so the test can see that the refusal clears it.
    g_savePresent = 1;
    EXPECT_FALSE(ReadSave());
    // The damaged file is kept, as it was, under a name the next save does not write.
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{DamagedSave("save.broken")});
    EXPECT_EQ(qztest::ReadWholeFile(dir_.File("save.broken")), c.text);
    EXPECT_FALSE(qztest::FileExists(dir_.File("save")));
    EXPECT_EQ(g_savePresent, 0);
    EXPECT_EQ(Capture(), before);
    // Removing the kept file lets the next case keep its file under the base name again, not a
    // numbered one.
    std::filesystem::remove(dir_.File("save.broken"));
  }
  // No file at all cannot be opened: nothing to keep.
  EXPECT_FALSE(ReadSave());
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{kSaveError});
  // The valid text itself reads, and lines after the tenth are not read.
  WriteSaveFile(valid + "anything\r\n");
  EXPECT_TRUE(ReadSave());
  EXPECT_EQ(g_game.highestMap, 5);
}

// Damaged saves met one after another each keep a name of their own; the save written at
// the next win writes none of them.
TEST_F(SaveFileTest, EachDamagedSaveKeepsANameOfItsOwn) {
  // Each refused read renames its file to the next free kept name, and the content stays byte for
  // byte.
  for (int n = 1; n <= 3; ++n) {
    WriteSaveFile("damaged " + std::to_string(n));
    EXPECT_FALSE(ReadSave());
  }
  EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{DamagedSave("save.broken"), DamagedSave("save.broken.2"),
                                                   DamagedSave("save.broken.3")}));
  // The new save goes to "save" itself, and the kept files keep their contents.
  WriteSave();
  EXPECT_TRUE(ReadSave());
  EXPECT_EQ(qztest::ReadWholeFile(dir_.File("save.broken")), "damaged 1");
  EXPECT_EQ(qztest::ReadWholeFile(dir_.File("save.broken.3")), "damaged 3");
  EXPECT_TRUE(TakeBoxes().empty());
}

// A save may hold each count at its most: the next win and the next pick-up keep it
// there, and the save written after them reads again.
TEST_F(SaveFileTest, CountsAtTheirMostSurviveTheNextWin) {
  std::vector<std::vector<int32_t>> rows = ValidRows();
  rows[4].assign(kMapCount, kMostCounted);
  rows[5].assign(6, kMostItemsOfAKind);
  rows[6][1] = kMostCounted;
  WriteSaveFile(SaveText(999, rows));
  ASSERT_TRUE(ReadSave());
  // Wins on maps already at their most must hold the counts there, or the next read would refuse
  // the save.
  AddClearCount(g_game, 1);
  AddClearCount(g_game, 22);
  EXPECT_EQ(GetClearCount(g_game, 1), kMostCounted);
  WriteSave();
  Apply(Drawn(3));
  ASSERT_TRUE(ReadSave());
  EXPECT_EQ(GetClearCount(g_game, 22), kMostCounted);
  EXPECT_EQ(g_itemState.held[5], kMostItemsOfAKind);
  EXPECT_EQ(g_trapCounter, kMostCounted);
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(SaveFileTest, ModeOtherThanWriteOrReadIsReported) {
  SaveLines lines;
  // Mode 2 and mode -1 neither write nor read: nothing is appended, and each call reports its mode
  // after a newline.
  Serialize(g_game, 2, lines, 5);
  SerializeEventFlags(g_game.novel, -1, lines, 5);
  EXPECT_TRUE(lines.text.empty());
  EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{"Message|error:Serialize\n2", "Message|error:Serialize\n-1"}));
}

TEST_F(SaveFileTest, UnwritableSaveIsReportedAndKeepsTheOldOne) {
  WriteSaveFile("old");
  // A folder where the temporary file would go.
  std::filesystem::create_directory(dir_.File("save.tmp"));
  WriteSave();
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{kSaveError});
  EXPECT_EQ(SaveFile(), "old");
}

}  // namespace
