/*
 * Sets up a 15 by 15 floor, writes sheet PNGs into the test's Img folder, and steps the animation
 * lists while recording the frame shown after each step. WriteSheet turns backslashes into folders
 * and takes its bytes from SheetPng, which caches one encoding per size. TearDown fails the test
 * for each message box left unread, then tears down the field world.
 */
#include "game/presentation/tests/support/sheet_world.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <utility>

#include "game/presentation/animation_list.h"
#include "game/shell/game_main.h"
#include "media/graphics/tests/support/image_fixtures.h"

namespace fieldtest {

void SheetWorldTest::SetUp() {
  FieldWorldTest::SetUp();
  MakeFloor(0, 0, 14, 14);
}

void SheetWorldTest::TearDown() {
  // Unread boxes include the load error of any sheet a test forgot to write.
  for (const std::string& box : shelltest::TakeBoxes()) ADD_FAILURE() << "box left unread: " << box;
  FieldWorldTest::TearDown();
}

void SheetWorldTest::WriteSheet(const std::string& file, int32_t xDivisions, int32_t yDivisions) {
  std::string local = file;
  for (char& c : local) {
    if (c == '\\') c = '/';
  }
  const std::filesystem::path path = dir_.File("Img/" + local);
  std::filesystem::create_directories(path.parent_path());
  qztest::WriteWholeFile(path.string(), SheetPng(xDivisions, yDivisions));
}

// A sheet's picture depends on its size only: each size is encoded once per program, as
// every test writes the same few dozen sheets.
const std::string& SheetWorldTest::SheetPng(int32_t xDivisions, int32_t yDivisions) {
  static std::map<std::pair<int32_t, int32_t>, std::string> encoded;
  std::string& bytes = encoded[{xDivisions, yDivisions}];
  // An empty entry is one not yet encoded for this size.
  if (bytes.empty()) {
    fixtures::PngFixture png;
    png.width = static_cast<uint32_t>(xDivisions * kSheetCellWidth);
    png.height = static_cast<uint32_t>(yDivisions * kSheetCellHeight);
    for (uint32_t y = 0; y < png.height; ++y) {
      std::vector<uint8_t> row;
      for (uint32_t x = 0; x < png.width; ++x) {
        // Each pixel is red x, green y, blue 0x40; for example, a 2 by 1 sheet is 40 x 30 pixels.
        row.push_back(static_cast<uint8_t>(x));
        row.push_back(static_cast<uint8_t>(y));
        row.push_back(0x40);
      }
      png.rows.push_back(std::move(row));
    }
    bytes = fixtures::EncodePng(png);
  }
  return bytes;
}

int32_t SheetWorldTest::StepField() {
  // The play clock moves 5 ticks before each step, the same as PlayField.
  g_playClock += 5;
  return StepAnimations();
}

namespace {

Played Play(const AnimationList& list, const Animation& animation, int32_t most, int32_t ticks) {
  Played played;
  for (int32_t step = 1; step <= most; ++step) {
    g_playClock += ticks;
    StepAnimations();
    // The animation is looked up by address before its frame is read, so an element the step
    // removed is never read.
    const bool listed =
        std::any_of(list.begin(), list.end(), [&](const Animation& a) { return &a == &animation; });
    if (!listed) {
      played.goneAt = step;
      break;
    }
    played.frames.push_back(animation.frame);
  }
  return played;
}

}  // namespace

Played PlayField(const Animation& animation, int32_t most) {
  return Play(*g_fieldList, animation, most, 5);
}

Played PlayOverlay(const Animation& animation, int32_t most) {
  // The overlay is stepped with no clock ticks.
  return Play(*g_overlayList, animation, most, 0);
}

}  // namespace fieldtest
