// Test helpers for archives: building them with the archive tool's writer, and reading
// and patching their deciphered bytes to damage them on purpose.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "media/core/archive_format.h"
#include "tools/archive_writer.h"

namespace qztest {

inline std::vector<uint8_t> BuildArchive(const qzarc::ArchiveBuilder& builder, const qzarc::PackOptions& options) {
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(builder.Build(options, out, error)) << error;
  return out;
}

inline std::string AsString(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// An archive's bytes deciphered, with the places of its tables.
class PlainArchive {
 public:
  PlainArchive(const std::vector<uint8_t>& enciphered, const qzarc::PackOptions& options) : bytes_(enciphered) {
    if (options.secondKey) {
      SecondArchiveKey(key_);
    } else {
      DeriveArchiveKey(options.keyString.empty() ? nullptr : options.keyString.c_str(), key_);
    }
    ApplyArchiveKey(bytes_.data(), bytes_.size(), 0, key_);
  }

  uint32_t Get32(size_t offset) const { return ReadLe32(bytes_.data() + offset); }
  void Set32(size_t offset, uint32_t value) { WriteLe32(bytes_.data() + offset, value); }
  void Set16(size_t offset, uint16_t value) { WriteLe16(bytes_.data() + offset, value); }

  size_t TableBlock() const { return Get32(12); }
  uint32_t TableBlockSize() const { return Get32(4); }
  size_t DataArea() const { return Get32(8); }
  size_t EntrySize() const { return ReadLe16(bytes_.data() + 2) >= 2 ? kArchiveEntrySizeV2 : kArchiveEntrySizeV1; }
  // Entry `index` of the file table, and directory record `index` (the root is 0).
  size_t Entry(int index) const { return TableBlock() + Get32(16) + index * EntrySize(); }
  size_t Directory(int index) const { return TableBlock() + Get32(20) + index * kArchiveDirectorySize; }
  // The name record of entry `index`.
  size_t Name(int index) const { return TableBlock() + Get32(Entry(index)); }
  // The stored bytes of file entry `index`.
  size_t Data(int index) const { return DataArea() + Get32(Entry(index) + 32); }

  std::vector<uint8_t>& bytes() { return bytes_; }
  std::vector<uint8_t> Enciphered() const {
    std::vector<uint8_t> out = bytes_;
    ApplyArchiveKey(out.data(), out.size(), 0, key_);
    return out;
  }

 private:
  std::vector<uint8_t> bytes_;
  uint8_t key_[kArchiveKeySize];
};

}  // namespace qztest
