// SceneLighting::InteriorProxy: the scene lighting pass's view of one interior instance. It keeps
// the lights whose reach meets the instance's box, lays a planar light map over every surface
// and every static-mesh face of every detail level, lights each map with all of its lights and
// adds it into the instance's own copy of that light map; at the end the instance's vertex
// colours are built again from the maps. The records are spread over the light events (one
// share at each light, the rest at the last), and the maps of one share are computed on the
// pass's worker threads, then merged on the main thread in record order, so the light maps are
// the same bytes whatever the number of threads.
//
// Into and out of the lighting cache go the instance's own light maps as differences from the
// base maps (byte-wise, modulo 256) and its vertex colours. A restore checks the whole chunk
// against the instance before it changes anything: a chunk that does not fit (another file, a
// crafted one) leaves the instance as it was and the pass lights.
//
// The relight filter may exclude an instance: it then takes no light, and its own copies from an
// earlier pass stay, so the written file still holds the whole mission's lighting.
#pragma once

#include "core/vector.h"
#include "lightingSystem/qfLightMap.h"
#include "lightingSystem/qfPlanarLightMap.h"
#include "lightingSystem/sceneLighting.h"
#include "math/mPlane.h"


class ConstructorSimpleMesh;
class GBitmap;
class Interior;
class InteriorInstance;

class SceneLighting::InteriorProxy : public SceneLighting::ObjectProxy
{
public:
   /// One surface or static-mesh face of a detail level, ready to be lit.
   struct SurfaceRecord
   {
      Interior* detail = nullptr;
      S32 surface = -2; ///< -2 for a static-mesh face
      const ConstructorSimpleMesh* mesh = nullptr;
      PlaneF plane;     ///< world space
      bool sun = false; ///< vector lights light it
      Vector<qfPlanarLightMap::Vertex> vertices;
      qfLightMap::Point3D origin;
      qfLightMap::Point3D columnStep;
      qfLightMap::Point3D rowStep;
      U32 width = 0;
      U32 height = 0;
      S32 offsetX = 0;
      S32 offsetY = 0;
      U32 lightMapIndex = 0;
   };

   explicit InteriorProxy(InteriorInstance* instance);
   ~InteriorProxy() override;

   /// The base light maps of the lowest detail have bitmaps (read from the file again when not).
   bool acquireResources() override;
   /// Nothing: an instance keeps its own maps until a kept light rebuilds them (relight filter).
   void beginLighting() override {}
   /// False without an instance or when the relight filter excludes it; else offers the light.
   bool acceptsLight(const LightRecord& light) override;
   void applyLight(const LightRecord& light) override;
   /// With last set, the vertex colours are built again from the light maps.
   void endLight(bool last) override;
   U32 computeValidationCrc() override;
   bool storeToChunk(PersistInfo::PersistChunk& chunk) override;
   bool restoreFromChunk(PersistInfo::PersistChunk& chunk) override;
   PersistInfo::PersistChunk::ChunkType chunkType() const override
   {
      return PersistInfo::PersistChunk::InteriorChunkType;
   }

   U32 getLightCount() const { return mLights.size(); }
   U32 getRecordCount() const { return mRecords.size(); }
   const SurfaceRecord& getRecord(U32 index) const { return *mRecords[index]; }

   /// The instance's own copy of a light map, or null when it draws with the base's.
   static GBitmap* ownCopy(const Interior& detail, const InteriorInstance& instance, U32 index);

private:
   InteriorInstance* getInstance() const;
   void offerLight(const LightRecord& light);
   void buildRecords();
   /// False (with a warning) when the texture-generation planes do not give the placement.
   bool addSurfaceRecord(Interior& detail, U32 surface);
   bool addMeshRecord(Interior& detail, const ConstructorSimpleMesh& mesh, U32 primitive);
   /// Origin and steps from the light-map planes X and Y (detail space), the texture width and
   /// the surface plane P in detail space; false when the planes leave an axis unsettled or a
   /// term is zero.
   bool placeLexels(SurfaceRecord& record, const PlaneF& X, const PlaneF& Y, U32 textureWidth, const PlaneF& P) const;
   /// What one worker keeps across the records it lights: its models, its occlusion, its maps'
   /// lists and the lit grids it hands back.
   struct Worker;
   struct LitGrid;
   /// Lights one record on worker slot and puts its finished grid in the worker's output;
   /// the grid's place, or none when no light reached the record.
   LitGrid lightRecord(const SurfaceRecord& record, Worker& worker, U32 slot) const;
   /// Lights the records [first, end), on the workers, and merges them in order.
   void lightRecords(U32 first, U32 end);
   bool lightApplies(const SurfaceRecord& record, const LightRecord& light) const;

   U32 mSurfacesDone = 0;
   U32 mSurfacesPerStep = 0;
   Vector<const LightRecord*> mLights; ///< not owned (the pass's)
   Vector<SurfaceRecord*> mRecords;    ///< owned
   /// What may shade the instance, collected at its first kept light (not owned).
   Vector<SceneObject*> mOccluders;
   Vector<S32> mZones;
};
