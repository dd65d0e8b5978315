// What the game's fuzz drivers that run in a folder of their own share: writing a file
// there, a small picture to stand for a sheet, and a file opener that keeps to the folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "media/qzlib.h"

namespace fuzzfolder {

inline void WriteFile(const std::string& path, const void* data, size_t size) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A 24-bit BMP of the size.
inline std::string Picture(int width, int height) {
  const int row = (width * 3 + 3) & ~3;
  std::string out = "BM";
  auto u16 = [&](uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
  };
  auto u32 = [&](uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  u32(54 + row * height);
  u32(0);
  u32(54);
  u32(40);
  u32(width);
  u32(height);
  u16(1);
  u16(24);
  for (int i = 0; i < 6; ++i) u32(0);
  out.append(static_cast<size_t>(row * height), '\x40');
  return out;
}

// The folder's own files only: relative names without a parent step or a drive.
inline FileHandle GuardedOpen(const char* path, int cacheFlag, int unused, int asyncFlag) {
  const std::string name = path != nullptr ? path : "";
  if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos ||
      name.find("..") != std::string::npos) {
    return 0;
  }
  return GetPlainFileFunctionTable()->open(path, cacheFlag, unused, asyncFlag);
}

}  // namespace fuzzfolder
