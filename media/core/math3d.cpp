/*
 * Matrix, vector and rectangle helpers for the 3D code. A QzMatrix is 16 floats in row-major order
 * used with row vectors: MatrixTransformPoint multiplies the point from the left and adds m[12] to
 * m[14] as the translation, and MatrixMultiply(out, a, b) applies a, then b. The projections map
 * depth from near to far onto 0 to 1. Given a negative aspect, they ask the query set by
 * SetMathScreenSizeQuery for height over width.
 */
#include "media/core/math3d.h"

#include <cmath>
#include <cstring>

namespace {

// Null until set; DefaultAspect then uses 640 by 480.
ScreenSizeQuery g_screenSize = nullptr;

float DefaultAspect() {
  int w = 640, h = 480;
  if (g_screenSize != nullptr) g_screenSize(&w, &h);
  // Aspect is height over width: 800 by 600 gives 0.75 and 1280 by 720 gives 0.5625; a zero width
  // falls back to 0.75.
  if (w == 0) return 0.75f;
  return static_cast<float>(h) / static_cast<float>(w);
}

QzVector Cross(const QzVector& a, const QzVector& b) {
  return QzVector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace

void SetMathScreenSizeQuery(ScreenSizeQuery query) { g_screenSize = query; }

int MatrixIdentity(QzMatrix* out) {
  std::memset(out->m, 0, sizeof out->m);
  out->m[0] = out->m[5] = out->m[10] = out->m[15] = 1.0f;
  return 0;
}

int MatrixMultiply(QzMatrix* out, const QzMatrix* a, const QzMatrix* b) {
  if (out == nullptr) return 0;
  // Summed into a temporary, so out may be the same matrix as a or b.
  QzMatrix t;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a->m[r * 4 + k] * b->m[k * 4 + c];
      t.m[r * 4 + c] = sum;
    }
  }
  *out = t;
  return 0;
}

int MatrixTranspose(QzMatrix* out, const QzMatrix* in) {
  QzMatrix t;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) t.m[c * 4 + r] = in->m[r * 4 + c];
  *out = t;
  return 0;
}

int MatrixInverse(QzMatrix* out, const QzMatrix* in) {
  // The cofactors of every element form the adjugate, and the determinant is the first row times
  // the adjugate's first column. Everything is read before out is written, so out may be in.
  const float* m = in->m;
  float inv[16];
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
           m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
            m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
           m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
           m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
           m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
           m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
            m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
            m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  // A determinant within 1e-7 of zero counts as singular: -1 is returned, with out left unchanged.
  if (det > -1e-7f && det < 1e-7f) return -1;
  const float scale = 1.0f / det;
  for (int i = 0; i < 16; ++i) out->m[i] = inv[i] * scale;
  return 0;
}

int CreatePerspectiveMatrix(QzMatrix* out, float fieldOfView, float zNear, float zFar, float aspect) {
  const float s = std::sin(fieldOfView * 0.5f);
  // Near and far almost equal, or a sine of half the field near zero, return -1 and leave out
  // unchanged.
  if (std::fabs(zFar - zNear) < 0.0001f || std::fabs(s) < 0.0001f) return -1;
  if (aspect < 0.0f) aspect = DefaultAspect();
  // f is the cotangent of half the field: a quarter turn gives f 1 and, at aspect 0.75, m[0] 0.75.
  const float f = std::cos(fieldOfView * 0.5f) / s;
  std::memset(out->m, 0, sizeof out->m);
  out->m[0] = f * aspect;
  out->m[5] = f;
  // With m[11] at 1, a point's w is its z. For example, near 1 and far 101 give m[10] 1.01 and
  // m[14] -1.01, so z 1 maps to depth 0 and z 101 to 101/101, which is 1.
  out->m[10] = zFar / (zFar - zNear);
  out->m[11] = 1.0f;
  out->m[14] = -zNear * zFar / (zFar - zNear);
  return 0;
}

int CreateOrthoMatrix(QzMatrix* out, float viewHeight, float zNear, float zFar, float aspect) {
  if (std::fabs(zNear - zFar) < 0.0001f) return -1;
  if (aspect < 0.0f) aspect = DefaultAspect();
  // Height 480 at aspect 0.75 gives width 640, so x from -320 to 320 maps to -1 to 1; depth runs 0
  // at near to 1 at far.
  const float width = viewHeight / aspect;
  std::memset(out->m, 0, sizeof out->m);
  out->m[0] = 2.0f / width;
  out->m[5] = 2.0f / viewHeight;
  out->m[10] = 1.0f / (zFar - zNear);
  out->m[14] = zNear / (zNear - zFar);
  out->m[15] = 1.0f;
  return 0;
}

int CreateViewportMatrix(QzMatrix* out, float centreX, float centreY, float width, float height) {
  std::memset(out->m, 0, sizeof out->m);
  // Width 640 and centreX 320 send x -1 to 0 and x 1 to 640. The negative y scale sends y 1 to
  // centreY minus half the height.
  out->m[0] = width * 0.5f;
  out->m[5] = -height * 0.5f;
  out->m[10] = 1.0f;
  out->m[12] = centreX;
  out->m[13] = centreY;
  out->m[14] = 0.0f;
  out->m[15] = 1.0f;
  return 0;
}

int CreateLookAtMatrix(QzMatrix* out, const QzVector* eye, const QzVector* target, const QzVector* up) {
  // The z axis points from eye to target, x is up cross z and y is z cross x, each normalised
  // afterwards. The axes fill columns 0 to 2 and the last row holds minus their dot products with
  // the eye, so the eye maps to the origin. An eye on the target, or up along the line of sight,
  // gives a zero axis, which NormalizeVector turns non-finite.
  QzVector z{target->x - eye->x, target->y - eye->y, target->z - eye->z};
  QzVector x = Cross(*up, z);
  QzVector y = Cross(z, x);
  NormalizeVector(&x, &x);
  NormalizeVector(&y, &y);
  NormalizeVector(&z, &z);
  float* m = out->m;
  m[0] = x.x; m[1] = y.x; m[2] = z.x; m[3] = 0.0f;
  m[4] = x.y; m[5] = y.y; m[6] = z.y; m[7] = 0.0f;
  m[8] = x.z; m[9] = y.z; m[10] = z.z; m[11] = 0.0f;
  m[12] = -VectorDot(&x, eye);
  m[13] = -VectorDot(&y, eye);
  m[14] = -VectorDot(&z, eye);
  m[15] = 1.0f;
  return 0;
}

int NormalizeVector(QzVector* out, const QzVector* in) {
  // A zero vector divides by zero and gives non-finite components, as specified
  // for callers that never pass one.
  const float length = std::sqrt(in->x * in->x + in->y * in->y + in->z * in->z);
  out->x = in->x / length;
  out->y = in->y / length;
  out->z = in->z / length;
  return 0;
}

QzVector* MakeUnitVector(QzVector* out, float x, float y, float z) {
  QzVector v{x, y, z};
  NormalizeVector(out, &v);
  return out;
}

float VectorDot(const QzVector* a, const QzVector* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

// The point's w is taken as 1, and m[3], m[7], m[11] and m[15] are never read; a temporary lets
// out be p.
int MatrixTransformPoint(QzVector* out, const QzVector* p, const QzMatrix* matrix) {
  const float* m = matrix->m;
  QzVector r;
  r.x = p->x * m[0] + p->y * m[4] + p->z * m[8] + m[12];
  r.y = p->x * m[1] + p->y * m[5] + p->z * m[9] + m[13];
  r.z = p->x * m[2] + p->y * m[6] + p->z * m[10] + m[14];
  *out = r;
  return 0;
}

namespace {
int32_t Clamp(int32_t v, int32_t lo, int32_t hi) {
  if (v > hi) return hi;
  if (v < lo) return lo;
  return v;
}
}  // namespace

int ClipRect(QzRect* rect, const QzRect* clip) {
  // First makes the rect non-inverted, then clamps each edge into clip. Example: left 10, right 2,
  // top 5 and bottom 50 against a clip of 0,0 to 100,40 give right 10 and bottom 40, a zero-width
  // rect at x 10.
  if (rect->right < rect->left) rect->right = rect->left;
  if (rect->bottom < rect->top) rect->bottom = rect->top;
  rect->bottom = Clamp(rect->bottom, clip->top, clip->bottom);
  rect->top = Clamp(rect->top, clip->top, clip->bottom);
  rect->right = Clamp(rect->right, clip->left, clip->right);
  rect->left = Clamp(rect->left, clip->left, clip->right);
  return 0;
}

double PowFloat(float x, float y) { return std::pow(static_cast<double>(x), static_cast<double>(y)); }
