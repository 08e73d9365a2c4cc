/*
 * Presents single hulls of an interior to the collision code as convexes, and creates those
 * convexes for the hulls near a box. addInteriorHullConvexes brings the box into object space,
 * asks the interior for hull numbers and makes an InteriorConvex for each one not yet on the
 * working list. A convex stores only the interior, a hull number and a box; its queries fetch the
 * tables anew through getHullData, where the sign of the number chooses between ordinary and
 * vehicle hulls. Features and polygons are decoded from packed byte strings whose fields must be
 * read in order.
 */
#include "interior/interiorConvex.h"

#include "collision/abstractPolyList.h"
#include "core/frameAllocator.h"
#include "interior/interior.h"
#include "math/mathKernels.h"
#include "sim/objectTypes.h"
#include "sim/sceneObject.h"

// References to one set of tables, so that the same code serves ordinary and vehicle hulls. It
// copies nothing and must not outlive the interior.
struct InteriorConvex::HullData
{
   const Interior::ConvexHull& hull;
   const Vector<Interior::PointRecord>& points;
   const Vector<U32>& hullIndices;
   const Vector<U8>& emitStrings;
   const Vector<U32>& emitStringIndices;
   const Vector<U16>& polyListPlanes;
   const Vector<U32>& polyListPoints;
   const Vector<U8>& polyListStrings;

   // A number local to the hull goes through hullIndices to reach the shared point table.
   const Point3F& hullPoint(U32 i) const { return points[hullIndices[hull.hullStart + i]].point; }
};

// A hullIndex of 0 or more is an ordinary hull; a negative one is the complement of a vehicle
// hull's number. The box is in object space, before scaling.
InteriorConvex::InteriorConvex(SceneObject* object, Interior* interior, S32 hullIndex, const Box3F& box)
   : mInterior(interior), mHullIndex(hullIndex), mBox(box)
{
   mObject = object;
   mType = InteriorConvexType;
}

InteriorConvex::HullData InteriorConvex::getHullData() const
{
   const Interior& itr = *mInterior;
   if (mHullIndex >= 0)
      return {itr.mConvexHulls[mHullIndex], itr.mPoints,         itr.mHullIndices,    itr.mHullEmitStrings,
              itr.mHullEmitStringIndices,   itr.mPolyListPlanes, itr.mPolyListPoints, itr.mPolyListStrings};
   // The complement keeps vehicle hull 0 apart from ordinary hull 0: vehicle hull 0 is stored as
   // -1 and hull 3 as -4, and ~ turns them back.
   const Interior::VehicleCollision& vc = itr.mVehicleCollision;
   return {vc.convexHulls[~mHullIndex], vc.points,         vc.hullIndices,    vc.hullEmitStrings,
           vc.hullEmitStringIndices,    vc.polyListPlanes, vc.polyListPoints, vc.polyListStrings};
}

Box3F InteriorConvex::getBoundingBoxTransformed(const MatrixF& m, const Point3F& scale) const
{
   Box3F box(mBox.min.x * scale.x, mBox.min.y * scale.y, mBox.min.z * scale.z, mBox.max.x * scale.x,
             mBox.max.y * scale.y, mBox.max.z * scale.z);
   // The scale has been applied before the matrix, matching how the object is placed. The corners
   // are replaced by those of the transformed box.
   mMatrixMulBox(m, box.min, box.max);
   return box;
}

Box3F InteriorConvex::getBoundingBox() const
{
   return getBoundingBoxTransformed(getTransform(), getScale());
}

U32 InteriorConvex::supportIndex(const HullData& data, const Point3F& v) const
{
   U32 best = 0;
   F32 bestDot = 0;
   for (U32 i = 0; i < data.hull.hullCount; i++)
   {
      const F32 d = mDot(data.hullPoint(i), v);
      // The first point sets the start value, since all products may be negative. On a tie the
      // earlier point wins. An empty hull would give 0, so callers check hullCount first.
      if (i == 0 || d > bestDot)
      {
         best = i;
         bestDot = d;
      }
   }
   return best;
}

Point3F InteriorConvex::support(const Point3F& v) const
{
   const HullData data = getHullData();
   return data.hull.hullCount ? data.hullPoint(supportIndex(data, v)) : Point3F(0, 0, 0);
}

void InteriorConvex::getFeatures(const MatrixF& m, const Point3F& v, ConvexFeature* feature)
{
   feature->material = 0;
   feature->object = mObject;
   const HullData data = getHullData();
   if (!data.hull.hullCount)
      return;
   // Each hull point has its own string, which lists the features around it. It holds a point
   // count and hull point numbers, an edge count and pairs, then a face count and the faces.
   const U8* s = data.emitStrings.address() + data.emitStringIndices[data.hull.hullStart + supportIndex(data, v)];

   // The string's points, placed by m; positions in the string become vertex base + position.
   const S32 base = S32(feature->vertexList.size());
   const U32 points = *s++;
   for (U32 i = 0; i < points; i++)
   {
      Point3F p;
      m.mulP(data.hullPoint(*s++), &p);
      feature->vertexList.push_back(p);
   }
   const U32 edges = *s++;
   for (U32 i = 0; i < edges; i++, s += 2)
   {
      ConvexFeature::Edge edge;
      edge.vertex[0] = base + s[0];
      edge.vertex[1] = base + s[1];
      feature->edgeList.push_back(edge);
   }
   const U32 faces = *s++;
   for (U32 f = 0; f < faces; f++)
   {
      const U32 count = s[0];
      const U8* fan = s + 2; // after the count and the local plane
      // A face of count points becomes count - 2 triangles around its first point: 5 points give
      // 0-1-2, 0-2-3 and 0-3-4.
      for (U32 k = 2; k < count; k++)
      {
         ConvexFeature::Face face;
         face.vertex[0] = base + fan[0];
         face.vertex[1] = base + fan[k - 1];
         face.vertex[2] = base + fan[k];
         // The normal comes from the placed points, not from the stored plane, so it follows
         // whatever m does to the hull.
         const PlaneF plane(feature->vertexList[face.vertex[0]], feature->vertexList[face.vertex[1]],
                            feature->vertexList[face.vertex[2]]);
         face.normal = plane;
         feature->faceList.push_back(face);
      }
      // Skips the count, the plane and the point numbers, also for a face with too few points for
      // a triangle.
      s += 2 + count;
   }
}

void InteriorConvex::getPolyList(AbstractPolyList* list)
{
   // The transform and object are set before any plane or point is handed to the list.
   list->setTransform(&mObject->getTransform(), mObject->getScale());
   list->setCurrentObject(mObject);
   const HullData data = getHullData();
   const Interior::ConvexHull& hull = data.hull;
   const U8* s = data.polyListStrings.address() + hull.polyListStringStart;

   // The planes, and the mask of those the list cares about.
   const U32 planes = *s++;
   U32 mask = 0;
   U32 firstPlane = 0;
   for (U32 k = 0; k < planes; k++)
   {
      // Vehicle hulls too take their planes from the interior's own table. Only the first index is
      // kept, so addPlane has to give consecutive indices to these planes.
      const U32 index = list->addPlane(mInterior->getFlippedPlane(data.polyListPlanes[hull.polyListPlaneStart + k]));
      if (k == 0)
         firstPlane = index;
      // Each plane has a mask byte. The bits of the interesting planes are joined, and points and
      // polygons sharing none of them are passed over.
      if (list->isInterestedInPlaneIndex(index))
         mask |= s[k];
   }
   s += planes;

   // The points of those planes, added once; a polygon that names a point of no such plane adds
   // it when it needs it.
   const U32 points = U32(s[0]) << 8 | s[1];
   s += 2;
   const U32 unset = 0xFFFFFFFF;
   FrameAllocatorMarker scratch;
   U32* vertex = static_cast<U32*>(scratch.alloc(U32(sizeof(U32)) * getMax(points, 1u)));
   if (!vertex)
      return;
   auto pointOf = [&](U32 j) { return data.points[data.polyListPoints[hull.polyListPointStart + j]].point; };
   for (U32 j = 0; j < points; j++)
      vertex[j] = s[j] & mask ? list->addPoint(pointOf(j)) : unset;
   s += points;

   const U32 polygons = *s++;
   for (U32 p = 0; p < polygons; p++)
   {
      const U32 count = s[0], polygonMask = s[1], plane = s[2];
      const U8* numbers = s + 3;
      // Moves on before the polygon can be skipped. A polygon with 4 vertices takes 3 + 2 * 4 = 11
      // bytes, as each vertex number has two.
      s += 3 + 2 * count;
      if (!(polygonMask & mask))
         continue;
      list->begin(0, data.polyListPlanes[hull.polyListPlaneStart + plane]);
      for (U32 i = 0; i < count; i++)
      {
         const U32 j = U32(numbers[2 * i]) << 8 | numbers[2 * i + 1];
         if (vertex[j] == unset)
            vertex[j] = list->addPoint(pointOf(j));
         list->vertex(vertex[j]);
      }
      list->planeByIndex(firstPlane + plane);
      list->end();
   }
}

void addInteriorHullConvexes(SceneObject* owner, Interior* interior, const MatrixF& worldToObject,
                             const Point3F& scale, const Box3F& objectBox, Convex& ownList, const Box3F& box,
                             Convex* convex)
{
   ownList.collectGarbage();

   Box3F local = box;
   mMatrixMulBox(worldToObject, local.min, local.max);
   for (U32 i = 0; i < 3; i++)
   {
      // Dividing by a negative scale swaps the ends, so they are sorted again: -2 to 4 with scale
      // -2 gives 1 and -2, stored as -2 to 1.
      const F32 a = local.min[i] / scale[i], b = local.max[i] / scale[i];
      local.min[i] = getMin(a, b);
      local.max[i] = getMax(a, b);
   }
   if (!local.isOverlapped(objectBox))
      return;

   // Vehicles use the vehicle hulls if the interior has any; otherwise they get the ordinary hulls
   // like everything else.
   const bool vehicle = convex->getObject() && (convex->getObject()->getType() & VehicleObjectType) &&
                        !interior->mVehicleCollision.convexHulls.empty();
   FrameAllocatorMarker scratch;
   // Either search lists a hull at most once, so the larger of the two counts is enough room.
   const U32 room = getMax(interior->mConvexHulls.size(), interior->mVehicleCollision.convexHulls.size());
   U16* hulls = static_cast<U16*>(scratch.alloc(U32(sizeof(U16)) * getMax(room, 1u)));
   if (!hulls)
      return;
   U32 count = 0;
   if (vehicle)
      interior->findVehicleHullsInBox(local, hulls, &count);
   else
      interior->findHullsInBox(local, hulls, &count);

   CollisionWorkingList& working = convex->getWorkingList();
   for (U32 i = 0; i < count; i++)
   {
      const S32 index = vehicle ? ~S32(hulls[i]) : S32(hulls[i]);
      bool listed = false;
      // The list is a ring that ends at its own head. The type is tested before the casts, and the
      // hull number is compared in its signed form, so a vehicle hull does not pass for the
      // ordinary hull of the same number.
      for (CollisionWorkingList* entry = working.workingLink.next; entry != &working && !listed;
           entry = entry->workingLink.next)
      {
         const Convex* c = entry->convex;
         listed = c->getType() == Convex::InteriorConvexType && c->getObject() == owner &&
                  static_cast<const InteriorConvex*>(c)->getInterior() == interior &&
                  static_cast<const InteriorConvex*>(c)->getHullIndex() == index;
      }
      if (listed)
         continue;
      const Interior::ConvexHull& hull =
         vehicle ? interior->mVehicleCollision.convexHulls[hulls[i]] : interior->mConvexHulls[hulls[i]];
      InteriorConvex* hullConvex = new InteriorConvex(
         owner, interior, index, Box3F(hull.minX, hull.minY, hull.minZ, hull.maxX, hull.maxY, hull.maxZ));
      // The new convex goes on two lists: the owner's, which is cleaned up at the top of this
      // function, and the working list that the search for duplicates reads.
      ownList.registerConvex(hullConvex);
      convex->addToWorkingList(hullConvex);
   }
}
