// The scenario scripts under "scn/": within the engine's buffers and the screen, ending
// the way the engine needs, taking the arguments their events pass, naming pictures and
// scripts that exist, and together using every tag of the language.
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "tools/sampledata/tests/text_data_support.h"

namespace textdata {
namespace {

namespace fs = std::filesystem;

constexpr int kScreenW = 640, kScreenH = 480;
constexpr int kLineHeight = 24;  // default font 16 + 16 / 2
constexpr int kHalfWidth = 8;    // a single-byte character of the 16-pixel font

bool IsLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// "【" and "】" in code page 932.
const std::string kOpen = "\x81\x79", kClose = "\x81\x7A";

// The value of a tag attribute (" name=value"), as the engine finds it: after a space.
bool Attribute(const std::string& line, const std::string& name, std::string& value) {
  const size_t at = line.find(" " + name + "=");
  if (at == std::string::npos) return false;
  const size_t start = at + name.size() + 2;
  const size_t end = line.find(' ', start);
  value = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
  return true;
}

int IntAttribute(const std::string& line, const std::string& name, int fallback) {
  std::string v;
  return Attribute(line, name, v) ? std::atoi(v.c_str()) : fallback;
}

std::string TagOf(const std::string& line) {
  const size_t space = line.find(' ');
  return line.substr(1, space == std::string::npos ? std::string::npos : space - 1);
}

struct Script {
  std::string name;
  std::vector<std::string> lines;
  size_t bytes = 0;
};

std::map<std::string, Script> Scripts() {
  std::map<std::string, Script> out;
  for (const fs::directory_entry& e : fs::directory_iterator(GameDir() + "/scn")) {
    Script s;
    s.name = e.path().filename().string();
    const std::string bytes = ReadFile(e.path().string());
    s.bytes = bytes.size();
    SplitCrLf(bytes, s.lines);
    out[s.name] = s;
  }
  return out;
}

std::vector<std::string> NameTable() {
  std::vector<std::string> names;
  SplitCrLf(ReadFile(GameDir() + "/data/directory.txt"), names);
  return names;
}

// What one script uses, gathered while it is checked.
struct Uses {
  std::set<std::string> tags;
  int percents = 0;
  bool speaker = false, baseImage = false, slotImageWithExAndClip = false;
};

// Walks a script as the engine's reader and typist take it, checking the text's place on
// the screen and the tags' attributes.
Uses CheckScript(const Script& s) {
  SCOPED_TRACE(s.name);
  Uses u;
  // The whole text, one LF a line, and the closing 0 fit the 6,144-byte buffer.
  EXPECT_LE(s.bytes, 6143u);
  int textX = -1, textY = -1, nameY = -1;
  int pageLine = 0;
  enum class Prev { kStart, kTag, kText, kPageEnd } prev = Prev::kStart;
  static const std::set<std::string> kTags = {"return", "layopt", "wait",  "set", "image", "frame",
                                              "freeimage", "position", "pop", "jump", "er",   "l"};
  for (size_t i = 0; i < s.lines.size(); ++i) {
    const std::string& line = s.lines[i];
    SCOPED_TRACE("line " + std::to_string(i + 1));
    if (!line.empty() && line[0] == ';') continue;
    if (line.empty()) {
      // A page end: a click wait that clears the page. Only text opens one.
      EXPECT_EQ(prev, Prev::kText) << "a click wait on an empty page";
      prev = Prev::kPageEnd, pageLine = 0;
      continue;
    }
    if (line[0] == '@') {
      const std::string tag = TagOf(line);
      EXPECT_TRUE(kTags.count(tag)) << "unknown tag " << tag;
      u.tags.insert(tag);
      // A quoted value ends at a quote that no backslash stands before; a trail byte of
      // 0x5C is a backslash to the engine.
      for (size_t k = 1; k < line.size(); ++k) {
        if (line[k] == '"' || line[k] == '\'') {
          EXPECT_NE(line[k - 1], '\\') << "quote after a 0x5C byte";
        }
      }
      std::string storage, layer;
      const bool hasLayer = Attribute(line, "layer", layer);
      if (tag == "image" || tag == "frame") {
        EXPECT_TRUE(Attribute(line, "storage", storage) && hasLayer) << "storage and layer are required";
        EXPECT_NE(storage.find('.'), std::string::npos);
        EXPECT_TRUE(fs::is_regular_file(GameDir() + "/" + storage)) << storage;
        if (layer == "base") {
          u.baseImage = u.baseImage || tag == "image";
        } else {
          EXPECT_TRUE(layer.size() == 1 && layer[0] >= '0' && layer[0] <= '9') << "layer " << layer;
          // A slot without a clip size shows nothing.
          EXPECT_GT(IntAttribute(line, "clipwidth", 0), 0);
          EXPECT_GT(IntAttribute(line, "clipheight", 0), 0);
          std::string ex;
          if (tag == "image" && Attribute(line, "ex", ex)) u.slotImageWithExAndClip = true;
        }
      } else if (tag == "freeimage" && hasLayer) {
        EXPECT_TRUE(layer == "base" || (layer.size() == 1 && isdigit(layer[0]))) << "layer " << layer;
      } else if (tag == "layopt") {
        EXPECT_TRUE(layer.size() == 1 && isdigit(layer[0])) << "layer " << layer;
      } else if (tag == "position") {
        EXPECT_TRUE(hasLayer);
        (layer == "message1" ? nameY : textY) = IntAttribute(line, "top", 0);
        if (layer != "message1") textX = IntAttribute(line, "left", 0);
      } else if (tag == "jump") {
        EXPECT_TRUE(Attribute(line, "storage", storage));
        EXPECT_TRUE(fs::is_regular_file(GameDir() + "/" + storage)) << storage;
      } else if (tag == "wait") {
        EXPECT_GT(IntAttribute(line, "time", 0), 0);
      } else if (tag == "er") {
        pageLine = 0;
      } else if (tag == "l") {
        // After the click the next text takes the place of the last line.
        EXPECT_EQ(prev, Prev::kText);
        --pageLine;
      }
      prev = Prev::kTag;
      continue;
    }

    // Text, after a speaker name or not.
    size_t start = 0;
    if (line.compare(0, 2, kOpen) == 0) {
      const size_t close = line.find(kClose, 2);
      if (close == std::string::npos) {
        ADD_FAILURE() << "a speaker name without its closing bracket";
        continue;
      }
      EXPECT_LE(close - 2, 32u) << "a speaker name longer than 32 bytes";
      start = close + 2;
      EXPECT_LT(start, line.size()) << "text must follow the name on its line, or the name opens an empty page";
      u.speaker = true;
      EXPECT_GE(nameY, 0) << "the script places the name itself";
    }
    for (size_t k = start; k < line.size(); ++k) {
      const unsigned char b = static_cast<unsigned char>(line[k]);
      if (IsLead(b)) {
        ++k;
        continue;
      }
      EXPECT_TRUE(b >= 0x20 && b <= 0x7E) << "a byte that ends the visible line";
      EXPECT_TRUE(b != ';' && b != '*' && b != '@' && b != '\\') << "a byte the engine takes as a command";
      if (b == '%') ++u.percents;
    }
    // On the 640 x 480 screen, clear of the page-wait sign at the lower right.
    EXPECT_GE(textY, 0) << "the script places its text itself";
    EXPECT_LE(textX + int(line.size() - start) * kHalfWidth, kScreenW - 80) << "a line too wide";
    EXPECT_LE(textY + pageLine * kLineHeight + 16, kScreenH) << "a line below the screen";
    ++pageLine;
    EXPECT_LE(pageLine, 29);
    prev = Prev::kText;
  }
  return u;
}

// The last line that the reader acts on: comments and empty lines aside.
std::string LastCommand(const Script& s, size_t back = 0) {
  for (size_t i = s.lines.size(); i-- > 0;) {
    if (s.lines[i].empty() || s.lines[i][0] == ';') continue;
    if (back-- == 0) return s.lines[i];
  }
  return "";
}

// A "@set" that leaves the reading states and stops the step.
bool LeavingSet(const std::string& line, int& state) {
  std::string cont;
  state = IntAttribute(line, "state", 200);
  return line.rfind("@set ", 0) == 0 && state != 200 && state < 300 && Attribute(line, "continue", cont) &&
         cont.rfind("false", 0) == 0;
}

TEST(TextDataScripts, EveryScriptFitsTheEngineAndTheScreen) {
  ASSERT_EQ(ProgramResult(), 0);
  const std::map<std::string, Script> scripts = Scripts();
  ASSERT_FALSE(scripts.empty());
  for (const auto& [name, s] : scripts) CheckScript(s);
}

TEST(TextDataScripts, EveryScriptEndsAsTheEngineNeedsAndEveryEventSceneHandsOver) {
  const std::map<std::string, Script> scripts = Scripts();
  const std::vector<std::string> names = NameTable();
  ASSERT_EQ(names.size(), 91u);
  std::set<std::string> reached(names.begin(), names.end());
  // A scene may be queued behind another at any time: each event's script gives the
  // engine to the next waiting scene before it ends. A script may instead go on in
  // another through "@jump".
  for (std::set<std::string> todo = reached; !todo.empty();) {
    const std::string name = *todo.begin();
    todo.erase(todo.begin());
    SCOPED_TRACE(name);
    ASSERT_TRUE(scripts.count(name));
    const Script& s = scripts.at(name);
    const std::string last = LastCommand(s);
    if (last.rfind("@jump ", 0) == 0) {
      std::string target;
      ASSERT_TRUE(Attribute(last, "storage", target));
      ASSERT_EQ(target.rfind("scn/", 0), 0u);
      if (reached.insert(target.substr(4)).second) todo.insert(target.substr(4));
      continue;
    }
    EXPECT_EQ(last, "@return");
    EXPECT_EQ(LastCommand(s, 1), "@pop");
  }
  // The enemy book's texts stay on the screen: they stop in a held state that draws the
  // text (201..249) and leaves the buttons working (not 260).
  for (int kind = 0; kind < 27; ++kind) {
    char name[16];
    std::snprintf(name, sizeof name, "%02d.txt", kind + 1);
    SCOPED_TRACE(name);
    ASSERT_TRUE(scripts.count(name));
    int state = 0;
    EXPECT_TRUE(LeavingSet(LastCommand(scripts.at(name)), state));
    EXPECT_TRUE(state >= 201 && state <= 249) << state;
    reached.insert(name);
  }
  // No script that nothing plays.
  for (const auto& [name, s] : scripts) EXPECT_TRUE(reached.count(name)) << name << " is never played";
}

TEST(TextDataScripts, EachEventsScriptTakesTheArgumentsItsEventPasses) {
  const std::map<std::string, Script> scripts = Scripts();
  const std::vector<std::string> names = NameTable();
  ASSERT_EQ(names.size(), 91u);
  // Events that pass values into their scenes, and how many ("%" takes them in turn).
  const std::map<int, int> kArguments = {{0, 1},  {2, 2},  {4, 2},  {5, 1},  {6, 1},  {7, 1},  {9, 1},
                                         {10, 1}, {11, 1}, {12, 2}, {13, 1}, {14, 1}, {16, 2}, {17, 1},
                                         {18, 2}, {28, 2}, {83, 1}, {84, 1}, {86, 1}};
  std::map<std::string, std::set<int>> eventsOf;
  for (int e = 0; e < 91; ++e) eventsOf[names[size_t(e)]].insert(e);
  for (int e = 0; e < 91; ++e) {
    SCOPED_TRACE("event " + std::to_string(e) + ": " + names[size_t(e)]);
    ASSERT_TRUE(scripts.count(names[size_t(e)]));
    const int used = CheckScript(scripts.at(names[size_t(e)])).percents;
    const int passed = kArguments.count(e) ? kArguments.at(e) : 0;
    // A scene shows what its event passes; a "%" more would take another scene's value.
    EXPECT_EQ(used, passed);
  }
  // The stage objective reaches the first scene of every stage.
  EXPECT_EQ(CheckScript(scripts.at(names[0])).percents, 1);
}

TEST(TextDataScripts, TogetherTheScriptsUseEveryTagOfTheLanguage) {
  Uses all;
  for (const auto& [name, s] : Scripts()) {
    const Uses u = CheckScript(s);
    all.tags.insert(u.tags.begin(), u.tags.end());
    all.percents += u.percents;
    all.speaker = all.speaker || u.speaker;
    all.baseImage = all.baseImage || u.baseImage;
    all.slotImageWithExAndClip = all.slotImageWithExAndClip || u.slotImageWithExAndClip;
  }
  EXPECT_EQ(all.tags, (std::set<std::string>{"return", "layopt", "wait", "set", "image", "frame", "freeimage",
                                             "position", "pop", "jump", "er", "l"}));
  EXPECT_GT(all.percents, 0);
  EXPECT_TRUE(all.speaker);
  EXPECT_TRUE(all.baseImage);
  EXPECT_TRUE(all.slotImageWithExAndClip);
}

// A scene that shows its people shows the one who speaks: his portrait or his figure is
// among the pictures on the slot layers (the message frame's layer 9 aside) whenever any
// is shown. Each person is known by the name in his picture files.
TEST(TextDataScripts, WhoeverSpeaksBesidePicturesOfPeopleIsAmongThem) {
  const std::map<std::string, std::string> kPictureNames = {
      {"ジョージ", "george"}, {"ミシェル", "michael"}, {"アレク", "aleksandr"},
      {"ドルゴ", "dolgorukii"}, {"セーブル", "sable"},   {"オルド", "ordo"},
  };
  int checked = 0;
  for (const auto& [name, s] : Scripts()) {
    SCOPED_TRACE(name);
    std::map<std::string, std::string> shown;  // slot layer: picture
    for (size_t i = 0; i < s.lines.size(); ++i) {
      const std::string& line = s.lines[i];
      std::string layer, storage;
      if (line.rfind("@image ", 0) == 0 && Attribute(line, "layer", layer) && Attribute(line, "storage", storage)) {
        if (layer != "base") shown[layer] = storage;
      } else if (line.rfind("@freeimage", 0) == 0) {
        if (!Attribute(line, "layer", layer)) {
          shown.clear();
        } else {
          shown.erase(layer);
        }
      } else if (line.compare(0, 2, kOpen) == 0) {
        const std::string speaker = line.substr(2, line.find(kClose, 2) - 2);
        const auto known = kPictureNames.find(speaker);
        std::vector<std::string> people;
        for (const auto& [slot, picture] : shown) {
          if (slot != "9") people.push_back(picture);
        }
        if (known == kPictureNames.end() || people.empty()) continue;
        ++checked;
        EXPECT_TRUE(std::any_of(people.begin(), people.end(),
                                [&](const std::string& p) { return p.find(known->second) != std::string::npos; }))
            << "line " << i + 1 << ": " << known->second << " speaks beside " << people.front();
      }
    }
  }
  EXPECT_GT(checked, 20);
}

TEST(TextDataScripts, TheEnemyBookNamesEachKindAsItsParameterRowDoes) {
  const Config config = ReadConfig();
  ASSERT_EQ(config.parameters.size(), 27u);
  const std::map<std::string, Script> scripts = Scripts();
  for (int kind = 0; kind < 27; ++kind) {
    char name[16];
    std::snprintf(name, sizeof name, "%02d.txt", kind + 1);
    SCOPED_TRACE(name);
    ASSERT_TRUE(scripts.count(name));
    std::string speaker;
    for (const std::string& line : scripts.at(name).lines)
      if (line.compare(0, 2, kOpen) == 0) {
        speaker = line.substr(2, line.find(kClose) - 2);
        break;
      }
    EXPECT_EQ(speaker, Fields(config.parameters[size_t(kind)])[0]);
  }
}

}  // namespace
}  // namespace textdata
