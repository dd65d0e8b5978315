// The main of the data-file and save fuzz drivers outside the fuzz build: runs the driver
// over every file named on the command line (folders are walked, in name order) and, with
// --mutations N, over N damaged copies of each, damaged where the readers look: digits,
// signs, commas and line ends.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace replay {

// The state starts from a fixed seed and is kept across calls, so the same command line yields the
// same damaged copies on every run; the top 31 bits of the 64-bit state are returned.
inline uint32_t Next() {
  static uint64_t state = 0x9E3779B97F4A7C15ull;
  state = state * 6364136223846793005ull + 1442695040888963407ull;
  return static_cast<uint32_t>(state >> 33);
}

// Makes one to four edits at random places; an empty input comes back unchanged.
inline std::vector<uint8_t> Mutate(const std::vector<uint8_t>& input) {
  std::vector<uint8_t> out = input;
  if (out.empty()) return out;
  static const uint8_t kBytes[] = {0, '\n', '\r', ',', '-', '0', '1', '9', ' ', 0x81, 0x82, 0xFC, 0x80, 'x'};
  const int edits = 1 + static_cast<int>(Next() % 4);
  // The loop stops once the copy is empty, because the next place is taken modulo its size.
  for (int e = 0; e < edits && !out.empty(); ++e) {
    const size_t at = Next() % out.size();
    switch (Next() % 6) {
      case 0: out[at] ^= static_cast<uint8_t>(1u << (Next() % 8)); break;
      case 1: out[at] = kBytes[Next() % sizeof kBytes]; break;
      case 2: out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), kBytes[Next() % sizeof kBytes]); break;
      case 3: out.erase(out.begin() + static_cast<std::ptrdiff_t>(at)); break;
      case 4: out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), 120, 'y'); break;  // a long line
      // Cuts the copy at the place: a copy of 10 bytes with the place at 3 keeps 3 bytes.
      default: out.resize(at); break;
    }
  }
  return out;
}

inline int Main(const char* name, int argc, char** argv) {
  int mutations = 0;
  int runs = 0;
  std::vector<std::filesystem::path> paths;
  for (int i = 1; i < argc; ++i) {
    // A trailing --mutations with no count is read as a file name; a count that atoi cannot read
    // gives 0, so no copies are made.
    if (std::strcmp(argv[i], "--mutations") == 0 && i + 1 < argc) {
      mutations = std::atoi(argv[++i]);
      continue;
    }
    const std::filesystem::path path = std::filesystem::absolute(argv[i]);
    if (!std::filesystem::is_directory(path)) {
      paths.push_back(path);
      continue;
    }
    std::vector<std::filesystem::path> inside;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
      if (entry.is_regular_file()) inside.push_back(entry.path());
    }
    // Sorting makes the run order independent of the order in which the directory iterator returns
    // entries.
    std::sort(inside.begin(), inside.end());
    paths.insert(paths.end(), inside.begin(), inside.end());
  }
  if (paths.empty()) {
    std::fprintf(stderr, "%s: no input files\n", name);
    return 1;
  }
  for (const std::filesystem::path& path : paths) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened ends the whole run with 2, and the files after it are not run.
    if (!in) {
      std::fprintf(stderr, "%s: cannot read %s\n", name, path.c_str());
      return 2;
    }
    const std::vector<uint8_t> input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(input.data(), input.size());
    ++runs;
    for (int m = 0; m < mutations; ++m) {
      // Each copy is damaged from the file's own bytes, not from the copy before it, so the damage
      // does not pile up.
      const std::vector<uint8_t> damaged = Mutate(input);
      LLVMFuzzerTestOneInput(damaged.data(), damaged.size());
      ++runs;
    }
  }
  std::printf("%s: %d inputs run\n", name, runs);
  return 0;
}

}  // namespace replay
