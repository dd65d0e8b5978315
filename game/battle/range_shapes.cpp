/*
 * Copies fixed offset tables into the caller's vectors. Each shape array ends with the (255, 255)
 * pair, at which copying stops, and the spell table ends at the entry whose id is kSpellTableEnd.
 * The attack and move fills clear the list first and choose a table from kShapes by id. The spell
 * and graze fills only append, so a second call adds the same entries again. Every fill reports
 * through ShowMessage when it added nothing.
 */
#include "game/battle/range_shapes.h"

#include "game/shell/messages.h"

namespace {

// Every shape ends at this pair, which is not copied.
constexpr CellOffset kShapeEnd{255, 255};
constexpr int32_t kSpellTableEnd = 206;
// A message without a second line.
constexpr int32_t kNoNumber = 255;

constexpr CellOffset kShape0[] = {{-1, 0}, {0, -1}, {0, 1}, {1, 0}, kShapeEnd};
constexpr CellOffset kShape1[] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}, kShapeEnd};
// The 5 x 5 square without its centre; its last column runs back up.
constexpr CellOffset kShape2[] = {{-2, -2}, {-2, -1}, {-2, 0}, {-2, 1}, {-2, 2}, {-1, -2}, {-1, -1}, {-1, 0}, {-1, 1},
                                  {-1, 2},  {0, -2},  {0, -1}, {0, 1},  {0, 2},  {1, -2},  {1, -1},  {1, 0},  {1, 1},
                                  {1, 2},   {2, 2},   {2, 1},  {2, 0},  {2, -1}, {2, -2},  kShapeEnd};
// Moving and attacking share the three shapes.
constexpr const CellOffset* kShapes[kShapeCount] = {kShape0, kShape1, kShape2};

// Entries are copied up to the row whose id equals kSpellTableEnd, which itself is not copied.
constexpr UnitSpell kSpells[] = {{200, 2, 2}, {201, 3, 4}, {202, 5, 3}, {203, 7, 4},
                                 {204, 9, 4}, {205, 13, 4}, {kSpellTableEnd, 0, 0}};

constexpr CellOffset kGrazeShape[] = {{-1, 0}, {0, -1}, {0, 1}, {1, 0}, kShapeEnd};

bool IsShapeEnd(const CellOffset& offset) { return offset.dx == kShapeEnd.dx && offset.dy == kShapeEnd.dy; }

// Every table passed here must contain the end pair, because nothing else bounds the loop.
void AppendShape(std::vector<CellOffset>& list, const CellOffset* shape) {
  for (const CellOffset* p = shape; !IsShapeEnd(*p); ++p) list.push_back(*p);
}

void FillShape(std::vector<CellOffset>& list, int32_t shape, const char* unknownText, const char* emptyText) {
  list.clear();
  // An id outside 0..2 leaves the list empty and passes the id as the message's first number.
  if (shape < 0 || shape >= kShapeCount) {
    ShowMessage(shape, kNoNumber, unknownText);
    return;
  }
  AppendShape(list, kShapes[shape]);
  if (list.empty()) ShowMessage(shape, kNoNumber, emptyText);
}

}  // namespace

void GetAttackPattern(std::vector<CellOffset>& list, int32_t shape) {
  FillShape(list, shape, "無効な攻撃パターンです", "敵攻撃パターンが有りません");
}

void GetMovePattern(std::vector<CellOffset>& list, int32_t shape) {
  FillShape(list, shape, "無効な移動パターンです", "移動パターンが有りません");
}

// The list's size on entry is compared rather than emptiness, so a list that already holds entries
// is still reported when this call added none.
void GetSpellPattern(std::vector<UnitSpell>& list) {
  const size_t before = list.size();
  for (const UnitSpell* p = kSpells; p->id != kSpellTableEnd; ++p) list.push_back(*p);
  if (list.size() == before) ShowMessage(kNoNumber, kNoNumber, "呪文パターンが有りません");
}

void GetGrazePattern() {
  const size_t before = g_grazePattern.size();
  AppendShape(g_grazePattern, kGrazeShape);
  if (g_grazePattern.size() == before) ShowMessage(kNoNumber, kNoNumber, "かすりパターンが有りません");
}
