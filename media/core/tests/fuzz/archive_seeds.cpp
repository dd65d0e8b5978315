// Writes the archive driver's seeds into the folder named on the command line: one small
// tree packed in every version, compressed or not, with a key string and under the
// second key; the key-less archives once more deciphered (the driver enciphers its input
// for one of its passes, so a fuzzer's changes to these land on the fields as they are);
// single compressed blocks; and a file that is no archive.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "media/core/archive_format.h"
#include "tools/archive_writer.h"

namespace {

bool Write(const std::filesystem::path& path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(data), std::streamsize(size));
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root(argv[1]);
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root);

  std::string rows;
  for (int i = 1; i <= 200; ++i) {
    rows += "row " + std::to_string(i % 13) + ",value " + std::to_string(i % 7) + "\r\n";
  }
  std::string noise;
  uint32_t state = 0x2545F491u;
  for (int i = 0; i < 700; ++i) {
    state = state * 1664525u + 1013904223u;
    noise.push_back(char(state >> 24));
  }
  qzarc::ArchiveBuilder tree;
  std::string error;
  // The last name is a CP932 character whose second byte is a backslash.
  const bool built = tree.AddFile("data\\rows.csv", rows) && tree.AddFile("Img\\a.png", "png") &&
                     tree.AddFile("Img\\Sub\\empty.bin", "") && tree.AddFile("Img\\Sub\\noise.bin", noise) &&
                     tree.AddFile("Img\\\x95\x5C.txt", "\x95\x5C\x82\xCC\x96\xBC\x91\x4F");
  if (!built) {
    std::fprintf(stderr, "archive_seeds: cannot build the tree\n");
    return 1;
  }

  struct Variant {
    const char* name;
    qzarc::PackOptions options;
    bool plainCopy;
  };
  const Variant variants[] = {
      {"v1.QZA", {1, false, "", false}, true},        {"v2.QZA", {2, false, "", false}, true},
      {"v2c.QZA", {2, true, "", false}, true},        {"v4c.QZA", {4, true, "", false}, true},
      {"keyed.QZA", {4, true, "fuzzkey", false}, false}, {"second.QZA", {4, true, "", true}, false},
  };
  uint8_t key[kArchiveKeySize];
  DeriveArchiveKey(nullptr, key);
  for (const Variant& v : variants) {
    std::vector<uint8_t> archive;
    if (!tree.Build(v.options, archive, error)) {
      std::fprintf(stderr, "archive_seeds: %s: %s\n", v.name, error.c_str());
      return 1;
    }
    if (!Write(root / v.name, archive.data(), archive.size())) return 1;
    if (v.plainCopy) {
      ApplyArchiveKey(archive.data(), archive.size(), 0, key);
      if (!Write(root / (std::string(v.name) + ".plain"), archive.data(), archive.size())) return 1;
    }
  }
  for (const auto& [name, data] : {std::pair<const char*, const std::string&>{"rows.block", rows},
                                   std::pair<const char*, const std::string&>{"noise.block", noise}}) {
    const std::vector<uint8_t> block = qzarc::CompressBlock(data.data(), data.size());
    if (!Write(root / name, block.data(), block.size())) return 1;
  }
  const char plain[] = "QZ not an archive";
  if (!Write(root / "plain.txt", plain, sizeof plain - 1)) return 1;
  return 0;
}
