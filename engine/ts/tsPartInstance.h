// TSPartInstance: one piece of a shape instance that breaks apart (debris). A part holds some
// of the mesh objects (and their shown decals) of an existing TSShapeInstance and draws them
// with that instance's node transforms and materials, with bounds, a detail choice and polygon
// counts of its own. breakShape walks a sub-shape's node tree and groups the objects into parts
// by per-depth shatter and break probabilities drawn from the parts' own generator.
//
// Parts point into the source instance's object records: the source must outlive them (its
// debris reference count keeps it alive while debris draws it).
#pragma once

#include "core/vector.h"
#include "math/mBox.h"
#include "ts/tsShapeInstance.h"

class MRandomGenerator;
struct DetailRecord;

class TSPartInstance
{
public:
   explicit TSPartInstance(TSShapeInstance* source);
   /// A part holding one object of the source.
   TSPartInstance(TSShapeInstance* source, S32 objectIndex);
   /// Lets go of the detail manager's record, which must not point at a dead part.
   ~TSPartInstance();
   TSPartInstance(const TSPartInstance&) = delete;
   TSPartInstance& operator=(const TSPartInstance&) = delete;

   /// Adds the object (unless it is hidden, visibility below 0.01) and its shown decals.
   void addObject(S32 objectIndex);
   /// Breaks sub-shape subShape of the instance into parts appended to the list. Either array
   /// may be null; depth says how many entries they have (the deeper nodes use the last).
   static void breakShape(TSShapeInstance* source, S32 subShape, Vector<TSPartInstance*>& partList,
                          const F32* shatterProbabilities, const F32* breakProbabilities, S32 probabilityDepth);
   /// The generator every break draws from (seeded from the process-wide seed sequence).
   static MRandomGenerator& randomGenerator();

   /// Bounds of the meshes at detail 0 in the source's pose, their centre and radius.
   void computeBounds();
   /// The source chooses by distance; the part takes its detail and intra-detail.
   void selectCurrentDetail(F32 distance);
   /// The same choice by a size on screen (the detail manager's).
   S32 selectCurrentDetailBySize(F32 pixelSize);
   void setCurrentDetail(S32 detail, F32 intraDetail = 1.0f);
   S32 getCurrentDetail() const { return mCurrentDetail; }
   F32 getCurrentIntraDetail() const { return mCurrentIntraDetail; }
   /// Polygons of the part at a detail; 0 outside 0 .. detail count - 1.
   S32 getPolyCount(S32 detail);
   S32 getNumDetails() const { return mSourceShape->getShape()->smallestVisibleDL + 1; }

   void render(const Point3F* objectScale = nullptr) { render(mCurrentDetail, objectScale); }
   void render(S32 detail, const Point3F* objectScale);

   TSShapeInstance* getSourceShapeInstance() const { return mSourceShape; }
   const Box3F& getBounds() const { return mBounds; }
   const Point3F& getCenter() const { return mCenter; }
   F32 getRadius() const { return mRadius; }
   U32 getObjectCount() const { return mMeshObjects.size(); }
   U32 getDecalCount() const { return mDecalObjects.size(); }
   const TSShapeInstance::MeshObjectInstance* getObject(U32 i) const { return mMeshObjects[i]; }

   DetailRecord* mDetailRecord = nullptr; ///< the detail manager's record of this part

private:
   static void breakShape(TSShapeInstance* source, TSPartInstance* current, S32 node,
                          Vector<TSPartInstance*>& partList, const F32* shatter, const F32* breaks, S32 depth);
   void computePolyCounts();

   TSShapeInstance* mSourceShape;
   Box3F mBounds;
   Point3F mCenter = Point3F(0.0f, 0.0f, 0.0f);
   F32 mRadius = 0.0f;
   Vector<S32> mPolyCounts; ///< made on the first request
   S32 mSizeCutoffs = 0;    ///< entries in mPolyCounts
   S32 mCurrentDetail = 0;
   F32 mCurrentIntraDetail = 1.0f;
   Vector<TSShapeInstance::MeshObjectInstance*> mMeshObjects;
   Vector<TSShapeInstance::DecalObjectInstance*> mDecalObjects;
};
