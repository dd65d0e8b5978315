// The game's two data files, read through the library's file reader so that an archive
// can stand in for their folder. "data/config.csv" registers the pictures and keeps where
// the sections start that later readers seek to; "data/check.csv" holds every map in
// sequence, each as eight counted sections of cell lines (row first, then column).
#pragma once

#include <cstdint>
#include <string>

#include "media/qzlib.h"

struct FieldGrid;

constexpr char kConfigFilePath[] = "data/config.csv";
constexpr char kMapFilePath[] = "data/check.csv";
// The picture kinds an image-set line may give, each counted by a running index.
constexpr int32_t kImageKindCount = 14;
constexpr int32_t kMapSectionCount = 8;

// Reads one whole line: its first bufferSize - 1 bytes go into the buffer as ReadFileLine
// stores them, the rest of a longer line is passed over, so a long line counts once.
// Answers the stored length, or -1 at the end of the file. `ended` (when given) tells
// whether the line's first part ran up to its CR LF, which an empty line does.
int ReadWholeLine(char* buffer, int bufferSize, FileHandle file, bool* ended = nullptr);
// Reads whole lines through the first empty one, or to the end of the file, and answers
// the position after it; `lines` (when given) gets the number of lines before the empty
// one.
int32_t SkipPastEmptyLine(FileHandle file, int bufferSize, int32_t* lines = nullptr);
// The lines of an open file, for the messages that name a wrong line: the line (counted
// from 1) that holds a position, counted on from the last position asked for, so that a
// reader walking down the file pays for each byte once. The file's own position is left
// where it was.
class LineCounter {
 public:
  explicit LineCounter(FileHandle file) : file_(file) {}
  int32_t LineAt(int32_t position);
  // The line of the next value a format that skips white space would read from the
  // position: that of the first byte after it that is no space, tab, CR or LF. `atEnd`
  // (when given) tells whether the file ends before any such byte.
  int32_t LineOfNextValue(int32_t position, bool* atEnd = nullptr);
  // The line that holds the file's last byte, where a file cut short ends (1 for an empty
  // file).
  int32_t LastLine();

 private:
  FileHandle file_;
  int32_t position_ = 0;
  int32_t line_ = 1;
};

// The second line of a box about a config that ends before one of its sections does: the
// file and the line it ends on.
std::string ConfigEndText(LineCounter& lines);
// Reads all of "data/config.csv": the image sets, the items, the classes, the positions
// of the parameter rows, the special-object rows and the boss lines, the fixed interface
// pictures. The image sets' count is held against the lines that are image sets (a line
// that opens the next section ends them early; image sets past the count are read too),
// and a grid the image table cannot hold is refused; each fault is reported once with
// its line. A file that ends before its last section does is reported once, with the
// section and the line it ends on, and so is the first row of each section after the
// items that lacks values its reader parses; what was read stays. A file whose lines end
// in LF alone is read as the format reads it, and one box names its line ends in place of
// the faults that follow from them.
void ReadConfig();
// Loads map 1..22 of "data/check.csv" into the grid, the unit, enemy, special-object and
// boss lists and the animation lists, with the pictures and the config read anew. An
// enemy of a kind the config's parameter rows do not hold is skipped, reported once with
// the map and its line. A map file whose lines end in LF alone is named once, and again
// by each load that cannot find its map for them.
void LoadMapData(FieldGrid& grid, int32_t map);
// Skips that many maps of the open map file; false when the file ends or breaks first.
bool ReadNameBlocks(FileHandle file, int32_t maps);
