// 3-D maths: 4x4 single-precision matrices in row-major order used with row vectors
// (v x M), left-handed coordinates, as the graphics device expects them.
#pragma once

#include <cstdint>

struct QzMatrix {
  float m[16];  // element index = row * 4 + column
};

struct QzVector {
  float x, y, z;
};

// Left, top, right, bottom; right and bottom exclusive.
struct QzRect {
  int32_t left, top, right, bottom;
};

int MatrixIdentity(QzMatrix* out);
int MatrixMultiply(QzMatrix* out, const QzMatrix* a, const QzMatrix* b);
int MatrixTranspose(QzMatrix* out, const QzMatrix* in);
int MatrixInverse(QzMatrix* out, const QzMatrix* in);
// aspect = height / width; a negative aspect takes the screen's.
int CreatePerspectiveMatrix(QzMatrix* out, float fieldOfView, float zNear, float zFar, float aspect);
int CreateOrthoMatrix(QzMatrix* out, float viewHeight, float zNear, float zFar, float aspect);
int CreateViewportMatrix(QzMatrix* out, float centreX, float centreY, float width, float height);
int CreateLookAtMatrix(QzMatrix* out, const QzVector* eye, const QzVector* target, const QzVector* up);
int NormalizeVector(QzVector* out, const QzVector* in);
QzVector* MakeUnitVector(QzVector* out, float x, float y, float z);
float VectorDot(const QzVector* a, const QzVector* b);
int MatrixTransformPoint(QzVector* out, const QzVector* point, const QzMatrix* matrix);
int ClipRect(QzRect* rect, const QzRect* clip);
double PowFloat(float x, float y);

// The screen size the projections take their default aspect from (set by the graphics;
// 640 by 480 until then).
using ScreenSizeQuery = void (*)(int* width, int* height);
void SetMathScreenSizeQuery(ScreenSizeQuery query);
