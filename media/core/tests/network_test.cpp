/*
 * Checks the network layer while it has not been started. The event pump and the end step return 0
 * and log nothing. Every handle operation on any handle returns -1 and logs an invalid-handle line
 * naming the function. A socket notification for an unknown socket still returns 0 but logs
 * communication error No.1.
 */
#include "media/core/network.h"

#include <gtest/gtest.h>

#include <string>

#include "media/core/log.h"
#include "testing/log_capture.h"

namespace {

class NetworkTest : public ::testing::Test {
 protected:
  std::string Log() { return log_.Contents(); }

  qztest::ScopedLogCapture log_;
};

TEST_F(NetworkTest, WithTheNetworkOffThePumpAndEndStepsTouchNothing) {
  EXPECT_EQ(IsNetworkStarted(), 0);
  EXPECT_EQ(ProcessNetworkEvents(1), 0);
  EXPECT_EQ(ProcessNetworkEvents(0), 0);
  EXPECT_EQ(EndNetwork(), 0);
  EXPECT_EQ(GetNetworkHandleCount(), 0);
  EXPECT_EQ(Log(), "");
}

TEST_F(NetworkTest, EveryHandleOperationAnswersMinusOne) {
  char buffer[4] = {};
  // The handle table is expected to hold 8192 entries, so tag|8192 is one past it. Even in-range
  // values fail because nothing is open.
  const int handles[] = {-1, 0, kNetworkHandleTag, kNetworkHandleTag | 8191,
                         kNetworkHandleTag | 8192,  // one past the table
                         kNetworkHandleTag | (5 << 16) | 3, 0x08000000 | 3};
  for (int handle : handles) {
    SCOPED_TRACE(handle);
    EXPECT_EQ(RecvSocket(handle, buffer, 4, 0), -1);
    EXPECT_EQ(SendSocket(handle, buffer, 4), -1);
    EXPECT_EQ(CloseNetworkHandle(handle), -1);
    EXPECT_EQ(DiscardNetworkHandle(handle), -1);
    EXPECT_EQ(AcceptNetWork(handle), -1);
  }
  const std::string log = Log();
  EXPECT_NE(log.find("有効なネットワークハンドルではありません in RecvSocket\r\n"), std::string::npos);
  EXPECT_NE(log.find("有効なネットワークハンドルではありません in SendSocket\r\n"), std::string::npos);
}

TEST_F(NetworkTest, NotificationForAnUnknownSocketIsACommunicationError) {
  EXPECT_EQ(HandleSocketMessage(kSocketEventRead, 12345), 0);
  EXPECT_NE(Log().find("通信エラー No.1\r\n"), std::string::npos);
  // LogNetworkError returns -1 after writing its line.
  EXPECT_EQ(LogNetworkError("%s", "x"), -1);
  EXPECT_NE(Log().find("ネットワークログ。x["), std::string::npos);
}

}  // namespace
