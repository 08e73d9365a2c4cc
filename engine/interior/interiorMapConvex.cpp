/*
 * Keeps a brush as an index into the map resource and looks both up at each getPolyList call, so
 * no brush pointer is held here. The box given to the constructor stays unscaled; scale and matrix
 * come in with each query.
 */
#include "interior/interiorMapConvex.h"

#include "collision/abstractPolyList.h"
#include "collision/convexBrush.h"
#include "interior/interiorMap.h"
#include "interior/interiorMapResource.h"
#include "math/mathKernels.h"

InteriorMapConvex::InteriorMapConvex(InteriorMap* object, U32 brushIndex, const Box3F& box)
   : mMap(object), mBrushIndex(brushIndex), mBox(box)
{
   mObject = object;
   mType = MapInteriorConvexType;
}

Box3F InteriorMapConvex::getBoundingBoxTransformed(const MatrixF& m, const Point3F& scale) const
{
   Box3F box(mBox.min.x * scale.x, mBox.min.y * scale.y, mBox.min.z * scale.z, mBox.max.x * scale.x,
             mBox.max.y * scale.y, mBox.max.z * scale.z);
   mMatrixMulBox(m, box.min, box.max);
   return box;
}

Point3F InteriorMapConvex::support(const Point3F&) const
{
   return Point3F(0, 0, 0);
}

void InteriorMapConvex::getFeatures(const MatrixF&, const Point3F&, ConvexFeature*) {}

void InteriorMapConvex::getPolyList(AbstractPolyList* list)
{
   InteriorMapResource* resource = mMap->getResource();
   // With no resource, or an index past the end of the brush list, the poly list is left untouched
   // and gains no polygons.
   if (!resource || mBrushIndex >= resource->mBrushes.size())
      return;
   list->setTransform(&mMap->getTransform(), mMap->getScale());
   list->setCurrentObject(mMap);
   resource->mBrushes[mBrushIndex]->getPolyList(list);
}
