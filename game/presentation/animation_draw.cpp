// Drawing of sprites and of the animation lists.
#include "game/battle/field_grid.h"
#include "game/presentation/animation_list.h"
#include "game/shell/image_table.h"
#include "media/qzlib.h"

namespace {

constexpr int32_t kOpaque = 255;
constexpr int32_t kUnchanged = 255;

// The image records of the keys met in one drawing of a list. The table does not change
// while a list is drawn, so a key's record stays what the table's own search gives; the
// search walks every record and key before the one it finds, and a stage's field draws
// its few dozen keys hundreds of times.
class KnownRecords {
 public:
  int32_t Handle(const Animation& animation) {
    const Key key{animation.pictureKind, animation.pictureIndex, animation.variant};
    size_t slot = Hash(key) % kSlots;
    for (size_t probes = 0; probes < kSlots; ++probes, slot = (slot + 1) % kSlots) {
      Entry& entry = entries_[slot];
      if (!entry.used) {
        if (count_ >= kMostKept) break;  // full enough: search without keeping
        entry.used = true;
        entry.key = key;
        entry.record = FindImageRecord(key.kind, key.index, key.variant, &entry.found);
        ++count_;
        return HandleOf(entry, animation.frame);
      }
      if (entry.key == key) return HandleOf(entry, animation.frame);
    }
    uint8_t found = 0;
    const ImageRecordPosition record = FindImageRecord(key.kind, key.index, key.variant, &found);
    return found ? GetImageHandle(record, animation.frame) : -1;
  }

 private:
  static constexpr size_t kSlots = 64;
  static constexpr size_t kMostKept = 48;
  struct Key {
    int32_t kind, index, variant;
    bool operator==(const Key&) const = default;
  };
  struct Entry {
    bool used;
    uint8_t found;
    Key key;
    ImageRecordPosition record;
  };
  static size_t Hash(const Key& key) {
    return static_cast<size_t>(static_cast<uint32_t>(key.kind) * 73856093u ^ static_cast<uint32_t>(key.index) * 19349663u ^
                               static_cast<uint32_t>(key.variant) * 83492791u);
  }
  static int32_t HandleOf(const Entry& entry, int32_t frame) {
    return entry.found ? GetImageHandle(entry.record, frame) : -1;
  }
  Entry entries_[kSlots]{};
  size_t count_ = 0;
};

}  // namespace

void Sprite::Draw(int32_t graph) const {
  if (!visible) return;
  if (alpha != kOpaque) SelectBlendMode(1, alpha);
  if (brightness != kUnchanged) SetBrightRgb(brightness, brightness, brightness);
  DrawGraphAt(x - width / 2, y - height, graph, 1);
  if (alpha != kOpaque) SelectBlendMode(0, -1);
  if (brightness != kUnchanged) SetBrightRgb(255, 255, 255);
}

void DrawAnimationList(AnimationList& list) {
  KnownRecords records;
  for (const Animation& animation : list) {
    if (animation.layer == kCellMarkerLayer) {
      // A marker is a diamond in its colour: its own alpha, brightness and visible flag
      // play no part.
      DrawCellDiamond(g_fieldGrid, animation.pictureIndex, animation.column, animation.row);
      continue;
    }
    animation.Draw(records.Handle(animation));
  }
}
