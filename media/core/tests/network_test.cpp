#include "media/core/network.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "media/core/library_state.h"
#include "media/core/log.h"
#include "media/platform/debug_output.h"
#include "testing/temp_dir.h"

namespace {

class NetworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetDebugOutputEnabled(false);
    std::strcpy(g_startDirectory, dir_.WindowsPath().c_str());
    EnableLogOutput(1);
  }
  void TearDown() override {
    g_startDirectory[0] = 0;
    plat::SetDebugOutputEnabled(true);
  }
  std::string Log() { return qztest::ReadWholeFile(dir_.File("Log.txt")); }

  qztest::TempDir dir_;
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
  EXPECT_EQ(LogNetworkError("%s", "x"), -1);
  EXPECT_NE(Log().find("ネットワークログ。x["), std::string::npos);
}

}  // namespace
