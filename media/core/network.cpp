/*
 * Keeps up to 8192 open sockets in a slot table and a linked list, each behind a handle that
 * encodes its slot and a check number, and moves their bytes between the sockets and two rings per
 * socket. ProcessNetworkEvents polls every listed socket and turns its readiness into the same
 * events HandleSocketMessage takes, so reads fill the receive ring that RecvSocket empties and
 * write events drain the send ring that SendSocket fills. Closing a handle either gives the socket
 * time to finish its pending work or releases it at once.
 */
#include "media/core/network.h"

#include <cstdarg>
#include <cstring>

#include "media/core/log.h"
#include "media/core/memory.h"
#include "media/core/timing.h"
#include "media/platform/clock.h"
#include "media/platform/socket.h"
#include "media/platform/window.h"

namespace {

int g_networkStarted = 0;            // no start step exists: the network stays off
plat::HWND g_networkWindow = nullptr;
SocketRecord* g_sockets[kNetworkHandleCount] = {};
int g_socketCount = 0;
int g_nextCheck = 1;
ListNode g_openHead = {-1, 0, nullptr, nullptr};
ListNode g_openTail = {-1, 0, nullptr, nullptr};

// Decodes a handle: bits 27 to 30 must hold the tag, the low 16 bits give the slot and bits 16 to
// 26 the check number, which must match the record's so that a handle to a reused slot fails.
// Example: slot 5 with check number 3 is 0x30030005.
SocketRecord* FindRecord(int handle) {
  if (!g_networkStarted || handle < 0) return nullptr;
  if ((handle & 0x78000000) != kNetworkHandleTag) return nullptr;
  const int index = handle & 0xFFFF;
  if (index >= kNetworkHandleCount) return nullptr;
  SocketRecord* record = g_sockets[index];
  if (record == nullptr || ((handle >> 16) & 0x7FF) != record->checkNumber) return nullptr;
  return record;
}

// A linear walk of the open list matching the platform socket id, since socket events carry the
// socket rather than the handle; the two sentinel nodes hold no record and end the walk.
SocketRecord* FindBySocket(uintptr_t socket) {
  for (ListNode* n = g_openHead.next; n != nullptr && n != &g_openTail; n = n->next) {
    auto* record = reinterpret_cast<SocketRecord*>(n->data);
    if (static_cast<uintptr_t>(record->socket) == socket) return record;
  }
  return nullptr;
}

// Appends bytes to a ring that RingBufferReserve has made room in.
void AppendToRing(RingBuffer* ring, const void* data, int n) {
  // The caller must have reserved n bytes first, as nothing here checks capacity; end wraps to 0
  // on reaching capacity.
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (int i = 0; i < n; ++i) {
    ring->data[ring->end] = bytes[i];
    ring->end = (ring->end + 1) % ring->capacity;
  }
  ring->stored += n;
}

// Moves whatever the socket has into the receive ring.
int ReceiveIntoRing(SocketRecord* record) {
  char chunk[4096];
  // Reads 4 KB at a time until the socket reports nothing more (0); a negative result or a failed
  // ring growth marks the record in error, after which RecvSocket and SendSocket refuse it.
  for (;;) {
    const int n = plat::SocketReceive(record->socket, chunk, sizeof chunk);
    if (n < 0) {
      record->error = 1;
      return -1;
    }
    if (n == 0) return 0;
    if (RingBufferReserve(&record->receive, n) != 0) {
      WriteLogFormat("受信データを保存するリングバッファのリサイズに失敗しました(データサイズ %d byte)", n);
      record->error = 1;
      return -1;
    }
    AppendToRing(&record->receive, chunk, n);
  }
}

// Sends from the send ring as far as the socket takes it.
int SendFromRing(SocketRecord* record) {
  char chunk[4096];
  while (record->send.stored > 0) {
    const int n = record->send.stored < static_cast<int>(sizeof chunk) ? record->send.stored
                                                                       : static_cast<int>(sizeof chunk);
    // Peeks up to 4 KB without consuming them, then consumes only what the socket accepted, so
    // bytes it refused stay queued for the next write event.
    RingBufferRead(&record->send, chunk, n, 1);
    const int sent = plat::SocketSend(record->socket, chunk, static_cast<size_t>(n));
    if (sent < 0) {
      record->error = 1;
      return -1;
    }
    // A socket that takes nothing clears readyToSend, so SendSocket only queues until a write
    // event sets it again.
    if (sent == 0) {
      record->readyToSend = 0;
      return 0;
    }
    RingBufferRead(&record->send, chunk, sent, 0);
  }
  return 0;
}

// The record is freed last because its list node and its slot index live inside it.
void ReleaseRecord(SocketRecord* record) {
  plat::SocketClose(record->socket);
  RingBufferFree(&record->receive);
  RingBufferFree(&record->send);
  ListRemove(&record->node);
  g_sockets[record->handle & 0xFFFF] = nullptr;
  QZ_FREE(record);
  --g_socketCount;
}

int CloseRecord(SocketRecord* record, bool givePendingWork) {
  if (givePendingWork) {
    // Gives queued bytes up to one second to go out, then up to one second to take in what is
    // still readable; the unsigned differences stay right across a wrap of the millisecond clock.
    const uint32_t start = plat::TimeGetTime();
    while (record->send.stored > 0 && !record->error && plat::TimeGetTime() - start < 1000) {
      ProcessNetworkEvents(1);
      plat::Sleep(1);
    }
    const uint32_t receiveStart = plat::TimeGetTime();
    while (!record->error && !record->closedByPeer && plat::TimeGetTime() - receiveStart < 1000) {
      if (!(plat::SocketPoll(record->socket) & 1)) break;
      ProcessNetworkEvents(1);
      plat::Sleep(1);
    }
  }
  ReleaseRecord(record);
  return 0;
}

}  // namespace

int IsNetworkStarted() { return g_networkStarted; }
int GetNetworkHandleCount() { return g_socketCount; }

int ProcessNetworkEvents(int serviceSockets) {
  if (!g_networkStarted || g_networkWindow == nullptr) return 0;
  if (serviceSockets == 1) {
    // The next node is taken before handling, and an accepted connection is inserted right after
    // the head, behind the walk, so it is first polled on the next pass.
    for (ListNode* n = g_openHead.next; n != nullptr && n != &g_openTail;) {
      auto* record = reinterpret_cast<SocketRecord*>(n->data);
      n = n->next;
      // Bit 4 puts the record in error; a listening record (kind 1) only accepts on bit 1, while
      // others read on bit 1 and write on bit 2 only when bytes are queued.
      const int ready = plat::SocketPoll(record->socket);
      if (ready & 4) record->error = 1;
      if (record->inUseKind == 1) {
        if (ready & 1) HandleSocketMessage(kSocketEventAccept, static_cast<uintptr_t>(record->socket));
        continue;
      }
      if (ready & 1) HandleSocketMessage(kSocketEventRead, static_cast<uintptr_t>(record->socket));
      if ((ready & 2) && record->send.stored > 0) {
        HandleSocketMessage(kSocketEventWrite, static_cast<uintptr_t>(record->socket));
      }
    }
  }
  // Then every pending message of the network window is dispatched, whether or not sockets were
  // serviced.
  plat::MSG msg;
  while (plat::PeekMessage(msg, g_networkWindow, plat::PM_REMOVE)) plat::DispatchMessage(msg);
  return 0;
}

int EndNetwork() {
  if (!g_networkStarted) return 0;
  WriteLog("ネットワーク関連の終了処理を行います \n");
  for (int i = 0; i < kNetworkHandleCount; ++i) {
    SocketRecord* record = g_sockets[i];
    if (record == nullptr) continue;
    // Connected records (kind 2) get their pending work done first; listening ones are released at
    // once.
    CloseRecord(record, record->inUseKind == 2);
  }
  if (g_networkWindow != nullptr) {
    // The window is asked to close and its queue pumped while it still exists; DestroyWindow
    // follows only if closing did not already destroy it.
    plat::PostMessage(g_networkWindow, plat::WM_CLOSE, 0, 0);
    plat::MSG msg;
    while (plat::IsWindow(g_networkWindow) && plat::PeekMessage(msg, g_networkWindow, plat::PM_REMOVE)) {
      plat::DispatchMessage(msg);
    }
    if (plat::IsWindow(g_networkWindow)) plat::DestroyWindow(g_networkWindow);
    g_networkWindow = nullptr;
  }
  std::memset(g_sockets, 0, sizeof g_sockets);
  g_socketCount = 0;
  g_networkStarted = 0;
  WriteLog("ネットワーク関連の終了処理は完了しました\n");
  return 0;
}

int RecvSocket(int handle, void* buffer, int size, int peek) {
  SocketRecord* record = FindRecord(handle);
  if (record == nullptr) return WriteLog("有効なネットワークハンドルではありません in RecvSocket\n");
  if (record->error) return WriteLog("このネットワークハンドルにはエラーが発生しています in RecvSocket\n");
  if (size < 0) return -1;
  // At most the stored bytes are taken, so a read on an empty ring returns 0 instead of waiting.
  const int n = size < record->receive.stored ? size : record->receive.stored;
  if (RingBufferRead(&record->receive, buffer, n, peek) != 0) return -1;
  return n;
}

int SendSocket(int handle, const void* data, int size) {
  SocketRecord* record = FindRecord(handle);
  if (record == nullptr) return WriteLog("有効なネットワークハンドルではありません in SendSocket\n");
  if (record->error) return WriteLog("このネットワークハンドルにはエラーが発生しています in SendSocket\n");
  if (size < 0 || RingBufferReserve(&record->send, size) != 0) return -1;
  AppendToRing(&record->send, data, size);
  // pendingSend mirrors the bytes still queued; sending starts at once only while the socket is
  // known to be writable.
  record->pendingSend = record->send.stored;
  if (record->readyToSend) SendFromRing(record);
  return 0;
}

int AcceptNetWork(int listeningHandle) {
  SocketRecord* listener = FindRecord(listeningHandle);
  if (listener == nullptr || listener->inUseKind != 1) return -1;
  // A free slot is found before accepting, so with a full table the waiting connection is never
  // accepted.
  int slot = -1;
  for (int i = 0; i < kNetworkHandleCount; ++i) {
    if (g_sockets[i] == nullptr) {
      slot = i;
      break;
    }
  }
  if (slot < 0) return WriteLog("空きソケットデータがなかったので accept を拒否しました \n");
  const int socket = plat::SocketAccept(listener->socket);
  if (socket < 0) return LogNetworkError("acceptに失敗しました");
  auto* record = static_cast<SocketRecord*>(QZ_ALLOC_ZEROED(sizeof(SocketRecord)));
  if (record == nullptr) {
    plat::SocketClose(socket);
    return WriteLog("ソケット用のメモリの確保に失敗しました\n");
  }
  record->inUseKind = 2;
  record->checkNumber = g_nextCheck;
  // Check numbers cycle through 11 bits: after 2047 the counter wraps to 0.
  g_nextCheck = (g_nextCheck + 1) & 0x7FF;
  record->socket = socket;
  record->connected = 1;
  record->readyToSend = 1;
  record->handle = kNetworkHandleTag | (record->checkNumber << 16) | slot;
  // The open list is set up on the first accept.
  if (g_openHead.next == nullptr) ListInit(&g_openHead, &g_openTail);
  ListInsertAfter(&g_openHead, &record->node, record->handle, reinterpret_cast<intptr_t>(record));
  g_sockets[slot] = record;
  ++g_socketCount;
  return record->handle;
}

int HandleSocketMessage(int event, uintptr_t socket) {
  SocketRecord* record = FindBySocket(socket);
  // An unknown socket is logged and answered with 0; every event for a known socket returns 1.
  if (record == nullptr) {
    WriteLog("通信エラー No.1\n");
    return 0;
  }
  switch (event) {
    case kSocketEventRead:
      // pendingReceive is refreshed only when the socket was drained without error.
      if (ReceiveIntoRing(record) == 0) record->pendingReceive = record->receive.stored;
      break;
    case kSocketEventWrite:
      record->readyToSend = 1;
      SendFromRing(record);
      record->pendingSend = record->send.stored;
      break;
    case kSocketEventAccept:
      AcceptNetWork(record->handle);
      break;
    case kSocketEventConnect:
      record->connected = 1;
      record->readyToSend = 1;
      break;
    case kSocketEventClose:
      record->closedByPeer = 1;
      break;
    default:
      break;
  }
  return 1;
}

int CloseNetworkHandle(int handle) {
  SocketRecord* record = FindRecord(handle);
  if (record == nullptr) return -1;
  return CloseRecord(record, true);
}

int DiscardNetworkHandle(int handle) {
  SocketRecord* record = FindRecord(handle);
  if (record == nullptr) return -1;
  return CloseRecord(record, false);
}

int LogNetworkError(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  FormatStringV(text, sizeof text, format, args);
  va_end(args);
  // Appends the socket layer's last error code and always returns -1, so callers can return the
  // result as their own failure.
  WriteLogFormat("ネットワークログ。%s[%d]", text, plat::SocketLastError());
  return -1;
}
