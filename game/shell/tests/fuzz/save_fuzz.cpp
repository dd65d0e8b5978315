// Fuzz driver of the save reader: the input is read as the file "save". A refused file
// must leave every saved value in memory as it was and be kept, bytes unchanged, beside
// it as "save.broken"; an accepted one must leave them in their ranges, must then write
// and read back to the same values, and must still read back after a win of every map
// has been counted. A breach aborts the program. It runs in a folder of its own; no
// library start is needed.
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

#include "game/battle/items.h"
#include "game/shell/game.h"
#include "game/shell/save_file.h"
#include "game/shell/stage_progress.h"
#include "game/shell/tests/fuzz/replay_main.h"
#include "media/platform/debug_output.h"
#include "media/platform/window_backend.h"
#include "media/qzlib.h"

namespace {

constexpr size_t kMaxInput = 128 * 1024;

[[noreturn]] void Breach(const char* what) {
  std::fprintf(stderr, "save_fuzz: %s\n", what);
  std::abort();
}

std::string g_folder;

void Finish() {
  std::error_code ec;
  std::filesystem::current_path("/", ec);
  std::filesystem::remove_all(g_folder, ec);
}

void Start() {
  static const bool started = [] {
    plat::SetDebugOutputEnabled(false);
    plat::UseScriptedWindowBackend().Reset();
    char pattern[] = "/tmp/save-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr) Breach("no folder to run in");
    g_folder = pattern;
    std::filesystem::current_path(g_folder);
    SeedRandom(1);
    std::atexit(&Finish);
    return true;
  }();
  (void)started;
}

// Every saved value, in memory order.
std::vector<int32_t> Snapshot() {
  std::vector<int32_t> v;
  v.push_back(g_game.highestMap);
  v.insert(v.end(), std::begin(g_game.enemyKindsMet), std::end(g_game.enemyKindsMet));
  v.insert(v.end(), std::begin(g_levelCap), std::end(g_levelCap));
  v.insert(v.end(), std::begin(g_characterJoined), std::end(g_characterJoined));
  for (int32_t map = 1; map <= kMapCount; ++map) v.push_back(GetClearingClass(g_game, map));
  v.insert(v.end(), std::begin(g_game.clearCount), std::end(g_game.clearCount));
  v.insert(v.end(), g_itemState.held, g_itemState.held + 6);
  v.push_back(g_progressWord);
  v.push_back(g_trapCounter);
  v.insert(v.end(), std::begin(g_bonusUnlocked), std::end(g_bonusUnlocked));
  v.insert(v.end(), std::begin(g_game.novel.eventFlags), std::end(g_game.novel.eventFlags));
  return v;
}

bool Within(const int32_t* values, int count, int32_t low, int32_t high) {
  return std::all_of(values, values + count, [&](int32_t v) { return v >= low && v <= high; });
}

bool Bits(const uint8_t* bytes, int count) {
  return std::all_of(bytes, bytes + count, [](uint8_t b) { return b <= 1; });
}

void CheckRanges() {
  int32_t classes[kMapCount];
  for (int32_t map = 1; map <= kMapCount; ++map) classes[map - 1] = GetClearingClass(g_game, map);
  const bool ok = g_game.highestMap >= 1 && g_game.highestMap <= 18 && Within(g_levelCap, kCharacterCount, 1, 17) &&
                  Within(g_characterJoined, kCharacterCount, 0, 1) && Within(classes, kMapCount, 0, 5) &&
                  Within(g_game.clearCount, kMapCount, 0, kMostCounted) &&
                  Within(g_itemState.held, 6, 0, kMostItemsOfAKind) && g_trapCounter >= 0 &&
                  g_trapCounter <= kMostCounted && Bits(g_game.enemyKindsMet, kEnemyKindCount) &&
                  Bits(g_bonusUnlocked, kBonusPictureCount) && Bits(g_game.novel.eventFlags, kNovelEventCount);
  if (!ok) Breach("a value read outside its range");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Start();
  size = std::min(size, kMaxInput);
  {
    std::ofstream out(kSaveFilePath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const std::vector<int32_t> before = Snapshot();
  if (!ReadSave()) {
    if (Snapshot() != before) Breach("a refused file changed memory");
    std::ifstream kept("save.broken", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    if (!kept || std::filesystem::exists(kSaveFilePath) ||
        bytes != std::string(reinterpret_cast<const char*>(data), size)) {
      Breach("a refused file was not kept aside as it was");
    }
    std::filesystem::remove("save.broken");
  } else {
    CheckRanges();
    const std::vector<int32_t> read = Snapshot();
    WriteSave();
    g_game.highestMap = 1;
    g_progressWord ^= 0x55;
    if (!ReadSave()) Breach("a written save was refused");
    if (Snapshot() != read) Breach("a written save read back otherwise");
    // The next win counts on from what the save held; the save written then reads again.
    for (int32_t map = 1; map <= kMapCount; ++map) AddClearCount(g_game, map);
    WriteSave();
    if (!ReadSave()) Breach("the save after a win was refused");
  }
  plat::TakeRecordedMessageBoxes();
  return 0;
}

#ifndef QZ_FUZZ_NO_MAIN
int main(int argc, char** argv) { return replay::Main("save_fuzz", argc, argv); }
#endif
