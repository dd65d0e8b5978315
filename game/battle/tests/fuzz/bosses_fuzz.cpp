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

uint64_t g_random = 0x9E3779B97F4A7C15ull;
uint32_t Next() {
  g_random = g_random * 6364136223846793005ull + 1442695040888963407ull;
  return static_cast<uint32_t>(g_random >> 33);
}

void WriteFile(const std::string& path, const void* data, size_t size) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A 24-bit BMP of the size.
std::string Picture(int width, int height) {
  const int row = (width * 3 + 3) & ~3;
  std::string out = "BM";
  auto u16 = [&](uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
  };
  auto u32 = [&](uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  u32(54 + row * height);
  u32(0);
  u32(54);
  u32(40);
  u32(width);
  u32(height);
  u16(1);
  u16(24);
  for (int i = 0; i < 6; ++i) u32(0);
  out.append(static_cast<size_t>(row * height), '\x40');
  return out;
}

// The folder's own files only: relative names without a parent step or a drive.
FileFunctionTable g_guarded;
FileHandle GuardedOpen(const char* path, int cacheFlag, int unused, int asyncFlag) {
  const std::string name = path != nullptr ? path : "";
  if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos ||
      name.find("..") != std::string::npos) {
    return 0;
  }
  return GetPlainFileFunctionTable()->open(path, cacheFlag, unused, asyncFlag);
}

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
      const std::string picture = Picture(row.sheet.xDivisions * 4, 4);
      WriteFile("Img/" + file, picture.data(), picture.size());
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
    g_guarded.open = &GuardedOpen;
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
  WriteFile("data/config.csv", data, size);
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
  }
  FreeAllImages();
  g_errorFlag = 0;
  std::fill(std::begin(g_game.soundRequests), std::end(g_game.soundRequests), 0);
  plat::TakeRecordedMessageBoxes();
  return 0;
}

#ifndef QZ_FUZZ_NO_MAIN

namespace {

std::vector<uint8_t> Mutate(const std::vector<uint8_t>& input) {
  std::vector<uint8_t> out = input;
  if (out.empty()) return out;
  // Bytes the readers act on.
  static const uint8_t kBytes[] = {0, '\n', '\r', ',', '-', '0', '7', '9', ' ', '%', 0x81, 0x82, 0xA0, 0xFC, 0x80};
  const int edits = 1 + static_cast<int>(Next() % 4);
  for (int e = 0; e < edits; ++e) {
    const size_t at = Next() % out.size();
    switch (Next() % 5) {
      case 0: out[at] ^= static_cast<uint8_t>(1u << (Next() % 8)); break;
      case 1: out[at] = kBytes[Next() % sizeof kBytes]; break;
      case 2: out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), kBytes[Next() % sizeof kBytes]); break;
      case 3: out.erase(out.begin() + static_cast<std::ptrdiff_t>(at)); break;
      default: out.resize(at); break;
    }
    if (out.empty()) break;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int mutations = 0;
  int runs = 0;
  std::vector<std::filesystem::path> paths;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--mutations") == 0 && i + 1 < argc) {
      mutations = std::atoi(argv[++i]);
      continue;
    }
    const std::filesystem::path path = std::filesystem::absolute(argv[i]);
    if (!std::filesystem::is_directory(path)) {
      paths.push_back(path);
      continue;
    }
    std::vector<std::filesystem::path> inside;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
      if (entry.is_regular_file()) inside.push_back(entry.path());
    }
    std::sort(inside.begin(), inside.end());
    paths.insert(paths.end(), inside.begin(), inside.end());
  }
  if (paths.empty()) {
    std::fprintf(stderr, "bosses_fuzz: no input files\n");
    return 1;
  }
  for (const std::filesystem::path& path : paths) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "bosses_fuzz: cannot read %s\n", path.c_str());
      return 2;
    }
    const std::vector<uint8_t> input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(input.data(), input.size());
    ++runs;
    for (int m = 0; m < mutations; ++m) {
      const std::vector<uint8_t> damaged = Mutate(input);
      LLVMFuzzerTestOneInput(damaged.data(), damaged.size());
      ++runs;
    }
  }
  std::printf("bosses_fuzz: %d inputs run\n", runs);
  return 0;
}

#endif
