// ForceField: a force-field record of an interior resource: a small BSP volume with its own
// planes, points and surfaces, a colour, and the names of the triggers that switch it. The
// resource reads and keeps one per record; nothing in the interiors draws or collides with them.
#pragma once

#include "core/color.h"
#include "core/stringTable.h"
#include "core/vector.h"
#include "dgl/gTexManager.h"
#include "math/mBox.h"
#include "math/mPlane.h"
#include "math/mSphere.h"

class TSReadCursor;

class ForceField
{
public:
   struct BSPNode
   {
      U16 planeIndex;
      U16 frontIndex;
      U16 backIndex;
   };
   struct BSPSolidLeaf
   {
      U32 surfaceIndex;
      U16 surfaceCount;
   };
   struct Surface
   {
      U32 windingStart;
      U32 fanMask;
      U16 planeIndex;
      U8 windingCount;
      U8 surfaceFlags;
   };

   ForceField();
   ForceField(const ForceField&) = delete;
   ForceField& operator=(const ForceField&) = delete;

   /// One record at the cursor; false for a version other than 0 (with its console line) or a
   /// record that runs short.
   bool read(TSReadCursor& cursor);

   StringTableEntry mName = nullptr;
   ColorF mColor;
   Vector<StringTableEntry> mTriggers;
   Box3F mBoundingBox;
   SphereF mBoundingSphere;
   Vector<PlaneF> mPlanes;
   Vector<Point3F> mPoints;
   Vector<BSPNode> mBSPNodes;
   Vector<BSPSolidLeaf> mBSPSolidLeaves;
   Vector<U32> mSolidLeafSurfaces;
   U32 mPrepared = 0;
   TextureHandle mTexture;
   Vector<U32> mWindings;
   Vector<Surface> mSurfaces;
};
