// ClippedPolyList: keeps the parts of the emitted polygons that lie inside a set of clip planes
// (list space, filled by the user before polygons come in; only the first 32 count), dropping
// polygons that face along a given normal. Polygons are index ranges into vertex and index
// arrays shared by the whole list, so a warmed-up list adds polygons without allocating.
//
// Each point carries a mask with bit i set when it lies strictly in front of clip plane i,
// computed once when the point is added; end() accepts or rejects most polygons from the OR of
// those masks and runs a clipping pass only for planes the polygon actually crosses. The
// clipping routines are shared with the early-out and extruded lists.
#pragma once

#include "collision/abstractPolyList.h"
#include "collision/concretePolyList.h"
#include "core/vector.h"

class ClippedPolyList : public AbstractPolyList
{
public:
   enum
   {
      MaxClipPlanes = 32, // one mask bit per plane
   };

   struct Vertex
   {
      Point3F point; // list space
      U32 mask;      // bit i: strictly in front of clip plane i
   };

   /// A kept polygon: the words of a concrete list's polygon, then the occluder flag.
   struct Poly : ConcretePolyList::Poly
   {
      U32 occluder; // markOccluders at begin(), 1 or 0
   };

   /// How a vertex made by a clipping pass is masked against the planes after the cut one.
   enum NewVertexMask
   {
      FirstPlaneInFront, // only the bit of the first later plane with the point in front
      EveryPlaneInFront, // the bits of every later plane with the point in front
   };

   /// Whether the polygons being emitted count as occluders for the depth partition. The
   /// projected-shadow code changes it around each object's emission; true otherwise.
   static bool markOccluders;

   ClippedPolyList();

   DECLARE_POLY_LIST_SLOTS;
   /// The box of the axis-aligned clip planes (boxOfPlanes).
   bool getCullBox(Box3F* box) const override;

   /// Empties the polygons, vertices, indices and added planes; the clip planes and the facing
   /// normal stay.
   void clear();

   /// Debug drawing (needs a GL context): the kept polygons filled in translucent red, then
   /// outlined in grey. Leaves blending and face culling off.
   void render() const;

   // ---- Shared by every clipping list -------------------------------------------------------

   /// The box bounded by the planes among the first 32 whose normal is a unit axis: a polygon
   /// with every vertex strictly beyond one of its faces has every vertex strictly in front of
   /// that plane, which is how a clipping list rejects it. False unless all six sides are bounded.
   static bool boxOfPlanes(const Vector<PlaneF>& planes, Box3F* box);

   /// Bits of the planes that have p in front: strictly (distance > 0), or on as well.
   static U32 clipMask(const Vector<PlaneF>& planes, const Point3F& p, bool onCounts);

   /// One clipping pass per plane whose bit is in planeMask, in plane order, over the ring
   /// indices[ringStart, ringStart + ringCount); each pass appends its ring behind the old one
   /// and new vertices to verts. Answers false as soon as a pass leaves fewer than 3 indices;
   /// otherwise ringStart and ringCount name the final ring.
   static bool clipRing(Vector<Vertex>& verts, Vector<U32>& indices, const Vector<PlaneF>& planes,
                        U32 planeMask, NewVertexMask rule, U32* ringStart, U32* ringCount);

   /// The whole end() of a clipping list for the polygon whose indices start at vertexStart:
   /// facing filter, rejection by masks, clipping passes. Answers the kept vertex count, with
   /// the ring moved down to vertexStart and indices cut behind it, or -1 when the polygon is
   /// dropped, with indices cut back to vertexStart.
   static S32 filterAndClip(Vector<Vertex>& verts, Vector<U32>& indices, U32 vertexStart,
                            const PlaneF& polyPlane, const Point3F& facing,
                            const Vector<PlaneF>& planes);

   Vector<Poly> mPolyList;        // kept polygons, in the order they were finished
   Vector<Vertex> mVertexList;    // every added vertex and every vertex made by clipping
   Vector<U32> mIndexList;        // vertex indices of the polygons
   Vector<PlaneF> mPolyPlaneList; // planes given through addPlane
   Vector<PlaneF> mPlaneList;     // clip planes, list space
   Point3F mNormal;               // facing filter; polygons whose normal has a positive dot with it are dropped

protected:
   /// Draws one polygon's index range from the vertex array bound by the render functions;
   /// mode is a GL primitive.
   void drawPoly(U32 mode, const Poly& poly) const;
};
