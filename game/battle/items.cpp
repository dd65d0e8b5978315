#include "game/battle/items.h"

#include <algorithm>
#include <climits>
#include <numeric>
#include <string>

#include "game/battle/command_menu.h"
#include "game/battle/map_object.h"
#include "game/battle/stage_controller.h"
#include "game/battle/unit.h"
#include "game/presentation/animation_list.h"
#include "game/shell/buttons.h"
#include "game/shell/data_files.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/image_table.h"
#include "game/shell/messages.h"
#include "game/shell/stage_scripts.h"

namespace {

constexpr int32_t kItemPictureKind = 7;
// The command menu and the item menu are stacked buttons of the first group.
constexpr int32_t kMenuGroup = 0;
constexpr int32_t kFullGauge = 100;
constexpr int32_t kMostItemsHeld = 3;
constexpr int32_t kPickUpSound = 29;  // request byte of effect 1029
// Scenes of the item rules.
constexpr int32_t kFirstPickUpEvent = 10;
constexpr int32_t kTooManyItemsEvent = 11;
constexpr int32_t kItemUsedEvent = 13;
// Fields of a row are read up to the formatted reader's own limit.
constexpr int kFieldBufferSize = 512;

// What a consumable restores.
struct ItemEffect {
  int32_t hp, mp;
  double mpFactor;  // MP also grows by trunc(MP × factor)
};
constexpr ItemEffect kEffects[kItemKindCount - 1] = {
    {60, 0, 0}, {150, 0, 0}, {0, 8, 0}, {0, 16, 0}, {0, 0, 1.4}, {100, 12, 0},
};

bool IsItemId(int32_t id) { return id >= kFirstItemId && id < kFirstItemId + kItemKindCount; }

int32_t& CountOf(ItemState& state, int32_t id) { return state.held[id - kFirstItemId]; }

// In 64 bits: seven counts of an edited save may each stand near the top of an int.
int64_t HeldInAll(const ItemState& state) {
  return std::accumulate(std::begin(state.held), std::end(state.held), int64_t{0},
                         [](int64_t sum, int32_t count) { return sum + std::max(count, 0); });
}

// A value raised by the amount, kept within 0..cap; the sum in 64 bits.
int32_t Raised(int32_t value, int64_t amount, int32_t cap) {
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{value} + amount, 0, std::max(cap, 0)));
}

// The menu's user while it is still in the unit list.
UnitRecord* FindUser(const ItemState& state) {
  for (UnitRecord& unit : g_unitList) {
    if (&unit == state.user) return &unit;
  }
  return nullptr;
}

}  // namespace

ItemState InitItemCounters() {
  ItemState state;
  std::fill(std::begin(state.held), std::end(state.held), 1);
  std::fill(std::begin(state.iconHandles), std::end(state.iconHandles), -1);
  state.durableGauge = kFullGauge;
  state.chosenItem = kNoItem;
  return state;
}

bool ReadItemTable(FileHandle file) {
  int32_t count = 0;
  if (ReadFileFormatted(file, "%d,", &count) < 1) return true;
  LineCounter lines(file);
  // The count is held against the rows: the section ends at the first line that is no
  // item row (the class section's header), before the count or after it; either fault
  // is reported once, with its line.
  for (int32_t n = 0;; ++n) {
    char name[kFieldBufferSize]{};
    char picture[kFieldBufferSize]{};
    int32_t index = 0, xDivisions = 0, yDivisions = 0, icon = 0;
    const int32_t start = FileTellThunk(file);
    if (ReadFileFormatted(file, "\n%511[^,],%d,%511[^,],%d,%d,%d", name, &index, picture, &xDivisions, &yDivisions,
                          &icon) != 6) {
      FileSeekThunk(file, start, 0);
      if (n >= count) return true;
      // A row on the file's last line that does not parse is where the file was cut.
      bool atEnd = false;
      const int32_t line = lines.LineOfNextValue(start, &atEnd);
      const bool cut = atEnd || line == lines.LastLine();
      const std::string where = cut ? ConfigEndText(lines) : FormatMessageText("%s %d行目", kConfigFilePath, line);
      LogAndShowTextOnce(FormatMessageText("ReadConfig:アイテムの数 %d に対してアイテムの行は %d 行です\n%s", count, n,
                                           where.c_str()));
      return !cut;
    }
    if (n == std::max(count, 0)) {
      LogAndShowTextOnce(FormatMessageText("ReadConfig:アイテムの数 %d を超えてアイテムの行があります\n%s %d行目",
                                           count, kConfigFilePath, lines.LineOfNextValue(start)));
    }
    if (index < 0 || index >= kItemKindCount) {
      LogAndShowText("該当アイテム識別は有りません");
      LogAndShowText(name);
      break;
    }
    const int32_t id = kFirstItemId + index;
    CopyStringBounded(g_itemState.names[index], name, sizeof g_itemState.names[index]);
    RegisterImage(picture, xDivisions, yDivisions, kItemPictureKind, id, -1);
    g_itemState.iconHandles[index] = GetImageHandleByKey(kItemPictureKind, id, -1, icon);
  }
  return true;
}

int32_t CheckItem(int32_t id) {
  if (!IsItemId(id)) {
    ShowMessage(id, 255, "error:CheckItem");
    return -1;
  }
  return CountOf(g_itemState, id);
}

void AddButton(ItemState& state, StageController& controller) {
  RemoveButtons(kMenuGroup, -1);
  const auto unit = FindAtCell(g_unitList.begin(), g_unitList.end(),
                               MakeUnitKey(controller.selectedColumn, controller.selectedRow));
  state.user = unit != g_unitList.end() ? &*unit : nullptr;
  if (state.user == nullptr) LogAndShowText("error:AddButton");
  if (HeldInAll(state) == 0) {
    LogAndShowText("error:アイテムを持っていません");
    return;
  }
  const CellPoint point = PopUpPointNearMouse();
  for (int32_t index = 0; index < kItemKindCount; ++index) {
    if (state.held[index] <= 0) continue;
    char label[sizeof Button::label];
    FormatString(label, "%-6s×%02d", state.names[index], state.held[index]);
    const int32_t id = kFirstItemId + index;
    g_buttonList.push_back(
        MakeButton(kMenuGroup, point.y, label, id, point.x, 0, id != kDurableItemId, g_standardColours[kWhite]));
  }
}

void PickItemButton(ItemState& state, StageController& controller) {
  state.pickDone = 1;
  const int32_t id = GetClickedButtonId();
  if (id < kFirstItemId || id >= kDurableItemId) return;
  state.ready = 1;
  state.chosenItem = id;
  controller.selectedColumn = controller.selectedRow = 255;
  RemoveButtons(kMenuGroup, -1);
  RemoveCellMarkers();
}

bool UseItemEffect(int32_t id, ItemState& state) {
  if (!IsItemId(id)) return false;
  if (id == kDurableItemId) return true;
  UnitRecord* user = FindUser(state);
  state.chosenItem = kNoItem;
  // The unit the menu opened on has left the field: the item stays in the bag.
  if (user == nullptr) return true;
  PlayEventScenario(kItemUsedEvent, g_game.novel);
  SetNovelArgs(g_game.novel, "s", static_cast<const char*>(state.names[id - kFirstItemId]));
  user->actionsLeft -= 1;
  CountOf(state, id) = std::max(CountOf(state, id) - 1, 0);
  const ItemEffect& effect = kEffects[id - kFirstItemId];
  const bool knownClass = user->unitClass >= 0 && user->unitClass < kUnitClassCount;
  const UnitClassEntry caps = knownClass ? g_unitClassTable[user->unitClass] : UnitClassEntry{};
  if (effect.hp != 0) user->hp = Raised(user->hp, effect.hp, caps.hp);
  if (effect.mp != 0 || effect.mpFactor != 0) {
    user->mp = Raised(user->mp, int64_t{effect.mp} + static_cast<int64_t>(user->mp * effect.mpFactor), caps.mp);
  }
  return true;
}

void ConsumeItem(ItemState& state, int32_t id) {
  if (!IsItemId(id)) return;
  CountOf(state, id) = std::max(CountOf(state, id) - 1, 0);
  if (HeldInAll(state) > kMostItemsHeld) g_buttonState.clickedId = kDiscardMenuButtonId;
  state.chosenItem = kNoItem;
}

void PickUpItem(int32_t id) {
  if (CheckItem(id) == -1) return;
  ItemState& state = g_itemState;
  CountOf(state, id) = std::clamp(CountOf(state, id), 0, kMostItemsOfAKind - 1) + 1;
  g_game.soundRequests[kPickUpSound] = 1;
  if (id == kDurableItemId) {
    CountOf(state, id) = 1;
    state.durableGauge = kFullGauge;
  }
  if (HeldInAll(state) > kMostItemsHeld) {
    g_commandCancelAllowed = 0;
    g_buttonState.clickedId = kDiscardMenuButtonId;
    PlayEventScenario(kTooManyItemsEvent, g_game.novel);
  } else {
    PlayEventScenario(kFirstPickUpEvent, g_game.novel);
  }
  SetNovelArgs(g_game.novel, "s", static_cast<const char*>(state.names[id - kFirstItemId]));
}

int32_t WearDurableItem(int32_t amount) {
  ItemState& state = g_itemState;
  if (CountOf(state, kDurableItemId) <= 0) return 0;
  // In 64 bits, so that no amount wraps the gauge round.
  const int64_t gauge = std::clamp<int64_t>(int64_t{state.durableGauge} - amount, INT32_MIN, kFullGauge);
  state.durableGauge = static_cast<int32_t>(gauge);
  if (gauge > 0) return 0;
  CountOf(state, kDurableItemId) = 0;
  return -1;
}

void RepairDurableItem() {
  ItemState& state = g_itemState;
  if (CountOf(state, kDurableItemId) <= 0) return;
  state.durableGauge = std::min(state.durableGauge + kFullGauge, kFullGauge);
}
