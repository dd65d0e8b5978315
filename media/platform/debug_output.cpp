#include "media/platform/debug_output.h"

#include <unistd.h>

#include <atomic>
#include <string>

#include "media/platform/text.h"

namespace plat {
namespace {
std::atomic<bool> g_enabled{true};
}

void DebugOutput(const char* cp932Text) {
  if (cp932Text == nullptr || !g_enabled.load(std::memory_order_relaxed)) return;
  std::string utf8 = Cp932ToUtf8Lossy(cp932Text);
  const char* p = utf8.data();
  size_t left = utf8.size();
  while (left > 0) {
    ssize_t n = ::write(STDERR_FILENO, p, left);
    if (n <= 0) break;
    p += n;
    left -= static_cast<size_t>(n);
  }
}

void SetDebugOutputEnabled(bool on) { g_enabled.store(on, std::memory_order_relaxed); }

}  // namespace plat
