// Container: the spatial database of world objects. There are two for the whole run: the
// client container holds every ghost, the server container every other scene object. It
// answers, for a type mask, which objects' world boxes overlap a box, which object a segment
// hits first, which object's box a segment enters first, and what polygons lie in a box.
//
// The x-y plane is cut into a wrapping grid of 16 x 16 bins of 64 units, so the grid repeats
// every 1024 units; z is not binned. An object is filed in every bin its world box covers
// (modulo 1024), or, when it covers the whole grid, in one overflow list that every query
// visits. Bin references come from pooled blocks, and a process-wide query key marks the
// objects a query has already seen, so the queries allocate nothing. A query must not start
// another query from inside its callback. Each bin also remembers the type bits of the objects
// filed in it since it was last empty, so that a search for kinds that few places hold (water,
// zones) can tell at once that a box holds none.
#pragma once

#include "console/simObject.h"
#include "core/vector.h"
#include "math/mBox.h"
#include "math/mSphere.h"
#include "sim/sceneObject.h"

class AbstractPolyList;

/// One object's place in one bin; pooled, and on the free list while object is null.
struct SceneObjectRef
{
   SceneObject* object;
   SceneObjectRef* nextInBin;
   SceneObjectRef* prevInBin;    // the previous reference, or the bin's head record
   SceneObjectRef* nextOfObject; // the object's chain; also the free-list link
};

class Container
{
public:
   enum
   {
      BinCount = 16,        // bins per axis
      RefBlockSize = 4096,  // bin references per pool block
   };
   static constexpr F32 BinSize = 64.0f;
   static constexpr F32 TotalBinSize = BinSize * BinCount; // the span after which the grid repeats

   typedef void (*FindCallback)(SceneObject* object, void* key);
   typedef void (*PolyListCallback)(SceneObject* object, void* key);

   /// What buildPolyList hands its callback as the key.
   struct CallbackInfo
   {
      AbstractPolyList* polyList;
      Box3F boundingBox;
      SphereF boundingSphere;
      void* key;
   };

   Container();
   ~Container();
   Container(const Container&) = delete;
   Container& operator=(const Container&) = delete;

   bool addObject(SceneObject* object);
   bool removeObject(SceneObject* object);
   /// Files the object in the bins of its world box, or in the overflow bin.
   void insertIntoBins(SceneObject* object);
   void removeFromBins(SceneObject* object);
   /// Re-files the object when its world box now covers other bins than it was filed under.
   void checkBins(SceneObject* object);

   /// Calls back for every object of the mask, collision enabled, whose world box overlaps the
   /// box (touching counts) or that has global bounds; each object once.
   void findObjectsInBox(const Box3F& box, U32 mask, FindCallback callback, void* key);
   /// False when findObjectsInBox over the box can find no object of the mask: no bin the box
   /// covers, nor the overflow bin, has had such an object filed in it since it was last empty.
   /// The type bits are read when an object is filed, so this holds only for bits an object is
   /// given before it joins the container and keeps (the water and zone bits are).
   bool binsMayHold(const Box3F& box, U32 mask) const;
   /// The nearest hit of the segment on the objects' own ray tests; the point in world space,
   /// the normal turned to world space.
   bool castRay(const Point3F& start, const Point3F& end, U32 mask, RayInfo* info);
   /// The nearest object box the segment enters.
   bool collideBox(const Point3F& start, const Point3F& end, U32 mask, RayInfo* info);
   /// Polygons of the objects in the box; by default each object's own buildPolyList. True when
   /// the list is not empty afterwards.
   bool buildPolyList(const Box3F& box, U32 mask, AbstractPolyList* polyList,
                      PolyListCallback callback = nullptr, void* key = nullptr);

   // Radius search: the result survives until the next initRadiusSearch.
   /// Collects the objects of the mask whose world box lies closer than radius to the centre,
   /// nearest box centre first.
   void initRadiusSearch(const Point3F& center, F32 radius, U32 mask);
   /// The id of the next object still present, or 0 at the end.
   U32 searchNext();
   /// From the centre to the current object's world box centre; 0 without one.
   F32 searchCurrDist();
   /// searchCurrDist less the smallest edge of the current object's world box, not below 0.
   F32 searchCurrRadiusDist();

   /// The bins of one axis that the coordinate range covers; last may exceed 15 and is read
   /// modulo 16.
   static void getBinRange(F32 min, F32 max, U32& minBin, U32& maxBin);

   U32 getObjectCount() const;
   /// Every bin reference of the object, in filing order.
   static U32 getBinRefCount(const SceneObject* object);
   /// The bin (0..255, or 256 for the overflow bin) of the object's n-th reference.
   U32 getBinIndexOfRef(const SceneObject* object, U32 n) const;

private:
   SceneObjectRef* allocRef();
   void freeRef(SceneObjectRef* ref);
   void addRefBlock();
   static void linkIntoBin(SceneObjectRef* head, SceneObjectRef* ref);
   void fileUnder(SceneObject* object, const U32 range[4]);
   /// Computes the object's bin range: min x, max x, min y, max y.
   static void getObjectBinRange(const SceneObject* object, U32 range[4]);
   /// One of an object's segment tests (castRay or collideBox), taking object-space points.
   using SegmentTest = bool (SceneObject::*)(const Point3F&, const Point3F&, RayInfo*);
   /// Runs one object's segment test on the world segment, brought into its object space with the
   /// scale removed; a hit strictly nearer than best replaces info, with the world point filled in.
   static void testSegmentOn(SceneObject* object, SegmentTest test, const Point3F& start, const Point3F& end,
                             RayInfo* info, F32& best);
   void castRayOverBin(U32 binIndex, const Point3F& start, const Point3F& end, U32 mask, RayInfo* info,
                       F32& best, bool allowGlobal);
   void clearSearch();
   /// The radius search's current object: null before the first step, past the end, or when it
   /// was deleted since.
   SceneObject* currentSearchObject() const;

   SceneObjectLink mObjectList;       // every object of the container, newest first
   SceneObjectRef* mFreeRefs = nullptr;
   Vector<SceneObjectRef*> mRefBlocks;
   SceneObjectRef mBins[BinCount * BinCount];
   SceneObjectRef mOverflowBin;
   /// Per bin (the overflow bin last), the type bits filed there since the bin was last empty.
   U32 mBinTypes[BinCount * BinCount + 1] = {};
   Vector<SimObjectPtr<SceneObject>*> mSearchResults;
   S32 mSearchIndex = -1;
   Point3F mSearchCenter;

   static U32 smQueryKey; // shared by both containers
};

extern Container gServerContainer;
extern Container gClientContainer;
