// Test helpers: a temporary directory removed at the end of the test, and whole-file
// reads and writes by POSIX path.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qztest {

// A death test runs its child as a fresh run of the program (the "threadsafe" style: a
// forked copy of a process with threads can hang on a lock another thread held), and the
// child builds the test's fixture again. So that what the child writes is seen by the
// parent's checks, a process lists its live directories, in the order they were made, in
// a file named after its process id; the child's n-th directory is its parent's n-th one,
// and the child leaves them for the parent to remove.
namespace temp_dir_detail {

inline std::string TempBase() {
  const char* base = std::getenv("TMPDIR");
  return base && *base ? base : "/tmp";
}

inline std::string ListFile(pid_t pid) { return TempBase() + "/qztest-live-" + std::to_string(pid); }

inline bool InDeathTestChild() {
  static const bool child = [] {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string args((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return args.find("--gtest_internal_run_death_test") != std::string::npos;
  }();
  return child;
}

inline std::vector<std::string> LiveDirs(pid_t pid) {
  std::vector<std::string> dirs;
  std::ifstream in(ListFile(pid));
  for (std::string dir; std::getline(in, dir);)
    if (!dir.empty()) dirs.push_back(dir);
  return dirs;
}

inline void SetLiveDirs(const std::vector<std::string>& dirs) {
  const std::string file = ListFile(::getpid());
  if (dirs.empty()) {
    std::remove(file.c_str());
    return;
  }
  std::ofstream out(file, std::ios::trunc);
  for (const std::string& dir : dirs) out << dir << '\n';
}

}  // namespace temp_dir_detail

class TempDir {
 public:
  TempDir() {
    if (temp_dir_detail::InDeathTestChild()) {
      static size_t taken = 0;
      const std::vector<std::string> parents = temp_dir_detail::LiveDirs(::getppid());
      if (taken < parents.size()) {
        path_ = parents[taken++];
        owned_ = false;
        return;
      }
    }
    std::string pattern = temp_dir_detail::TempBase() + "/qztest-XXXXXX";
    char* made = mkdtemp(pattern.data());
    if (made != nullptr) path_ = made;
    if (!path_.empty() && !temp_dir_detail::InDeathTestChild()) {
      std::vector<std::string> dirs = temp_dir_detail::LiveDirs(::getpid());
      dirs.push_back(path_);
      temp_dir_detail::SetLiveDirs(dirs);
    }
  }
  ~TempDir() {
    if (path_.empty() || !owned_) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    if (temp_dir_detail::InDeathTestChild()) return;
    std::vector<std::string> dirs = temp_dir_detail::LiveDirs(::getpid());
    std::erase(dirs, path_);
    temp_dir_detail::SetLiveDirs(dirs);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // The directory in the library's Windows form ("Z:\tmp\qztest-...").
  std::string WindowsPath() const {
    std::string w = "Z:";
    for (char c : path_) w.push_back(c == '/' ? '\\' : c);
    return w;
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
  bool owned_ = true;
};

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

// Changes the current directory for the scope of a test.
class ScopedCurrentDir {
 public:
  explicit ScopedCurrentDir(const std::string& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~ScopedCurrentDir() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
  }

 private:
  std::filesystem::path old_;
};

}  // namespace qztest
