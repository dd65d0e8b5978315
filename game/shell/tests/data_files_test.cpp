#include "game/shell/data_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/battle/boss.h"
#include "game/battle/bosses.h"
#include "game/battle/enemy.h"
#include "game/battle/items.h"
#include "game/battle/map_gimmicks.h"
#include "game/battle/map_object.h"
#include "game/battle/unit.h"
#include "game/presentation/tests/support/field_world.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/image_table.h"
#include "game/shell/messages.h"

namespace {

using shelltest::TakeBoxes;

constexpr char kBroken[] = "Message|マップデータが壊れているか、古いデータです";

// The lines, each ended by CR LF as in the game's data files.
std::string CrLf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

// A config of every section, whole, with lines that would break a reader that counted a
// long line twice: an enemy row that fills the 128-byte buffer exactly and a
// special-object row that fills the 64-byte one.
std::vector<std::string> ConfigLines() {
  return {
      "7,a.png,2,1,4",  // the first record on the count's own line
      "b.png,1,1,4",
      "c.png,1,1,2",  // refused: the gallery's kind
      "g.png,4,1,0",
      "d.png,1,1,14",  // refused: no such kind
      "e.png,1,1,4",
      "f.png,1,1,4",
      "2,item0,0,obj.png,2,1,0",
      "item1,1,obj.png,2,1,1",
      "name,picture,x,y,HP,MP,attack,-,guard,actions,reach,move",
      "c0,p0.png,1,1,29,16,6,0,1.1,2,0,1",
      "c1,p1.png,1,1,32,35,7,0,1.0,2,1,0",
      "c2,p2.png,1,1,19,19,12,0,1.05,3,0,2",
      "c3,p3.png,1,1,42,11,13,0,1.3,2,2,0",
      "c4,p4.png,1,1,5,40,2,0,1.0,2,1,1",
      "name,HP,-,attack,defence,-,actions,reach,move",
      "enemy0,14,0,5,0,0,1,0,0",
      "enemy1" + std::string(127 - 6 - 17, 'x') + ",12,0,6,1,0,1,0,1",
      "enemy2,10,0,6,0,0,2,0,1",
      "",
      "object0,none,0,0,0,0",
      "object1," + std::string(63 - 8 - 8, 'y') + ",0,0,0,0",
      "object2,bridge,0,0,0,1",
      "",
      "boss0,michelle,0,0,10,1.0,0",
      "boss1,alec,0,0,18,1.0,0",
      "boss2,dorugo,0,0,36,1.0,0",
      "boss3,dorugo,0,0,36,1.0,0",
      "boss4,princess,0,0,0,1.0,0",
      "boss5,dark,0,0,40,30,1.0,30,6,0,0",
  };
}

// The same without the refused lines, for the map tests.
std::vector<std::string> MapConfigLines() {
  std::vector<std::string> lines = ConfigLines();
  lines.erase(lines.begin() + 4);
  lines.erase(lines.begin() + 2);
  lines[0] = "5,a.png,2,1,4";
  return lines;
}

class DataFilesTest : public fieldtest::FieldWorldTest {
 protected:
  void SetUp() override {
    FieldWorldTest::SetUp();
    std::filesystem::create_directories(dir_.File("data"));
    for (const char* name : {"a.png", "b.png", "c.png", "d.png", "e.png", "f.png", "g.png", "obj.png", "p0.png",
                             "p1.png", "p2.png", "p3.png", "p4.png"}) {
      WritePicture(name, 8, 4);
    }
    WritePicture("ui/command_background.png", 30, 30);
    WritePicture("ui/command_background2.png", 30, 30);
    WritePicture("ui/name_background.png", 150, 218);
    WritePicture("ui/arrow.png", 20, 10);
    g_unitList.clear();
    g_game.chosenCharacter = 0;
    g_game.chosenLevel = 1;
  }
  void TearDown() override {
    g_unitList.clear();
    ClearBossList();  // the maps' bosses are the list's to free
    FieldWorldTest::TearDown();
  }
  void WriteData(const std::string& name, const std::string& bytes) {
    qztest::WriteWholeFile(dir_.File("data/" + name), bytes);
  }
  // The line of the config file that starts at the position.
  static std::string LineAt(int32_t position) {
    const FileHandle file = OpenFileForRead(kConfigFilePath, 0);
    if (file == 0) return "(no file)";
    FileSeekThunk(file, position, 0);
    char line[256] = {};
    const int length = ReadFileLine(line, sizeof line, file);
    FileCloseThunk(file);
    return length < 0 ? "(end)" : line;
  }
  static std::string FileOf(int32_t kind, int32_t index) {
    const ImageRecordPosition record = FindImageRecord(kind, index, -1);
    return record == g_imageTable.end() ? "(none)" : *record->fileName;
  }
  // The boxes shown, without the pictures' load errors.
  static std::vector<std::string> DataBoxes() {
    std::vector<std::string> boxes = TakeBoxes();
    auto loadError = [](const std::string& box) { return box.find("読み込みエラー") != std::string::npos; };
    boxes.erase(std::remove_if(boxes.begin(), boxes.end(), loadError), boxes.end());
    return boxes;
  }
  static std::vector<const Animation*> Layer(int32_t layer) {
    std::vector<const Animation*> out;
    for (const Animation& a : *g_fieldList) {
      if (a.layer == layer) out.push_back(&a);
    }
    return out;
  }
  static bool FieldListSorted() {
    return std::is_sorted(g_fieldList->begin(), g_fieldList->end(),
                          [](const Animation& a, const Animation& b) { return a.depth < b.depth; });
  }
};

TEST_F(DataFilesTest, ConfigRegistersPicturesByRunningIndexAndFindsItsSections) {
  WriteData("config.csv", CrLf(ConfigLines()));
  ReadConfig();

  // Refused lines take no index: the fourth accepted line of kind 4 is index 3.
  EXPECT_EQ(FileOf(4, 0), "a.png");
  EXPECT_EQ(FileOf(4, 1), "b.png");
  EXPECT_EQ(FileOf(4, 2), "e.png");
  EXPECT_EQ(FileOf(4, 3), "f.png");
  EXPECT_EQ(FileOf(0, 0), "g.png");
  EXPECT_EQ(FileOf(2, 0), "(none)");
  EXPECT_EQ(FindImageRecord(4, 0, -1)->pictureCount, 2);
  EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{"Message|c.pngに使われている属性は使えません。。。",
                                                   "Message|d.pngに使われている属性は使えません。。。"}));

  EXPECT_EQ(LineAt(g_parameterSectionStart), "enemy0,14,0,5,0,0,1,0,0");
  EXPECT_EQ(LineAt(g_specialObjectSectionStart), "object0,none,0,0,0,0");
  EXPECT_EQ(LineAt(g_bossSectionStart), "boss0,michelle,0,0,10,1.0,0");

  // The fixed interface pictures, each name with one backslash, and the status panel's
  // two pieces cut from the name plate.
  EXPECT_EQ(FileOf(9, 1), "ui\\command_background.png");
  EXPECT_EQ(FileOf(9, 2), "ui\\command_background2.png");
  EXPECT_EQ(FileOf(12, 10), "ui\\arrow.png");
  const ImageRecordPosition plate = FindImageRecord(9, 10, -1);
  ASSERT_NE(plate, g_imageTable.end());
  EXPECT_EQ(*plate->fileName, "ui\\name_background.png");
  ASSERT_EQ(plate->addedPieces, 2);
  int width = 0, height = 0;
  QueryGraphExtent(GetImageHandle(plate, 1), &width, &height);
  EXPECT_EQ(width, 150);
  EXPECT_EQ(height, 100);
  QueryGraphExtent(GetImageHandle(plate, 2), &width, &height);
  EXPECT_EQ(width, 100);
  EXPECT_EQ(height, 118);
  EXPECT_EQ(FindImageRecord(12, 10, -1)->pictureCount, 2);
}

TEST_F(DataFilesTest, ConfigWithLfLineEndsIsReadAsLongLines) {
  const std::string text = "3,a.png,2,1,4\nb.png,1,1,4\ng.png,1,1,0\n0,\n\nobject0\n\nboss0\n";
  WriteData("config.csv", text);
  ReadConfig();
  // Everything after the count is one line of fewer than 127 bytes: its first record is
  // registered, and the next two reads find the end of the file.
  EXPECT_EQ(FileOf(4, 0), "a.png");
  EXPECT_EQ(FindImageRecord(4, 0, -1)->xDivisions, 2);
  EXPECT_EQ(FileOf(4, 1), "(none)");
  EXPECT_EQ(FileOf(0, 0), "(none)");
  // No CR LF anywhere: the walks to the empty lines run to the end of the file.
  const int32_t size = static_cast<int32_t>(text.size());
  EXPECT_EQ(g_specialObjectSectionStart, size);
  EXPECT_EQ(g_bossSectionStart, size);
  EXPECT_EQ(FileOf(9, 10), "ui\\name_background.png");
  // What goes wrong from there follows from the line ends, which one box names.
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Message|ReadConfig:data/config.csv の行末が LF だけです\n"
                                                  "CR LF で保存してください"});
}

// The image sets' count is held against the lines: a count past them ends the section
// at the item section's first line, a count short of them reads the rest as well, and a
// line that is no image set, or a grid the table cannot hold, is refused on its own.
// Each fault is reported once with its line; the sections after stay where they are.
TEST_F(DataFilesTest, SectionCountsAreHeldAgainstTheirLines) {
  struct Case {
    const char* name;
    size_t line;  // of ConfigLines(), replaced
    const char* text;
    std::vector<std::string> files;  // kind 4, indexes 0..3
    std::vector<std::string> items;  // names of items 100, 101
    std::string box;
  } cases[] = {
      {"count past the lines", 0, "2147483647,a.png,2,1,4", {"a.png", "b.png", "e.png", "f.png"}, {"item0", "item1"},
       "ReadConfig:画像の数 2147483647 に対して画像の行は 7 行です\ndata/config.csv 8行目で画像の節が終わっています"},
      {"count short of the lines", 0, "3,a.png,2,1,4", {"a.png", "b.png", "e.png", "f.png"}, {"item0", "item1"},
       "ReadConfig:画像の数 3 を超えて画像の行があります\ndata/config.csv 4行目"},
      {"a grid of 2147483647 pictures", 1, "b.png,2147483647,1,4", {"a.png", "(none)", "e.png", "f.png"},
       {"item0", "item1"}, "ReadConfig:画像の分割数が不正です\ndata/config.csv 2行目 (b.png 2147483647×1)"},
      {"a grid of no pictures", 1, "b.png,0,1,4", {"a.png", "(none)", "e.png", "f.png"}, {"item0", "item1"},
       "ReadConfig:画像の分割数が不正です\ndata/config.csv 2行目 (b.png 0×1)"},
      {"a line that is no image set", 1, "b.png,1,x,4", {"a.png", "e.png", "f.png", "(none)"}, {"item0", "item1"},
       "ReadConfig:画像の行が読めません\ndata/config.csv 2行目"},
      {"item count past the rows", 7, "2147483647,item0,0,obj.png,2,1,0", {"a.png", "b.png", "e.png", "f.png"},
       {"item0", "item1"},
       "ReadConfig:アイテムの数 2147483647 に対してアイテムの行は 2 行です\ndata/config.csv 10行目"},
      {"item count short of the rows", 7, "1,item0,0,obj.png,2,1,0", {"a.png", "b.png", "e.png", "f.png"},
       {"item0", "item1"}, "ReadConfig:アイテムの数 1 を超えてアイテムの行があります\ndata/config.csv 9行目"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = ConfigLines();
    lines[c.line] = c.text;
    WriteData("config.csv", CrLf(lines));
    for (auto& name : g_itemState.names) name[0] = 0;
    for (int pass = 0; pass < 2; ++pass) {
      FreeAllImages();
      ReadConfig();
      EXPECT_EQ(std::vector<std::string>({FileOf(4, 0), FileOf(4, 1), FileOf(4, 2), FileOf(4, 3)}), c.files);
      EXPECT_EQ(std::vector<std::string>({g_itemState.names[0], g_itemState.names[1]}), c.items);
      EXPECT_STREQ(g_unitClassTable[0].name, "c0");
      EXPECT_STREQ(g_unitClassTable[4].name, "c4");
      EXPECT_EQ(LineAt(g_parameterSectionStart), "enemy0,14,0,5,0,0,1,0,0");
      EXPECT_EQ(g_parameterRowCount, 3);
      EXPECT_EQ(LineAt(g_bossSectionStart), "boss0,michelle,0,0,10,1.0,0");
      // Reported at the first read only; the kinds the gallery keeps are refused each time.
      std::vector<std::string> boxes = DataBoxes();
      boxes.erase(std::remove_if(boxes.begin(), boxes.end(),
                                 [](const std::string& b) { return b.find("属性は使えません") != std::string::npos; }),
                  boxes.end());
      EXPECT_EQ(boxes, pass == 0 ? std::vector<std::string>{"Message|" + c.box} : std::vector<std::string>{});
    }
    ForgetTextsShownOnce();
  }
}

// An enemy of a kind the parameter rows do not hold is skipped, its line reported once;
// the others stand.
TEST_F(DataFilesTest, AnEnemyOfAnUnknownKindIsSkippedWithItsLine) {
  WriteData("config.csv", CrLf(MapConfigLines()));
  const std::vector<std::string> head = {"1", "0,0,0,0,1", "0", "0"};
  std::vector<std::string> map = head;
  for (const char* line : {"4", "0,0,2,1", "0,0,2147483647,0", "0,0,3,0", "0,0,-1,0", "0", "0", "0", "0"}) {
    map.push_back(line);
  }
  WriteData("check.csv", CrLf(map));
  for (int pass = 0; pass < 2; ++pass) {
    g_enemyList.clear();
    LoadMapData(g_fieldGrid, 1);
    ASSERT_EQ(g_enemyList.size(), 1u);
    EXPECT_STREQ(g_enemyList.front().name, "enemy2");
    const std::vector<std::string> reported = {
        "Message|map:敵の種類 2147483647 は敵の表にありません\nマップ1 data/check.csv 7行目",
        "Message|map:敵の種類 3 は敵の表にありません\nマップ1 data/check.csv 8行目",
        "Message|map:敵の種類 -1 は敵の表にありません\nマップ1 data/check.csv 9行目"};
    EXPECT_EQ(DataBoxes(), pass == 0 ? reported : std::vector<std::string>{});
  }
  g_enemyList.clear();
}

TEST_F(DataFilesTest, MissingConfigIsReportedWithItsNameAndReadsNothing) {
  for (const bool folder : {true, false}) {
    SCOPED_TRACE(folder ? "no config" : "no data folder");
    if (!folder) std::filesystem::remove_all(dir_.File("data"));
    ReadConfig();
    EXPECT_TRUE(g_imageTable.empty());
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Message|ReadConfig:コンフィグ読み込みエラー\ndata/config.csv"});
  }
}

// Map 1 has a line longer than a skipped map's 32-byte buffer; map 2 shows every section.
std::vector<std::string> MapLines() {
  return {
      // map 1
      "1", "0,0,0,0,1" + std::string(40, ' '), "0", "0", "0", "0", "0", "0", "0",
      // map 2: cells
      "6",
      "0,0,0,1,1",   // floor: dim
      "0,1,0,2,5",   // floor with a unit's flag: bright
      "0,2,0,3,65",  // floor with an object's flag: dim
      "1,0,0,0,2",   // blocked, no floor picture
      "1,1,0,0,0",   // flags 0: not part of the map
      "15,0,0,0,1",  // refused: no such row
      // pictures on layer 4, the second naming a picture the config does not have
      "2", "0,0,1,0", "0,1,99,0",
      // units
      "1", "0,1,2",
      // enemies: kind 2, whose row follows one that fills the row buffer
      "1", "0,0,2,1",
      // pictures on layer 1
      "1", "1,0,0,0",
      // pictures of kind 5 on layer 4
      "1", "1,1,0,0",
      // special objects, bosses: none
      "0", "0",
  };
}

TEST_F(DataFilesTest, MapIsReadSectionBySectionAfterTheEarlierMaps) {
  WriteData("config.csv", CrLf(MapConfigLines()));
  WriteData("check.csv", CrLf(MapLines()));
  g_game.chosenCharacter = 3;
  g_game.chosenLevel = 5;
  AddSprite(9, 4, 4);  // the previous stage's
  LoadMapData(g_fieldGrid, 2);

  EXPECT_EQ(DataBoxes(), (std::vector<std::string>{kBroken, kBroken}));
  EXPECT_EQ(Cell(0, 0).flags, kCellFloor | kCellEnemy | kCellUnlit);
  EXPECT_EQ(Cell(1, 0).flags, kCellFloor | kCellUnit);  // the unit's cell is lit
  EXPECT_EQ(Cell(2, 0).flags, kCellFloor | kCellObject | kCellUnlit);
  EXPECT_EQ(Cell(0, 1).flags, kCellBlocked | kCellUnlit);
  EXPECT_EQ(Cell(1, 1).flags, kEmptyCell);
  EXPECT_EQ(Cell(0, 14).flags, kEmptyCell);
  EXPECT_EQ(g_fieldGrid.minimumColumn, 0);
  EXPECT_EQ(g_fieldGrid.maximumColumn, 2);
  EXPECT_EQ(g_fieldGrid.minimumRow, 0);
  EXPECT_EQ(g_fieldGrid.maximumRow, 1);

  ASSERT_EQ(g_unitList.size(), 1u);
  const UnitRecord& unit = g_unitList.front();
  EXPECT_EQ(unit.column, 1);
  EXPECT_EQ(unit.row, 0);
  EXPECT_EQ(unit.facing, 2);
  EXPECT_EQ(unit.unitClass, 3);
  EXPECT_EQ(unit.level, 5);
  // Its class row, and the curves of class 3 at level 5.
  EXPECT_STREQ(unit.name, "c3");
  EXPECT_EQ(unit.damageReduction, 1.3);
  EXPECT_EQ(unit.actionsLeft, 2);
  EXPECT_EQ(unit.attackShape.size(), 24u);
  EXPECT_EQ(unit.moveShape.size(), 4u);
  EXPECT_EQ((std::vector<int32_t>{unit.hp, unit.maxHp, unit.mp, unit.attack, unit.defence}),
            (std::vector<int32_t>{67, 67, 19, 37, 8}));
  EXPECT_NE(g_unitClassTable[3].pictureHandles.at(0), -1);

  // The enemy from its parameter row.
  ASSERT_EQ(g_enemyList.size(), 1u);
  const EnemyRecord& enemy = g_enemyList.front();
  EXPECT_STREQ(enemy.name, "enemy2");
  EXPECT_EQ((std::vector<int32_t>{enemy.column, enemy.row, enemy.kind, enemy.facing}),
            (std::vector<int32_t>{0, 0, 2, 1}));
  EXPECT_EQ((std::vector<int32_t>{enemy.hp, enemy.attack, enemy.defence, enemy.actionsPerTurn}),
            (std::vector<int32_t>{10, 6, 0, 2}));
  EXPECT_EQ(enemy.attackShape.size(), 4u);
  EXPECT_EQ(enemy.moveShape.size(), 8u);

  // The previous stage's sprites went; the unit's stands on its cell.
  ASSERT_EQ(Layer(9).size(), 1u);
  EXPECT_EQ((std::vector<int32_t>{Layer(9).front()->column, Layer(9).front()->row}), (std::vector<int32_t>{1, 0}));
  struct Shown {
    int32_t layer, kind, index, frame, column, row, brightness;
  };
  const std::vector<Shown> want = {
      {2, 0, 0, 1, 0, 0, 100}, {2, 0, 0, 2, 1, 0, 255}, {2, 0, 0, 3, 2, 0, 100},
      {4, 1, 1, 0, 0, 0, 100}, {1, 4, 0, 0, 0, 1, 100}, {4, 5, 0, 0, 1, 1, 100},
  };
  for (const Shown& w : want) {
    SCOPED_TRACE(testing::Message() << "layer " << w.layer << " at " << w.column << "," << w.row);
    uint8_t found = 0;
    const AnimationPosition a = FindCellSprite(*g_fieldList, w.layer, w.column, w.row, &found);
    ASSERT_TRUE(found);
    EXPECT_EQ(a->pictureKind, w.kind);
    EXPECT_EQ(a->pictureIndex, w.index);
    EXPECT_EQ(a->frame, w.frame);
    EXPECT_EQ(a->brightness, w.brightness);
  }
  EXPECT_EQ(Layer(2).size(), 3u);
  EXPECT_EQ(Layer(4).size(), 2u);
  EXPECT_TRUE(FieldListSorted());
  EXPECT_EQ(FileOf(4, 3), "f.png");  // the config was read anew

  // Map 1 skips nothing.
  LoadMapData(g_fieldGrid, 1);
  EXPECT_EQ(DataBoxes(), std::vector<std::string>{});
  EXPECT_EQ(Cell(0, 0).flags, kCellFloor | kCellUnlit);
  EXPECT_EQ(Cell(1, 0).flags, kEmptyCell);
  EXPECT_TRUE(g_unitList.empty());
  EXPECT_TRUE(g_enemyList.empty());
  EXPECT_EQ(Layer(2).size(), 1u);
}

TEST_F(DataFilesTest, BrokenMapEndsTheLoadWithWhatWasRead) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    int32_t map;
    bool cleared;  // false: broken before the map starts, the previous stage stays
  };
  const std::vector<std::string> oneCell = {"1", "0,0,0,0,1"};
  auto with = [&](std::vector<std::string> tail) {
    std::vector<std::string> lines = oneCell;
    lines.insert(lines.end(), tail.begin(), tail.end());
    return lines;
  };
  const Case cases[] = {
      {"count that does not parse", with({"x"}), 1, true},
      {"negative count", with({"-1"}), 1, true},
      {"end of the file", with({"2", "0,0,0,0"}), 1, true},
      {"line cut short", with({"1", "0,1,x", "0", "0", "0", "0", "0", "0"}), 1, true},
      {"map beyond the file", with({"0", "0", "0", "0", "0", "0", "0"}), 2, false},
      {"broken earlier map", {"1", "0,0,0,0,1", "-4"}, 2, false},
  };
  WriteData("config.csv", CrLf(MapConfigLines()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fieldtest::ResetFieldState();
    ResetGrid(g_fieldGrid);
    AddSprite(9, 4, 4);
    WriteData("check.csv", CrLf(c.lines));
    LoadMapData(g_fieldGrid, c.map);
    EXPECT_EQ(DataBoxes(), std::vector<std::string>{kBroken});
    EXPECT_EQ(Layer(9).size(), c.cleared ? 0u : 1u);
    // The cell read before the break keeps its floor picture.
    EXPECT_EQ(Layer(2).size(), c.cleared ? 1u : 0u);
    EXPECT_EQ(Cell(0, 0).flags, c.cleared ? kCellFloor | kCellUnlit : kEmptyCell);
  }
}

TEST_F(DataFilesTest, MissingMapFileIsReportedAndClearsNothing) {
  WriteData("config.csv", CrLf(MapConfigLines()));
  AddSprite(9, 4, 4);
  LoadMapData(g_fieldGrid, 1);
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Message|map:ファイルが開けません"});
  EXPECT_EQ(Layer(9).size(), 1u);
  EXPECT_TRUE(g_imageTable.empty());
}

TEST_F(DataFilesTest, BossLinesOfAMapMakeTheirBosses) {
  WriteData("config.csv", CrLf(MapConfigLines()));
  const std::vector<std::string> head = {"1", "0,0,0,0,1", "0", "0", "0", "0", "0", "0"};
  std::vector<std::string> maps = head;
  // Map 1: row 3, column 5, kind 0, facing 2.
  for (const char* line : {"1", "3,5,0,2"}) maps.push_back(line);
  // Map 2: Alec, then the Princess, who takes him over.
  maps.insert(maps.end(), head.begin(), head.end());
  for (const char* line : {"2", "4,4,1,0", "6,6,4,1"}) maps.push_back(line);
  WriteData("check.csv", CrLf(maps));

  LoadMapData(g_fieldGrid, 1);
  EXPECT_EQ(DataBoxes(), std::vector<std::string>{});
  ASSERT_EQ(g_game.stage.bosses.size(), 1u);
  const Boss* michelle = g_game.stage.bosses.front();
  EXPECT_NE(dynamic_cast<const Michelle*>(michelle), nullptr);
  EXPECT_EQ((std::vector<int32_t>{michelle->col, michelle->row, michelle->facing, michelle->attack}),
            (std::vector<int32_t>{5, 3, 2, 10}));
  EXPECT_STREQ(michelle->name, "boss0");

  LoadMapData(g_fieldGrid, 2);
  EXPECT_EQ(DataBoxes(), std::vector<std::string>{});
  ASSERT_EQ(g_game.stage.bosses.size(), 1u);
  const Princess* princess = dynamic_cast<const Princess*>(g_game.stage.bosses.front());
  ASSERT_NE(princess, nullptr);
  const Alec* alec = dynamic_cast<const Alec*>(princess->controlled);
  ASSERT_NE(alec, nullptr);
  EXPECT_EQ((std::vector<int32_t>{alec->col, alec->row, alec->attack, alec->tableSet}),
            (std::vector<int32_t>{4, 4, 18, 1}));
  ClearBossList();
}

// The sample data program's config and 22 maps, from a folder of this test that links to
// them, so that the "log" of any message stays here.
class SampleDataTest : public DataFilesTest {
 protected:
  void SetUp() override {
    DataFilesTest::SetUp();
    std::filesystem::remove_all(dir_.File("Img"));
    std::filesystem::remove_all(dir_.File("data"));
    for (const char* folder : {"data", "Img", "scn"}) {
      std::filesystem::create_directory_symlink(std::string(QZ_SAMPLE_GAME_DIR) + "/" + folder, dir_.File(folder));
    }
  }
  static size_t Fields(const std::string& line) {
    return static_cast<size_t>(std::count(line.begin(), line.end(), ',')) + 1;
  }
};

TEST_F(SampleDataTest, EverySampleMapLoads) {
  for (int32_t map = 1; map <= kMapCount; ++map) {
    SCOPED_TRACE(testing::Message() << "map " << map);
    g_game.stage.mapNumber = map;  // as the stage start sets it before the load
    LoadMapData(g_fieldGrid, map);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{});
    EXPECT_EQ(g_errorFlag, 0);
    size_t floors = 0, cells = 0;
    for (const FieldCell& cell : g_fieldGrid.cells) {
      cells += cell.flags != kEmptyCell;
      floors += (cell.flags & kCellFloor) != 0;
    }
    // The water of a running faucet takes the floor flag of the floor cells of its line
    // and lays its picture there; their floor pictures stay.
    for (const SpecialObject& o : g_specialObjectList) {
      if (o.kind != 6 || o.subkind != 5 || o.workValue == 0) continue;
      for (int32_t i = 0; i < kGridSize; ++i) {
        const int32_t column = o.workValue == -1 ? i : o.column, row = o.workValue == -1 ? o.row : i;
        const bool water = std::any_of(g_game.fieldList.begin(), g_game.fieldList.end(), [&](const Animation& a) {
          return a.layer == 4 && a.column == column && a.row == row && a.pictureKind == kFlowPictureKind &&
                 a.pictureIndex == kFlowPictureIndex;
        });
        floors += water && (GetCellValue(g_fieldGrid, column, row) & (kCellFloor | kCellBlocked)) == kCellBlocked;
      }
    }
    EXPECT_GT(cells, 0u);
    EXPECT_EQ(Layer(2).size(), floors);
    EXPECT_FALSE(g_unitList.empty());
    EXPECT_TRUE(FieldListSorted());
  }
  // The rows the stored positions point at have their sections' shapes.
  const std::string firstRow = LineAt(g_parameterSectionStart);
  EXPECT_EQ(Fields(firstRow), 9u);
  // A row, not the header before the rows: its HP is a number.
  const size_t hp = firstRow.find(',') + 1;
  EXPECT_TRUE(hp < firstRow.size() && firstRow[hp] >= '0' && firstRow[hp] <= '9') << firstRow;
  EXPECT_EQ(Fields(LineAt(g_specialObjectSectionStart)), 6u);
  EXPECT_EQ(Fields(LineAt(g_bossSectionStart)), 7u);
}

// Damaged copies of the sample data's config and maps, each damaged as a careless copy,
// a failing disk or an editor damages it: cut to half, random bytes in the middle, a
// huge number in a numeric field. Map 1 loads twice: the first load reports a little,
// the second nothing new but a broken map, and nothing ends the game.
class DamagedSampleTest : public SampleDataTest {
 protected:
  void SetUp() override {
    SampleDataTest::SetUp();
    std::filesystem::remove(dir_.File("data"));
    std::filesystem::create_directory(dir_.File("data"));
    for (const char* name : {"config.csv", "check.csv", "directory.txt"}) WriteData(name, Sample(name));
  }
  static std::string Sample(const std::string& name) {
    return qztest::ReadWholeFile(std::string(QZ_SAMPLE_GAME_DIR) + "/data/" + name);
  }
  // The lines of a file of CR LF lines, without their line ends.
  static std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2) {
      lines.push_back(bytes.substr(at, end - at));
    }
    return lines;
  }
  static std::string LfOnly(std::string bytes) {
    bytes.erase(std::remove(bytes.begin(), bytes.end(), '\r'), bytes.end());
    return bytes;
  }
  // What a read of the config leaves for the game: each picture key with its file (as the
  // file system opens it) and whether it loaded, the classes, the enemy rows, the line
  // the boss lines start on.
  static std::vector<std::string> ReadState() {
    std::vector<std::string> out;
    for (const ImageRecord& r : g_imageTable) {
      std::string file = *r.fileName;
      file.erase(file.find_last_not_of(' ') + 1);
      const bool loaded = !r.pictureHandles.empty() && r.pictureHandles[0] != -1;
      for (int32_t index : r.indexKeys) {
        out.push_back(FormatMessageText("%d/%d %s%s", r.kind, index, file.c_str(), loaded ? "" : " (not loaded)"));
      }
    }
    for (const UnitClassEntry& c : g_unitClassTable) {
      const bool loaded = !c.pictureHandles.empty() && c.pictureHandles[0] != -1;
      out.push_back(FormatMessageText("class %s %d %d %d %g %d %d %d, %d pictures%s", c.name, c.hp, c.mp, c.attack,
                                      c.damageReduction, c.actionsPerTurn, c.attackShape, c.moveShape,
                                      c.pictureCount, loaded ? "" : " (not loaded)"));
    }
    for (int32_t n = 0; n < g_parameterRowCount; ++n) {
      const EnemyParameter p = GetParameter(n);
      out.push_back(FormatMessageText("enemy %s %d %d %d %d %d %d", p.name, p.hp, p.attack, p.defence,
                                      p.actionsPerTurn, p.attackShape, p.moveShape));
    }
    out.push_back("bosses from " + LineAt(g_bossSectionStart));
    return out;
  }
  static std::string CutToHalf(const std::string& bytes) { return bytes.substr(0, bytes.size() / 2); }
  static std::string RandomMiddle(std::string bytes, uint32_t seed) {
    for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 64 && i < bytes.size(); ++i) {
      seed = seed * 1664525u + 1013904223u;
      bytes[i] = static_cast<char>(seed >> 24);
    }
    return bytes;
  }
  // The keys of the image table and the file each names.
  static std::vector<std::string> Pictures() {
    std::vector<std::string> out;
    for (const ImageRecord& r : g_imageTable) {
      for (size_t i = 0; i < r.indexKeys.size(); ++i) {
        out.push_back(std::to_string(r.kind) + "/" + std::to_string(r.indexKeys[i]) + " " + *r.fileName);
      }
    }
    return out;
  }
  void LoadMapOneTwice(const std::string& what) {
    SCOPED_TRACE(what);
    for (int pass = 0; pass < 2; ++pass) {
      g_game.stage.mapNumber = 1;
      LoadMapData(g_fieldGrid, 1);
      std::vector<std::string> boxes = TakeBoxes();
      EXPECT_LE(boxes.size(), pass == 0 ? 6u : 1u);
      if (pass == 1) {
        for (const std::string& box : boxes) EXPECT_EQ(box, kBroken);
      }
      EXPECT_EQ(g_errorFlag, 0);
    }
  }
};

TEST_F(DamagedSampleTest, AHugePictureCountIsReportedOnceAndTheConfigReadsAsItShould) {
  ReadConfig();
  const std::vector<std::string> pictures = Pictures();
  ASSERT_GT(pictures.size(), 20u);
  ASSERT_TRUE(TakeBoxes().empty());
  std::string config = Sample("config.csv");
  const size_t comma = config.find(',');
  const std::string count = config.substr(0, comma);
  config.replace(0, comma, "2147483647");
  WriteData("config.csv", config);
  FreeAllImages();
  ReadConfig();
  EXPECT_EQ(Pictures(), pictures);
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Message|ReadConfig:画像の数 2147483647 に対して画像の行は " +
                                                  count + " 行です\ndata/config.csv " +
                                                  std::to_string(std::stoi(count) + 1) +
                                                  "行目で画像の節が終わっています"});
  EXPECT_EQ(g_parameterRowCount, kEnemyKindCount);
  LoadMapOneTwice("huge picture count");
  EXPECT_FALSE(g_unitList.empty());
  EXPECT_GT(strlen(g_unitClassTable[0].name), 0u);
}

TEST_F(DamagedSampleTest, AnEnemyOfAHugeKindIsSkippedWithItsMapAndLine) {
  LoadMapData(g_fieldGrid, 1);
  const size_t enemies = g_enemyList.size();
  ASSERT_GT(enemies, 0u);
  TakeBoxes();
  // The first enemy line of map 1: after the counts and lines of the first three sections.
  std::vector<std::string> lines;
  const std::string map = Sample("check.csv");
  for (size_t at = 0, end; (end = map.find("\r\n", at)) != std::string::npos; at = end + 2) {
    lines.push_back(map.substr(at, end - at));
  }
  size_t line = 0;
  for (int section = 0; section < 3; ++section) line += 1 + std::stoul(lines[line]);
  ASSERT_GT(std::stoi(lines[line]), 0);
  std::string& enemy = lines[line + 1];
  const size_t kind = enemy.find(',', enemy.find(',') + 1) + 1;
  enemy.replace(kind, enemy.find(',', kind) - kind, "2147483647");
  std::string damaged;
  for (const std::string& l : lines) damaged += l + "\r\n";
  WriteData("check.csv", damaged.substr(0, damaged.size() - 2));
  for (int pass = 0; pass < 2; ++pass) {
    g_enemyList.clear();
    LoadMapData(g_fieldGrid, 1);
    EXPECT_EQ(g_enemyList.size(), enemies - 1);
    for (const EnemyRecord& e : g_enemyList) EXPECT_GT(e.hp, 0);
    const std::vector<std::string> reported = {"Message|map:敵の種類 2147483647 は敵の表にありません\nマップ1 "
                                               "data/check.csv " + std::to_string(line + 2) + "行目"};
    EXPECT_EQ(TakeBoxes(), pass == 0 ? reported : std::vector<std::string>{});
  }
}

// The sample config cut short in each section, and with a row of each section after the
// items short of its last value: one box names the section and the line the file ends on,
// or the short row, at the first read only, and what was read stays. A cut inside the
// Dammy's line, which no boss reads, says nothing, nor does the whole file.
TEST_F(DamagedSampleTest, AConfigCutShortSaysWhereItEnds) {
  const std::string sample = Sample("config.csv");
  // Where each line starts, line 1 first; the last entry is the file's end.
  std::vector<size_t> starts = {0};
  for (size_t at; (at = sample.find("\r\n", starts.back())) != std::string::npos;) starts.push_back(at + 2);
  ASSERT_EQ(starts.back(), sample.size());
  auto text = [&](size_t line) { return sample.substr(starts[line - 1], starts[line] - 2 - starts[line - 1]); };
  // The sections' lines, found as the reader finds them.
  const size_t lastImage = std::stoul(text(1));
  const size_t classHeader = lastImage + std::stoul(text(lastImage + 1)) + 1;
  const size_t enemyHeader = classHeader + kUnitClassCount + 1;
  const size_t lines = starts.size() - 1;
  size_t enemiesEnd = enemyHeader + 1;
  while (enemiesEnd < lines && !text(enemiesEnd).empty()) ++enemiesEnd;
  size_t objectsEnd = enemiesEnd + 1;
  while (objectsEnd < lines && !text(objectsEnd).empty()) ++objectsEnd;
  const size_t firstBoss = objectsEnd + 1;
  ASSERT_EQ(lines, firstBoss + 6);  // seven boss lines, the Dammy's last
  // The half the player's copy kept ends inside an enemy row.
  const size_t half = sample.size() / 2;
  const size_t halfLine = std::upper_bound(starts.begin(), starts.end(), half - 1) - starts.begin();
  ASSERT_TRUE(halfLine > enemyHeader && halfLine < enemiesEnd && starts[halfLine] - 2 > half) << halfLine;

  auto through = [&](size_t line) { return sample.substr(0, starts[line]); };
  auto afterLastComma = [&](size_t line) { return sample.substr(0, sample.rfind(',', starts[line]) + 1); };
  auto withoutLastValue = [&](size_t line) {
    std::string bytes = sample;
    const size_t comma = bytes.rfind(',', starts[line]);
    return bytes.erase(comma, starts[line] - 2 - comma);
  };
  auto cut = [](const std::string& first, size_t line) {
    return std::vector<std::string>{"Message|ReadConfig:" + first + "\ndata/config.csv " + std::to_string(line) +
                                    "行目で終わっています"};
  };
  auto section = [&](const std::string& name, size_t line) { return cut(name + "の節が途中で切れています", line); };
  auto shortRow = [](const std::string& name, size_t line) {
    return std::vector<std::string>{"Message|ReadConfig:" + name + "の行の値が足りません\ndata/config.csv " +
                                    std::to_string(line) + "行目"};
  };
  const struct Case {
    std::string name, bytes;
    std::vector<std::string> boxes;
  } cases[] = {
      {"inside the third image-set line", afterLastComma(3),
       cut("画像の数 " + text(1).substr(0, text(1).find(',')) + " に対して画像の行は 2 行です", 3)},
      {"after the image sets", through(lastImage), section("アイテム", lastImage)},
      {"inside the third item row", afterLastComma(lastImage + 3),
       cut("アイテムの数 " + text(lastImage + 1).substr(0, text(lastImage + 1).find(',')) +
               " に対してアイテムの行は 2 行です",
           lastImage + 3)},
      {"after the class header", through(classHeader), section("キャラクター", classHeader)},
      {"inside the second class row", afterLastComma(classHeader + 2), section("キャラクター", classHeader + 2)},
      {"after the enemy header", through(enemyHeader), section("敵", enemyHeader)},
      {"the first half, inside an enemy row", sample.substr(0, half), section("敵", halfLine)},
      {"after the last enemy row", through(enemiesEnd - 1), section("敵", enemiesEnd - 1)},
      {"after the empty line that ends the enemy rows", through(enemiesEnd), section("特殊オブジェクト", enemiesEnd)},
      {"after a whole line inside the special-object rows", through((enemiesEnd + objectsEnd) / 2),
       section("特殊オブジェクト", (enemiesEnd + objectsEnd) / 2)},
      {"after the last special-object row", through(objectsEnd - 1), section("特殊オブジェクト", objectsEnd - 1)},
      {"after the empty line that ends the special objects", through(objectsEnd), section("ボス", objectsEnd)},
      {"inside the Dark's line", afterLastComma(firstBoss + 5), section("ボス", firstBoss + 5)},
      {"inside the Dammy's line", afterLastComma(firstBoss + 6), {}},
      {"a class row short of a value", withoutLastValue(classHeader + 1), shortRow("キャラクター", classHeader + 1)},
      {"an enemy row short of a value", withoutLastValue(enemyHeader + 1), shortRow("敵", enemyHeader + 1)},
      {"a special-object row a kind reads short of a value", withoutLastValue(enemiesEnd + 2),
       shortRow("特殊オブジェクト", enemiesEnd + 2)},
      {"a boss line short of a value", withoutLastValue(firstBoss), shortRow("ボス", firstBoss)},
      {"the Dark's line short of a value", withoutLastValue(firstBoss + 5), shortRow("ボス", firstBoss + 5)},
      {"the whole file", sample, {}},
  };
  const std::string firstPicture = text(1).substr(text(1).find(',') + 1, text(1).find(',', text(1).find(',') + 1) -
                                                                               text(1).find(',') - 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetTextsShownOnce();
    WriteData("config.csv", c.bytes);
    for (int pass = 0; pass < 2; ++pass) {
      FreeAllImages();
      ReadConfig();
      EXPECT_EQ(DataBoxes(), pass == 0 ? c.boxes : std::vector<std::string>{});
      EXPECT_EQ(FileOf(0, 0), firstPicture);
      EXPECT_EQ(FileOf(9, 10), "ui\\name_background.png");
    }
  }
}

TEST_F(DamagedSampleTest, ConfigAndMapsCutOrScrambledLoadWithAFewReports) {
  for (const char* name : {"config.csv", "check.csv"}) {
    const std::string sample = Sample(name);
    WriteData(name, CutToHalf(sample));
    LoadMapOneTwice(std::string(name) + " cut to half");
    for (uint32_t seed : {1u, 2u, 3u}) {
      ForgetTextsShownOnce();
      WriteData(name, RandomMiddle(sample, seed));
      LoadMapOneTwice(std::string(name) + " scrambled, seed " + std::to_string(seed));
    }
    WriteData(name, sample);
    ForgetTextsShownOnce();
  }
}

// The sample config edited in ways its own readers read past: whatever follows a picture
// line's kind, an empty text field in an object row, a placeholder in the object row no
// kind reads, a file name with a trailing space (which the platform's file system drops),
// the classes without the line of column names before them (the format's own layout).
// None gives a box, and the game gets what it gets from the sample.
TEST_F(DamagedSampleTest, ConfigEditsItsReadersReadPastReadAsTheSample) {
  ReadConfig();
  const std::vector<std::string> expected = ReadState();
  ASSERT_GT(expected.size(), 40u);
  ASSERT_EQ(TakeBoxes(), std::vector<std::string>{});
  const std::vector<std::string> sample = Lines(Sample("config.csv"));
  // Lines counted from 0: the column names before the classes, the first special-object
  // row (which no kind reads) and the first item box's row.
  const size_t classHeader = std::find_if(sample.begin(), sample.end(), [](const std::string& line) {
                               return line.rfind("name,picture,", 0) == 0;
                             }) - sample.begin();
  ASSERT_LT(classHeader, sample.size());
  size_t objectRows = classHeader + kUnitClassCount + 2;
  while (objectRows < sample.size() && !sample[objectRows].empty()) ++objectRows;
  ++objectRows;
  const size_t itemBoxRow = objectRows + 2;
  ASSERT_LT(itemBoxRow, sample.size());

  using Edit = std::function<void(std::vector<std::string>&)>;
  const Edit edits[] = {
      [](std::vector<std::string>& l) { l[1] += " "; },
      [](std::vector<std::string>& l) { l[2] += "\t"; },
      [](std::vector<std::string>& l) { l[3] += ",note"; },
      [&](std::vector<std::string>& l) {
        std::string& row = l[itemBoxRow];
        const size_t comma = row.find(',');
        row.erase(comma + 1, row.find(',', comma + 1) - comma - 1);
      },
      [&](std::vector<std::string>& l) { l[objectRows] = "未使用"; },
      [](std::vector<std::string>& l) { l[1].insert(l[1].find(','), " "); },
      [&](std::vector<std::string>& l) {
        std::string& row = l[classHeader + 1];
        row.insert(row.find(',', row.find(',') + 1), " ");
      },
      [&](std::vector<std::string>& l) { l.erase(l.begin() + static_cast<std::ptrdiff_t>(classHeader)); },
  };
  const struct Case {
    const char* name;
    std::vector<size_t> edits;
  } cases[] = {
      {"a space after a picture line's kind", {0}},
      {"a tab after a picture line's kind", {1}},
      {"a note column after a picture line's kind", {2}},
      {"an object row with an empty text field", {3}},
      {"a placeholder in the object row no kind reads", {4}},
      {"a picture's file name with a trailing space", {5}},
      {"a class picture's file name with a trailing space", {6}},
      {"the classes without their line of column names", {7}},
      {"all of them", {0, 1, 2, 3, 4, 5, 6, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = sample;
    for (size_t edit : c.edits) edits[edit](lines);
    WriteData("config.csv", CrLf(lines));
    ForgetTextsShownOnce();
    FreeAllImages();
    ReadConfig();
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{});
    EXPECT_EQ(ReadState(), expected);
  }
}

// A config or map file whose lines end in LF alone, as a checkout or a script may leave
// it: one box names the file and its line ends, in place of the boxes that follow from
// reading it as the format reads it. Lines of CR LF with one LF alone are not that.
TEST_F(DamagedSampleTest, DataFilesOfLfLinesSayTheirLineEndsInOneBox) {
  const std::string configBox = "Message|ReadConfig:data/config.csv の行末が LF だけです\nCR LF で保存してください";
  const std::string mapBox = "Message|map:data/check.csv の行末が LF だけです\nCR LF で保存してください";
  const std::string config = Sample("config.csv");
  const std::string firstPicture = config.substr(config.find(',') + 1, config.find(',', config.find(',') + 1) -
                                                                           config.find(',') - 1);
  WriteData("config.csv", LfOnly(config));
  ReadConfig();
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{configBox});
  // Still read in pieces of 127 bytes: the first picture line is whole in the first.
  EXPECT_EQ(FileOf(0, 0), firstPicture);
  EXPECT_EQ(g_specialObjectSectionStart, static_cast<int32_t>(LfOnly(config).size()));
  for (int32_t map : {1, 2}) {
    SCOPED_TRACE(map);
    g_game.stage.mapNumber = map;
    LoadMapData(g_fieldGrid, map);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{});
  }

  WriteData("config.csv", config);
  WriteData("check.csv", LfOnly(Sample("check.csv")));
  ForgetTextsShownOnce();
  const struct {
    int32_t map;
    std::vector<std::string> boxes;
    bool found;
  } loads[] = {
      {2, {mapBox}, false},
      {1, {}, true},  // found without passing over a line; named once already
      {3, {mapBox}, false},  // a load that cannot find its map says why each time
  };
  for (const auto& load : loads) {
    SCOPED_TRACE(load.map);
    g_unitList.clear();
    g_game.stage.mapNumber = load.map;
    LoadMapData(g_fieldGrid, load.map);
    EXPECT_EQ(TakeBoxes(), load.boxes);
    EXPECT_EQ(g_unitList.empty(), !load.found);
  }

  std::string oneLf = Sample("check.csv");
  oneLf.erase(oneLf.rfind('\r'), 1);
  WriteData("check.csv", oneLf);
  ForgetTextsShownOnce();
  g_game.stage.mapNumber = 2;
  LoadMapData(g_fieldGrid, 2);
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{});
  EXPECT_FALSE(g_unitList.empty());
}

}  // namespace
