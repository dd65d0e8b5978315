#include "media/platform/path.h"

#include <unistd.h>

#include <cstring>
#include <vector>

#include "media/platform/text.h"

namespace plat {

bool MapPath(const char* windowsPath, std::string& posixPath) {
  posixPath.clear();
  if (windowsPath == nullptr) return false;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(windowsPath);
  std::string cp932;
  bool absolute = false;
  // A drive letter names the one root of the POSIX tree.
  if (((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':') {
    absolute = true;
    p += 2;
  }
  if (*p == '\\' || *p == '/') absolute = true;

  std::vector<std::string> components;
  std::string current;
  while (*p) {
    if (IsSjisLeadByte(*p) && p[1] != 0) {
      current.push_back(static_cast<char>(p[0]));
      current.push_back(static_cast<char>(p[1]));
      p += 2;
      continue;
    }
    if (*p == '\\' || *p == '/') {
      if (!current.empty()) components.push_back(current);
      current.clear();
      ++p;
      continue;
    }
    current.push_back(static_cast<char>(*p));
    ++p;
  }
  if (!current.empty()) components.push_back(current);

  if (absolute) cp932 = "/";
  for (size_t i = 0; i < components.size(); ++i) {
    if (i > 0) cp932.push_back('/');
    cp932 += components[i];
  }
  if (cp932.empty()) cp932 = ".";
  return Cp932ToUtf8(cp932, posixPath);
}

bool GetCurrentDirectoryWin(std::string& out) {
  out.clear();
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return false;
    buffer.resize(buffer.size() * 2);
  }
  std::string cp932;
  if (!Utf8ToCp932(buffer.data(), cp932)) return false;
  out = "Z:";
  for (char c : cp932) out.push_back(c == '/' ? '\\' : c);
  return true;
}

bool SetCurrentDirectoryWin(const char* windowsPath) {
  std::string posix;
  if (!MapPath(windowsPath, posix)) return false;
  return chdir(posix.c_str()) == 0;
}

}  // namespace plat
