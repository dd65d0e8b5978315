// The watch of the X connection, without a display: a write to a connection whose other
// end has closed, as Xlib writes to a server that has gone, fails and lets the program go on
// to say why it ends, instead of ending it by SIGPIPE with nothing said.
#include "media/platform/display_loss.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

volatile sig_atomic_t g_ownHandlerCalls = 0;
void OwnSigpipeHandler(int) { g_ownHandlerCalls = g_ownHandlerCalls + 1; }

// In a child: the disposition the program set (default or its own handler), the watch,
// then a writev to a socket whose other end is closed. Status 3: the write failed with
// EPIPE and the program's own handler, if it had one, stayed and was called.
[[noreturn]] void WriteToAClosedConnection(bool ownHandler) {
  if (ownHandler) {
    struct sigaction own {};
    own.sa_handler = &OwnSigpipeHandler;
    sigemptyset(&own.sa_mask);
    sigaction(SIGPIPE, &own, nullptr);
  }
  plat::WatchX11DisplayConnection();
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) std::_Exit(5);
  close(ends[1]);
  char request[4] = {1, 2, 3, 4};
  iovec piece{request, sizeof request};
  const bool failed = writev(ends[0], &piece, 1) < 0 && errno == EPIPE;
  struct sigaction now {};
  sigaction(SIGPIPE, nullptr, &now);
  const bool kept = !ownHandler || (now.sa_handler == &OwnSigpipeHandler && g_ownHandlerCalls == 1);
  std::_Exit(failed && kept ? 3 : 4);
}

TEST(DisplayLossTest, AWriteToAClosedConnectionFailsInsteadOfEndingTheProgram) {
  GTEST_FLAG_SET(death_test_style, "fast");
  for (const bool ownHandler : {false, true}) {
    SCOPED_TRACE(ownHandler ? "a handler of the program's own" : "the default disposition");
    EXPECT_EXIT(WriteToAClosedConnection(ownHandler), testing::ExitedWithCode(3), "");
  }
}

}  // namespace
