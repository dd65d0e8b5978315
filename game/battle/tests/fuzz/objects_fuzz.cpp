// Fuzz driver of the config rows the battle rules read: the input is "data/config.csv".
// Its item section goes through the item reader; then the special-object section is
// marked and an object of every kind and subkind (and some outside them) is placed from
// its row. Every name must end inside its field, the item icons must be handles or -1,
// and each placement must leave one record on its cell; a breach aborts the program.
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
#include "game/battle/items.h"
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
  std::fprintf(stderr, "objects_fuzz: %s\n", what);
  std::abort();
}

// The file functions with the opener that keeps to the folder.
FileFunctionTable g_guarded;

std::string g_folder;

void Finish() {
  g_specialObjectList.clear();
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
    char pattern[] = "/tmp/objects-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr) Breach("no folder to run in");
    g_folder = pattern;
    std::filesystem::current_path(g_folder);
    for (const EffectDescriptor& row : g_objectSheets) {
      std::string file = row.sheet.fileName;
      std::replace(file.begin(), file.end(), '\\', '/');
      const std::string picture = fuzzfolder::Picture(row.sheet.xDivisions * 4, 4);
      fuzzfolder::WriteFile("Img/" + file, picture.data(), picture.size());
    }
    const std::string icon = fuzzfolder::Picture(8, 4);
    fuzzfolder::WriteFile("Img/item.png", icon.data(), icon.size());
    // A window class of its own: the double-start check would refuse a second program
    // running under the default one at the same time.
    static const std::string className = "QzObjectsFuzz-" + std::to_string(::getpid());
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

void CheckItems() {
  for (int32_t i = 0; i < kItemKindCount; ++i) {
    if (std::memchr(g_itemState.names[i], 0, sizeof g_itemState.names[i]) == nullptr) Breach("item name without its end");
    const int32_t icon = g_itemState.iconHandles[i];
    if (icon != -1 && icon <= 0) Breach("item icon neither a handle nor -1");
  }
}

void PlaceObjects() {
  int32_t cell = 0;
  for (int32_t kind = 0; kind <= 7; ++kind) {
    for (int32_t subkind = -1; subkind <= 9; ++subkind) {
      const int32_t column = cell % kGridSize, row = (cell / kGridSize) % kGridSize;
      ++cell;
      const size_t before = g_specialObjectList.size();
      AddSpeObj(g_fieldGrid, kind, subkind, column, row);
      if (g_specialObjectList.size() != before + 1) Breach("a placement did not add one record");
      const SpecialObject& object = g_specialObjectList.back();
      if (std::memchr(object.name, 0, sizeof object.name) == nullptr) Breach("object name without its end");
      if (object.column != column || object.row != row) Breach("object off its cell");
      if ((g_fieldGrid.cells[row * kGridSize + column].flags & kCellObject) == 0) Breach("cell without flag 64");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Start();
  size = std::min(size, kMaxInput);
  fuzzfolder::WriteFile("data/config.csv", data, size);
  g_itemState = InitItemCounters();
  const FileHandle file = OpenFileForRead("data/config.csv", 0);
  if (file == 0) Breach("the config did not open");
  ReadItemTable(file);
  CheckItems();
  MarkSpecialObjectSection(file);
  FileCloseThunk(file);
  g_game.stage.mapNumber = 1 + static_cast<int32_t>(size % 22);
  g_fieldGrid = FieldGrid();
  for (FieldCell& c : g_fieldGrid.cells) c.flags = kCellFloor;
  ComputeGridBounds(g_fieldGrid);
  PlaceObjects();
  g_specialObjectList.clear();
  ClearAnimationList(*g_fieldList);
  FreeAllImages();
  g_errorFlag = 0;
  std::fill(std::begin(g_game.soundRequests), std::end(g_game.soundRequests), 0);
  plat::TakeRecordedMessageBoxes();
  return 0;
}

#ifndef QZ_FUZZ_NO_MAIN

int main(int argc, char** argv) { return replay::Main("objects_fuzz", argc, argv); }

#endif
