// Fuzz driver of the boss lines: the input is "data/config.csv". Its boss section is
// marked from the start (after the first empty line), and a boss of every kind (and some
// outside them) is made from its line, in and out of the boss list, on an asleep and an
// awake map. Every name must end inside its field, every boss made must carry its kind
// and a full gauge, and a Princess must always drive a boss; a breach aborts the program.
//
// The rules run on the library started on the scripted window backend with the manual
// clock, in a folder of its own holding the object sheets. Files outside that folder are
// refused, so that no picture an input names reaches a file of the machine. The main
// below (left out with -DQZ_FUZZ_NO_MAIN) runs the driver over the files named on the
// command line (folders are walked) and, with --mutations N, over N damaged copies of each.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/battle/field_grid.h"
#include "game/battle/boss.h"
#include "game/battle/bosses.h"
#include "game/battle/unit.h"
#include "game/battle/map_object.h"
#include "game/presentation/animation_list.h"
#include "game/presentation/object_animations.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/image_table.h"
#include "game/shell/tests/fuzz/fuzz_folder.h"
#include "game/shell/tests/fuzz/replay_main.h"
#include "media/platform/clock.h"
#include "media/platform/debug_output.h"
#include "media/platform/window_backend.h"
#include "media/qzlib.h"

namespace {

constexpr size_t kMaxInput = 64 * 1024;

[[noreturn]] void Breach(const char* what) {
  std::fprintf(stderr, "bosses_fuzz: %s\n", what);
  std::abort();
}

// The file functions with the opener that keeps to the folder.
FileFunctionTable g_guarded;

std::string g_folder;

void Finish() {
  ClearBossList();
  ClearAnimationList(*g_fieldList);
  FreeAllImages();
  EndMediaLibrary();
  std::error_code ec;
  std::filesystem::current_path("/", ec);
  std::filesystem::remove_all(g_folder, ec);
}

void Start() {
  static const bool started = [] {
    plat::SetDebugOutputEnabled(false);
    plat::UseScriptedWindowBackend().Reset();
    plat::UseManualClock(true);
    plat::SetManualClockStep(100'000);
    char pattern[] = "/tmp/bosses-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr) Breach("no folder to run in");
    g_folder = pattern;
    std::filesystem::current_path(g_folder);
    for (const EffectDescriptor& row : g_objectSheets) {
      std::string file = row.sheet.fileName;
      std::replace(file.begin(), file.end(), '\\', '/');
      const std::string picture = fuzzfolder::Picture(row.sheet.xDivisions * 4, 4);
      fuzzfolder::WriteFile("Img/" + file, picture.data(), picture.size());
    }
    // A window class of its own: the double-start check would refuse a second program
    // running under the default one at the same time.
    static const std::string className = "QzBossesFuzz-" + std::to_string(::getpid());
    SetMainWindowClassName(className.c_str());
    EnableLogOutput(0);
    if (InitMediaLibrary() != 0) Breach("the library did not start");
    SetDrawTarget(-2);
    plat::SetManualClockStep(0);
    g_guarded = *GetPlainFileFunctionTable();
    g_guarded.open = &fuzzfolder::GuardedOpen;
    SetFileFunctionTable(&g_guarded);
    std::atexit(&Finish);
    return true;
  }();
  (void)started;
}

void CheckBoss(const Boss* boss, int32_t kind) {
  if (boss == nullptr) return;
  if (std::memchr(boss->name, 0, sizeof boss->name) == nullptr) Breach("boss name without its end");
  if (boss->kind != kind || boss->gauge != 1.0) Breach("boss made without its kind or gauge");
  if (const Princess* princess = dynamic_cast<const Princess*>(boss)) {
    if (princess->controlled == nullptr) Breach("a Princess driving nothing");
    CheckBoss(princess->controlled, princess->controlled->kind);
  }
}

void MakeBosses() {
  BossList& bosses = g_game.stage.bosses;
  for (int32_t kind = -1; kind <= 7; ++kind) {
    const BossList::iterator at = AddBoss(kind, 1, kind + 2, kind + 3);
    if (at != bosses.end()) CheckBoss(*at, kind);
    Boss* loose = AddBossNoAddList(kind, 2, 2);
    CheckBoss(loose, kind);
    delete loose;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Start();
  size = std::min(size, kMaxInput);
  fuzzfolder::WriteFile("data/config.csv", data, size);
  const FileHandle file = OpenFileForRead("data/config.csv", 0);
  if (file == 0) Breach("the config did not open");
  MarkBossSection(file);
  FileCloseThunk(file);
  for (int32_t map : {13, 19}) {
    g_game.stage.mapNumber = map;
    g_game.stage.state = 1;
    g_fieldGrid = FieldGrid();
    for (FieldCell& c : g_fieldGrid.cells) c.flags = kCellFloor;
    ComputeGridBounds(g_fieldGrid);
    UnitRecord unit;
    unit.column = unit.row = 4;
    unit.hp = 10;
    g_unitList.push_back(unit);
    MakeBosses();
    ClearBossList();
    ClearAnimationList(*g_fieldList);
    // The unit stands for this map only: the list never grows from one input to the next.
    g_unitList.clear();
  }
  FreeAllImages();
  g_errorFlag = 0;
  std::fill(std::begin(g_game.soundRequests), std::end(g_game.soundRequests), 0);
  plat::TakeRecordedMessageBoxes();
  return 0;
}

#ifndef QZ_FUZZ_NO_MAIN

int main(int argc, char** argv) { return replay::Main("bosses_fuzz", argc, argv); }

#endif
