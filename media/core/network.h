// Sockets as network handles (tag 0x30000000, 8192 slots). Their bytes pass through a
// receive ring and a send ring; socket events reach the library as the notification
// message 0x505. Nothing in this system starts the network: the pump's per-pass step
// and the end step return at once, and every handle operation answers -1.
#pragma once

#include <cstdint>

#include "media/core/utils.h"

constexpr int kNetworkHandleTag = 0x30000000;
constexpr int kNetworkHandleCount = 8192;

// Socket events of the notification message.
constexpr int kSocketEventRead = 1;
constexpr int kSocketEventWrite = 2;
constexpr int kSocketEventAccept = 8;
constexpr int kSocketEventConnect = 16;
constexpr int kSocketEventClose = 32;

struct SocketRecord {
  int32_t inUseKind;   // 1 listening, 2 connected
  int32_t checkNumber;
  int32_t socket;
  int32_t connected;
  int32_t error;
  int32_t closedByPeer;
  int32_t readyToSend;
  RingBuffer receive;
  RingBuffer send;
  int32_t pendingReceive;
  int32_t pendingSend;
  int32_t handle;
  ListNode node;  // in the list of open sockets
};

int ProcessNetworkEvents(int serviceSockets);
int EndNetwork();
// Bytes taken into buffer (left in the ring when peek is nonzero), or -1.
int RecvSocket(int handle, void* buffer, int size, int peek);
// 0 once the bytes are queued for sending, or -1.
int SendSocket(int handle, const void* data, int size);
// Accepts a connection waiting on a listening socket: the new handle, or -1.
int AcceptNetWork(int listeningHandle);
int HandleSocketMessage(int event, uintptr_t socket);
int CloseNetworkHandle(int handle);
int DiscardNetworkHandle(int handle);
int LogNetworkError(const char* format, ...) __attribute__((format(printf, 1, 2)));
int IsNetworkStarted();
int GetNetworkHandleCount();
