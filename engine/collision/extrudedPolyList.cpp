/*
 * Turns the forward faces of a moving polyhedron into swept volumes and finds the fraction of the
 * move at which an added polygon is reached. extrude builds the shared plane list and gives each
 * active face a mask of the planes that bound it; addPoint classifies vertices against that list,
 * so it must run after extrude. end picks one face per polygon through testFace and merges its
 * contact into the attached list. testFace appends clipped vertices and indices to the shared
 * lists and cuts them back before returning.
 */
#include "collision/extrudedPolyList.h"

#include "console/console.h"

namespace
{
/// A face moves forward when its advance exceeds this; contact times within it are simultaneous.
const F32 FaceEpsilon = 0.0001f;
/// Vectors whose every component squared is at most this count as zero.
const F32 ZeroSquared = 0.0001f;
/// The earliest time of a face may be moved back by the shifted search at most this much.
const F32 MaxTimeBackOff = 0.1f;
/// The sweep's box grows by this share of (1 + its largest coordinate), far beyond the rounding
/// of a clipped vertex, so that nothing the clipping could keep lies outside it.
const F32 SweepBoxMargin = 0.001f;

bool isNearlyZero(const Point3F& v)
{
   return v.x * v.x <= ZeroSquared && v.y * v.y <= ZeroSquared && v.z * v.z <= ZeroSquared;
}
} // namespace

ExtrudedPolyList::ExtrudedPolyList() : mVelocity(0.0f, 0.0f, 0.0f), mNormalVelocity(0.0f, 0.0f, 0.0f)
{
   mVertexList.reserve(64);
   mIndexList.reserve(128);
   mPlaneList.reserve(64);
   mPolyPlaneList.reserve(64);
   mPoly.object = nullptr;
   mPoly.material = 0;
}

bool ExtrudedPolyList::isEmpty() const
{
   return mCollisionList->count == 0;
}

void ExtrudedPolyList::extrude(const Polyhedron& ph, const Point3F& vector)
{
   mVertexList.clear();
   mIndexList.clear();
   mPlaneList.clear();
   mPolyPlaneList.clear();
   mSweptFaces.setSize(ph.planeList.size());

   mSweepBox = Box3F(Point3F(0.0f, 0.0f, 0.0f), Point3F(0.0f, 0.0f, 0.0f));
   for (U32 i = 0; i < ph.pointList.size(); i++)
   {
      const Point3F& p = ph.pointList[i];
      // The first point replaces the placeholder box, which would otherwise pull the origin into
      // the result.
      if (i == 0)
         mSweepBox = Box3F(p, p);
      mSweepBox.extend(p);
      mSweepBox.extend(p + vector);
   }
   const F32 reach = getMax(getMax(mFabs(mSweepBox.min.x), mFabs(mSweepBox.max.x)),
                            getMax(getMax(mFabs(mSweepBox.min.y), mFabs(mSweepBox.max.y)),
                                   getMax(mFabs(mSweepBox.min.z), mFabs(mSweepBox.max.z))));
   const F32 margin = SweepBoxMargin * (1.0f + reach);
   mSweepBox.min -= Point3F(margin, margin, margin);
   mSweepBox.max += Point3F(margin, margin, margin);

   // Counted before any plane is made, because boundMask and the vertex masks have one bit per
   // plane. A box moving straight along one axis needs 2 planes for its front face and 2 for each
   // of that face's 4 edges, 10 in all; moving diagonally, 3 faces and 9 edges need 24.
   U32 planesNeeded = 0;
   for (U32 i = 0; i < ph.planeList.size(); i++)
   {
      SweptFace& face = mSweptFaces[i];
      face.plane = ph.planeList[i];
      face.advance = mDot(face.plane, vector);
      face.active = face.advance > FaceEpsilon;
      face.boundMask = 0;
      face.opposition = 0.0f;
      face.time = 0.0f;
      face.height = 0.0f;
      planesNeeded += face.active ? 2 : 0;
   }
   for (U32 i = 0; i < ph.edgeList.size(); i++)
   {
      const Polyhedron::Edge& edge = ph.edgeList[i];
      if (mSweptFaces[edge.face[0]].active || mSweptFaces[edge.face[1]].active)
         planesNeeded += 2;
   }
   if (planesNeeded > MaxBoundPlanes)
   {
      Con::errorf("ExtrudedPolyList::extrude: the sweep needs %u bounding planes, at most %u are handled",
                  planesNeeded, U32(MaxBoundPlanes));
      // With every face inactive, end finds no winner and records nothing.
      for (U32 i = 0; i < mSweptFaces.size(); i++)
         mSweptFaces[i].active = false;
      return;
   }

   for (U32 i = 0; i < mSweptFaces.size(); i++)
   {
      SweptFace& face = mSweptFaces[i];
      if (!face.active)
         continue;
      // The first of the pair, turned round, bounds the sweep behind the face's start.
      face.boundMask = 1u << mPlaneList.size();
      PlaneF behind = face.plane;
      behind.neg();
      mPlaneList.push_back(behind);
      // The unturned plane completes the pair but is in no boundMask, so geometry beyond the
      // face's reach is not clipped away by it; testFace rejects that by distance.
      mPlaneList.push_back(face.plane);
   }

   for (U32 i = 0; i < ph.edgeList.size(); i++)
   {
      const Polyhedron::Edge& edge = ph.edgeList[i];
      SweptFace& f0 = mSweptFaces[edge.face[0]];
      SweptFace& f1 = mSweptFaces[edge.face[1]];
      if (!f0.active && !f1.active)
         continue;

      const Point3F& a = ph.pointList[edge.vertex[0]];
      const Point3F& b = ph.pointList[edge.vertex[1]];
      // The side plane contains both the edge and the move. Its front must point out of the sweep
      // of face[0], which relies on the order of the edge's vertices; face[1] gets the same plane
      // turned round. An edge parallel to the move lies in two faces that do not advance, so the
      // test above has already skipped it.
      Point3F normal = mCross(vector, b - a);
      normal.normalize();
      PlaneF side(normal.x, normal.y, normal.z, -mDot(a, normal));

      f0.boundMask |= 1u << mPlaneList.size();
      mPlaneList.push_back(side);
      side.neg();
      f1.boundMask |= 1u << mPlaneList.size();
      mPlaneList.push_back(side);
   }
}

void ExtrudedPolyList::setVelocity(const Point3F& v)
{
   mVelocity = v;
   // A zero mNormalVelocity makes the facing test in end give 0, so polygons of any orientation
   // are tested.
   if (isNearlyZero(v))
   {
      mNormalVelocity.set(0.0f, 0.0f, 0.0f);
      clearInterestNormal();
      return;
   }
   mNormalVelocity = v;
   mNormalVelocity.normalize();
   setInterestNormal(mNormalVelocity);
}

void ExtrudedPolyList::setCollisionList(CollisionList* list)
{
   mCollisionList = list;
   list->count = 0;
   list->t = 2.0f;
}

void ExtrudedPolyList::adjustCollisionTime()
{
   // An empty list keeps its time of 2, so a miss stays distinguishable from a contact late in the
   // move.
   if (mCollisionList->count)
      mCollisionList->t = mClampF(mCollisionList->t, 0.0f, 1.0f);
}

bool ExtrudedPolyList::getCullBox(Box3F* box) const
{
   *box = mSweepBox;
   return true;
}

U32 ExtrudedPolyList::addPoint(const Point3F& p)
{
   ClippedPolyList::Vertex v;
   transformPoint(p, &v.point);
   v.mask = ClippedPolyList::clipMask(mPlaneList, v.point, true);
   mVertexList.push_back(v);
   return mVertexList.size() - 1;
}

U32 ExtrudedPolyList::addPlane(const PlaneF& plane)
{
   return appendTransformedPlane(plane, mPolyPlaneList);
}

void ExtrudedPolyList::begin(U32 material, U32)
{
   mPoly.object = mCurrObject;
   mPoly.material = material;
   mIndexList.clear();
}

void ExtrudedPolyList::planeByIndex(U32 index)
{
   mPoly.plane = mPolyPlaneList[index];
}

void ExtrudedPolyList::planeFromPlane(const PlaneF& plane)
{
   transformPlane(plane, &mPoly.plane);
}

void ExtrudedPolyList::planeFromPoints(U32 i1, U32 i2, U32 i3)
{
   mPoly.plane.set(mVertexList[i1].point, mVertexList[i2].point, mVertexList[i3].point);
   const F32 len = mPoly.plane.len();
   if (len > 0.0001f)
      mPoly.plane.Point3F::div(len);
}

void ExtrudedPolyList::vertex(U32 index)
{
   mIndexList.push_back(index);
}

const PlaneF& ExtrudedPolyList::getIndexedPlane(U32 index)
{
   return mPolyPlaneList[index];
}

void ExtrudedPolyList::end()
{
   CollisionList& list = *mCollisionList;
   if (mDot(mPoly.plane, mNormalVelocity) > 0.0f || list.isFull())
      return;

   // Faces that meet the polygon head-on first; only when none of them hits, the others.
   S32 winner = -1;
   for (U32 i = 0; i < mSweptFaces.size(); i++)
   {
      SweptFace& face = mSweptFaces[i];
      if (!face.active)
         continue;
      // With unit normals, 1 means that face and polygon meet squarely and 0 that they are at
      // right angles. Among the faces that hit, the largest value wins, not the earliest time.
      face.opposition = -mDot(face.plane, mPoly.plane);
      if (face.opposition > 0.0f && testFace(face) &&
          (winner < 0 || face.opposition > mSweptFaces[winner].opposition))
         winner = S32(i);
   }
   if (winner < 0)
   {
      for (U32 i = 0; i < mSweptFaces.size(); i++)
      {
         SweptFace& face = mSweptFaces[i];
         if (face.active && face.opposition <= 0.0f && testFace(face) &&
             (winner < 0 || face.opposition > mSweptFaces[winner].opposition))
            winner = S32(i);
      }
   }
   if (winner < 0)
      return;

   const SweptFace& hit = mSweptFaces[winner];
   // The time 2 from setCollisionList lies beyond any time accepted here, so the first contact
   // takes the branch that restarts the list. With list.t at 0.5, a hit at 0.4 discards the
   // earlier contacts, one at 0.50005 is added beside them and one at 0.6 is ignored.
   if (hit.time > list.t + FaceEpsilon || hit.time >= 1.0f)
      return;
   if (hit.time < list.t - FaceEpsilon)
   {
      list.t = hit.time;
      list.count = 0;
      list.maxHeight = hit.height;
   }
   else if (hit.height > list.maxHeight)
      list.maxHeight = hit.height;

   Collision& c = list.collision[list.count++];
   c.object = mPoly.object;
   c.point = hit.point;
   c.normal = mPoly.plane;
   c.material = S32(mPoly.material);
   c.face = winner;
   c.faceDot = hit.opposition;
}

bool ExtrudedPolyList::testFace(SweptFace& face)
{
   const U32 vertexCount = mVertexList.size();
   const U32 indexCount = mIndexList.size();

   U32 frontMask = 0;
   U32 backMask = 0;
   for (U32 i = 0; i < indexCount; i++)
   {
      const U32 mask = mVertexList[mIndexList[i]].mask & face.boundMask;
      frontMask |= mask;
      backMask |= ~mask;
   }

   U32 ringStart = 0;
   U32 ringCount = indexCount;
   if (frontMask)
   {
      const U32 crossMask = frontMask & backMask;
      // Some bounding plane has every vertex in front of it, so the polygon lies wholly outside
      // the sweep.
      if (frontMask & ~crossMask)
         return false;
      if (!ClippedPolyList::clipRing(mVertexList, mIndexList, mPlaneList, crossMask & face.boundMask,
                                     ClippedPolyList::EveryPlaneInFront, &ringStart, &ringCount))
      {
         mVertexList.setSize(vertexCount);
         mIndexList.setSize(indexCount);
         return false;
      }
   }

   F32 best = 1e30f;
   F32 height = -1e30f;
   Point3F point(0.0f, 0.0f, 0.0f);
   for (U32 k = 0; k < ringCount; k++)
   {
      const Point3F& v = mVertexList[mIndexList[ringStart + k]].point;
      const F32 dist = face.plane.distToPlane(v);
      if (dist <= best)
      {
         best = getMax(dist, 0.0f);
         point = v;
      }
      // Only vertices that the face passes during the move count towards the height.
      if (v.z > height && dist < face.advance)
         height = v.z;
   }
   const F32 bestPlain = best;

   // Search again with every vertex pushed a little towards the polygon's front, so that the
   // contact time keeps a small gap before the surface.
   const F32 shift = getMin(0.2f * face.advance, 0.01f);
   const Point3F push = Point3F(mPoly.plane.x, mPoly.plane.y, mPoly.plane.z) * shift;
   for (U32 k = 0; k < ringCount; k++)
   {
      const Point3F& v = mVertexList[mIndexList[ringStart + k]].point;
      const F32 dist = face.plane.distToPlane(v + push);
      if (dist <= best)
      {
         best = getMax(dist, 0.0f);
         point = v;
      }
   }

   mVertexList.setSize(vertexCount);
   mIndexList.setSize(indexCount);

   // Tested with the unshifted distance, so the push cannot turn a miss into a contact. An empty
   // ring leaves 1e30 here and fails as well.
   if (face.advance <= bestPlain)
      return false;
   const F32 tPlain = bestPlain / face.advance;
   const F32 tShifted = best / face.advance;
   // The push can be 0.2 of the advance, so on a short move it could shift the time by 0.2; this
   // caps the shift at 0.1. With an advance of 0.02 and a head-on polygon at distance 0.01, the
   // push is 0.004, tPlain 0.5, tShifted 0.3 and the result 0.4.
   face.time = tShifted < tPlain - MaxTimeBackOff ? tPlain - MaxTimeBackOff : tShifted;
   face.height = height;
   face.point = point;
   return true;
}
