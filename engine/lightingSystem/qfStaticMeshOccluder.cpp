#include "lightingSystem/qfStaticMeshOccluder.h"

#include "constructor/constructorSimpleMesh.h"
#include "lightingSystem/qfHashMap.h"
#include "lightingSystem/qfRayTriangle.h"
#include "lightingSystem/qfRelightFilter.h"

#include <memory>
#include <vector>

namespace
{
/// The pass's records, keyed by the mesh's full address.
qfHashMap<uintptr_t, std::unique_ptr<qfStaticMeshOccluder>>& records()
{
   static qfHashMap<uintptr_t, std::unique_ptr<qfStaticMeshOccluder>> map;
   return map;
}

/// Clips the segment to the box in doubles; false when it misses the box.
bool clipToBox(Point3D& start, Point3D& end, const Box3F& box)
{
   const F64 from[3] = {start.x, start.y, start.z};
   const F64 delta[3] = {end.x - start.x, end.y - start.y, end.z - start.z};
   F64 enter = 0.0, leave = 1.0;
   for (U32 axis = 0; axis < 3; ++axis)
   {
      const F64 low = box.min[axis], high = box.max[axis];
      if (delta[axis] == 0.0)
      {
         if (from[axis] < low || from[axis] > high)
            return false;
         continue;
      }
      F64 t0 = (low - from[axis]) / delta[axis], t1 = (high - from[axis]) / delta[axis];
      if (t0 > t1)
         std::swap(t0, t1);
      enter = getMax(enter, t0);
      leave = getMin(leave, t1);
      if (enter > leave)
         return false;
   }
   const Point3D along(delta[0], delta[1], delta[2]);
   const Point3D origin = start;
   start = origin + along * enter;
   end = origin + along * leave;
   return true;
}
} // namespace

qfStaticMeshOccluder::qfStaticMeshOccluder(const ConstructorSimpleMesh& mesh) : mInverse(mesh.mTransform), mScale(mesh.mScale)
{
   mTree.reset(mesh.mBounds, qfBinaryVolumePartitionTree::NoAxis);
   if (!mInverse.inverseDouble() || mScale.x == 0.0f || mScale.y == 0.0f || mScale.z == 0.0f ||
       mesh.mVertices.size() < 3 || mesh.mNormals.size() < 3)
      return;
   // The first three vertices against their normals decide which way every face winds.
   const PlaneF first(mesh.mVertices[0], mesh.mVertices[1], mesh.mVertices[2]);
   const Point3F average = (mesh.mNormals[0] + mesh.mNormals[1] + mesh.mNormals[2]) * 0.3333f;
   const bool reversed = mDot(average, first) < 0.0f;
   for (const ConstructorSimpleMesh::Primitive& primitive : mesh.mPrimitives)
      if (!primitive.alpha && primitive.count > 2)
         addStrip(mesh, primitive.start, primitive.count, reversed);
   mTree.reset(mesh.mBounds, chooseExcludedAxis(mesh.mBounds));
   for (U32 i = 0; i < mFaces.size(); ++i)
      mTree.insert(i, mFaces[i].bounds);
}

const qfStaticMeshOccluder& qfStaticMeshOccluder::find(const ConstructorSimpleMesh& mesh)
{
   std::unique_ptr<qfStaticMeshOccluder>& record = records().findOrInsert(reinterpret_cast<uintptr_t>(&mesh));
   if (!record)
      record.reset(new qfStaticMeshOccluder(mesh));
   return *record;
}

const qfStaticMeshOccluder* qfStaticMeshOccluder::lookup(const ConstructorSimpleMesh& mesh)
{
   const auto& all = records();
   const std::unique_ptr<qfStaticMeshOccluder>* record = all.find(reinterpret_cast<uintptr_t>(&mesh));
   return record ? record->get() : nullptr;
}

void qfStaticMeshOccluder::freeAll()
{
   records().clear();
}

void qfStaticMeshOccluder::addStrip(const ConstructorSimpleMesh& mesh, U32 start, U32 count, bool reversed)
{
   for (U32 i = 2; i < count; ++i)
   {
      U32 corner[3] = {mesh.mIndices[start + i - 2], mesh.mIndices[start + i - 1], mesh.mIndices[start + i]};
      // Every second triangle of a strip winds the other way; the mesh's orientation turns all.
      if (((i & 1) == 1) != reversed)
         std::swap(corner[0], corner[1]);
      Face face;
      for (U32 k = 0; k < 3; ++k)
         face.vertex[k] = Point3D(mesh.mVertices[corner[k]]);
      const Point3F& a = mesh.mVertices[corner[0]];
      face.plane = PlaneF(a, mesh.mVertices[corner[1]], mesh.mVertices[corner[2]]);
      face.bounds = Box3F(a, a);
      face.bounds.extend(mesh.mVertices[corner[1]]);
      face.bounds.extend(mesh.mVertices[corner[2]]);
      mFaces.push_back(face);
   }
}

U32 qfStaticMeshOccluder::chooseExcludedAxis(const Box3F& bounds) const
{
   // An axis that most faces straddle (a long thin mesh seen along it) is never split: splitting
   // it would keep those faces at the root anyway.
   const Point3F centre = bounds.getCenter();
   U32 best = qfBinaryVolumePartitionTree::NoAxis, bestCount = 0;
   for (U32 axis = 0; axis < 3; ++axis)
   {
      U32 count = 0;
      for (const Face& face : mFaces)
         count += face.bounds.min[axis] < centre[axis] && face.bounds.max[axis] > centre[axis] ? 1 : 0;
      if (count > bestCount)
      {
         bestCount = count;
         best = axis;
      }
   }
   return bestCount * 2 > mFaces.size() ? best : qfBinaryVolumePartitionTree::NoAxis;
}

bool qfStaticMeshOccluder::castRay(const Point3F& start, const Point3F& end) const
{
   gLightingStats.add(LightingStats::StaticMeshCastRayMeshCount);
   if (mFaces.empty())
      return false;
   Point3F a, b;
   mInverse.mulP(start, &a);
   mInverse.mulP(end, &b);
   const Point3D from(a.x / mScale.x, a.y / mScale.y, a.z / mScale.z);
   const Point3D to(b.x / mScale.x, b.y / mScale.y, b.z / mScale.z);
   // The clipped segment only chooses the candidates: the faces are tested against the whole
   // one, since a mesh flat on an axis clips every ray crossing it to a single point.
   Point3D clippedFrom = from, clippedTo = to;
   if (!clipToBox(clippedFrom, clippedTo, mTree.getBounds()))
      return false;
   thread_local std::vector<U32> candidates;
   candidates.clear();
   mTree.collect(clippedFrom.toPoint3F(), clippedTo.toPoint3F(), candidates);
   gLightingStats.add(LightingStats::StaticMeshPotentialOccluderCount, U32(candidates.size()));
   const Point3D direction = to - from;
   // Counted once per ray: rays of other threads share the counter.
   U32 tested = 0;
   bool hit = false;
   for (const U32 index : candidates)
   {
      const Face& face = mFaces[index];
      if (face.plane.x * direction.x + face.plane.y * direction.y + face.plane.z * direction.z >= 0.0)
         continue;
      tested++;
      if (qfRayHitsTriangle(from, to, face.vertex[0], face.vertex[1], face.vertex[2]))
      {
         hit = true;
         break;
      }
   }
   gLightingStats.add(LightingStats::StaticMeshSurfaceOccluderCount, tested);
   return hit;
}
