// What an emitter that leaves out polygons beyond a list's cull box must keep: the answer of
// every kind of list that offers one (clipped, early-out, swept) equal, bit for bit, to the
// answer it gives when the same emitter adds everything. The reference is the same list kind
// with its cull box withheld, so the emitter takes its path without culling.
#pragma once

#include "collision/clippedPolyList.h"
#include "collision/earlyOutPolyList.h"
#include "collision/extrudedPolyList.h"
#include "collision/polyhedron.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace culledEmission
{
/// A list kind with its cull box withheld.
template <class List> class Unculled : public List
{
public:
   bool getCullBox(Box3F*) const override { return false; }
};

/// The bits of a float, so that -0 and 0 differ and comparisons are exact.
inline U32 bitsOf(F32 f)
{
   U32 bits;
   std::memcpy(&bits, &f, sizeof(bits));
   return bits;
}

inline void addBits(std::vector<U32>& out, const Point3F& p)
{
   out.push_back(bitsOf(p.x));
   out.push_back(bitsOf(p.y));
   out.push_back(bitsOf(p.z));
}

/// A kept polygon as words: material, surface, object, plane, then its points in order.
template <class Poly, class Vertex>
void addPolys(std::vector<U32>& out, const Vector<Poly>& polys, const Vector<Vertex>& verts, const Vector<U32>& indices)
{
   for (const Poly& poly : polys)
   {
      out.push_back(poly.material);
      out.push_back(poly.surfaceId);
      out.push_back(U32(reinterpret_cast<uintptr_t>(poly.object)));
      addBits(out, Point3F(poly.plane.x, poly.plane.y, poly.plane.z));
      out.push_back(bitsOf(poly.plane.d));
      out.push_back(poly.vertexCount);
      for (U32 k = 0; k < poly.vertexCount; k++)
         addBits(out, verts[indices[poly.vertexStart + k]].point);
   }
}

/// One query: a box (list space) and a move of it. emit adds the emitter's polygons to the list
/// given (after its transform is set by the caller of emit).
struct Query
{
   Box3F box;
   Point3F move;
   Point3F facing; // the clipped list's facing filter
};

/// The clipped list's polygons for the box's six planes and the facing filter; points is the
/// count of vertices the list holds (added and made by clipping).
template <class List>
std::vector<U32> clippedAnswer(const Query& q, const std::function<void(AbstractPolyList&)>& emit, U32* points)
{
   List list;
   addBoxPlanes(list.mPlaneList, q.box);
   list.mNormal = q.facing;
   emit(list);
   std::vector<U32> out;
   addPolys(out, list.mPolyList, list.mVertexList, list.mIndexList);
   *points = list.mVertexList.size();
   return out;
}

/// The early-out list's answer: whether it found anything, and the polygon that showed it.
template <class List> std::vector<U32> earlyOutAnswer(const Query& q, const std::function<void(AbstractPolyList&)>& emit)
{
   List list;
   const Box3F& b = q.box;
   list.mPlaneList.push_back(PlaneF(b.min, Point3F(-1.0f, 0.0f, 0.0f)));
   list.mPlaneList.push_back(PlaneF(b.max, Point3F(1.0f, 0.0f, 0.0f)));
   list.mPlaneList.push_back(PlaneF(b.min, Point3F(0.0f, -1.0f, 0.0f)));
   list.mPlaneList.push_back(PlaneF(b.max, Point3F(0.0f, 1.0f, 0.0f)));
   list.mPlaneList.push_back(PlaneF(b.min, Point3F(0.0f, 0.0f, -1.0f)));
   list.mPlaneList.push_back(PlaneF(b.max, Point3F(0.0f, 0.0f, 1.0f)));
   list.mNormal = q.facing;
   emit(list);
   std::vector<U32> out{list.isEmpty() ? 0u : 1u};
   addPolys(out, list.mPolyList, list.mVertexList, list.mIndexList);
   return out;
}

/// The swept list's contacts for the box moved by the query's move.
template <class List> std::vector<U32> sweptAnswer(const Query& q, const std::function<void(AbstractPolyList&)>& emit)
{
   Polyhedron box;
   box.buildBox(MatrixF(true), q.box);
   List list;
   CollisionList contacts;
   list.extrude(box, q.move);
   list.setVelocity(q.move * 32.0f);
   list.setCollisionList(&contacts);
   emit(list);
   list.adjustCollisionTime();
   std::vector<U32> out{U32(contacts.count), bitsOf(contacts.t), bitsOf(contacts.maxHeight)};
   for (S32 i = 0; i < contacts.count; i++)
   {
      const Collision& c = contacts.collision[i];
      out.push_back(U32(reinterpret_cast<uintptr_t>(c.object)));
      addBits(out, c.point);
      addBits(out, c.normal);
      out.push_back(U32(c.material));
      out.push_back(U32(c.face));
      out.push_back(bitsOf(c.faceDot));
   }
   return out;
}

/// Tallies over a run of queries, to show that the cases reached each kind of answer and that
/// the culling left points out.
struct Tally
{
   U32 clippedKept = 0;   // queries whose clipped list kept a polygon
   U32 earlyOutFound = 0; // queries the early-out list found something in
   U32 sweptHits = 0;     // queries with a contact
   U32 pointsCulled = 0;  // vertices the clipped list held, culling
   U32 pointsWhole = 0;   // vertices it held, adding everything
};

/// Every list kind's answer for the query, culled against unculled; label names the case.
inline void expectSameAnswers(const Query& q, const std::function<void(AbstractPolyList&)>& emit,
                              const std::string& label, Tally& tally)
{
   U32 culledPoints = 0;
   U32 wholePoints = 0;
   const std::vector<U32> clipped = clippedAnswer<ClippedPolyList>(q, emit, &culledPoints);
   EXPECT_EQ(clipped, clippedAnswer<Unculled<ClippedPolyList>>(q, emit, &wholePoints)) << "clipped list, " << label;
   const std::vector<U32> early = earlyOutAnswer<EarlyOutPolyList>(q, emit);
   EXPECT_EQ(early, earlyOutAnswer<Unculled<EarlyOutPolyList>>(q, emit)) << "early-out list, " << label;
   const std::vector<U32> swept = sweptAnswer<ExtrudedPolyList>(q, emit);
   EXPECT_EQ(swept, sweptAnswer<Unculled<ExtrudedPolyList>>(q, emit)) << "swept list, " << label;
   tally.clippedKept += clipped.empty() ? 0 : 1;
   tally.earlyOutFound += early[0];
   tally.sweptHits += swept[0] ? 1 : 0;
   tally.pointsCulled += culledPoints;
   tally.pointsWhole += wholePoints;
}

/// A small deterministic generator for the query tables.
class Numbers
{
public:
   explicit Numbers(U32 seed) : mState(seed) {}
   /// Uniform in [lo, hi).
   F32 between(F32 lo, F32 hi)
   {
      mState = mState * 1664525u + 1013904223u;
      return lo + (hi - lo) * F32(mState >> 8) / F32(1u << 24);
   }
   U32 below(U32 n)
   {
      mState = mState * 1664525u + 1013904223u;
      return (mState >> 8) % n;
   }

private:
   U32 mState;
};

/// Queries around a list-space region: boxes of many sizes about random points of it, some
/// with a face laid exactly on one of the given coordinates (a face or a vertex of the
/// geometry, where strictness matters), each with a move and a facing filter.
inline std::vector<Query> queriesAround(const Box3F& region, const std::vector<Point3F>& exact, U32 count, U32 seed)
{
   Numbers n(seed);
   const Point3F size = region.max - region.min;
   const F32 extent = getMax(getMax(size.x, size.y), getMax(size.z, 0.1f));
   const Point3F facings[3] = {Point3F(0, 0, 0), Point3F(0, 0, -1), Point3F(0.6f, 0, 0.8f)};
   std::vector<Query> queries;
   for (U32 i = 0; i < count; i++)
   {
      const Point3F centre(n.between(region.min.x - 0.3f * extent, region.max.x + 0.3f * extent),
                           n.between(region.min.y - 0.3f * extent, region.max.y + 0.3f * extent),
                           n.between(region.min.z - 0.3f * extent, region.max.z + 0.3f * extent));
      const F32 scale = extent * (i % 3 == 0 ? 0.02f : i % 3 == 1 ? 0.2f : 0.8f);
      const Point3F half(n.between(0.01f, 1.0f) * scale, n.between(0.01f, 1.0f) * scale, n.between(0.01f, 1.0f) * scale);
      Query q;
      q.box = Box3F(centre - half, centre + half);
      if (!exact.empty() && i % 2 == 0)
      {
         // Lay one face of the box on a coordinate of the geometry, from outside or inside.
         const Point3F& at = exact[n.below(U32(exact.size()))];
         const U32 axis = n.below(3);
         const F32 c = axis == 0 ? at.x : axis == 1 ? at.y : at.z;
         F32* lo = axis == 0 ? &q.box.min.x : axis == 1 ? &q.box.min.y : &q.box.min.z;
         F32* hi = axis == 0 ? &q.box.max.x : axis == 1 ? &q.box.max.y : &q.box.max.z;
         const F32 width = *hi - *lo;
         if (n.below(2))
         {
            *lo = c;
            *hi = c + width;
         }
         else
         {
            *hi = c;
            *lo = c - width;
         }
      }
      const F32 reach = n.between(0.0f, 2.0f) * scale;
      q.move = Point3F(n.between(-1.0f, 1.0f), n.between(-1.0f, 1.0f), n.between(-1.0f, 1.0f)) * reach;
      if (i % 5 == 0)
         q.move = Point3F(0.0f, 0.0f, -reach);
      q.facing = facings[i % 3];
      queries.push_back(q);
   }
   return queries;
}
} // namespace culledEmission
