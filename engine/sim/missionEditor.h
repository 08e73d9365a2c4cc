// The mission editor's awake flag: set while the world editor is open (the editor sets it when
// it wakes and clears it when it sleeps). World objects read it to behave as the editor needs:
// a client interior shares and uploads its base light maps at once, and a hidden one is not
// drawn.
//
// Beside it, the editors' shared camera: the transform and position of the camera the last
// editor view queried. Tools that work around the editor's eye (the relight filter's cube)
// read it; it is the identity at the origin until an editor view has asked for a camera.
#pragma once

#include "math/mMatrix.h"
#include "math/mPoint.h"

extern bool gMissionEditorActive;

struct EditorCameraState
{
   MatrixF transform = MatrixF(true);
   Point3F position = Point3F(0.0f, 0.0f, 0.0f);
};

extern EditorCameraState gEditorCamera;
