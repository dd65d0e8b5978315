// The game played from end to end in process, through StartGame and RunGameFrame, on the
// scripted window backend with the manual clock and a fixed wall clock (the random seed
// comes from the local time), on the sample data linked into a temporary folder. A
// scripted player clicks buttons at their places in the button list and cells at their
// points, and pages through every scenario: from the intro to a new game, the opening,
// stage select, the unit status of map 1 and map 1 itself, played turn by turn to its
// victory, the result window and stage select again. The save it leaves is then checked,
// and a second run of the program continues from it.
//
// The turn-by-turn record of the win is printed on stdout.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/battle/enemy.h"
#include "game/battle/field_grid.h"
#include "game/battle/map_object.h"
#include "game/battle/passability.h"
#include "game/battle/stage_flow.h"
#include "game/battle/unit.h"
#include "game/presentation/animation.h"
#include "game/presentation/animation_list.h"
#include "game/shell/buttons.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/mouse.h"
#include "game/shell/scenes.h"
#include "media/core/tests/support/scripted_library.h"
#include "media/platform/clock.h"
#include "media/platform/text.h"
#include "media/platform/window.h"
#include "media/qzlib.h"

extern char** environ;

namespace {

// 12:00:00 local time on a fixed day: the seed is 12 × 0 + 0.
std::time_t FixedWallClock() {
  std::tm parts{};
  parts.tm_year = 2026 - 1900;
  parts.tm_mon = 0;
  parts.tm_mday = 15;
  parts.tm_hour = 12;
  parts.tm_isdst = -1;
  return std::mktime(&parts);
}

// The folder the second run continues in, handed over by the first.
constexpr char kContinueFolderVariable[] = "CORVANE_CONTINUE_FOLDER";

std::string Utf8(const std::string& cp932) { return plat::Cp932ToUtf8Lossy(cp932.c_str()); }

std::string CellText(int32_t column, int32_t row) {
  return "(" + std::to_string(column) + "," + std::to_string(row) + ")";
}

bool ScenarioPlaying() { return g_game.novel.state >= kNovelReading && g_game.novel.state <= kNovelClickWait; }

class EndToEnd : public qztest::ScriptedLibraryTest {
 protected:
  void SetUp() override {
    ScriptedLibraryTest::SetUp();
    plat::SetManualWallClock(FixedWallClock());
    plat::TakeRecordedMessageBoxes();
  }

  void TearDown() override {
    if (running_) ShutdownGame();
    running_ = false;
    ScriptedLibraryTest::TearDown();
  }

  // The sample data beside the program, as scripts/play.sh lays it out.
  void LinkSampleData(const std::string& folder) {
    for (const char* entry : {"Img", "data", "scn", "sound"}) {
      std::filesystem::create_directory_symlink(std::filesystem::path(CORVANE_DATA_DIR) / entry,
                                                std::filesystem::path(folder) / entry);
    }
  }

  void Start() {
    ASSERT_EQ(StartGame(), 0);
    running_ = true;
  }

  // ---- What the screen shows, for the failure messages.

  // The buttons as "id:label", the labels in CP932 as the game holds them.
  static std::string Buttons() {
    std::string out;
    for (const Button& b : g_buttonList) {
      out += (out.empty() ? "" : " ") + std::to_string(b.id);
      if (b.label[0] != 0) out += std::string(":") + b.label;
      if (!b.active) out += "(off)";
    }
    return out.empty() ? "none" : out;
  }

  static std::string Units() {
    std::string out;
    for (const UnitRecord& u : g_unitList) {
      out += CellText(u.column, u.row) + " HP " + std::to_string(u.hp) + "/" + std::to_string(u.maxHp) + " MP " +
             std::to_string(u.mp) + " actions " + std::to_string(u.actionsLeft) + "; ";
    }
    return out;
  }

  static std::string Enemies() {
    std::string out;
    for (const EnemyRecord& e : g_enemyList) {
      out += Utf8(e.name) + CellText(e.column, e.row) + " HP " + std::to_string(e.hp) + "; ";
    }
    return out.empty() ? "none" : out;
  }

  std::string Screen() const {
    std::ostringstream s;
    s << "frame " << frames_ << ", play clock " << g_playClock << ", scene " << g_game.scene << " (previous "
      << g_game.previousScene << "), gate " << int(g_animationGateOpen) << ", scenario state "
      << g_game.novel.state << " event " << g_game.novel.eventNumber << " script '" << g_game.novel.scriptName
      << "', buttons [" << Utf8(Buttons()) << "], cursor " << g_currentCursor << ", mouse (" << g_mouse.x << ","
      << g_mouse.y << ") hover " << CellText(g_hoverColumn, g_hoverRow);
    if (g_game.scene == kSceneStage || g_game.scene == kSceneUnitStatus) {
      const StageController& st = g_game.stage;
      s << "; map " << st.mapNumber << " state " << st.state << " (previous " << st.previousState << ") phase "
        << st.phase << " (previous " << st.previousPhase << ") turn " << st.turnCount << " command mode "
        << st.commandMode << " wait " << st.waitFrames << "; units: " << Units() << "enemies: " << Enemies();
    }
    return s.str();
  }

  // ---- Frames.

  // One frame, a play-clock tick after the last. The watchers note what changed.
  bool Frame() {
    if (!running_) {
      if (!endExpected_) ADD_FAILURE() << step_ << ": the program has ended";
      return false;
    }
    plat::AdvanceManualClock(11'000'000);
    running_ = RunGameFrame();
    ++frames_;
    if (running_) Watch();
    if (!running_ && !endExpected_) ADD_FAILURE() << step_ << ": the program ended; " << Screen();
    return running_;
  }

  // Frames until the condition holds; at most `cap`. A failure names the step and shows
  // the screen as it stands.
  bool RunUntil(const std::function<bool()>& done, int cap, const std::string& what) {
    for (int i = 0; i < cap; ++i) {
      if (done()) return true;
      if (!Frame()) return false;
    }
    if (done()) return true;
    ADD_FAILURE() << step_ << ": no " << what << " within " << cap << " frames; " << Screen();
    return false;
  }

  // ---- Input.

  // The frame's pump takes the move at its end: the frame after it reads the pointer there.
  bool MovePointer(int x, int y) {
    backend_->PushMouseMove(x, y);
    return Frame() && Frame();
  }

  // The pointer moves there, then waits out the buttons' 200 ms click spacing; the left
  // button goes down for a frame and comes up for one.
  bool Click(int x, int y) {
    backend_->PushMouseMove(x, y);
    if (!Frame()) return false;
    for (int i = 0; i < 40 && std::llabs(int64_t{g_playClock} - g_buttonState.lastClickStamp) <= 20; ++i) {
      if (!Frame()) return false;
    }
    backend_->PushButton(1, true, x, y);
    if (!Frame()) return false;
    backend_->PushButton(1, false, x, y);
    return Frame();
  }

  // The button with the id at its place: its own centre, or for the stacked groups the
  // group's origin and its offset in the stack. The pointer must hover it before it is
  // pressed.
  bool ClickButton(int32_t id) {
    const auto button = std::find_if(g_buttonList.begin(), g_buttonList.end(),
                                     [id](const Button& b) { return b.id == id && b.active; });
    if (button == g_buttonList.end()) {
      ADD_FAILURE() << step_ << ": no active button " << id << "; " << Screen();
      return false;
    }
    int x = button->centreX, y = button->centreY;
    if (button->group == 0 || button->group == 1 || button->group == 4) {
      x = g_buttonGroups[button->group].originX + button->xOffset;
      y = g_buttonGroups[button->group].originY + button->yOffset;
    }
    if (!MovePointer(x, y)) return false;
    if (GetHoveredButtonId() != id) {
      ADD_FAILURE() << step_ << ": button " << id << " is not under its place (" << x << "," << y << "); hovered "
                    << GetHoveredButtonId() << "; " << Screen();
      return false;
    }
    return Click(x, y);
  }

  // The cell's point: its anchor, 8 pixels above its screen point. The pointer must hover
  // the cell before it is pressed.
  bool ClickCell(int32_t column, int32_t row) {
    const CellPoint point = CellScreenPoint(g_fieldGrid, column, row);
    const int x = point.x, y = point.y - 8;
    if (!MovePointer(x, y)) return false;
    if (g_hoverColumn != column || g_hoverRow != row) {
      ADD_FAILURE() << step_ << ": cell " << CellText(column, row) << " is not under its point (" << x << "," << y
                    << "); " << Screen();
      return false;
    }
    backend_->PushButton(1, true, x, y);
    if (!Frame()) return false;
    backend_->PushButton(1, false, x, y);
    return Frame();
  }

  // Clicks through the scenario playing until the engine is idle again.
  bool PageThroughScenario(int cap = 400) {
    for (int i = 0; i < cap && ScenarioPlaying(); ++i) {
      if (!Click(20, 20)) return false;
    }
    if (!ScenarioPlaying()) return true;
    ADD_FAILURE() << step_ << ": the scenario does not end after " << cap << " clicks; " << Screen();
    return false;
  }

  // ---- Watchers: the scenarios started and the phases of the stage.

  void Watch() {
    // The sample data must raise no message box: each one fails the step it came in.
    for (const plat::RecordedMessageBox& box : plat::TakeRecordedMessageBoxes()) {
      ADD_FAILURE() << step_ << ": a message box " << Utf8(box.caption) << ": " << Utf8(box.text) << "; " << Screen();
    }
    stillFrames_ = g_animationGateOpen ? stillFrames_ + 1 : 0;
    const NovelEngine& novel = g_game.novel;
    const bool playing = ScenarioPlaying();
    if (playing && (!scenarioWasPlaying_ || novel.eventNumber != lastEvent_ ||
                    std::strcmp(novel.scriptName, lastScript_.c_str()) != 0)) {
      lastEvent_ = novel.eventNumber;
      lastScript_ = novel.scriptName;
      const std::string script = lastScript_.substr(lastScript_.rfind('/') + 1);
      scenes_.push_back(script);
      Note("scene " + script);
    }
    scenarioWasPlaying_ = playing;
    if (g_game.scene != kSceneStage) return;
    const StageController& st = g_game.stage;
    if (st.phase != watchedPhase_) {
      if (st.phase == 1) {
        enemiesBefore_ = EnemyPlaces();
        unitHpBefore_ = g_unitList.empty() ? 0 : g_unitList.front().hp;
      }
      if (watchedPhase_ == 1) NoteEnemyPhase();
      watchedPhase_ = st.phase;
    }
  }

  void Note(const std::string& line) {
    if (recording_) record_.push_back("  " + line);
  }

  // Where each enemy stands, by its record (the list's records keep their places).
  struct EnemyPlace {
    const EnemyRecord* record;
    std::string name;
    int32_t column, row;
  };
  static std::vector<EnemyPlace> EnemyPlaces() {
    std::vector<EnemyPlace> out;
    for (const EnemyRecord& e : g_enemyList) out.push_back({&e, Utf8(e.name), e.column, e.row});
    return out;
  }
  static const EnemyRecord* Find(const EnemyRecord* record) {
    for (const EnemyRecord& e : g_enemyList) {
      if (&e == record) return &e;
    }
    return nullptr;
  }

  // What the enemies did: where they went, and what the unit's HP became.
  void NoteEnemyPhase() {
    std::string moves;
    for (const EnemyPlace& before : enemiesBefore_) {
      const EnemyRecord* after = Find(before.record);
      moves += " " + before.name + " " + CellText(before.column, before.row);
      if (after == nullptr) {
        moves += " gone;";
      } else if (after->column == before.column && after->row == before.row) {
        moves += " stays;";
      } else {
        moves += " -> " + CellText(after->column, after->row) + ";";
      }
    }
    const std::string hp = g_unitList.empty() ? "fallen" : std::to_string(g_unitList.front().hp);
    Note("enemy phase:" + (moves.empty() ? std::string(" no enemy left;") : moves) + " the unit's HP " +
         std::to_string(unitHpBefore_) + " -> " + hp);
  }

  // ---- The player's choices on the field.

  static UnitRecord& Unit() { return g_unitList.front(); }

  // Nothing on the field moves: the gate has stayed open, and no motion waits in the field
  // or overlay list (a banner just shown closes the gate only at its first step).
  bool Still() const {
    auto moving = [](const AnimationList& list) {
      return std::any_of(list.begin(), list.end(), [](const Animation& a) { return !a.motions.empty() && !a.looping; });
    };
    return stillFrames_ >= 6 && !moving(g_game.fieldList) && !moving(g_game.overlayList);
  }

  // Whether the field waits for the player: the stage in play, its player phase, the
  // field still, no command running and the unit with an action left.
  bool PlayerMayAct() const {
    const StageController& st = g_game.stage;
    return g_game.scene == kSceneStage && st.state == 1 && st.phase == 0 && st.previousPhase == 0 &&
           st.commandMode == 0 && st.waitFrames == 0 && Still() && !ScenarioPlaying() &&
           !g_unitList.empty() && Unit().actionsLeft > 0 && !Unit().done && !IsButtonListShown();
  }

  // The first cell of a shortest walk with the unit's move shape to one of the goals,
  // around the enemies; (-1, -1) when there is none.
  static CellPoint NextStepTowards(const std::set<std::pair<int, int>>& goals) {
    const UnitRecord& u = Unit();
    const std::pair<int, int> start{u.column, u.row};
    std::map<std::pair<int, int>, std::pair<int, int>> from{{start, start}};
    std::deque<std::pair<int, int>> open{start};
    while (!open.empty()) {
      const auto cell = open.front();
      open.pop_front();
      if (cell != start && goals.count(cell) != 0) {
        auto step = cell;
        while (from[step] != start) step = from[step];
        return {step.first, step.second};
      }
      for (const CellOffset& d : u.moveShape) {
        const std::pair<int, int> next{cell.first + d.dx, cell.second + d.dy};
        if (from.count(next) != 0 || !IsCellInGrid(next.first, next.second)) continue;
        if (!CanUnitEnterCell(next.first, next.second)) continue;
        if ((GetCellValue(g_fieldGrid, next.first, next.second) & kCellEnemy) != 0) continue;
        from[next] = cell;
        open.push_back(next);
      }
    }
    return {-1, -1};
  }

  // The cells of the open stairs.
  static std::set<std::pair<int, int>> StairCells() {
    std::set<std::pair<int, int>> out;
    for (const SpecialObject& o : g_specialObjectList) {
      if (o.kind == 4 && o.state == 1) out.insert({o.column, o.row});
    }
    return out;
  }

  // The cells from which the unit's attack reaches an enemy.
  static std::set<std::pair<int, int>> StrikingCells() {
    std::set<std::pair<int, int>> out;
    for (const EnemyRecord& e : g_enemyList) {
      if (!CanTargetCell(g_fieldGrid, e.column, e.row)) continue;
      for (const CellOffset& d : Unit().attackShape) out.insert({e.column - d.dx, e.row - d.dy});
    }
    return out;
  }

  // An enemy within the unit's attack shape, when the unit can pay for an attack.
  static const EnemyRecord* EnemyInReach() {
    const UnitRecord& u = Unit();
    if (u.mp < 2) return nullptr;
    for (const CellOffset& d : u.attackShape) {
      const int32_t c = u.column + d.dx, r = u.row + d.dy;
      if (!IsCellInGrid(c, r) || !CanTargetCell(g_fieldGrid, c, r)) continue;
      for (const EnemyRecord& e : g_enemyList) {
        if (e.column == c && e.row == r) return &e;
      }
    }
    return nullptr;
  }

  // Pages through the scenarios that start until the field takes input again: the stage
  // in play, no wait frames left, the field still. `command` is the command mode then.
  bool AwaitField(int32_t command, const std::string& what) {
    for (int i = 0; i < 2000; ++i) {
      if (ScenarioPlaying()) {
        if (!PageThroughScenario()) return false;
        continue;
      }
      const StageController& st = g_game.stage;
      if (st.state == 4) return true;  // won
      if (st.state == 1 && st.waitFrames == 0 && Still() && st.commandMode == command) return true;
      if (!Frame()) return false;
    }
    ADD_FAILURE() << step_ << ": no " << what << " within 2000 frames; " << Screen();
    return false;
  }

  // Opens the command menu on the unit and chooses the command, whose range is then shown.
  bool ChooseCommand(int32_t id, int32_t mode) {
    if (!ClickCell(Unit().column, Unit().row)) return false;
    if (!AwaitField(1024, "command menu")) return false;
    if (!ClickButton(id)) return false;
    return AwaitField(mode, "range of command " + std::to_string(id));
  }

  bool Attack(const EnemyRecord& enemy) {
    const EnemyRecord* target = &enemy;
    const int32_t column = enemy.column, row = enemy.row;
    const std::string name = Utf8(enemy.name);
    const int32_t hpBefore = enemy.hp;
    const CellPoint from{Unit().column, Unit().row};
    step_ = "attack on " + name + " at " + CellText(column, row);
    if (!ChooseCommand(2, 3)) return false;
    if (!ClickCell(column, row)) return false;
    if (!CommandEnded()) return false;
    // A struck enemy that lives steps away in answer as the command ends.
    const EnemyRecord* after = Find(target);
    std::string outcome = "defeated";
    if (after != nullptr) {
      outcome = std::to_string(after->hp);
      if (after->column != column || after->row != row) outcome += ", steps to " + CellText(after->column, after->row);
    }
    Note("attack from " + CellText(from.x, from.y) + " on " + name + " at " + CellText(column, row) + ": HP " +
         std::to_string(hpBefore) + " -> " + outcome + "; the unit's MP " + std::to_string(Unit().mp));
    return Settle();
  }

  // A straight step has a key: Z up a row, S right a column, X left, C down (with their
  // USB usages). The player takes those steps with the keyboard and clicks the others.
  struct StepKey {
    int dx, dy, usage;
    const char* name;
  };
  static const StepKey* KeyForStep(CellPoint from, CellPoint to) {
    static const StepKey kKeys[] = {{0, -1, 29, "Z"}, {1, 0, 22, "S"}, {-1, 0, 27, "X"}, {0, 1, 6, "C"}};
    for (const StepKey& k : kKeys) {
      if (to.x - from.x == k.dx && to.y - from.y == k.dy) return &k;
    }
    return nullptr;
  }

  // The key down for one frame, up the next.
  bool PressKey(int usage) {
    backend_->PushKey(usage, true);
    if (!Frame()) return false;
    backend_->PushKey(usage, false);
    return Frame();
  }

  bool MoveTo(CellPoint to) {
    const CellPoint from{Unit().column, Unit().row};
    step_ = "move from " + CellText(from.x, from.y) + " to " + CellText(to.x, to.y);
    if (!ChooseCommand(1, 5)) return false;
    const StepKey* key = KeyForStep(from, to);
    if (key != nullptr ? !PressKey(key->usage) : !ClickCell(to.x, to.y)) return false;
    if (!CommandEnded()) return false;
    Note("move " + CellText(from.x, from.y) + " -> " + CellText(Unit().column, Unit().row) +
         (key != nullptr ? std::string(" (key ") + key->name + ")" : std::string()) + "; HP " +
         std::to_string(Unit().hp));
    return Settle();
  }

  // The frames of the command itself, with the scenes it starts, up to its end.
  bool CommandEnded() {
    for (int i = 0; i < 2000; ++i) {
      if (ScenarioPlaying()) {
        if (!PageThroughScenario()) return false;
        continue;
      }
      const StageController& st = g_game.stage;
      if (st.commandMode == 0 || st.state == 3 || st.state == 4) return true;
      if (!Frame()) return false;
    }
    ADD_FAILURE() << step_ << ": the command does not end within 2000 frames; " << Screen();
    return false;
  }

  // After a command: the field at rest with no command running.
  bool Settle() { return AwaitField(0, "rest after the command"); }

  // Map 1 turn by turn: strike an enemy in reach; else, while the MP lasts, walk towards a
  // cell from which an enemy can be struck; else walk to the stairs. The walks go around
  // the enemies. Each pass takes one command or one frame.
  bool PlayMapOne() {
    recording_ = true;
    int32_t turn = -1;
    for (int pass = 0; pass < 30000; ++pass) {
      const StageController& st = g_game.stage;
      if (st.state == 4) return true;
      if (st.state == 3 || g_unitList.empty()) {
        ADD_FAILURE() << "map 1 is lost; " << Screen();
        return false;
      }
      if (st.turnCount != turn && st.phase == 0) {
        turn = st.turnCount;
        record_.push_back("turn " + std::to_string(turn + 1) + ": unit at " + CellText(Unit().column, Unit().row) +
                          " HP " + std::to_string(Unit().hp) + " MP " + std::to_string(Unit().mp) + "; enemies: " +
                          Enemies());
        if (turn >= 12) {
          ADD_FAILURE() << "map 1 is not won within 12 turns; " << Screen();
          return false;
        }
      }
      if (ScenarioPlaying()) {
        step_ = "a scenario on the field";
        if (!PageThroughScenario()) return false;
        continue;
      }
      if (!PlayerMayAct()) {
        step_ = "waiting for the player's turn";
        if (!Frame()) return false;
        continue;
      }
      if (const EnemyRecord* enemy = EnemyInReach()) {
        if (!Attack(*enemy)) return false;
        continue;
      }
      // The enemies first while the unit can strike, then the stairs.
      CellPoint next{-1, -1};
      if (Unit().mp >= 2 && !g_enemyList.empty()) next = NextStepTowards(StrikingCells());
      if (next.x < 0) next = NextStepTowards(StairCells());
      if (next.x < 0) {
        ADD_FAILURE() << "no way to an enemy or to the stairs; " << Screen();
        return false;
      }
      if (!MoveTo(next)) return false;
    }
    ADD_FAILURE() << "map 1 does not end; " << Screen();
    return false;
  }

  bool running_ = false;
  bool endExpected_ = false;  // the player has chosen 終了
  int64_t frames_ = 0;
  std::string step_ = "start";
  bool recording_ = false;
  std::vector<std::string> record_;
  std::vector<std::string> scenes_;
  bool scenarioWasPlaying_ = false;
  int32_t lastEvent_ = -1;
  std::string lastScript_;
  int32_t watchedPhase_ = 0;
  // Frames in a row with the animation gate open; the field list steps every fifth tick.
  int stillFrames_ = 0;
  std::vector<EnemyPlace> enemiesBefore_;
  int32_t unitHpBefore_ = 0;
};

// The save's ten CR LF lines, each value after the key XORed with it.
struct DecodedSave {
  int32_t key = -1;
  std::vector<std::vector<int32_t>> lines;  // lines 2 to 10
};

bool DecodeSave(const std::string& text, DecodedSave& out, std::string& problem) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      problem = "a line without CR LF at byte " + std::to_string(at);
      return false;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  if (lines.size() != 10) {
    problem = std::to_string(lines.size()) + " lines";
    return false;
  }
  out.key = std::atoi(lines[0].c_str());
  for (size_t i = 1; i < lines.size(); ++i) {
    std::vector<int32_t> values;
    std::istringstream in(lines[i]);
    for (std::string field; std::getline(in, field, ',');) values.push_back(std::atoi(field.c_str()) ^ out.key);
    out.lines.push_back(values);
  }
  return true;
}

// The event flags of the save's last line: int j (0..4) holds flags 15j..15j + 14, int 5
// flags 75..90, flag n at bit n mod 32.
std::set<int> SavedEventFlags(const std::vector<int32_t>& ints) {
  std::set<int> flags;
  for (int n = 0; n < kNovelEventCount; ++n) {
    const int j = std::min(n / 15, 5);
    if (j < static_cast<int>(ints.size()) && (static_cast<uint32_t>(ints[j]) >> (n % 32) & 1u) != 0) flags.insert(n);
  }
  return flags;
}

TEST_F(EndToEnd, ANewGameWinsMapOneAndASecondRunContinuesFromTheSave) {
  LinkSampleData(dir_.path());
  Start();

  step_ = "intro";
  // The intro's timed motions run for about seven seconds of the play clock.
  ASSERT_TRUE(RunUntil([] { return g_game.scene == kSceneTitle && !g_buttonList.empty(); }, 1500, "title menu"));
  EXPECT_EQ(Buttons(), "3:はじめから 4:画像閲覧 5:敵図鑑 1:終了");

  step_ = "new game";
  ASSERT_TRUE(ClickButton(3));
  ASSERT_EQ(g_game.scene, kSceneScenario) << Screen();
  EXPECT_EQ(g_game.novel.eventNumber, 82);
  step_ = "opening scenario";
  ASSERT_TRUE(PageThroughScenario());
  ASSERT_TRUE(RunUntil([] { return g_game.scene == kSceneStageSelect && !g_buttonList.empty(); }, 100,
                       "stage select"));
  EXPECT_EQ(g_game.stage.mapNumber, 1);

  step_ = "stage select";
  ASSERT_TRUE(ClickButton(0));  // map 1
  ASSERT_TRUE(RunUntil([] { return g_game.scene == kSceneUnitStatus && !g_buttonList.empty(); }, 20, "unit status"));
  step_ = "unit status";
  ASSERT_TRUE(ClickButton(104));  // 決定: the character
  ASSERT_TRUE(ClickButton(103));  // a level above the cap of 1 is not offered
  ASSERT_TRUE(ClickButton(104));  // 決定: the level
  EXPECT_EQ(g_game.chosenCharacter, 0);
  EXPECT_EQ(g_game.chosenLevel, 1);
  EXPECT_EQ(g_currentCursor, 2);

  // The map's intro scene, then the stage-start scene with the objective.
  step_ = "map 1 intro scene";
  ASSERT_TRUE(RunUntil([] { return ScenarioPlaying(); }, 20, "intro scene"));
  EXPECT_EQ(g_game.novel.eventNumber, 47);
  ASSERT_TRUE(PageThroughScenario());
  step_ = "stage-start scene";
  ASSERT_TRUE(RunUntil([] { return g_game.scene == kSceneStage; }, 20, "stage scene"));
  EXPECT_EQ(g_game.novel.eventNumber, 0);
  ASSERT_TRUE(PageThroughScenario());
  ASSERT_EQ(g_unitList.size(), 1u);
  for (const UnitRecord& unit : g_unitList) EXPECT_EQ(unit.level, 1);

  const bool won = PlayMapOne();
  std::printf("The scripted win of map 1, turn by turn:\n");
  for (const std::string& line : record_) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  ASSERT_TRUE(won);
  step_ = "result window";
  const int32_t capBefore = g_levelCap[0];
  const int32_t experience = ComputeStageExperience(g_game.stage);
  for (int i = 0; i < 40 && g_game.scene == kSceneStage; ++i) {
    if (ScenarioPlaying()) {
      ASSERT_TRUE(PageThroughScenario());
    } else if (!Still()) {
      ASSERT_TRUE(Frame());
    } else {
      ASSERT_TRUE(Click(20, 20));
    }
  }
  ASSERT_TRUE(RunUntil([] { return g_game.scene == kSceneStageSelect && !g_buttonList.empty(); }, 100,
                       "stage select after the result window"));
  std::printf("Result: %d experience; the level cap of character 0 %d -> %d; map 1 cleared %d time(s); "
              "%d turn(s) used\n",
              experience, capBefore, g_levelCap[0], g_game.clearCount[0], g_game.stage.turnCount);
  std::printf("Scenes played:");
  for (const std::string& scene : scenes_) std::printf(" %s", scene.c_str());
  std::printf("\n");
  std::fflush(stdout);
  EXPECT_EQ(g_game.highestMap, 2);
  EXPECT_EQ(g_game.clearCount[0], 1);

  // The save of the win.
  step_ = "save";
  DecodedSave save;
  std::string problem;
  ASSERT_TRUE(DecodeSave(qztest::ReadWholeFile(dir_.File("save")), save, problem)) << problem;
  EXPECT_TRUE(save.key >= 0 && save.key <= 1000) << save.key;
  ASSERT_GE(save.lines[0].size(), 1u);
  EXPECT_EQ(save.lines[0][0], 2) << "highest map";
  EXPECT_EQ(save.lines[1], (std::vector<int32_t>{g_levelCap[0], 1, 1, 1, 1})) << "level caps";
  EXPECT_EQ(save.lines[2], (std::vector<int32_t>{1, 0, 0, 0, 0})) << "characters joined";
  std::vector<int32_t> clearing(kMapCount, kNoClearingClass), clears(kMapCount, 0);
  clearing[0] = 0;
  clears[0] = 1;
  EXPECT_EQ(save.lines[3], clearing) << "clearing class";
  EXPECT_EQ(save.lines[4], clears) << "clear counts";
  ASSERT_EQ(save.lines[8].size(), 6u);
  std::set<int> played;
  for (int n = 0; n < kNovelEventCount; ++n) {
    if (g_game.novel.eventFlags[n] != 0) played.insert(n);
  }
  EXPECT_EQ(SavedEventFlags(save.lines[8]), played);
  // Every scene seen on the way that an event names is among them (a script that the
  // scene before chains to names none); so are the opening, the map's intro, the stage
  // start, the tutorial steps and the clear.
  for (const std::string& scene : scenes_) {
    std::set<int> events;
    for (int n = 0; n < kNovelEventCount; ++n) {
      if (scene == g_game.novel.nameTable[n]) events.insert(n);
    }
    const bool flagged = std::any_of(events.begin(), events.end(), [&](int n) { return played.count(n) != 0; });
    EXPECT_TRUE(events.empty() || flagged) << scene;
  }
  for (int n : {82, 47, 0, 48, 49, 51, 52, 53, 54, 55, 36}) EXPECT_EQ(played.count(n), 1u) << "event " << n;

  // Back to the title and out through 終了.
  step_ = "leaving";
  ASSERT_TRUE(ClickButton(102));  // 戻る
  ASSERT_TRUE(RunUntil([] { return g_game.scene == kSceneTitle && !g_buttonList.empty(); }, 100, "title menu"));
  endExpected_ = true;
  ClickButton(1);  // 終了
  for (int i = 0; i < 20 && running_; ++i) Frame();
  ASSERT_FALSE(running_) << "the program does not end after 終了; " << Screen();
  EXPECT_FALSE(std::filesystem::exists(dir_.File("log"))) << qztest::ReadWholeFile(dir_.File("log"));

  // A second run of the program, in a process of its own, continues from the save.
  step_ = "second run";
  const std::string self = std::filesystem::read_symlink("/proc/self/exe");
  const std::string filter = "--gtest_filter=EndToEnd.ContinuesFromTheSave";
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
  environment.push_back(std::string(kContinueFolderVariable) + "=" + dir_.path());
  std::vector<char*> argv{const_cast<char*>(self.c_str()), const_cast<char*>(filter.c_str()),
                          const_cast<char*>("--gtest_color=no"), nullptr};
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::fflush(stdout);
  pid_t child = -1;
  ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second run failed (its output is above)";
  EXPECT_TRUE(std::filesystem::exists(dir_.File("continued"))) << "the second run did not play";
}

// The second run: started by the test above in the folder it played in.
TEST_F(EndToEnd, ContinuesFromTheSave) {
  const char* folder = std::getenv(kContinueFolderVariable);
  if (folder == nullptr) GTEST_SKIP() << "run by ANewGameWinsMapOneAndASecondRunContinuesFromTheSave";
  qztest::ScopedCurrentDir inFolder(folder);
  Start();
  step_ = "title of the second run";
  ASSERT_TRUE(RunUntil([] { return g_game.scene == kSceneTitle && !g_buttonList.empty(); }, 1500, "title menu"));
  EXPECT_EQ(Buttons(), "3:はじめから 6:続きから 4:画像閲覧 5:敵図鑑 1:終了");
  ASSERT_TRUE(ClickButton(6));  // 続きから
  ASSERT_TRUE(RunUntil([] { return g_game.scene == kSceneStageSelect && !g_buttonList.empty(); }, 100,
                       "stage select"));
  // It opens on the unlocked map: map 2, the first stage of the second chapter.
  EXPECT_EQ(g_game.highestMap, 2);
  EXPECT_EQ(g_game.clearCount[0], 1);
  EXPECT_EQ(g_game.stage.mapNumber, 2);
  std::string stages;
  for (const Button& b : g_buttonList) {
    if (b.id < 100) stages += std::to_string(b.id) + (b.active ? " open " : " locked ");
  }
  EXPECT_EQ(stages, "0 open 1 locked 2 locked ");
  step_ = "unit status of map 2";
  ASSERT_TRUE(ClickButton(0));
  ASSERT_TRUE(RunUntil([] { return g_game.scene == kSceneUnitStatus; }, 20, "unit status"));
  EXPECT_EQ(g_game.stage.mapNumber, 2);
  EXPECT_FALSE(std::filesystem::exists("log"));
  if (!HasFailure()) qztest::WriteWholeFile("continued", "");
}

}  // namespace
