// Runs the sample-data program into temporary folders and checks its pictures: every
// picture the game names is there under Img/ with lower-case folders, decodes with the
// library's own loader, divides into the game's grid with pictures of the sizes the field
// geometry needs, shows no opaque pixel that a colour key would cut out, and two runs
// give the same bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "media/graphics/base_image.h"
#include "media/graphics/image_loader.h"
#include "testing/temp_dir.h"
#include "tools/sampledata/picture_table.h"

namespace {

namespace fs = std::filesystem;

struct Expected {
  std::string path;  // below the game folder
  int xDiv, yDiv;
  int minCellW, minCellH;
};

// The game's names, with its divisions, as its tables give them; folders in lower case.
std::vector<Expected> ExpectedPictures() {
  std::vector<Expected> e;
  auto add = [&](const std::string& path, int x, int y, int w = 1, int h = 1) { e.push_back({path, x, y, w, h}); };
  add("Img/nextpagewait.png", 1, 1, 32, 32);
  add("Img/turn_indication.png", 1, 5, 120, 24);
  add("Img/ui/gameover.png", 1, 1, 120, 24);
  add("Img/ui/command_background.png", 3, 3, 16, 16);
  add("Img/ui/command_background2.png", 3, 3, 16, 16);
  add("Img/ui/name_background.png", 1, 1, 150, 218);
  add("Img/ui/arrow.png", 2, 1, 16, 16);
  for (const char* n : {"boss_1", "boss_2", "boss_3", "boss_4", "boss_5", "senmetsu", "toubatsu"})
    add(std::string("Img/ui/boss_toka_no_are/") + n + ".png", 1, 1, 32, 16);
  for (const char* n : {"ababa_a", "ababa_b", "ababa_c", "ababa_d", "ababa_e", "ababa_f", "back_ground", "title",
                        "dragon_back"})
    add(std::string("Img/ui/buck/") + n + ".png", 1, 1, 640, 480);
  add("Img/ui/title_02.png", 1, 1, 640, 480);
  add("Img/ui/brackwell-logo1-vesk.png", 1, 1, 64, 32);
  add("Img/ui/title_01.png", 1, 1, 519, 30);
  for (int i = 1; i <= 8; ++i) add("Img/bonus/cg" + std::to_string(i) + "_final.png", 1, 1, 640, 480);

  for (const char* n : {"george", "michael", "aleksandr", "dolgorukii", "sable"}) {
    add(std::string("Img/chara/") + n + "_nomal.png", 4, 2, 32, 48);
    add(std::string("Img/chara/") + n + "_run.png", 4, 4, 32, 48);
    add(std::string("Img/chara/") + n + "_attack.png", 8, 8, 32, 48);
  }
  add("Img/enemy/nomal/sable_nomal.png", 4, 2, 32, 48);
  for (const char* n : {"michael", "aleksandr", "dolgorukii", "sable"}) {
    add(std::string("Img/boss/") + n + "_nomal.png", 4, 2, 48, 64);
    add(std::string("Img/boss/") + n + "_attack.png", 8, 8, 48, 64);
  }
  add("Img/boss/dolgorukii_sleep.png", 1, 1, 48, 64);
  add("Img/chara/lune_nomal.png", 4, 1, 32, 48);
  // The lamp keeper who speaks in the scenes: a portrait the size of the class pictures.
  add("Img/chara/portrait_ordo.png", 1, 1, 128, 160);

  for (const char* n : {"mikan", "kuroi_nanika", "burnerfly", "yukimidaifuku", "mikan2", "freezerfly",
                        "kuroi_nanika2", "aquasweeper", "kuroi_kora", "ossanman", "ossanman_sub", "deathsweeper",
                        "maskzombi", "togeiwa", "kuroi_nanika3", "kuroi_minigon", "ossanman_hypo", "darkmask",
                        "kuromame", "crimson_boota", "violet_nahgi", "emerald_gekato", "general_boota",
                        "surgent_nahgi", "martial_gekato"}) {
    add(std::string("Img/enemy/nomal/") + n + ".png", 4, 2, 32, 32);
    add(std::string("Img/enemy/attack/") + n + "_attack.png", 4, 4, 32, 32);
  }
  add("Img/enemy/attack/dragon/dragon_n.png", 1, 1, 48, 64);
  add("Img/enemy/attack/dragon/dragon.png", 1, 10, 48, 64);
  add("Img/enemy/attack/dragon/dragon7.png", 1, 10, 48, 64);
  add("Img/enemy/attack/dragon/fog.png", 1, 1, 32, 16);

  for (const char* n : {"aqua", "darkness", "fire", "light", "plant"}) {
    add(std::string("Img/effect/") + n + "_1.png", 4, 4, 32, 32);
    add(std::string("Img/effect/") + n + "_2.png", 4, 4, 32, 24);
  }
  for (const char* n : {"damage", "damage2", "damage3", "power_up"}) add(std::string("Img/effect/") + n + ".png", 4, 4, 32, 32);
  add("Img/effect/fire_wide.png", 16, 1, 64, 32);
  add("Img/effect/regene.png", 4, 1, 32, 32);
  for (const char* n : {"stop", "laser_1", "laser_2", "arrow", "tarai", "MPsplash"})
    add(std::string("Img/trap/") + n + ".png", 4, 1, 32, 32);
  add("Img/effect/num.png", 10, 2, 8, 12);
  add("Img/effect/pop_up.png", 1, 8, 32, 12);

  for (const char* n : {"trap_itai", "trap_MP", "trap_stop", "warp", "item_regene"})
    add(std::string("Img/effect/") + n + ".png", 4, 1, 32, 24);
  add("Img/obj/obj_2.png", 4, 1, 32, 24);
  for (const char* n : {"steps", "bridge", "torch", "switch", "jaguchi", "pole"})
    add(std::string("Img/obj/vesk_map_obj_") + n + ".png", 4, 1, 32, 24);
  add("Img/trap/vesk_map_obj_laser.png", 2, 1, 32, 24);
  add("Img/obj/vesk_map_obj_darkness.png", 8, 1, 32, 24);
  return e;
}

struct Picture {
  bool loaded = false;
  int width = 0, height = 0;
  std::vector<uint32_t> argb;  // 0xAARRGGBB, row by row
};

Picture Load(const std::string& file) {
  Picture p;
  const std::string bytes = qztest::ReadWholeFile(file);
  BaseImage image{};
  if (bytes.empty() || LoadSingleBaseImage(nullptr, bytes.data(), bytes.size(), 1, &image, 0) != 0) return p;
  // RGBA pictures decode to 32-bit ARGB pixels: 0xAARRGGBB words, little-endian.
  p.loaded = image.Format.BytesPerPixel == 4 && image.Format.AlphaMask == 0xFF000000u;
  p.width = image.Width, p.height = image.Height;
  p.argb.resize(size_t(p.width) * p.height);
  for (int y = 0; p.loaded && y < p.height; ++y)
    std::memcpy(&p.argb[size_t(y) * p.width], image.Pixels + size_t(y) * image.Pitch, size_t(p.width) * 4);
  ReleaseBaseImage(&image);
  return p;
}

// A colour comes to a key on a 16-bit screen when each channel cut (or rounded) to its
// R5G6B5 width equals the key's.
bool SameChannel(int v, int k, int bits) {
  const int shift = 8 - bits, top = (1 << bits) - 1;
  return (v >> shift) == (k >> shift) || (v * top + 127) / 255 == (k * top + 127) / 255;
}
bool ComesToAKey(uint32_t argb) {
  static const int keys[3][3] = {{0, 0, 0}, {255, 0, 128}, {79, 132, 62}};
  const int r = int((argb >> 16) & 0xFF), g = int((argb >> 8) & 0xFF), b = int(argb & 0xFF);
  for (const auto& k : keys)
    if (SameChannel(r, k[0], 5) && SameChannel(g, k[1], 6) && SameChannel(b, k[2], 5)) return true;
  return false;
}

// Checks one picture file; answers the loaded picture for further checks.
Picture CheckPicture(const std::string& root, const std::string& path, int xDiv, int yDiv, int minCellW, int minCellH) {
  SCOPED_TRACE(path);
  const Picture p = Load(root + "/" + path);
  EXPECT_TRUE(p.loaded);
  if (!p.loaded) return p;
  EXPECT_EQ(p.width % xDiv, 0);
  EXPECT_EQ(p.height % yDiv, 0);
  EXPECT_GE(p.width / xDiv, minCellW);
  EXPECT_GE(p.height / yDiv, minCellH);
  size_t keyed = 0, visible = 0;
  for (uint32_t v : p.argb) {
    if ((v >> 24) != 0) ++visible;
    if ((v >> 24) == 0xFF && ComesToAKey(v)) ++keyed;
  }
  EXPECT_EQ(keyed, 0u);
  EXPECT_GT(visible, 0u);  // something is drawn
  return p;
}

class SampleDataTest : public ::testing::Test {
 protected:
  // Both runs at once: they must not depend on each other or on anything but the program.
  static void SetUpTestSuite() {
    dirs_ = new qztest::TempDir[2];
    std::thread runs[2];
    for (int i = 0; i < 2; ++i) {
      runs[i] = std::thread([i] {
        const std::string command = std::string("'") + SAMPLEDATA_PROGRAM + "' '" + dirs_[i].File("game") + "' '" +
                                    dirs_[i].File("resources") + "' pictures text > /dev/null";
        results_[i] = std::system(command.c_str());
      });
    }
    for (std::thread& t : runs) t.join();
  }
  static void TearDownTestSuite() {
    delete[] dirs_;
    dirs_ = nullptr;
  }
  static std::string Game(int i = 0) { return dirs_[i].File("game"); }
  static std::string Resources(int i = 0) { return dirs_[i].File("resources"); }

  static qztest::TempDir* dirs_;
  static int results_[2];
};
qztest::TempDir* SampleDataTest::dirs_ = nullptr;
int SampleDataTest::results_[2] = {-1, -1};

TEST_F(SampleDataTest, EveryPictureTheGameNamesIsDrawnToItsGrid) {
  ASSERT_EQ(results_[0], 0);
  for (const Expected& e : ExpectedPictures()) CheckPicture(Game(), e.path, e.xDiv, e.yDiv, e.minCellW, e.minCellH);

  // The name plate's two pieces and the title's two strips lie inside their pictures.
  const Picture plate = Load(Game() + "/Img/ui/name_background.png");
  const Picture title = Load(Game() + "/Img/ui/title_01.png");
  EXPECT_GE(plate.height, 100 + 118);
  EXPECT_GE(title.width, 519);
  EXPECT_GE(title.height, 15 + 15);

  // The lamp keeper's portrait is his own, not one of the characters'.
  const Picture keeper = Load(Game() + "/Img/chara/portrait_ordo.png");
  for (const char* n : {"george", "michael", "aleksandr", "dolgorukii", "sable"}) {
    const Picture other = Load(Game() + "/Img/chara/portrait_" + n + ".png");
    ASSERT_EQ(other.argb.size(), keeper.argb.size()) << n;
    size_t differing = 0;
    for (size_t i = 0; i < keeper.argb.size(); ++i) differing += keeper.argb[i] != other.argb[i] ? 1 : 0;
    EXPECT_GT(differing, keeper.argb.size() / 4) << n;
  }
}

// A sprite keeps the size of the picture it was built with while its pose changes to
// another sheet of its set, so every sheet of a set has pictures of one size.
TEST_F(SampleDataTest, TheSheetsOfASpriteSetShareThePictureSize) {
  ASSERT_EQ(results_[0], 0);
  auto cell = [&](const std::string& path, int xDiv, int yDiv) {
    const Picture p = Load(Game() + "/Img/" + path);
    return std::make_pair(p.width / xDiv, p.height / yDiv);
  };
  for (const char* n : {"george", "michael", "aleksandr", "dolgorukii", "sable"}) {
    const std::string base = std::string("chara/") + n;
    EXPECT_EQ(cell(base + "_nomal.png", 4, 2), cell(base + "_run.png", 4, 4)) << n;
    EXPECT_EQ(cell(base + "_nomal.png", 4, 2), cell(base + "_attack.png", 8, 8)) << n;
  }
  EXPECT_EQ(cell("enemy/nomal/sable_nomal.png", 4, 2), cell("chara/sable_attack.png", 8, 8));
  for (const char* n : {"michael", "aleksandr", "dolgorukii", "sable"}) {
    const std::string base = std::string("boss/") + n;
    EXPECT_EQ(cell(base + "_nomal.png", 4, 2), cell(base + "_attack.png", 8, 8)) << n;
  }
  // The sleeping boss attacks with the awake one's sheet.
  EXPECT_EQ(cell("boss/dolgorukii_sleep.png", 1, 1), cell("boss/dolgorukii_attack.png", 8, 8));
  for (const Expected& e : ExpectedPictures()) {
    const std::string prefix = "Img/enemy/nomal/";
    if (e.path.rfind(prefix, 0) != 0) continue;
    const std::string name = e.path.substr(prefix.size(), e.path.size() - prefix.size() - 4);
    if (name == "sable_nomal") continue;
    EXPECT_EQ(cell("enemy/nomal/" + name + ".png", 4, 2), cell("enemy/attack/" + name + "_attack.png", 4, 4)) << name;
  }
  const auto dragon = cell("enemy/attack/dragon/dragon_n.png", 1, 1);
  EXPECT_EQ(dragon, cell("enemy/attack/dragon/dragon.png", 1, 10));
  EXPECT_EQ(dragon, cell("enemy/attack/dragon/dragon7.png", 1, 10));
}

TEST_F(SampleDataTest, TheConfigPicturesAreDrawnAndCoverWhatTheMapsUse) {
  ASSERT_EQ(results_[0], 0);
  std::set<int> kinds, items, classes;
  for (const sampledata::ConfigPicture& c : sampledata::kConfigPictures) {
    const std::string path = std::string("Img/") + c.file;
    const int minCell = c.section == sampledata::ConfigSection::kUnitClass ? 64 : 24;
    const Picture p = CheckPicture(Game(), path, c.xDivisions, c.yDivisions, 32, minCell);
    switch (c.section) {
      case sampledata::ConfigSection::kImageSet:
        EXPECT_NE(c.kind, 2) << path;  // the config may not register kinds 2 and 3
        EXPECT_NE(c.kind, 3) << path;
        kinds.insert(c.kind);
        if (c.kind == 8) {
          EXPECT_GE(c.xDivisions * c.yDivisions, 18) << path;  // one per selectable stage
        }
        if (c.kind == 0) {  // floor tiles fill the cell's diamond and its side exactly
          EXPECT_EQ(p.width / c.xDivisions, 32) << path;
          EXPECT_EQ(p.height / c.yDivisions, 24) << path;
        }
        break;
      case sampledata::ConfigSection::kItem:
        EXPECT_LT(c.slot, c.xDivisions * c.yDivisions) << path;  // the icon is a picture of the set
        items.insert(c.slot);
        break;
      case sampledata::ConfigSection::kUnitClass:
        classes.insert(c.slot);
        break;
    }
  }
  EXPECT_EQ(kinds, (std::set<int>{0, 1, 4, 5, 8}));
  EXPECT_EQ(items, (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(classes, (std::set<int>{0, 1, 2, 3, 4}));
}

TEST_F(SampleDataTest, IconAndCursorsAreThirtyTwoSquareWithTheirHotSpotsInside) {
  ASSERT_EQ(results_[0], 0);
  for (const sampledata::ResourcePicture& r : sampledata::kResourcePictures) {
    const Picture p = CheckPicture(Resources(), r.file, 1, 1, 32, 32);
    EXPECT_EQ(p.width, 32) << r.file;
    EXPECT_EQ(p.height, 32) << r.file;
    if (r.hotX >= 0) {
      EXPECT_LT(r.hotX, 32);
      EXPECT_LT(r.hotY, 32);
      EXPECT_GE(r.hotY, 0);
    }
  }
}

// Nothing beyond the named pictures and the text files, and the same bytes from a second run.
TEST_F(SampleDataTest, TwoRunsWriteTheSameFiles) {
  ASSERT_EQ(results_[0], 0);
  ASSERT_EQ(results_[1], 0);
  std::set<std::string> named;
  for (const Expected& e : ExpectedPictures()) named.insert("game/" + e.path);
  for (const sampledata::ConfigPicture& c : sampledata::kConfigPictures) named.insert(std::string("game/Img/") + c.file);
  for (const sampledata::ResourcePicture& r : sampledata::kResourcePictures) named.insert(std::string("resources/") + r.file);
  // The data files and one script for each script source.
  for (const char* f : {"config.csv", "check.csv", "directory.txt"}) named.insert(std::string("game/data/") + f);
  for (const auto& entry : fs::directory_iterator(std::string(SAMPLEDATA_TEXT_DIR) + "/scn"))
    named.insert("game/scn/" + entry.path().filename().string());

  std::map<std::string, std::string> first;
  for (const auto& entry : fs::recursive_directory_iterator(dirs_[0].path())) {
    if (!entry.is_regular_file()) continue;
    const std::string rel = fs::relative(entry.path(), dirs_[0].path()).string();
    first[rel] = qztest::ReadWholeFile(entry.path().string());
  }
  std::set<std::string> written;
  for (const auto& [rel, bytes] : first) written.insert(rel);
  EXPECT_EQ(written, named);

  size_t compared = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dirs_[1].path())) {
    if (!entry.is_regular_file()) continue;
    const std::string rel = fs::relative(entry.path(), dirs_[1].path()).string();
    ASSERT_TRUE(first.count(rel)) << rel;
    EXPECT_TRUE(first[rel] == qztest::ReadWholeFile(entry.path().string())) << rel;
    ++compared;
  }
  EXPECT_EQ(compared, first.size());
}

}  // namespace
