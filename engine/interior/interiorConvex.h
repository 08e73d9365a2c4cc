// InteriorConvex: one convex hull of an interior as a collision convex (type 3). A placed
// interior makes one for each hull a moving object's box reaches; collision then asks it for
// support points, the features around a support point and its polygons, all read from what the
// record precomputes per hull: its point run, an emit string per point (the points, edges and
// faces around it) and a poly-list string (planes, points and polygons with interest masks).
//
// The hull index names a hull of the interior's convexHulls, or, stored bit-inverted (~i), hull
// i of the vehicle-collision block, whose points, strings and lists it then reads instead.
#pragma once

#include "collision/convex.h"

class Interior;
class SceneObject;

/// Adds to the convex's working list one InteriorConvex for each hull of the interior that the
/// world box reaches and the list does not hold yet (vehicles get the vehicle hulls when the
/// interior has them). The owner places the interior by worldToObject and scale; the convexes
/// are registered in the owner's own list, whose garbage is collected first.
void addInteriorHullConvexes(SceneObject* owner, Interior* interior, const MatrixF& worldToObject,
                             const Point3F& scale, const Box3F& objectBox, Convex& ownList, const Box3F& box,
                             Convex* convex);

class InteriorConvex : public Convex
{
public:
   InteriorConvex(SceneObject* object, Interior* interior, S32 hullIndex, const Box3F& box);

   Box3F getBoundingBoxTransformed(const MatrixF& m, const Point3F& scale) const override;
   Box3F getBoundingBox() const override;
   /// The hull point furthest along v; of equal points the first in hull order.
   Point3F support(const Point3F& v) const override;
   /// The points, edges and faces (fans split into triangles) around the support point, placed
   /// by m.
   void getFeatures(const MatrixF& m, const Point3F& v, ConvexFeature* feature) override;
   /// The hull's polygons whose masks share a bit with the planes the list is interested in.
   void getPolyList(AbstractPolyList* list) override;

   Interior* getInterior() const { return mInterior; }
   S32 getHullIndex() const { return mHullIndex; }
   bool isVehicleHull() const { return mHullIndex < 0; }
   const Box3F& getBox() const { return mBox; }

private:
   /// What a hull's strings are read against: the interior's lists or the vehicle block's.
   struct HullData;
   HullData getHullData() const;
   /// The position of the support point among the hull's points.
   U32 supportIndex(const HullData& data, const Point3F& v) const;

   Interior* mInterior;
   S32 mHullIndex;
   Box3F mBox; ///< the hull's bounds in object space
};
