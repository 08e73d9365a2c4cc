// CollisionTest: a debugging aid for the collision queries. Each client tick a box around the
// camera is queried against the client's world with up to four kinds of list (a BSP hull, a
// clipped polygon list, a swept polygon list and a depth-sorted list), each switched on by its
// own console variable; the world render then draws what they collected, and the box as a
// wire cube when something was hit (or always, with "Collision::renderAlways"). With every
// variable off it neither queries nor draws. One instance lives for the program's life.
#pragma once

#include "collision/bspTree.h"
#include "collision/clippedPolyList.h"
#include "collision/collision.h"
#include "collision/depthSortList.h"
#include "collision/extrudedPolyList.h"
#include "collision/planeHull.h"
#include "collision/polyhedron.h"
#include "math/mBox.h"
#include "math/mMatrix.h"

class SceneObject;

class CollisionTest
{
public:
   /// The "Collision::" variables.
   struct Settings
   {
      F32 boxSize = 2.0f; // half size of the test box
      bool testPolytope = false;
      bool testClippedPolyList = false;
      bool testExtrudedPolyList = false;
      bool testDepthSortList = false;
      bool depthSort = false;
      bool depthRender = false;
      bool renderAlways = false;
   };

   static void bindVariables();
   static Settings& settings() { return smSettings; }

   /// Queries the client world around the camera's position with the lists that are on.
   void collide(const MatrixF& camera);
   /// Draws the lists that are on (all of them with renderAlways) and the box when hit.
   void render();

   const Box3F& getBox() const { return mBox; }
   const Box3F& getDepthBox() const { return mDepthBox; }
   F32 getSphereRadius() const { return mSphereRadius; }
   const ClippedPolyList& getClippedList() const { return mClippedList; }
   const DepthSortList& getDepthSortList() const { return mDepthSortList; }
   const CollisionList& getCollisionList() const { return mCollisionList; }
   const PlaneHull& getHull() const { return mPlaneHull; }

private:
   static bool anyTestOn();
   static void queryObject(SceneObject* object, void* key);
   void setUpClippedList();
   void setUpDepthSortList(const MatrixF& camera);
   void setUpExtrudedList(const MatrixF& camera);

   static Settings smSettings;

   Box3F mBox;
   Point3F mBoxCenter;
   F32 mSphereRadius = 0.0f;
   Point3F mTestPos;
   Box3F mDepthBox;
   Point3F mDepthSphereCenter;
   F32 mDepthSphereRadius = 0.0f;
   Point3F mDepthExtent = Point3F(5.0f, 20.0f, 5.0f);
   BSPTree mTree; // the nodes of the latest object's collision BSP
   PlaneHull mPlaneHull;
   ClippedPolyList mClippedList;
   DepthSortList mDepthSortList;
   CollisionList mCollisionList;
   Polyhedron mPolyhedron;
   Point3F mSweep;
   ExtrudedPolyList mExtrudedList;
};

extern CollisionTest gCollisionTest;
