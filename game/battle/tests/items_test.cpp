// Items: the item section of the config, the counts, the item menu, using, picking up,
// discarding and wearing out.
#include "game/battle/items.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/battle/command_menu.h"
#include "game/battle/stage_controller.h"
#include "game/battle/tests/support/object_world.h"
#include "game/battle/unit.h"
#include "game/shell/buttons.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/image_table.h"
#include "game/shell/mouse.h"

namespace {

using objecttest::ObjectWorldTest;
using shelltest::TakeBoxes;

// Each test starts from a 640 by 480 screen, because the item menu's pop-up point is worked out
// from the screen's middle, as the PopUpPoint cases below show.
class ItemsTest : public ObjectWorldTest {
 protected:
  void SetUp() override {
    ObjectWorldTest::SetUp();
    g_screenWidth = 640;
    g_screenHeight = 480;
  }
  // Reads the item section of a config made of the lines (CR LF).
  void ReadItems(const std::vector<std::string>& lines) {
    // Each line is joined with CR LF, so the reader meets the line ends a config file on disk has.
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    WriteConfig({}, text);
    const FileHandle file = OpenFileForRead("data/config.csv", 0);
    // A failed ASSERT here returns from ReadItems only; the calling test carries on and fails on
    // its own checks.
    ASSERT_NE(file, 0u);
    ReadItemTable(file);
    FileCloseThunk(file);
  }
  // Only the first held.size() kinds are set, index i standing for item id 100 + i; the kinds
  // after them keep their counts.
  static void Hold(std::vector<int32_t> held) {
    for (size_t i = 0; i < held.size(); ++i) g_itemState.held[i] = held[i];
  }
  static std::vector<int32_t> Counts() {
    return std::vector<int32_t>(std::begin(g_itemState.held), std::end(g_itemState.held));
  }
  // A unit of class 1 on (3, 3), the cell the menu opens on.
  static UnitRecord& User() {
    g_unitList.push_back(MakeUnitKey(3, 3));
    g_unitList.back().unitClass = 1;
    g_unitList.back().actionsLeft = 2;
    g_game.stage.selectedColumn = g_game.stage.selectedRow = 3;
    return g_unitList.back();
  }
};

// Every count starts at 1 and the gauge at 100. chosenItem starts at 107, one past the last item
// id; the tests below see it return to 107 after each use, and CheckItem refuses 107.
TEST(ItemState, AtTheProgramsStart) {
  const ItemState state = InitItemCounters();
  for (int32_t count : state.held) EXPECT_EQ(count, 1);
  EXPECT_EQ(state.durableGauge, 100);
  EXPECT_EQ(state.chosenItem, 107);
  EXPECT_EQ(state.pickDone, 0);
  EXPECT_EQ(state.ready, 0);
  EXPECT_EQ(state.user, nullptr);
}

// The first row's leading field is the number of item rows. The next field is the item's index, so
// these rows fill items 0, 6 and 2, and the last field becomes the fourth part of the icon's key.
TEST_F(ItemsTest, TheItemSectionNamesTheItemsAndRegistersTheirPictures) {
  WriteSheet("item/a.png", 2, 1);
  WriteSheet("item/b.png", 3, 2);
  ReadItems({"3,薬草,0,item/a.png,2,1,1",
             // 34 bytes of name: cut to 30, as the 31st byte would split a character.
             "ab" + std::string("あいうえおかきくけこさしすせそた") + ",6,item/b.png,3,2,4",
             "丸薬,2,item/a.png,2,1,0"});
  EXPECT_STREQ(g_itemState.names[0], "薬草");
  EXPECT_STREQ(g_itemState.names[6], ("ab" + std::string("あいうえおかきくけこさしすせ")).c_str());
  EXPECT_STREQ(g_itemState.names[2], "丸薬");
  // Item 1 has no row, so its name stays empty and its icon stays -1.
  EXPECT_STREQ(g_itemState.names[1], "");
  // Each icon is found again under key 7 and id 100 plus the row's index, so a handle equal to
  // this lookup shows that the picture was registered under that key.
  EXPECT_EQ(g_itemState.iconHandles[0], GetImageHandleByKey(7, 100, -1, 1));
  EXPECT_EQ(g_itemState.iconHandles[6], GetImageHandleByKey(7, 106, -1, 4));
  EXPECT_EQ(g_itemState.iconHandles[2], GetImageHandleByKey(7, 102, -1, 0));
  EXPECT_NE(g_itemState.iconHandles[6], -1);
  EXPECT_EQ(g_itemState.iconHandles[1], -1);
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(ItemsTest, ABadRowEndsTheItemSection) {
  WriteSheet("item/a.png", 2, 1);
  // A row naming no item stops the reading; a count promising more rows than the file
  // holds stops at its end.
  ReadItems({"4,薬草,0,item/a.png,2,1,0", "魔石,7,item/a.png,2,1,0", "丸薬,2,item/a.png,2,1,0"});
  // Index 7 is no item, so it is reported by name and reading stops there; 丸薬 on the next row is
  // never read, and names[2] stays empty.
  EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{"Message|該当アイテム識別は有りません", "Message|魔石"}));
  EXPECT_STREQ(g_itemState.names[0], "薬草");
  EXPECT_STREQ(g_itemState.names[2], "");
  // A huge count is not trusted. The one row present is still read, then the shortfall is reported
  // together with the line on which the file ended.
  ReadItems({"2000000000,丸薬,2,item/a.png,2,1,0"});
  EXPECT_STREQ(g_itemState.names[2], "丸薬");
  EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{"Message|ReadConfig:アイテムの数 2000000000 に対してアイテムの行は "
                                                   "1 行です\ndata/config.csv 2行目で終わっています"}));
}

// Ids 100 to 106 answer with the held count of index id - 100. Any other id answers -1 with a
// message box, which names the id for 99 and 107 but not for 255.
TEST_F(ItemsTest, CheckItemCountsOnlyItems) {
  Hold({1, 0, 2, 0, 0, 0, 5});
  struct Case {
    int32_t id, count;
    std::vector<std::string> boxes;
  } cases[] = {
      {100, 1, {}},
      {102, 2, {}},
      {106, 5, {}},
      {99, -1, {"Message|error:CheckItem\n99"}},
      {107, -1, {"Message|error:CheckItem\n107"}},
      {255, -1, {"Message|error:CheckItem"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckItem(c.id), c.count) << c.id;
    EXPECT_EQ(TakeBoxes(), c.boxes) << c.id;
  }
}

// Across the middle (x 320, y 240): a mouse on the left gives x + 70 and on the right x - 70, so
// 319 gives 389 and 320 gives 250. In the top half the point is y + 10 and in the bottom half y -
// 130, so 239 gives 249 and 240 gives 110.
TEST(PopUpPoint, BesideTheMouseTowardsTheScreensMiddle) {
  g_screenWidth = 640;
  g_screenHeight = 480;
  struct Case {
    int32_t mouseX, mouseY, x, y;
  } cases[] = {
      {100, 50, 170, 60}, {319, 239, 389, 249}, {320, 239, 250, 249}, {319, 240, 389, 110}, {600, 400, 530, 270},
  };
  for (const Case& c : cases) {
    g_mouse.x = c.mouseX;
    g_mouse.y = c.mouseY;
    const CellPoint point = PopUpPointNearMouse();
    EXPECT_EQ(point.x, c.x) << c.mouseX << "," << c.mouseY;
    EXPECT_EQ(point.y, c.y) << c.mouseX << "," << c.mouseY;
  }
  // The mouse is put back so that later tests do not start from this position.
  g_mouse = MouseRecord{};
}

// Only held kinds get a button, in id order. A short name is padded with spaces to one width
// before "×" and a two-digit count, so 薬草 gets two spaces and 鎧 four. Item 106 is listed but
// inactive.
TEST_F(ItemsTest, TheItemMenuListsHeldItemsInIdOrder) {
  std::strcpy(g_itemState.names[0], "薬草");
  // 30 bytes: the label of 34 is cut to 31 without splitting a character.
  std::strcpy(g_itemState.names[3], "あいうえおかきくけこさしすせそ");
  std::strcpy(g_itemState.names[6], "鎧");
  Hold({2, 0, 0, 12, 0, 0, 1});
  const UnitRecord& user = User();
  // This button stands for the command menu; the check below finds it gone once AddButton has run.
  g_buttonList.push_back(MakeButton(0, 0, "移動", 1, 0, 0, 1, 0));  // the command menu
  g_mouse.x = 100;
  g_mouse.y = 50;
  AddButton(g_itemState, g_game.stage);
  EXPECT_EQ(g_itemState.user, &user);
  struct Shown {
    std::string label;
    int32_t id;
    bool active;
    int32_t yOffset;
    bool operator==(const Shown&) const = default;
  };
  std::vector<Shown> shown;
  for (const Button& b : g_buttonList) {
    shown.push_back({b.label, b.id, b.active != 0, b.yOffset});
    EXPECT_EQ(b.group, 0);
    EXPECT_EQ(b.colour, g_standardColours[kWhite]);
  }
  // Stacked below the pop-up point beside the mouse, the command menu gone.
  EXPECT_EQ(shown, (std::vector<Shown>{{"薬草  ×02", 100, true, 0},
                                       {"あいうえおかきくけこさしすせそ", 103, true, 21},
                                       {"鎧    ×01", 106, false, 42}}));
  // The group's origin is the pop-up point for a mouse at (100, 50): 100 + 70 and 50 + 10.
  EXPECT_EQ(g_buttonGroups[0].originX, 170);
  EXPECT_EQ(g_buttonGroups[0].originY, 60);
  EXPECT_TRUE(TakeBoxes().empty());
}

// No unit stands on (9, 9), so the menu has no user and only an error box appears.
TEST_F(ItemsTest, TheItemMenuWithoutUserOrItems) {
  g_game.stage.selectedColumn = g_game.stage.selectedRow = 9;
  AddButton(g_itemState, g_game.stage);
  EXPECT_EQ(g_itemState.user, nullptr);
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Message|error:AddButton"});
  EXPECT_EQ(g_buttonList.size(), 7u);

  // With a user but every count at 0, the error is about holding nothing, and no button is left.
  User();
  Hold({0, 0, 0, 0, 0, 0, 0});
  AddButton(g_itemState, g_game.stage);
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Message|error:アイテムを持っていません"});
  EXPECT_TRUE(g_buttonList.empty());
}

// pickDone is set whatever was clicked. Only 103, a held consumable, is chosen: it becomes ready,
// the menu closes and the selection goes to 255. Item 106, the unknown 99 and -1 (no click) all
// leave chosenItem at 107.
TEST_F(ItemsTest, PickingAConsumableClosesTheMenu) {
  User();
  for (int32_t id : {106, 99, -1, 103}) {
    g_buttonList.clear();
    AddButton(g_itemState, g_game.stage);
    // The selection is put back to (3, 3) before each pick, so a pick that leaves it alone reads
    // as 3.
    g_game.stage.selectedColumn = g_game.stage.selectedRow = 3;
    g_buttonState.clickedId = id;
    PickItemButton(g_itemState, g_game.stage);
    EXPECT_EQ(g_itemState.pickDone, 1);
    const bool chosen = id == 103;
    EXPECT_EQ(g_itemState.chosenItem, chosen ? 103 : 107) << id;
    EXPECT_EQ(g_itemState.ready, chosen ? 1 : 0) << id;
    EXPECT_EQ(g_buttonList.empty(), chosen) << id;
    EXPECT_EQ(g_game.stage.selectedColumn, chosen ? 255 : 3) << id;
    EXPECT_EQ(g_game.stage.selectedRow, chosen ? 255 : 3) << id;
  }
}

// Class 1 caps HP at 120 and MP at 30. Items 100 and 105 add 60 and 100 HP, 102, 104 and 105 add
// 8, 14 and 12 MP, and 101 and 103 fill HP and MP. For example, 10 HP + 60 = 70, while 100 + 60
// stops at 120.
TEST_F(ItemsTest, PotionsRestoreUpToTheClassValues) {
  g_unitClassTable[1].hp = 120;
  g_unitClassTable[1].mp = 30;
  std::strcpy(g_itemState.names[4], "霊薬");
  struct Case {
    int32_t id, hp, mp, hpAfter, mpAfter;
  } cases[] = {
      {100, 10, 5, 70, 5},   {100, 100, 5, 120, 5}, {101, 10, 5, 120, 5}, {102, 10, 5, 10, 13},
      {103, 10, 20, 10, 30}, {104, 10, 10, 10, 24}, {104, 10, 15, 10, 30}, {105, 30, 10, 120, 22},
      {105, 10, 20, 110, 30},
      // Results below 0 become 0; what the item does not restore stays as it was.
      {100, -100, -3, 0, -3},
  };
  for (const Case& c : cases) {
    g_unitList.clear();
    UnitRecord& user = User();
    user.hp = c.hp;
    user.mp = c.mp;
    // Item 104 is held three times, so one use leaves 2; every other item goes from 1 to 0.
    Hold({1, 1, 1, 1, 3, 1, 1});
    AddButton(g_itemState, g_game.stage);
    g_itemState.chosenItem = c.id;
    EXPECT_TRUE(UseItemEffect(c.id, g_itemState)) << c.id;
    EXPECT_EQ(user.hp, c.hpAfter) << c.id << " from " << c.hp;
    EXPECT_EQ(user.mp, c.mpAfter) << c.id << " from " << c.mp;
    EXPECT_EQ(user.actionsLeft, 1);
    EXPECT_EQ(g_itemState.held[c.id - 100], c.id == 104 ? 2 : 0) << c.id;
    EXPECT_EQ(g_itemState.chosenItem, 107);
  }
  EXPECT_EQ(g_game.novel.eventFlags[13], 1);
  EXPECT_EQ(g_game.novel.eventNumber, 13);
}

// Ids 99 and 107 are refused. Item 106 counts as used but changes no count and spends no action.
TEST_F(ItemsTest, ItemsThatCannotBeUsed) {
  UnitRecord& user = User();
  user.hp = 10;
  AddButton(g_itemState, g_game.stage);
  EXPECT_FALSE(UseItemEffect(99, g_itemState));
  EXPECT_FALSE(UseItemEffect(107, g_itemState));
  // The worn item is used by wearing it: nothing changes.
  EXPECT_TRUE(UseItemEffect(106, g_itemState));
  EXPECT_EQ(Counts(), (std::vector<int32_t>{1, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(user.actionsLeft, 2);
  // The menu's user left the field before the item was used: nothing is spent.
  g_itemState.chosenItem = 100;
  g_unitList.clear();
  EXPECT_TRUE(UseItemEffect(100, g_itemState));
  EXPECT_EQ(Counts(), (std::vector<int32_t>{1, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(g_itemState.chosenItem, 107);
  EXPECT_EQ(g_game.novel.eventFlags[13], 0);
  EXPECT_TRUE(TakeBoxes().empty());
}

// Picking up with fewer than four held plays sound 29, starts event 10 and leaves cancel allowed.
// A fourth item (here 5 are held) clicks button 10, the discard menu, forbids cancel and starts
// event 11.
TEST_F(ItemsTest, AFourthItemMustBeDiscarded) {
  Hold({1, 0, 1, 0, 0, 0, 0});
  PickUpItem(101);
  EXPECT_EQ(Counts(), (std::vector<int32_t>{1, 1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(g_game.soundRequests[29], 1);
  EXPECT_EQ(GetClickedButtonId(), -1);
  EXPECT_EQ(g_commandCancelAllowed, 1);
  EXPECT_EQ(g_game.novel.eventNumber, 10);

  PickUpItem(101);
  PickUpItem(105);
  EXPECT_EQ(Counts(), (std::vector<int32_t>{1, 2, 1, 0, 0, 1, 0}));
  EXPECT_EQ(GetClickedButtonId(), 10);
  EXPECT_EQ(g_commandCancelAllowed, 0);
  EXPECT_EQ(g_game.novel.eventNumber, 11);

  // The discard menu comes back until three remain.
  g_buttonState.clickedId = -1;
  g_itemState.chosenItem = 101;
  ConsumeItem(g_itemState, 101);
  EXPECT_EQ(GetClickedButtonId(), 10);
  EXPECT_EQ(g_itemState.chosenItem, 107);
  g_buttonState.clickedId = -1;
  // The counts now sum to three, so button 10 is not clicked again.
  ConsumeItem(g_itemState, 101);
  EXPECT_EQ(Counts(), (std::vector<int32_t>{1, 0, 1, 0, 0, 1, 0}));
  EXPECT_EQ(GetClickedButtonId(), -1);
  // Nothing below 0, and ids that are no item are refused.
  ConsumeItem(g_itemState, 101);
  ConsumeItem(g_itemState, 99);
  PickUpItem(108);
  EXPECT_EQ(Counts(), (std::vector<int32_t>{1, 0, 1, 0, 0, 1, 0}));
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Message|error:CheckItem\n108"});
}

// Counts far above play (an edited save) neither wrap the sum of the held items nor grow
// past the most of a kind.
TEST_F(ItemsTest, HugeCountsNeitherWrapTheSumNorGrow) {
  // The sum of INT32_MAX + INT32_MAX + 1 must not wrap to a small number; it is still more than
  // three, so the discard menu opens.
  Hold({INT32_MAX, INT32_MAX, 1, 0, 0, 0, 0});
  ConsumeItem(g_itemState, 102);
  EXPECT_EQ(GetClickedButtonId(), 10);  // far more than three are held
  g_buttonState.clickedId = -1;
  Hold({kMostItemsOfAKind, INT32_MAX, -5, 0, 0, 0, 0});
  // A count at or above kMostItemsOfAKind is held there, and a negative count comes out as 1 after
  // a pickup.
  for (int32_t id : {100, 101, 102}) PickUpItem(id);
  EXPECT_EQ(Counts(), (std::vector<int32_t>{kMostItemsOfAKind, kMostItemsOfAKind, 1, 0, 0, 0, 0}));
  // The boxes these calls produce are dropped unchecked.
  TakeBoxes();
}

// The amount is taken off the gauge. At 0 or below the result is -1, item 106 is gone, and the
// gauge keeps its negative value (40 - 1000 = -960). A negative amount raises the gauge only as
// far as 100 (90 + 30 would be 120), and an item not held is left alone.
TEST_F(ItemsTest, TheWornItemWearsOutAndIsRepaired) {
  struct Case {
    const char* what;
    int32_t held, gauge, amount;
    int32_t result, gaugeAfter, heldAfter;
  } cases[] = {
      {"damage 0", 1, 40, 0, 0, 40, 1},
      {"some wear", 1, 40, 15, 0, 25, 1},
      {"worn out at 0", 1, 40, 40, -1, 0, 0},
      {"worn out below 0", 1, 40, 1000, -1, -960, 0},
      {"a negative amount is cut to a full gauge", 1, 90, -30, 0, 100, 1},
      {"not held", 0, 40, 15, 0, 40, 0},
  };
  for (const Case& c : cases) {
    g_itemState.held[6] = c.held;
    g_itemState.durableGauge = c.gauge;
    EXPECT_EQ(WearDurableItem(c.amount), c.result) << c.what;
    EXPECT_EQ(g_itemState.durableGauge, c.gaugeAfter) << c.what;
    EXPECT_EQ(g_itemState.held[6], c.heldAfter) << c.what;
  }
  g_itemState.held[6] = 1;
  g_itemState.durableGauge = 30;
  // Repair fills the gauge to 100 only while the item is held.
  RepairDurableItem();
  EXPECT_EQ(g_itemState.durableGauge, 100);
  g_itemState.held[6] = 0;
  g_itemState.durableGauge = 30;
  RepairDurableItem();
  EXPECT_EQ(g_itemState.durableGauge, 30);
  // Picked up again, it comes back whole, one at most.
  PickUpItem(106);
  PickUpItem(106);
  EXPECT_EQ(g_itemState.held[6], 1);
  EXPECT_EQ(g_itemState.durableGauge, 100);
}

}  // namespace
