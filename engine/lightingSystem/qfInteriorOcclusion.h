// qfInteriorOcclusion: the shadow tests of one light map of an interior instance (a surface or a
// static-mesh face of one detail level). For each light the map gathers what lies near it: the
// scene's static occluders whose boxes meet the gathering box, and the static meshes of other
// interiors there, in a partition tree of their world boxes. A shadow ray then asks, in order
// and stopping at the first that blocks it: the gathered objects, the instance's own BSP (a
// neighbouring surface that shares an edge with the lit one never shadows it; one that shares a
// single vertex only through the hit cache), the detail's other static meshes, the nearby meshes
// of other interiors, and the lit mesh itself seen from the lexel. The quick profiles (quality
// not 0) skip the three static-mesh tests.
//
// The candidate objects are collected once per instance on the main thread (a container query
// is not re-entrant) and every static-mesh occluder record is built there too; an occlusion
// object then only reads them, so each worker thread lights with occlusion objects of its own.
// Objects other than interiors and the terrain are asked through their own ray cast under one
// lock.
#pragma once

#include "core/vector.h"
#include "lightingSystem/qfBinaryVolumePartitionTree.h"
#include "lightingSystem/qfPlanarLightMap.h"

#include <vector>

class ConstructorSimpleMesh;
class Interior;
class InteriorInstance;
class SceneObject;

class qfInteriorOcclusion : public qfPlanarLightMap::Occlusion
{
public:
   /// candidates: the objects that may shade the instance (not owned, kept alive by the pass);
   /// surface is the lit surface of the detail, or -2 with the lit mesh.
   qfInteriorOcclusion(const Vector<SceneObject*>& candidates, InteriorInstance& instance, const Interior& detail,
                       S32 surface, const ConstructorSimpleMesh* mesh, S32 quality);

   /// Points the occlusion at another map of the same instance; the gathered lists keep their
   /// room, so a worker reuses one occlusion for every record it lights.
   void setTarget(const Interior& detail, S32 surface, const ConstructorSimpleMesh* mesh);
   void gatherOccluders(const Box3F& box) override;
   bool isShadowed(const ::Point3D& from, const ::Point3D& to, bool lightingSwitch,
                   qfPlanarLightMap::HitCache& hits) override;

   /// Builds the occluder records of every static mesh of the instance's details and of the
   /// candidate interiors' lowest details, on the main thread before any worker starts.
   static void prepareMeshes(const Vector<SceneObject*>& candidates, const InteriorInstance& instance);
   /// Whether the object meets the world segment, cast in its own space (zero scale: never). An
   /// interior answers through its lowest detail with the given lighting switch, the terrain
   /// through its ray walk, which only reads its file; any other object through its own ray cast
   /// under one lock, since such casts may keep state. Safe on worker threads.
   static bool objectBlocks(SceneObject& object, const ::Point3D& from, const ::Point3D& to, bool lightingSwitch);
   /// The world box of a static mesh of an instance's detail.
   static Box3F meshWorldBox(const ConstructorSimpleMesh& mesh, const SceneObject& instance);

   U32 getOccluderCount() const { return mOccluders.size(); }
   U32 getMeshEntryCount() const { return mEntries.size(); }

private:
   struct MeshEntry
   {
      Box3F box;
      const ConstructorSimpleMesh* mesh;
      const SceneObject* instance;
   };

   /// A world point in the object space of an instance (its inverse transform, then its scale).
   static Point3F toObjectSpace(const SceneObject& object, const ::Point3D& world);
   bool interiorBlocks(const ::Point3D& from, const ::Point3D& to, bool lightingSwitch,
                       qfPlanarLightMap::HitCache& hits) const;
   /// The number of point indices the lit surface shares with another surface of the detail.
   U32 sharedVertexCount(U32 other) const;

   const Vector<SceneObject*>& mCandidates;
   InteriorInstance& mInstance;
   const Interior* mDetail;
   S32 mSurface;
   const ConstructorSimpleMesh* mMesh;
   S32 mQuality;

   Vector<SceneObject*> mOccluders;
   Vector<MeshEntry> mEntries;
   qfBinaryVolumePartitionTree mTree;
   std::vector<U32> mCandidateScratch;
};
