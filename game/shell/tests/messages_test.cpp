#include "game/shell/messages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/shell/tests/support/shell_fixture.h"

namespace {

using shelltest::TakeBoxes;

class MessagesTest : public shelltest::ShellTest {};

TEST_F(MessagesTest, ShowMessageFormatsAbsentNumbersByTheirPlace) {
  struct Case {
    int first, second;
    const char* shown;
    const char* logged;
  } cases[] = {
      {255, 255, "error:Play", "error:Play\r\n"},
      {255, 7, "error:Play\n255 , 7", "error:Play\r\n255 , 7\r\n"},
      {3, 255, "error:Play\n3", "error:Play\r\n3\r\n"},
      {3, 7, "error:Play\n3 , 7", "error:Play\r\n3 , 7\r\n"},
      {-1, 255, "error:Play\n-1", "error:Play\r\n-1\r\n"},
      {0, 0, "error:Play\n0 , 0", "error:Play\r\n0 , 0\r\n"},
  };
  for (const Case& c : cases) {
    ShowMessage(c.first, c.second, "error:Play");
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{std::string("Message|") + c.shown}) << c.first << "," << c.second;
    EXPECT_EQ(LogFile(), c.logged) << c.first << "," << c.second;
  }
}

TEST_F(MessagesTest, LogHoldsOnlyTheLastMessageInCrLfLines) {
  LogAndShowText("ファイルが開けません");
  ShowMessage(12, 255, "ステージ番号エラー");
  EXPECT_EQ(LogFile(), "ステージ番号エラー\r\n12\r\n");
  EXPECT_FALSE(qztest::FileExists(dir_.File("log.tmp")));
  EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{"Message|ファイルが開けません", "Message|ステージ番号エラー\n12"}));
}

TEST_F(MessagesTest, LongTextsAreShownAndLoggedWhole) {
  // A file name well past the 128 bytes the message once had room for.
  const std::string name = " " + std::string(300, 'x') + ".png 読み込みエラー";
  ShowMessage(255, 255, name.c_str());
  ShowMessage(1, 2, name.c_str());
  EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{"Message|" + name, "Message|" + name + "\n1 , 2"}));
  EXPECT_EQ(LogFile(), name + "\r\n1 , 2\r\n");
}

TEST_F(MessagesTest, ALogThatCannotBeWrittenIsReportedOnceAndTheMessageStillShown) {
  std::filesystem::create_directory(dir_.File("log"));
  LogAndShowText("error:SetVolume");
  EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{"Message|MessageAndWriteLog:ファイルが開けません",
                                                   "Message|error:SetVolume"}));
  EXPECT_TRUE(std::filesystem::is_directory(dir_.File("log")));
  EXPECT_FALSE(qztest::FileExists(dir_.File("log.tmp")));
}

TEST_F(MessagesTest, AFailedWriteKeepsTheLastLogWhole) {
  LogAndShowText("first");
  // The new text cannot be written beside the old one: the old "log" stays as it was.
  std::filesystem::create_directory(dir_.File("log.tmp"));
  LogAndShowText("second");
  EXPECT_EQ(LogFile(), "first\r\n");
  EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{"Message|first", "Message|MessageAndWriteLog:ファイルが開けません",
                                                   "Message|second"}));
}

// Boxes held back are neither shown nor logged, and a text shown once is not taken as
// shown while held, so that it shows once the hold is over; a hold that does not hold
// lets them through, and holds nest.
TEST_F(MessagesTest, HeldBackBoxesAreNeitherShownNorLoggedNorTakenAsShown) {
  LogAndShowText("the cause");
  {
    const HeldBackBoxes held;
    {
      const HeldBackBoxes notHeld(false);
      const HeldBackBoxes again;
      ShowMessage(3, 255, "what follows");
    }
    LogAndShowText("what follows");
    EXPECT_FALSE(LogAndShowTextOnce("a fault of its own"));
  }
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Message|the cause"});
  EXPECT_EQ(LogFile(), "the cause\r\n");
  {
    const HeldBackBoxes notHeld(false);
    EXPECT_TRUE(LogAndShowTextOnce("a fault of its own"));
  }
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Message|a fault of its own"});
}

TEST_F(MessagesTest, DebugMessageShowsZero) {
  ShowDebugMessage();
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Message|message = 0"});
  EXPECT_EQ(LogFile(), "message = 0\r\n");
}

}  // namespace
