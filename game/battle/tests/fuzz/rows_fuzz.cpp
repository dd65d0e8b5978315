// Fuzz driver of the readers of the battle's rows in "data/config.csv": the input is the
// file from the class section on (a header, the five class rows, the line before the
// parameter rows, the parameter rows). The classes are read with their pictures, then
// parameter rows are read by number (one far past the end) and enemies of the first kinds
// are placed from them. After each input the class names, the picture handles, the rows'
// names and the enemies' shapes must lie inside their fields; a breach aborts the program.
//
// The readers run on the library started on the scripted window backend with the manual
// clock, in a folder of their own holding one picture that rows may name. Files outside
// that folder are refused, so that no input reaches a file of the machine. The main (left
// out with -DQZ_FUZZ_NO_MAIN) runs each file named on the command line and damaged forms
// of it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/battle/enemy.h"
#include "game/battle/field_grid.h"
#include "game/battle/unit.h"
#include "game/presentation/animation_list.h"
#include "game/shell/image_table.h"
#include "game/shell/tests/fuzz/fuzz_folder.h"
#include "media/graphics/tests/fuzz/loader_fuzz.h"
#include "media/platform/clock.h"
#include "media/platform/debug_output.h"
#include "media/platform/window_backend.h"
#include "media/qzlib.h"

namespace {

// Inputs past this size are cut; the readers look at a few hundred bytes.
constexpr size_t kMaxInput = 16 * 1024;
// Row numbers asked: the first few, and one far past any file.
constexpr int32_t kRowsAsked[] = {0, 1, 2, 3, 5, 1000000};
constexpr int32_t kKindsPlaced = 3;

[[noreturn]] void Breach(const char* what) {
  std::fprintf(stderr, "rows_fuzz: %s\n", what);
  std::abort();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The file functions with the opener that keeps to the folder.
FileFunctionTable g_guarded;
std::string g_folder;

void Finish() {
  for (UnitClassEntry& c : g_unitClassTable) c.pictureHandles.clear();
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
    char pattern[] = "/tmp/rows-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr) Breach("no folder to run in");
    g_folder = pattern;
    std::filesystem::current_path(g_folder);
    WriteFile("Img/a.bmp", fuzzfolder::Picture(64, 32));
    EnableLogOutput(0);
    // A window class of its own: the library refuses a second start under one name, and
    // other programs of the project may be running meanwhile.
    static const std::string className = "QzRowsFuzz-" + std::to_string(::getpid());
    SetMainWindowClassName(className.c_str());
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

bool Terminated(const char* field, size_t size) { return std::memchr(field, 0, size) != nullptr; }

void CheckClasses() {
  for (const UnitClassEntry& c : g_unitClassTable) {
    if (!Terminated(c.name, sizeof c.name)) Breach("a class name runs past its slot");
    if (c.pictureHandles.empty()) Breach("a class without its first handle");
    if (c.pictureCount > 0 && c.pictureHandles.size() != static_cast<size_t>(c.pictureCount)) {
      Breach("a class's handles differ from its picture count");
    }
  }
}

void CheckShapes(const EnemyRecord& e) {
  if (e.moveShape.size() > 24 || e.attackShape.size() > 24) Breach("a shape larger than any table");
}

int RunRows(const uint8_t* data, size_t size) {
  Start();
  WriteFile("data/config.csv", std::string(reinterpret_cast<const char*>(data), size < kMaxInput ? size : kMaxInput));
  const FileHandle file = OpenFileForRead("data/config.csv", 0);
  if (file == 0) Breach("the written file did not open");
  ReadUnitClasses(file);
  char line[128];
  ReadFileLine(line, sizeof line, file);
  g_parameterSectionStart = FileTellThunk(file);
  FileCloseThunk(file);
  CheckClasses();

  for (int32_t n : kRowsAsked) {
    const EnemyParameter row = GetParameter(n);
    if (!Terminated(row.name, sizeof row.name)) Breach("a row name runs past its slot");
    if (row.rowNumber != n) Breach("a row answered under another number");
  }
  for (int32_t kind = 0; kind < kKindsPlaced; ++kind) {
    const EnemyRecord& e = *AddEnemy(g_fieldGrid, kind, 0, kind, kind);
    if (!Terminated(e.name, sizeof e.name)) Breach("an enemy name runs past its field");
    CheckShapes(e);
  }

  ClearBossList();
  g_enemyParameterList.clear();
  g_fieldGrid = FieldGrid();
  ClearAnimationList(*g_fieldList);
  FreeAllImages();
  plat::TakeRecordedMessageBoxes();
  return 0;
}

}  // namespace

QZ_FUZZ_DRIVER("rows_fuzz", RunRows(data, size))
