// What collision asks of a mesh: polygons, features, support points, hull planes, ray hits and
// bounds. Each query works over explicit vertices so that skinned meshes pass their skinned
// ones.
#include "ts/tsMesh.h"

#include "collision/abstractPolyList.h"
#include "collision/convex.h"
#include "collision/rayInfo.h"
#include "core/frameAllocator.h"
#include "math/mPlane.h"
#include "ts/tsKeyIndexMap.h"

#include <vector>

// Answers collision queries from a frame's vertices and its unrolled triangles, and keeps one
// result on the mesh, the convex hull planes. The public queries pick the frame's vertices and
// pass them to a worker that takes an explicit array. Polygons and features are appended to what
// the caller's container holds, so their indices are rebased, while support only improves on the
// value passed in. castRay builds the planes on first use, then clips the segment against the run
// of planes of the requested frame. A triangle that names a vertex past the frame is passed over.
bool TSMesh::buildPolyList(S32 frame, AbstractPolyList* list, U32& surfaceKey)
{
   return buildPolyListFrom(getFrameVerts(frame), mVertsPerFrame, list, surfaceKey);
}

bool TSMesh::buildPolyListFrom(const Point3F* verts, S32 count, AbstractPolyList* list, U32& surfaceKey) const
{
   if (!verts || count <= 0)
      return false;
   // Triangles wholly beyond the list's cull box are left out (their surface keys still counted),
   // with the vertices only they use: a floor or a wall mostly lies outside a mover's query.
   // Indices are 16-bit: a count beyond them (a damaged file) is emitted whole. The scratch is
   // the thread's own, kept between calls.
   Box3F box;
   CulledPoints points;
   const bool culling = count <= 0x10000 && list->getCullBox(&box);
   if (culling)
   {
      thread_local std::vector<U8> outcodes;
      thread_local std::vector<U32> indices;
      outcodes.resize(size_t(count));
      indices.resize(size_t(count));
      // The helper works in the two scratch arrays handed over here, so they must not be resized
      // until the triangles below are done.
      points.start(list, box, verts, U32(count), outcodes.data(), indices.data());
   }
   // Without culling, the points are taken to get consecutive indices from the list, so one base
   // is enough: with base 40, vertex 3 is point 43.
   const U32 base = culling ? 0 : list->addPoint(verts[0]);
   if (!culling)
      for (S32 i = 1; i < count; i++)
         list->addPoint(verts[i]);
   forEachTriangle(mPrimitives, mIndices, [&](U16 a, U16 b, U16 c, U32 word) {
      if (a >= count || b >= count || c >= count)
         return;
      // The key advances before the cull test, so it depends on the triangle's place in the mesh
      // and not on the query box: with triangle 0 culled, triangle 1 still gets the second key.
      const U32 key = surfaceKey++;
      // A bit common to all three outcodes puts every corner beyond the same side of the box.
      // Corners beyond different sides share no bit, and the triangle is kept because it may still
      // cross the box.
      if (culling && (points.outcodeOf(a) & points.outcodeOf(b) & points.outcodeOf(c)))
         return;
      const U32 ia = culling ? points.index(a) : base + a;
      const U32 ib = culling ? points.index(b) : base + b;
      const U32 ic = culling ? points.index(c) : base + c;
      list->begin(word & Primitive::MaterialMask, key);
      list->vertex(ia);
      list->vertex(ib);
      list->vertex(ic);
      list->planeFromPoints(ia, ib, ic);
      list->end();
   });
   return true;
}

void TSMesh::getFeatures(S32 frame, const MatrixF& mat, const Point3F& n, ConvexFeature* cf,
                         const TSMaterialList* materials)
{
   getFeaturesFrom(getFrameVerts(frame), mVertsPerFrame, mat, cf);
}

void TSMesh::getFeaturesFrom(const Point3F* verts, S32 count, const MatrixF& mat, ConvexFeature* cf) const
{
   if (!verts || count <= 0)
      return;
   // The list may already hold vertices of other meshes, so the indices stored in faces and edges
   // are shifted by its size at this point.
   const S32 base = S32(cf->vertexList.size());
   cf->vertexList.setSize(U32(base + count));
   for (S32 i = 0; i < count; i++)
      mat.mulP(verts[i], &cf->vertexList[U32(base + i)]);
   U32 triangles = 0;
   // The index count bounds the triangle count from above: 6 indices give 2 triangles as a list
   // and at most 4 as a strip.
   for (const Primitive& p : mPrimitives)
      triangles += p.numElements;
   cf->faceList.reserve(cf->faceList.size() + triangles);
   cf->edgeList.reserve(cf->edgeList.size() + 3 * triangles);
   TSKeyIndexMap edges(3 * triangles);
   // Ordering the ends makes both directions of an edge one key. Triangles (0,1,2) and (2,1,3)
   // name edge 1-2 twice, so five edges are stored and not six. Vertices that share a position but
   // not an index still give separate edges.
   const auto addEdge = [&](S32 a, S32 b) {
      const S32 lo = a < b ? a : b;
      const S32 hi = a < b ? b : a;
      bool added = false;
      edges.insert((U64(U32(lo)) << 32) | U32(hi), added);
      if (added)
         cf->edgeList.push_back({{lo, hi}});
   };
   forEachTriangle(mPrimitives, mIndices, [&](U16 a, U16 b, U16 c, U32) {
      if (a >= count || b >= count || c >= count)
         return;
      ConvexFeature::Face face;
      const Vector<Point3F>& v = cf->vertexList;
      // Built from the transformed vertices, so the face normal is in the same space as the vertex
      // list.
      const PlaneF plane(v[U32(base + a)], v[U32(base + b)], v[U32(base + c)]);
      face.normal = plane.getNormal();
      face.vertex[0] = base + a;
      face.vertex[1] = base + b;
      face.vertex[2] = base + c;
      cf->faceList.push_back(face);
      addEdge(base + a, base + b);
      addEdge(base + b, base + c);
      addEdge(base + c, base + a);
   });
}

void TSMesh::support(S32 frame, const Point3F& v, F32* currMaxDP, Point3F* currSupport)
{
   supportFrom(getFrameVerts(frame), mVertsPerFrame, v, currMaxDP, currSupport);
}

void TSMesh::supportFrom(const Point3F* verts, S32 count, const Point3F& v, F32* currMaxDP, Point3F* currSupport)
{
   if (!verts || count <= 0)
      return;
   // The dot products in one batch into frame scratch, then the first largest above the bar.
   FrameAllocatorMarker mark;
   F32* dots = static_cast<F32*>(mark.alloc(U32(count) * sizeof(F32)));
   if (!dots)
      return;
   for (S32 i = 0; i < count; i++)
      dots[i] = mDot(verts[i], v);
   S32 best = -1;
   F32 bestDot = *currMaxDP;
   // The strict comparison keeps the first of equal vertices and leaves both outputs untouched
   // when nothing beats the caller's value, so one running maximum can be carried over several
   // meshes.
   for (S32 i = 0; i < count; i++)
      if (dots[i] > bestDot)
      {
         bestDot = dots[i];
         best = i;
      }
   if (best >= 0)
   {
      *currMaxDP = bestDot;
      *currSupport = verts[best];
   }
}

void TSMesh::buildConvexHull()
{
   // Filled planes mark the work as done. The 64-bit product keeps the check against the vertex
   // array from wrapping before the frames are read.
   if (!mPlaneNormals.empty() || mVertsPerFrame <= 0 || U64(mNumFrames) * U64(mVertsPerFrame) > mVerts.size())
      return;
   buildHullFrom(mVerts.address(), mNumFrames, mPlaneNormals, mPlaneConstants, &mPlaneMaterials, mPlanesPerFrame);
}

void TSMesh::buildHullFrom(const Point3F* verts, S32 frames, Vector<Point3F>& normals, Vector<F32>& constants,
                           Vector<S32>* materials, S32& perFrame) const
{
   normals.clear();
   constants.clear();
   if (materials)
      materials->clear();
   perFrame = 0;
   const S32 vpf = mVertsPerFrame;
   Vector<Vector<Point3F>> frameNormals;
   Vector<Vector<F32>> frameConstants;
   frameNormals.setSize(U32(frames));
   frameConstants.setSize(U32(frames));
   for (S32 f = 0; f < frames; f++)
   {
      const Point3F* v = verts + U64(f) * U64(vpf);
      Vector<Point3F>& ns = frameNormals[U32(f)];
      Vector<F32>& ks = frameConstants[U32(f)];
      forEachTriangle(mPrimitives, mIndices, [&](U16 a, U16 b, U16 c, U32 word) {
         if (a >= vpf || b >= vpf || c >= vpf)
            return;
         const Point3F &v0 = v[a], &v1 = v[b], &v2 = v[c];
         // The same orientation from each corner in turn, for triangles thin at the first.
         Point3F n = mCross(v2 - v0, v1 - v0);
         // The three cross products are equal in exact arithmetic and differ only in rounding.
         // Their length is twice the triangle's area, so a triangle of area below about 0.016 adds
         // no plane.
         if (n.lenSquared() < 0.001f)
            n = mCross(v0 - v1, v2 - v1);
         if (n.lenSquared() < 0.001f)
            n = mCross(v1 - v2, v0 - v2);
         if (n.lenSquared() < 0.001f)
            return;
         n.normalize();
         const F32 k = mDot(n, v0);
         // Planes within about 8 degrees and 0.01 of distance count as one and the first is kept,
         // so the 12 triangles of a unit cube leave 6 planes.
         for (U32 j = 0; j < ns.size(); j++)
            if (mDot(n, ns[j]) > 0.99f && mFabs(k - ks[j]) < 0.01f)
               return;
         ns.push_back(n);
         ks.push_back(k);
         // Entries line up with frame 0's own planes and are not padded, so there can be fewer of
         // them than planes per frame.
         if (f == 0 && materials)
            materials->push_back(S32(word & (Primitive::MaterialMask | Primitive::NoMaterial)));
      });
      if (S32(ns.size()) > perFrame)
         perFrame = S32(ns.size());
   }
   // Every frame padded to the most planes by repeating its last plane (a frame without any
   // gets planes that clip nothing).
   normals.reserve(U32(perFrame * frames));
   constants.reserve(U32(perFrame * frames));
   for (S32 f = 0; f < frames; f++)
   {
      const Vector<Point3F>& ns = frameNormals[U32(f)];
      const Vector<F32>& ks = frameConstants[U32(f)];
      for (S32 j = 0; j < perFrame; j++)
      {
         if (ns.empty())
         {
            // A zero normal with constant 1 puts every point at distance -1, which the ray test
            // reads as inside.
            normals.push_back(Point3F(0, 0, 0));
            constants.push_back(1.0f);
            continue;
         }
         // With frames of 6 and 4 planes, each gets 6 slots and the second repeats its plane 3 in
         // slots 4 and 5. The equal runs let castRay find a frame by multiplication.
         const U32 at = U32(j) < ns.size() ? U32(j) : ns.size() - 1;
         normals.push_back(ns[at]);
         constants.push_back(ks[at]);
      }
   }
}

bool TSMesh::castRay(S32 frame, const Point3F& start, const Point3F& end, RayInfo* rayInfo)
{
   if (mPlaneNormals.empty())
      buildConvexHull();
   if (frame < 0 || frame >= mNumFrames || mPlanesPerFrame <= 0)
      return false;
   const U32 first = U32(frame * mPlanesPerFrame);
   return castRayThrough(mPlaneNormals.address() + first, mPlaneConstants.address() + first, mPlanesPerFrame, start,
                         end, rayInfo);
}

bool TSMesh::castRayThrough(const Point3F* normals, const F32* constants, S32 count, const Point3F& start,
                            const Point3F& end, RayInfo* rayInfo)
{
   // Fractions are kept as numerator and denominator and compared by cross-multiplying.
   F32 enterNum = -0.01f, enterDen = 1.0f;
   // Both start values lie just outside the segment's 0 to 1 range, so a real crossing replaces
   // them.
   F32 exitNum = 1.01f, exitDen = 1.0f;
   S32 enterPlane = -1;
   for (S32 i = 0; i < count; i++)
   {
      const F32 s = mDot(normals[i], start) - constants[i];
      const F32 e = mDot(normals[i], end) - constants[i];
      if (s > 0.0f && e > 0.0f)
         return false;
      if (s * e > 0.0f)
         continue;
      // The crossing lies at num / den. For the slab -1 <= x <= 1 and a segment from x = 3 to x =
      // -3, plane +x gives s = 2, e = -4 and entry at 2/6; plane -x gives s = -4, e = 2 and exit
      // at 4/6. The hit is at 1/3 with normal +x.
      const F32 num = mFabs(s);
      const F32 den = mFabs(s - e);
      if (s > 0.0f)
      {
         if (num * enterDen > enterNum * den)
         {
            enterNum = num;
            enterDen = den;
            enterPlane = i;
         }
      }
      else if (num * exitDen < exitNum * den)
      {
         exitNum = num;
         exitDen = den;
      }
      if (enterNum * exitDen > exitNum * enterDen)
         return false;
   }
   // A segment that starts inside the hull crosses no plane inward and so reports no hit.
   if (enterPlane < 0)
      return false;
   if (rayInfo)
   {
      rayInfo->t = enterNum / enterDen;
      rayInfo->normal = normals[enterPlane];
      rayInfo->material = 0;
   }
   return true;
}

void TSMesh::computeBounds(const MatrixF& transform, Box3F& bounds, S32 frame, Point3F* center, F32* radius) const
{
   if (frame < 0)
      boundsOf(mVerts.address(), S32(mVerts.size()), transform, bounds, center, radius);
   else
      boundsOf(getFrameVerts(frame), getFrameVerts(frame) ? mVertsPerFrame : 0, transform, bounds, center, radius);
}

void TSMesh::boundsOf(const Point3F* verts, S32 count, const MatrixF& transform, Box3F& bounds, Point3F* center,
                      F32* radius)
{
   if (!verts || count <= 0)
   {
      bounds.set(Point3F(0, 0, 0), Point3F(0, 0, 0));
      if (center)
         center->set(0, 0, 0);
      if (radius)
         *radius = 0.0f;
      return;
   }
   Point3F p;
   transform.mulP(verts[0], &p);
   bounds.set(p, p);
   for (S32 i = 1; i < count; i++)
   {
      transform.mulP(verts[i], &p);
      bounds.min.setMin(p);
      bounds.max.setMax(p);
   }
   const Point3F middle = bounds.getCenter();
   if (center)
      *center = middle;
   // The radius is measured from the box centre, which is known only after the first pass, so the
   // vertices are transformed a second time.
   if (radius)
   {
      F32 largest = 0.0f;
      for (S32 i = 0; i < count; i++)
      {
         transform.mulP(verts[i], &p);
         const F32 d = (p - middle).lenSquared();
         if (d > largest)
            largest = d;
      }
      *radius = mSqrt(largest);
   }
}
