// The accelerator of a collision detail: its hull's vertices kept once each, a normal per face,
// and per vertex an emit string naming what a contact at that vertex must consider: the faces
// around it, the faces lying in their planes (normals within a dot product above 0.999), and
// the vertices and edges of those faces.
#include "ts/tsShape.h"

#include "collision/convex.h"
#include "console/console.h"
#include "ts/tsKeyIndexMap.h"
#include "ts/tsMesh.h"
#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
const F32 CoplanarDot = 0.999f;

/// The bits of one coordinate, with -0 read as 0 so that equal points compare alike.
U32 coordinateBits(F32 v)
{
   const F32 value = v == 0.0f ? 0.0f : v;
   U32 bits;
   std::memcpy(&bits, &value, 4);
   return bits;
}

struct Face
{
   Point3F normal;
   U32 vertex[3];
};

/// Lists of values per owner in one block: owner i's values are values[first[i] .. first[i+1]).
struct Lists
{
   Vector<U32> first;
   Vector<U32> values;

   /// From (owner, value) pairs, each owner's values in the order given.
   void build(U32 owners, const std::vector<std::pair<U32, U32>>& pairs)
   {
      first.setSize(owners + 1);
      for (U32& f : first)
         f = 0;
      for (const auto& pair : pairs)
         first[pair.first + 1]++;
      for (U32 i = 0; i < owners; i++)
         first[i + 1] += first[i];
      values.setSize(U32(pairs.size()));
      Vector<U32> at;
      at.setSize(owners);
      for (U32 i = 0; i < owners; i++)
         at[i] = first[i];
      for (const auto& pair : pairs)
         values[at[pair.first]++] = pair.second;
   }
   const U32* begin(U32 owner) const { return values.address() + first[owner]; }
   const U32* end(U32 owner) const { return values.address() + first[owner + 1]; }
};

/// For every face, the faces whose normals lie within the coplanar dot product of its own:
/// found among the faces sorted by normal.x, where such a pair's x components differ by less
/// than the distance between the normals.
Lists coplanarNeighbours(const Vector<Face>& faces)
{
   const U32 count = faces.size();
   std::vector<std::pair<U32, U32>> pairs;
   F32 longest = 0.0f;
   Vector<U32> byX;
   byX.setSize(count);
   for (U32 i = 0; i < count; i++)
   {
      byX[i] = i;
      longest = getMax(longest, faces[i].normal.lenSquared());
   }
   // |a - b|^2 = |a|^2 + |b|^2 - 2 a.b < 2 * longest - 2 * 0.999 for a coplanar pair.
   const F32 reach = mSqrt(getMax(0.0f, 2.0f * longest - 2.0f * CoplanarDot)) * 1.0001f + 1e-6f;
   std::sort(byX.begin(), byX.end(), [&](U32 a, U32 b) { return faces[a].normal.x < faces[b].normal.x; });
   for (U32 at = 0; at < count; at++)
   {
      const Face& face = faces[byX[at]];
      for (U32 other = at + 1; other < count && faces[byX[other]].normal.x - face.normal.x <= reach; other++)
         if (mDot(face.normal, faces[byX[other]].normal) > CoplanarDot)
         {
            pairs.push_back({byX[at], byX[other]});
            pairs.push_back({byX[other], byX[at]});
         }
   }
   Lists neighbours;
   neighbours.build(count, pairs);
   return neighbours;
}
} // namespace

TSShape::ConvexHullAccelerator* TSShape::getAccelerator(S32 detail)
{
   if (detail < 0 || U32(detail) >= details.size())
      return nullptr;
   if (detailCollisionAccelerators.size() != details.size())
   {
      const U32 had = detailCollisionAccelerators.size();
      detailCollisionAccelerators.setSize(details.size());
      for (U32 i = had; i < details.size(); i++)
         detailCollisionAccelerators[i] = nullptr;
   }
   if (detailCollisionAccelerators[U32(detail)])
      return detailCollisionAccelerators[U32(detail)];
   const Detail& d = details[U32(detail)];
   if (d.subShapeNum < 0)
      return nullptr;
   ConvexFeature features;
   const MatrixF identity(true);
   const S32 first = subShapeFirstObject[U32(d.subShapeNum)];
   const S32 end = first + subShapeNumObjects[U32(d.subShapeNum)];
   for (S32 o = first; o < end; o++)
      if (TSMesh* mesh = getObjectMesh(objects[U32(o)], d.objectDetailNum))
         mesh->getFeatures(0, identity, Point3F(0, 0, 0), &features, materialList);
   detailCollisionAccelerators[U32(detail)] = buildAccelerator(features);
   if (!detailCollisionAccelerators[U32(detail)])
      Con::errorf("TSShape::getAccelerator - the hull of detail %s does not fit its emit strings",
                  getName(d.nameIndex));
   return detailCollisionAccelerators[U32(detail)];
}

TSShape::ConvexHullAccelerator* TSShape::buildAccelerator(const ConvexFeature& features)
{
   const U32 collected = features.vertexList.size();
   Vector<bool> used;
   used.setSize(collected);
   for (U32 i = 0; i < collected; i++)
      used[i] = false;
   for (const ConvexFeature::Face& face : features.faceList)
      for (S32 v : face.vertex)
         if (v >= 0 && U32(v) < collected)
            used[U32(v)] = true;

   ConvexHullAccelerator* accelerator = new ConvexHullAccelerator;
   Vector<S32> remap;
   remap.setSize(collected);
   // Kept by exact equality of all three coordinates, through a hash of their bits: a key that
   // names another point (a collision) moves on to the next salt.
   TSKeyIndexMap kept(collected);
   accelerator->vertexList.reserve(collected);
   for (U32 i = 0; i < collected; i++)
   {
      remap[i] = -1;
      if (!used[i])
         continue;
      const Point3F& p = features.vertexList[i];
      const U64 bits = U64(coordinateBits(p.x)) * 0x9E3779B97F4A7C15ull ^ U64(coordinateBits(p.y)) * 0xC2B2AE3D27D4EB4Full ^
                       U64(coordinateBits(p.z)) * 0x165667B19E3779F9ull;
      U32 index = 0;
      for (U64 salt = 0;; salt++)
      {
         bool added = false;
         index = kept.insert(bits + salt * 0x27D4EB2F165667C5ull, added);
         if (added)
         {
            accelerator->vertexList.push_back(p);
            break;
         }
         const Point3F& same = accelerator->vertexList[index];
         if (coordinateBits(same.x) == coordinateBits(p.x) && coordinateBits(same.y) == coordinateBits(p.y) &&
             coordinateBits(same.z) == coordinateBits(p.z))
            break;
      }
      remap[i] = S32(index);
   }
   const U32 vertexCount = accelerator->vertexList.size();
   accelerator->numVerts = S32(vertexCount);

   Vector<Face> faces;
   for (const ConvexFeature::Face& face : features.faceList)
   {
      if (face.vertex[0] < 0 || face.vertex[1] < 0 || face.vertex[2] < 0 || U32(face.vertex[0]) >= collected ||
          U32(face.vertex[1]) >= collected || U32(face.vertex[2]) >= collected)
         continue;
      faces.push_back({face.normal, {U32(remap[U32(face.vertex[0])]), U32(remap[U32(face.vertex[1])]),
                                      U32(remap[U32(face.vertex[2])])}});
      accelerator->normalList.push_back(face.normal);
   }
   std::vector<std::pair<U32, U32>> uses; // (vertex, face)
   uses.reserve(faces.size() * 3);
   for (U32 f = 0; f < faces.size(); f++)
      for (U32 corner = 0; corner < 3; corner++)
      {
         const U32 v = faces[f].vertex[corner];
         if ((corner < 1 || faces[f].vertex[0] != v) && (corner < 2 || faces[f].vertex[1] != v))
            uses.push_back({v, f});
      }
   Lists facesOf;
   facesOf.build(vertexCount, uses);
   const Lists coplanar = coplanarNeighbours(faces);

   // Every side of every face as one edge id, so that each vertex's edge list is built with
   // marks instead of searches.
   Vector<U32> sideEdge;
   sideEdge.setSize(faces.size() * 3);
   Vector<U32> edgeEnds; // two vertices an edge, the smaller first
   {
      TSKeyIndexMap edgeIds(faces.size() * 3);
      for (U32 f = 0; f < faces.size(); f++)
         for (U32 side = 0; side < 3; side++)
         {
            const U32 a = faces[f].vertex[side], b = faces[f].vertex[(side + 1) % 3];
            const U32 lo = getMin(a, b), hi = getMax(a, b);
            bool added = false;
            sideEdge[f * 3 + side] = edgeIds.insert((U64(lo) << 32) | hi, added);
            if (added)
            {
               edgeEnds.push_back(lo);
               edgeEnds.push_back(hi);
            }
         }
   }
   if (vertexCount > 0x10000 || faces.size() > 0x10000)
   {
      delete accelerator;
      return nullptr;
   }

   // Marks per face, vertex and edge: the vertex being built owns every mark equal to its stamp.
   Vector<U32> faceMark, vertexMark, vertexLocal, edgeMark;
   for (Vector<U32>* marks : {&faceMark, &vertexMark, &vertexLocal, &edgeMark})
   {
      marks->setSize(marks == &edgeMark ? edgeEnds.size() / 2 : marks == &faceMark ? faces.size() : vertexCount);
      for (U32& mark : *marks)
         mark = 0;
   }
   Vector<U32> list, localVerts, edges;
   std::vector<U32> candidates; // a min-heap of face indices
   accelerator->emitStrings.setSize(vertexCount);
   for (U32 v = 0; v < vertexCount; v++)
   {
      const U32 stamp = v + 1;
      // The faces at v, then in face order every face in the plane of one listed so far: a face
      // joins through one listed before it in that order, so candidates are taken smallest first.
      list.clear();
      for (const U32* f = facesOf.begin(v); f != facesOf.end(v); f++)
      {
         faceMark[*f] = stamp;
         list.push_back(*f);
      }
      candidates.clear();
      for (const U32* f = facesOf.begin(v); f != facesOf.end(v); f++)
         for (const U32* g = coplanar.begin(*f); g != coplanar.end(*f); g++)
            if (faceMark[*g] != stamp)
               candidates.push_back(*g);
      std::make_heap(candidates.begin(), candidates.end(), std::greater<U32>());
      while (!candidates.empty())
      {
         std::pop_heap(candidates.begin(), candidates.end(), std::greater<U32>());
         const U32 f = candidates.back();
         candidates.pop_back();
         if (faceMark[f] == stamp)
            continue;
         faceMark[f] = stamp;
         list.push_back(f);
         for (const U32* g = coplanar.begin(f); g != coplanar.end(f); g++)
            if (*g > f && faceMark[*g] != stamp)
            {
               candidates.push_back(*g);
               std::push_heap(candidates.begin(), candidates.end(), std::greater<U32>());
            }
      }

      localVerts.clear();
      edges.clear();
      for (U32 f : list)
         for (U32 corner = 0; corner < 3; corner++)
         {
            const U32 vertex = faces[f].vertex[corner];
            if (vertexMark[vertex] != stamp)
            {
               vertexMark[vertex] = stamp;
               vertexLocal[vertex] = localVerts.size();
               localVerts.push_back(vertex);
            }
         }
      for (U32 f : list)
         for (U32 side = 0; side < 3; side++)
         {
            const U32 edge = sideEdge[f * 3 + side];
            if (edgeMark[edge] != stamp)
            {
               edgeMark[edge] = stamp;
               edges.push_back(edge);
            }
         }
      if (localVerts.size() > 0xFFFF || edges.size() > 0xFFFF || list.size() > 0xFFFF)
      {
         delete accelerator;
         return nullptr;
      }
      Vector<U16>& emit = accelerator->emitStrings[v];
      emit.setSize(3 + localVerts.size() + 2 * edges.size() + 4 * list.size());
      U16* out = emit.address();
      *out++ = U16(localVerts.size());
      for (U32 lv : localVerts)
         *out++ = U16(lv);
      *out++ = U16(edges.size());
      for (U32 edge : edges)
      {
         *out++ = U16(vertexLocal[edgeEnds[edge * 2]]);
         *out++ = U16(vertexLocal[edgeEnds[edge * 2 + 1]]);
      }
      *out++ = U16(list.size());
      for (U32 f : list)
      {
         *out++ = U16(f);
         for (U32 corner = 0; corner < 3; corner++)
            *out++ = U16(vertexLocal[faces[f].vertex[corner]]);
      }
   }
   return accelerator;
}
