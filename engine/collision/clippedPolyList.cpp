/*
 * Gathers polygons and cuts each one to the region behind a set of clip planes. A point is
 * transformed and given a mask of the planes it is in front of when it is added, so the clip
 * planes must be in place before that. A polygon is then opened with begin, given a plane and
 * vertices in either order, and closed with end, which keeps, trims or drops it. The masks settle
 * the plainly inside and plainly outside cases without computing intersections.
 */
#include "collision/clippedPolyList.h"

// Shared by all lists and read in begin, so a change affects only polygons begun later.
bool ClippedPolyList::markOccluders = true;

namespace
{
/// The planes that have a mask bit; any beyond the first 32 are ignored.
U32 maskedPlaneCount(const Vector<PlaneF>& planes)
{
   return getMin(planes.size(), U32(ClippedPolyList::MaxClipPlanes));
}
} // namespace

// With a zero mNormal the facing test in filterAndClip rejects nothing, as its dot product is
// never above 0.
ClippedPolyList::ClippedPolyList() : mNormal(0.0f, 0.0f, 0.0f)
{
   mIndexList.reserve(100);
}

bool ClippedPolyList::isEmpty() const
{
   return mPolyList.empty();
}

// Bit i is set when p is in front of plane i, which is the side cut away; onCounts decides whether
// a point exactly on the plane is included. Distances 2, 0 and -1 give mask 1 without it and 3
// with it.
U32 ClippedPolyList::clipMask(const Vector<PlaneF>& planes, const Point3F& p, bool onCounts)
{
   // One loop per rule, without branches: a list of swept faces has some 24 planes, and every
   // point added to it is masked against them all.
   U32 mask = 0;
   const U32 count = maskedPlaneCount(planes);
   const PlaneF* plane = planes.address();
   if (onCounts)
      for (U32 i = 0; i < count; i++)
         mask |= U32(plane[i].distToPlane(p) >= 0.0f) << i;
   else
      for (U32 i = 0; i < count; i++)
         mask |= U32(plane[i].distToPlane(p) > 0.0f) << i;
   return mask;
}

bool ClippedPolyList::getCullBox(Box3F* box) const
{
   return boxOfPlanes(mPlaneList, box);
}

bool ClippedPolyList::boxOfPlanes(const Vector<PlaneF>& planes, Box3F* box)
{
   // A plane with normal +axis and constant d keeps coordinate <= -d; with -axis, >= d.
   F32 lo[3];
   F32 hi[3];
   // Two bits per axis, the lower side first: bits 0 and 1 for x, 2 and 3 for y, 4 and 5 for z.
   U32 sides = 0;
   const U32 count = maskedPlaneCount(planes);
   for (U32 i = 0; i < count; i++)
   {
      const PlaneF& plane = planes[i];
      const F32 n[3] = {plane.x, plane.y, plane.z};
      for (U32 axis = 0; axis < 3; axis++)
      {
         // Tilted planes are passed over. They could only shrink the region further, so the box
         // still encloses it.
         if (n[(axis + 1) % 3] != 0.0f || n[(axis + 2) % 3] != 0.0f)
            continue;
         // The tightest plane wins: +x planes with d = -4 and d = -3 leave hi at 3.
         if (n[axis] == 1.0f && (!(sides & (2u << (2 * axis))) || -plane.d < hi[axis]))
         {
            hi[axis] = -plane.d;
            sides |= 2u << (2 * axis);
         }
         else if (n[axis] == -1.0f && (!(sides & (1u << (2 * axis))) || plane.d > lo[axis]))
         {
            lo[axis] = plane.d;
            sides |= 1u << (2 * axis);
         }
      }
   }
   // Without all six sides the region has no full set of bounds, and box is left untouched.
   if (sides != 0x3f)
      return false;
   box->min.set(lo[0], lo[1], lo[2]);
   box->max.set(hi[0], hi[1], hi[2]);
   return true;
}

U32 ClippedPolyList::addPoint(const Point3F& p)
{
   Vertex v;
   transformPoint(p, &v.point);
   v.mask = clipMask(mPlaneList, v.point, false);
   mVertexList.push_back(v);
   return mVertexList.size() - 1;
}

U32 ClippedPolyList::addPlane(const PlaneF& plane)
{
   return appendTransformedPlane(plane, mPolyPlaneList);
}

void ClippedPolyList::begin(U32 material, U32 surfaceId)
{
   Poly& poly = appendPoly(mPolyList, mIndexList, material, surfaceId);
   poly.occluder = markOccluders ? 1 : 0;
}

void ClippedPolyList::planeByIndex(U32 index)
{
   mPolyList.last().plane = mPolyPlaneList[index];
}

void ClippedPolyList::planeFromPlane(const PlaneF& plane)
{
   transformPlane(plane, &mPolyList.last().plane);
}

void ClippedPolyList::planeFromPoints(U32 i1, U32 i2, U32 i3)
{
   // The stored points are already transformed, so unlike planeFromPlane this needs no transform.
   mPolyList.last().plane.set(mVertexList[i1].point, mVertexList[i2].point, mVertexList[i3].point);
}

void ClippedPolyList::vertex(U32 index)
{
   mIndexList.push_back(index);
}

const PlaneF& ClippedPolyList::getIndexedPlane(U32 index)
{
   return mPolyPlaneList[index];
}

void ClippedPolyList::end()
{
   // The open polygon owns the tail of mIndexList from vertexStart on, which is why only the last
   // one can be trimmed or removed.
   const Poly& poly = mPolyList.last();
   const S32 count = filterAndClip(mVertexList, mIndexList, poly.vertexStart, poly.plane, mNormal, mPlaneList);
   if (count < 0)
      mPolyList.decrement();
   else
      mPolyList.last().vertexCount = U32(count);
}

// The clip planes and mNormal stay, so the list can be refilled under the same clipping. Indices
// handed out earlier by addPoint and addPlane become invalid.
void ClippedPolyList::clear()
{
   mPolyList.clear();
   mVertexList.clear();
   mIndexList.clear();
   mPolyPlaneList.clear();
}

// Cuts the ring by one plane per pass. Each pass appends a whole new ring to indices and moves
// ringStart to it, leaving the old ring for the caller to discard. The ring must not be empty on
// entry, since the first edge starts at its last index.
bool ClippedPolyList::clipRing(Vector<Vertex>& verts, Vector<U32>& indices, const Vector<PlaneF>& planes,
                               U32 planeMask, NewVertexMask rule, U32* ringStart, U32* ringCount)
{
   const U32 planeCount = maskedPlaneCount(planes);
   for (U32 p = 0; p < planeCount; p++)
   {
      const U32 bit = 1u << p;
      if (!(planeMask & bit))
         continue;

      const PlaneF plane = planes[p];
      const U32 start = *ringStart;
      const U32 count = *ringCount;
      const U32 newStart = indices.size();

      // verts and indices grow inside the loop: every read goes through an index.
      U32 prev = indices[start + count - 1];
      for (U32 k = 0; k < count; k++)
      {
         const U32 cur = indices[start + k];
         const Vertex a = verts[prev];
         const Vertex b = verts[cur];
         if ((a.mask ^ b.mask) & bit)
         {
            const Point3F edge = b.point - a.point;
            // The divisor is b's distance minus a's: with a at -1 and b at 3, t = 1 / 4.
            const F32 t = -plane.distToPlane(a.point) / mDot(plane, edge);
            Vertex made;
            made.point = a.point + edge * t;
            made.mask = 0;
            // Passes up to p are finished, so only later planes can still need a bit.
            for (U32 q = p + 1; q < planeCount; q++)
            {
               if (planes[q].distToPlane(made.point) > 0.0f)
               {
                  made.mask |= 1u << q;
                  // A vertex in front of planes 3 and 5 is marked for 3 alone. If planeMask
                  // includes plane 3, its pass drops the vertex before bit 5 is read.
                  if (rule == FirstPlaneInFront)
                     break;
               }
            }
            verts.push_back(made);
            indices.push_back(verts.size() - 1);
         }
         // Pushed after the crossing point to keep ring order. Triangle A, B, C with only B in
         // front becomes A, the cut on AB, the cut on BC, C.
         if (!(b.mask & bit))
            indices.push_back(cur);
         prev = cur;
      }

      *ringStart = newStart;
      *ringCount = indices.size() - newStart;
      if (*ringCount < 3)
         return false;
   }
   return true;
}

// Returns the final vertex count, or -1 with indices cut back to vertexStart as if the polygon had
// added none. Vertices made while clipping stay in verts either way.
S32 ClippedPolyList::filterAndClip(Vector<Vertex>& verts, Vector<U32>& indices, U32 vertexStart,
                                   const PlaneF& polyPlane, const Point3F& facing, const Vector<PlaneF>& planes)
{
   if (mDot(polyPlane, facing) > 0.0f)
   {
      indices.setSize(vertexStart);
      return -1;
   }

   U32 frontMask = 0;
   U32 backMask = 0;
   for (U32 i = vertexStart; i < indices.size(); i++)
   {
      const U32 mask = verts[indices[i]].mask;
      frontMask |= mask;
      backMask |= ~mask;
   }

   // No vertex is in front of any plane, so the indices stand as they are; an empty polygon also
   // leaves here, with count 0.
   if (frontMask == 0)
      return S32(indices.size() - vertexStart);

   // Planes with vertices on both sides. Masks 1, 1, 3 give frontMask 3 and crossMask 2; the
   // leftover bit 0 means that every vertex is in front of plane 0, so the polygon is dropped.
   const U32 crossMask = frontMask & backMask;
   if (frontMask & ~crossMask)
   {
      // Some clip plane has every vertex in front of it.
      indices.setSize(vertexStart);
      return -1;
   }

   U32 ringStart = vertexStart;
   U32 ringCount = indices.size() - vertexStart;
   if (!clipRing(verts, indices, planes, crossMask, FirstPlaneInFront, &ringStart, &ringCount))
   {
      indices.setSize(vertexStart);
      return -1;
   }

   // The last ring lies behind the earlier ones. Copying forward to a lower position overwrites no
   // index still to be read, and the polygon is again one run from vertexStart.
   for (U32 k = 0; k < ringCount; k++)
      indices[vertexStart + k] = indices[ringStart + k];
   indices.setSize(vertexStart + ringCount);
   return S32(ringCount);
}
