// One frame of the client scene as the game's 3D view draws it, for the terrain's window tests
// and its benchmark: a 90 degree view across the viewport from a camera placed in the world,
// over cleared colour and depth buffers.
#pragma once

#include "dgl/dgl.h"
#include "platform/glApi.h"
#include "sceneGraph/sceneGraph.h"

inline void renderClientScene(const MatrixF& cameraToWorld, S32 width, S32 height, F64 farDistance)
{
   glViewport(0, 0, width, height);
   glEnable(GL_DEPTH_TEST);
   glDepthFunc(GL_LEQUAL);
   glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
   MatrixF worldToCamera = cameraToWorld;
   worldToCamera.inverse();
   const F64 frustum[6] = {-0.1, 0.1, -0.075, 0.075, 0.1, farDistance};
   glMatrixMode(GL_PROJECTION);
   glLoadIdentity();
   dglSetViewport(RectI(0, 0, width, height));
   dglSetFrustum(frustum[0], frustum[1], frustum[2], frustum[3], frustum[4], frustum[5]);
   glMatrixMode(GL_MODELVIEW);
   dglLoadMatrix(worldToCamera);
   gClientSceneGraph->renderSceneFrom(worldToCamera, frustum, RectI(0, 0, width, height), 0xFFFFFFFF);
}
