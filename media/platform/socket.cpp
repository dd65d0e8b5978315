/*
 * Wraps POSIX stream-socket calls so that none of them waits. Transfers and accept run
 * non-blocking, and each failure stores errno in a per-thread slot that SocketLastError returns.
 * SocketPoll checks readiness with a zero timeout and reports it as a bit mask.
 */
#include "media/platform/socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace plat {

namespace {
thread_local int t_lastError = 0;

int Result(ssize_t n) {
  if (n >= 0) return static_cast<int>(n);
  t_lastError = errno;
  // A would-block failure returns 0, the same value receive gives when the peer closed. The two
  // cases can be told apart only through SocketLastError, which is set here even for would-block.
  return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
}
}  // namespace

int SocketReceive(int socket, void* buffer, size_t size) {
  return Result(::recv(socket, buffer, size, MSG_DONTWAIT));
}

int SocketSend(int socket, const void* data, size_t size) {
  return Result(::send(socket, data, size, MSG_DONTWAIT | MSG_NOSIGNAL));
}

int SocketAccept(int listeningSocket) {
  const int s = ::accept4(listeningSocket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (s < 0) t_lastError = errno;
  return s;
}

void SocketClose(int socket) {
  if (socket >= 0) ::close(socket);
}

int SocketPoll(int socket) {
  pollfd p{socket, POLLIN | POLLOUT, 0};
  if (::poll(&p, 1, 0) <= 0) return 0;
  int ready = 0;
  if (p.revents & (POLLIN | POLLHUP)) ready |= 1;
  if (p.revents & POLLOUT) ready |= 2;
  if (p.revents & (POLLERR | POLLNVAL)) ready |= 4;
  return ready;
}

int SocketLastError() { return t_lastError; }

}  // namespace plat
