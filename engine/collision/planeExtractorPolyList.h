// PlaneExtractorPolyList: a poly list that keeps no polygons, only the distinct planes of the
// polygons it receives, appended to a plane list the caller owns. Vehicles use it to gather
// the planes of their collision shapes.
//
// A finished polygon's plane is dropped when an earlier plane of the caller's list is within
// 20 degrees of it (normals' dot product above 0.93969) and its d within 100: a coarse filter
// that keeps one plane per direction and neighbourhood.
#pragma once

#include "collision/abstractPolyList.h"
#include "core/vector.h"

class PlaneExtractorPolyList : public AbstractPolyList
{
public:
   PlaneExtractorPolyList();

   /// The list that receives the planes; set before any polygon is emitted.
   void setPlaneList(Vector<PlaneF>* planeList) { mPlaneList = planeList; }

   // isEmpty is always true: the list holds no polygons whatever it has received. begin
   // appends a plane to the caller's list, which the plane call that follows sets; end removes
   // it again when it duplicates an earlier one.
   DECLARE_POLY_LIST_SLOTS;

   Vector<Point3F> mVertexList;   // list space
   Vector<PlaneF> mPolyPlaneList; // planes added through addPlane, list space
   Vector<PlaneF>* mPlaneList;    // the caller's
};
