#include "media/raster/blend_tables.h"

int32_t ParamScaleTable[256][512];
uint32_t MulTable[256][256];
uint8_t Mix64Table[64][64][64];
uint8_t BlendImageThresholdTable[256];

namespace {

int ClampTo(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

}  // namespace

int BuildBlendTables() {
  // Integer division in C++ truncates toward zero, which is the rounding the signed
  // table needs; the two unsigned tables have non-negative numerators, so it floors.
  for (int p = 0; p < 256; ++p) {
    for (int j = 0; j < 511; ++j) ParamScaleTable[p][j] = p * (j - 255) / 255;
    ParamScaleTable[p][511] = 0;
  }
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) MulTable[a][b] = static_cast<uint32_t>(a * b / 255);
  }
  for (int k = 0; k < 64; ++k) {
    for (int r = 0; r < 64; ++r) {
      for (int c = 0; c < 64; ++c) Mix64Table[k][r][c] = static_cast<uint8_t>((r * k + c * (63 - k)) / 63);
    }
  }
  return 0;
}

void BuildBlendImageTable(int position, int range) {
  position = ClampTo(position, 0, 255);
  range = ClampTo(range, 0, 255);
  const int divisor = range + 1;
  const int q = 65536 / divisor;
  const int start = 256 - (q + 256) * position / 256;
  for (int i = 0; i < 256; ++i) {
    BlendImageThresholdTable[i] = static_cast<uint8_t>(ClampTo(i * 256 / divisor + start, 0, 255));
  }
}
