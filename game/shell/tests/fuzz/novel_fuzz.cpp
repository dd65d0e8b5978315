// Fuzz driver of the scenario engine's readers: the input is a scenario script, run frame
// by frame with clicks (fresh, held and none) until it stops, with two arguments set and
// two scripts waiting behind it for "@pop"; the same bytes also go through the reader of
// the scenario-name table. After every frame the engine's positions, counts and texts must
// lie inside its buffers; a breach aborts the program.
//
// Each input meets an engine made anew and clicks drawn from its own bytes, so that an
// input that fails fails again when it is run alone.
//
// The engine runs on the library started on the scripted window backend with the manual
// clock, in a folder of its own holding the page-wait icon, a picture and a short script
// that inputs may name. Files outside that folder are refused, so that no input reaches a
// device or a file of the machine. The main below (left out with -DQZ_FUZZ_NO_MAIN) runs
// the driver over the files named on the command line (folders are walked) and, with
// --mutations N, over N damaged copies of each.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "game/shell/mouse.h"
#include "game/shell/novel_engine.h"
#include "game/shell/novel_script.h"
#include "game/shell/stage_scripts.h"
#include "game/shell/tests/fuzz/fuzz_folder.h"
#include "media/platform/clock.h"
#include "media/platform/debug_output.h"
#include "media/platform/window_backend.h"
#include "media/qzlib.h"

namespace {

// Inputs past this size are cut: the buffer takes 6,143 bytes, the rest is only read.
constexpr size_t kMaxInput = 64 * 1024;
constexpr int kMaxFrames = 160;

[[noreturn]] void Breach(const char* what) {
  std::fprintf(stderr, "novel_fuzz: %s\n", what);
  std::abort();
}

uint64_t g_random = 0x9E3779B97F4A7C15ull;
uint32_t Next() {
  g_random = g_random * 6364136223846793005ull + 1442695040888963407ull;
  return static_cast<uint32_t>(g_random >> 33);
}

// The file functions with the opener that keeps to the folder.
FileFunctionTable g_guarded;
std::string g_folder;
NovelEngine* g_engine = nullptr;

void Finish() {
  if (g_engine != nullptr) FreeNovelResources(*g_engine);
  delete g_engine;
  g_engine = nullptr;
  EndMediaLibrary();
  std::error_code ec;
  std::filesystem::current_path("/", ec);
  std::filesystem::remove_all(g_folder, ec);
}

NovelEngine* Start() {
  static const bool started = [] {
    plat::SetDebugOutputEnabled(false);
    plat::UseScriptedWindowBackend().Reset();
    // The library's start measures the clock by waiting on it: the clock moves with each
    // reading until the engine runs, and then only by the frames' steps.
    plat::UseManualClock(true);
    plat::SetManualClockStep(100'000);
    char pattern[] = "/tmp/novel-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr) Breach("no folder to run in");
    g_folder = pattern;
    std::filesystem::current_path(g_folder);
    const std::string icon = fuzzfolder::Picture(32, 32), picture = fuzzfolder::Picture(48, 30);
    fuzzfolder::WriteFile("Img/nextpagewait.png", icon.data(), icon.size());
    fuzzfolder::WriteFile("Img/a.bmp", picture.data(), picture.size());
    const char script[] = "waiting\n\n@pop\n@return\n";
    fuzzfolder::WriteFile("scn/b.txt", script, sizeof script - 1);
    // A class name of its own, so that the double-start check never meets another
    // program of the library running beside it.
    static const std::string className = "QzNovelFuzz-" + std::to_string(getpid());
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
  // An engine of its own for each input: what a script leaves (layers, pictures, queued
  // names, arguments, positions) never reaches the next one.
  if (g_engine != nullptr) {
    FreeNovelResources(*g_engine);
    delete g_engine;
  }
  g_engine = new NovelEngine{};
  InitNovel(*g_engine);
  ResetNovel(*g_engine);
  return g_engine;
}

bool Inside(const void* p, const void* begin, size_t size) {
  const auto* b = static_cast<const char*>(begin);
  const auto* c = static_cast<const char*>(p);
  return c >= b && c < b + size;
}

void Check(const NovelEngine& e) {
  if (e.count < 0 || e.count > kNovelPageSize - 1) Breach("page count outside the page");
  if (e.page[kNovelPageSize - 1] != 0) Breach("the page's last byte was written");
  if (e.lineCount < 0 || e.lineCount > kNovelLineSlots) Breach("line count outside the table");
  for (int i = 0; i < e.lineCount; ++i) {
    if (!Inside(e.lines[i], e.page, kNovelPageSize)) Breach("a line outside the page");
  }
  if (e.reading.buffer != e.script || e.reading.offset < 0 || e.reading.offset >= kNovelScriptSize) {
    Breach("reading position outside the script");
  }
  if (e.script[kNovelScriptSize - 1] != 0) Breach("the script's last byte is not 0");
  const bool typingScript = e.typing.buffer == e.script && e.typing.offset >= 0 && e.typing.offset < kNovelScriptSize;
  const bool typingArgument = Inside(e.typing.buffer + e.typing.offset, e.argumentArea, kNovelArgumentAreaSize) &&
                              Inside(e.typing.buffer, e.argumentArea, kNovelArgumentAreaSize);
  if (!typingScript && !typingArgument) Breach("typing position outside the script and the arguments");
  if (std::memchr(e.speakerName, 0, sizeof e.speakerName) == nullptr) Breach("speaker name without its end");
  if (std::memchr(e.scriptName, 0, sizeof e.scriptName) == nullptr) Breach("script name without its end");
  if (e.argumentCount < 0 || e.argumentCount > kNovelArgumentCount) Breach("argument count");
  if (e.argumentWrite < e.argumentArea || e.argumentWrite > e.argumentArea + kNovelArgumentAreaSize) {
    Breach("argument write position");
  }
  for (int slot = 0; slot < kNovelSlotCount; ++slot) {
    if (e.slots[slot] != nullptr && e.slots[slot]->engine != &e) Breach("a slot layer of another engine");
  }
  // Every place the page and the layers are drawn at lies within the coordinate bound.
  auto near = [](int32_t v) { return v >= -kNovelCoordinateLimit && v <= kNovelCoordinateLimit; };
  if (!near(e.nameX) || !near(e.nameY) || !near(e.textX) || !near(e.textY)) Breach("a text place past the bound");
  for (const NovelLayer* layer : e.slots) {
    if (layer == nullptr) continue;
    // A plain layer's corner is not drawn to.
    const bool cornered = layer->drawKind != 0;
    const int32_t fields[] = {layer->left,    layer->top,     layer->clipWidth,           layer->clipHeight,
                              layer->clipLeft, layer->clipTop, cornered ? layer->right : 0, cornered ? layer->bottom : 0};
    if (!std::all_of(std::begin(fields), std::end(fields), near)) Breach("a layer place past the bound");
  }
}

void RunScript(NovelEngine& e, const uint8_t* data, size_t size) {
  fuzzfolder::WriteFile("scn/f.txt", data, size);
  loadFile(1, e, "scn/f.txt");
  SetNovelArgs(e, "sd", "名%前", -12);
  loadFile(0, e, "scn/b.txt");
  loadFile(0, e, "scn/f.txt");
  g_mouse = MouseRecord{};
  int held = 0;
  for (int frame = 0; frame < kMaxFrames; ++frame) {
    plat::AdvanceManualClock(uint64_t{1 + Next() % 60} * 1'000'000u);
    // Mostly a click at each page end; now and then a press held past the frames that
    // turn pages by themselves.
    if (held > 0) {
      --held;
    } else if (Next() % 40 == 0) {
      held = 70;
    }
    g_mouse.prevLeft = g_mouse.left;
    g_mouse.left = held > 0 || (e.state == kNovelClickWait && g_mouse.prevLeft == 0) || Next() % 16 == 0;
    const int32_t state = AdvanceNovel(e);
    Check(e);
    // Played on while it reads, types or waits, and for the frame that shows an error.
    const bool going = state == kNovelReading || state == kNovelTyping || state == kNovelClickWait || state >= 300 ||
                       state == kNovelFileError || state == kNovelEndOfFileError || state == kNovelPictureError;
    if (!going) break;
  }
}

void ReadNameTable(NovelEngine& e, const uint8_t* data, size_t size) {
  fuzzfolder::WriteFile("data/directory.txt", data, size);
  ReadScenarioNameTable(e);
  for (const char* slot : e.nameTable) {
    if (std::memchr(slot, 0, kNovelNameSize) == nullptr) Breach("a name without its end");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  NovelEngine& e = *Start();
  size = std::min(size, kMaxInput);
  // The clicks and clock steps are drawn from the input's own bytes (FNV-1a).
  g_random = 0xCBF29CE484222325ull;
  for (size_t i = 0; i < size; ++i) g_random = (g_random ^ data[i]) * 0x100000001B3ull;
  ReadNameTable(e, data, size);
  RunScript(e, data, size);
  plat::TakeRecordedMessageBoxes();
  return 0;
}

#ifndef QZ_FUZZ_NO_MAIN

namespace {

std::vector<uint8_t> Mutate(const std::vector<uint8_t>& input) {
  std::vector<uint8_t> out = input;
  if (out.empty()) return out;
  // Bytes the readers act on.
  static const uint8_t kBytes[] = {0, '\n', '\r', '\t', '@', '%', ';', '*', '\\', '"', '\'', ' ', '=',
                                   0x81, 0x79, 0x7A, 0x82, 0xA0, 0xE0, 0xFC, 0xFD, 0x80, '0', '9', '-'};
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
    std::fprintf(stderr, "novel_fuzz: no input files\n");
    return 1;
  }
  for (const std::filesystem::path& path : paths) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "novel_fuzz: cannot read %s\n", path.c_str());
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
  std::printf("novel_fuzz: %d inputs run\n", runs);
  return 0;
}

#endif
