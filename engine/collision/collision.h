// The contact records of one collision query. A contact names the object that was hit; its
// normal points from the hit object towards the querying one, and a negative distance means
// penetration. Contacts come from the convex feature test (convex.h) and from the swept
// polyhedron test (extrudedPolyList.h); both check the count before writing, so a full list
// silently ignores further contacts.
#pragma once

#include "math/mPoint.h"

class SceneObject;

struct Collision
{
   SceneObject* object = nullptr;
   Point3F point;
   Point3F normal;
   S32 material = 0;
   S32 face = 0;       // swept test only: index of the polyhedron face that hit
   F32 faceDot = 0;    // swept test only: how squarely that face met the polygon
   F32 distance = 0;   // feature test only: signed gap along the normal
};

struct CollisionList
{
   enum
   {
      MaxCollisions = 64,
   };

   S32 count = 0;
   Collision collision[MaxCollisions];
   F32 t = 0;          // fraction of the move at the first contact (swept test)
   F32 maxHeight = 0;  // highest z of the polygons touched at that time (swept test)

   bool isFull() const { return count >= MaxCollisions; }
};
