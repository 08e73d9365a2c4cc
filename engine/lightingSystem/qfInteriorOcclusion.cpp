/*
 * Decides whether the segment from a light to a lexel is blocked, by moving its two ends into the
 * space of the thing being tested and casting a ray there. prepareMeshes comes first, because the
 * ray tests only look mesh records up and do not build them. For a map, the constructor or
 * setTarget names what is lit, gatherOccluders fills the lists and the tree from a box, and
 * isShadowed reads them ray after ray. A new target empties the lists, so they have to be gathered
 * again before the next ray.
 */
#include "lightingSystem/qfInteriorOcclusion.h"
#include "collision/rayInfo.h"
#include "constructor/constructorSimpleMesh.h"
#include "interior/interior.h"
#include "interior/interiorInstance.h"
#include "lightingSystem/qfStaticMeshOccluder.h"
#include "platform/platformMutex.h"
#include "terrain/terrData.h"
#include "sim/sceneObject.h"

#include <algorithm>

namespace
{
/// Ray casts of objects other than interiors may keep state of their own: one at a time.
void* objectRayMutex()
{
   // A local static is initialised once even when several workers arrive here together, so they
   // share one mutex.
   static void* mutex = Mutex::create();
   return mutex;
}

const InteriorInstance* asInterior(const SceneObject* object)
{
   return dynamic_cast<const InteriorInstance*>(object);
}

bool hasZeroScale(const SceneObject& object)
{
   // toObjectSpace divides by the scale, so a zero on one axis has to be caught before the
   // conversion.
   const Point3F& scale = object.getScale();
   return scale.x == 0.0f || scale.y == 0.0f || scale.z == 0.0f;
}

/// A mesh without a record built before the rays never shadows.
bool meshBlocks(const ConstructorSimpleMesh& mesh, const Point3F& start, const Point3F& end)
{
   const qfStaticMeshOccluder* occluder = qfStaticMeshOccluder::lookup(mesh);
   return occluder && occluder->castRay(start, end);
}
} // namespace

qfInteriorOcclusion::qfInteriorOcclusion(const Vector<SceneObject*>& candidates, InteriorInstance& instance,
                                         const Interior& detail, S32 surface, const ConstructorSimpleMesh* mesh,
                                         S32 quality)
   : mCandidates(candidates), mInstance(instance), mDetail(&detail), mSurface(surface), mMesh(mesh), mQuality(quality)
{
}

void qfInteriorOcclusion::setTarget(const Interior& detail, S32 surface, const ConstructorSimpleMesh* mesh)
{
   mDetail = &detail;
   mSurface = surface;
   mMesh = mesh;
   mOccluders.clear();
   mEntries.clear();
}

Box3F qfInteriorOcclusion::meshWorldBox(const ConstructorSimpleMesh& mesh, const SceneObject& instance)
{
   Box3F box;
   bool first = true;
   // The bits of corner choose min or max per axis: 5 (binary 101) is max x, min y, max z. All
   // eight corners are needed, since after a rotation any of them may be the extreme one.
   for (U32 corner = 0; corner < 8; ++corner)
   {
      Point3F p((corner & 1) ? mesh.mBounds.max.x : mesh.mBounds.min.x,
                (corner & 2) ? mesh.mBounds.max.y : mesh.mBounds.min.y,
                (corner & 4) ? mesh.mBounds.max.z : mesh.mBounds.min.z);
      p.convolve(mesh.mScale);
      mesh.mTransform.mulP(p);
      p.convolve(instance.getScale());
      instance.getTransform().mulP(p);
      if (first)
         box = Box3F(p, p);
      else
         box.extend(p);
      first = false;
   }
   return box;
}

void qfInteriorOcclusion::prepareMeshes(const Vector<SceneObject*>& candidates, const InteriorInstance& instance)
{
   // Any detail of the instance may be the lit one, so the meshes of all its details get records;
   // of the other interiors only detail 0 casts shadows, as in gatherOccluders.
   for (U32 d = 0; d < instance.getNumDetailLevels(); ++d)
      for (const ConstructorSimpleMesh* mesh : instance.getDetailInterior(d)->mStaticMeshes)
         qfStaticMeshOccluder::find(*mesh);
   for (const SceneObject* object : candidates)
      if (const InteriorInstance* other = asInterior(object))
         if (other->getNumDetailLevels())
            for (const ConstructorSimpleMesh* mesh : other->getDetailInterior(0)->mStaticMeshes)
               qfStaticMeshOccluder::find(*mesh);
}

void qfInteriorOcclusion::gatherOccluders(const Box3F& box)
{
   mOccluders.clear();
   mEntries.clear();
   for (SceneObject* object : mCandidates)
   {
      // The instance is left out because isShadowed tests its BSP and its meshes apart, with rules
      // for the lit surface and mesh.
      if (object == &mInstance || !object->getWorldBox().isOverlapped(box))
         continue;
      mOccluders.push_back(object);
      const InteriorInstance* other = asInterior(object);
      if (!other || !other->getNumDetailLevels())
         continue;
      for (const ConstructorSimpleMesh* mesh : other->getDetailInterior(0)->mStaticMeshes)
      {
         const Box3F meshBox = meshWorldBox(*mesh, *other);
         if (meshBox.isOverlapped(box))
            mEntries.push_back({meshBox, mesh, other});
      }
   }
   // The tree is not cleared here and may hold indices of an earlier gathering; isShadowed asks it
   // only when mEntries has entries.
   if (mEntries.empty())
      return;
   Box3F bounds = mEntries[0].box;
   for (const MeshEntry& entry : mEntries)
   {
      bounds.extend(entry.box.min);
      bounds.extend(entry.box.max);
   }
   mTree.reset(bounds, qfBinaryVolumePartitionTree::NoAxis);
   // The tree stores positions in mEntries, so the list must keep its order until the next
   // gathering.
   for (U32 i = 0; i < mEntries.size(); ++i)
      mTree.insert(i, mEntries[i].box);
}

Point3F qfInteriorOcclusion::toObjectSpace(const SceneObject& object, const ::Point3D& world)
{
   Point3F p = world.toPoint3F();
   object.getWorldTransform().mulP(p);
   const Point3F& scale = object.getScale();
   return Point3F(p.x / scale.x, p.y / scale.y, p.z / scale.z);
}

bool qfInteriorOcclusion::objectBlocks(SceneObject& object, const ::Point3D& from, const ::Point3D& to,
                                       bool lightingSwitch)
{
   if (hasZeroScale(object))
      return false;
   const Point3F start = toObjectSpace(object, from), end = toObjectSpace(object, to);
   RayInfo info;
   if (const InteriorInstance* interior = asInterior(&object))
      return interior->getNumDetailLevels() &&
             interior->getDetailInterior(0)->castRay(start, end, &info, lightingSwitch);
   // A terrain's ray walk only reads its file; it lies under every ray, so a lock here would
   // let one worker cast at a time.
   if (TerrainBlock* terrain = dynamic_cast<TerrainBlock*>(&object))
      return terrain->castRay(start, end, &info);
   Mutex::lock(objectRayMutex());
   const bool hit = object.castRay(start, end, &info);
   Mutex::unlock(objectRayMutex());
   return hit;
}

// Needs a real lit surface: mSurface is used as an index, and interiorBlocks returns earlier when
// a mesh is lit. Lit points 7, 9, 12 and hit points 4, 7, 9, 7 give 2, because the second 7 is not
// counted again.
U32 qfInteriorOcclusion::sharedVertexCount(U32 other) const
{
   const Interior::Surface& lit = mDetail->mSurfaces[U32(mSurface)];
   const Interior::Surface& hit = mDetail->mSurfaces[other];
   // Windings repeat no point within one surface's outline, but a strip may list one twice: a
   // point counts at its first place in the hit's winding only.
   const U32* hitPoints = mDetail->mWindings.address() + hit.windingStart;
   const U32* litPoints = mDetail->mWindings.address() + lit.windingStart;
   U32 shared = 0;
   for (U32 i = 0; i < hit.windingCount; ++i)
   {
      const U32 point = hitPoints[i];
      if (std::find(litPoints, litPoints + lit.windingCount, point) != litPoints + lit.windingCount &&
          std::find(hitPoints, hitPoints + i, point) == hitPoints + i)
         ++shared;
   }
   return shared;
}

bool qfInteriorOcclusion::interiorBlocks(const ::Point3D& from, const ::Point3D& to, bool lightingSwitch,
                                         qfPlanarLightMap::HitCache& hits) const
{
   if (hasZeroScale(mInstance))
      return false;
   RayInfo info;
   if (!mDetail->castRay(toObjectSpace(mInstance, from), toObjectSpace(mInstance, to), &info, lightingSwitch))
      return false;
   // A lit mesh has no surface in the BSP to compare with, so a hit blocks.
   if (mMesh)
      return true;
   if (info.face == mSurface)
      return false;
   // A hit without a surface of its own (a leaf of null surfaces) shares nothing.
   if (info.face < 0 || U32(info.face) >= mDetail->mSurfaces.size())
      return true;
   const U32 shared = sharedVertexCount(U32(info.face));
   if (shared == 0)
      return true;
   // Two or more shared points count as a common edge and let the ray pass. The detail's address
   // goes with the face so that equal face numbers of different details can be told apart.
   if (shared == 1)
      return hits.confirm(reinterpret_cast<uintptr_t>(mDetail), info.face);
   return false;
}

bool qfInteriorOcclusion::isShadowed(const ::Point3D& from, const ::Point3D& to, bool lightingSwitch,
                                     qfPlanarLightMap::HitCache& hits)
{
   for (SceneObject* object : mOccluders)
      if (objectBlocks(*object, from, to, lightingSwitch))
         return true;
   if (interiorBlocks(from, to, lightingSwitch, hits))
      return true;
   if (mQuality != 0)
      return false;

   const Point3F start = toObjectSpace(mInstance, from), end = toObjectSpace(mInstance, to);
   // The lit mesh is left for the last test. A hit on another one counts only if the cache
   // confirms it, with -2 in place of a face number.
   for (const ConstructorSimpleMesh* mesh : mDetail->mStaticMeshes)
      if (mesh != mMesh && meshBlocks(*mesh, start, end) && hits.confirm(reinterpret_cast<uintptr_t>(mesh), -2))
         return true;

   if (!mEntries.empty())
   {
      // The scratch list is a member so its room is reused from ray to ray, which also means one
      // object cannot serve two threads at once.
      mCandidateScratch.clear();
      mTree.collect(from.toPoint3F(), to.toPoint3F(), mCandidateScratch);
      for (const U32 index : mCandidateScratch)
      {
         const MeshEntry& entry = mEntries[index];
         if (!hasZeroScale(*entry.instance) &&
             meshBlocks(*entry.mesh, toObjectSpace(*entry.instance, from), toObjectSpace(*entry.instance, to)))
            return true;
      }
   }

   // The ends are swapped so that the ray leaves the lexel; without a lit mesh the result is
   // false.
   return mMesh && meshBlocks(*mMesh, end, start) && hits.confirm(reinterpret_cast<uintptr_t>(mMesh), -2);
}
