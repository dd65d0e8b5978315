// "data/config.csv" from config.txt and the picture table.
//
// The file is laid out in the order the game's config reader walks it:
//   the image sets, the count on the first set's own line;
//   the items, the count on the first item's own line, one item a line;
//   a header line that the class reader drops, then the five classes;
//   a header line skipped before the enemy parameter rows, the 27 rows, an empty line;
//   the 27 special-object rows, an empty line;
//   the seven boss lines.
// The picture columns of the image sets, the items and the classes come from
// kConfigPictures; config.txt holds everything else.
#include <algorithm>
#include <map>

#include "tools/sampledata/picture_table.h"
#include "tools/sampledata/text_data.h"

namespace sampledata {
namespace {

struct Section {
  std::vector<std::string> rows;
  std::vector<int> lineNumbers;
};

int CountFields(const std::string& row) { return int(std::count(row.begin(), row.end(), ',')) + 1; }

}  // namespace

std::vector<std::string> BuildConfigLines(const std::string& configSource, std::vector<std::string>& errors) {
  std::map<std::string, Section> sections;
  std::string current;
  const std::vector<std::string> lines = SourceLines(configSource);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty()) continue;
    if (line.front() == '[' && line.back() == ']') {
      current = line.substr(1, line.size() - 2);
      continue;
    }
    if (current.empty()) {
      errors.push_back("config.txt:" + std::to_string(i + 1) + ": a row before the first section");
      continue;
    }
    sections[current].rows.push_back(line);
    sections[current].lineNumbers.push_back(int(i + 1));
  }

  // Each section with its row count and the number of comma-separated fields of a row
  // (the boss section's line 5 is the dragon's longer line).
  struct Shape {
    const char* name;
    size_t rows;
    int fields;
  };
  static constexpr Shape kShapes[] = {{"items", 7, 1},         {"class-header", 1, 0}, {"classes", 5, 9},
                                      {"enemy-header", 1, 0},  {"enemies", 27, 9},    {"objects", 27, 6},
                                      {"bosses", 7, 7}};
  bool shapeOk = true;
  for (const Shape& s : kShapes) {
    const Section& sec = sections[s.name];
    if (sec.rows.size() != s.rows) {
      errors.push_back(std::string("config.txt: section [") + s.name + "] holds " + std::to_string(sec.rows.size()) +
                       " rows, not " + std::to_string(s.rows));
      shapeOk = false;
      continue;
    }
    for (size_t r = 0; r < sec.rows.size(); ++r) {
      const int want = std::string(s.name) == "bosses" && r == 5 ? 11 : s.fields;
      if (want != 0 && CountFields(sec.rows[r]) != want) {
        errors.push_back("config.txt:" + std::to_string(sec.lineNumbers[r]) + ": " + std::to_string(want) +
                         " fields expected");
        shapeOk = false;
      }
    }
  }
  if (!shapeOk) return {};

  std::vector<std::string> out;
  std::vector<const ConfigPicture*> sets, items(7, nullptr), classes(5, nullptr);
  for (const ConfigPicture& p : kConfigPictures) {
    if (p.section == ConfigSection::kImageSet) sets.push_back(&p);
    if (p.section == ConfigSection::kItem && p.slot >= 0 && p.slot < 7) items[size_t(p.slot)] = &p;
    if (p.section == ConfigSection::kUnitClass && p.slot >= 0 && p.slot < 5) classes[size_t(p.slot)] = &p;
  }
  for (size_t i = 0; i < sets.size(); ++i) {
    const ConfigPicture& p = *sets[i];
    std::string row = std::string(p.file) + "," + std::to_string(p.xDivisions) + "," + std::to_string(p.yDivisions) +
                      "," + std::to_string(p.kind);
    out.push_back(i == 0 ? std::to_string(sets.size()) + "," + row : row);
  }

  const Section& itemRows = sections["items"];
  for (size_t i = 0; i < 7; ++i) {
    if (items[i] == nullptr) {
      errors.push_back("picture table: no picture for item " + std::to_string(i));
      return {};
    }
    const ConfigPicture& p = *items[i];
    std::string row = itemRows.rows[i] + "," + std::to_string(i) + "," + p.file + "," + std::to_string(p.xDivisions) +
                      "," + std::to_string(p.yDivisions) + "," + std::to_string(p.slot);
    out.push_back(i == 0 ? "7," + row : row);
  }

  out.push_back(sections["class-header"].rows[0]);
  const Section& classRows = sections["classes"];
  for (size_t i = 0; i < 5; ++i) {
    if (classes[i] == nullptr) {
      errors.push_back("picture table: no picture for class " + std::to_string(i));
      return {};
    }
    const std::string& row = classRows.rows[i];
    const size_t comma = row.find(',');
    const ConfigPicture& p = *classes[i];
    out.push_back(row.substr(0, comma) + "," + p.file + "," + std::to_string(p.xDivisions) + "," +
                  std::to_string(p.yDivisions) + row.substr(comma));
  }

  out.push_back(sections["enemy-header"].rows[0]);
  for (const std::string& row : sections["enemies"].rows) out.push_back(row);
  out.push_back("");
  for (const std::string& row : sections["objects"].rows) out.push_back(row);
  out.push_back("");
  for (const std::string& row : sections["bosses"].rows) out.push_back(row);
  return out;
}

}  // namespace sampledata
