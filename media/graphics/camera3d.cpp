// The projection, the viewport matrix of the draw target and the combined transform.
#include "media/graphics/camera3d.h"

#include "media/graphics/draw_state.h"

CameraState g_camera = {};

int SetProjectionNearFar(float zNear, float zFar) {
  g_camera.Near = zNear;
  g_camera.Far = zFar;
  RebuildProjectionMatrix();
  return 0;
}

int SetPerspectiveFov(float fieldOfView) {
  g_camera.FieldOfView = fieldOfView;
  // Mode 0 switches back to the perspective; an earlier caller's matrix stays stored in
  // CustomProjection but is no longer used.
  g_camera.ProjectionMode = 0;
  RebuildProjectionMatrix();
  return 0;
}

int SetCustomProjectionMatrix(const QzMatrix* matrix) {
  if (matrix == nullptr) return -1;
  g_camera.CustomProjection = *matrix;
  g_camera.ProjectionMode = 2;
  RebuildProjectionMatrix();
  return 0;
}

int RebuildProjectionMatrix() {
  QzMatrix projection;
  if (g_camera.ProjectionMode == 2) {
    projection = g_camera.CustomProjection;
  } else {
    // The aspect follows the draw target; a target of no width (before graphics start)
    // gives a flat projection rather than a division by zero.
    int width = 0, height = 0;
    QueryDrawTargetSize(g_drawState.DrawTarget, &width, &height);
    // The aspect is height over width: a 640 x 480 target with an AspectFactor of 1 gives 0.75.
    const float aspect =
        width > 0 ? static_cast<float>(height) / static_cast<float>(width) * g_camera.AspectFactor : 0.0f;
    // On failure this returns before StoreProjectionMatrix, so the projection stored earlier stays
    // in force.
    if (CreatePerspectiveMatrix(&projection, g_camera.FieldOfView, g_camera.Near, g_camera.Far, aspect) != 0) {
      return -1;
    }
  }
  return StoreProjectionMatrix(&projection);
}

int SetViewportCentre(float x, float y) {
  g_camera.ViewportCentreX = x;
  g_camera.ViewportCentreY = y;
  int width = 0, height = 0;
  QueryDrawTargetSize(g_drawState.DrawTarget, &width, &height);
  QzMatrix viewport;
  // The scale multiplies the target size: a 640 x 480 target with a scale of 1 gives a 640 x 480
  // viewport centred on x, y.
  CreateViewportMatrix(&viewport, x, y, static_cast<float>(width) * g_camera.ViewportScale,
                       static_cast<float>(height) * g_camera.ViewportScale);
  StoreViewportMatrix(&viewport);
  return 0;
}

int UpdateCombinedTransform() {
  // The cached product is reused until a matrix setter clears CombinedValid.
  if (g_camera.CombinedValid) return 0;
  QzMatrix m;
  MatrixMultiply(&m, &g_drawState.View, &g_drawState.Projection);
  MatrixMultiply(&m, &m, &g_drawState.Viewport);
  // The full product is World x View x Projection x Viewport, with World on the left.
  MatrixMultiply(&g_camera.Combined, &g_drawState.World, &m);
  const float* view = g_drawState.View.m;
  for (int column = 0; column < 3; ++column) {
    // This transposes the view's upper 3 x 3, so ViewColumns[0] takes elements 0, 4 and 8.
    for (int row = 0; row < 3; ++row) g_camera.ViewColumns[column][row] = view[row * 4 + column];
    g_camera.ViewColumns[column][3] = 0.0f;
  }
  g_camera.CombinedValid = 1;
  return 0;
}
