// The lookup tables of the software renderer's blend arithmetic. A kernel fixes the row
// (or block) it needs once per call, so that each weighting inside a pixel loop is one
// indexed load. The three fixed tables are filled by BuildBlendTables at graphics start;
// the threshold table follows the blend image's border position and range.
#pragma once

#include <cstdint>

// ParamScaleTable[p][255 + d] = p * d / 255 truncated toward zero, for p = 0..255 and
// d = -255..255; slot 511 of each row is never written and stays 0. Take
// ParamScaleRow(p) once per call and index it by a signed difference of two 8-bit values.
extern int32_t ParamScaleTable[256][512];

// MulTable[a][b] = floor(a * b / 255), a and b 0..255; symmetric, row 255 the identity.
extern uint32_t MulTable[256][256];

// Mix64Table[k][r][c] = floor((r * k + c * (63 - k)) / 63), all three 0..63: block k
// (the blend parameter shifted right by 2) weights r by k and c by 63 - k.
extern uint8_t Mix64Table[64][64][64];

// Weight of each blend-image byte (0..255), from the blend image's border position and
// range; all zero until the first BuildBlendImageTable.
extern uint8_t BlendImageThresholdTable[256];

// Fills ParamScaleTable, MulTable and Mix64Table; their contents never change. Returns 0.
int BuildBlendTables();

// Refills BlendImageThresholdTable for a border position and range (each 0..255; values
// outside are taken at the nearest end): with q = 65536 / (range + 1) and
// start = 256 - (q + 256) * position / 256, entry i = clamp(i * 256 / (range + 1) + start, 0, 255).
void BuildBlendImageTable(int position, int range);

// The blend parameter as every kernel takes it: the draw state's value clamped to 0..255.
inline int ClampBlendParam(int param) { return param < 0 ? 0 : (param > 255 ? 255 : param); }

// The ParamScaleTable row of the parameter p, positioned at difference 0.
inline const int32_t* ParamScaleRow(int p) { return &ParamScaleTable[p][255]; }
