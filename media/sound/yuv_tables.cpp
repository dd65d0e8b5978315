/*
 * Fills the shared tables: first the clamp store, then each sample's scaled products.
 */
#include "media/sound/yuv_tables.h"

#include "media/sound/sound_system.h"

YuvTables g_yuvTables;

void InitYuvTables() {
  YuvTables& t = g_yuvTables;
  // Store position i + 512 runs from 0 to 1279, the whole array.
  for (int i = -kYuvClampBias; i < 1280 - kYuvClampBias; ++i) {
    t.clampStore[i + kYuvClampBias] = static_cast<uint8_t>(i < 0 ? 0 : i > 255 ? 255 : i);
  }
  for (int i = 0; i < 256; ++i) {
    t.rv[i] = 26148 * (i - 128);
    t.gu[i] = -6406 * (i - 128);
    t.gv[i] = -13320 * (i - 128) + 1024;
    t.bu[i] = 33062 * (i - 128);
    t.yy[i] = 19070 * (i - 16);
  }
}
