// The data files and scripts the sample-data program writes: code page 932 with CR LF in
// every file, the scenario-name table, and the config laid out as the game's config
// reader walks it. The maps and the scripts have test files of their own.
//
// Checks through the game's own readers (every map loaded, every script run to its end
// without a message box) belong here too, on the same generated folder (GameDir()): the
// scripts run in the game's scenario engine.
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "game/shell/mouse.h"
#include "game/shell/novel_engine.h"
#include "game/shell/stage_scripts.h"
#include "media/core/tests/support/scripted_library.h"
#include "media/qzlib.h"
#include "tools/sampledata/picture_table.h"
#include "tools/sampledata/tests/text_data_support.h"

namespace textdata {
namespace {

namespace fs = std::filesystem;

bool IsInt(const std::string& s) {
  if (s.empty()) return false;
  size_t i = s[0] == '-' ? 1 : 0;
  if (i == s.size()) return false;
  for (; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

bool IsNumber(const std::string& s) {
  const size_t dot = s.find('.');
  if (dot == std::string::npos) return IsInt(s);
  return IsInt(s.substr(0, dot)) && (dot + 1 == s.size() || IsInt(s.substr(dot + 1)));
}

// The fields of a row as its reader's format takes them: 't' text up to a comma, 'd' an
// integer, 'f' a real.
void ExpectRow(const std::string& row, const std::string& format, const std::string& what) {
  SCOPED_TRACE(what + ": " + row);
  const std::vector<std::string> f = Fields(row);
  ASSERT_EQ(f.size(), format.size());
  for (size_t i = 0; i < f.size(); ++i) {
    if (format[i] == 't') { EXPECT_FALSE(f[i].empty()) << "field " << i; }
    if (format[i] == 'd') { EXPECT_TRUE(IsInt(f[i])) << "field " << i; }
    if (format[i] == 'f') { EXPECT_TRUE(IsNumber(f[i])) << "field " << i; }
  }
}

TEST(TextData, EveryFileIsCodePage932WithCrLfLineEnds) {
  ASSERT_EQ(ProgramResult(), 0);
  size_t files = 0;
  for (const char* folder : {"data", "scn"}) {
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(GameDir() + "/" + folder)) {
      if (!e.is_regular_file()) continue;
      SCOPED_TRACE(e.path().string());
      const std::string bytes = ReadFile(e.path().string());
      std::vector<std::string> lines;
      EXPECT_FALSE(bytes.empty());
      EXPECT_TRUE(SplitCrLf(bytes, lines)) << "a line without CR LF";
      EXPECT_TRUE(IsCp932(bytes));
      EXPECT_EQ(bytes.find('\0'), std::string::npos);
      ++files;
    }
  }
  EXPECT_GE(files, 3u + 91u);
}

TEST(TextData, TheNameTableNamesAnExistingScriptForEachOfTheNinetyOneEvents) {
  std::vector<std::string> names;
  ASSERT_TRUE(SplitCrLf(ReadFile(GameDir() + "/data/directory.txt"), names));
  ASSERT_EQ(names.size(), 91u);
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE("event " + std::to_string(i) + ": " + names[i]);
    // Slots of 64 bytes, the terminator included.
    EXPECT_FALSE(names[i].empty());
    EXPECT_LE(names[i].size(), 63u);
    EXPECT_TRUE(fs::is_regular_file(GameDir() + "/scn/" + names[i]));
  }
}

TEST(TextData, TheConfigIsLaidOutAsItsReaderWalksIt) {
  const Config c = ReadConfig();
  ASSERT_TRUE(c.complete);

  // Image sets: the picture table's rows in its order, never of kind 2 or 3.
  std::vector<const sampledata::ConfigPicture*> sets, items(7, nullptr), classes(5, nullptr);
  for (const sampledata::ConfigPicture& p : sampledata::kConfigPictures) {
    if (p.section == sampledata::ConfigSection::kImageSet) sets.push_back(&p);
    if (p.section == sampledata::ConfigSection::kItem) items.at(size_t(p.slot)) = &p;
    if (p.section == sampledata::ConfigSection::kUnitClass) classes.at(size_t(p.slot)) = &p;
  }
  ASSERT_EQ(c.imageSets.size(), sets.size());
  for (size_t i = 0; i < sets.size(); ++i) {
    ExpectRow(c.imageSets[i], "tddd", "image set");
    const std::vector<std::string> f = Fields(c.imageSets[i]);
    EXPECT_EQ(f[0], sets[i]->file);
    EXPECT_EQ(std::stoi(f[1]), sets[i]->xDivisions);
    EXPECT_EQ(std::stoi(f[2]), sets[i]->yDivisions);
    EXPECT_EQ(std::stoi(f[3]), sets[i]->kind);
    EXPECT_TRUE(std::stoi(f[3]) != 2 && std::stoi(f[3]) != 3);
  }

  // Items 100..106: name, index, picture, divisions, icon.
  ASSERT_EQ(c.items.size(), 7u);
  for (size_t i = 0; i < 7; ++i) {
    ExpectRow(c.items[i], "tdtddd", "item");
    const std::vector<std::string> f = Fields(c.items[i]);
    EXPECT_LE(f[0].size(), 31u);
    EXPECT_EQ(std::stoi(f[1]), int(i));
    EXPECT_EQ(f[2], items[i]->file);
    EXPECT_EQ(std::stoi(f[5]), items[i]->slot);
  }

  for (size_t i = 0; i < 5; ++i) {
    ExpectRow(c.classes[i], "ttddddddfddd", "class");
    const std::vector<std::string> f = Fields(c.classes[i]);
    EXPECT_LE(f[0].size(), 31u);
    EXPECT_EQ(f[1], classes[i]->file);
    for (size_t shape : {10u, 11u}) EXPECT_TRUE(std::stoi(f[shape]) >= 0 && std::stoi(f[shape]) <= 2);
  }

  // One parameter row per enemy kind, then the empty line the object section follows.
  ASSERT_EQ(c.parameters.size(), 27u);
  for (const std::string& row : c.parameters) {
    ExpectRow(row, "tdddddddd", "enemy parameters");
    const std::vector<std::string> f = Fields(row);
    EXPECT_GE(std::stoi(f[1]), 1);
    EXPECT_GE(std::stoi(f[6]), 1);
    for (size_t shape : {7u, 8u}) EXPECT_TRUE(std::stoi(f[shape]) >= 0 && std::stoi(f[shape]) <= 2);
  }
  ASSERT_EQ(c.objects.size(), 27u);
  for (const std::string& row : c.objects) {
    ExpectRow(row, "ttdddd", "special object");
    EXPECT_LE(Fields(row)[0].size(), 15u);  // the record's name holds 15 bytes
  }
  ASSERT_EQ(c.bosses.size(), 7u);
  for (size_t i = 0; i < 7; ++i) {
    ExpectRow(c.bosses[i], i == 5 ? "ttddddfdddd" : "ttdddfd", "boss line " + std::to_string(i));
    EXPECT_LE(Fields(c.bosses[i])[0].size(), 31u);
  }

  // Closed stairs, lowered bridges and unlit torches: the stages open and raise and light
  // them. The switches are numbered by the stage preparation.
  EXPECT_EQ(ObjectRowState(c, 4, 0), 0);
  EXPECT_EQ(ObjectRowState(c, 1, 0), 0);
  EXPECT_EQ(ObjectRowState(c, 6, 0), 0);

  // The readers that skip lines do it with 64-byte buffers, the others read up to 127
  // bytes: every line fits its buffer with its CR LF, so a reader that skips whole lines
  // and one that counts buffer loads walk the file alike.
  for (size_t i = 0; i < c.lines.size(); ++i) {
    SCOPED_TRACE("config line " + std::to_string(i + 1) + ": " + c.lines[i]);
    EXPECT_LE(c.lines[i].size(), 125u);
    const bool skipped = c.lines[i] == c.classHeader || c.lines[i] == c.parameterHeader || i >= c.parameterStart;
    if (skipped) { EXPECT_LE(c.lines[i].size(), 61u); }
  }
}

// The game's scenario engine runs the scripts in the game folder, on the library started
// as the game starts it, with a click at every page end.
class ScriptRun : public qztest::ScriptedLibraryTest {
 protected:
  void SetUp() override {
    ScriptedLibraryTest::SetUp();
    ASSERT_EQ(ProgramResult(), 0);
    EnableLogOutput(0);
    ASSERT_EQ(InitMediaLibrary(), 0);
    SetDrawTarget(-2);
    game_ = std::make_unique<qztest::ScopedCurrentDir>(GameDir());
    engine_ = std::make_unique<NovelEngine>();
    InitNovel(*engine_);
    ResetNovel(*engine_);
    ReadScenarioNameTable(*engine_);
    plat::TakeRecordedMessageBoxes();
  }
  void TearDown() override {
    FreeNovelResources(*engine_);
    engine_.reset();
    game_.reset();
    g_mouse = MouseRecord{};
    ScriptedLibraryTest::TearDown();
  }
  // Frames 100 ms apart until the script finishes or stops in a state the game holds;
  // the state it ended in, and the boxes it showed.
  int32_t Run(std::vector<std::string>& boxes) {
    int32_t state = engine_->state;
    for (int frame = 0; frame < 5000; ++frame) {
      plat::AdvanceManualClock(100'000'000);
      g_mouse.prevLeft = g_mouse.left;
      g_mouse.left = state == kNovelClickWait && g_mouse.prevLeft == 0 ? 1 : 0;
      state = AdvanceNovel(*engine_);
      const bool playing = state == kNovelReading || state == kNovelTyping || state == kNovelClickWait || state >= 300;
      if (!playing) break;
    }
    // An error shows at the frame after.
    AdvanceNovel(*engine_);
    for (const plat::RecordedMessageBox& box : plat::TakeRecordedMessageBoxes()) {
      boxes.push_back(plat::Cp932ToUtf8Lossy(box.caption + ": " + box.text));
    }
    return state;
  }

  std::unique_ptr<qztest::ScopedCurrentDir> game_;
  std::unique_ptr<NovelEngine> engine_;
};

TEST_F(ScriptRun, EveryScriptRunsInTheEngineToItsEnd) {
  // Events that pass values into their scenes, and how many.
  const std::map<int, int> kArguments = {{0, 1},  {2, 2},  {4, 2},  {5, 1},  {6, 1},  {7, 1},  {9, 1},
                                         {10, 1}, {11, 1}, {12, 2}, {13, 1}, {14, 1}, {16, 2}, {17, 1},
                                         {18, 2}, {28, 2}, {83, 1}, {84, 1}, {86, 1}};
  std::set<std::string> run;
  for (int n = 0; n < kNovelEventCount; ++n) {
    SCOPED_TRACE("event " + std::to_string(n) + ": " + engine_->nameTable[n]);
    ResetNovel(*engine_);
    std::fill(std::begin(engine_->eventFlags), std::end(engine_->eventFlags), 0);
    EXPECT_EQ(PlayEventScenario(n, *engine_), kNovelReading);
    for (int i = 0; i < (kArguments.count(n) ? kArguments.at(n) : 0); ++i) SetNovelArgs(*engine_, "s", "12");
    std::vector<std::string> boxes;
    EXPECT_EQ(Run(boxes), kNovelFinished);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    // A scene takes its pictures away at its end: the next scene may be queued behind it
    // and show on the same layers ("@freeimage" alone needs its space to be the tag).
    EXPECT_EQ(engine_->drawList->next, engine_->waitIcon) << "a picture left on the screen";
    run.insert(engine_->nameTable[n]);
  }
  // The enemy book's texts stop on their closing "@set", holding the text on the screen.
  for (int kind = 0; kind < 27; ++kind) {
    g_scriptIndex = kind;
    SCOPED_TRACE("enemy kind " + std::to_string(kind));
    EXPECT_EQ(LoadStageScript(*engine_), kNovelReading);
    std::vector<std::string> boxes;
    EXPECT_EQ(Run(boxes), 210);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_GT(engine_->lineCount, 0);
    run.insert(std::string(engine_->scriptName).substr(4));
  }
  // The scripts that others jump to, on their own.
  for (const fs::directory_entry& e : fs::directory_iterator("scn")) {
    const std::string name = e.path().filename().string();
    if (run.count(name)) continue;
    SCOPED_TRACE(name);
    EXPECT_EQ(loadFile(1, *engine_, ("scn/" + name).c_str()), kNovelReading);
    std::vector<std::string> boxes;
    EXPECT_EQ(Run(boxes), kNovelFinished);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    run.insert(name);
  }
  EXPECT_EQ(run.size(), 119u);
}

}  // namespace
}  // namespace textdata
