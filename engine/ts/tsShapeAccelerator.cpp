// The accelerator of a collision detail: its hull's vertices kept once each, a normal per face,
// and per vertex an emit string naming what a contact at that vertex must consider: the faces
// around it, the faces lying in their planes (normals within a dot product above 0.999), and
// the vertices and edges of those faces.
#include "ts/tsShape.h"

#include "collision/convex.h"
#include "console/console.h"
#include "ts/tsMesh.h"
#include <algorithm>
#include <cstring>
#include <queue>
#include <unordered_map>

namespace
{
const F32 CoplanarDot = 0.999f;

/// The bits of a point with -0 read as 0, so that equal points hash alike.
struct PointKey
{
   U32 bits[3];
   explicit PointKey(const Point3F& p)
   {
      for (U32 i = 0; i < 3; i++)
      {
         const F32 v = p[i] == 0.0f ? 0.0f : p[i];
         std::memcpy(&bits[i], &v, 4);
      }
   }
   bool operator==(const PointKey& o) const { return bits[0] == o.bits[0] && bits[1] == o.bits[1] && bits[2] == o.bits[2]; }
};

struct PointKeyHash
{
   size_t operator()(const PointKey& k) const
   {
      return size_t(k.bits[0]) * 73856093u ^ size_t(k.bits[1]) * 19349663u ^ size_t(k.bits[2]) * 83492791u;
   }
};

struct Face
{
   Point3F normal;
   U32 vertex[3];
};

/// For every face, the faces whose normals lie within the coplanar dot product of its own:
/// found among the faces sorted by normal.x, where such a pair's x components differ by less
/// than the distance between the normals.
Vector<Vector<U32>> coplanarNeighbours(const Vector<Face>& faces)
{
   const U32 count = faces.size();
   Vector<Vector<U32>> neighbours;
   neighbours.setSize(count);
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
            neighbours[byX[at]].push_back(byX[other]);
            neighbours[byX[other]].push_back(byX[at]);
         }
   }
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
   std::unordered_map<PointKey, U32, PointKeyHash> kept;
   kept.reserve(collected);
   for (U32 i = 0; i < collected; i++)
   {
      remap[i] = -1;
      if (!used[i])
         continue;
      const auto found = kept.emplace(PointKey(features.vertexList[i]), accelerator->vertexList.size());
      if (found.second)
         accelerator->vertexList.push_back(features.vertexList[i]);
      remap[i] = S32(found.first->second);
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
   Vector<Vector<U32>> facesOf;
   facesOf.setSize(vertexCount);
   for (U32 f = 0; f < faces.size(); f++)
      for (U32 v : faces[f].vertex)
         if (facesOf[v].empty() || facesOf[v].last() != f)
            facesOf[v].push_back(f);
   const Vector<Vector<U32>> coplanar = coplanarNeighbours(faces);

   accelerator->emitStrings.setSize(vertexCount);
   Vector<U8> listed;
   listed.setSize(faces.size());
   std::memset(listed.address(), 0, listed.size());
   for (U32 v = 0; v < vertexCount; v++)
   {
      // The faces at v, then in face order every face in the plane of one listed so far: a face
      // joins through one listed before it in that order, so candidates are taken smallest first.
      Vector<U32> list = facesOf[v];
      for (U32 f : list)
         listed[f] = 1;
      std::priority_queue<U32, std::vector<U32>, std::greater<U32>> candidates;
      for (U32 f : facesOf[v])
         for (U32 g : coplanar[f])
            if (!listed[g])
               candidates.push(g);
      while (!candidates.empty())
      {
         const U32 f = candidates.top();
         candidates.pop();
         if (listed[f])
            continue;
         listed[f] = 1;
         list.push_back(f);
         for (U32 g : coplanar[f])
            if (g > f && !listed[g])
               candidates.push(g);
      }

      Vector<U32> localVerts;
      Vector<U32> edges; // pairs, smaller first
      const auto localOf = [&](U32 vertex) {
         for (U32 i = 0; i < localVerts.size(); i++)
            if (localVerts[i] == vertex)
               return i;
         localVerts.push_back(vertex);
         return localVerts.size() - 1;
      };
      for (U32 f : list)
         for (U32 corner = 0; corner < 3; corner++)
            localOf(faces[f].vertex[corner]);
      for (U32 f : list)
         for (U32 side = 0; side < 3; side++)
         {
            const U32 a = faces[f].vertex[side];
            const U32 b = faces[f].vertex[(side + 1) % 3];
            const U32 lo = getMin(a, b), hi = getMax(a, b);
            bool present = false;
            for (U32 e = 0; e < edges.size() && !present; e += 2)
               present = edges[e] == lo && edges[e + 1] == hi;
            if (!present)
            {
               edges.push_back(lo);
               edges.push_back(hi);
            }
         }
      if (localVerts.size() > 0xFFFF || edges.size() / 2 > 0xFFFF || list.size() > 0xFFFF ||
          vertexCount > 0x10000 || faces.size() > 0x10000)
      {
         delete accelerator;
         return nullptr;
      }
      Vector<U16>& emit = accelerator->emitStrings[v];
      emit.reserve(3 + localVerts.size() + edges.size() + 4 * list.size());
      emit.push_back(U16(localVerts.size()));
      for (U32 lv : localVerts)
         emit.push_back(U16(lv));
      emit.push_back(U16(edges.size() / 2));
      for (U32 e = 0; e < edges.size(); e++)
         emit.push_back(U16(localOf(edges[e])));
      emit.push_back(U16(list.size()));
      for (U32 f : list)
      {
         emit.push_back(U16(f));
         for (U32 corner = 0; corner < 3; corner++)
            emit.push_back(U16(localOf(faces[f].vertex[corner])));
      }
      for (U32 f : list)
         listed[f] = 0;
   }
   return accelerator;
}
