// The 22 maps of "data/check.csv": within the limits of the map reader, holding every
// enemy kind, boss and special object between them, each holding what its stage's rules
// need, and each goal reachable from the unit over the cells a unit may enter.
#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <set>

#include "tools/sampledata/tests/text_data_support.h"

namespace textdata {
namespace {

// Objectives by map number (1..22).
enum class Goal { kStairs, kAllEnemies, kGeneral, kTorches, kDarkness, kReachLune };

Goal GoalOf(int m) {
  switch (m) {
    case 3: case 6: case 7: case 11: case 15: case 16: return Goal::kAllEnemies;
    case 4: case 8: case 12: case 22: return Goal::kGeneral;
    case 5: case 9: case 13: case 17: return Goal::kTorches;
    case 18: return Goal::kReachLune;
    case 19: case 21: return Goal::kDarkness;
    default: return Goal::kStairs;
  }
}

// The field of one map as the stage sees it once loaded: flag words by cell, the grid
// bounds, and what stands where.
struct Field {
  int m = 0;
  const Map* map = nullptr;
  std::array<std::array<int, 15>, 15> flags{};  // the map file's flags; 0 = no cell
  int minCol = 0, minRow = 0, maxCol = 0, maxRow = 0;
  std::map<std::pair<int, int>, const Cell*> objects, enemies, bosses;  // by (row, col)
  std::set<std::pair<int, int>> raisedBridges;

  explicit Field(int mapNumber) : m(mapNumber), map(&Maps().at(size_t(mapNumber - 1))) {
    bool first = true;
    for (const Cell& c : map->cells) flags[size_t(c.row)][size_t(c.col)] = c.c;
    for (int r = 0; r < 15; ++r) {
      for (int c = 0; c < 15; ++c) {
        if (flags[size_t(r)][size_t(c)] == 0) continue;
        if (first) minRow = r, minCol = maxCol = c, first = false;
        maxRow = r, maxCol = std::max(maxCol, c), minCol = std::min(minCol, c);
      }
    }
    for (const Cell& o : map->objects) objects[{o.row, o.col}] = &o;
    for (const Cell& e : map->enemies) enemies[{e.row, e.col}] = &e;
    for (const Cell& b : map->bosses) bosses[{b.row, b.col}] = &b;
    // Faucets that run from the start block their whole line: the widest reading of the
    // flow, so a goal reached here is reached whichever way the water runs.
    for (const Cell& o : map->objects) {
      if (o.a != 6 || o.b != 5) continue;
      const bool rowLine = o.col == minCol || o.col == maxCol;
      for (int i = 0; i < 15; ++i) {
        const int r = rowLine ? o.row : i, c = rowLine ? i : o.col;
        if (Inside(c, r) && flags[size_t(r)][size_t(c)] != 0) flags[size_t(r)][size_t(c)] = 2;
      }
    }
  }

  bool Inside(int c, int r) const { return c >= minCol && c <= maxCol && r >= minRow && r <= maxRow; }
  bool OnEdge(int c, int r) const { return c == minCol || c == maxCol || r == minRow || r == maxRow; }
  const Cell* ObjectAt(int r, int c) const {
    const auto it = objects.find({r, c});
    return it == objects.end() ? nullptr : it->second;
  }

  // Whether a playable unit may step on the cell: the flags, or the object on it alone.
  bool UnitMayEnter(int c, int r) const {
    if (!Inside(c, r)) return false;
    const int f = flags[size_t(r)][size_t(c)];
    const bool base = (f & 1) != 0;
    if (bosses.count({r, c})) return false;
    const auto enemy = enemies.find({r, c});
    if (enemy != enemies.end() && enemy->second->a == 13) return false;  // no blow hurts it
    const Cell* o = ObjectAt(r, c);
    if (o == nullptr) return (f & 2) == 0 && base;
    switch (o->a) {
      case 1: return raisedBridges.count({r, c}) != 0;
      case 2: return false;
      case 3: return o->b == 5 ? false : o->b == 8 ? (m == 13 && base) : base;  // switches show except on 13
      case 4: case 5: return true;
      case 6: return o->b == 3 || o->b == 7;
      default: return false;
    }
  }

  // Cells a unit can reach on foot from its start, four neighbours a step, raising the
  // bridges whose switches it can strike from there.
  std::set<std::pair<int, int>> Reachable() {
    std::set<std::pair<int, int>> seen;
    while (true) {
      seen.clear();
      std::deque<std::pair<int, int>> todo{{map->units.at(0).row, map->units.at(0).col}};
      seen.insert(todo.front());
      while (!todo.empty()) {
        const auto [r, c] = todo.front();
        todo.pop_front();
        for (const auto& [dr, dc] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
          const std::pair<int, int> next{r + dr, c + dc};
          if (!seen.count(next) && UnitMayEnter(next.second, next.first)) seen.insert(next), todo.push_back(next);
        }
      }
      const size_t before = raisedBridges.size();
      std::vector<const Cell*> bridges;
      for (const Cell& o : map->objects)
        if (o.a == 1) bridges.push_back(&o);
      int switchIndex = 0;
      for (const Cell& o : map->objects) {
        if (o.a != 6 || o.b != 4) continue;
        if (Strikable(seen, o.row, o.col)) {
          // Map 8 raises the piece of the switch's number; elsewhere every piece toggles.
          for (size_t b = 0; b < bridges.size(); ++b)
            if (m != 8 || int(b) == switchIndex) raisedBridges.insert({bridges[b]->row, bridges[b]->col});
        }
        ++switchIndex;
      }
      if (raisedBridges.size() == before) return seen;
    }
  }

  // A cell a unit standing on a reachable cell can strike: any attack shape holds the
  // four neighbours.
  static bool Strikable(const std::set<std::pair<int, int>>& reach, int r, int c) {
    if (reach.count({r, c})) return true;
    for (const auto& [dr, dc] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
      if (reach.count({r + dr, c + dc})) return true;
    return false;
  }
};

std::vector<const Cell*> ObjectsOf(const Map& map, int kind, int subkind = -1) {
  std::vector<const Cell*> out;
  for (const Cell& o : map.objects)
    if (o.a == kind && (subkind < 0 || o.b == subkind)) out.push_back(&o);
  return out;
}

class TextDataMaps : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(Maps().size(), 22u) << "data/check.csv does not parse as 22 maps"; }
};

TEST_F(TextDataMaps, EveryLineFitsTheReadersAndEveryThingStandsOnItsMap) {
  std::vector<std::string> lines;
  ASSERT_TRUE(SplitCrLf(ReadFile(GameDir() + "/data/check.csv"), lines));
  // Earlier maps are skipped with a 32-byte line buffer.
  for (const std::string& line : lines) EXPECT_LE(line.size(), 29u) << line;

  const Config config = ReadConfig();
  std::map<int, int> setsOfKind;
  for (const std::string& row : config.imageSets) ++setsOfKind[std::stoi(Fields(row)[3])];

  for (int m = 1; m <= 22; ++m) {
    SCOPED_TRACE("map " + std::to_string(m));
    const Map& map = Maps()[size_t(m - 1)];
    std::set<std::pair<int, int>> cells;
    ASSERT_EQ(map.units.size(), 1u);
    for (const Cell& c : map.cells) {
      EXPECT_TRUE(c.row >= 0 && c.row < 15 && c.col >= 0 && c.col < 15);
      EXPECT_TRUE(cells.insert({c.row, c.col}).second) << "cell listed twice";
      // The unit's cell is open floor with the unit flag, which the command menu needs.
      const bool unitCell = c.row == map.units[0].row && c.col == map.units[0].col;
      if (unitCell) {
        EXPECT_EQ(c.c, 5) << "flags of the unit's cell";
      } else {
        EXPECT_TRUE(c.c == 1 || c.c == 2 || c.c == 3) << "flags " << c.c;
      }
      EXPECT_TRUE(c.a >= 0 && c.a < setsOfKind[0] && c.b >= 0 && c.b < 16);
    }
    auto onMap = [&](const std::vector<Cell>& section, const char* what) {
      for (const Cell& c : section) EXPECT_TRUE(cells.count({c.row, c.col})) << what << " off the map";
    };
    for (const auto& [section, kind] : {std::pair{&map.pictures, 1}, {&map.backdrops, 4}, {&map.marks, 5}}) {
      onMap(*section, "picture");
      for (const Cell& p : *section) EXPECT_TRUE(p.a >= 0 && p.a < setsOfKind[kind] && p.b >= 0 && p.b < 8);
    }
    onMap(map.units, "unit");
    onMap(map.enemies, "enemy");
    onMap(map.objects, "object");
    onMap(map.bosses, "boss");

    ASSERT_EQ(map.units.size(), 1u);
    std::set<std::pair<int, int>> taken;
    Field field(m);
    for (const std::vector<Cell>* s : {&map.units, &map.enemies, &map.objects, &map.bosses})
      for (const Cell& c : *s) EXPECT_TRUE(taken.insert({c.row, c.col}).second) << "two things on one cell";
    // Units and enemies stand on open floor; bosses on blocked cells, so no one walks
    // through them.
    for (const std::vector<Cell>* s : {&map.units, &map.enemies})
      for (const Cell& c : *s) EXPECT_EQ(field.flags[size_t(c.row)][size_t(c.col)] & 3, 1);
    for (const Cell& b : map.bosses) EXPECT_EQ(field.flags[size_t(b.row)][size_t(b.col)], 3);
    EXPECT_TRUE(map.units[0].a >= 0 && map.units[0].a <= 3);
    for (const Cell& e : map.enemies) EXPECT_TRUE(e.a >= 0 && e.a <= 26 && e.b >= 0 && e.b <= 3);
    for (const Cell& b : map.bosses) EXPECT_TRUE(b.a >= 0 && b.a <= 5 && b.b >= 0 && b.b <= 3);
    for (const Cell& o : map.objects) {
      SCOPED_TRACE("object " + std::to_string(o.a) + "/" + std::to_string(o.b));
      static const std::map<int, std::set<int>> kSubkinds = {
          {1, {0}}, {2, {0, 1, 2, 3, 4, 5}}, {3, {0, 1, 2, 3, 4, 5, 7, 8}}, {4, {0}}, {5, {0}},
          {6, {0, 3, 4, 5, 6, 7, 8}}};
      // Item boxes of subkind 6 and traps of subkind 6 end the game when touched.
      ASSERT_TRUE(kSubkinds.count(o.a));
      EXPECT_TRUE(kSubkinds.at(o.a).count(o.b));
    }
  }
}

TEST_F(TextDataMaps, TogetherTheMapsHoldEveryEnemyKindBossAndObject) {
  std::set<int> enemyKinds, bossKinds;
  std::set<std::pair<int, int>> objects;
  for (const Map& map : Maps()) {
    for (const Cell& e : map.enemies) enemyKinds.insert(e.a);
    for (const Cell& b : map.bosses) bossKinds.insert(b.a);
    for (const Cell& o : map.objects) objects.insert({o.a, o.a == 1 || o.a == 4 || o.a == 5 ? 0 : o.b});
  }
  std::set<int> allKinds;
  for (int k = 0; k <= 26; ++k) allKinds.insert(k);
  EXPECT_EQ(enemyKinds, allKinds);
  EXPECT_EQ(bossKinds, (std::set<int>{0, 1, 2, 3, 4, 5}));
  const std::set<std::pair<int, int>> pictured = {
      {1, 0}, {2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}, {3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}, {3, 7},
      {3, 8}, {4, 0}, {5, 0}, {6, 0}, {6, 3}, {6, 4}, {6, 5}, {6, 6}, {6, 7}, {6, 8}};
  EXPECT_EQ(objects, pictured);
}

TEST_F(TextDataMaps, EachMapHoldsWhatItsStageRulesNeed) {
  // The bosses of each map, in list order where it matters: a princess takes over the
  // boss placed before her.
  const std::map<int, std::vector<int>> kBosses = {{5, {0}},    {9, {1}},    {13, {2}},    {17, {0, 4}}, {18, {5}},
                                                   {19, {3}},   {20, {1, 4}}, {21, {3, 4}}, {22, {4}}};
  for (int m = 1; m <= 22; ++m) {
    SCOPED_TRACE("map " + std::to_string(m));
    const Map& map = Maps()[size_t(m - 1)];
    Field field(m);
    std::vector<int> bosses;
    for (const Cell& b : map.bosses) bosses.push_back(b.a);
    EXPECT_EQ(bosses, kBosses.count(m) ? kBosses.at(m) : std::vector<int>{});

    const Goal goal = GoalOf(m);
    const size_t stairs = ObjectsOf(map, 4).size();
    // Stages that end on the stairs hold one; the boss stages end with their boss.
    const bool endsOnStairs = goal == Goal::kStairs || goal == Goal::kAllEnemies || goal == Goal::kGeneral;
    EXPECT_EQ(stairs, endsOnStairs ? 1u : 0u);
    if (goal == Goal::kGeneral || goal == Goal::kAllEnemies) {
      EXPECT_FALSE(map.enemies.empty());
      for (const Cell& e : map.enemies) EXPECT_NE(e.a, 13) << "an enemy that no blow hurts";
    }
    if (goal == Goal::kReachLune) {
      // The dragon sets the goal on one of three corners of the bounds.
      for (const auto& [c, r] : {std::pair{field.minCol, field.minRow}, {field.maxCol, field.minRow},
                                 {field.maxCol, field.maxRow}}) {
        EXPECT_EQ(field.flags[size_t(r)][size_t(c)], 1);
        EXPECT_FALSE(field.ObjectAt(r, c) || field.enemies.count({r, c}) || field.bosses.count({r, c}));
      }
    }

    // Torch switches act on maps 1, 9, 13 and 20, paired one to one with the torches;
    // the water switches and the faucets on maps 1 and 20.
    const size_t torches = ObjectsOf(map, 6, 0).size(), torchSwitches = ObjectsOf(map, 3, 8).size();
    const bool torchTable = m == 1 || m == 9 || m == 13 || m == 20;
    EXPECT_EQ(torchSwitches > 0, torchTable);
    if (torchSwitches > 0) { EXPECT_EQ(torchSwitches, torches); }
    if (goal == Goal::kTorches || m == 20) { EXPECT_EQ(torches, 4u); }
    const size_t faucets = ObjectsOf(map, 6, 5).size() + ObjectsOf(map, 6, 6).size();
    EXPECT_EQ(faucets, (m == 1 || m == 20) ? 2u : 0u);
    if (faucets > 0) {
      EXPECT_EQ(ObjectsOf(map, 6, 5).size(), 1u);
      EXPECT_FALSE(ObjectsOf(map, 6, 3).empty());
    } else {
      EXPECT_TRUE(ObjectsOf(map, 6, 3).empty());
    }
    // Lasers and faucets take their line from the edge of the bounds they stand on.
    for (const Cell& o : map.objects) {
      if ((o.a == 3 && o.b == 2) || (o.a == 6 && (o.b == 5 || o.b == 6))) {
        EXPECT_TRUE(field.OnEdge(o.col, o.row)) << "line object off the edge at " << o.row << "," << o.col;
      }
    }

    // Bridges: on map 8 four pieces, one switch each; elsewhere a switch toggles eight.
    const size_t bridges = ObjectsOf(map, 1).size(), bridgeSwitches = ObjectsOf(map, 6, 4).size();
    EXPECT_EQ(bridges > 0, bridgeSwitches > 0);
    if (m == 8) {
      EXPECT_EQ(bridges, 4u);
      EXPECT_EQ(bridgeSwitches, 4u);
    } else if (bridgeSwitches > 0) {
      EXPECT_GE(bridges, 8u);
    }

    // Darkness to seal where Dorugo wakes; the trap lights of the trap-counting stage.
    EXPECT_EQ(!ObjectsOf(map, 6, 7).empty(), goal == Goal::kDarkness);
    if (m == 7) { EXPECT_GE(ObjectsOf(map, 3, 2).size(), 2u); }
    if (m == 16) { EXPECT_FALSE(ObjectsOf(map, 5).empty()); }  // the springs mend the amulet
    if (m == 14) {
      // The six watched cells, from the bounds, each holding something to clear.
      const int c = field.maxCol / 2;
      for (const auto& [col, row] : {std::pair{c, field.maxRow}, {c, field.minRow}, {field.maxCol, field.minRow},
                                     {field.maxCol, field.maxRow}, {field.minCol, field.maxRow},
                                     {field.minCol, field.minRow}}) {
        const Cell* o = field.ObjectAt(row, col);
        EXPECT_TRUE(o != nullptr && (o->a == 2 || (o->a == 3 && o->b == 5))) << "watched cell " << row << "," << col;
      }
    }
  }
}

TEST_F(TextDataMaps, EachGoalCanBeReachedFromTheUnit) {
  for (int m = 1; m <= 22; ++m) {
    SCOPED_TRACE("map " + std::to_string(m));
    const Map& map = Maps()[size_t(m - 1)];
    Field field(m);
    const std::set<std::pair<int, int>> reach = field.Reachable();
    auto reached = [&](const Cell* c) { return reach.count({c->row, c->col}) != 0; };
    auto strikable = [&](const Cell* c) { return Field::Strikable(reach, c->row, c->col); };
    auto near = [&](const Cell* c) {
      for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc)
          if (reach.count({c->row + dr, c->col + dc})) return true;
      return false;
    };

    for (const Cell* s : ObjectsOf(map, 4)) EXPECT_TRUE(reached(s)) << "stairs at " << s->row << "," << s->col;
    switch (GoalOf(m)) {
      case Goal::kAllEnemies:
        for (const Cell& e : map.enemies) EXPECT_TRUE(strikable(&e)) << "enemy at " << e.row << "," << e.col;
        break;
      case Goal::kGeneral:
        EXPECT_TRUE(strikable(&map.enemies.back()));
        break;
      case Goal::kTorches:
        if (m == 13) {
          // Hidden switches, stepped on.
          for (const Cell* s : ObjectsOf(map, 3, 8)) EXPECT_TRUE(reached(s)) << s->row << "," << s->col;
        } else if (m == 9) {
          for (const Cell* s : ObjectsOf(map, 3, 8)) EXPECT_TRUE(strikable(s)) << s->row << "," << s->col;
        } else {
          // Michelle strikes the eight cells around a unit.
          for (const Cell* t : ObjectsOf(map, 6, 0)) EXPECT_TRUE(near(t)) << t->row << "," << t->col;
        }
        break;
      case Goal::kDarkness:
        for (const Cell* d : ObjectsOf(map, 6, 7)) EXPECT_TRUE(reached(d)) << d->row << "," << d->col;
        break;
      case Goal::kReachLune:
        for (const auto& [c, r] : {std::pair{field.minCol, field.minRow}, {field.maxCol, field.minRow},
                                   {field.maxCol, field.maxRow}})
          EXPECT_TRUE(reach.count({r, c})) << "corner " << r << "," << c;
        break;
      case Goal::kStairs:
        break;
    }
    // The stages that follow another on the same field: the torches of the courtyard
    // open the chapel, the darkness of the chapel the antechamber.
    if (m == 20) {
      for (const Cell* s : ObjectsOf(map, 3, 8)) EXPECT_TRUE(strikable(s)) << s->row << "," << s->col;
      for (const Cell& e : map.enemies) EXPECT_TRUE(strikable(&e)) << "enemy at " << e.row << "," << e.col;
    }
    if (m == 14) {
      for (const Cell& o : map.objects) EXPECT_TRUE(o.a == 4 || strikable(&o)) << o.row << "," << o.col;
    }
  }
}

// The first stage teaches the commands and is won by walking: the stairs stand open from
// the start, and a knight (eight neighbours a step, two steps a turn) reaches them in the
// second or the third turn.
TEST_F(TextDataMaps, TheFirstMapIsWonOnFootInTwoOrThreeTurns) {
  Field field(1);
  const Map& map = Maps()[0];
  ASSERT_EQ(ObjectsOf(map, 4).size(), 1u);
  const Cell* stairs = ObjectsOf(map, 4)[0];
  std::map<std::pair<int, int>, int> steps{{{map.units[0].row, map.units[0].col}, 0}};
  std::deque<std::pair<int, int>> todo{{map.units[0].row, map.units[0].col}};
  while (!todo.empty()) {
    const auto [r, c] = todo.front();
    todo.pop_front();
    for (int dr = -1; dr <= 1; ++dr)
      for (int dc = -1; dc <= 1; ++dc)
        if (field.UnitMayEnter(c + dc, r + dr) && !steps.count({r + dr, c + dc})) {
          steps[{r + dr, c + dc}] = steps[{r, c}] + 1;
          todo.push_back({r + dr, c + dc});
        }
  }
  ASSERT_TRUE(steps.count({stairs->row, stairs->col}));
  const int turns = (steps[{stairs->row, stairs->col}] + 1) / 2;
  EXPECT_GE(turns, 2);
  EXPECT_LE(turns, 3);
  EXPECT_LE(map.enemies.size(), 3u);
}

}  // namespace
}  // namespace textdata
