/*
 * Runs the sample-data program once into a temporary folder and parses what it writes, for the
 * tests. GameDir and ProgramResult both reach TheRun, so the first call of either starts the
 * program and later calls reuse its folder and status. SplitCrLf and Fields underlie the readers.
 * ReadConfig keeps whatever sections it parsed before the layout breaks and sets complete only
 * when all were found. Maps parses check.csv once and caches the result, which is empty if any
 * line breaks its layout.
 */
#include "tools/sampledata/tests/text_data_support.h"

#include <cstdlib>

#include "media/platform/text.h"
#include "testing/temp_dir.h"

namespace textdata {
namespace {

struct Run {
  qztest::TempDir dir;
  int result = -1;
};

// The program runs once, on first use; the folder goes when the test program ends.
Run& TheRun() {
  static Run run;
  // A function-local static runs its initializer once, so the command runs at most once per test
  // program; its output is discarded and result keeps the raw status from std::system.
  static const bool started = [] {
    const std::string command = std::string("'") + SAMPLEDATA_PROGRAM + "' '" + run.dir.File("game") + "' '" +
                                run.dir.File("resources") + "' pictures text > /dev/null";
    run.result = std::system(command.c_str());
    return true;
  }();
  (void)started;
  return run;
}

// Takes one to four digits and no sign: "0123" gives 123, while "12345" and "-1" fail.
bool ParseCount(const std::string& line, int& n) {
  if (line.empty() || line.size() > 4) return false;
  n = 0;
  for (char ch : line) {
    if (ch < '0' || ch > '9') return false;
    n = n * 10 + (ch - '0');
  }
  return true;
}

// A line needs exactly values + 2 fields of one to four characters, each fully parsed by strtol,
// so a sign is allowed. With values 3, "1,2,3,4,-5" fills all five slots.
bool ParseCell(const std::string& line, size_t values, Cell& cell) {
  const std::vector<std::string> f = Fields(line);
  if (f.size() != values + 2) return false;
  int v[5] = {0, 0, 0, 0, 0};
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i].empty() || f[i].size() > 4) return false;
    char* end = nullptr;
    v[i] = int(std::strtol(f[i].c_str(), &end, 10));
    if (*end != '\0') return false;
  }
  cell = {v[0], v[1], v[2], v[3], v[4]};
  return true;
}

}  // namespace

const std::string& GameDir() {
  static const std::string dir = TheRun().dir.File("game");
  return dir;
}

int ProgramResult() {
  GameDir();
  return TheRun().result;
}

std::string ReadFile(const std::string& path) { return qztest::ReadWholeFile(path); }

// Every line must end in CR LF, so a last line without it fails. "\r\n" gives an empty line, and a
// stray CR inside a line also fails. Lines before a failure stay in lines.
bool SplitCrLf(const std::string& bytes, std::vector<std::string>& lines) {
  lines.clear();
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t lf = bytes.find('\n', start);
    if (lf == std::string::npos || lf == start || bytes[lf - 1] != '\r') return false;
    const std::string line = bytes.substr(start, lf - 1 - start);
    if (line.find('\r') != std::string::npos) return false;
    lines.push_back(line);
    start = lf + 1;
  }
  return true;
}

bool IsCp932(const std::string& bytes) {
  std::string utf8;
  return plat::Cp932ToUtf8(bytes, utf8);
}

// Always gives at least one field: "" gives {""} and "a,,b" gives {"a", "", "b"}.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> f;
  size_t start = 0;
  while (true) {
    const size_t comma = line.find(',', start);
    f.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return f;
    start = comma + 1;
  }
}

Config ReadConfig() {
  Config c;
  if (!SplitCrLf(ReadFile(GameDir() + "/data/config.csv"), c.lines) || c.lines.empty()) return c;
  const std::vector<std::string>& l = c.lines;
  // Image sets: the count and the first set share the first line.
  const size_t comma = l[0].find(',');
  int n = 0;
  if (comma == std::string::npos || !ParseCount(l[0].substr(0, comma), n)) return c;
  size_t i = 0;
  for (int k = 0; k < n && i < l.size(); ++k, ++i) c.imageSets.push_back(k == 0 ? l[0].substr(comma + 1) : l[i]);
  // Items likewise.
  if (i >= l.size()) return c;
  const size_t itemComma = l[i].find(',');
  if (itemComma == std::string::npos || !ParseCount(l[i].substr(0, itemComma), n)) return c;
  for (int k = 0; k < n && i < l.size(); ++k, ++i) c.items.push_back(k == 0 ? l[i].substr(itemComma + 1) : l[i]);
  // The class reader drops a line, reads five; the config reader skips one more.
  if (i + 7 > l.size()) return c;
  c.classHeader = l[i++];
  for (int k = 0; k < 5; ++k) c.classes.push_back(l[i++]);
  c.parameterHeader = l[i++];
  c.parameterStart = i;
  // The special-object rows start after the first empty line, the boss lines after the next.
  while (i < l.size() && !l[i].empty()) c.parameters.push_back(l[i++]);
  if (i >= l.size()) return c;
  // The object rows begin just past the empty line.
  c.objectStart = ++i;
  while (i < l.size() && !l[i].empty()) c.objects.push_back(l[i++]);
  if (i >= l.size()) return c;
  c.bossStart = ++i;
  while (i < l.size()) c.bosses.push_back(l[i++]);
  c.complete = true;
  return c;
}

const std::vector<Map>& Maps() {
  static const std::vector<Map> maps = [] {
    std::vector<Map> out;
    std::vector<std::string> lines;
    if (!SplitCrLf(ReadFile(GameDir() + "/data/check.csv"), lines)) return out;
    // Each section's cell lines have two more fields than its entry here.
    static const size_t kValues[8] = {3, 2, 1, 2, 2, 2, 2, 2};
    size_t i = 0;
    for (int m = 0; m < 22; ++m) {
      Map map;
      std::vector<Cell>* sections[8] = {&map.cells,     &map.pictures, &map.units,   &map.enemies,
                                        &map.backdrops, &map.marks,    &map.objects, &map.bosses};
      for (int s = 0; s < 8; ++s) {
        int count = 0;
        // The count is checked against the remaining lines before any cell is read.
        if (i >= lines.size() || !ParseCount(lines[i++], count) || i + size_t(count) > lines.size()) {
          return std::vector<Map>();
        }
        for (int k = 0; k < count; ++k) {
          Cell cell{};
          if (!ParseCell(lines[i++], kValues[s], cell)) return std::vector<Map>();
          sections[s]->push_back(cell);
        }
      }
      out.push_back(std::move(map));
    }
    // Lines left over after the 22 maps make the whole result empty.
    if (i != lines.size()) return std::vector<Map>();
    return out;
  }();
  return maps;
}

// Kind 3 with subkind 2 reads row 9. The result is the integer in the row's last field, or -1 for
// an unknown kind or a row past the end.
int ObjectRowState(const Config& config, int kind, int subkind) {
  int row = -1;
  switch (kind) {
    case 1: row = 1; break;
    case 2: row = 2 + subkind; break;
    case 3: row = 7 + subkind; break;
    case 4: row = 16; break;
    case 5: row = 17; break;
    case 6: row = 18 + subkind; break;
  }
  if (row < 0 || size_t(row) >= config.objects.size()) return -1;
  const std::vector<std::string> f = Fields(config.objects[size_t(row)]);
  return std::atoi(f.back().c_str());
}

}  // namespace textdata
