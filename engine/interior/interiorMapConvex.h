// InteriorMapConvex: one brush of a map-file interior as a collision convex (type 6). It takes
// part in collision only through its polygons: its support point is the origin and it gives
// no features.
#pragma once

#include "collision/convex.h"

class InteriorMap;

class InteriorMapConvex : public Convex
{
public:
   InteriorMapConvex(InteriorMap* object, U32 brushIndex, const Box3F& box);

   /// The brush box scaled by the object's scale, then carried by m.
   Box3F getBoundingBoxTransformed(const MatrixF& m, const Point3F& scale) const override;
   Point3F support(const Point3F& v) const override;
   void getFeatures(const MatrixF& m, const Point3F& v, ConvexFeature* feature) override;
   /// The brush's polygons with the object's transform and scale.
   void getPolyList(AbstractPolyList* list) override;

   U32 getBrushIndex() const { return mBrushIndex; }

private:
   InteriorMap* mMap;
   U32 mBrushIndex;
   Box3F mBox;
};
