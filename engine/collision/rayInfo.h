// RayInfo: the result record of a segment cast against an object. The object's cast fills in
// what it knows (fraction, normal, material); the container that runs the query adds the object
// and the world-space hit point.
#pragma once

#include "math/mPoint.h"

class SceneObject;

struct RayInfo
{
   SceneObject* object = nullptr;
   Point3F point;    // world space
   Point3F normal;   // space given by the object's cast
   U32 material = 0; // cleared by callers that read it
   S32 face = -1;    // hit surface of an interior, -1 for none
   U32 userData[2] = {0, 0};
   F32 t = 0;        // fraction along the segment: 0 at start, 1 at end
};
