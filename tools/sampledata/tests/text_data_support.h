// What the text-data tests share: one run of the sample-data program into a temporary
// folder, and small readers of what it wrote, written from the file formats the game
// reads (not from the program's sources).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace textdata {

// The game folder the program wrote, made once for the whole test program.
const std::string& GameDir();
// The program's exit status of that run.
int ProgramResult();

std::string ReadFile(const std::string& path);
// The lines of a file whose every line ends in CR LF, without their line ends; answers
// false (and the lines up to the fault) when a CR or an LF stands alone or the last line
// has no end.
bool SplitCrLf(const std::string& bytes, std::vector<std::string>& lines);
// Whether every byte sequence is a code page 932 character.
bool IsCp932(const std::string& bytes);
// The comma-separated fields of a line.
std::vector<std::string> Fields(const std::string& line);

// "data/config.csv" read as the game's config reader walks it.
struct Config {
  std::vector<std::string> lines;
  std::vector<std::string> imageSets, items, classes;
  std::string classHeader, parameterHeader;
  std::vector<std::string> parameters;  // rows 0..26 from the stored position
  std::vector<std::string> objects;     // rows 0..26 of the special-object section
  std::vector<std::string> bosses;      // lines 0..6
  // Line indexes where the three stored positions point.
  size_t parameterStart = 0, objectStart = 0, bossStart = 0;
  bool complete = false;
};
Config ReadConfig();

struct Cell {
  int row, col, a, b, c;
};
// One map of "data/check.csv": its eight sections, each line as (row, column, values).
struct Map {
  std::vector<Cell> cells, pictures, units, enemies, backdrops, marks, objects, bosses;
};
// Maps 1..22 (index 0 is map 1); empty when the file does not parse.
const std::vector<Map>& Maps();

// The state of a special-object row of the config (its last column).
int ObjectRowState(const Config& config, int kind, int subkind);

}  // namespace textdata
