// Stream sockets standing in for the WinSock calls of the library's network handles:
// non-blocking transfers, readiness polling and the last error code.
#pragma once

#include <cstddef>

namespace plat {

// Bytes moved, 0 when the peer closed (receive) or nothing could be moved now, -1 on
// an error.
int SocketReceive(int socket, void* buffer, size_t size);
int SocketSend(int socket, const void* data, size_t size);
// A connection waiting on a listening socket, or -1.
int SocketAccept(int listeningSocket);
void SocketClose(int socket);
// Readiness of a socket: bit 0 readable (or closed by the peer), bit 1 writable,
// bit 2 in error. 0 when nothing is ready.
int SocketPoll(int socket);
// The error code of the last failed call on this thread.
int SocketLastError();

}  // namespace plat
