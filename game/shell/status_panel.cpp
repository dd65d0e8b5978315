// The HP/MP panel of the first unit in the top right corner: the name plate, two bars cut
// from the bar strip, the name and the two values.
#include <algorithm>

#include "game/battle/unit.h"
#include "game/shell/game_main.h"
#include "game/shell/image_table.h"
#include "game/shell/messages.h"
#include "media/qzlib.h"

namespace {

constexpr int32_t kBarWidth = 100;
constexpr int32_t kBarHeight = 18;
constexpr int32_t kHpBarY = 40;
constexpr int32_t kMpBarY = 65;

// The width of picture n of the record: its own extent when it lies beyond the grid (an
// added piece), else the grid's cell width.
int32_t PictureWidth(ImageRecordPosition record, int32_t n) {
  if (record->pictureCount < n + 1) {
    int width = 0;
    QueryGraphExtent(GetImageHandle(record, n), &width, nullptr);
    return width;
  }
  return record->cellWidth;
}

// The bar's share of its 100 pixels; a maximum of 0 or less gives an empty bar.
int32_t BarWidth(int32_t value, int32_t maximum) {
  if (maximum <= 0) return 0;
  const double ratio = static_cast<double>(kBarWidth) / maximum;
  return std::clamp(static_cast<int32_t>(value * ratio), 0, kBarWidth);
}

struct PanelLayout {
  bool fixed = false;
  int32_t hpX = 0, mpX = 0;
};

}  // namespace

void DrawStatusPanel() {
  if (g_unitList.empty()) return;
  const UnitRecord& unit = g_unitList.front();
  uint8_t found = 0;
  const ImageRecordPosition plate = FindImageRecord(9, 10, -1, &found);
  // Fixed once per run, from the first name plate there is: before it is loaded there is
  // nothing to measure.
  static PanelLayout layout;
  if (found && !layout.fixed) {
    const int32_t barStripWidth = PictureWidth(plate, 2);
    layout.hpX = g_screenWidth - barStripWidth - 25;
    layout.mpX = layout.hpX;
    layout.fixed = true;
  }
  if (found) {
    DrawGraphAt(g_screenWidth - PictureWidth(plate, 1), 0, GetImageHandle(plate, 1), 1);
    const int32_t bars = GetImageHandle(plate, 2);
    DrawGraphPart(layout.hpX, kHpBarY, 0, 0, BarWidth(unit.hp, unit.maxHp), kBarHeight, bars, 1, 0);
    DrawGraphPart(layout.mpX, kMpBarY, 0, 0, BarWidth(unit.mp, unit.maxMp), kBarHeight, bars, 1, 0);
  }
  DrawStringWithFont(g_screenWidth - 120, 14, unit.name != nullptr ? unit.name : "", g_standardColours[kWhite],
                     g_gameFont, 0, 0);
  DrawStringWithFont(g_screenWidth - 102, kHpBarY, FormatMessageText("HP:%d", unit.hp).c_str(),
                     g_standardColours[kBlack], g_gameFont, 0, 0);
  DrawStringWithFont(g_screenWidth - 102, kMpBarY, FormatMessageText("MP:%d", unit.mp).c_str(),
                     g_standardColours[kBlack], g_gameFont, 0, 0);
}
