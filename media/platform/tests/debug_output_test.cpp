#include "media/platform/debug_output.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "testing/temp_dir.h"

namespace {

// What DebugOutput writes to stderr with the switch at `value` (null: unset), read back
// from a file that stands in for stderr meanwhile.
std::string WrittenWith(const char* value, bool muted = false) {
  const char* old = std::getenv("QZ_DEBUG_OUTPUT");
  const std::string saved = old != nullptr ? old : "";
  if (value != nullptr) {
    setenv("QZ_DEBUG_OUTPUT", value, 1);
  } else {
    unsetenv("QZ_DEBUG_OUTPUT");
  }
  qztest::TempDir dir;
  const std::string path = dir.File("stderr");
  std::fflush(stderr);
  const int kept = dup(STDERR_FILENO);
  FILE* file = std::fopen(path.c_str(), "wb");
  dup2(fileno(file), STDERR_FILENO);
  plat::SetDebugOutputEnabled(!muted);
  plat::DebugOutput("空き 8543.26MB\n");
  plat::SetDebugOutputEnabled(true);
  dup2(kept, STDERR_FILENO);
  close(kept);
  std::fclose(file);
  if (old != nullptr) {
    setenv("QZ_DEBUG_OUTPUT", saved.c_str(), 1);
  } else {
    unsetenv("QZ_DEBUG_OUTPUT");
  }
  return qztest::ReadWholeFile(path);
}

// The channel reaches the terminal only when the environment asks for it.
TEST(DebugOutputTest, SilentUnlessTheSwitchAsksForIt) {
  EXPECT_EQ(WrittenWith(nullptr), "");
  EXPECT_EQ(WrittenWith(""), "");
  EXPECT_EQ(WrittenWith("0"), "");
  EXPECT_EQ(WrittenWith("1"), "\xE7\xA9\xBA\xE3\x81\x8D 8543.26MB\n");  // in UTF-8
  EXPECT_EQ(WrittenWith("1", true), "");
}

}  // namespace
