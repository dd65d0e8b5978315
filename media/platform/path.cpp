#include "media/platform/path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "media/platform/text.h"

namespace plat {
namespace {

// A Windows-form path split into its root and its components (CP932, never empty).
struct SplitPath {
  bool absolute = false;
  std::vector<std::string> components;
};

SplitPath Split(const char* windowsPath) {
  SplitPath out;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(windowsPath);
  // A drive letter names the one root of the POSIX tree.
  if (((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':') {
    out.absolute = true;
    p += 2;
  }
  if (IsPathSeparator(*p)) out.absolute = true;
  std::string current;
  while (*p) {
    if (IsSjisLeadByte(*p) && p[1] != 0) {
      current.push_back(static_cast<char>(p[0]));
      current.push_back(static_cast<char>(p[1]));
      p += 2;
      continue;
    }
    if (IsPathSeparator(*p)) {
      if (!current.empty()) out.components.push_back(current);
      current.clear();
      ++p;
      continue;
    }
    current.push_back(static_cast<char>(*p));
    ++p;
  }
  if (!current.empty()) out.components.push_back(current);
  return out;
}

std::string FoldAscii(const std::string& s) {
  std::string f = s;
  for (char& c : f) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return f;
}

// ---------------------------------------------------------------- listing cache

struct Listing {
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified{};
  timespec changed{};
  // Read so soon after the directory's last change that a later change could carry the
  // same time stamp: the listing is not trusted again.
  bool racy = true;
  std::unordered_set<std::string> names;
  // ASCII-folded name -> the first entry in byte order with that folded name.
  std::unordered_map<std::string, std::string> folded;
};

constexpr size_t kMaxCachedListings = 512;
// How long after its last change a directory with sub-second time stamps is listed anew
// at every lookup (nanoseconds).
constexpr int64_t kFineStampMargin = 50'000'000;

std::mutex& CacheLock() {
  static auto* m = new std::mutex;
  return *m;
}
std::unordered_map<std::string, Listing>& Listings() {
  static auto* m = new std::unordered_map<std::string, Listing>;
  return *m;
}
PathCacheStats g_stats;

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool ReadListing(const std::string& dir, const struct stat& st, Listing& out) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return false;
  out = Listing{};
  out.device = st.st_dev;
  out.inode = st.st_ino;
  out.modified = st.st_mtim;
  out.changed = st.st_ctim;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string key = FoldAscii(name);
    auto it = out.folded.find(key);
    if (it == out.folded.end() || name < it->second) out.folded[key] = name;
    out.names.insert(std::move(name));
  }
  closedir(d);
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // Any later change of the entries sets the modification time to "now": unless the
  // stored time is already in the past, that change could carry the same stamp. A file
  // system that keeps parts of a second (a stamp with nanoseconds) stamps a change with
  // the kernel's coarse clock, which lags the real time by one scheduler tick (10 ms at
  // most): a listing read well past that tick is safe. Whole-second stamps need the
  // second to be over.
  if (st.st_mtim.tv_nsec != 0) {
    const int64_t sinceChange = (static_cast<int64_t>(now.tv_sec) - st.st_mtim.tv_sec) * 1'000'000'000 +
                                (now.tv_nsec - st.st_mtim.tv_nsec);
    out.racy = sinceChange < kFineStampMargin;
  } else {
    out.racy = now.tv_sec <= st.st_mtim.tv_sec + 1;
  }
  return true;
}

// The name as the original file system opens it: without its trailing spaces and dots. A
// name of nothing else keeps them ("." and ".." among them). Neither byte is ever part of
// a multi-byte character in UTF-8 (nor in CP932).
std::string WithoutTrailingSpacesAndDots(const std::string& name) {
  const size_t last = name.find_last_not_of(" .");
  return last == std::string::npos ? name : name.substr(0, last + 1);
}

// The entry of directory `dir` that `name` (UTF-8) resolves to: the exact name first,
// else the first in byte order among the names equal to it but for ASCII case; then the
// same for the name without its trailing spaces and dots.
bool LookUpEntry(const std::string& dir, const std::string& name, std::string& found) {
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  std::lock_guard<std::mutex> guard(CacheLock());
  ++g_stats.lookups;
  auto& listings = Listings();
  auto it = listings.find(dir);
  const bool fresh = it != listings.end() && !it->second.racy && it->second.device == st.st_dev &&
                     it->second.inode == st.st_ino && SameTime(it->second.modified, st.st_mtim) &&
                     SameTime(it->second.changed, st.st_ctim);
  if (!fresh) {
    Listing listing;
    if (!ReadListing(dir, st, listing)) return false;
    ++g_stats.listingsRead;
    if (it == listings.end() && listings.size() >= kMaxCachedListings) listings.clear();
    it = listings.insert_or_assign(dir, std::move(listing)).first;
  }
  const Listing& l = it->second;
  auto inListing = [&l, &found](const std::string& wanted) {
    if (l.names.count(wanted) != 0) {
      found = wanted;
      return true;
    }
    auto f = l.folded.find(FoldAscii(wanted));
    if (f == l.folded.end()) return false;
    found = f->second;
    return true;
  };
  if (inListing(name)) return true;
  const std::string trimmed = WithoutTrailingSpacesAndDots(name);
  return trimmed != name && inListing(trimmed);
}

void AppendComponent(std::string& path, const std::string& component) {
  if (!path.empty() && path.back() != '/') path.push_back('/');
  path += component;
}

// ---------------------------------------------------------------- directory search

struct FindState {
  std::vector<FindData> matches;
  size_t next = 0;
};

std::mutex& FindLock() {
  static auto* m = new std::mutex;
  return *m;
}
std::unordered_map<intptr_t, std::unique_ptr<FindState>>& Finds() {
  static auto* m = new std::unordered_map<intptr_t, std::unique_ptr<FindState>>;
  return *m;
}
intptr_t g_nextFind = 1;

uint64_t ToFileTime(int64_t seconds, int64_t nanoseconds) {
  // 11644473600 seconds lie between 1601-01-01 and 1970-01-01.
  const int64_t since1601 = seconds + 11'644'473'600ll;
  if (since1601 < 0) return 0;
  return static_cast<uint64_t>(since1601) * 10'000'000ull + static_cast<uint64_t>(nanoseconds / 100);
}

bool Describe(int dirFd, const char* posixName, const std::string& cp932Name, FindData& out) {
  struct statx sx;
  if (statx(dirFd, posixName, AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
    return false;
  }
  std::memset(&out, 0, sizeof out);
  std::memcpy(out.name, cp932Name.c_str(), cp932Name.size() + 1);
  const bool directory = S_ISDIR(sx.stx_mode);
  if (directory) out.attributes |= kFileAttributeDirectory;
  if ((sx.stx_mode & S_IWUSR) == 0) out.attributes |= kFileAttributeReadOnly;
  if (out.attributes == 0) out.attributes = kFileAttributeNormal;
  out.size = directory ? 0 : sx.stx_size;
  out.lastWriteTime = ToFileTime(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
  out.creationTime = (sx.stx_mask & STATX_BTIME) != 0
                         ? ToFileTime(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec)
                         : out.lastWriteTime;
  return true;
}

}  // namespace

bool MapPath(const char* windowsPath, std::string& posixPath) {
  posixPath.clear();
  if (windowsPath == nullptr) return false;
  SplitPath split = Split(windowsPath);
  std::vector<std::string> utf8(split.components.size());
  for (size_t i = 0; i < split.components.size(); ++i) {
    if (!Cp932ToUtf8(split.components[i], utf8[i])) return false;
  }

  std::string exact = split.absolute ? "/" : "";
  for (const std::string& c : utf8) AppendComponent(exact, c);
  if (exact.empty()) exact = ".";
  struct stat st;
  if (utf8.empty() || stat(exact.c_str(), &st) == 0) {
    posixPath = exact;
    return true;
  }

  // Some component is not spelled as on disk: resolve them one at a time.
  std::string resolved = split.absolute ? "/" : "";
  bool resolving = true;
  for (const std::string& c : utf8) {
    std::string name = c;
    if (resolving && c != "." && c != "..") {
      std::string found;
      if (LookUpEntry(resolved.empty() ? std::string(".") : resolved, c, found)) {
        name = found;
      } else {
        resolving = false;  // nothing below a missing entry can exist
      }
    }
    AppendComponent(resolved, name);
  }
  posixPath = resolved;
  return true;
}

PathCacheStats GetPathCacheStats() {
  std::lock_guard<std::mutex> guard(CacheLock());
  return g_stats;
}

void ClearPathCache() {
  std::lock_guard<std::mutex> guard(CacheLock());
  Listings().clear();
  g_stats = PathCacheStats{};
}

bool PosixToWindowsPath(const std::string& posixPath, std::string& out) {
  out.clear();
  std::string cp932;
  if (!Utf8ToCp932(posixPath, cp932)) return false;
  out = "Z:";
  // '/' is never the trail byte of a double-byte character, so every one separates.
  for (char c : cp932) out.push_back(c == '/' ? '\\' : c);
  return true;
}

bool GetCurrentDirectoryWin(std::string& out) {
  out.clear();
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return false;
    buffer.resize(buffer.size() * 2);
  }
  return PosixToWindowsPath(buffer.data(), out);
}

bool SetCurrentDirectoryWin(const char* windowsPath) {
  std::string posix;
  if (!MapPath(windowsPath, posix)) return false;
  return chdir(posix.c_str()) == 0;
}

bool MatchWindowsPattern(const char* name, const char* pattern) {
  if (std::strcmp(pattern, "*.*") == 0) return true;
  const auto* n = reinterpret_cast<const unsigned char*>(name);
  const auto* p = reinterpret_cast<const unsigned char*>(pattern);
  auto charLength = [](const unsigned char* s) { return (IsSjisLeadByte(s[0]) && s[1] != 0) ? 2 : 1; };
  auto fold = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c; };
  const unsigned char* starP = nullptr;  // position after the last '*'
  const unsigned char* starN = nullptr;  // name position that star is tried from
  while (*n != 0) {
    if (*p == '*') {
      while (*p == '*') ++p;
      starP = p;
      starN = n;
      continue;
    }
    const int nl = charLength(n);
    if (*p != 0) {
      const int pl = charLength(p);
      if (*p == '?' && pl == 1) {
        p += 1;
        n += nl;
        continue;
      }
      const bool same = (pl == nl) && (pl == 2 ? (p[0] == n[0] && p[1] == n[1]) : fold(*p) == fold(*n));
      if (same) {
        p += pl;
        n += nl;
        continue;
      }
    }
    if (starP == nullptr) return false;
    // Let the last star take one more character and try again.
    starN += charLength(starN);
    n = starN;
    p = starP;
  }
  while (*p == '*') ++p;
  return *p == 0;
}

intptr_t FindFirstFileWin(const char* pattern, FindData* data) {
  if (pattern == nullptr) return -1;
  // Split at the last separator that is not a trail byte.
  const size_t length = std::strlen(pattern);
  size_t cut = std::string::npos;
  for (size_t i = 0; i < length;) {
    const auto c = static_cast<unsigned char>(pattern[i]);
    if (IsSjisLeadByte(c) && i + 1 < length) {
      i += 2;
      continue;
    }
    if (IsPathSeparator(c) || (c == ':' && i == 1)) cut = i;
    ++i;
  }
  std::string directory;
  std::string namePattern;
  if (cut == std::string::npos) {
    directory = ".";
    namePattern = pattern;
  } else {
    directory.assign(pattern, cut + 1);
    namePattern = pattern + cut + 1;
  }
  if (namePattern.empty()) return -1;

  std::string posixDir;
  if (!MapPath(directory.c_str(), posixDir)) return -1;
  const int dirFd = open(posixDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return -1;
  // The listing owns the descriptor from here on; the entries are described through it.
  DIR* d = fdopendir(dirFd);
  if (d == nullptr) {
    close(dirFd);
    return -1;
  }
  auto state = std::make_unique<FindState>();
  std::vector<std::pair<std::string, std::string>> names = {{".", "."}, {"..", ".."}};  // CP932, POSIX
  while (dirent* e = readdir(d)) {
    std::string posixName = e->d_name;
    if (posixName == "." || posixName == "..") continue;
    std::string cp932;
    if (!Utf8ToCp932(posixName, cp932) || cp932.size() >= sizeof(FindData::name)) continue;
    names.emplace_back(std::move(cp932), std::move(posixName));
  }
  std::sort(names.begin() + 2, names.end());
  for (const auto& [cp932, posixName] : names) {
    if (!MatchWindowsPattern(cp932.c_str(), namePattern.c_str())) continue;
    FindData found;
    if (Describe(dirfd(d), posixName.c_str(), cp932, found)) state->matches.push_back(found);
  }
  closedir(d);
  if (state->matches.empty()) return -1;
  if (data != nullptr) *data = state->matches[0];
  state->next = 1;
  std::lock_guard<std::mutex> guard(FindLock());
  intptr_t handle = g_nextFind++;
  if (g_nextFind < 1) g_nextFind = 1;
  Finds()[handle] = std::move(state);
  return handle;
}

bool FindNextFileWin(intptr_t search, FindData* data) {
  std::lock_guard<std::mutex> guard(FindLock());
  auto it = Finds().find(search);
  if (it == Finds().end()) return false;
  FindState& s = *it->second;
  if (s.next >= s.matches.size()) return false;
  if (data != nullptr) *data = s.matches[s.next];
  ++s.next;
  return true;
}

bool FindCloseWin(intptr_t search) {
  std::lock_guard<std::mutex> guard(FindLock());
  return Finds().erase(search) != 0;
}

}  // namespace plat
