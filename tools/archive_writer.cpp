#include "tools/archive_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>

#include "media/core/archive_format.h"
#include "media/platform/path.h"
#include "media/platform/text.h"

namespace qzarc {
namespace {

// ---------------------------------------------------------------- the LZ encoder

constexpr int kHashBits = 16;
constexpr int kMaxChain = 64;

uint32_t Hash4(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return (v * 2654435761u) >> (32 - kHashBits);
}

int DistanceBytes(uint32_t distance) {
  const uint32_t d = distance - 1;
  return d < 0x100 ? 1 : d < 0x10000 ? 2 : 3;
}

// Bytes of a match token.
int MatchCost(uint32_t length, uint32_t distance) {
  return 2 + (length - kArchiveMinMatch >= 32 ? 1 : 0) + DistanceBytes(distance);
}

class MatchFinder {
 public:
  MatchFinder(const uint8_t* data, size_t size)
      : data_(data), size_(size), head_(size_t{1} << kHashBits, -1), previous_(size, -1) {}

  void Insert(size_t position) {
    if (position + 4 > size_) return;
    const uint32_t h = Hash4(data_ + position);
    previous_[position] = head_[h];
    head_[h] = static_cast<int64_t>(position);
  }

  // The longest match at `position` among recent candidates, nearest first; its length
  // is 0 when none reaches the minimum.
  std::pair<uint32_t, uint32_t> Longest(size_t position) const {
    uint32_t bestLength = 0;
    uint32_t bestDistance = 0;
    if (position + kArchiveMinMatch > size_) return {0, 0};
    const size_t limit = std::min<size_t>(kArchiveMaxMatch, size_ - position);
    int64_t candidate = head_[Hash4(data_ + position)];
    for (int chain = 0; candidate >= 0 && chain < kMaxChain; ++chain) {
      const size_t distance = position - static_cast<size_t>(candidate);
      if (distance > kArchiveMaxDistance) break;
      const uint8_t* a = data_ + candidate;
      const uint8_t* b = data_ + position;
      // Only a candidate that agrees one byte past the best so far can beat it.
      if (a[bestLength] == b[bestLength]) {
        size_t n = 0;
        while (n < limit && a[n] == b[n]) ++n;
        if (n > bestLength) {
          bestLength = static_cast<uint32_t>(n);
          bestDistance = static_cast<uint32_t>(distance);
          if (n == limit) break;
        }
      }
      candidate = previous_[static_cast<size_t>(candidate)];
    }
    if (bestLength < kArchiveMinMatch) return {0, 0};
    return {bestLength, bestDistance};
  }

 private:
  const uint8_t* data_;
  size_t size_;
  std::vector<int64_t> head_;
  std::vector<int64_t> previous_;
};

// Bytes a match saves over the literals it replaces (literal escape bytes take two).
int Gain(const uint8_t* data, size_t position, std::pair<uint32_t, uint32_t> match, uint8_t escape) {
  if (match.first == 0) return 0;
  int literals = 0;
  for (uint32_t i = 0; i < match.first; ++i) literals += data[position + i] == escape ? 2 : 1;
  return literals - MatchCost(match.first, match.second);
}

void PutLiteral(std::vector<uint8_t>& out, uint8_t byte, uint8_t escape) {
  out.push_back(byte);
  if (byte == escape) out.push_back(escape);
}

void PutMatch(std::vector<uint8_t>& out, uint32_t length, uint32_t distance, uint8_t escape) {
  const uint32_t extra = length - kArchiveMinMatch;
  const int distanceBytes = DistanceBytes(distance);
  uint32_t code = static_cast<uint32_t>(distanceBytes - 1);
  if (extra < 32) {
    code |= extra << 3;
  } else {
    code |= ((extra & 31) << 3) | 4;
  }
  // Codes at or above the escape byte are written one higher, so that the escape byte
  // after an escape stays a literal.
  out.push_back(escape);
  out.push_back(static_cast<uint8_t>(code < escape ? code : code + 1));
  if (extra >= 32) out.push_back(static_cast<uint8_t>(extra >> 5));
  const uint32_t d = distance - 1;
  for (int i = 0; i < distanceBytes; ++i) out.push_back(static_cast<uint8_t>(d >> (8 * i)));
}

// ---------------------------------------------------------------- names

bool IsReservedByte(unsigned char c) {
  return c < 0x20 || std::strchr("\\/:*?\"<>|", c) != nullptr;
}

bool CheckName(const std::string& name, std::string& error) {
  if (name.empty() || name == "." || name == "..") {
    error = "a name may not be empty, \".\" or \"..\"";
    return false;
  }
  if (name.size() > kArchiveMaxNameLength) {
    error = "name longer than " + std::to_string(kArchiveMaxNameLength) + " bytes: " + plat::Cp932ToUtf8Lossy(name);
    return false;
  }
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (plat::IsSjisLeadByte(c) && i + 1 < name.size()) {
      ++i;
      continue;
    }
    if (IsReservedByte(c)) {
      error = "reserved character in the name " + plat::Cp932ToUtf8Lossy(name);
      return false;
    }
  }
  return true;
}

std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts;
  std::string current;
  for (size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    if (plat::IsSjisLeadByte(c) && i + 1 < path.size()) {
      current.push_back(path[i]);
      current.push_back(path[++i]);
      continue;
    }
    if (c == '\\' || c == '/') {
      if (!current.empty()) parts.push_back(current);
      current.clear();
      continue;
    }
    current.push_back(path[i]);
  }
  if (!current.empty()) parts.push_back(current);
  return parts;
}

// ---------------------------------------------------------------- layout

struct Placed {
  const ArchiveBuilder::Node* node;
  uint32_t nameOffset = 0;
  uint32_t dataOffset = 0;  // file: from the data area; directory: its record's offset
  uint32_t storedSize = kArchiveStoredPlainly;
};

std::vector<const ArchiveBuilder::Node*> SortedChildren(const ArchiveBuilder::Node& node) {
  std::vector<const ArchiveBuilder::Node*> children;
  for (const auto& child : node.children) children.push_back(&child);
  std::sort(children.begin(), children.end(),
            [](const auto* a, const auto* b) { return a->name < b->name; });
  return children;
}

void Append(std::vector<uint8_t>& out, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  out.insert(out.end(), p, p + size);
}

uint64_t ToFileTime(int64_t seconds, int64_t nanoseconds) {
  const int64_t since1601 = seconds + 11'644'473'600ll;
  if (since1601 < 0) return 0;
  return static_cast<uint64_t>(since1601) * 10'000'000ull + static_cast<uint64_t>(nanoseconds / 100);
}

bool ReadDiskFile(const std::filesystem::path& path, std::string& data) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool AddTree(ArchiveBuilder& builder, const std::filesystem::path& directory, const std::string& prefix,
             std::set<std::pair<dev_t, ino_t>>& ancestors, std::string& error) {
  std::error_code ec;
  std::filesystem::directory_iterator it(directory, ec);
  if (ec) {
    error = "cannot list " + directory.string() + ": " + ec.message();
    return false;
  }
  for (const auto& entry : it) {
    const std::filesystem::path path = entry.path();
    std::string name;
    if (!plat::Utf8ToCp932(path.filename().string(), name)) {
      error = "name without a CP932 form: " + path.string();
      return false;
    }
    struct statx sx;
    if (statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
      error = "cannot read " + path.string();
      return false;
    }
    FileTimes times;
    times.write = ToFileTime(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    times.access = ToFileTime(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
    times.creation = (sx.stx_mask & STATX_BTIME) != 0 ? ToFileTime(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec)
                                                       : times.write;
    const std::string inner = prefix.empty() ? name : prefix + "\\" + name;
    if (S_ISDIR(sx.stx_mode)) {
      const std::pair<dev_t, ino_t> id{makedev(sx.stx_dev_major, sx.stx_dev_minor), sx.stx_ino};
      if (!ancestors.insert(id).second) {
        error = "directory links back into its own tree: " + path.string();
        return false;
      }
      if (!builder.AddDirectory(inner, times, error) || !AddTree(builder, path, inner, ancestors, error)) return false;
      ancestors.erase(id);
    } else if (S_ISREG(sx.stx_mode)) {
      std::string data;
      if (!ReadDiskFile(path, data)) {
        error = "cannot read " + path.string();
        return false;
      }
      if (!builder.AddFile(inner, std::move(data), times, error)) return false;
    } else {
      error = "neither a file nor a directory: " + path.string();
      return false;
    }
  }
  return true;
}

}  // namespace

uint8_t ChooseEscapeByte(const uint8_t* data, size_t size) {
  size_t counts[256] = {};
  for (size_t i = 0; i < size; ++i) ++counts[data[i]];
  return static_cast<uint8_t>(std::min_element(counts, counts + 256) - counts);
}

std::vector<uint8_t> CompressBlock(const void* source, size_t size) {
  const auto* data = static_cast<const uint8_t*>(source);
  const uint8_t escape = ChooseEscapeByte(data, size);
  std::vector<uint8_t> out(kArchiveBlockHeadSize);
  out.reserve(kArchiveBlockHeadSize + size / 2 + 16);
  MatchFinder finder(data, size);
  size_t i = 0;
  // The match found one byte on by the lazy step, when that byte comes next.
  bool haveNext = false;
  std::pair<uint32_t, uint32_t> next;
  while (i < size) {
    const auto match = haveNext ? next : finder.Longest(i);
    haveNext = false;
    const int gain = Gain(data, i, match, escape);
    if (gain > 0 && i + 1 < size) {
      // One step of lazy matching: a better match one byte on wins over this one.
      finder.Insert(i);
      next = finder.Longest(i + 1);
      const int literalCost = data[i] == escape ? 2 : 1;
      if (Gain(data, i + 1, next, escape) - literalCost > gain) {
        // Nothing is inserted before the next round, so its match is this one.
        PutLiteral(out, data[i], escape);
        haveNext = true;
        ++i;
        continue;
      }
      PutMatch(out, match.first, match.second, escape);
      for (size_t k = 1; k < match.first; ++k) finder.Insert(i + k);
      i += match.first;
      continue;
    }
    if (gain > 0) {
      PutMatch(out, match.first, match.second, escape);
      for (size_t k = 0; k < match.first; ++k) finder.Insert(i + k);
      i += match.first;
      continue;
    }
    PutLiteral(out, data[i], escape);
    finder.Insert(i);
    ++i;
  }
  WriteLe32(out.data(), static_cast<uint32_t>(size));
  WriteLe32(out.data() + 4, static_cast<uint32_t>(out.size()));
  out[8] = escape;
  return out;
}

// ---------------------------------------------------------------- the builder

ArchiveBuilder::ArchiveBuilder() { root_.directory = true; }

ArchiveBuilder::Node* ArchiveBuilder::Walk(const std::string& path, bool makeLast, bool lastIsDirectory,
                                           const FileTimes& times, std::string& error) {
  const std::vector<std::string> parts = SplitPath(path);
  if (parts.empty()) {
    error = "empty path";
    return nullptr;
  }
  Node* node = &root_;
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    auto it = std::find_if(node->children.begin(), node->children.end(),
                           [&](const Node& n) { return n.name == parts[i]; });
    if (it != node->children.end()) {
      if (!it->directory && (!last || lastIsDirectory)) {
        error = "a file stands where a directory is wanted: " + plat::Cp932ToUtf8Lossy(path);
        return nullptr;
      }
      if (last && !lastIsDirectory) {
        error = (it->directory ? "a directory stands where a file is wanted: " : "added twice: ") +
                plat::Cp932ToUtf8Lossy(path);
        return nullptr;
      }
      node = &*it;
      continue;
    }
    if (!CheckName(parts[i], error)) return nullptr;
    Node child;
    child.name = parts[i];
    child.directory = !last || lastIsDirectory;
    if (last && makeLast) child.times = times;
    node->children.push_back(std::move(child));
    node = &node->children.back();
  }
  return node;
}

bool ArchiveBuilder::AddFile(const std::string& path, std::string data, const FileTimes& times, std::string& error) {
  Node* node = Walk(path, true, false, times, error);
  if (node == nullptr) return false;
  node->data = std::move(data);
  return true;
}

bool ArchiveBuilder::AddFile(const std::string& path, std::string data) {
  std::string error;
  return AddFile(path, std::move(data), FileTimes{}, error);
}

bool ArchiveBuilder::AddDirectory(const std::string& path, const FileTimes& times, std::string& error) {
  Node* node = Walk(path, true, true, times, error);
  if (node != nullptr) node->times = times;
  return node != nullptr;
}

bool ArchiveBuilder::Build(const PackOptions& options, std::vector<uint8_t>& out, std::string& error) const {
  if (options.version != 1 && options.version != 2 && options.version != 4) {
    error = "version must be 1, 2 or 4";
    return false;
  }
  if (options.compress && options.version < 2) {
    error = "compression needs version 2 or later";
    return false;
  }
  const int codeKind = options.version >= 4 ? ArchiveCodeKindOf(932) : 0;
  const size_t entrySize = options.version >= 2 ? kArchiveEntrySizeV2 : kArchiveEntrySizeV1;
  const size_t headerSize = options.version >= 4 ? kArchiveHeaderSizeV4 : kArchiveHeaderSize;

  // Directories breadth first; the entries of each are consecutive.
  struct Directory {
    const Node* node;
    uint32_t parent;     // record offset
    uint32_t ownEntry;   // offset of its entry in the file table
    uint32_t firstEntry = 0;
    uint32_t count = 0;
  };
  std::vector<Directory> directories{{&root_, kArchiveNoParent, kArchiveNoParent}};
  std::vector<Placed> entries;
  for (size_t d = 0; d < directories.size(); ++d) {
    const std::vector<const Node*> children = SortedChildren(*directories[d].node);
    std::set<std::string> keys;
    directories[d].firstEntry = static_cast<uint32_t>(entries.size() * entrySize);
    directories[d].count = static_cast<uint32_t>(children.size());
    for (const Node* child : children) {
      ArchiveSearchKey key;
      MakeArchiveSearchKey(child->name.c_str(), codeKind, &key);
      if (!keys.insert(std::string(reinterpret_cast<const char*>(key.bytes), key.words * 4u)).second) {
        error = "two names differ only in letter case: " + plat::Cp932ToUtf8Lossy(child->name);
        return false;
      }
      Placed placed;
      placed.node = child;
      if (child->directory) {
        placed.dataOffset = static_cast<uint32_t>(directories.size() * kArchiveDirectorySize);
        directories.push_back({child, static_cast<uint32_t>(d * kArchiveDirectorySize),
                               static_cast<uint32_t>(entries.size() * entrySize)});
      }
      entries.push_back(std::move(placed));
    }
  }

  // The data area, right after the header.
  std::vector<uint8_t> dataArea;
  for (Placed& e : entries) {
    if (e.node->directory) continue;
    const std::string& data = e.node->data;
    if (static_cast<uint64_t>(dataArea.size()) + data.size() >= 0xFFFFFFFFull - headerSize) {
      error = "the archive would reach 4 GB";
      return false;
    }
    e.dataOffset = static_cast<uint32_t>(dataArea.size());
    if (options.compress && !data.empty()) {
      std::vector<uint8_t> block = CompressBlock(data.data(), data.size());
      if (block.size() < data.size()) {
        e.storedSize = static_cast<uint32_t>(block.size());
        Append(dataArea, block.data(), block.size());
        continue;
      }
    }
    Append(dataArea, data.data(), data.size());
  }

  // The table block: names, file table, directory table.
  std::vector<uint8_t> block;
  for (Placed& e : entries) {
    ArchiveSearchKey key;
    MakeArchiveSearchKey(e.node->name.c_str(), codeKind, &key);
    e.nameOffset = static_cast<uint32_t>(block.size());
    uint8_t head[4];
    WriteLe16(head, key.words);
    WriteLe16(head + 2, key.sum);
    Append(block, head, 4);
    Append(block, key.bytes, key.words * 4u);
    Append(block, e.node->name.c_str(), e.node->name.size() + 1);
    block.resize((block.size() + 3) & ~size_t{3}, 0);
  }
  const auto fileTableOffset = static_cast<uint32_t>(block.size());
  for (const Placed& e : entries) {
    uint8_t entry[kArchiveEntrySizeV2] = {};
    WriteLe32(entry, e.nameOffset);
    WriteLe32(entry + 4, e.node->directory ? kArchiveDirectoryAttribute : plat::kFileAttributeNormal);
    WriteLe64(entry + 8, e.node->times.creation);
    WriteLe64(entry + 16, e.node->times.access);
    WriteLe64(entry + 24, e.node->times.write);
    WriteLe32(entry + 32, e.dataOffset);
    WriteLe32(entry + 36, e.node->directory ? 0 : static_cast<uint32_t>(e.node->data.size()));
    WriteLe32(entry + 40, e.storedSize);
    Append(block, entry, entrySize);
  }
  const auto directoryTableOffset = static_cast<uint32_t>(block.size());
  for (const Directory& d : directories) {
    uint8_t record[kArchiveDirectorySize];
    WriteLe32(record, d.ownEntry);
    WriteLe32(record + 4, d.parent);
    WriteLe32(record + 8, d.count);
    WriteLe32(record + 12, d.firstEntry);
    Append(block, record, sizeof record);
  }
  if (static_cast<uint64_t>(headerSize) + dataArea.size() + block.size() > 0xFFFFFFFFull) {
    error = "the archive would reach 4 GB";
    return false;
  }

  uint8_t header[kArchiveHeaderSizeV4] = {};
  WriteLe16(header, kArchiveMagic);
  WriteLe16(header + 2, static_cast<uint16_t>(options.version));
  WriteLe32(header + 4, static_cast<uint32_t>(block.size()));
  WriteLe32(header + 8, static_cast<uint32_t>(headerSize));
  WriteLe32(header + 12, static_cast<uint32_t>(headerSize + dataArea.size()));
  WriteLe32(header + 16, fileTableOffset);
  WriteLe32(header + 20, directoryTableOffset);
  WriteLe32(header + 24, 932);

  out.clear();
  out.reserve(headerSize + dataArea.size() + block.size());
  Append(out, header, headerSize);
  Append(out, dataArea.data(), dataArea.size());
  Append(out, block.data(), block.size());

  uint8_t key[kArchiveKeySize];
  if (options.secondKey) {
    SecondArchiveKey(key);
  } else {
    DeriveArchiveKey(options.keyString.empty() ? nullptr : options.keyString.c_str(), key);
  }
  ApplyArchiveKey(out.data(), out.size(), 0, key);
  return true;
}

bool AddDirectoryTree(ArchiveBuilder& builder, const std::string& posixDirectory, std::string& error) {
  struct stat st;
  if (stat(posixDirectory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = "not a directory: " + posixDirectory;
    return false;
  }
  std::set<std::pair<dev_t, ino_t>> ancestors{{st.st_dev, st.st_ino}};
  return AddTree(builder, posixDirectory, "", ancestors, error);
}

std::string EmbedAsSource(const std::vector<uint8_t>& bytes, const std::string& symbol) {
  std::string s;
  s += "// Generated by qzarc embed; do not edit.\n#include <cstddef>\n\n";
  s += "extern const unsigned char " + symbol + "[];\n";
  s += "extern const std::size_t " + symbol + "Size;\n\n";
  s += "alignas(16) const unsigned char " + symbol + "[] = {";
  static const char kHex[] = "0123456789abcdef";
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % 16 == 0) s += "\n   ";
    s += " 0x";
    s += kHex[bytes[i] >> 4];
    s += kHex[bytes[i] & 15];
    s += ',';
  }
  if (bytes.empty()) s += "0";
  s += "\n};\nconst std::size_t " + symbol + "Size = " + std::to_string(bytes.size()) + ";\n";
  return s;
}

}  // namespace qzarc
