// Writing archive files: the LZ encoder and the packer of a directory tree.
//
// The packer lays an archive out as its reader expects it (media/core/archive_format.h):
// the header, the data area, then the table block (names, file table, directory table).
// Entries of a directory are sorted by their names' bytes; directories are laid out
// breadth first, the root's record first. The first word of a directory record, which
// the reader ignores, holds the offset of the directory's own entry in the file table
// (0xFFFFFFFF for the root). Files get the attribute 0x80, directories 0x10.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qzarc {

// The escape byte of a block: the least frequent byte of the data (the lowest such).
uint8_t ChooseEscapeByte(const uint8_t* data, size_t size);
// Compresses data (below 4 GB) into one block: u32 decoded size, u32 encoded size, the
// escape byte and the tokens.
std::vector<uint8_t> CompressBlock(const void* data, size_t size);

struct PackOptions {
  int version = 4;         // 1, 2 or 4
  bool compress = false;   // compress files where it saves bytes (version 2 and later)
  std::string keyString;   // empty: no key string
  bool secondKey = false;  // encipher under the second fixed key instead
};

// File times in 100-ns units since 1601-01-01 UTC.
struct FileTimes {
  uint64_t creation = 0;
  uint64_t access = 0;
  uint64_t write = 0;
};

// An archive's tree built in memory. Paths and names are CP932, separated by '\' or '/'.
class ArchiveBuilder {
 public:
  ArchiveBuilder();
  // Adds a file; the directories on its way are made. False (with the reason) when the
  // path is empty or runs into a file, or the file exists already.
  bool AddFile(const std::string& path, std::string data, const FileTimes& times, std::string& error);
  bool AddFile(const std::string& path, std::string data);
  // Adds a directory (and those on its way); an existing directory is kept.
  bool AddDirectory(const std::string& path, const FileTimes& times, std::string& error);
  // Lays out and enciphers the archive. False when a name cannot be stored (reserved
  // characters, too long, two names of a directory equal but for letter case), when
  // compression is asked of version 1, or when the archive would reach 4 GB.
  bool Build(const PackOptions& options, std::vector<uint8_t>& out, std::string& error) const;

  struct Node {
    std::string name;
    bool directory = false;
    std::string data;
    FileTimes times;
    std::vector<Node> children;
  };

 private:
  Node* Walk(const std::string& path, bool makeLast, bool lastIsDirectory, const FileTimes& times,
             std::string& error);
  Node root_;
};

// Adds everything below a directory of the disk (a POSIX path; names are converted to
// CP932). Symbolic links are followed; a directory that links back into its own tree is
// refused.
bool AddDirectoryTree(ArchiveBuilder& builder, const std::string& posixDirectory, std::string& error);

// The source text of a C++ file that defines `symbol` (an array of unsigned char) and
// `symbol`Size (a std::size_t) holding the bytes.
std::string EmbedAsSource(const std::vector<uint8_t>& bytes, const std::string& symbol);

}  // namespace qzarc
