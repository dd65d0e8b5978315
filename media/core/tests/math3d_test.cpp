/*
 * Tests the math3d helpers: matrix multiply, transpose and inverse, the perspective, ortho,
 * viewport and look-at builders, vector normalising, ClipRect and PowFloat. Each test builds
 * inputs by hand and compares single entries of the 16-float m array. The hand-computed product
 * and the transpose checks show the layout the helpers use: entry row*4+col, so row 0 is m[0..3]
 * and column 0 is m[0], m[4], m[8], m[12]. The failure cases expect -1 and, for the inverse, an
 * output left as it was.
 */
#include "media/core/math3d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Entry i is k*(i+1) plus (i*7)%5, so the entries differ and are not all multiples of k; for k=1,
// i=1 this gives 2+2=4.
QzMatrix Sample(float k) {
  QzMatrix m;
  for (int i = 0; i < 16; ++i) m.m[i] = k * static_cast<float>(i + 1) + static_cast<float>((i * 7) % 5);
  return m;
}

TEST(MatrixTest, MultiplyMayAliasItsInputs) {
  QzMatrix a = Sample(1.0f), b = Sample(0.5f), separate, aliased = a;
  MatrixMultiply(&separate, &a, &b);
  // The output is also the first input, and the result must still equal the separate product, so
  // the multiply may not overwrite a row of a before it has read all of it.
  MatrixMultiply(&aliased, &aliased, &b);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(aliased.m[i], separate.m[i]);
  // Row 0 x column 0 by hand.
  float expect = 0;
  // Row 0 of a is m[0..3] and column 0 of b is m[0], m[4], m[8], m[12].
  for (int k = 0; k < 4; ++k) expect += a.m[k] * b.m[k * 4];
  EXPECT_EQ(separate.m[0], expect);
  EXPECT_EQ(MatrixMultiply(nullptr, &a, &b), 0);
  QzMatrix t = a;
  // In place as well: m[1] (row 0, column 1) must become the old m[4] (row 1, column 0), and m[14]
  // the old m[11].
  MatrixTranspose(&t, &t);
  EXPECT_EQ(t.m[1], a.m[4]);
  EXPECT_EQ(t.m[14], a.m[11]);
}

TEST(MatrixTest, InverseAndSingularMatrices) {
  QzMatrix m;
  MatrixIdentity(&m);
  m.m[0] = 2.0f;
  m.m[5] = 4.0f;
  // This is diag(2,4,1,1) with x translation 3 in m[12], so the inverse holds 0.5, 0.25 and -1.5;
  // indices with i%5==0 (0, 5, 10, 15) are the diagonal of the product.
  m.m[12] = 3.0f;
  QzMatrix inv, product;
  ASSERT_EQ(MatrixInverse(&inv, &m), 0);
  MatrixMultiply(&product, &m, &inv);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.m[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-6f);
  QzMatrix singular = Sample(1.0f);  // rows in arithmetic progression: determinant 0
  for (int i = 0; i < 16; ++i) singular.m[i] = static_cast<float>(i);
  QzMatrix untouched = m;
  EXPECT_EQ(MatrixInverse(&untouched, &singular), -1);
  // The refused inverse leaves the destination holding m's entries.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(untouched.m[i], m.m[i]);
}

TEST(MatrixTest, ProjectionsAndTheirRefusals) {
  QzMatrix p;
  // Equal near and far planes are refused, and so is a zero field of view.
  EXPECT_EQ(CreatePerspectiveMatrix(&p, 1.0f, 5.0f, 5.0f, 0.75f), -1);
  EXPECT_EQ(CreatePerspectiveMatrix(&p, 0.0f, 1.0f, 5.0f, 0.75f), -1);
  // With a field of view of pi/2 the cotangent of half the angle is 1. With near 1 and far 101:
  // m[10]=101/100, m[14]=-1*101/100, and m[11]=1 with m[15]=0 carry z into w.
  ASSERT_EQ(CreatePerspectiveMatrix(&p, static_cast<float>(M_PI / 2), 1.0f, 101.0f, -1.0f), 0);
  EXPECT_NEAR(p.m[0], 0.75f, 1e-6f);  // default aspect 480 / 640
  EXPECT_NEAR(p.m[5], 1.0f, 1e-6f);
  EXPECT_NEAR(p.m[10], 101.0f / 100.0f, 1e-6f);
  EXPECT_EQ(p.m[11], 1.0f);
  EXPECT_NEAR(p.m[14], -101.0f / 100.0f, 1e-6f);
  EXPECT_EQ(p.m[15], 0.0f);
  EXPECT_EQ(CreateOrthoMatrix(&p, 480.0f, 3.0f, 3.0f, 0.75f), -1);
  // The values 2/640 and 2/480 are expected for width 480 and aspect 0.75. A depth range of 0 to
  // 10 gives m[10]=1/10.
  ASSERT_EQ(CreateOrthoMatrix(&p, 480.0f, 0.0f, 10.0f, 0.75f), 0);
  EXPECT_NEAR(p.m[0], 2.0f / 640.0f, 1e-9f);
  EXPECT_NEAR(p.m[5], 2.0f / 480.0f, 1e-9f);
  EXPECT_NEAR(p.m[10], 0.1f, 1e-7f);
  EXPECT_EQ(p.m[15], 1.0f);
}

TEST(MatrixTest, ViewportMapsProjectionCornersToTheScreen) {
  QzMatrix v;
  CreateViewportMatrix(&v, 320.0f, 240.0f, 640.0f, 480.0f);
  QzVector out, in{-1.0f, 1.0f, 0.5f};
  // The corner (-1,1) must land on (0,0) and (1,-1) on (640,480), so y is flipped.
  MatrixTransformPoint(&out, &in, &v);
  EXPECT_EQ(out.x, 0.0f);
  EXPECT_EQ(out.y, 0.0f);
  in = {1.0f, -1.0f, 0.5f};
  MatrixTransformPoint(&out, &in, &v);
  EXPECT_EQ(out.x, 640.0f);
  EXPECT_EQ(out.y, 480.0f);
}

TEST(MatrixTest, LookAtMovesTheEyeToTheOriginLookingAlongZ) {
  QzVector eye{0, 0, -10}, target{0, 0, 0}, up{0, 1, 0};
  QzMatrix view;
  CreateLookAtMatrix(&view, &eye, &target, &up);
  QzVector out;
  // The eye is 10 units from the target along +z, so the target ends at z=10 in view space.
  MatrixTransformPoint(&out, &target, &view);
  EXPECT_NEAR(out.x, 0.0f, 1e-6f);
  EXPECT_NEAR(out.y, 0.0f, 1e-6f);
  EXPECT_NEAR(out.z, 10.0f, 1e-6f);
  QzVector right{1, 0, -10};
  MatrixTransformPoint(&out, &right, &view);
  EXPECT_NEAR(out.x, 1.0f, 1e-6f);  // left-handed: +x stays to the right
  QzVector u;
  // (3,0,4) has length 5, so the unit vector is (0.6, 0, 0.8).
  MakeUnitVector(&u, 3, 0, 4);
  EXPECT_NEAR(u.x, 0.6f, 1e-7f);
  EXPECT_NEAR(VectorDot(&u, &u), 1.0f, 1e-6f);
}

TEST(ClipRectTest, Cases) {
  struct Case {
    QzRect in, clip, out;
  } cases[] = {
      {{-10, -10, 5, 5}, {0, 0, 100, 100}, {0, 0, 5, 5}},
      {{200, 10, 300, 20}, {0, 0, 100, 100}, {100, 10, 100, 20}},
      {{50, 60, 40, 10}, {0, 0, 100, 100}, {50, 60, 50, 60}},  // inverted: raised first
      {{10, 10, 20, 20}, {0, 0, 100, 100}, {10, 10, 20, 20}},
  };
  for (const Case& c : cases) {
    QzRect r = c.in;
    // Every case returns 0, even one clipped to zero width. In the second case left 200 and right
    // 300 both fall to 100.
    EXPECT_EQ(ClipRect(&r, &c.clip), 0);
    EXPECT_EQ(r.left, c.out.left);
    EXPECT_EQ(r.top, c.out.top);
    EXPECT_EQ(r.right, c.out.right);
    EXPECT_EQ(r.bottom, c.out.bottom);
  }
  EXPECT_DOUBLE_EQ(PowFloat(2.0f, 10.0f), 1024.0);
}

}  // namespace
