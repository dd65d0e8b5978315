// The 3-D side of the draw state, which the 2-D drawing rests on too: the projection
// (perspective from a field of view, or a caller's matrix) with its clip distances, the
// viewport matrix centred on the draw target, and the cached product of the world, view,
// projection and viewport matrices. The draw-target change sets the camera for every new
// target, so that a point at z = 0 falls on the pixel of its x and y.
//
// CameraState is part of what graphics start resets: it is zero-filled with the draw
// state and then given its defaults. The lights live apart (light_handles.h): the reset
// keeps them.
#pragma once

#include <cstdint>
#include <type_traits>

#include "media/core/math3d.h"

struct CameraState {
  // Projection settings.
  int32_t ProjectionMode;    // 0 perspective, 2 the caller's matrix
  float Near, Far;           // clip distances
  float FieldOfView;         // radians
  float AspectFactor;        // multiplies the target's height / width
  QzMatrix CustomProjection;
  float ViewportCentreX, ViewportCentreY;
  float ViewportScale;

  // The combined transform: world x view x projection x viewport, and the first three
  // rows of the view matrix as columns (the fourth element 0). Every matrix setter marks
  // it stale and brings it up to date at once.
  int32_t CombinedValid;
  QzMatrix Combined;
  float ViewColumns[3][4];
};
static_assert(std::is_trivially_copyable_v<CameraState>, "the camera state is reset by zero-filling it");

extern CameraState g_camera;

// Each stores its values and rebuilds the projection; 0.
int SetProjectionNearFar(float zNear, float zFar);
// Selects the perspective projection.
int SetPerspectiveFov(float fieldOfView);
// Selects the caller's matrix as the projection.
int SetCustomProjectionMatrix(const QzMatrix* matrix);
// Builds the projection of the current mode for the draw target's aspect and stores it
// (StoreProjectionMatrix). -1, with the stored projection kept, when the perspective
// cannot be built (a field of view of 0, or equal clip distances).
int RebuildProjectionMatrix();
// The viewport matrix centred on x, y, the draw target's size times the viewport scale.
int SetViewportCentre(float x, float y);
// Recomputes the combined transform when it is stale.
int UpdateCombinedTransform();
