// The game's text data: "data/config.csv", "data/check.csv", "data/directory.txt" and the
// scenario scripts under "scn/".
//
// The sources are UTF-8 text under tools/sampledata/text: the config's rows without their
// pictures (config.txt; the picture columns come from kConfigPictures), the maps drawn as
// character grids with a legend (maps/), the scenario-name table (directory.txt) and the
// scripts (scn/). The game reads code page 932 with CR LF line ends, so every line is
// converted and written that way.
#pragma once

#include <string>
#include <vector>

namespace sampledata {

// Lines of a source file with its comments (from ';' to the line end) and trailing blanks
// removed; empty lines are kept so that line numbers stay the file's own.
std::vector<std::string> SourceLines(const std::string& utf8);

// The lines of "data/config.csv" (UTF-8) built from config.txt and the picture table.
// Problems are appended to `errors` as "config.txt:<line>: <what>".
std::vector<std::string> BuildConfigLines(const std::string& configSource, std::vector<std::string>& errors);

// The lines of "data/check.csv" (UTF-8): maps 1..22 in order, each the eight counted
// sections. `legend` is the shared legend; `maps[i]` the source of map i + 1.
std::vector<std::string> BuildMapLines(const std::string& legend, const std::vector<std::string>& maps,
                                       std::vector<std::string>& errors);

// Converts, joins with CR LF (the last line ended too) and writes below `gameDir`.
bool WriteCp932Lines(const std::string& gameDir, const std::string& relativePath,
                     const std::vector<std::string>& utf8Lines, std::vector<std::string>& errors);

// Writes the config, the maps, the name table and every script. Answers the number of
// files written; problems go to `errors` (nothing half-written is left unreported).
int WriteTextData(const std::string& gameDir, const std::string& sourceDir, std::vector<std::string>& errors);

}  // namespace sampledata
