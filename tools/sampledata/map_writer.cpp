// "data/check.csv" from the map drawings.
//
// A map source is a grid of at most 15 rows of at most 15 characters, one character a
// cell (row = line, column = position in the line; a space is no cell), and a legend
// that says what each character stands for:
//
//   tiles 2                the floor set of the map (the running index of image kind 0)
//   grid
//   ..#.
//   end
//   legend
//   # wall 8 deco 0 2      terrain, then what stands on the cell
//
// Terrain: "floor F" (floor picture F, flag 1), "wall F" (the same picture, blocked:
// flags 3), "chasm" (flag 2 alone: a cell without a floor picture that nothing enters);
// "F/T" takes picture F of floor set T. What stands on it: "deco I F" (a picture of image
// kind 1 on layer 4), "back I F" (kind 4 on layer 1), "mark I F" (kind 5 on layer 4),
// "unit FACING", "enemy KIND FACING", "general KIND FACING" (an enemy that the map lists
// last, which makes it the enemy general), "obj KIND SUBKIND", "boss KIND FACING". The
// cell the unit stands on gets the unit flag (4) besides its terrain's.
// The shared legend (legend.txt) holds the characters every map may use; a map's own
// legend adds to it and overrides it.
//
// Each section lists its cells row by row, except that the general closes the enemy
// section and a princess (boss kind 4) closes the boss section: she takes over the boss
// placed before her.
#include <cstdio>
#include <map>
#include <sstream>

#include "tools/sampledata/text_data.h"

namespace sampledata {
namespace {

enum class What { kDeco, kBack, kMark, kUnit, kEnemy, kGeneral, kObject, kBoss };

struct Thing {
  What what;
  int a = 0, b = 0;
};

struct Entry {
  int tiles = -1;  // -1: the map's floor set
  int frame = 0;
  int flags = 0;
  std::vector<Thing> things;
};

struct Placed {
  int row, col;
  Thing thing;
};

bool ParseInt(const std::string& s, int& v) {
  if (s.empty()) return false;
  size_t used = 0;
  try {
    v = std::stoi(s, &used);
  } catch (...) {
    return false;
  }
  return used == s.size();
}

// "F" or "F/T".
bool ParseFloor(const std::string& s, Entry& e) {
  const size_t slash = s.find('/');
  if (slash == std::string::npos) return ParseInt(s, e.frame);
  return ParseInt(s.substr(0, slash), e.frame) && ParseInt(s.substr(slash + 1), e.tiles);
}

bool ParseEntry(const std::string& rest, Entry& e, std::string& problem) {
  std::istringstream in(rest);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  size_t i = 0;
  if (words.empty()) {
    problem = "no terrain";
    return false;
  }
  if (words[0] == "chasm") {
    e.flags = 2;
    i = 1;
  } else if ((words[0] == "floor" || words[0] == "wall") && words.size() >= 2 && ParseFloor(words[1], e)) {
    e.flags = words[0] == "floor" ? 1 : 3;
    i = 2;
  } else {
    problem = "terrain must be floor F, wall F or chasm";
    return false;
  }
  static const std::map<std::string, std::pair<What, int>> kWords = {
      {"deco", {What::kDeco, 2}},       {"back", {What::kBack, 2}},   {"mark", {What::kMark, 2}},
      {"unit", {What::kUnit, 1}},       {"enemy", {What::kEnemy, 2}}, {"general", {What::kGeneral, 2}},
      {"obj", {What::kObject, 2}},      {"boss", {What::kBoss, 2}}};
  while (i < words.size()) {
    const auto found = kWords.find(words[i]);
    if (found == kWords.end()) {
      problem = "unknown word '" + words[i] + "'";
      return false;
    }
    const size_t numbers = size_t(found->second.second);
    Thing t{found->second.first};
    if (i + numbers >= words.size() || !ParseInt(words[i + 1], t.a) || (numbers == 2 && !ParseInt(words[i + 2], t.b))) {
      problem = "bad numbers after '" + words[i] + "'";
      return false;
    }
    e.things.push_back(t);
    i += numbers + 1;
  }
  return true;
}

void ReadLegend(const std::vector<std::string>& lines, size_t from, std::map<char, Entry>& legend,
                const std::string& file, std::vector<std::string>& errors) {
  for (size_t i = from; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty()) continue;
    Entry e;
    std::string problem;
    if (line.size() < 3 || line[1] != ' ' || !ParseEntry(line.substr(2), e, problem)) {
      errors.push_back(file + ":" + std::to_string(i + 1) + ": " + (problem.empty() ? "bad legend line" : problem));
      continue;
    }
    legend[line[0]] = e;
  }
}

}  // namespace

std::vector<std::string> BuildMapLines(const std::string& legendSource, const std::vector<std::string>& maps,
                                       std::vector<std::string>& errors) {
  std::map<char, Entry> shared;
  ReadLegend(SourceLines(legendSource), 0, shared, "legend.txt", errors);

  std::vector<std::string> out;
  for (size_t m = 0; m < maps.size(); ++m) {
    char name[16];
    std::snprintf(name, sizeof name, "map%02d.txt", int(m + 1));
    const std::string file = name;
    const std::vector<std::string> lines = SourceLines(maps[m]);
    std::map<char, Entry> legend = shared;
    std::vector<std::string> grid;
    int tiles = -1;
    size_t i = 0;
    for (; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      if (line.rfind("tiles ", 0) == 0) {
        if (!ParseInt(line.substr(6), tiles)) errors.push_back(file + ":" + std::to_string(i + 1) + ": bad tiles");
      } else if (line == "grid") {
        for (++i; i < lines.size() && lines[i] != "end"; ++i) grid.push_back(lines[i]);
      } else if (line == "legend") {
        ReadLegend(lines, i + 1, legend, file, errors);
        break;
      } else if (!line.empty()) {
        errors.push_back(file + ":" + std::to_string(i + 1) + ": unexpected line");
      }
    }
    if (tiles < 0 || grid.empty() || grid.size() > 15) {
      errors.push_back(file + ": needs a tiles line and a grid of 1 to 15 rows");
      continue;
    }

    std::vector<std::string> cells;
    std::vector<Placed> things;
    for (size_t r = 0; r < grid.size(); ++r) {
      if (grid[r].size() > 15) errors.push_back(file + ": grid row " + std::to_string(r) + " is wider than 15");
      for (size_t c = 0; c < grid[r].size() && c < 15; ++c) {
        const char ch = grid[r][c];
        if (ch == ' ') continue;
        const auto found = legend.find(ch);
        if (found == legend.end()) {
          errors.push_back(file + ": no legend for '" + std::string(1, ch) + "'");
          continue;
        }
        const Entry& e = found->second;
        // The unit's cell carries the unit flag (4) from the start: the loader places the
        // unit without setting it, and the command menu opens only on a cell that has it.
        int flags = e.flags;
        for (const Thing& t : e.things) flags |= t.what == What::kUnit ? 4 : 0;
        cells.push_back(std::to_string(r) + "," + std::to_string(c) + "," +
                        std::to_string(e.tiles < 0 ? tiles : e.tiles) + "," + std::to_string(e.frame) + "," +
                        std::to_string(flags));
        for (const Thing& t : e.things) things.push_back({int(r), int(c), t});
      }
    }

    auto section = [&](std::initializer_list<What> whats, bool lastKind4) {
      std::vector<std::string> rows, closing;
      for (const Placed& p : things) {
        bool wanted = false;
        for (What w : whats) wanted = wanted || p.thing.what == w;
        if (!wanted) continue;
        std::string row = std::to_string(p.row) + "," + std::to_string(p.col) + "," + std::to_string(p.thing.a);
        if (p.thing.what != What::kUnit) row += "," + std::to_string(p.thing.b);
        const bool last = p.thing.what == What::kGeneral || (lastKind4 && p.thing.a == 4);
        (last ? closing : rows).push_back(row);
      }
      rows.insert(rows.end(), closing.begin(), closing.end());
      return rows;
    };
    const std::vector<std::vector<std::string>> sections = {
        cells,
        section({What::kDeco}, false),
        section({What::kUnit}, false),
        section({What::kEnemy, What::kGeneral}, false),
        section({What::kBack}, false),
        section({What::kMark}, false),
        section({What::kObject}, false),
        section({What::kBoss}, true),
    };
    if (sections[2].size() != 1) errors.push_back(file + ": a map places exactly one unit");
    if (section({What::kGeneral}, false).size() > 1) errors.push_back(file + ": at most one general");
    for (const std::vector<std::string>& s : sections) {
      out.push_back(std::to_string(s.size()));
      out.insert(out.end(), s.begin(), s.end());
    }
  }
  return out;
}

}  // namespace sampledata
