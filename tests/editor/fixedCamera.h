// The fixed camera of the editor window tests and benchmarks.
#pragma once

#include "editor/editTSCtrl.h"

/// An editor view (`View`: the editor 3D view or a class built on it) whose camera stands at
/// (0, 0, 10) looking along +y.
template <class View> class FixedCamera : public View
{
public:
   bool queryCamera(CameraQuery* query) override
   {
      query->cameraMatrix = MatrixF(true);
      query->cameraMatrix.setColumn(3, Point3F(0, 0, 10));
      query->nearPlane = View::CameraNearPlane;
      query->farPlane = View::farPlaneFor(View::smVisibleDistance);
      query->fov = View::CameraFov;
      query->ortho = false;
      this->recordCamera(query->cameraMatrix);
      return true;
   }
};
