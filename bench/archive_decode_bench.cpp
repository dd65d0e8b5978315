// The decoder of compressed archive entries (DecodeArchiveBlock), in bytes decoded per
// second, on blocks that the archive tool's compressor makes of two kinds of data: an
// x86 binary (the C++ runtime library, or this program when that is missing) and text
// (this project's own sources). QZ_BENCH_BINARY and QZ_BENCH_TEXT name other files.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media/core/archive_format.h"
#include "tools/archive_writer.h"

namespace {

// Returns an empty vector when the file cannot be opened, so callers cannot tell a missing file
// from an empty one; otherwise the file is appended in 64 KiB reads until fread yields nothing.
std::vector<uint8_t> ReadWhole(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return bytes;
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  return bytes;
}

// The .cpp and .h files under a directory, in name order.
void CollectSources(const std::string& dir, std::vector<std::string>& out) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return;
  std::vector<std::string> names;
  // Skipping every name that starts with a dot leaves out "." and "..", which keeps the recursion
  // from looping back up or into itself.
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  }
  closedir(d);
  // readdir gives no fixed order, so sorting makes the text block, and so its timing, the same
  // from run to run.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = dir + "/" + name;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      CollectSources(path, out);
    } else if (name.size() > 2 && (name.ends_with(".cpp") || name.ends_with(".h"))) {
      out.push_back(path);
    }
  }
}

std::vector<uint8_t> BinaryData() {
  if (const char* path = std::getenv("QZ_BENCH_BINARY")) return ReadWhole(path);
  std::vector<uint8_t> bytes = ReadWhole("/usr/lib/x86_64-linux-gnu/libstdc++.so.6");
  // An empty result, whether the library is missing or unreadable, falls back to the running
  // executable.
  return bytes.empty() ? ReadWhole("/proc/self/exe") : bytes;
}

std::vector<uint8_t> TextData() {
  if (const char* path = std::getenv("QZ_BENCH_TEXT")) return ReadWhole(path);
  std::vector<std::string> files;
  // Files are joined in the sorted, depth-first path order that CollectSources builds.
  CollectSources(std::string(QZ_SOURCE_DIR) + "/media", files);
  std::vector<uint8_t> text;
  for (const std::string& f : files) {
    const std::vector<uint8_t> bytes = ReadWhole(f);
    text.insert(text.end(), bytes.begin(), bytes.end());
  }
  return text;
}

struct Block {
  std::vector<uint8_t> plain;
  std::vector<uint8_t> packed;
};

void Decode(benchmark::State& state, const Block& block) {
  std::vector<uint8_t> out(block.plain.size());
  // Checks one decode before timing: the returned length must equal the plain size and the bytes
  // must match, so a broken decoder is reported instead of timed.
  if (DecodeArchiveBlock(block.packed.data(), block.packed.size(), out.data(), out.size()) !=
          static_cast<int64_t>(block.plain.size()) ||
      out != block.plain) {
    state.SkipWithError("the block does not decode to its data");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(DecodeArchiveBlock(block.packed.data(), block.packed.size(), out.data(), out.size()));
    // Keeps the compiler from dropping repeated decodes into the same unread buffer.
    benchmark::ClobberMemory();
  }
  // For example, 500 iterations of a 4 MB block report 2e9 bytes, so the rate is in decoded bytes
  // per second.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(block.plain.size()));
  state.counters["MB"] = double(block.plain.size()) / 1e6;
  state.counters["ratio"] = double(block.packed.size()) / double(block.plain.size());
}

const bool kRegistered = [] {
  // Static storage lets the captureless registered lambdas reach these blocks after this
  // initialiser returns; reading and compressing happen once, before main, outside any timing.
  static Block binary, text;
  binary.plain = BinaryData();
  text.plain = TextData();
  for (Block* b : {&binary, &text}) b->packed = qzarc::CompressBlock(b->plain.data(), b->plain.size());
  benchmark::RegisterBenchmark("decode/x86_binary", [](benchmark::State& s) { Decode(s, binary); });
  benchmark::RegisterBenchmark("decode/text", [](benchmark::State& s) { Decode(s, text); });
  return true;
}();

}  // namespace
