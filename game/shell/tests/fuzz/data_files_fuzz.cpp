// Fuzz driver of the game's data-file readers: the input is read as "data/config.csv" by
// the config reader, and then as "data/check.csv" by the map loader (beside a small valid
// config) for maps 1, 2 and one the input picks. After each read the stored section
// positions must lie inside the file and in file order, no more than one box of the
// config's read may say where the file ends, the grid's bounds must lie inside the grid,
// every unit and every placed picture on a cell of the grid, and the field list in depth
// order; a breach aborts the program.
//
// The readers run on the library started on the scripted window backend with the manual
// clock, in a folder of their own holding the interface pictures. Files outside that
// folder are refused, so that no picture name of an input reaches a file of the machine.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/battle/boss.h"
#include "game/battle/enemy.h"
#include "game/battle/field_grid.h"
#include "game/battle/map_object.h"
#include "game/battle/unit.h"
#include "game/presentation/animation_list.h"
#include "game/shell/data_files.h"
#include "game/shell/game.h"
#include "game/shell/image_table.h"
#include "game/shell/messages.h"
#include "game/shell/tests/fuzz/fuzz_folder.h"
#include "game/shell/tests/fuzz/replay_main.h"
#include "media/platform/clock.h"
#include "media/platform/debug_output.h"
#include "media/platform/window_backend.h"
#include "media/qzlib.h"

namespace {

constexpr size_t kMaxInput = 256 * 1024;

[[noreturn]] void Breach(const char* what) {
  std::fprintf(stderr, "data_files_fuzz: %s\n", what);
  std::abort();
}

void WriteText(const std::string& path, const std::string& text) {
  fuzzfolder::WriteFile(path, text.data(), text.size());
}

// The config beside an input read as the map file, whole: a floor picture of four
// frames, an item, the classes, one parameter row, one special-object row and the boss
// lines.
constexpr char kMapConfig[] =
    "1,t.png,4,1,0\r\n1,item,0,t.png,1,1,0\r\nheader\r\n"
    "c0,t.png,1,1,10,5,3,0,1.0,1,0,0\r\nc1,t.png,1,1,10,5,3,0,1.0,1,0,0\r\nc2,t.png,1,1,10,5,3,0,1.0,1,0,0\r\n"
    "c3,t.png,1,1,10,5,3,0,1.0,1,0,0\r\nc4,t.png,1,1,10,5,3,0,1.0,1,0,0\r\nheader\r\n"
    "e0,10,0,5,0,0,1,0,0\r\n\r\no0,none,0,0,0,0\r\n\r\nb0,m,0,0,10,1.0,0\r\nb1,a,0,0,10,1.0,0\r\n"
    "b2,d,0,0,10,1.0,0\r\nb3,d,0,0,10,1.0,0\r\nb4,p,0,0,0,1.0,0\r\nb5,dark,0,0,40,30,1.0,30,6,0,0\r\n";

// The file functions with the opener that keeps to the folder.
FileFunctionTable g_guarded;
std::string g_folder;

void Finish() {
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
    char pattern[] = "/tmp/data-files-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr) Breach("no folder to run in");
    g_folder = pattern;
    std::filesystem::current_path(g_folder);
    WriteText("Img/t.png", fuzzfolder::Picture(16, 8));
    WriteText("Img/ui/command_background.png", fuzzfolder::Picture(30, 30));
    WriteText("Img/ui/command_background2.png", fuzzfolder::Picture(30, 30));
    WriteText("Img/ui/name_background.png", fuzzfolder::Picture(150, 218));
    WriteText("Img/ui/arrow.png", fuzzfolder::Picture(20, 10));
    // A class name of its own, so that the double-start check never meets another
    // program of the library running beside it.
    static const std::string className = "QzDataFilesFuzz-" + std::to_string(getpid());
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

void CheckPositions(int32_t size) {
  const int32_t positions[] = {g_parameterSectionStart, g_specialObjectSectionStart, g_bossSectionStart};
  for (int32_t p : positions) {
    if (p < 0 || p > size) Breach("a section position outside the file");
  }
  if (!std::is_sorted(std::begin(positions), std::end(positions))) Breach("section positions out of file order");
}

void CheckImageTable() {
  for (const ImageRecord& record : g_imageTable) {
    if (record.indexKeys.empty() || record.indexKeys.size() != record.variantKeys.size()) Breach("a record's keys");
    if (record.kind < 0 || record.kind >= kImageKindCount || record.kind == 2 || record.kind == 3) {
      Breach("a picture of a refused kind");
    }
  }
}

// A file ends once: one box at most says where, that of the first section it ends in.
// The texts shown once are forgotten before the read, so that every input shows its
// boxes.
void CheckEndReportedOnce() {
  const std::string end = "行目で終わっています";
  int ends = 0;
  for (const plat::RecordedMessageBox& box : plat::TakeRecordedMessageBoxes()) {
    ends += box.text.size() >= end.size() && box.text.compare(box.text.size() - end.size(), end.size(), end) == 0;
  }
  if (ends > 1) Breach("the config's end reported more than once");
}

void CheckMap() {
  const FieldGrid& g = g_fieldGrid;
  if (g.minimumColumn < 0 || g.minimumColumn > g.maximumColumn || g.maximumColumn >= kGridSize ||
      g.minimumRow < 0 || g.minimumRow > g.maximumRow || g.maximumRow >= kGridSize) {
    Breach("grid bounds");
  }
  for (const UnitRecord& unit : g_unitList) {
    if (!IsCellInGrid(unit.column, unit.row)) Breach("a unit off the grid");
  }
  for (const Animation& a : *g_fieldList) {
    if (!IsCellInGrid(a.column, a.row)) Breach("a picture off the grid");
  }
  if (!std::is_sorted(g_fieldList->begin(), g_fieldList->end(),
                      [](const Animation& a, const Animation& b) { return a.depth < b.depth; })) {
    Breach("field list out of depth order");
  }
}

void Clear() {
  ClearAnimationList(*g_staticList);
  ClearAnimationList(*g_fieldList);
  ClearAnimationList(*g_overlayList);
  FreeAllImages();
  g_unitList.clear();
  plat::TakeRecordedMessageBoxes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Start();
  size = std::min(size, kMaxInput);

  fuzzfolder::WriteFile(kConfigFilePath, data, size);
  g_parameterSectionStart = g_specialObjectSectionStart = g_bossSectionStart = 0;
  ForgetTextsShownOnce();
  plat::TakeRecordedMessageBoxes();
  ReadConfig();
  CheckPositions(static_cast<int32_t>(size));
  CheckImageTable();
  CheckEndReportedOnce();
  Clear();

  WriteText(kConfigFilePath, kMapConfig);
  fuzzfolder::WriteFile(kMapFilePath, data, size);
  const int32_t maps[] = {1, 2, size > 0 ? 1 + data[size - 1] % kMapCount : 22};
  for (int32_t map : maps) {
    LoadMapData(g_fieldGrid, map);
    CheckMap();
  }
  Clear();
  return 0;
}

#ifndef QZ_FUZZ_NO_MAIN
int main(int argc, char** argv) { return replay::Main("data_files_fuzz", argc, argv); }
#endif
