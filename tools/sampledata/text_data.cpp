/*
 * Reads the UTF-8 sources below `sourceDir` and writes the game's text files below `gameDir`, each
 * line converted to code page 932 and ended with CR LF by WriteCp932Lines. WriteTextData works in
 * a fixed order: the config, then the 22 maps with their legend, then the name table, then every
 * script sorted by path. All steps append to one shared `errors` list. A built file is written
 * only when its builder added no entry to that list, which is found by comparing the list's size
 * before and after the build.
 */
#include "tools/sampledata/text_data.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "media/platform/text.h"

namespace sampledata {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR bytes as they are, so RawLines can strip them. The function answers false
// only when the file cannot be opened.
bool ReadSource(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// The lines of a file as written, without their line ends.
std::vector<std::string> RawLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // For example, "a\r\nb\n" gives {"a", "b"}: a final LF adds no empty last line, because the loop
  // stops once start reaches the size. "a\n\nb" gives {"a", "", "b"}, and empty text gives no
  // lines.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// The scenario-name table: one "<event> <name>" per line for events 0..90, in order.
std::vector<std::string> DirectoryLines(const std::string& source, std::vector<std::string>& errors) {
  std::vector<std::string> names;
  const std::vector<std::string> lines = SourceLines(source);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty()) continue;
    const size_t space = line.find(' ');
    const std::string where = "directory.txt:" + std::to_string(i + 1) + ": ";
    if (space == std::string::npos || line.substr(0, space) != std::to_string(names.size())) {
      errors.push_back(where + "expected event " + std::to_string(names.size()));
      return {};
    }
    // SourceLines has already trimmed trailing blanks, so some non-space character follows the
    // space. Extra spaces are skipped: "3   x.txt" gives "x.txt".
    names.push_back(line.substr(line.find_first_not_of(' ', space)));
  }
  // The names are still returned, but the added error stops WriteTextData from writing the table.
  if (names.size() != 91) errors.push_back("directory.txt: " + std::to_string(names.size()) + " names, not 91");
  return names;
}

}  // namespace

std::vector<std::string> SourceLines(const std::string& utf8) {
  std::vector<std::string> lines = RawLines(utf8);
  for (std::string& line : lines) {
    // A ';' anywhere starts a comment, so a source line built through here cannot carry a ';' in
    // its text.
    const size_t comment = line.find(';');
    if (comment != std::string::npos) line.erase(comment);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
  }
  return lines;
}

bool WriteCp932Lines(const std::string& gameDir, const std::string& relativePath,
                     const std::vector<std::string>& utf8Lines, std::vector<std::string>& errors) {
  std::string bytes;
  for (size_t i = 0; i < utf8Lines.size(); ++i) {
    std::string cp932;
    // The first line that has no code page 932 form stops the whole file, and nothing is written
    // for it.
    if (!plat::Utf8ToCp932(utf8Lines[i], cp932)) {
      errors.push_back(relativePath + ":" + std::to_string(i + 1) + ": text without a code page 932 form");
      return false;
    }
    bytes += cp932;
    bytes += "\r\n";
  }
  const fs::path full = fs::path(gameDir) / relativePath;
  std::error_code ec;
  // A folder failure is held in `ec` and reported together with a failed stream, as a single
  // "cannot write" entry.
  fs::create_directories(full.parent_path(), ec);
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  out.close();
  if (ec || !out) {
    errors.push_back("cannot write " + full.string());
    return false;
  }
  return true;
}

int WriteTextData(const std::string& gameDir, const std::string& sourceDir, std::vector<std::string>& errors) {
  const fs::path src(sourceDir);
  int written = 0;
  auto read = [&](const fs::path& path, std::string& text) {
    if (ReadSource(path, text)) return true;
    errors.push_back("cannot read " + path.string());
    return false;
  };
  auto write = [&](const std::string& path, const std::vector<std::string>& lines) {
    if (WriteCp932Lines(gameDir, path, lines, errors)) ++written;
  };

  std::string text;
  if (read(src / "config.txt", text)) {
    const size_t before = errors.size();
    const std::vector<std::string> lines = BuildConfigLines(text, errors);
    if (errors.size() == before) write("data/config.csv", lines);
  }

  std::string legend;
  std::vector<std::string> maps(22);
  bool mapsRead = read(src / "maps" / "legend.txt", legend);
  for (int m = 1; m <= 22; ++m) {
    char name[16];
    std::snprintf(name, sizeof name, "map%02d.txt", m);
    // The read comes before `&& mapsRead` so that every map is still read and each unreadable one
    // is reported, not only the first.
    mapsRead = read(src / "maps" / name, maps[size_t(m - 1)]) && mapsRead;
  }
  if (mapsRead) {
    const size_t before = errors.size();
    const std::vector<std::string> lines = BuildMapLines(legend, maps, errors);
    if (errors.size() == before) write("data/check.csv", lines);
  }

  if (read(src / "directory.txt", text)) {
    const size_t before = errors.size();
    const std::vector<std::string> names = DirectoryLines(text, errors);
    if (errors.size() == before) write("data/directory.txt", names);
  }

  // Scripts keep their lines as written: the engine itself skips their comments.
  std::vector<fs::path> scripts;
  std::error_code ec;
  // The error_code overload means a missing "scn" folder does not throw: the loop runs zero times
  // and the failure is reported below.
  for (const fs::directory_entry& e : fs::directory_iterator(src / "scn", ec))
    if (e.is_regular_file()) scripts.push_back(e.path());
  if (ec) errors.push_back("cannot list " + (src / "scn").string());
  // Sorting makes the write order, and the order of any errors, the same on every run.
  std::sort(scripts.begin(), scripts.end());
  for (const fs::path& path : scripts)
    if (read(path, text)) write("scn/" + path.filename().string(), RawLines(text));
  // This counts only files written successfully: at most three data files plus one per readable
  // script.
  return written;
}

}  // namespace sampledata
