#include "media/platform/debug_output.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "media/platform/text.h"

namespace plat {
namespace {
std::atomic<bool> g_muted{false};

// On its own platform this channel reaches only a debugger; here it reaches the terminal,
// so it stays silent unless the environment asks for it. Read at each call, so that a
// test that sets the switch sees the text at once.
bool Requested() {
  const char* value = std::getenv("QZ_DEBUG_OUTPUT");
  return value != nullptr && value[0] != 0 && std::strcmp(value, "0") != 0;
}
}  // namespace

void DebugOutput(const char* cp932Text) {
  if (cp932Text == nullptr || g_muted.load(std::memory_order_relaxed) || !Requested()) return;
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

void SetDebugOutputEnabled(bool on) { g_muted.store(!on, std::memory_order_relaxed); }

}  // namespace plat
